/*
 * Checks the fixed answers a ZuvoFilterAudioProcessor gives a host: which bus layouts it accepts,
 * its name, tail, MIDI and program replies, its default buses, and when it looks for latency
 * changes. Each test builds its own processor. The latency test reads private state through
 * ProcessorTestAccess and sets up a message manager first.
 */
#include "../ProcessorTestAccess.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One layout query, with a single input bus and a single output bus, and whether the processor
// must accept it.
struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet input, output;
    bool accepted;
};

// Only equal mono or equal stereo pairs pass; mismatched, multichannel and disabled sides are all
// refused.
const LayoutCase layoutCases[] = {
    { "mono to mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
    { "stereo to stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
    { "mono to stereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
    { "stereo to mono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
    { "5.1 to 5.1", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    { "LCR to LCR", juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
    { "stereo to disabled", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), false },
    { "disabled to stereo", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false },
};
} // namespace

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    ZuvoFilterAudioProcessor processor;
    for (const auto& c : layoutCases)
    {
        // A layout with exactly one bus in each direction, the same count as the processor's own
        // default.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted) << c.name;
    }
}

// The processor keeps a single program: any index reads back as Default, and switching or renaming
// programs changes nothing.
TEST (ProcessorShell, AnswersTheHostsFixedQuestions)
{
    ZuvoFilterAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Effervo");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.5);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (7), "Default");
    // The Bypass parameter is not handed to the host as the host's own bypass control.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (ProcessorShell, HasOneStereoInputAndOutputBusByDefault)
{
    ZuvoFilterAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
}

// Blocks come only between preparation and release, and only a block changes the latency: outside
// that span an instance looks for no change, so an idle one (a Standalone app with no audio
// device) does not wake its message thread twenty times a second. Prepared, it reports at once.
TEST (ProcessorShell, LooksForLatencyChangesOnlyWhilePrepared)
{
    // Sets up the JUCE message manager for the whole test, as a running Standalone app would have
    // one.
    juce::ScopedJuceInitialiser_GUI messageManager;
    ZuvoFilterAudioProcessor processor;
    EXPECT_FALSE (ProcessorTestAccess::looksForLatencyChanges (processor)) << "made";

    // Two prepare-and-release cycles at different rates show that looking starts and stops again
    // each time, not only on the first pass.
    for (const auto rate : { 48000.0, 96000.0 })
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_TRUE (ProcessorTestAccess::looksForLatencyChanges (processor)) << rate;
        EXPECT_GT (processor.getLatencySamples(), 0) << "HQ is on by default: the oversampler's latency";
        processor.releaseResources();
        EXPECT_FALSE (ProcessorTestAccess::looksForLatencyChanges (processor)) << rate;
    }
}
