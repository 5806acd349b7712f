#include "HostedPlugin.h"
#include "Vst3Plugin.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <map>

using HostedPlugin::Format;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

class HostedBundle : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (int numChannels = 2)
    {
        juce::String error;
        auto instance = HostedPlugin::load (GetParam(), sampleRate, blockSize, numChannels, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};

// An LV2 plug-in and its host exchange parameter changes only while audio runs.
void processSilence (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Enough audio for an HQ switch to finish its 40 ms crossfade, and for the latency the
    // plug-in then reports from its message thread to reach an LV2 host's port.
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
        HostedPlugin::pumpMessages (20);
    }
}

struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* minimumText;
    const char* defaultText;
    const char* maximumText;
    float defaultValue; // normalised, as a host stores it
};

// In host order. Texts as a host shows them; the flavour's come from the LV2 description's scale
// points in that format.
const ExpectedParameter parameters[] = {
    { "fizzAmount", "Fizz", "0.0", "50.0", "100.0", 0.5f },
    { "carbonated", "Carbonated", "Off", "On", "On", 1.0f },
    { "flavorType", "Flavor", "Cola", "Cola", "Orange Cream", 0.0f },
    { "outputGain", "Output Gain", "-12.0", "0.0", "12.0", 0.5f },
    { "bypass", "Bypass", "Off", "Off", "On", 0.0f },
    { "qualityMode", "HQ Mode", "Off", "On", "On", 1.0f },
};
} // namespace

TEST_P (HostedBundle, IsFoundWithTheNameMakerAndVersionOfTheBuild)
{
    const auto description = HostedPlugin::describe (GetParam());
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Effervo");
    EXPECT_EQ (description->manufacturerName, "Velloro Audio");
    EXPECT_EQ (description->pluginFormatName, HostedPlugin::formatName (GetParam()));
    EXPECT_FALSE (description->isInstrument);

    // JUCE 8's VST3 scan leaves the channel counts unknown (0); what it does state must be right.
    if (description->numInputChannels != 0 || description->numOutputChannels != 0)
    {
        EXPECT_EQ (description->numInputChannels, 2);
        EXPECT_EQ (description->numOutputChannels, 2);
    }
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (description->version, "2.2.0");
    }

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Effervo");
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_P (HostedBundle, ShowsTheSixParametersWithTheirNamesDefaultsAndTexts)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (HostedPlugin::ownParameters (*instance).size(), 6u);

    for (const auto& expected : parameters)
    {
        SCOPED_TRACE (expected.id);
        auto* parameter = HostedPlugin::findParameter (*instance, expected.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-6f);
        EXPECT_NEAR (parameter->getValue(), expected.defaultValue, 1.0e-6f);

        // JUCE's LV2 host formats plain numbers itself: those are checked by value below.
        if (GetParam() == Format::vst3 || parameter->isDiscrete())
        {
            EXPECT_EQ (parameter->getText (0.0f, 100), expected.minimumText);
            EXPECT_EQ (parameter->getText (expected.defaultValue, 100), expected.defaultText);
            EXPECT_EQ (parameter->getText (1.0f, 100), expected.maximumText);
        }
    }
}

// LV2 has no parameter order; a VST3 host lists them as the plug-in declares them.
TEST (HostedVst3, ListsTheParametersInTheirDeclaredOrder)
{
    juce::String error;
    auto instance = HostedPlugin::load (Format::vst3, sampleRate, blockSize, 2, error);
    ASSERT_NE (instance, nullptr) << error;

    const auto own = HostedPlugin::ownParameters (*instance);
    ASSERT_EQ (own.size(), std::size (parameters));
    for (size_t index = 0; index < own.size(); ++index)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (own[index]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), HostedPlugin::hostedParameterID (Format::vst3, parameters[index].id));
        EXPECT_EQ (hosted->getName (100), parameters[index].name);
    }
}

TEST_P (HostedBundle, LabelsEveryFlavourAtItsOwnValue)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    auto* flavor = HostedPlugin::findParameter (*instance, "flavorType");
    ASSERT_NE (flavor, nullptr);

    const juce::StringArray names { "Cola", "Cherry", "Grape", "Lemon-Lime", "Orange Cream" };
    for (int index = 0; index < names.size(); ++index)
        EXPECT_EQ (flavor->getText ((float) index / 4.0f, 100), names[index]) << index;
}

