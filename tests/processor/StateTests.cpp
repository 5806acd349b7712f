/*
 * Checks how a ZuvoFilterAudioProcessor saves and restores its parameters through
 * getStateInformation and setStateInformation. The frame helpers build the host's binary wrapping
 * by hand: a four-byte magic, a four-byte length, the XML text and a zero byte. Tests cover the
 * exact fresh save, round trips, data that must be rejected without touching any value, and
 * partial or hostile XML that may only set finite in-range values. After each such load,
 * expectCanonicalSave requires the next save to take one fixed form, and snapshots of all six
 * plain values taken before and after show what a load changed.
 */
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace
{
// Returns the bytes the processor would hand a host to store in its project.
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
    // MemoryOutputStream writes ints little-endian, so the default magic lands as the bytes 0x56
    // 0x43 0x32 0x21 that the fresh save is checked for.
    out.writeInt ((int) magic);
    const auto utf8 = xmlText.toStdString();
    // A declared length other than the text's size lets a case claim zero, negative or too many
    // bytes.
    out.writeInt (declaredLength.value_or ((int) utf8.size()));
    out.write (utf8.data(), utf8.size());
    // The zero byte after the text is not counted in the declared length.
    out.writeByte (0);
    return out.getMemoryBlock();
}

float plainValue (ZuvoFilterAudioProcessor& processor, const juce::ParameterID& id)
{
    // Reads the raw atomic value in plain units, for example -4.5 for Output Gain, not its
    // normalised position.
    return processor.apvts.getRawParameterValue (id.getParamID())->load();
}

void setPlain (ZuvoFilterAudioProcessor& processor, const juce::ParameterID& id, float value)
{
    auto* p = processor.apvts.getParameter (id.getParamID());
    // Goes through the host path, so the value snaps to the parameter's step before it is stored.
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// A non-default value for every parameter, so a load that does nothing is visible.
void setNonDefaults (ZuvoFilterAudioProcessor& processor)
{
    // Each value differs from its default: 73.4 against 50, flavour 3 against 0, -4.5 dB against
    // 0, and the three switches each set opposite to their defaults.
    setPlain (processor, ParameterIDs::Filter::fizzAmount, 73.4f);
    setPlain (processor, ParameterIDs::Filter::carbonated, 0.0f);
    setPlain (processor, ParameterIDs::Flavor::type, 3.0f);
    setPlain (processor, ParameterIDs::Global::outputGain, -4.5f);
    setPlain (processor, ParameterIDs::Global::bypass, 1.0f);
    setPlain (processor, ParameterIDs::Global::qualityMode, 0.0f);
}

// All six IDs, used both to snapshot the state and to check that a save lists every parameter.
const juce::ParameterID* const allIds[] = { &ParameterIDs::Filter::fizzAmount, &ParameterIDs::Filter::carbonated,
                                            &ParameterIDs::Flavor::type,       &ParameterIDs::Global::outputGain,
                                            &ParameterIDs::Global::bypass,     &ParameterIDs::Global::qualityMode };

// Keyed by ID string, so two snapshots compare equal only when all six plain values match exactly.
std::map<juce::String, float> snapshot (ZuvoFilterAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* id : allIds)
        values[id->getParamID()] = plainValue (processor, *id);
    return values;
}

// The exact fresh save: one line, a declaration and a single space, then the six PARAM children in
// ascending ID order with their default values.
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
    // The length field read back from bytes 4 to 7 as a little-endian 32-bit value.
    const auto length = (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) | ((juce::uint32) bytes[6] << 16)
                        | ((juce::uint32) bytes[7] << 24);
    // Eight header bytes, then the text, then the zero byte: a 300-byte text gives a 309-byte
    // block.
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    // The text starts after the eight header bytes and runs for exactly the declared length.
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
// A block that setStateInformation must ignore, with a name for the failure message.
struct RejectedCase
{
    const char* name;
    juce::MemoryBlock data;
};

std::vector<RejectedCase> rejectedCases()
{
    const juce::String valid = freshText;
    auto eightBytes = frame (valid);
    // Cut down to the header alone: magic and length with no text after them.
    eightBytes.setSize (8);

    // Each case breaks one layer, whether size, magic, length, XML syntax or root tag; the last
    // declares four bytes where only the zero byte follows.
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

// A new processor for each case, moved off its defaults first, so any partial load shows up in the
// snapshot.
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

// A declared 100000 bytes over a short text is not refused: the load reads only the bytes that are
// present, and 12.3 arrives.
TEST (SavedState, LengthLargerThanTheDataIsClippedToTheData)
{
    ZuvoFilterAudioProcessor processor;
    const auto block = frame ("<Parameters><PARAM id=\"fizzAmount\" value=\"12.3\"/></Parameters>", 0x21324356, 100000);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Filter::fizzAmount), 12.3f);
}

