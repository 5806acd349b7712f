#include "processor/EffectsChain.h"

#include "processor/ParameterFactory.h"
#include "processor/ParameterIDs.h"

#include <cmath>

namespace
{
enum ParameterIndex
{
    fizzIndex,
    carbonatedIndex,
    flavorIndex,
    outputGainIndex,
    bypassIndex,
    qualityIndex
};

const juce::ParameterID* const parameterIds[] = {
    &ParameterIDs::Filter::fizzAmount, &ParameterIDs::Filter::carbonated, &ParameterIDs::Flavor::type,
    &ParameterIDs::Global::outputGain, &ParameterIDs::Global::bypass,     &ParameterIDs::Global::qualityMode
};

// No host means to send audio above +24 dBFS; a value beyond it (a 1e30 from a broken upstream
// plug-in, say) would otherwise hold the level matching and the limiter for seconds.
constexpr float absurdLevel = 16.0f;

// Whether every sample is within +-absurdLevel (so finite, too); a plain scan that vectorises,
// so the usual clean block costs next to nothing.
bool allWithinAbsurdLevel (const juce::dsp::AudioBlock<float>& block) noexcept
{
    int outside = 0;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto* samples = block.getChannelPointer (ch);
        const auto count = static_cast<int> (block.getNumSamples());
        for (int i = 0; i < count; ++i)
            outside += std::abs (samples[i]) <= absurdLevel ? 0 : 1;
    }
    return outside == 0;
}

void sanitise (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (allWithinAbsurdLevel (block))
        return;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getChannelPointer (ch);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-absurdLevel, absurdLevel, samples[i]) : 0.0f;
    }
}

// NaN or infinite when anything in the block is.
double meanSquare (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto count = block.getNumChannels() * block.getNumSamples();
    if (count == 0)
        return 0.0;

    double sum = 0.0;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto* samples = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            sum += static_cast<double> (samples[i]) * samples[i];
    }
    return sum / static_cast<double> (count);
}

juce::dsp::AudioBlock<float> viewOf (juce::AudioBuffer<float>& buffer, const juce::dsp::AudioBlock<float>& shape)
{
    return juce::dsp::AudioBlock<float> (buffer)
        .getSubsetChannelBlock (0, shape.getNumChannels())
        .getSubBlock (0, shape.getNumSamples());
}
} // namespace

bool EffectsChain::Settings::operator== (const Settings& other) const noexcept
{
    return flavor == other.flavor && carbonated == other.carbonated && highQuality == other.highQuality;
}

EffectsChain::EffectsChain (juce::AudioProcessorValueTreeState& apvts)
{
    for (size_t k = 0; k < std::size (parameterIds); ++k)
    {
        const auto& id = parameterIds[k]->getParamID();
        auto* parameter = apvts.getParameter (id);
        jassert (parameter != nullptr);
        parameters[k] = parameter;
        defaults[k] = parameter->convertFrom0to1 (parameter->getDefaultValue());
    }
}

float EffectsChain::plainValue (int index) const noexcept
{
    const auto value = ParameterFactory::plainValue (*parameters[index]);
    return std::isfinite (value) ? value : defaults[index];
}

EffectsChain::Settings EffectsChain::readSettings() const noexcept
{
    return { juce::roundToInt (juce::jlimit (0.0f, 4.0f, plainValue (flavorIndex))),
             plainValue (carbonatedIndex) >= 0.5f,
             plainValue (qualityIndex) >= 0.5f };
}

void EffectsChain::configure (FlavorProcessor& stage, const Settings& settings)
{
    stage.setFlavor (settings.flavor);
    stage.setCarbonated (settings.carbonated);
    stage.setHighQuality (settings.highQuality);
}

void EffectsChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    preparedChannels = spec.numChannels;
    preparedBlockSize = spec.maximumBlockSize;

    gain.prepare (spec);
    gain.setRampDurationSeconds (0.05);

    limiter.prepare (spec);
    limiter.setThreshold (0.0f);
    limiter.setRelease (50.0f);

    for (auto& stage : stages)
        stage.prepare (spec);
    activeIndex = 0;
    activeSettings = readSettings();
    configure (activeStage(), activeSettings);

    levelMatcher.prepare (spec.sampleRate);

    transition = {};
    heardAnything = false;
    bypassFade = {};
    if (plainValue (bypassIndex) >= 0.5f)
    {
        bypassFade.wetShare = 0.0f;
        bypassFade.resting = true;
    }

    warmUpSamples = juce::jmax (2, juce::roundToInt (warmUpSeconds * sampleRate));
    fadeSamples = juce::jmax (1, juce::roundToInt (fadeSeconds * sampleRate));

    // The longest latency: the vibrato's centre and the oversampler's few samples.
    const auto longest = static_cast<int> (std::ceil (FlavorProcessor::vibratoCentreSeconds * sampleRate)) + 64;
    dryDelay.prepare (spec, longest, fadeSamples);
    for (auto& delay : stageDelays)
        delay.prepare (spec, longest, fadeSamples);
    const auto channels = static_cast<int> (spec.numChannels);
    const auto samples = static_cast<int> (juce::jmax<juce::uint32> (1, spec.maximumBlockSize));
    dryBuffer.setSize (channels, samples);
    incomingBuffer.setSize (channels, samples);
    fadedShares.assign (static_cast<size_t> (samples), 0.0f);
    stepFill = 0;
    stepBypassed = bypassFade.resting;
}

void EffectsChain::setRandomSeed (juce::int64 seed) noexcept
{
    stages[0].setRandomSeed (seed);
    stages[1].setRandomSeed (seed + 1);
}

int EffectsChain::stageLatency (int index) const noexcept
{
    return static_cast<int> (std::ceil (stages[index].getLatencyInSamples()));
}

int EffectsChain::getLatencySamples() const noexcept
{
    const auto active = stageLatency (activeIndex);
    return transition.running ? juce::jmax (active, stageLatency (1 - activeIndex)) : active;
}

void EffectsChain::process (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    auto whole = juce::dsp::AudioBlock<float> (buffer);
    whole = whole.getSubsetChannelBlock (0, juce::jmin (whole.getNumChannels(), preparedChannels));

    const auto total = whole.getNumSamples();
    const auto slice = juce::jmax<size_t> (1, preparedBlockSize);

    for (size_t start = 0; start < total;)
    {
        const auto atStepStart = stepFill == 0;
        if (atStepStart)
            beginStep (hostBypassed);

        // A slice ends where its step does, unless nothing can happen at the steps' starts and
        // ends within it: then reading the parameters again there would change nothing (a host
        // changes them between blocks). A switch's fade may run on to the step where it ends.
        auto length = juce::jmin (slice, total - start);
        if (! atStepStart)
            length = juce::jmin (length, static_cast<size_t> (stepSamples - stepFill));
        else if (! isSettled())
            length = juce::jmin (length, samplesToNextEvent());

        auto part = whole.getSubBlock (start, length);
        processSlice (part, stepBypassed);
        start += length;

        const auto reached = static_cast<size_t> (stepFill) + length;
        stepFill = static_cast<int> (reached % static_cast<size_t> (stepSamples));
        if (reached >= static_cast<size_t> (stepSamples))
            endStep();
    }
}

// From a step's start to the end of the step in which the running switch ends, or of this step.
size_t EffectsChain::samplesToNextEvent() const noexcept
{
    const auto bypassSettled = ! stepBypassed && bypassFade.wetShare >= 1.0f && bypassFade.warmUpLeft == 0;
    if (! transition.running || ! bypassSettled)
        return stepSamples;

    const auto left = transition.warmUpLeft + juce::jmax (0, fadeSamples - transition.fadePosition);
    const auto steps = juce::jmax (1, (left + stepSamples - 1) / stepSamples);
    return static_cast<size_t> (steps) * static_cast<size_t> (stepSamples);
}

// Neither a switch nor a bypass fade under way.
bool EffectsChain::isSettled() const noexcept
{
    if (transition.running)
        return false;
    return stepBypassed ? bypassFade.resting : bypassFade.wetShare >= 1.0f && bypassFade.warmUpLeft == 0;
}

