// Cost of loading saved state, up to the 1 MiB a state may have before it is refused unread: the
// hostile shapes that cost the most, and an ordinary state for scale. Loading must stay under
// 10 ms for any of them (the "ms" column; CPU time per load).
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int mebibyte = 1 << 20;

juce::MemoryBlock frame (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

const juce::String param = "<PARAM id=\"fizzAmount\" value=\"10.0\"/>";

// Each shape sized just under 1 MiB, the most a state may have.
juce::MemoryBlock shape (int index)
{
    const auto fill = [] (const juce::String& unit, int reserve)
    { return juce::String::repeatedString (unit, (mebibyte - reserve) / unit.length()); };

    switch (index)
    {
        case 0: // ordinary
            return frame ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>" + param + "</Parameters>");
        case 1: // random bytes (none of them zero) behind a valid header
        {
            juce::Random random (1);
            juce::MemoryOutputStream out;
            out.writeInt (0x21324356);
            out.writeInt (mebibyte - 16);
            for (int i = 0; i < mebibyte - 16; ++i)
                out.writeByte ((char) (1 + random.nextInt (255)));
            out.writeByte (0);
            return out.getMemoryBlock();
        }
        case 2: // one comment filling the state (scanned and parsed through)
            return frame ("<Parameters>" + param + "<!--" + fill ("x", 200) + "--></Parameters>");
        case 3: // text filling the root (refused past 64 KiB)
            return frame ("<Parameters>" + param + fill ("fizz ", 200) + "</Parameters>");
        case 4: // the most attribute text screening lets through: 1024 values of 1000 bytes
        {
            const auto attributes = juce::String::repeatedString (" a=\"" + juce::String::repeatedString ("v", 1000) + "\"", 4);
            return frame ("<Parameters>" + param + juce::String::repeatedString ("<x" + attributes + "/>", 250) + "</Parameters>");
        }
        case 5: // elements nested as deep as the state is long (refused at the ninth level)
            return frame ("<Parameters>" + fill ("<a>", 200) + "</Parameters>");
        case 6: // sibling elements filling the state (refused at the 257th)
            return frame ("<Parameters>" + fill ("<x/>", 200) + "</Parameters>");
        default: // entity references filling an attribute (refused at the 65th)
            return frame ("<Parameters><PARAM id=\"fizzAmount\" value=\"" + fill ("&amp;", 200) + "\"/></Parameters>");
    }
}

const char* const shapeNames[] = { "ordinary",          "random_bytes", "one_comment",     "one_text",
                                   "widest_accepted",   "deep_nesting", "many_siblings",   "many_entities" };

void loadState (benchmark::State& state)
{
    const auto data = shape ((int) state.range (0));
    ZuvoFilterAudioProcessor processor;

    for (auto _ : state)
        processor.setStateInformation (data.getData(), (int) data.getSize());

    state.SetLabel (shapeNames[state.range (0)]);
    state.counters["bytes"] = (double) data.getSize();
}
} // namespace

BENCHMARK (loadState)->DenseRange (0, 7)->Unit (benchmark::kMillisecond);