// Upper-case PARAMETERS is still taken as the Parameters root.
TEST (SavedState, RootTagIsMatchedWithoutRegardToCase)
{
    ZuvoFilterAudioProcessor processor;
    const auto block = frame ("<PARAMETERS><PARAM id=\"fizzAmount\" value=\"80.0\"/></PARAMETERS>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Filter::fizzAmount), 80.0f);
}

// Of the three children, fizzAmount sets 12, outputGain with no value falls back to its 0 dB
// default, and the unknown ID is ignored; the four parameters not named keep their non-default
// values.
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
    // getXmlFromBinary reads the same magic-and-length framing that the processor writes.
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
    // Changing the first child's value through the undo manager records an undoable step directly
    // on the state tree.
    processor.apvts.state.getChild (0).setProperty ("value", 1.0, &processor.undoManager);
    ASSERT_TRUE (processor.undoManager.canUndo());

    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// A wrong root makes the load fail, and the step recorded before it must then still be undoable.
TEST (SavedState, RejectedLoadKeepsTheUndoHistory)
{
    ZuvoFilterAudioProcessor processor;
    processor.undoManager.beginNewTransaction();
    processor.apvts.state.getChild (0).setProperty ("value", 1.0, &processor.undoManager);

    const auto block = frame ("<Preset/>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (processor.undoManager.canUndo());
}

namespace
{
// Values that setNonDefaults leaves, with a case's expected changes laid over them.
std::map<juce::String, float> nonDefaultsWith (const std::map<juce::String, float>& changes)
{
    // A separate processor given setNonDefaults supplies the values that a case leaves alone.
    ZuvoFilterAudioProcessor reference;
    setNonDefaults (reference);
    auto values = snapshot (reference);
    for (const auto& [id, value] : changes)
        values[id] = value;
    return values;
}

juce::String repeated (const juce::String& text, int times)
{
    return juce::String::repeatedString (text, times);
}

// Depth 2 gives <Parameters><a><a></a></a></Parameters>: elements nested that many levels under
// the root, with no PARAM anywhere.
juce::String nested (int depth)
{
    return "<Parameters>" + repeated ("<a>", depth) + repeated ("</a>", depth) + "</Parameters>";
}

// The framing around raw bytes, without the terminating zero byte, so a multi-byte sequence cut
// off at the end sits right at the end of the data.
juce::MemoryBlock frameBytes (const std::string& bytes)
{
    // Copies the std::string's bytes unchanged, so invalid UTF-8 reaches the processor exactly as
    // written.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    return out.getMemoryBlock();
}

// A state loaded over setNonDefaults, together with the plain values it is expected to change.
struct HostileCase
{
    const char* name;
    juce::MemoryBlock data;
    std::map<juce::String, float> changes; // parameters the state sets; the rest keep their values
};

// Loaded over setNonDefaults. An empty `changes` means the state must be ignored.
std::vector<HostileCase> hostileCases()
{
    // A valid child setting fizzAmount to 10, placed beside the parts that must spoil a whole
    // state.
    const juce::String fizzTen = "<PARAM id=\"fizzAmount\" value=\"10.0\"/>";

    // Unreadable values such as nan, inf, 1e400, 0x2, 1,0 or abc leave their parameter alone while
    // sound siblings still load; +.5e2 gives 50 and ' -3. ' gives -3; out-of-range values clamp,
    // 1000 to 100 and 0.7 on a switch to on; a duplicated ID keeps its first value, 20 over 90; an
    // empty change list means even fizzTen must not load.
    return {
        { "values that are not finite numbers",
          frame ("<Parameters><PARAM id=\"fizzAmount\" value=\"nan\"/><PARAM id=\"outputGain\" value=\"inf\"/>"
                 "<PARAM id=\"carbonated\" value=\"-inf\"/><PARAM id=\"bypass\" value=\"1e400\"/>"
                 "<PARAM id=\"qualityMode\" value=\"NaN\"/><PARAM id=\"flavorType\" value=\"2\"/></Parameters>"),
          { { "flavorType", 2.0f } } },
        { "an exponent too long for the framework's number reader",
          frame ("<Parameters><PARAM id=\"outputGain\" value=\"-1e5555555555555555555555\"/>"
                 "<PARAM id=\"fizzAmount\" value=\"472e4x\"/><PARAM id=\"flavorType\" value=\"3\"/></Parameters>"),
          { { "flavorType", 3.0f } } },
        { "every plain decimal spelling, and no other",
          frame ("<Parameters><PARAM id=\"fizzAmount\" value=\"+.5e2\"/><PARAM id=\"outputGain\" value=\" -3. \"/>"
                 "<PARAM id=\"flavorType\" value=\"0x2\"/><PARAM id=\"carbonated\" value=\"1,0\"/>"
                 "<PARAM id=\"bypass\" value=\"1e\"/><PARAM id=\"qualityMode\" value=\"E1\"/></Parameters>"),
          { { "fizzAmount", 50.0f }, { "outputGain", -3.0f } } },
        { "values out of range",
          frame ("<Parameters><PARAM id=\"fizzAmount\" value=\"1000\"/><PARAM id=\"outputGain\" value=\"-1e30\"/>"
                 "<PARAM id=\"flavorType\" value=\"9\"/><PARAM id=\"qualityMode\" value=\"0.7\"/>"
                 "<PARAM id=\"bypass\" value=\"-3\"/><PARAM id=\"carbonated\" value=\"12\"/></Parameters>"),
          { { "fizzAmount", 100.0f }, { "outputGain", -12.0f }, { "flavorType", 4.0f }, { "qualityMode", 1.0f },
            { "bypass", 0.0f }, { "carbonated", 1.0f } } },
        { "unknown, duplicate and re-ordered children, a raw string, a lower-case root",
          frame ("<parameters><Junk a=\"1\"><Deeper b='&amp;'/>text</Junk><PARAM id=\"outputGain\" value=\"abc\"/>"
                 "<PARAM id=\"fizzAmount\" value=\"20.0\"/><PARAM id=\"fizzAmount\" value=\"90.0\"/>"
                 "<PARAM id=\"nope\" value=\"3\"/>text<!-- note --><![CDATA[ <PARAM/> ]]></parameters>"),
          { { "fizzAmount", 20.0f } } },
        { "a hand-edited state with a declaration, a comment and line breaks",
          frame ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved by hand -->\n<Parameters>\n"
                 "  <PARAM id='fizzAmount' value = \"33.3\" />\n  <PARAM id=\"flavorType\" value=\"1\"/>\n</Parameters>\n"),
          { { "fizzAmount", 33.3f }, { "flavorType", 1.0f } } },
        { "nested 2000 deep", frame (nested (2000)), {} },
        { "nested 30000 deep", frame (nested (30000)), {} },
        { "an entity that expands into itself",
          frame ("<?xml version=\"1.0\"?><!DOCTYPE Parameters [<!ENTITY a \"&a;\">]>"
                 "<Parameters><PARAM id=\"fizzAmount\" value=\"&a;\"/>&a;</Parameters>"),
          {} },
        { "a processing instruction among the children",
          frame ("<Parameters>" + fizzTen + "<?pi x?>text</Parameters>"), {} },
        { "a character reference that swallows its closing quote",
          frame ("<Parameters><PARAM id=\"fizzAmount\" value=\"&#1\"/><PARAM id=\"outputGain\" value=\"5\"/></Parameters>"),
          {} },
        { "text that is not ASCII", frame ("<Parameters>" + fizzTen + juce::String::fromUTF8 ("\xc2\xbc \xe2\x82\xac") + "</Parameters>"),
          { { "fizzAmount", 10.0f } } },
        // The framework's decoder reads a stray 0xBC as '<' and would find a second PARAM.
        { "a stray UTF-8 continuation byte",
          frameBytes ("<Parameters>" + fizzTen.toStdString() + "\xbcPARAM id=\"outputGain\" value=\"5\"/></Parameters>"), {} },
        { "a multi-byte sequence cut off at the end of the data",
          frameBytes ("<Parameters>" + fizzTen.toStdString() + "</Parameters>\xf0\x9f"), {} },
        { "more than 1 MiB", frame ("<Parameters>" + fizzTen + "<!--" + repeated ("x", 1 << 20) + "--></Parameters>"), {} },
        { "more text than a state could need", frame ("<Parameters>" + fizzTen + repeated ("x", 70000) + "</Parameters>"), {} },
        { "more elements than a state could need", frame ("<Parameters>" + repeated ("<x/>", 300) + fizzTen + "</Parameters>"), {} },
        { "a megabyte of entity references",
          frame ("<Parameters><PARAM id=\"fizzAmount\" value=\"10\" junk=\"" + repeated ("&amp;", 200000) + "\"/></Parameters>"),
          {} },
    };
}

bool isPlainDecimal (const juce::String& text)
{
    return text.isNotEmpty() && text.trimCharactersAtStart ("-").containsOnly ("0123456789.")
           && text.trimCharactersAtStart ("-").isNotEmpty() && std::isfinite (text.getDoubleValue());
}

// The one form a save may take: root Parameters, the six PARAM children in ascending order of
// their identifiers, each with exactly an id and a plain decimal value equal to the parameter.
void expectCanonicalSave (ZuvoFilterAudioProcessor& processor)
{
    const auto block = saveState (processor);
    ASSERT_GT (block.getSize(), 9u);
    // Skips the eight header bytes and the trailing zero byte, which is why 9 is taken off the
    // size.
    const juce::String text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                                      (int) block.getSize() - 9);
    // The save must stay on one line, even after loading the hand-edited state that had line
    // breaks.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>")) << text.substring (0, 300);

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getNumAttributes(), 0);

    // Ascending ID order, the same order freshText uses.
    const juce::StringArray order { "bypass", "carbonated", "fizzAmount", "flavorType", "outputGain", "qualityMode" };
    ASSERT_EQ (xml->getNumChildElements(), order.size()) << text.substring (0, 300);

    for (int index = 0; index < order.size(); ++index)
    {
        const auto* child = xml->getChildElement (index);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumChildElements(), 0);
        // Exactly two attributes, id then value, so any extra attributes from a loaded state must
        // have been dropped.
        ASSERT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getAttributeValue (0), order[index]);

        const auto value = child->getAttributeValue (1);
        EXPECT_TRUE (isPlainDecimal (value)) << order[index] << " = " << value;
        // The written text must read back as the stored plain value, for example 12.3 for
        // fizzAmount.
        EXPECT_FLOAT_EQ ((float) value.getDoubleValue(), processor.apvts.getRawParameterValue (order[index])->load())
            << order[index];
    }
}

