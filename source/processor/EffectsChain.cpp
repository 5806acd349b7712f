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
    switchWeighting.prepare (spec.sampleRate);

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
    stageShares.assign (static_cast<size_t> (samples), 0.0f);
    stageGains.assign (static_cast<size_t> (samples), 1.0f);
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

    const auto left = juce::jmax (0, 2 * fadeSamples + warmUpSamples - transition.position);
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
        incomingSettings = wanted;
        transition = {};
        transition.running = true;
        transition.inputGain = 1.0f / levelMatcher.getGain();
    }

    gain.setGainLinear (juce::Decibels::decibelsToGain (plainValue (outputGainIndex)));
}

// A switch ends, and a bypass comes to rest, only at a step's end.
void EffectsChain::endStep()
{
    if (transition.running && transition.position >= 2 * fadeSamples + warmUpSamples)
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

    processWet (block, dry);

    // The input in time with the flavour's output, so that an onset is not measured in one
    // before it appears in the other.
    levelMatcher.process (dry, block);
    addFlavorNoise (block);

    gain.process (juce::dsp::ProcessContextReplacing<float> (block));
    limiter.process (block);
    mixWithDry (block, dry, bypassed);
}

void EffectsChain::processWet (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry)
{
    runFlavorStages (block, dry);
    heardAnything = heardAnything || block.getNumSamples() > 0;

    if (! std::isfinite (meanSquare (block)))
        recoverFromNonFiniteState (block);
}

void EffectsChain::runFlavorStages (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry)
{
    if (! transition.running)
    {
        runStage (activeIndex, block, 0, block.getNumSamples());
        return;
    }

    // The old stage runs until it has faded out, the new one from then on: never both at once.
    auto& t = transition;
    const auto n = block.getNumSamples();
    t.outgoingSamples = static_cast<size_t> (juce::jlimit (0, static_cast<int> (n), fadeSamples - t.position));

    if (t.outgoingSamples > 0)
        runStage (activeIndex, block, 0, t.outgoingSamples);
    if (t.outgoingSamples < n)
    {
        if (t.position + static_cast<int> (t.outgoingSamples) == fadeSamples)
        {
            // The new stage goes on with the old one's glide where it stands; the chain reads the
            // parameter again only at its next step, which a long slice of a switch may not reach.
            incomingStage().setCurrentFizz (activeStage().getCurrentFizz());
            incomingStage().setFizzTarget (activeStage().getFizzTarget());
        }
        runStage (1 - activeIndex, block, t.outgoingSamples, n);
    }

    std::fill_n (stageGains.begin(), t.outgoingSamples, 1.0f);
    if (t.outgoingSamples < n)
        followIncoming (block, dry, t.outgoingSamples);
    for (size_t i = 0; i < n; ++i)
        stageShares[i] = stageShareAt (t.position + static_cast<int> (i));
    mixWithInput (block, dry);
    t.position += static_cast<int> (n);
}

void EffectsChain::runStage (int index, juce::dsp::AudioBlock<float>& block, size_t from, size_t to)
{
    auto part = block.getSubBlock (from, to - from);
    stages[index].process (part);
    alignStage (index, part);
}

// A stage of less latency than the chain reports (Cola while Grape fades in or out) is delayed
// to match, so the input it fades against is in time with it; a change of that delay fades
// between the two.
void EffectsChain::alignStage (int index, juce::dsp::AudioBlock<float>& block) noexcept
{
    stageDelays[index].process (block, block, getLatencySamples() - stageLatency (index));
}

// How much of the running stage is heard at a sample of the switch; the input makes up the rest.
float EffectsChain::stageShareAt (int position) const noexcept
{
    const auto length = static_cast<float> (fadeSamples);
    if (position < fadeSamples)
        return 1.0f - static_cast<float> (position + 1) / length;

    const auto fadingIn = position - fadeSamples - warmUpSamples;
    return fadingIn < 0 ? 0.0f : juce::jmin (1.0f, static_cast<float> (fadingIn + 1) / length);
}