TEST_P (HostedBundle, NumericParametersShowTheirRangeEnds)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    struct Case
    {
        const char* id;
        double minimum, maximum;
    };
    for (const auto& c : { Case { "fizzAmount", 0.0, 100.0 }, Case { "outputGain", -12.0, 12.0 } })
    {
        auto* parameter = HostedPlugin::findParameter (*instance, c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        EXPECT_DOUBLE_EQ (parameter->getText (0.0f, 100).getDoubleValue(), c.minimum) << c.id;
        EXPECT_DOUBLE_EQ (parameter->getText (1.0f, 100).getDoubleValue(), c.maximum) << c.id;
        EXPECT_NEAR (parameter->getText (0.5f, 100).getDoubleValue(), (c.minimum + c.maximum) / 2.0, 1.0e-9) << c.id;
    }
}

TEST_P (HostedBundle, StateSavedThroughThePluginRestoresThroughIt)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    ASSERT_TRUE (HostedPlugin::setPlainValue (*source, "fizzAmount", 80.0f));
    ASSERT_TRUE (HostedPlugin::setPlainValue (*source, "carbonated", 0.0f));
    ASSERT_TRUE (HostedPlugin::setPlainValue (*source, "flavorType", 3.0f));
    ASSERT_TRUE (HostedPlugin::setPlainValue (*source, "outputGain", -6.0f));
    ASSERT_TRUE (HostedPlugin::setPlainValue (*source, "qualityMode", 0.0f));
    processSilence (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto target = load();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());
    processSilence (*target);

    for (const auto* id : { "fizzAmount", "carbonated", "flavorType", "outputGain", "bypass", "qualityMode" })
    {
        auto* restored = HostedPlugin::findParameter (*target, id);
        auto* original = HostedPlugin::findParameter (*source, id);
        ASSERT_NE (restored, nullptr) << id;
        EXPECT_NEAR (restored->getValue(), original->getValue(), 1.0e-6f) << id;
    }
    EXPECT_EQ (HostedPlugin::findParameter (*target, "flavorType")->getCurrentValueAsText(), "Lemon-Lime");
}

TEST_P (HostedBundle, ReportsTheOversamplersLatencyOnlyWhileHqModeIsOn)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_GT (HostedPlugin::expectedHqLatency(), 0);

    // An LV2 plug-in reports latency through an output port, written while it runs.
    if (GetParam() == Format::lv2)
        processSilence (*instance);

    EXPECT_EQ (instance->getLatencySamples(), HostedPlugin::expectedHqLatency());

    ASSERT_TRUE (HostedPlugin::setPlainValue (*instance, "qualityMode", 0.0f));
    processSilence (*instance);
    EXPECT_EQ (instance->getLatencySamples(), 0);

    ASSERT_TRUE (HostedPlugin::setPlainValue (*instance, "qualityMode", 1.0f));
    processSilence (*instance);
    EXPECT_EQ (instance->getLatencySamples(), HostedPlugin::expectedHqLatency());
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedBundle, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& testCase) { return HostedPlugin::formatName (testCase.param).toStdString(); });

