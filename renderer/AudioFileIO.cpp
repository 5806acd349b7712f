/*
 * Reads WAV, AIFF and FLAC files into an Audio record and writes rendered samples back in those
 * formats. Reading first checks that the file exists and opens. It sends FLAC, recognised by its
 * content, to FlacCodec and anything else to JUCE's WAV and then AIFF readers. It then rejects
 * channel counts other than one or two and rates outside the supported range. Writing checks the
 * type and bit-depth pair, writes to a hidden temporary file beside the target and only then
 * replaces the target. Failures come back as juce::Result messages that read as the end of a
 * sentence about the file.
 */
#include "AudioFileIO.h"

#include "FlacCodec.h"

namespace
{
// AIFF gets JUCE's AIFF format and every other type gets WAV; FLAC is sent to FlacCodec before
// either caller reaches this.
std::unique_ptr<juce::AudioFormat> makeJuceFormat (AudioFileIO::Type type)
{
    if (type == AudioFileIO::Type::aiff)
        return std::make_unique<juce::AiffAudioFormat>();

    return std::make_unique<juce::WavAudioFormat>();
}
} // namespace

juce::Result AudioFileIO::read (const juce::File& file, Audio& audio)
{
    if (! file.existsAsFile())
        return juce::Result::fail (file.isDirectory() ? "is a folder, not an audio file" : "no such file");

    // Opened once as a probe, so an unreadable file is reported apart from a missing one.
    if (! juce::FileInputStream (file).openedOk())
        return juce::Result::fail ("cannot be read (permission denied?)");

    // Chosen by the file's content rather than its extension, so a FLAC file named .wav still
    // reads.
    const auto isFlac = FlacCodec::hasFlacSignature (file);
    auto result = isFlac ? FlacCodec::read (file, audio.samples, audio.sampleRate) : readWithJuce (file, audio);

    // FLAC is recorded even when its read fails; on the JUCE path readWithJuce sets the type
    // itself.
    if (isFlac)
        audio.type = Type::flac;

    if (result.failed())
        return result;

    // Checked after either reader. readWithJuce reports an unsupported channel count as an empty
    // buffer with that many channels, so this message can name the count.
    if (audio.samples.getNumChannels() < 1 || audio.samples.getNumChannels() > 2)
        return juce::Result::fail ("has " + juce::String (audio.samples.getNumChannels())
                                   + " channels; only mono and stereo are supported");

    if (audio.sampleRate < minSampleRate || audio.sampleRate > maxSampleRate)
        return juce::Result::fail ("has a sample rate of " + juce::String (audio.sampleRate, 0)
                                   + " Hz; 22050 to 192000 Hz are supported");

    return juce::Result::ok();
}

juce::Result AudioFileIO::readWithJuce (const juce::File& file, Audio& audio)
{
    // WAV is tried first, then AIFF.
    const Type types[] = { Type::wav, Type::aiff };

    for (auto type : types)
    {
        auto format = makeJuceFormat (type);
        // With the second argument true, the reader takes ownership of the stream, and JUCE
        // deletes it if the format does not recognise the file.
        std::unique_ptr<juce::AudioFormatReader> reader (
            format->createReaderFor (new juce::FileInputStream (file), true));

        if (reader == nullptr)
            continue;

        if (reader->numChannels < 1 || reader->numChannels > 2)
        {
            // No samples are read: only the channel count is kept, for read() to report.
            audio.samples.setSize ((int) reader->numChannels, 0);
            return juce::Result::ok();
        }

        // Sizes are held in int; the bound is about 1.07 billion samples, some 6.2 hours at 48
        // kHz.
        if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
            return juce::Result::fail ("is too long to render in one go");

        audio.type = type;
        audio.sampleRate = reader->sampleRate;
        audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

        // Reads every sample from the start of the file into the whole buffer, left and right
        // both.
        if (! reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true))
            return juce::Result::fail ("is damaged: its samples cannot be read");

        return juce::Result::ok();
    }

    return juce::Result::fail ("is not a WAV, AIFF or FLAC file this program can read");
}

bool AudioFileIO::typeForExtension (const juce::File& file, Type& type)
{
    // Lower-cased, so ".WAV" matches too. When the function returns false, `type` is left as it
    // was.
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

    // Reached only for a value outside the three cases.
    return {};
}

juce::Result AudioFileIO::checkCanWrite (Type type, int bitDepth)
{
    // A depth of 32 means float and is allowed only with WAV: AIFF at 32 fails, while AIFF at 24
    // passes.
    if (bitDepth == 32 && type != Type::wav)
        return juce::Result::fail ("32-bit float output needs WAV; " + nameOf (type) + " takes --bit-depth 16 or 24");

    return juce::Result::ok();
}

juce::Result AudioFileIO::write (const juce::File& file, const juce::AudioBuffer<float>& samples, int startSample,
                                 int numSamples, double sampleRate, Type type, int bitDepth)
{
    auto result = checkCanWrite (type, bitDepth);

    if (result.failed())
        return result;

    // The target is replaced only after the whole temporary file is written; if writing fails, the
    // target is left as it was.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    result = writeToFile (temporary.getFile(), samples, startSample, numSamples, sampleRate, type, bitDepth);

    if (result.failed())
        return result;

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the finished file into place");

    return juce::Result::ok();
}

juce::Result AudioFileIO::writeToFile (const juce::File& file, const juce::AudioBuffer<float>& samples, int startSample,
                                       int numSamples, double sampleRate, Type type, int bitDepth)
{
    if (type == Type::flac)
        return FlacCodec::write (file, samples, startSample, numSamples, sampleRate, bitDepth);

    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return juce::Result::fail ("cannot create a file in that folder");

    auto format = makeJuceFormat (type);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned) samples.getNumChannels(), bitDepth, {}, 0));

    if (writer == nullptr)
        return juce::Result::fail ("cannot write " + nameOf (type) + " at this sample rate and bit depth");

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (samples, startSample, numSamples))
        return juce::Result::fail ("writing the audio failed (disk full?)");

    // Destroying the writer finishes the file and closes the stream before write() moves the file
    // into place.
    writer.reset();
    return juce::Result::ok();
}
