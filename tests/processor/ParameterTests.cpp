/*
 * Checks the six parameters a ZuvoFilterAudioProcessor exposes to a host, building a fresh
 * processor in each test. A table of expected IDs, names, ranges, defaults and labels is compared
 * index by index with getParameters(), so the table's row order is the host order. Further tests
 * check each parameter's JUCE class, the flavour choice list, how plain values written through
 * convertTo0to1 snap and clamp, and how the switches read a normalised 0.5. The parameter helper
 * looks parameters up by ID in the processor's apvts.
 */
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row of the expected host view: the plain range bounds, the step and the default, plus the
// unit label and the text a fresh parameter shows.
struct ExpectedParameter
{
    const juce::ParameterID* id;
    const char* name;
    float start, end, interval, defaultValue;
    const char* label;
    const char* defaultText;
};

// Host order, ranges and defaults that hosts' saved projects and automation depend on.
const ExpectedParameter expectedParameters[] = {
    { &ParameterIDs::Filter::fizzAmount, "Fizz", 0.0f, 100.0f, 0.1f, 50.0f, "%", "50.0" },
    { &ParameterIDs::Filter::carbonated, "Carbonated", 0.0f, 1.0f, 1.0f, 1.0f, "", "On" },
    { &ParameterIDs::Flavor::type, "Flavor", 0.0f, 4.0f, 1.0f, 0.0f, "", "Cola" },
    { &ParameterIDs::Global::outputGain, "Output Gain", -12.0f, 12.0f, 0.1f, 0.0f, "dB", "0.0" },
    { &ParameterIDs::Global::bypass, "Bypass", 0.0f, 1.0f, 1.0f, 0.0f, "", "Off" },
    { &ParameterIDs::Global::qualityMode, "HQ Mode", 0.0f, 1.0f, 1.0f, 1.0f, "", "On" },
};

// Looks a parameter up by its string ID in the value-tree state and records a test failure, tagged
// with that ID, when the lookup finds nothing.
juce::RangedAudioParameter& parameter (ZuvoFilterAudioProcessor& processor, const juce::ParameterID& id)
{
    auto* p = processor.apvts.getParameter (id.getParamID());
    EXPECT_NE (p, nullptr) << id.getParamID();
    return *p;
}
} // namespace

TEST (Parameters, HostSeesSixParametersInOrderWithTheirRangesDefaultsAndLabels)
{
    ZuvoFilterAudioProcessor processor;
    const auto& hostParameters = processor.getParameters();
    // ASSERT rather than EXPECT, because the loop below indexes six entries of both this list and
    // the expected table.
    ASSERT_EQ (hostParameters.size(), 6);

    for (int index = 0; index < 6; ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.name);
        // Every host parameter must be a ranged one; the cast yields null for any that is not, and
        // that stops this case.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[index]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), expected.id->getParamID());
        EXPECT_EQ (p->getVersionHint(), 1);
        // A length limit of 100 is long enough that no expected name gets shortened.
        EXPECT_EQ (p->getName (100), expected.name);
        EXPECT_EQ (p->getLabel(), expected.label);

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.start);
        EXPECT_FLOAT_EQ (range.end, expected.end);
        EXPECT_FLOAT_EQ (range.interval, expected.interval);
        // A skew of 1 keeps the mapping between plain and normalised values linear, which the
        // snapping cases below depend on.
        EXPECT_FLOAT_EQ (range.skew, 1.0f);

        // Both the current and the default value are compared in plain units: Output Gain's 0 dB
        // default sits at normalised 0.5 of its -12 to 12 range.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), expected.defaultValue);
        EXPECT_EQ (p->getCurrentValueAsText(), expected.defaultText);
    }
}

TEST (Parameters, ParameterClassesMatchTheirKind)
{
    ZuvoFilterAudioProcessor processor;
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&parameter (processor, ParameterIDs::Filter::fizzAmount)), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter (processor, ParameterIDs::Filter::carbonated)), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (&parameter (processor, ParameterIDs::Flavor::type)), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&parameter (processor, ParameterIDs::Global::outputGain)), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter (processor, ParameterIDs::Global::bypass)), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter (processor, ParameterIDs::Global::qualityMode)), nullptr);
}