// Checks that each plain value is finite and lies between its parameter's range ends, and that the
// normalised value is finite too.
void expectEveryValueFiniteAndInRange (ZuvoFilterAudioProcessor& processor)
{
    for (auto* id : allIds)
    {
        auto* parameter = processor.apvts.getParameter (id->getParamID());
        const auto& range = parameter->getNormalisableRange();
        const auto value = plainValue (processor, *id);
        EXPECT_TRUE (std::isfinite (value)) << id->getParamID();
        EXPECT_GE (value, range.start) << id->getParamID();
        EXPECT_LE (value, range.end) << id->getParamID();
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << id->getParamID();
    }
}

// Loads each hostile case into a fresh processor and runs all three checks, so the same body can
// run on the test thread or on a small-stack thread.
void loadEveryHostileCase()
{
    for (const auto& c : hostileCases())
    {
        SCOPED_TRACE (c.name);
        ZuvoFilterAudioProcessor processor;
        setNonDefaults (processor);
        processor.setStateInformation (c.data.getData(), (int) c.data.getSize());

        // The non-default values with this case's changes laid over them; the 1e-4 tolerance
        // absorbs float steps such as 33.3.
        const auto expected = nonDefaultsWith (c.changes);
        for (const auto& [id, value] : snapshot (processor))
            EXPECT_NEAR (value, expected.at (id), 1.0e-4f) << id;

        expectEveryValueFiniteAndInRange (processor);
        expectCanonicalSave (processor);
    }
}

