#include "OfflineRenderer.h"

#include "ParameterOption.h"

#include <cstring>

namespace
{
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}
} // namespace

OfflineRenderer::OfflineRenderer (juce::AudioProcessor& processorToUse, Settings settingsToUse)
    : processor (processorToUse), settings (std::move (settingsToUse))
{
    jassert (settings.blockSize > 0);
}

juce::Result OfflineRenderer::applyParameters (juce::AudioProcessor& processor, const std::map<juce::String, float>& values)
{
    for (const auto& [id, plainValue] : values)
    {
        auto* parameter = findParameter (processor, id);

        if (parameter == nullptr)
            return juce::Result::fail ("the plug-in has no parameter \"" + id + "\"");

        ParameterOption::apply (*parameter, plainValue);
    }

    return juce::Result::ok();
}

juce::AudioBuffer<float> OfflineRenderer::render (const juce::AudioBuffer<float>& input, double sampleRate, const Progress& progress)
{
    const auto numChannels = input.getNumChannels();
    const auto applied = setLayout (numChannels) && applyParameters (processor, settings.parameters).wasOk();
    jassertquiet (applied);

    processor.setNonRealtime (true);
    prime (sampleRate);

    compensatedLatency = settings.compensateLatency ? latencyToCompensate() : 0;
    const auto tail = settings.compensateLatency ? juce::roundToInt (processor.getTailLengthSeconds() * sampleRate) : 0;
    const auto outputLength = input.getNumSamples() + tail;

    juce::AudioBuffer<float> buffer (numChannels, compensatedLatency + outputLength);
    buffer.clear();

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

    processBlocks (buffer, progress);
    processor.releaseResources();

    // Trimmed in place: long files should not need a third copy in memory.
    for (int channel = 0; channel < numChannels; ++channel)
        std::memmove (buffer.getWritePointer (channel), buffer.getReadPointer (channel, compensatedLatency),
                      sizeof (float) * (size_t) outputLength);

    buffer.setSize (numChannels, outputLength, true, false, true);
    return buffer;
}

bool OfflineRenderer::setLayout (int numChannels)
{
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

    for (int block = 0; block < primingBlocks (sampleRate, settings.blockSize); ++block)
    {
        silence.clear();
        processor.processBlock (silence, midi);
    }
}

int OfflineRenderer::primingBlocks (double sampleRate, int blockSize)
{
    return (int) std::ceil (primingSeconds * sampleRate / blockSize);
}

// Bypassed audio is delayed by the reported latency too, so hosts stay in time when it toggles.
int OfflineRenderer::latencyToCompensate() const
{
    return juce::jmax (0, processor.getLatencySamples());
}

void OfflineRenderer::processBlocks (juce::AudioBuffer<float>& buffer, const Progress& progress)
{
    juce::MidiBuffer midi;
    const auto total = buffer.getNumSamples();
    const auto reportEvery = juce::jmax (1, 65536 / settings.blockSize);
    int blockIndex = 0;

    for (int start = 0; start < total; start += settings.blockSize, ++blockIndex)
    {
        const auto length = juce::jmin (settings.blockSize, total - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processor.processBlock (block, midi);
        midi.clear();

        if (progress && blockIndex % reportEvery == 0)
            progress ((double) (start + length) / total);
    }

    if (progress)
        progress (1.0);
}