void EffectsChain::beginStep (bool hostBypassed)
{
    stepBypassed = hostBypassed || plainValue (bypassIndex) >= 0.5f;

    if (! stepBypassed && bypassFade.resting)
    {
        // The stages held still while bypassed: they run unheard first to fill their delays.
        bypassFade.resting = false;
        bypassFade.warmUpLeft = warmUpSamples;
    }

    if (bypassFade.resting)
        return;

    const auto fizz = juce::jlimit (0.0f, 1.0f, plainValue (fizzIndex) / 100.0f);
    activeStage().setFizzTarget (fizz);
    incomingStage().setFizzTarget (fizz);

    if (const auto wanted = readSettings(); ! heardAnything && wanted != activeSettings)
    {
        // Nothing has been heard since preparation, so there is nothing to fade from: a host
        // that sends its parameters with the first block gets them at once.
        activeSettings = wanted;
        configure (activeStage(), wanted);
    }
    else if (! transition.running && wanted != activeSettings)
    {
        incomingStage().reset();
        configure (incomingStage(), wanted);
        incomingStage().setCurrentFizz (activeStage().getCurrentFizz());
        incomingStage().setFizzTarget (fizz);
        incomingSettings = wanted;
        transition = {};
        transition.running = true;
        transition.warmUpLeft = warmUpSamples;
    }

    gain.setGainLinear (juce::Decibels::decibelsToGain (plainValue (outputGainIndex)));
}

// A switch ends, and a bypass comes to rest, only at a step's end.
void EffectsChain::endStep()
{
    if (transition.running && transition.fadePosition >= fadeSamples)
        finishTransition();

    if (stepBypassed && bypassFade.wetShare <= 0.0f)
        bypassFade.resting = true;
}

void EffectsChain::processSlice (juce::dsp::AudioBlock<float>& block, bool bypassed)
{
    sanitise (block);

    auto dry = viewOf (dryBuffer, block);
    dryDelay.process (block, dry, getLatencySamples());

    if (bypassFade.resting)
    {
        // Fully bypassed: the input, in time with the processed sound; nothing else moves.
        block.copyFrom (dry);
        return;
    }

    processWet (block);

    // The input in time with the flavour's output, so that an onset is not measured in one
    // before it appears in the other.
    levelMatcher.process (dry, block);
    addFlavorNoise (block);

    gain.process (juce::dsp::ProcessContextReplacing<float> (block));
    limiter.process (block);
    mixWithDry (block, dry, bypassed);
}

void EffectsChain::processWet (juce::dsp::AudioBlock<float>& block)
{
    runFlavorStages (block);
    heardAnything = heardAnything || block.getNumSamples() > 0;

    if (! std::isfinite (meanSquare (block)))
        recoverFromNonFiniteState (block);
}

void EffectsChain::runFlavorStages (juce::dsp::AudioBlock<float>& block)
{
    if (! transition.running)
    {
        activeStage().process (block);
        alignStage (activeIndex, block);
        return;
    }

    auto incomingBlock = viewOf (incomingBuffer, block);
    incomingBlock.copyFrom (block);
    FlavorProcessor::processPair (activeStage(), block, incomingStage(), incomingBlock);
    alignStage (activeIndex, block);
    alignStage (1 - activeIndex, incomingBlock);
    crossfadeStages (block, incomingBlock);
}

// A stage of less latency than the chain reports (Cola while Grape fades in or out) is delayed
// to match, so the crossfade mixes signals in time; a change of that delay fades between the two.
void EffectsChain::alignStage (int index, juce::dsp::AudioBlock<float>& block) noexcept
{
    stageDelays[index].process (block, block, getLatencySamples() - stageLatency (index));
}

// Unheard while warming up; its level over the second half of the warm-up against the active
// stage's sets the gain it fades in with, so the switch does not jump in loudness before the
// level matching has caught up.
void EffectsChain::crossfadeStages (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& incomingBlock)
{
    const auto n = block.getNumSamples();
    const auto warming = juce::jmin (n, static_cast<size_t> (juce::jmax (0, transition.warmUpLeft)));

    std::fill_n (fadedShares.begin(), warming, 0.0f);
    if (warming > 0)
        warmUp (block, incomingBlock, warming);
    if (warming < n)
        fadeIn (block, incomingBlock, warming);
}

