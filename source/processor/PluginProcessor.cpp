#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/ParameterFactory.h"

ZuvoFilterAudioProcessor::ZuvoFilterAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "Parameters", ParameterFactory::createParameterLayout())
{
    effectsChain = std::make_unique<EffectsChain> (apvts);
}

ZuvoFilterAudioProcessor::~ZuvoFilterAudioProcessor() = default;

ZuvoFilterAudioProcessor::LatencyReporter::LatencyReporter (ZuvoFilterAudioProcessor& owner)
    : processor (owner)
{
    // Without a message loop (an offline renderer) there are no timer callbacks; such a host
    // learns the latency from prepareToPlay, which reports it at once.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (20);
}

ZuvoFilterAudioProcessor::LatencyReporter::~LatencyReporter() { stopTimer(); }

void ZuvoFilterAudioProcessor::LatencyReporter::reportNow()
{
    // The host hears of a latency change only when there is one.
    if (const auto latency = pending.load (std::memory_order_relaxed); latency >= 0 && latency != processor.getLatencySamples())
        processor.setLatencySamples (latency);
}

const juce::String ZuvoFilterAudioProcessor::getName() const { return "Effervo"; }

void ZuvoFilterAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    effectsChain->prepare ({ sampleRate,
                             static_cast<juce::uint32> (maximumExpectedSamplesPerBlock),
                             static_cast<juce::uint32> (getTotalNumOutputChannels()) });
    latencyReporter.post (effectsChain->getLatencySamples());
    latencyReporter.reportNow();
}

// The chain keeps its buffers until the next preparation.
void ZuvoFilterAudioProcessor::releaseResources() {}

void ZuvoFilterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void ZuvoFilterAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void ZuvoFilterAudioProcessor::process (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    effectsChain->process (buffer, hostBypassed);
    latencyReporter.post (effectsChain->getLatencySamples());
}

double ZuvoFilterAudioProcessor::getTailLengthSeconds() const { return 0.5; }
bool ZuvoFilterAudioProcessor::acceptsMidi() const { return false; }
bool ZuvoFilterAudioProcessor::producesMidi() const { return false; }
bool ZuvoFilterAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* ZuvoFilterAudioProcessor::createEditor()
{
    return new ZuvoFilterAudioProcessorEditor (*this);
}

bool ZuvoFilterAudioProcessor::hasEditor() const { return true; }

int ZuvoFilterAudioProcessor::getNumPrograms() { return 1; }
int ZuvoFilterAudioProcessor::getCurrentProgram() { return 0; }
void ZuvoFilterAudioProcessor::setCurrentProgram (int) {}
const juce::String ZuvoFilterAudioProcessor::getProgramName (int) { return {}; }
void ZuvoFilterAudioProcessor::changeProgramName (int, const juce::String&) {}

void ZuvoFilterAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void ZuvoFilterAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);

    // A root spelt in another letter case is still our state.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto newState = juce::ValueTree::fromXml (*xml);
    keepValuesMissingFrom (newState);
    apvts.replaceState (newState);
}

// The tree would reset a parameter that the state does not mention to its default; a partial
// state must leave such a parameter as it is.
void ZuvoFilterAudioProcessor::keepValuesMissingFrom (juce::ValueTree& newState)
{
    for (auto* parameter : getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();

        if (newState.getChildWithProperty ("id", id).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", apvts.getRawParameterValue (id)->load(), nullptr);
        newState.appendChild (child, nullptr);
    }
}

bool ZuvoFilterAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZuvoFilterAudioProcessor();
}
