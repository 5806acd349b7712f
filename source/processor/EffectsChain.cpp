#include "processor/EffectsChain.h"

#include "processor/ParameterIDs.h"

#include <cmath>

namespace
{
template <typename Parameter>
Parameter* findParameter (juce::AudioProcessorValueTreeState& tree, const juce::ParameterID& id)
{
    auto* parameter = dynamic_cast<Parameter*> (tree.getParameter (id.getParamID()));
    jassert (parameter != nullptr);
    return parameter;
}

juce::AudioParameterChoice& flavorParameterOf (juce::AudioProcessorValueTreeState& tree)
{
    return *findParameter<juce::AudioParameterChoice> (tree, ParameterIDs::Flavor::type);
}

// RMS with one extra sample in the divisor, so an empty block measures 0.
float measureRms (const juce::dsp::AudioBlock<float>& block)
{
    double sumOfSquares = 0.0;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto* samples = block.getChannelPointer (ch);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            sumOfSquares += static_cast<double> (samples[i]) * samples[i];
    }

    const auto count = static_cast<double> (block.getNumChannels() * block.getNumSamples()) + 1.0;
    return static_cast<float> (std::sqrt (sumOfSquares / count));
}

void follow (float& level, float rms) { level += 0.01f * (rms - level); }
} // namespace

EffectsChain::EffectsChain (juce::AudioProcessorValueTreeState& parameterTree)
    : apvts (parameterTree),
      flavorProcessor (flavorParameterOf (parameterTree))
{
    bypassParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::Global::bypass);
    fizzParam = findParameter<juce::AudioParameterFloat> (apvts, ParameterIDs::Filter::fizzAmount);
    carbonatedParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::Filter::carbonated);
    qualityParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::Global::qualityMode);
    outputGainDb = apvts.getRawParameterValue (ParameterIDs::Global::outputGain.getParamID());
}

void EffectsChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    gain.prepare (spec);
    gain.setRampDurationSeconds (0.05);

    limiter.prepare (spec);
    limiter.setThreshold (0.0f);
    limiter.setRelease (50.0f);

    flavorProcessor.prepare (spec);

    autoGain.reset (static_cast<int> (std::floor (0.05 * spec.sampleRate)));
    autoGain.setCurrentAndTargetValue (1.0f);
    inputLevel = 0.0f;
    outputLevel = 0.0f;

    preparedChannels = spec.numChannels;
    preparedBlockSize = spec.maximumBlockSize;
}

int EffectsChain::getLatencySamples() const noexcept
{
    return static_cast<int> (std::ceil (flavorProcessor.getLatencyInSamples()));
}

void EffectsChain::process (juce::AudioBuffer<float>& buffer)
{
    auto whole = juce::dsp::AudioBlock<float> (buffer);
    whole = whole.getSubsetChannelBlock (0, juce::jmin (whole.getNumChannels(), preparedChannels));

    const auto total = whole.getNumSamples();
    const auto slice = juce::jmax<size_t> (1, preparedBlockSize);

    if (total <= slice)
    {
        processBlock (whole);
        return;
    }

    for (size_t start = 0; start < total; start += slice)
    {
        auto part = whole.getSubBlock (start, juce::jmin (slice, total - start));
        processBlock (part);
    }
}

void EffectsChain::processBlock (juce::dsp::AudioBlock<float>& block)
{
    if (bypassParam->get())
        return;

    follow (inputLevel, measureRms (block));

    flavorProcessor.setFizzTarget (juce::jlimit (0.0f, 1.0f, fizzParam->get() / 100.0f));
    flavorProcessor.setCarbonated (carbonatedParam->get());
    flavorProcessor.setHighQuality (qualityParam->get());
    flavorProcessor.process (block);

    follow (outputLevel, measureRms (block));
    applyLevelMatching (block);

    gain.setGainLinear (juce::Decibels::decibelsToGain (outputGainDb->load()));
    gain.process (juce::dsp::ProcessContextReplacing<float> (block));
    limiter.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// Brings the flavour's output back to the input's level, within about +-12 dB.
void EffectsChain::applyLevelMatching (juce::dsp::AudioBlock<float>& block)
{
    if (outputLevel > 0.000001f && inputLevel > 0.000001f)
        autoGain.setTargetValue (juce::jlimit (0.251f, 3.981f, inputLevel / outputLevel));

    if (! autoGain.isSmoothing())
    {
        block.multiplyBy (autoGain.getNextValue());
        return;
    }

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto g = autoGain.getNextValue();

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            block.getChannelPointer (ch)[i] *= g;
    }
}
