/*
 * Reads and writes FLAC files through libFLAC's C stream API, converting between its integer
 * samples and JUCE float buffers. Decoding drives three callbacks that share one DecodeTarget
 * passed as client data: the metadata callback sizes the channel list, each frame appends scaled
 * samples, and any error or mismatch marks the target failed so read can reject the result once
 * decoding ends. Encoding scales and clips floats to the chosen bit depth, interleaves them in
 * fixed-size chunks and feeds each chunk to the encoder. The unique_ptr deleters free the decoder
 * and encoder on every return path.
 */
#include "FlacCodec.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <memory>
#include <vector>

namespace
{
struct DecoderDeleter
{
    void operator() (FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete (decoder); }
};

struct EncoderDeleter
{
    void operator() (FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete (encoder); }
};

// sampleRate stays 0 unless a STREAMINFO block arrives, and read treats that as damaged data.
struct DecodeTarget
{
    std::vector<std::vector<float>> channels;
    double sampleRate = 0.0;
    unsigned bitsPerSample = 0;
    bool failed = false;
};

FLAC__StreamDecoderWriteStatus onFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const buffer[], void* clientData)
{
    auto& target = *static_cast<DecodeTarget*> (clientData);
    const auto channels = frame->header.channels;
    const auto bits = frame->header.bits_per_sample;

    // With no STREAMINFO block, the first frame sets the channel count, and every later frame must
    // match it.
    if (target.channels.empty())
        target.channels.resize (channels);

    // A depth outside 1 to 32 would make the shift below undefined or overflow, so the frame
    // aborts decoding instead.
    if (target.channels.size() != channels || bits == 0 || bits > 32)
    {
        target.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }

    // Maps the signed integer range onto [-1, 1): at 16 bits the scale is 1/32768, so -32768
    // becomes -1.0 and 32767 becomes about 0.99997.
    const auto scale = 1.0 / (double) (1LL << (bits - 1));

    for (unsigned channel = 0; channel < channels; ++channel)
        for (unsigned i = 0; i < frame->header.blocksize; ++i)
            target.channels[channel].push_back ((float) (buffer[channel][i] * scale));

    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* clientData)
{
    auto& target = *static_cast<DecodeTarget*> (clientData);

    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
    {
        target.sampleRate = metadata->data.stream_info.sample_rate;
        target.bitsPerSample = metadata->data.stream_info.bits_per_sample;
        target.channels.resize (metadata->data.stream_info.channels);
    }
}

// Only marks the failure and lets libFLAC go on; read rejects the whole file afterwards.
void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* clientData)
{
    static_cast<DecodeTarget*> (clientData)->failed = true;
}
} // namespace

bool FlacCodec::hasFlacSignature (const juce::File& file)
{
    juce::FileInputStream stream (file);
    char magic[4] {};
    // Exactly four bytes must be read and match, so a file that can't be opened or is shorter than
    // four bytes gives false.
    return stream.openedOk() && stream.read (magic, 4) == 4 && juce::String (magic, 4) == "fLaC";
}

juce::Result FlacCodec::read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate)
{
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());
    DecodeTarget target;

    if (decoder == nullptr
        || FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), onFrame, onMetadata,
                                           onError, &target)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return juce::Result::fail ("cannot open the FLAC file");

    const auto decoded = FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    // Closes the file before the results are checked, on both the success and the failure paths.
    FLAC__stream_decoder_finish (decoder.get());

    if (! decoded || target.failed || target.channels.empty() || target.sampleRate <= 0.0)
        return juce::Result::fail ("the FLAC data is damaged");

    const auto length = target.channels[0].size();
    samples.setSize ((int) target.channels.size(), (int) length);

    for (size_t channel = 0; channel < target.channels.size(); ++channel)
    {
        // Every channel must hold as many samples as channel 0, which set the buffer length.
        if (target.channels[channel].size() != length)
            return juce::Result::fail ("the FLAC data is damaged");

        samples.copyFrom ((int) channel, 0, target.channels[channel].data(), (int) length);
    }

    sampleRate = target.sampleRate;
    return juce::Result::ok();
}

juce::Result FlacCodec::write (const juce::File& file, const juce::AudioBuffer<float>& samples,
                               int startSample, int numSamples, double sampleRate, int bitsPerSample)
{
    // Only a debug assertion; other depths still reach the encoder in release builds.
    jassert (bitsPerSample == 16 || bitsPerSample == 24);
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder (FLAC__stream_encoder_new());
    const auto channels = samples.getNumChannels();

    if (encoder == nullptr)
        return juce::Result::fail ("cannot start the FLAC encoder");

    FLAC__stream_encoder_set_channels (encoder.get(), (unsigned) channels);
    FLAC__stream_encoder_set_bits_per_sample (encoder.get(), (unsigned) bitsPerSample);
    FLAC__stream_encoder_set_sample_rate (encoder.get(), (unsigned) juce::roundToInt (sampleRate));
    FLAC__stream_encoder_set_compression_level (encoder.get(), 5);
    FLAC__stream_encoder_set_total_samples_estimate (encoder.get(), (FLAC__uint64) numSamples);

    if (FLAC__stream_encoder_init_file (encoder.get(), file.getFullPathName().toRawUTF8(), nullptr, nullptr)
        != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return juce::Result::fail ("cannot create the FLAC file");

    // At 24 bits fullScale is 8388608, and values are clipped to [-8388608, 8388607], so 1.0 is
    // written as 8388607.
    const auto fullScale = (double) (1 << (bitsPerSample - 1));
    constexpr int chunk = 4096;
    // One buffer of a whole chunk is reused for every chunk, laid out sample by sample with the
    // channels side by side.
    std::vector<FLAC__int32> interleaved ((size_t) (chunk * channels));
    bool ok = true;

    for (int done = 0; done < numSamples && ok; done += chunk)
    {
        const auto count = std::min (chunk, numSamples - done);

        for (int i = 0; i < count; ++i)
            for (int channel = 0; channel < channels; ++channel)
            {
                const auto value = std::round (samples.getSample (channel, startSample + done + i) * fullScale);
                interleaved[(size_t) (i * channels + channel)] = (FLAC__int32) juce::jlimit (-fullScale, fullScale - 1.0, value);
            }

        ok = FLAC__stream_encoder_process_interleaved (encoder.get(), interleaved.data(), (unsigned) count);
    }

    // finish runs even after a failed chunk so the file gets closed, and its own result is
    // combined with the earlier one.
    ok = FLAC__stream_encoder_finish (encoder.get()) && ok;
    return ok ? juce::Result::ok() : juce::Result::fail ("writing the FLAC data failed");
}
