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
    // reporting it there takes the processor's listener lock. From preparation until the
    // resources are released, while blocks may come, a timer on the message thread passes a
    // change on; outside that span no block can change it, and an unprepared instance (a
    // Standalone app without an audio device) wakes nobody.
    // A host with no message loop (an offline renderer) learns the latency from prepareToPlay,
    // which reports it at once. Only preparation and release start and stop the timer, never its
    // own callback: a host may destroy the instance on another thread while that runs.
    class LatencyReporter : private juce::Timer
    {
    public:
        explicit LatencyReporter (ZuvoFilterAudioProcessor& owner) : processor (owner) {}
        ~LatencyReporter() override { stopTimer(); }
        void store (int latency) noexcept { pending.store (latency, std::memory_order_relaxed); }
        void reportNow();
        // Reports now and looks twenty times a second until stop(); from the thread that prepares.
        void start();
        void stop() { stopTimer(); }
        bool isLooking() const { return isTimerRunning(); }

    private:
        void timerCallback() override { reportNow(); }
        ZuvoFilterAudioProcessor& processor;
        std::atomic<int> pending { -1 };
    };

    void process (juce::AudioBuffer<float>& buffer, bool hostBypassed);
    juce::StringArray parameterIDsInSavedOrder() const;
    static juce::ValueTree paramChild (const juce::String& id, double value);
    juce::ValueTree canonicalStateFrom (const juce::XmlElement& loaded);

    std::unique_ptr<EffectsChain> effectsChain;
    LatencyReporter latencyReporter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvoFilterAudioProcessor)
};
