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
    juce::StringArray parameterIDsInSavedOrder() const;
    static juce::ValueTree paramChild (const juce::String& id, double value);
    juce::ValueTree canonicalStateFrom (const juce::ValueTree& loaded);

    std::unique_ptr<EffectsChain> effectsChain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvoFilterAudioProcessor)
};
