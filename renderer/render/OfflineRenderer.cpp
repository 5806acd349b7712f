/*
 * Runs an AudioProcessor offline. It sets the bus layout and the parameters, then prepares the
 * processor and primes it with silence. It then streams the source through the processor in chunks
 * of whole blocks, appends silence for the latency and the tail, drops the first latency samples
 * and passes the rest to the sink. The in-memory overload wraps its buffers in a BufferSource and
 * a BufferSink. The latency is read only after priming, and releaseResources ends every render,
 * whether it succeeded or failed.
 */
#include "render/OfflineRenderer.h"

#include "render/ParameterOption.h"

namespace
{
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // A linear search that returns the first ranged parameter with a matching identifier;
    // parameters that are not ranged are skipped.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}

class BufferSource : public OfflineRenderer::Source
{
public:
    explicit BufferSource (const juce::AudioBuffer<float>& bufferToRead) : buffer (bufferToRead) {}

    int getNumChannels() const override { return buffer.getNumChannels(); }
    juce::int64 getLengthHint() const override { return buffer.getNumSamples(); }

    juce::Result read (juce::AudioBuffer<float>& destination, int numSamples, int& numRead) override
    {
        // The read comes up short only at the buffer's end, which render takes as the end of the
        // input. Any later read delivers 0 samples.
        numRead = juce::jmin (numSamples, buffer.getNumSamples() - position);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            destination.copyFrom (channel, 0, buffer, channel, position, numRead);

        position += numRead;
        return juce::Result::ok();
    }

private:
    const juce::AudioBuffer<float>& buffer;
    int position = 0;
};

class BufferSink : public OfflineRenderer::Sink
{
public:
    explicit BufferSink (juce::AudioBuffer<float>& bufferToFill) : buffer (bufferToFill) {}

    juce::Result write (const juce::AudioBuffer<float>& samples, int startSample, int numSamples) override
    {
        // The in-memory overload sizes the buffer as input plus tail, which is exactly what render
        // writes once the latency has been dropped.
        jassert (position + numSamples <= buffer.getNumSamples());

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.copyFrom (channel, position, samples, channel, startSample, numSamples);

        position += numSamples;
        return juce::Result::ok();
    }

private:
    juce::AudioBuffer<float>& buffer;
    int position = 0;
};
} // namespace

OfflineRenderer::OfflineRenderer (juce::AudioProcessor& processorToUse, Settings settingsToUse)
    : processor (processorToUse), settings (std::move (settingsToUse))
{
    jassert (settings.blockSize > 0);
}

juce::Result OfflineRenderer::applyParameters (juce::AudioProcessor& processor, const std::map<juce::String, float>& values)
{
    // The map runs in identifier order and stops at the first unknown identifier; parameters
    // applied before it stay applied.
    for (const auto& [id, plainValue] : values)
    {
        auto* parameter = findParameter (processor, id);

        if (parameter == nullptr)
            return juce::Result::fail ("the plug-in has no parameter \"" + id + "\"");

        ParameterOption::apply (*parameter, plainValue);
    }

    return juce::Result::ok();
}

int OfflineRenderer::getChunkSize() const
{
    // Rounds chunkTarget down to whole blocks, but never below one block. A block size of 512
    // gives 16384, 1000 gives 16000, and 20000 gives 20000.
    return settings.blockSize * juce::jmax (1, chunkTarget / settings.blockSize);
}

juce::AudioBuffer<float> OfflineRenderer::render (const juce::AudioBuffer<float>& input, double sampleRate, const Progress& progress)
{
    const auto tail = settings.compensateLatency ? juce::roundToInt (processor.getTailLengthSeconds() * sampleRate) : 0;
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples() + tail);
    BufferSource source (input);
    BufferSink sink (output);
    const auto rendered = render (source, sampleRate, sink, progress);
    // Buffer sources and sinks never fail, so the result can only be ok.
    jassertquiet (rendered.wasOk());
    return output;
}

