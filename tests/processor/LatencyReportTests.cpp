// How a latency change reaches the host: from the message thread, looking often only while
// blocks come.
#include "../MessageThreadEnvironment.h"
#include "../ProcessorTestAccess.h"
#include "JuceCompat.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The latencies a host hears, and whether each came on the message thread.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        if (! details.latencyChanged)
            return;
        heard.push_back (p->getLatencySamples());
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    std::vector<int> heard;
    bool onMessageThread = true;
};

// Runs the message loop until the condition holds or the time is up; says whether it held.
template <typename Condition>
bool pumpUntil (Condition condition, int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (! condition() && juce::Time::getMillisecondCounter() < until)
        if (! JuceCompat::dispatchNextMessage())
            juce::Thread::sleep (1);
    return condition();
}

void setParameter (ZuvoFilterAudioProcessor& processor, const juce::ParameterID& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id.getParamID());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace

// With no audio the processor looks for a change rarely; a parameter set on the message thread, or
// blocks coming again, make it look often. A change made on the audio thread after a rest still
// reaches the host, on the message thread.
TEST (LatencyReport, LooksRarelyWithoutAudioYetPassesOnAChangeMadeWhenBlocksComeAgain)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    constexpr int blockSize = 480;
    HostListener listener;
    ZuvoFilterAudioProcessor processor;
    processor.addListener (&listener);
    processor.prepareToPlay (48000.0, blockSize);
    const auto hqLatency = processor.getLatencySamples();
    ASSERT_GT (hqLatency, 0);

    auto looksEvery = [&] { return ProcessorTestAccess::latencyLooksEveryMs (processor); };
    auto looksRarely = [&] { return looksEvery() == ProcessorTestAccess::latencyLooksRarelyMs; };
    // A second of quiet looks, and a loaded machine may be slow to run them.
    constexpr int quietWait = 5000;

    EXPECT_EQ (looksEvery(), ProcessorTestAccess::latencyLooksOftenMs) << "just prepared";
    EXPECT_TRUE (pumpUntil (looksRarely, quietWait)) << "no block came, yet it still looks every " << looksEvery() << " ms";

    setParameter (processor, ParameterIDs::Filter::fizzAmount, 30.0f);
    EXPECT_EQ (looksEvery(), ProcessorTestAccess::latencyLooksOftenMs) << "a parameter set on the message thread";
    ASSERT_TRUE (pumpUntil (looksRarely, quietWait));

    // The audio thread switches HQ off, as a host's automation does, and runs blocks for as long
    // as the switch's crossfade and a few looks of the rare pace take.
    std::atomic<int> blocksDone { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        setParameter (processor, ParameterIDs::Global::qualityMode, 0.0f);
        for (int block = 0; block < 200; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            ++blocksDone;
        }
    });
    // Well after the blocks started coming (a rare look's time and more), it looks often.
    int looksWhileBlocksCame = -1;
    pumpUntil ([&] {
        if (blocksDone >= 150 && looksWhileBlocksCame < 0)
            looksWhileBlocksCame = looksEvery();
        return blocksDone == 200;
    }, 20000);
    audio.join();

    EXPECT_EQ (looksWhileBlocksCame, ProcessorTestAccess::latencyLooksOftenMs);
    EXPECT_TRUE (pumpUntil ([&] { return processor.getLatencySamples() == 0; }, 2000)) << "the host never heard HQ go off";
    ASSERT_FALSE (listener.heard.empty());
    EXPECT_EQ (listener.heard.back(), 0);
    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_TRUE (pumpUntil (looksRarely, quietWait)) << "blocks stopped, yet it still looks every " << looksEvery() << " ms";
    processor.removeListener (&listener);
}
