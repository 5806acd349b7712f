#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <FLAC/stream_encoder.h>

#include <memory>
#include <vector>

// Writes a FLAC file through libFLAC a block at a time (see FlacDecoder for why libFLAC).
class FlacEncoder
{
public:
    FlacEncoder();
    ~FlacEncoder();

    // bitsPerSample 16 or 24. The estimate goes into the stream header; 0 when unknown.
    juce::Result open (const juce::File& file, int numChannels, double sampleRate, int bitsPerSample,
                       juce::int64 totalSamplesEstimate);

    // Samples beyond full scale are clipped.
    juce::Result write (const juce::AudioBuffer<float>& samples, int startSample, int numSamples);

    // Completes the stream; the file is unusable without it.
    juce::Result finish();

private:
    struct EncoderDeleter
    {
        void operator() (FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete (encoder); }
    };

    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder;
    std::vector<FLAC__int32> interleaved;
    int numChannels = 0;
    double fullScale = 0.0;
    bool finished = false;
};
