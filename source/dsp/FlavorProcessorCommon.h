#pragma once

// BasicFlavorProcessor's members that every flavour shares: preparation, the fizz glide, the
// modulation's steps and the delay lines. Like each flavour's file, this holds template
// definitions for the files that instantiate the class (see FlavorProcessorDefinitions.h).
#include "dsp/FlavorProcessor.h"

#include "dsp/FlavorMath.h"
#include "dsp/SaturationCurves.h"

namespace FlavorDetail
{
using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;

// The modulated delays, in seconds: each line holds its longest delay and no more.
constexpr double chorusCentre = 0.003, chorusLongestDepth = 0.001;
constexpr double vibratoSlowDepth = 0.003, vibratoFastDepth = 0.0005;
constexpr double vibratoLongest = BasicFlavorProcessor<FastParts>::vibratoCentreSeconds + vibratoSlowDepth + vibratoFastDepth;

// Room for `seconds` of delay and the sample after it that the interpolation reads.
inline int lineLength (double seconds, double sampleRate) { return static_cast<int> (std::ceil (seconds * sampleRate)) + 2; }

inline float dB (float decibels) { return juce::Decibels::decibelsToGain (decibels); }

// Two filters in series, each sample through both, so their recursions overlap; each sees what
// it would see in a pass of its own, and with `flush` flushes its states after the block as it
// would there.
template <typename Svf>
void runInSeries (Svf& first, Svf& second, juce::dsp::AudioBlock<float>& block, bool flush) noexcept
{
    const auto channels = static_cast<int> (juce::jmin<size_t> (block.getNumChannels(), 2));
    const auto numSamples = static_cast<int> (block.getNumSamples());
    float* samples[2] {};
    for (int ch = 0; ch < channels; ++ch)
        samples[ch] = block.getChannelPointer (static_cast<size_t> (ch));

    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < channels; ++ch)
            samples[ch][i] = second.processSample (ch, first.processSample (ch, samples[ch][i]));

    if (flush)
    {
        first.snapToZero();
        second.snapToZero();
    }
}

// As runInSeries while both filters' settings move: their constants at the step's two ends, and
// `share (i)` how far along the step sample i of the block lies. The filters keep the settings
// they had; the caller sets the new ones when the glide ends.
template <typename Svf, typename Ends, typename Share>
void runInSeriesAlong (Svf& first, Svf& second, juce::dsp::AudioBlock<float>& block, const Ends& from, const Ends& to,
                       Share&& share, bool flush) noexcept
{
    const auto channels = static_cast<int> (juce::jmin<size_t> (block.getNumChannels(), 2));
    const auto numSamples = static_cast<int> (block.getNumSamples());
    float* samples[2] {};
    for (int ch = 0; ch < channels; ++ch)
        samples[ch] = block.getChannelPointer (static_cast<size_t> (ch));

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = share (i);
        const auto a = StereoSvf::along (from.first, to.first, t), b = StereoSvf::along (from.second, to.second, t);
        for (int ch = 0; ch < channels; ++ch)
            samples[ch][i] = second.processSample (ch, first.processSample (ch, samples[ch][i], a), b);
    }

    if (flush)
    {
        first.snapToZero();
        second.snapToZero();
    }
}

} // namespace FlavorDetail

