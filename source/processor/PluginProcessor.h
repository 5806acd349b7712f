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
    // Tells the host of a latency change from the message thread: reporting it from the audio
    // thread would take the processor's listener lock and, in some wrappers, allocate. A message
    // is posted only when the latency changes (an HQ switch), so an idle plug-in wakes nobody.
    class LatencyReporter : private juce::AsyncUpdater
    {
    public:
        explicit LatencyReporter (ZuvoFilterAudioProcessor& owner) : processor (owner) {}
        ~LatencyReporter() override { cancelPendingUpdate(); }
        void post (int latency) noexcept;
        void reportNow();

    private:
        void handleAsyncUpdate() override { reportNow(); }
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
