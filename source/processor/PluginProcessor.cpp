#include "processor/PluginProcessor.h"

#include "processor/ParameterFactory.h"
#include "processor/StateScreening.h"

#include <cmath>
#include <locale>
#include <optional>
#include <sstream>

ZuvoFilterAudioProcessor::ZuvoFilterAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "Parameters", ParameterFactory::createParameterLayout())
{
    effectsChain = std::make_unique<EffectsChain> (apvts);
}

ZuvoFilterAudioProcessor::~ZuvoFilterAudioProcessor() = default;

// Twenty times a second: a host hears of an HQ switch about as soon as a person would. Without a
// message manager a timer would never fire.
void ZuvoFilterAudioProcessor::LatencyReporter::start()
{
    reportNow();
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (50);
}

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
    latencyReporter.store (effectsChain->getLatencySamples());
    latencyReporter.start();
}

// The chain keeps its buffers until the next preparation; no block comes before it.
void ZuvoFilterAudioProcessor::releaseResources()
{
    latencyReporter.stop();
}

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
    latencyReporter.store (effectsChain->getLatencySamples());
}

double ZuvoFilterAudioProcessor::getTailLengthSeconds() const { return 0.5; }
bool ZuvoFilterAudioProcessor::acceptsMidi() const { return false; }
bool ZuvoFilterAudioProcessor::producesMidi() const { return false; }
bool ZuvoFilterAudioProcessor::isMidiEffect() const { return false; }

bool ZuvoFilterAudioProcessor::hasEditor() const { return true; }

int ZuvoFilterAudioProcessor::getNumPrograms() { return 1; }
int ZuvoFilterAudioProcessor::getCurrentProgram() { return 0; }
void ZuvoFilterAudioProcessor::setCurrentProgram (int) {}
// Hosts and validators list programs by name; an empty one reads as a fault.
const juce::String ZuvoFilterAudioProcessor::getProgramName (int) { return "Default"; }
void ZuvoFilterAudioProcessor::changeProgramName (int, const juce::String&) {}

void ZuvoFilterAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Built from the parameters alone, so nothing a loaded state carried is ever written back.
    // Read from the parameters themselves: a host may save right after a block brought a change,
    // before the parameter tree has heard of it.
    juce::ValueTree state (apvts.state.getType());

    for (const auto& id : parameterIDsInSavedOrder())
        state.appendChild (paramChild (id, ParameterFactory::plainValue (*apvts.getParameter (id))), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZuvoFilterAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! StateScreening::isSafeToParse (data, sizeInBytes))
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);

    // A root spelt in another letter case is still our state.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    apvts.replaceState (canonicalStateFrom (*xml));
}

// The parameter tree keeps its children in this order; a save lists them the same way.
juce::StringArray ZuvoFilterAudioProcessor::parameterIDsInSavedOrder() const
{
    juce::StringArray ids;

    for (auto* parameter : getParameters())
        ids.add (dynamic_cast<const juce::RangedAudioParameter&> (*parameter).getParameterID());

    ids.sort (false);
    return ids;
}

juce::ValueTree ZuvoFilterAudioProcessor::paramChild (const juce::String& id, double value)
{
    juce::ValueTree child ("PARAM");
    child.setProperty ("id", id, nullptr);
    child.setProperty ("value", value, nullptr);
    return child;
}

namespace
{
// The framework's number reader overflows a signed int on an exponent of many digits. Saved
// values are read by the standard stream in the classic locale instead (std::from_chars for
// double is missing from older Apple and Microsoft libraries), after checking the text is wholly
// a plain decimal number: [+-]digits[.digits][e[+-]digits], so every library accepts the same.
std::optional<double> readNumber (const juce::String& saved)
{
    const auto text = saved.trim().toStdString();
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    const auto skipDigits = [&]
    {
        const auto start = i;
        while (i < text.size() && isDigit (text[i]))
            ++i;
        return i - start;
    };

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    auto mantissaDigits = skipDigits();
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        mantissaDigits += skipDigits();
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (skipDigits() == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    std::istringstream stream (text);
    stream.imbue (std::locale::classic());
    double number = 0.0;
    stream >> number;
    if (stream.fail())
        return std::nullopt; // out of range
    return number;
}

// The first child, whatever its tag, whose "id" is the identifier.
const juce::XmlElement* firstChildWithId (const juce::XmlElement& parent, const juce::String& id)
{
    for (const auto* child : parent.getChildIterator())
        if (child->hasAttribute ("id") && child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}
} // namespace

// One child per parameter, in order, with a finite value in range. A parameter the loaded tree
// does not mention, or gives a value that is not a finite number, keeps its value; one whose
// child has no value takes its default. Everything else in the loaded tree is dropped.
// The XML is read as text, never through the framework's tree conversion: that decodes any
// "base64:" attribute and trusts the size written in it, allocating up to 2^64 bytes.
juce::ValueTree ZuvoFilterAudioProcessor::canonicalStateFrom (const juce::XmlElement& loaded)
{
    juce::ValueTree state (apvts.state.getType());

    for (const auto& id : parameterIDsInSavedOrder())
    {
        auto* parameter = apvts.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        auto value = (double) ParameterFactory::plainValue (*parameter);
        const auto* child = firstChildWithId (loaded, id);

        if (child != nullptr)
        {
            if (! child->hasAttribute ("value"))
                value = (double) parameter->convertFrom0to1 (parameter->getDefaultValue());
            else if (const auto number = readNumber (child->getStringAttribute ("value")); number.has_value() && std::isfinite (*number))
                value = (double) range.snapToLegalValue ((float) juce::jlimit ((double) range.start, (double) range.end, *number));
        }

        state.appendChild (paramChild (id, value), nullptr);
    }

    return state;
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