template <typename Parts>
BasicFlavorProcessor<Parts>::BasicFlavorProcessor()
{
    random.setSeedRandomly();

    constexpr auto flush = Parts::flushEachBlock;
    saturation.setFlushAfterEachBlock (flush);
    for (auto* svf : { &colaDcBlocker, &grapeDcBlocker, &grapeLowPass, &creamLowPass1, &creamLowPass2 })
        svf->setFlushAfterEachBlock (flush);
    for (auto* chain : { &colaShelves, &lemonFilters, &lemonFlatBand })
        chain->setFlushAfterEachBlock (flush);
    cherryFilters.setFlushAfterEachBlock (flush);
    creamLowShelf.setFlushAfterEachBlock (flush);
    crossover.setFlushAfterEachBlock (flush);
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = static_cast<int> (spec.numChannels);
    maxBlockSize = static_cast<int> (spec.maximumBlockSize);

    glide.prepare (sampleRate, stepSamples, glideSeconds);
    saturation.prepare (spec);
    prepareFilters (spec);
    prepareDelays();
    setCurrentFizz (0.5f);
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::prepareFilters (const juce::dsp::ProcessSpec& spec)
{
    using Type = StereoSvf::Type;
    const auto prepareSvf = [&] (SVF& filter, Type type)
    {
        filter.prepare (spec.sampleRate);
        filter.setType (type);
    };

    const auto blockSize = juce::jmax (1, maxBlockSize);
    colaCompressor.prepare (spec.sampleRate, blockSize);
    prepareSvf (colaDcBlocker, Type::highpass);
    colaDcBlocker.setCutoffFrequency (5.0f);

    prepareSvf (grapeDcBlocker, Type::highpass);
    grapeDcBlocker.setCutoffFrequency (5.0f);
    prepareSvf (grapeLowPass, Type::lowpass);

    crossover.prepare (spec.sampleRate);
    lowBand.setSize (numChannels, maxBlockSize);
    lemonCompressor.prepare (spec.sampleRate, blockSize);

    prepareSvf (creamLowPass1, Type::lowpass);
    prepareSvf (creamLowPass2, Type::lowpass);

    // Biquads start as passes; their coefficients are set before each use.
    creamLowShelf.setCoefficients (0, { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f });
    resetBiquads();
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::reset() noexcept
{
    saturation.reset();

    for (auto* compressor : { &colaCompressor, &lemonCompressor })
        compressor->reset();
    for (auto* svf : { &colaDcBlocker, &grapeDcBlocker, &grapeLowPass, &creamLowPass1, &creamLowPass2 })
        svf->reset();
    crossover.reset();
    resetBiquads();

    chorusBuffer.clear();
    vibratoBuffer.clear();
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::resetBiquads() noexcept
{
    colaShelves.reset();
    cherryFilters.reset();
    lemonFilters.reset();
    lemonFlatBand.reset();
    creamLowShelf.reset();
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::prepareDelays()
{
    chorusPhase = 0.0f;
    chorusBuffer.setSize (numChannels, FlavorDetail::lineLength (FlavorDetail::chorusCentre + FlavorDetail::chorusLongestDepth, sampleRate));
    chorusBuffer.clear();
    chorusWritePos = 0;

    vibratoBuffer.setSize (numChannels, FlavorDetail::lineLength (FlavorDetail::vibratoLongest, sampleRate));
    vibratoBuffer.clear();
    vibratoWritePos = 0;
    vibratoPhaseSlow = 0.0f;
    vibratoPhaseFast = 0.0f;

    modulatedDelay.assign (static_cast<size_t> (juce::jmax (1, maxBlockSize)), 0.0f);
    blockFizz.assign (static_cast<size_t> (juce::jmax (1, maxBlockSize)), 0.0f);
    stepFill = 0;
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::setFizzTarget (float fizz01) { glide.setTarget (juce::jlimit (0.0f, 1.0f, fizz01)); }

// The flavours' own process functions, called directly, take the fizz as it stands.
template <typename Parts>
void BasicFlavorProcessor<Parts>::setCurrentFizz (float fizz01) noexcept
{
    const auto fizz = juce::jlimit (0.0f, 1.0f, fizz01);
    glide.setCurrent (fizz);
    span = { fizz, fizz, stepFill, false };
    forgetDesigns();
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::forgetDesigns() noexcept
{
    designNow = true;
    std::fill (std::begin (designedFor), std::end (designedFor), -1.0f);
    forgetEnds();
}

template <typename Parts>
float BasicFlavorProcessor<Parts>::getCurrentFizz() const noexcept
{
    if (stepFill == 0)
        return glide.getStepEnd();
    const auto share = static_cast<float> (stepFill) / static_cast<float> (stepSamples);
    return glide.getStepStart() + (glide.getStepEnd() - glide.getStepStart()) * share;
}
template <typename Parts>
void BasicFlavorProcessor<Parts>::setCarbonated (bool isCarbonated) noexcept
{
    if (isCarbonated != carbonated)
        forgetEnds();
    carbonated = isCarbonated;
}
template <typename Parts>
void BasicFlavorProcessor<Parts>::setHighQuality (bool shouldOversample) noexcept { saturation.setOversamplingEnabled (shouldOversample); }
// Grape's vibrato swings around its centre delay, which a host compensates like any other.
template <typename Parts>
float BasicFlavorProcessor<Parts>::getLatencyInSamples() const noexcept
{
    const auto vibrato = flavorIndex == 2 ? static_cast<float> (vibratoCentreSeconds * sampleRate) : 0.0f;
    return saturation.getLatencyInSamples() + vibrato;
}

// Step by step while the fizz glides (or a new value waits for the next step), else the rest of
// the block at once.
template <typename Parts>
void BasicFlavorProcessor<Parts>::process (juce::dsp::AudioBlock<float>& block)
{
    const auto total = block.getNumSamples();
    const auto traced = juce::jmin (total, blockFizz.size());

    for (size_t start = 0; start < total;)
    {
        if (stepFill == 0)
            glide.beginStep();

        const auto toNextStep = static_cast<size_t> (stepSamples - stepFill);
        const auto length = glide.isResting() ? total - start : juce::jmin (toNextStep, total - start);
        span = { glide.getStepStart(), glide.getStepEnd(), stepFill, glide.isMoving() };
        traceFizz (start, length, traced);
        decideDesign();

        auto part = block.getSubBlock (start, length);
        runFlavor (part);
        start += length;
        advanceSteps (length);
    }
    tracedSamples = traced;
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::decideDesign() noexcept
{
    if (flavorIndex < 0 || flavorIndex >= 5)
        return;
    const auto key = span.moving ? -1.0f : span.start + (carbonated ? 0.0f : 2.0f);
    auto& designed = designedFor[flavorIndex];
    designNow = span.moving || designed < key || key < designed;
    designed = key;
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::forgetEnds() noexcept
{
    creamLowPassEnds = {};
    colaShelfEnds = {};
    lemonFilterEnds = {};
    lemonFlatBandEnds = {};
    cherryFilterEnds = {};
    creamShelfEnds = {};
}

template <typename Parts>
template <size_t N, typename Design>
void BasicFlavorProcessor<Parts>::runFilters (IIRChain<N>& filters, EndsCache<Sections<N>>& ends, Design&& design,
                                             juce::dsp::AudioBlock<float>& block)
{
    if (span.moving)
    {
        const auto& from = ends.at (span.start, design);
        filters.process (block, from, ends.at (span.end, design), span.offset, stepSamples);
        return;
    }
    if (designNow)
        filters.setSections (design (span.start));
    filters.process (block);
}

// The fizz each sample is shaped with, for the noise that follows.
template <typename Parts>
void BasicFlavorProcessor<Parts>::traceFizz (size_t start, size_t length, size_t traced) noexcept
{
    for (size_t i = start; i < juce::jmin (start + length, traced); ++i)
        blockFizz[i] = span.along (span.start, span.end, static_cast<int> (i - start));
}

// Whatever the flavour: a stage keeps one flavour from start to finish in the chain, and
// moving three phases once a step costs next to nothing.
template <typename Parts>
void BasicFlavorProcessor<Parts>::advanceSteps (size_t numSamples) noexcept
{
    const auto step = static_cast<size_t> (stepSamples);
    auto steps = numSamples / step;
    stepFill += static_cast<int> (numSamples % step);
    if (stepFill >= stepSamples)
    {
        stepFill -= stepSamples;
        ++steps;
    }

    for (; steps > 0; --steps)
    {
        chorusPhase = nextStepPhase (chorusPhase, chorusHz);
        vibratoPhaseSlow = nextStepPhase (vibratoPhaseSlow, vibratoSlowHz);
        vibratoPhaseFast = nextStepPhase (vibratoPhaseFast, vibratoFastHz);
    }
}

template <typename Parts>
float BasicFlavorProcessor<Parts>::phaseStep (double hertz) const noexcept
{
    return static_cast<float> (juce::MathConstants<double>::twoPi * hertz / sampleRate);
}

template <typename Parts>
float BasicFlavorProcessor<Parts>::nextStepPhase (float phase, double hertz) const noexcept
{
    return FlavorMath::advancePhase (phase, stepSamples, phaseStep (hertz));
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::runFlavor (juce::dsp::AudioBlock<float>& block)
{
    switch (flavorIndex)
    {
        case 0: processCola (block);        if (! carbonated) applyFlatCola (block);      break;
        case 1: processCherry (block);      if (! carbonated) applyFlatCherry (block);    break;
        case 2: processGrape (block);       break;   // flat adds its noise in addNoise()
        case 3: processLemonLime (block);   if (! carbonated) applyFlatLemonLime (block); break;
        case 4: processOrangeCream (block); break;
        default: break;
    }
}

// The saturation with settings `shape (fizz)`: along the step while the fizz moves.
template <typename Parts>
template <typename Shape>
void BasicFlavorProcessor<Parts>::saturate (juce::dsp::AudioBlock<float>& block, Shape&& shape)
{
    if (span.moving)
        saturation.process (block, shape (span.start), shape (span.end), span.offset, stepSamples);
    else
        saturation.process (block, shape (span.start));
}

template <typename Parts>
template <typename Shape>
void BasicFlavorProcessor<Parts>::saturate (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& companion, Shape&& shape)
{
    if (span.moving)
        saturation.process (block, companion, shape (span.start), shape (span.end), span.offset, stepSamples);
    else
        saturation.process (block, companion, shape (span.start));
}

template <typename Parts>
float BasicFlavorProcessor<Parts>::hz (float frequency) const noexcept { return FlavorMath::belowNyquist (frequency, sampleRate); }

// Writes each input sample, then reads it back `modulatedDelay[i]` samples late; every channel
// shares the same write index and modulation.
template <typename Parts>
void BasicFlavorProcessor<Parts>::runDelayLine (juce::AudioBuffer<float>& buffer, int writePos, juce::dsp::AudioBlock<float>& block,
                                    float dryShare, float wetShare)
{
    const auto length = buffer.getNumSamples();

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getChannelPointer (ch);
        auto* line = buffer.getWritePointer (static_cast<int> (ch));
        auto p = writePos;

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const auto x = samples[i];
            line[p] = x;
            samples[i] = dryShare * x + wetShare * FlavorMath::readDelayed (line, length, p, modulatedDelay[i]);

            if (++p == length)
                p = 0;
        }
    }
}
