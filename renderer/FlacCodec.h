#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// FLAC through libFLAC: the plug-in's JUCE is built without its FLAC codec, and the plug-ins
// must not depend on libFLAC, so only the renderer carries it.
class FlacCodec
{
public:
    static bool hasFlacSignature (const juce::File& file);

    // Reads every sample as float in [-1, 1).
    static juce::Result read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate);

    // bitsPerSample 16 or 24; samples beyond full scale are clipped.
    static juce::Result write (const juce::File& file, const juce::AudioBuffer<float>& samples,
                               int startSample, int numSamples, double sampleRate, int bitsPerSample);
};
