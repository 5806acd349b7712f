#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
juce::MemoryBlock saveState (ZuvoFilterAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The host's framing written by hand, so the tests do not trust the code under test to frame it.
juce::MemoryBlock frame (const juce::String& xmlText, juce::uint32 magic = 0x21324356,
                         std::optional<int> declaredLength = std::nullopt)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    const auto utf8 = xmlText.toStdString();
    out.writeInt (declaredLength.value_or ((int) utf8.size()));
    out.write (utf8.data(), utf8.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

float plainValue (ZuvoFilterAudioProcessor& processor, const juce::ParameterID& id)
{
    return processor.apvts.getRawParameterValue (id.getParamID())->load();
}

void setPlain (ZuvoFilterAudioProcessor& processor, const juce::ParameterID& id, float value)
{
    auto* p = processor.apvts.getParameter (id.getParamID());
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// A non-default value for every parameter, so a load that does nothing is visible.
void setNonDefaults (ZuvoFilterAudioProcessor& processor)
{
    setPlain (processor, ParameterIDs::Filter::fizzAmount, 73.4f);
    setPlain (processor, ParameterIDs::Filter::carbonated, 0.0f);
    setPlain (processor, ParameterIDs::Flavor::type, 3.0f);
    setPlain (processor, ParameterIDs::Global::outputGain, -4.5f);
    setPlain (processor, ParameterIDs::Global::bypass, 1.0f);
    setPlain (processor, ParameterIDs::Global::qualityMode, 0.0f);
}

const juce::ParameterID* const allIds[] = { &ParameterIDs::Filter::fizzAmount, &ParameterIDs::Filter::carbonated,
                                            &ParameterIDs::Flavor::type,       &ParameterIDs::Global::outputGain,
                                            &ParameterIDs::Global::bypass,     &ParameterIDs::Global::qualityMode };

std::map<juce::String, float> snapshot (ZuvoFilterAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* id : allIds)
        values[id->getParamID()] = plainValue (processor, *id);
    return values;
}

const char* const freshText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"bypass\" value=\"0.0\"/>"
    "<PARAM id=\"carbonated\" value=\"1.0\"/><PARAM id=\"fizzAmount\" value=\"50.0\"/>"
    "<PARAM id=\"flavorType\" value=\"0.0\"/><PARAM id=\"outputGain\" value=\"0.0\"/>"
    "<PARAM id=\"qualityMode\" value=\"1.0\"/></Parameters>";
} // namespace

TEST (SavedState, FreshInstanceSavesTheFramedSingleLineXml)
{
    ZuvoFilterAudioProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto size = block.getSize();

    ASSERT_GT (size, 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    const auto length = (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) | ((juce::uint32) bytes[6] << 16)
                        | ((juce::uint32) bytes[7] << 24);
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const juce::String text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) length);
    EXPECT_EQ (text, freshText);
}

TEST (SavedState, RoundTripIntoASecondInstanceRestoresEveryValue)
{
    ZuvoFilterAudioProcessor source;
    setNonDefaults (source);
    const auto block = saveState (source);

    ZuvoFilterAudioProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (snapshot (target), snapshot (source));
    EXPECT_FLOAT_EQ (plainValue (target, ParameterIDs::Filter::fizzAmount), 73.4f);
    EXPECT_FLOAT_EQ (plainValue (target, ParameterIDs::Global::outputGain), -4.5f);
}

TEST (SavedState, FreshStateLoadsBackToTheDefaults)
{
    ZuvoFilterAudioProcessor fresh;
    const auto block = saveState (fresh);

    ZuvoFilterAudioProcessor changed;
    setNonDefaults (changed);
    changed.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (snapshot (changed), snapshot (fresh));
}

namespace
{
struct RejectedCase
{
    const char* name;
    juce::MemoryBlock data;
};

std::vector<RejectedCase> rejectedCases()
{
    const juce::String valid = freshText;
    auto eightBytes = frame (valid);
    eightBytes.setSize (8);

    return {
        { "empty", {} },
        { "eight bytes", eightBytes },
        { "wrong magic", frame (valid, 0x21324357) },
        { "zero length", frame (valid, 0x21324356, 0) },
        { "negative length", frame (valid, 0x21324356, -5) },
        { "malformed xml", frame ("<?xml version=\"1.0\"?> <Parameters><PARAM id=\"fizzAmount\" value=\"1\"") },
        { "not xml", frame ("fizzAmount=1") },
        { "other root", frame ("<Preset><PARAM id=\"fizzAmount\" value=\"10.0\"/></Preset>") },
        { "empty text", frame ("", 0x21324356, 4) },
    };
}
} // namespace

TEST (SavedState, RejectedDataLeavesEveryParameterAsItWas)
{
    for (const auto& c : rejectedCases())
    {
        ZuvoFilterAudioProcessor processor;
        setNonDefaults (processor);
        const auto before = snapshot (processor);
        processor.setStateInformation (c.data.getData(), (int) c.data.getSize());
        EXPECT_EQ (snapshot (processor), before) << c.name;
    }
}

TEST (SavedState, LengthLargerThanTheDataIsClippedToTheData)
{
    ZuvoFilterAudioProcessor processor;
    const auto block = frame ("<Parameters><PARAM id=\"fizzAmount\" value=\"12.3\"/></Parameters>", 0x21324356, 100000);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Filter::fizzAmount), 12.3f);
}

TEST (SavedState, RootTagIsMatchedWithoutRegardToCase)
{
    ZuvoFilterAudioProcessor processor;
    const auto block = frame ("<PARAMETERS><PARAM id=\"fizzAmount\" value=\"80.0\"/></PARAMETERS>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Filter::fizzAmount), 80.0f);
}

TEST (SavedState, MissingParamKeepsItsValueAndParamWithoutValueTakesItsDefault)
{
    ZuvoFilterAudioProcessor processor;
    setNonDefaults (processor);
    const auto block = frame ("<Parameters><PARAM id=\"fizzAmount\" value=\"12.0\"/><PARAM id=\"outputGain\"/>"
                              "<PARAM id=\"unknown\" value=\"3\"/></Parameters>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Filter::fizzAmount), 12.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Global::outputGain), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Filter::carbonated), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Flavor::type), 3.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Global::bypass), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Global::qualityMode), 0.0f);

    // Every parameter is written back on the next save, the missing ones included.
    const auto saved = saveState (processor);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    for (auto* id : allIds)
        EXPECT_NE (xml->getChildByAttribute ("id", id->getParamID()), nullptr) << id->getParamID();
}

TEST (SavedState, SuccessfulLoadClearsTheUndoHistory)
{
    ZuvoFilterAudioProcessor processor;
    const auto block = saveState (processor);

    processor.undoManager.beginNewTransaction();
    processor.apvts.state.getChild (0).setProperty ("value", 1.0, &processor.undoManager);
    ASSERT_TRUE (processor.undoManager.canUndo());

    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (SavedState, RejectedLoadKeepsTheUndoHistory)
{
    ZuvoFilterAudioProcessor processor;
    processor.undoManager.beginNewTransaction();
    processor.apvts.state.getChild (0).setProperty ("value", 1.0, &processor.undoManager);

    const auto block = frame ("<Preset/>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (processor.undoManager.canUndo());
}