TEST (Parameters, FlavorChoicesAreTheFiveFlavoursInIndexOrder)
{
    ZuvoFilterAudioProcessor processor;
    auto& flavor = dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, ParameterIDs::Flavor::type));
    const juce::StringArray expected { "Cola", "Cherry", "Grape", "Lemon-Lime", "Orange Cream" };
    EXPECT_EQ (flavor.choices, expected);

    for (int index = 0; index < expected.size(); ++index)
    {
        // Writes each index through the host path, so index 3 becomes 3 / 4 = 0.75 normalised,
        // then reads it back as an index, a choice name and host text.
        flavor.setValueNotifyingHost (flavor.convertTo0to1 ((float) index));
        EXPECT_EQ (flavor.getIndex(), index);
        EXPECT_EQ (flavor.getCurrentChoiceName(), expected[index]);
        // Seen through the base class, getText must still give the choice name, not a number.
        const juce::AudioProcessorParameter& asHostSeesIt = flavor;
        EXPECT_EQ (asHostSeesIt.getText (asHostSeesIt.getValue(), 100), expected[index]);
    }
}

// One snapping case: a plain value to write, the plain value expected back, and a name for the
// test output.
struct SnapCase
{
    const char* name;
    const juce::ParameterID* id;
    float written, expected;
};

class ParameterSnapping : public ::testing::TestWithParam<SnapCase>
{
};

TEST_P (ParameterSnapping, PlainValuesLandOnTheNearestStepInsideTheRange)
{
    ZuvoFilterAudioProcessor processor;
    auto& p = parameter (processor, *GetParam().id);
    p.setValueNotifyingHost (p.convertTo0to1 (GetParam().written));
    // The tolerance is 1e-4 because 0.1 steps are not exact in float: 33.33 lands on 33.3, 66.67
    // on 66.7, -3.04 on -3.0 and flavour 2.4 on index 2, while 150, -5, 20, -20 and 9 clamp to the
    // range ends.
    EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), GetParam().expected, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (
    Ranges, ParameterSnapping,
    ::testing::Values (SnapCase { "FizzRoundsDown", &ParameterIDs::Filter::fizzAmount, 33.33f, 33.3f },
                       SnapCase { "FizzRoundsUp", &ParameterIDs::Filter::fizzAmount, 66.67f, 66.7f },
                       SnapCase { "FizzAboveRange", &ParameterIDs::Filter::fizzAmount, 150.0f, 100.0f },
                       SnapCase { "FizzBelowRange", &ParameterIDs::Filter::fizzAmount, -5.0f, 0.0f },
                       SnapCase { "GainRounds", &ParameterIDs::Global::outputGain, -3.04f, -3.0f },
                       SnapCase { "GainAboveRange", &ParameterIDs::Global::outputGain, 20.0f, 12.0f },
                       SnapCase { "GainBelowRange", &ParameterIDs::Global::outputGain, -20.0f, -12.0f },
                       SnapCase { "FlavorBetweenIndices", &ParameterIDs::Flavor::type, 2.4f, 2.0f },
                       SnapCase { "FlavorAboveRange", &ParameterIDs::Flavor::type, 9.0f, 4.0f }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (Parameters, BooleanWrittenAsOneHalfReadsAsOn)
{
    ZuvoFilterAudioProcessor processor;
    for (auto* id : { &ParameterIDs::Filter::carbonated, &ParameterIDs::Global::bypass, &ParameterIDs::Global::qualityMode })
    {
        auto& p = dynamic_cast<juce::AudioParameterBool&> (parameter (processor, *id));
        // 0.5 is the midpoint of a switch's normalised range; each of the three must read it as
        // on, both through get() and through the raw stored value.
        p.setValueNotifyingHost (0.5f);
        EXPECT_TRUE (p.get()) << id->getParamID();
        EXPECT_GE (processor.apvts.getRawParameterValue (id->getParamID())->load(), 0.5f);
    }
}
