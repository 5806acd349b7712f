#pragma once

#include "dsp/FlavorProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

// Everything one block goes through: flavour stage, level matching, output gain and limiter.
// prepare() on the preparing thread; process() on the audio thread, lock- and allocation-free.
class EffectsChain
{
public:
    explicit EffectsChain (juce::AudioProcessorValueTreeState& parameterTree);

    void prepare (const juce::dsp::ProcessSpec& spec);

    // In place. Blocks longer than prepared run as consecutive blocks of the prepared size;
    // channels beyond the prepared count are left as they are.
    void process (juce::AudioBuffer<float>& buffer);

    // Whole samples of delay that HQ mode adds (0 with it off).
    int getLatencySamples() const noexcept;

private:
    void processBlock (juce::dsp::AudioBlock<float>& block);
    void applyLevelMatching (juce::dsp::AudioBlock<float>& block);

    juce::AudioProcessorValueTreeState& apvts;
    juce::dsp::Gain<float> gain;
    juce::dsp::Limiter<float> limiter;
    FlavorProcessor flavorProcessor;
    juce::SmoothedValue<float> autoGain;
    float inputLevel = 0.0f;
    float outputLevel = 0.0f;
    juce::AudioParameterBool* bypassParam = nullptr;
    juce::AudioParameterFloat* fizzParam = nullptr;
    juce::AudioParameterBool* carbonatedParam = nullptr;
    juce::AudioParameterBool* qualityParam = nullptr;

    // Looked up once: a look-up by identifier on every block would cost a map search.
    std::atomic<float>* outputGainDb = nullptr;
    size_t preparedChannels = 0;
    size_t preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (EffectsChain)
};
