#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <FLAC/stream_decoder.h>

#include <memory>
#include <vector>

// Reads a FLAC file through libFLAC a few frames at a time, so memory does not grow with its
// length. JUCE's own FLAC reader is not used: it ignores the decoder's errors and returns a file
// cut short or damaged inside as whole, with silence or garbage where audio is missing.
class FlacDecoder
{
public:
    FlacDecoder();
    ~FlacDecoder();

    static bool hasFlacSignature (const juce::File& file);

    // Opens the file and reads its stream description.
    juce::Result open (const juce::File& file);

    int getNumChannels() const { return numChannels; }
    double getSampleRate() const { return sampleRate; }
    // 0 when the stream does not say.
    juce::int64 getTotalSamples() const { return totalSamples; }

    // Fills destination from its start with up to numSamples, as floats in [-1, 1); fewer only
    // at the end of the stream.
    juce::Result read (juce::AudioBuffer<float>& destination, int numSamples, int& numRead);

private:
    struct DecoderDeleter
    {
        void operator() (FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete (decoder); }
    };

    static FLAC__StreamDecoderWriteStatus onFrame (const FLAC__StreamDecoder*, const FLAC__Frame*,
                                                   const FLAC__int32* const buffer[], void* clientData);
    static void onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void* clientData);
    static void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* clientData);

    FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__Frame& frame, const FLAC__int32* const buffer[]);
    int pendingSamples() const;
    bool decodeMore();

    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder;
    std::vector<std::vector<float>> pending; // decoded but not yet read, per channel
    size_t pendingStart = 0;
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 totalSamples = 0;
    bool failed = false;
};
