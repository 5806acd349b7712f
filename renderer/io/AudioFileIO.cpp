/*
 * Handles audio files held whole in memory. read() streams a file through AudioFileReader into one
 * growing buffer; write() sends a buffer through AudioFileWriter's open, write and commit in that
 * order. The smaller helpers map extensions and types to names and check a type and bit depth
 * before anything is written.
 */
#include "io/AudioFileIO.h"

#include "io/AudioFileReader.h"
#include "io/AudioFileWriter.h"

juce::Result AudioFileIO::read (const juce::File& file, Audio& audio)
{
    AudioFileReader reader;
    auto result = reader.open (file);

    if (result.failed())
        return result;

    // Buffer sizes are ints, so a stated length above half of INT_MAX is refused before any memory
    // is allocated.
    if (reader.getLengthHint() > std::numeric_limits<int>::max() / 2)
        return juce::Result::fail ("is too long to hold in memory");

    audio.type = reader.getType();
    audio.sampleRate = reader.getSampleRate();

    // A FLAC stream need not state its length: read until it ends.
    constexpr int chunk = 65536;
    juce::AudioBuffer<float> block (reader.getNumChannels(), chunk);
    // Pre-sizes to the stated length. A FLAC stream that states none gives 0, and the buffer then
    // grows chunk by chunk.
    audio.samples.setSize (reader.getNumChannels(), (int) reader.getLengthHint());
    int length = 0, numRead = chunk;

    // Ends at the first short read; a file that is an exact multiple of 65536 samples takes one
    // extra read that returns 0.
    while (numRead == chunk)
    {
        result = reader.read (block, chunk, numRead);

        if (result.failed())
            return result;

        if (length + numRead > audio.samples.getNumSamples())
            audio.samples.setSize (audio.samples.getNumChannels(), length + numRead, true);

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            audio.samples.copyFrom (channel, length, block, channel, 0, numRead);

        length += numRead;
    }

    // Trims to what was really read: a stated length of 100000 that ends at 99000 leaves 99000
    // samples.
    audio.samples.setSize (audio.samples.getNumChannels(), length, true);
    return juce::Result::ok();
}

bool AudioFileIO::typeForExtension (const juce::File& file, Type& type)
{
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".wav" || extension == ".wave")
        type = Type::wav;
    else if (extension == ".aif" || extension == ".aiff" || extension == ".aifc")
        type = Type::aiff;
    else if (extension == ".flac")
        type = Type::flac;
    else
        return false;

    return true;
}

juce::String AudioFileIO::nameOf (Type type)
{
    switch (type)
    {
        case Type::wav: return "WAV";
        case Type::aiff: return "AIFF";
        case Type::flac: return "FLAC";
    }

    return {};
}

juce::Result AudioFileIO::checkCanWrite (Type type, int bitDepth)
{
    // Only the 32-bit case is refused here, and only for AIFF and FLAC; every other depth passes
    // this check.
    if (bitDepth == 32 && type != Type::wav)
        return juce::Result::fail ("32-bit float output needs WAV; " + nameOf (type) + " takes --bit-depth 16 or 24");

    return juce::Result::ok();
}

juce::Result AudioFileIO::write (const juce::File& file, const juce::AudioBuffer<float>& samples, int startSample,
                                 int numSamples, double sampleRate, Type type, int bitDepth)
{
    AudioFileWriter writer (file);
    auto result = writer.open (type, sampleRate, samples.getNumChannels(), bitDepth, numSamples);

    if (result.wasOk())
        result = writer.write (samples, startSample, numSamples);

    // commit() runs only if open and write both succeeded. Otherwise the writer is destroyed and
    // the target is left as it was.
    return result.wasOk() ? writer.commit() : result;
}