// The processor runs over the input, then silence for the latency and the tail, in blocks
// counted from the first input sample; the first `latency` samples it gives are dropped.
juce::Result OfflineRenderer::render (Source& source, double sampleRate, Sink& sink, const Progress& progress)
{
    const auto numChannels = source.getNumChannels();
    // The short-circuit skips the parameters when the processor rejects the layout.
    const auto applied = setLayout (numChannels) && applyParameters (processor, settings.parameters).wasOk();
    jassertquiet (applied);

    processor.setNonRealtime (true);
    prime (sampleRate);

    // Read after priming, because the reported latency may settle only with the first processed
    // block.
    compensatedLatency = settings.compensateLatency ? latencyToCompensate() : 0;
    const auto tail = settings.compensateLatency ? juce::roundToInt (processor.getTailLengthSeconds() * sampleRate) : 0;
    // Used only to scale progress. With a 0 hint and no latency or tail, progress reports nothing
    // until the final 1.0.
    const auto expectedTotal = (double) (compensatedLatency + source.getLengthHint() + tail);

    juce::AudioBuffer<float> chunk (numChannels, getChunkSize());
    juce::int64 inputLength = 0, processed = 0, toDrop = compensatedLatency;
    bool inputEnded = false;
    auto result = juce::Result::ok();

    while (result.wasOk())
    {
        int numRead = 0;

        if (! inputEnded)
        {
            result = source.read (chunk, chunk.getNumSamples(), numRead);
            // A short read marks the end of the input. From then on nothing more is read, and each
            // chunk carries only silence.
            inputEnded = numRead < chunk.getNumSamples();
            inputLength += numRead;
        }

        // With latency 100, input 1000, tail 0 and chunk 512: the lengths are 512, 512 and 76,
        // then 0 ends the loop. Of those samples, 100 are dropped and 412 + 512 + 76 = 1000 are
        // written.
        const auto remaining = inputEnded ? compensatedLatency + inputLength + tail - processed : (juce::int64) chunk.getNumSamples();
        const auto length = (int) juce::jmin ((juce::int64) chunk.getNumSamples(), remaining);

        if (result.failed() || length <= 0)
            break;

        // Zeroes everything after the delivered samples, so the processor sees silence past the
        // input's end. Once the input has ended, numRead is 0 and the whole chunk is cleared.
        chunk.clear (numRead, chunk.getNumSamples() - numRead);
        processBlocks (chunk, length);
        processed += length;

        // Dropped samples are always taken from the front of a chunk, until the whole latency has
        // been used up.
        const auto dropped = (int) juce::jmin (toDrop, (juce::int64) length);
        toDrop -= dropped;

        if (length > dropped)
            result = sink.write (chunk, dropped, length - dropped);

        if (progress && expectedTotal > 0.0)
            progress (juce::jmin (1.0, (double) processed / expectedTotal));
    }

    processor.releaseResources();

    if (result.wasOk() && progress)
        progress (1.0);

    return result;
}

bool OfflineRenderer::setLayout (int numChannels)
{
    // A count of 1 gives mono and 2 gives stereo. The call returns false when the processor
    // refuses the layout.
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return processor.setBusesLayout (layout);
}

// A processor may report a latency after preparation that only settles with the first block it
// processes (its quality setting is taken from the parameters per block), and ramp its output
// gain and fizz up after preparation. Running silence through it first starts the render from
// a settled processor, as a host's would be after playing for a moment.
void OfflineRenderer::prime (double sampleRate)
{
    processor.setRateAndBufferSizeDetails (sampleRate, settings.blockSize);
    processor.prepareToPlay (sampleRate, settings.blockSize);

    juce::AudioBuffer<float> silence (processor.getTotalNumOutputChannels(), settings.blockSize);
    juce::MidiBuffer midi;
    const auto total = primingSamples (sampleRate);

    // At 44100 Hz, 0.1 s is 4410 samples: 8 blocks of 512, then one of 314.
    for (int done = 0; done < total; done += settings.blockSize)
    {
        // The block is a view over the silence buffer with no allocation of its own. It is cleared
        // on every pass because processBlock writes into it.
        juce::AudioBuffer<float> block (silence.getArrayOfWritePointers(), silence.getNumChannels(), 0,
                                        juce::jmin (settings.blockSize, total - done));
        block.clear();
        processor.processBlock (block, midi);
    }
}

int OfflineRenderer::primingSamples (double sampleRate)
{
    return juce::roundToInt (primingSeconds * sampleRate);
}

// Bypassed audio is delayed by the reported latency too, so hosts stay in time when it toggles.
int OfflineRenderer::latencyToCompensate() const
{
    // A negative reported latency counts as none.
    return juce::jmax (0, processor.getLatencySamples());
}

void OfflineRenderer::processBlocks (juce::AudioBuffer<float>& chunk, int length)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += settings.blockSize)
    {
        // Each block views the chunk at its offset, and only the last block of the final chunk can
        // be short. midi is cleared after each block, so anything the processor writes into it
        // does not reach the next block.
        juce::AudioBuffer<float> block (chunk.getArrayOfWritePointers(), chunk.getNumChannels(), start,
                                        juce::jmin (settings.blockSize, length - start));
        processor.processBlock (block, midi);
        midi.clear();
    }
}
