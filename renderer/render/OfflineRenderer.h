#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

// Runs audio through an audio processor block by block, as a host would, with no audio
// thread: parameters are set before preparation and not changed while rendering. The audio
// streams through a chunk of a few blocks, so memory does not grow with the length.
class OfflineRenderer
{
public:
    struct Settings
    {
        int blockSize = 512;
        // Removes the reported latency from the start and adds the processor's tail, so that
        // the output lines up with the input.
        bool compensateLatency = true;
        std::map<juce::String, float> parameters; // plain values by identifier
    };

    // Where the input comes from, in order.
    struct Source
    {
        virtual ~Source() = default;
        virtual int getNumChannels() const = 0;
        // Samples it expects to deliver, for progress only; 0 when unknown.
        virtual juce::int64 getLengthHint() const = 0;
        // Fills destination from its start with up to numSamples; fewer only at the end.
        virtual juce::Result read (juce::AudioBuffer<float>& destination, int numSamples, int& numRead) = 0;
    };

    // Where the output goes, in order.
    struct Sink
    {
        virtual ~Sink() = default;
        virtual juce::Result write (const juce::AudioBuffer<float>& samples, int startSample, int numSamples) = 0;
    };

    // Called now and then with the share done (0 to 1).
    using Progress = std::function<void (double)>;

    OfflineRenderer (juce::AudioProcessor& processor, Settings settings);

    // The output is the input's length, plus the tail when compensating. A failure of the
    // source or the sink stops the render and is returned.
    juce::Result render (Source& source, double sampleRate, Sink& sink, const Progress& progress = {});

    // The same for audio held in memory.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, double sampleRate, const Progress& progress = {});

    // The latency that was removed from the last render, in samples.
    int getCompensatedLatency() const { return compensatedLatency; }

    // Samples read, processed and written at a time: whole blocks, so that the processor sees
    // the same blocks whatever the chunk.
    int getChunkSize() const;
    static constexpr int chunkTarget = 16384;

    // Silence run through the processor after preparation, before the input: long enough for
    // the output gain's 50 ms ramp and the fizz amount's 20 ms glide to finish. The same number
    // of samples at every block size (the last block short), so the input meets a modulation
    // at the same phase whatever the block size. A host that is to reproduce a render runs the
    // same silence first.
    static constexpr double primingSeconds = 0.1;
    static int primingSamples (double sampleRate);

    static juce::Result applyParameters (juce::AudioProcessor& processor, const std::map<juce::String, float>& values);

private:
    bool setLayout (int numChannels);
    void prime (double sampleRate);
    int latencyToCompensate() const;
    void processBlocks (juce::AudioBuffer<float>& chunk, int length);

    juce::AudioProcessor& processor;
    Settings settings;
    int compensatedLatency = 0;
};
