/*
 * Writes an audio file into a hidden temporary file beside the target. open() starts either a FLAC
 * encoder or a JUCE WAV or AIFF writer on that temporary file, write() forwards chunks to
 * whichever was made, and commit() finalises it and renames it over the target. Calls must go
 * open, then write any number of times, then commit. Without a commit the target is left as it
 * was.
 */
#include "io/AudioFileWriter.h"

namespace
{
std::unique_ptr<juce::AudioFormat> makeJuceFormat (AudioFileIO::Type type)
{
    // Any type other than AIFF gets WAV; FLAC never reaches this because open() branches to the
    // encoder first.
    if (type == AudioFileIO::Type::aiff)
        return std::make_unique<juce::AiffAudioFormat>();

    return std::make_unique<juce::WavAudioFormat>();
}
} // namespace

AudioFileWriter::AudioFileWriter (const juce::File& targetFile)
    : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
}

// The writers close their files before the temporary file is removed.
AudioFileWriter::~AudioFileWriter()
{
    juceWriter.reset();
    flac.reset();
}

juce::Result AudioFileWriter::open (AudioFileIO::Type type, double sampleRate, int numChannels, int bitDepth, juce::int64 lengthHint)
{
    // The bit depth is checked before any temporary file is created.
    auto result = AudioFileIO::checkCanWrite (type, bitDepth);

    if (result.failed())
        return result;

    if (type == AudioFileIO::Type::flac)
    {
        flac = std::make_unique<FlacEncoder>();
        return flac->open (temporary.getFile(), numChannels, sampleRate, bitDepth, lengthHint);
    }

    // The stream writes to the temporary file, never to the target.
    auto file = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (! file->openedOk())
        return juce::Result::fail ("cannot create a file in that folder");

    // The writer takes the stream over when it is made; 32 bits are float samples.
    std::unique_ptr<juce::OutputStream> stream (std::move (file));
    using SampleFormat = juce::AudioFormatWriterOptions::SampleFormat;
    const auto options = juce::AudioFormatWriterOptions {}
                             .withSampleRate (sampleRate)
                             .withNumChannels (numChannels)
                             .withBitsPerSample (bitDepth)
                             .withSampleFormat (bitDepth == 32 ? SampleFormat::floatingPoint : SampleFormat::integral);
    // Returns null when the format refuses the rate, channel count or bit depth.
    juceWriter = makeJuceFormat (type)->createWriterFor (stream, options);

    if (juceWriter == nullptr)
        return juce::Result::fail ("cannot write " + AudioFileIO::nameOf (type) + " at this sample rate and bit depth");

    return juce::Result::ok();
}

juce::Result AudioFileWriter::write (const juce::AudioBuffer<float>& samples, int startSample, int numSamples)
{
    if (flac != nullptr)
        return flac->write (samples, startSample, numSamples);

    if (! juceWriter->writeFromAudioSampleBuffer (samples, startSample, numSamples))
        return juce::Result::fail ("writing the audio failed (disk full?)");

    return juce::Result::ok();
}

juce::Result AudioFileWriter::commit()
{
    if (flac != nullptr)
    {
        // The FLAC stream is finished and its encoder released before the rename, so the file is
        // complete and closed when it is moved.
        auto result = flac->finish();
        flac.reset();

        if (result.failed())
            return result;
    }

    juceWriter.reset(); // writes the final header

    // Runs only after both writers have been released, so the file being renamed is closed and
    // holds its final header.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the finished file into place");

    return juce::Result::ok();
}
