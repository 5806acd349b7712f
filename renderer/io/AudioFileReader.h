#pragma once

#include "io/AudioFileIO.h"
#include "io/FlacDecoder.h"
#include "render/OfflineRenderer.h"

// An audio file read front to back a chunk at a time: WAV and AIFF through JUCE, FLAC through
// libFLAC. Knows the format by its content, not its name.
class AudioFileReader : public OfflineRenderer::Source
{
public:
    // Fails on anything the renderer cannot take: no such file, an unknown format, more than
    // two channels, a sample rate outside what the renderer supports.
    juce::Result open (const juce::File& file);

    AudioFileIO::Type getType() const { return type; }
    double getSampleRate() const { return sampleRate; }
    int getNumChannels() const override { return numChannels; }
    juce::int64 getLengthHint() const override { return length; }

    juce::Result read (juce::AudioBuffer<float>& destination, int numSamples, int& numRead) override;

private:
    juce::Result openWithJuce (const juce::File& file);

    std::unique_ptr<juce::AudioFormatReader> juceReader;
    std::unique_ptr<FlacDecoder> flac;
    AudioFileIO::Type type = AudioFileIO::Type::wav;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 length = 0, position = 0;
};
