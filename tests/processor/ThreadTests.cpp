#include "JuceCompat.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Lets the editor's and the parameter tree's timers fire for a while.
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! JuceCompat::dispatchNextMessage())
            juce::Thread::sleep (1);
}

// The host's audio thread: blocks of a -20 dBFS sine, one after another without a pause.
class AudioThread
{
public:
    explicit AudioThread (ZuvoFilterAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    int blocksProcessed() const { return blocks.load(); }
    bool everyOutputFinite() const { return finite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (! stop)
        {
            for (int i = 0; i < blockSize; ++i, phase += juce::MathConstants<double>::twoPi * 997.0 / sampleRate)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, 0.1f * (float) std::sin (phase));

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        finite = false;

            ++blocks;
        }
    }

    ZuvoFilterAudioProcessor& processor;
    std::atomic<bool> stop { false }, finite { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
} // namespace

// Under ThreadSanitizer this is the check that the audio path shares nothing unguarded with what
// a host and the user do meanwhile on the message thread.
TEST (Threads, ProcessingRunsBesideSavesLoadsParameterMovesAndTheEditor)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ZuvoFilterAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto seed = (juce::int64) 20261213;
    SCOPED_TRACE ("random seed " + std::to_string (seed));
    juce::Random random (seed);
    int rounds = 0, editorsOpened = 0;

    {
        AudioThread audio (processor);
        const auto end = juce::Time::getMillisecondCounter() + 3000;

        while (juce::Time::getMillisecondCounter() < end)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);

            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            processor.setStateInformation (state.getData(), (int) state.getSize());

            if (rounds % 20 == 0)
            {
                // As every plug-in wrapper does, the processor hears of the editor's deletion
                // first; it keeps the editor as its active one until then and makes no other.
                std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
                EXPECT_NE (editor, nullptr);
                ++editorsOpened;
                pumpMessages (40);
                processor.editorBeingDeleted (editor.get());
            }
            else
            {
                pumpMessages (2);
            }

            ++rounds;
        }

        EXPECT_GT (audio.blocksProcessed(), 100);
        EXPECT_TRUE (audio.everyOutputFinite());
    }

    EXPECT_GT (rounds, 50);
    EXPECT_GT (editorsOpened, 3);
}