// Runs a function to its end on a thread of its own with the given stack.
class SmallStackThread : public juce::Thread
{
public:
    // stackBytes goes to juce::Thread as the new thread's stack size.
    SmallStackThread (size_t stackBytes, std::function<void()> work)
        : juce::Thread ("small stack", stackBytes), job (std::move (work))
    {
    }

    // Runs the job once; the thread ends when it returns.
    void run() override { job(); }

private:
    std::function<void()> job;
};
} // namespace

TEST (SavedState, HostileStatesLoadOnlyFiniteInRangeValuesAndSaveBackCanonically)
{
    loadEveryHostileCase();
}

// A host may restore state on a worker thread with a small stack.
TEST (SavedState, HostileStatesLoadOnAQuarterMegabyteStack)
{
    // 256 KiB, the quarter megabyte in the test's name; the 30000-deep case runs on this stack
    // too, and the wait allows two minutes before the test fails.
    SmallStackThread thread (256 * 1024, loadEveryHostileCase);
    ASSERT_TRUE (thread.startThread());
    EXPECT_TRUE (thread.waitForThreadToExit (120000));
}

TEST (SavedState, AfterAnyLoadTheNextSaveIsCanonical)
{
    ZuvoFilterAudioProcessor processor;
    expectCanonicalSave (processor);

    setNonDefaults (processor);
    expectCanonicalSave (processor);

    // An extra root attribute, an extra PARAM attribute and 100 unknown elements, all of which the
    // next save must leave out.
    const auto block = frame ("<PARAMETERS extra=\"1\"><PARAM id=\"fizzAmount\" value=\"12.34\" more=\"x\"/>"
                              + repeated ("<Unknown id=\"x\"/>", 100) + "</PARAMETERS>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // 12.34 snaps to the 0.1 step at 12.3.
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::Filter::fizzAmount), 12.3f);
    expectCanonicalSave (processor);
    // Staying under 400 bytes shows that the hundred unknown elements were not kept.
    EXPECT_LT (saveState (processor).getSize(), 400u);
}