// VST3 hosts negotiate the channel layout with the plug-in; an LV2 bundle fixes it in its ports.
TEST (HostedVst3, AcceptsMatchingMonoAndStereoAndRefusesTheRest)
{
    juce::String error;
    auto instance = HostedPlugin::create (Format::vst3, sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;

    struct Case
    {
        juce::AudioChannelSet input, output;
        bool accepted;
    };
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

// A host may save the state right after the block that brought its automation, before the
// plug-in's message thread has told the parameters' listeners. The state holds the new values all
// the same. The VST3 here gets them with the block alone, as a host playing back automation sends
// them (JUCE's host also sets the controller, which tells the listeners at once); an LV2 has no
// other way. Nothing here waits between the block and the save; the plug-in's own message thread
// may still run in between, so a state read from what listeners keep would slip through only when
// its timer fired in that instant.
const std::pair<const char*, float> changedSettings[] = { { "fizzAmount", 73.4f }, { "carbonated", 0.0f },
                                                          { "flavorType", 2.0f }, { "outputGain", -4.5f },
                                                          { "bypass", 1.0f },     { "qualityMode", 0.0f } };

TEST (HostedVst3, StateSavedRightAfterTheBlockThatBroughtChangesHoldsThem)
{
    const std::map<juce::String, std::pair<const char*, float>> titles {
        { "Fizz", changedSettings[0] },        { "Carbonated", changedSettings[1] }, { "Flavor", changedSettings[2] },
        { "Output Gain", changedSettings[3] }, { "Bypass", changedSettings[4] },     { "HQ Mode", changedSettings[5] },
    };
    const std::map<juce::String, juce::NormalisableRange<float>> ranges {
        { "fizzAmount", { 0.0f, 100.0f } }, { "carbonated", { 0.0f, 1.0f } }, { "flavorType", { 0.0f, 4.0f } },
        { "outputGain", { -12.0f, 12.0f } }, { "bypass", { 0.0f, 1.0f } },    { "qualityMode", { 0.0f, 1.0f } },
    };

    juce::String error;
    auto source = Vst3Plugin::load (juce::File (EFFERVO_VST3_BUNDLE), error);
    ASSERT_NE (source, nullptr) << error;
    ASSERT_TRUE (source->activate (sampleRate, blockSize));

    std::map<Steinberg::Vst::ParamID, double> sent;
    for (const auto& [title, setting] : titles)
    {
        const auto parameter = source->findParameter (title);
        ASSERT_TRUE (parameter.has_value()) << title;
        sent[parameter->id] = ranges.at (setting.first).convertTo0to1 (setting.second);
        ASSERT_GT (std::abs (sent[parameter->id] - parameter->defaultNormalized), 0.01) << title << " is not its default";
        source->setValue (parameter->id, sent[parameter->id]);
    }

    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] { left.data(), right.data() };
    ASSERT_TRUE (source->process (channels, blockSize));
    const auto state = source->saveState();
    ASSERT_TRUE (state.has_value());

    auto target = Vst3Plugin::load (juce::File (EFFERVO_VST3_BUNDLE), error);
    ASSERT_NE (target, nullptr) << error;
    ASSERT_TRUE (target->loadState (*state));
    for (const auto& [id, normalized] : sent)
        EXPECT_NEAR (target->value (id), normalized, 1.0e-6) << id;
}

TEST (HostedLv2, StateSavedRightAfterTheBlockThatBroughtChangesHoldsThem)
{
    juce::String error;
    auto source = HostedPlugin::load (Format::lv2, sampleRate, blockSize, 2, error);
    ASSERT_NE (source, nullptr) << error;
    for (const auto& [id, value] : changedSettings)
        ASSERT_TRUE (HostedPlugin::setPlainValue (*source, id, value)) << id;

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    source->processBlock (buffer, midi);
    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto target = HostedPlugin::load (Format::lv2, sampleRate, blockSize, 2, error);
    ASSERT_NE (target, nullptr) << error;
    target->setStateInformation (state.getData(), (int) state.getSize());
    processSilence (*target);

    for (const auto& [id, value] : changedSettings)
    {
        auto* restored = HostedPlugin::findParameter (*target, id);
        ASSERT_NE (restored, nullptr) << id;
        EXPECT_NEAR (restored->getValue(), HostedPlugin::findParameter (*source, id)->getValue(), 1.0e-6f) << id;
        EXPECT_GT (std::abs (restored->getValue() - restored->getDefaultValue()), 0.01f) << id << " is not its default";
    }
}

// What a VST3 host reads to draw a control: a list of names for the flavour (a menu, and automation
// that steps between them), two steps for each switch, a continuous range for the rest.
TEST (HostedVst3, TheControllerDescribesFlavorAsAListAndTheSwitchesAsTwoSteps)
{
    juce::String error;
    auto plugin = Vst3Plugin::load (juce::File (EFFERVO_VST3_BUNDLE), error);
    ASSERT_NE (plugin, nullptr) << error;

    using Steinberg::Vst::ParameterInfo;
    struct Case
    {
        const char* title;
        Steinberg::int32 stepCount;
        bool list;
    };
    for (const auto& c : { Case { "Fizz", 0, false }, Case { "Carbonated", 1, false }, Case { "Flavor", 4, true },
                           Case { "Output Gain", 0, false }, Case { "Bypass", 1, false }, Case { "HQ Mode", 1, false } })
    {
        const auto parameter = plugin->findParameter (c.title);
        ASSERT_TRUE (parameter.has_value()) << c.title;
        EXPECT_EQ (parameter->stepCount, c.stepCount) << c.title;
        EXPECT_EQ ((parameter->flags & ParameterInfo::kIsList) != 0, c.list) << c.title;
        EXPECT_NE (parameter->flags & ParameterInfo::kCanAutomate, 0) << c.title;
    }

    const auto flavor = plugin->findParameter ("Flavor");
    ASSERT_TRUE (flavor.has_value());
    const juce::StringArray names { "Cola", "Cherry", "Grape", "Lemon-Lime", "Orange Cream" };
    for (int index = 0; index < names.size(); ++index)
        EXPECT_EQ (plugin->valueText (flavor->id, index / 4.0), names[index]) << index;
}

TEST (HostedVst3, ReportsHalfASecondOfTail)
{
    juce::String error;
    auto instance = HostedPlugin::load (Format::vst3, sampleRate, blockSize, 2, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 0.5);
}

// What an LV2 host reads from the bundle to draw a control, through lilv as every LV2 host does:
// the flavour is an enumeration of its five names, the switches are toggles named Off and On,
// the numeric controls have no scale points, and each has its default.
TEST (HostedLv2, TheDescriptionNamesEachFlavourAndMarksTheSwitchesAsToggles)
{
    using Node = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;
    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), &lilv_world_free);
    const auto uri = [&] (const juce::String& text) { return Node (lilv_new_uri (world.get(), text.toRawUTF8()), &lilv_node_free); };

    const Node bundle (lilv_new_file_uri (world.get(), nullptr, (juce::String (EFFERVO_LV2_BUNDLE) + "/").toRawUTF8()),
                       &lilv_node_free);
    lilv_world_load_bundle (world.get(), bundle.get());
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri (EFFERVO_LV2_URI).get());
    ASSERT_NE (plugin, nullptr);
    // lilv reads the plug-in's description (dsp.ttl) when it is first asked about the plug-in.
    ASSERT_GT (lilv_plugin_get_num_ports (plugin), 0u);

    const auto portProperty = uri (LV2_CORE__portProperty), enumeration = uri (LV2_CORE__enumeration),
               toggled = uri (LV2_CORE__toggled), scalePoint = uri (LV2_CORE__scalePoint),
               defaultValue = uri (LV2_CORE__default), label = uri (LILV_NS_RDFS "label"), value = uri (LILV_NS_RDF "value");

    struct Case
    {
        const char* id;
        float defaultValue;
        bool enumeration, toggled;
        std::map<float, juce::String> points;
    };
    const std::map<float, juce::String> offOn { { 0.0f, "Off" }, { 1.0f, "On" } };
    const Case cases[] = {
        { "fizzAmount", 50.0f, false, false, {} },
        { "carbonated", 1.0f, true, true, offOn },
        { "flavorType", 0.0f, true, false, { { 0.0f, "Cola" }, { 1.0f, "Cherry" }, { 2.0f, "Grape" }, { 3.0f, "Lemon-Lime" }, { 4.0f, "Orange Cream" } } },
        { "outputGain", 0.0f, false, false, {} },
        { "bypass", 0.0f, true, true, offOn },
        { "qualityMode", 1.0f, true, true, offOn },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto parameter = uri (EFFERVO_LV2_URI ":" + juce::String (c.id));
        EXPECT_EQ (lilv_world_ask (world.get(), parameter.get(), portProperty.get(), enumeration.get()), c.enumeration);
        EXPECT_EQ (lilv_world_ask (world.get(), parameter.get(), portProperty.get(), toggled.get()), c.toggled);

        const Node initial (lilv_world_get (world.get(), parameter.get(), defaultValue.get(), nullptr), &lilv_node_free);
        ASSERT_NE (initial, nullptr);
        EXPECT_FLOAT_EQ (lilv_node_as_float (initial.get()), c.defaultValue);

        std::map<float, juce::String> points;
        auto* nodes = lilv_world_find_nodes (world.get(), parameter.get(), scalePoint.get(), nullptr);
        LILV_FOREACH (nodes, i, nodes)
        {
            const auto* point = lilv_nodes_get (nodes, i);
            const Node name (lilv_world_get (world.get(), point, label.get(), nullptr), &lilv_node_free);
            const Node at (lilv_world_get (world.get(), point, value.get(), nullptr), &lilv_node_free);
            if (name != nullptr && at != nullptr)
                points[lilv_node_as_float (at.get())] = juce::String::fromUTF8 (lilv_node_as_string (name.get()));
        }
        lilv_nodes_free (nodes);
        EXPECT_EQ (points, c.points);
    }
}

TEST (HostedLv2, DeclaresStereoPorts)
{
    juce::String error;
    auto instance = HostedPlugin::load (Format::lv2, sampleRate, blockSize, 2, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}