// The first `count` samples: both stages' energies, sample by sample in order, over those in the
// second half of the warm-up.
void EffectsChain::warmUp (const juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& incomingBlock, size_t count)
{
    auto& t = transition;
    const auto firstMeasured = static_cast<size_t> (juce::jlimit (0, static_cast<int> (count), t.warmUpLeft - warmUpSamples / 2));
    const auto channels = block.getNumChannels();

    for (size_t i = firstMeasured; i < count; ++i)
        for (size_t ch = 0; ch < channels; ++ch)
        {
            const auto a = block.getChannelPointer (ch)[i], b = incomingBlock.getChannelPointer (ch)[i];
            t.activeEnergy += static_cast<double> (a) * a;
            t.incomingEnergy += static_cast<double> (b) * b;
        }

    t.warmUpLeft -= static_cast<int> (count);
    if (t.warmUpLeft == 0)
    {
        constexpr double silent = 1.0e-12;
        const auto measured = t.activeEnergy > silent && t.incomingEnergy > silent;
        t.incomingGain = measured ? static_cast<float> (juce::jlimit (0.25, 4.0, std::sqrt (t.activeEnergy / t.incomingEnergy))) : 1.0f;
    }
}

// From sample `from` on: each sample's share of the incoming stage, then the mix, channel by
// channel, so that both loops vectorise.
void EffectsChain::fadeIn (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& incomingBlock, size_t from)
{
    auto& t = transition;
    const auto n = block.getNumSamples();
    const auto count = static_cast<int> (n - from);
    auto* shares = fadedShares.data() + from;
    const auto length = static_cast<float> (fadeSamples);

    for (int i = 0; i < count; ++i)
        shares[i] = juce::jmin (1.0f, static_cast<float> (t.fadePosition + 1 + i) / length);
    t.fadePosition += count;

    const auto incomingGain = t.incomingGain;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* active = block.getChannelPointer (ch) + from;
        const auto* incoming = incomingBlock.getChannelPointer (ch) + from;

        for (int i = 0; i < count; ++i)
            active[i] = (1.0f - shares[i]) * active[i] + (shares[i] * incomingGain) * incoming[i];
    }
}

// The incoming stage becomes the active one. It was heard scaled by its fade-in gain; the level
// matching takes that gain over, so the next step continues at the same loudness.
void EffectsChain::finishTransition()
{
    levelMatcher.takeOver (transition.incomingGain);

    activeIndex = 1 - activeIndex;
    activeSettings = incomingSettings;
    transition = {};
}

// Grape flat's crackle and hiss come after the level matching, at the level the fizz sets, so
// the music before them cannot turn them up or down; in a switch they fade with their stage.
void EffectsChain::addFlavorNoise (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (! transition.running)
    {
        activeStage().addNoise (block);
        return;
    }
    activeStage().addNoise (block, fadedShares.data(), true);
    incomingStage().addNoise (block, fadedShares.data());
}

// Inputs are sanitised, so this is the last line of defence: a stage whose state has gone
// non-finite starts again clean instead of sending NaN on for ever.
void EffectsChain::recoverFromNonFiniteState (juce::dsp::AudioBlock<float>& block)
{
    for (auto& stage : stages)
        stage.reset();
    transition = {};
    block.clear();
}

void EffectsChain::mixWithDry (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry, bool bypassed)
{
    auto& b = bypassFade;
    if (! bypassed && b.wetShare >= 1.0f && b.warmUpLeft == 0)
        return;

    const auto step = 1.0f / static_cast<float> (fadeSamples);
    if (bypassed)
        b.warmUpLeft = 0;

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        if (b.warmUpLeft > 0)
            --b.warmUpLeft;
        else
            b.wetShare = bypassed ? juce::jmax (0.0f, b.wetShare - step) : juce::jmin (1.0f, b.wetShare + step);

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto& sample = block.getChannelPointer (ch)[i];
            sample = b.wetShare * sample + (1.0f - b.wetShare) * dry.getChannelPointer (ch)[i];
        }
    }
}
