#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The renderer's audio files as a whole, for audio short enough to hold in memory (the demo,
// tests). Long files stream through AudioFileReader and AudioFileWriter instead, which these
// use: writes go to a temporary file beside the target, renamed over it only once complete.
class AudioFileIO
{
public:
    enum class Type
    {
        wav,
        aiff,
        flac
    };

    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
        Type type = Type::wav;
    };

    static constexpr double minSampleRate = 22050.0;
    static constexpr double maxSampleRate = 192000.0;

    // Knows the format by its content, not its name. Fails on more than two channels or a
    // sample rate outside what the renderer supports.
    static juce::Result read (const juce::File& file, Audio& audio);

    // The type a file name's extension asks for; false for an unknown extension.
    static bool typeForExtension (const juce::File& file, Type& type);

    static juce::String nameOf (Type type);

    // bitDepth 16, 24 or 32 (float; WAV only).
    static juce::Result checkCanWrite (Type type, int bitDepth);

    static juce::Result write (const juce::File& file, const juce::AudioBuffer<float>& samples, int startSample,
                               int numSamples, double sampleRate, Type type, int bitDepth);
};
