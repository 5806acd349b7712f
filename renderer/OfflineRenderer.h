#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

// Runs a whole buffer through an audio processor block by block, as a host would, with no
// audio thread: parameters are set before preparation and not changed while rendering.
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

    // Called now and then with the share done (0 to 1).
    using Progress = std::function<void (double)>;

    OfflineRenderer (juce::AudioProcessor& processor, Settings settings);

    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, double sampleRate, const Progress& progress = {});

    // The latency that was removed from the last render, in samples.
    int getCompensatedLatency() const { return compensatedLatency; }

    // Silence run through the processor after preparation, before the input: long enough for
    // the output gain's 50 ms ramp and the fizz amount's 20 ms glide to finish. A host that is
    // to reproduce a render runs the same number of silent blocks first.
    static constexpr double primingSeconds = 0.1;
    static int primingBlocks (double sampleRate, int blockSize);

    static juce::Result applyParameters (juce::AudioProcessor& processor, const std::map<juce::String, float>& values);

private:
    bool setLayout (int numChannels);
    void prime (double sampleRate);
    int latencyToCompensate() const;
    void processBlocks (juce::AudioBuffer<float>& buffer, const Progress& progress);

    juce::AudioProcessor& processor;
    Settings settings;
    int compensatedLatency = 0;
};
