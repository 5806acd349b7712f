#pragma once

#include "io/AudioFileIO.h"
#include "io/FlacEncoder.h"
#include "render/OfflineRenderer.h"

// An audio file written front to back a chunk at a time, into a hidden temporary file beside
// the target that only commit() moves over it: a run that fails or stops early never leaves a
// damaged file, and the temporary file goes with this object.
class AudioFileWriter : public OfflineRenderer::Sink
{
public:
    explicit AudioFileWriter (const juce::File& target);
    ~AudioFileWriter() override;

    // bitDepth 16, 24 or 32 (float; WAV only). lengthHint goes into a FLAC header; 0 if unknown.
    juce::Result open (AudioFileIO::Type type, double sampleRate, int numChannels, int bitDepth, juce::int64 lengthHint);

    juce::Result write (const juce::AudioBuffer<float>& samples, int startSample, int numSamples) override;

    juce::Result commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> juceWriter;
    std::unique_ptr<FlacEncoder> flac;
};
