/*
 * Finds and instantiates the built plug-in through one process-wide JUCE format manager, hosting
 * it as a headless JUCE host would. describe finds the bundle's description, create turns it into
 * an unprepared instance, and load then sets a matching input and output layout, prepares it and
 * pumps messages so deferred notifications arrive. The manager is filled on first use, only after
 * HOME points at the test folder. The parameter helpers map the plug-in's own identifiers onto the
 * IDs each format's host exposes, and set values in plain units through a fixed table of ranges.
 */
#include "HostedPlugin.h"


#include <juce_dsp/juce_dsp.h>

#include <cmath>

#include <cstdlib>

namespace HostedPlugin
{
namespace
{
juce::AudioPluginFormat* findFormat (juce::AudioPluginFormatManager& manager, Format format)
{
    for (auto* candidate : manager.getFormats())
        if (candidate->getName() == formatName (format))
            return candidate;

    return nullptr;
}

juce::AudioPluginFormatManager& formatManager()
{
    static juce::AudioPluginFormatManager manager;
    // The guard fills the static manager once; HOME has to change before any format is added,
    // because the LV2 host reads the user's folder then.
    if (manager.getNumFormats() == 0)
    {
        // JUCE's LV2 host loads ~/.lv2 first, and lilv then prefers an installed Effervo to the
        // build under test: the program gets a home of its own without plug-ins.
        const juce::File home (EFFERVO_HOST_TEST_HOME);
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        juce::addHeadlessDefaultFormatsToManager (manager);
    }
    return manager;
}

juce::String bundlePath (Format format)
{
    return format == Format::vst3 ? EFFERVO_VST3_BUNDLE : EFFERVO_LV2_BUNDLE;
}
} // namespace

juce::String formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

std::unique_ptr<juce::PluginDescription> describe (Format format)
{
    auto* pluginFormat = findFormat (formatManager(), format);
    if (pluginFormat == nullptr)
        return {};

    // JUCE's LV2 host ignores LV2_PATH: it learns the bundle's folder from a search, made once
    // since lilv reloads everything on each one.
    juce::String identifier = bundlePath (format);
    if (format == Format::lv2)
    {
        // The static keeps the search to one per process, so later calls reuse what lilv already
        // holds.
        static const auto searched = [pluginFormat]
        {
            const juce::File bundle (EFFERVO_LV2_BUNDLE);
            return pluginFormat->searchPathsForPlugins (bundle.getParentDirectory().getFullPathName(), false, false);
        }();
        juce::ignoreUnused (searched);
        identifier = EFFERVO_LV2_URI;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    pluginFormat->findAllTypesForFile (found, identifier);

    if (found.isEmpty())
        return {};

    // Only the first match is copied; further types in the same file are ignored.
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> create (Format format, double sampleRate, int blockSize, juce::String& error)
{
    const auto description = describe (format);
    if (description == nullptr)
    {
        error = "no " + formatName (format) + " plug-in found in " + bundlePath (format);
        return {};
    }

    // On failure JUCE fills `error` and returns null.
    return formatManager().createPluginInstance (*description, sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize, int numChannels,
                                                 juce::String& error)
{
    auto instance = create (format, sampleRate, blockSize, error);
    if (instance == nullptr)
        return {};

    // The same set serves input and output; for example, 2 gives stereo on both buses.
    const auto channels = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    if (! instance->setBusesLayout (layout))
    {
        error = "the plug-in refused " + juce::String (numChannels) + " channels";
        return {};
    }

    // The rate and size are recorded before prepareToPlay, which may read them back.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    // 100 ms lets the message thread deliver what the instance posts while it prepares.
    pumpMessages (100);
    return instance;
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // The loop runs in 10 ms slices, so it can run up to one slice past the deadline.
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> own;
    // The comparison is by pointer; when there is no bypass parameter, nothing is excluded.
    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter())
            own.push_back (parameter);
    return own;
}

juce::String hostedParameterID (Format format, const juce::String& parameterID)
{
    if (format == Format::lv2)
        return "des:" EFFERVO_LV2_URI ":" + parameterID;

    // JUCE's VST3 wrapper numbers a parameter by its identifier's hash, kept positive.
    return juce::String ((juce::uint32) parameterID.hashCode() & 0x7fffffffu);
}

int expectedHqLatency()
{
    juce::dsp::Oversampling<float> oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampling.initProcessing (512);
    // The oversampler's latency can be fractional; for example, a latency of 3.2 samples would be
    // reported as 4.
    return (int) std::ceil (oversampling.getLatencyInSamples());
}

juce::HostedAudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& parameterID)
{
    // Both formats' spellings are tried, so the caller doesn't need to say which host loaded the
    // instance; the first match wins.
    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            for (auto format : { Format::vst3, Format::lv2 })
                if (hosted->getParameterID() == hostedParameterID (format, parameterID))
                    return hosted;

    return nullptr;
}

bool setPlainValue (juce::AudioPluginInstance& instance, const juce::String& parameterID, float plainValue)
{
    // The table gives each identifier its plain range; an identifier that is missing here makes
    // the call return false.
    static const std::map<juce::String, juce::NormalisableRange<float>> ranges {
        { "fizzAmount", { 0.0f, 100.0f } }, { "carbonated", { 0.0f, 1.0f } },  { "flavorType", { 0.0f, 4.0f } },
        { "outputGain", { -12.0f, 12.0f } }, { "bypass", { 0.0f, 1.0f } },     { "qualityMode", { 0.0f, 1.0f } },
    };

    auto* parameter = findParameter (instance, parameterID);
    const auto range = ranges.find (parameterID);
    if (parameter == nullptr || range == ranges.end())
        return false;

    // For example, outputGain at 6 becomes (6 + 12) / 24 = 0.75.
    parameter->setValueNotifyingHost (range->second.convertTo0to1 (plainValue));
    return true;
}
} // namespace HostedPlugin
