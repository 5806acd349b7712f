/*
 * Writes a FLAC file through libFLAC. open() sets channels, bit depth, rounded sample rate,
 * compression level 5 and a length estimate, then starts the encoder on the file. write() scales
 * float chunks to clamped integers, interleaves them and sends them to the encoder, and finish()
 * completes the stream. The finished flag makes the destructor finish the stream only if neither
 * finish() nor a failed start has already ended it.
 */
#include "io/FlacEncoder.h"

FlacEncoder::FlacEncoder() = default;

FlacEncoder::~FlacEncoder()
{
    if (encoder != nullptr && ! finished)
        FLAC__stream_encoder_finish (encoder.get());
}

juce::Result FlacEncoder::open (const juce::File& file, int channels, double sampleRate, int bitsPerSample,
                                juce::int64 totalSamplesEstimate)
{
    jassert (bitsPerSample == 16 || bitsPerSample == 24);
    encoder.reset (FLAC__stream_encoder_new());
    numChannels = channels;
    // Full scale is 32768 at 16 bits and 8388608 at 24 bits.
    fullScale = (double) (1 << (bitsPerSample - 1));

    if (encoder == nullptr)
        return juce::Result::fail ("cannot start the FLAC encoder");

    FLAC__stream_encoder_set_channels (encoder.get(), (unsigned) channels);
    FLAC__stream_encoder_set_bits_per_sample (encoder.get(), (unsigned) bitsPerSample);
    FLAC__stream_encoder_set_sample_rate (encoder.get(), (unsigned) juce::roundToInt (sampleRate));
    FLAC__stream_encoder_set_compression_level (encoder.get(), 5);
    // A negative estimate is sent as 0, which the header comment treats as unknown.
    FLAC__stream_encoder_set_total_samples_estimate (encoder.get(), (FLAC__uint64) juce::jmax ((juce::int64) 0, totalSamplesEstimate));

    if (FLAC__stream_encoder_init_file (encoder.get(), file.getFullPathName().toRawUTF8(), nullptr, nullptr)
        != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    {
        finished = true; // an encoder that failed to start has nothing to finish
        return juce::Result::fail ("cannot create the FLAC file");
    }

    return juce::Result::ok();
}

juce::Result FlacEncoder::write (const juce::AudioBuffer<float>& samples, int startSample, int numSamples)
{
    constexpr int chunk = 4096;
    // One chunk's worth of interleaved samples, reused for every chunk.
    interleaved.resize ((size_t) (chunk * numChannels));

    for (int done = 0; done < numSamples; done += chunk)
    {
        const auto count = std::min (chunk, numSamples - done);

        for (int i = 0; i < count; ++i)
            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto value = std::round (samples.getSample (channel, startSample + done + i) * fullScale);
                // At 16 bits, 1.0 rounds to 32768 and is clamped to 32767, and -1.0 gives -32768.
                interleaved[(size_t) (i * numChannels + channel)] = (FLAC__int32) juce::jlimit (-fullScale, fullScale - 1.0, value);
            }

        if (! FLAC__stream_encoder_process_interleaved (encoder.get(), interleaved.data(), (unsigned) count))
            return juce::Result::fail ("writing the FLAC data failed");
    }

    return juce::Result::ok();
}

juce::Result FlacEncoder::finish()
{
    // Set first, so the destructor never finishes the stream a second time, even when this call
    // fails.
    finished = true;
    return FLAC__stream_encoder_finish (encoder.get()) ? juce::Result::ok() : juce::Result::fail ("writing the FLAC data failed");
}
