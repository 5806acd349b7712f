/*
 * Turns libFLAC's callback decoding into pull-style reads. open() registers static callbacks that
 * cast clientData back to this object, then decodes up to the end of the metadata so STREAMINFO
 * can set the sample rate, channel count and total length. read() has decodeMore() decode one
 * frame at a time until enough samples are pending; takeFrame() converts each frame to floats and
 * appends them to per-channel vectors. The failed flag is set by the error callback, by a frame
 * that does not fit, or by a failed decode step; once set, it stays set and every later read
 * fails.
 */
#include "io/FlacDecoder.h"

FlacDecoder::FlacDecoder() = default;

FlacDecoder::~FlacDecoder()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_finish (decoder.get());
}

bool FlacDecoder::hasFlacSignature (const juce::File& file)
{
    juce::FileInputStream stream (file);
    char magic[4] {};
    // Compares the first four bytes; a file shorter than four bytes is not FLAC.
    return stream.openedOk() && stream.read (magic, 4) == 4 && juce::String (magic, 4) == "fLaC";
}

juce::Result FlacDecoder::open (const juce::File& file)
{
    decoder.reset (FLAC__stream_decoder_new());

    if (decoder == nullptr
        || FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), onFrame, onMetadata, onError, this)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return juce::Result::fail ("cannot open the FLAC file");

    // failed is checked because the error callback can fire while the metadata is read; a channel
    // count of 0 means no STREAMINFO block was seen.
    if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()) || failed || numChannels < 1 || sampleRate <= 0.0)
        return juce::Result::fail ("the FLAC data is damaged");

    // One vector per channel, sized from STREAMINFO, which takeFrame later checks against each
    // frame.
    pending.assign ((size_t) numChannels, {});
    return juce::Result::ok();
}

juce::Result FlacDecoder::read (juce::AudioBuffer<float>& destination, int numSamples, int& numRead)
{
    jassert (destination.getNumChannels() >= numChannels && destination.getNumSamples() >= numSamples);
    numRead = 0;

    // Decodes frames until enough samples are pending, the stream ends or decoding fails.
    while (pendingSamples() < numSamples && decodeMore())
    {
    }

    if (failed)
        return juce::Result::fail ("the FLAC data is damaged");

    // Fewer than requested only once the stream has ended; later calls then return 0.
    numRead = juce::jmin (numSamples, pendingSamples());

    for (int channel = 0; channel < numChannels; ++channel)
        destination.copyFrom (channel, 0, pending[(size_t) channel].data() + pendingStart, numRead);

    // pendingStart marks how much of pending has been handed out; decodeMore drops that part
    // before the next frame is decoded.
    pendingStart += (size_t) numRead;
    return juce::Result::ok();
}

int FlacDecoder::pendingSamples() const
{
    return pending.empty() ? 0 : (int) (pending[0].size() - pendingStart);
}

// One more frame into the pending samples; false at the end of the stream or on damage.
bool FlacDecoder::decodeMore()
{
    // Stops at the end of the stream, so read() returns what is left instead of looping.
    if (failed || FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM)
        return false;

    // What was read already goes before the next frame comes in, so the buffer stays small.
    for (auto& channel : pending)
        channel.erase (channel.begin(), channel.begin() + (std::ptrdiff_t) pendingStart);

    pendingStart = 0;

    if (! FLAC__stream_decoder_process_single (decoder.get()))
        failed = true;

    return ! failed;
}

FLAC__StreamDecoderWriteStatus FlacDecoder::takeFrame (const FLAC__Frame& frame, const FLAC__int32* const buffer[])
{
    const auto bits = frame.header.bits_per_sample;

    // A frame whose channel count differs from STREAMINFO would index past pending, so it aborts
    // decoding.
    if ((int) frame.header.channels != numChannels || bits == 0 || bits > 32)
    {
        failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }

    // At 16 bits the scale is 1/32768, so -32768 becomes -1.0 and 32767 becomes just under 1.0.
    const auto scale = 1.0 / (double) (1LL << (bits - 1));

    for (int channel = 0; channel < numChannels; ++channel)
        for (unsigned i = 0; i < frame.header.blocksize; ++i)
            pending[(size_t) channel].push_back ((float) (buffer[channel][i] * scale));

    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus FlacDecoder::onFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const buffer[], void* clientData)
{
    return static_cast<FlacDecoder*> (clientData)->takeFrame (*frame, buffer);
}

void FlacDecoder::onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* clientData)
{
    auto& self = *static_cast<FlacDecoder*> (clientData);

    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
    {
        self.sampleRate = metadata->data.stream_info.sample_rate;
        self.numChannels = (int) metadata->data.stream_info.channels;
        self.totalSamples = (juce::int64) metadata->data.stream_info.total_samples;
    }
}

void FlacDecoder::onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* clientData)
{
    // Only sets the flag; decodeMore and read report the failure on their next call.
    static_cast<FlacDecoder*> (clientData)->failed = true;
}
