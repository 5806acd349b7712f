/*
 * Opens an audio file for chunked reading. open() checks that the file exists and can be read,
 * picks FLAC by its signature bytes and otherwise tries JUCE's WAV and then AIFF readers. It
 * records type, channels, sample rate and length from whichever one opened, then rejects
 * unsupported channel counts and rates. read() forwards to the FLAC decoder, or reads from the
 * JUCE reader at the tracked position. open() must succeed before read() is called.
 */
#include "io/AudioFileReader.h"

juce::Result AudioFileReader::open (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail (file.isDirectory() ? "is a folder, not an audio file" : "no such file");

    // A separate open test turns an unreadable file into its own message rather than "no such
    // file".
    if (! juce::FileInputStream (file).openedOk())
        return juce::Result::fail ("cannot be read (permission denied?)");

    if (FlacDecoder::hasFlacSignature (file))
    {
        type = AudioFileIO::Type::flac;
        flac = std::make_unique<FlacDecoder>();
        auto result = flac->open (file);

        if (result.failed())
            return result;

        numChannels = flac->getNumChannels();
        sampleRate = flac->getSampleRate();
        length = flac->getTotalSamples();
    }
    else
    {
        auto result = openWithJuce (file);

        if (result.failed())
            return result;
    }

    if (numChannels < 1 || numChannels > 2)
        return juce::Result::fail ("has " + juce::String (numChannels) + " channels; only mono and stereo are supported");

    if (sampleRate < AudioFileIO::minSampleRate || sampleRate > AudioFileIO::maxSampleRate)
        return juce::Result::fail ("has a sample rate of " + juce::String (sampleRate, 0) + " Hz; 22050 to 192000 Hz are supported");

    return juce::Result::ok();
}

juce::Result AudioFileReader::openWithJuce (const juce::File& file)
{
    const std::pair<AudioFileIO::Type, std::unique_ptr<juce::AudioFormat>> formats[] = {
        { AudioFileIO::Type::wav, std::make_unique<juce::WavAudioFormat>() },
        { AudioFileIO::Type::aiff, std::make_unique<juce::AiffAudioFormat>() },
    };

    for (const auto& [formatType, format] : formats)
    {
        // Each attempt gets a new stream, because with true the reader deletes the stream when the
        // format does not recognise it.
        juceReader.reset (format->createReaderFor (new juce::FileInputStream (file), true));

        if (juceReader == nullptr)
            continue;

        type = formatType;
        numChannels = (int) juceReader->numChannels;
        sampleRate = juceReader->sampleRate;
        length = juceReader->lengthInSamples;
        return juce::Result::ok();
    }

    return juce::Result::fail ("is not a WAV, AIFF or FLAC file this program can read");
}

juce::Result AudioFileReader::read (juce::AudioBuffer<float>& destination, int numSamples, int& numRead)
{
    if (flac != nullptr)
        return flac->read (destination, numSamples, numRead);

    // Clamped to what remains: with length 1000, position 900 and a request for 4096, it reads
    // 100, and at the end it reads 0.
    numRead = (int) juce::jmin ((juce::int64) numSamples, length - position);

    if (numRead > 0 && ! juceReader->read (&destination, 0, numRead, position, true, true))
        return juce::Result::fail ("is damaged: its samples cannot be read");

    // Only the JUCE path tracks position here; the FLAC decoder keeps its own place.
    position += numRead;
    return juce::Result::ok();
}
