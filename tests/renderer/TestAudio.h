#pragma once


#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// Small audio fixtures shared by the renderer's tests.
namespace TestAudio
{
// A different sine per channel, so swapped or merged channels show.
inline juce::AudioBuffer<float> sines (int channels, int length, double sampleRate, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (channels, length);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < length; ++i)
            buffer.setSample (channel, i,
                              amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * (440.0 + 110.0 * channel) * i / sampleRate));

    return buffer;
}

// Written straight through JUCE, independently of the code under test.
inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits = 24)
{
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    using SampleFormat = juce::AudioFormatWriterOptions::SampleFormat;
    auto writer = format.createWriterFor (stream, juce::AudioFormatWriterOptions {}
                                                      .withSampleRate (sampleRate)
                                                      .withNumChannels (buffer.getNumChannels())
                                                      .withBitsPerSample (bits)
                                                      .withSampleFormat (bits == 32 ? SampleFormat::floatingPoint : SampleFormat::integral));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

inline float maxDifference (const juce::AudioBuffer<float>& a, int startA, const juce::AudioBuffer<float>& b, int startB, int length)
{
    float worst = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < length; ++i)
            worst = std::max (worst, std::abs (a.getSample (channel, startA + i) - b.getSample (channel, startB + i)));

    return worst;
}

// A fresh, empty folder for one test, removed afterwards.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::StringArray names() const
    {
        juce::StringArray result;

        // Hidden files included: a temporary file left behind must show.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            result.add (entry.getFile().getRelativePathFrom (folder));

        result.sort (false);
        return result;
    }

    juce::File folder = juce::File::createTempFile ("effervo-render-test");
};
} // namespace TestAudio
