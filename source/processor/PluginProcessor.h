#pragma once

#include "processor/EffectsChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The plug-in instance a host creates: parameters, saved state and the effects chain.
class ZuvoFilterAudioProcessor : public juce::AudioProcessor
{
public:
    ZuvoFilterAudioProcessor();
    ~ZuvoFilterAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    // The host's own bypass: the input comes out delayed by the reported latency, and switching
    // in and out crossfades as the "bypass" parameter does.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;

private:
    friend struct ProcessorTestAccess;

    // Tells the host of a latency change from the message thread. The audio thread only stores
    // the latency: posting a message from there takes the queue's lock and may allocate, and
    // reporting it there takes the processor's listener lock. A timer on the message thread
    // passes a change on; a host with no message loop (an offline renderer) learns the latency
    // from prepareToPlay, which reports it at once.
    //
    // The latency changes only inside a block, so the timer looks often only while blocks come
    // (or a parameter was just set from the message thread): with no audio it looks rarely, just
    // to notice blocks coming again without a new preparation.
    class LatencyReporter : private juce::Timer,
                            private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit LatencyReporter (ZuvoFilterAudioProcessor& owner);
        ~LatencyReporter() override;

        // The audio thread's part, once a block: no lock, no allocation, no message.
        void store (int latency) noexcept
        {
            pending.store (latency, std::memory_order_relaxed);
            blocks.store (blocks.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        }

        void reportNow();
        // Looks often from now on, until blocks have stopped coming for a while.
        void lookOften();

        static constexpr int oftenMs = 50, rarelyMs = 500;
        // Looks at the oftenMs pace with no block and nothing to report before looking rarely.
        static constexpr int quietLooksBeforeRarely = 20;
        int lookingEveryMs() const { return getTimerInterval(); }

    private:
        void timerCallback() override;
        void parameterValueChanged (int, float) override;
        void parameterGestureChanged (int, bool) override {}

        ZuvoFilterAudioProcessor& processor;
        std::atomic<int> pending { -1 };
        std::atomic<juce::uint32> blocks { 0 };
        juce::uint32 blocksSeen = 0;
        std::atomic<int> quietLooks { 0 };
    };

    void process (juce::AudioBuffer<float>& buffer, bool hostBypassed);
    juce::StringArray parameterIDsInSavedOrder() const;
    static juce::ValueTree paramChild (const juce::String& id, double value);
    juce::ValueTree canonicalStateFrom (const juce::XmlElement& loaded);

    std::unique_ptr<EffectsChain> effectsChain;
    LatencyReporter latencyReporter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvoFilterAudioProcessor)
};