// From the second half of its warm-up to the end of its fade, the new stage's loudness
// (K-weighted, as the level matching hears it) against the input's at the level heard sets the
// gain it fades in with, renewed every step as more of it is measured (a compressor that is
// still closing is followed): so the switch neither dips nor swells before the level matching
// takes that gain over. Each sample from `from` on gets the gain of its step in stageGains.
void EffectsChain::followIncoming (const juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry, size_t from)
{
    auto& t = transition;
    const auto n = static_cast<int> (block.getNumSamples());
    const auto measureFrom = fadeSamples + warmUpSamples / 2, measureTo = 2 * fadeSamples + warmUpSamples;
    if (t.position + static_cast<int> (from) == fadeSamples)
        switchWeighting.reset();

    const auto stereo = block.getNumChannels() > 1;
    const auto* inL = dry.getChannelPointer (0);
    const auto* inR = dry.getChannelPointer (stereo ? 1 : 0);
    const auto* newL = block.getChannelPointer (0);
    const auto* newR = block.getChannelPointer (stereo ? 1 : 0);
    auto weighting = switchWeighting;
    auto stepSum = t.stepEnergy;

    for (int i = static_cast<int> (from); i < n; ++i)
    {
        const auto position = t.position + i;
        stageGains[static_cast<size_t> (i)] = t.incomingGain;
        if (position >= measureTo)
            continue;

        const auto weighted = weighting.process (Float4::make (inL[i], inR[i], newL[i], newR[i]));
        if (position >= measureFrom)
            stepSum = stepSum + weighted * weighted;
        if ((position + 1) % stepSamples == 0 && position >= measureFrom)
        {
            alignas (16) float lanes[4];
            stepSum.store (lanes);
            stepSum = Float4::broadcast (0.0f);
            t.inputEnergy += static_cast<double> (lanes[0]) + lanes[1];
            t.incomingEnergy += static_cast<double> (lanes[2]) + lanes[3];
            t.incomingGain = incomingGainFor (t.inputEnergy, t.incomingEnergy);
        }
    }
    switchWeighting = weighting;
    t.stepEnergy = stepSum;
}

// As far as the level matching itself may go, which takes the gain over at the end.
float EffectsChain::incomingGainFor (double inputEnergy, double incomingEnergy) const noexcept
{
    constexpr double silent = 1.0e-12;
    const auto heardEnergy = inputEnergy * transition.inputGain * transition.inputGain;
    if (heardEnergy <= silent || incomingEnergy <= silent)
        return 1.0f;
    return static_cast<float> (juce::jlimit<double> (LevelMatcher::minGain, LevelMatcher::maxGain, std::sqrt (heardEnergy / incomingEnergy)));
}

// Each sample: the running stage at its share (the new one at its fade-in gain), the input at
// the old stage's matched level for the rest. Channel by channel, so that the loop vectorises.
void EffectsChain::mixWithInput (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry) noexcept
{
    const auto n = static_cast<int> (block.getNumSamples());
    const auto* shares = stageShares.data();
    const auto* gains = stageGains.data();
    const auto inputGain = transition.inputGain;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* heard = block.getChannelPointer (ch);
        const auto* input = dry.getChannelPointer (ch);

        for (int i = 0; i < n; ++i)
            heard[i] = (shares[i] * gains[i]) * heard[i] + (1.0f - shares[i]) * inputGain * input[i];
    }
}

// The new stage becomes the active one. It was heard scaled by its fade-in gain; the level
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

    const auto split = transition.outgoingSamples, n = block.getNumSamples();
    if (split > 0)
    {
        auto outgoing = block.getSubBlock (0, split);
        activeStage().addNoise (outgoing, stageShares.data());
    }
    if (split < n)
    {
        auto incoming = block.getSubBlock (split, n - split);
        incomingStage().addNoise (incoming, stageShares.data() + split);
    }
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
