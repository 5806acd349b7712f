#include "dsp/FlavorProcessor.h"

#include "dsp/FlavorMath.h"
#include "dsp/SaturationCurves.h"

namespace
{
using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;

// The modulated delays, in seconds: each line holds its longest delay and no more.
constexpr double chorusCentre = 0.003, chorusLongestDepth = 0.001;
constexpr double vibratoSlowDepth = 0.003, vibratoFastDepth = 0.0005;
constexpr double vibratoLongest = BasicFlavorProcessor<FastParts>::vibratoCentreSeconds + vibratoSlowDepth + vibratoFastDepth;

// Room for `seconds` of delay and the sample after it that the interpolation reads.
int lineLength (double seconds, double sampleRate) { return static_cast<int> (std::ceil (seconds * sampleRate)) + 2; }

float dB (float decibels) { return juce::Decibels::decibelsToGain (decibels); }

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

} // namespace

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

    smoothedFizz.reset (sampleRate, 0.02);
    smoothedFizz.setCurrentAndTargetValue (0.5f);

    saturation.prepare (spec);
    prepareFilters (spec);
    prepareDelays();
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
    creamLowShelf.setCoefficients ({ 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f });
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
    chorusBuffer.setSize (numChannels, lineLength (chorusCentre + chorusLongestDepth, sampleRate));
    chorusBuffer.clear();
    chorusWritePos = 0;

    vibratoBuffer.setSize (numChannels, lineLength (vibratoLongest, sampleRate));
    vibratoBuffer.clear();
    vibratoWritePos = 0;
    vibratoPhaseSlow = 0.0f;
    vibratoPhaseFast = 0.0f;

    modulatedDelay.assign (static_cast<size_t> (juce::jmax (1, maxBlockSize)), 0.0f);
    blockFizz.assign (static_cast<size_t> (juce::jmax (1, maxBlockSize)), 0.0f);
    stepFill = 0;
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::setFizzTarget (float fizz01) { smoothedFizz.setTargetValue (fizz01); }
template <typename Parts>
void BasicFlavorProcessor<Parts>::setCarbonated (bool isCarbonated) noexcept { carbonated = isCarbonated; }
template <typename Parts>
void BasicFlavorProcessor<Parts>::setHighQuality (bool shouldOversample) noexcept { saturation.setOversamplingEnabled (shouldOversample); }
// Grape's vibrato swings around its centre delay, which a host compensates like any other.
template <typename Parts>
float BasicFlavorProcessor<Parts>::getLatencyInSamples() const noexcept
{
    const auto vibrato = flavorIndex == 2 ? static_cast<float> (vibratoCentreSeconds * sampleRate) : 0.0f;
    return saturation.getLatencyInSamples() + vibrato;
}

// One sample at a time while the fizz glides, else the rest of the block.
template <typename Parts>
void BasicFlavorProcessor<Parts>::process (juce::dsp::AudioBlock<float>& block)
{
    const auto total = block.getNumSamples();
    const auto traced = juce::jmin (total, blockFizz.size());

    for (size_t start = 0; start < total;)
    {
        const auto length = smoothedFizz.isSmoothing() ? juce::jmin (glideStep, total - start) : total - start;

        if (start < traced)
            std::fill_n (blockFizz.begin() + static_cast<std::ptrdiff_t> (start), juce::jmin (length, traced - start),
                         smoothedFizz.getCurrentValue());

        auto part = block.getSubBlock (start, length);
        runFlavor (part);
        start += length;
        advanceSteps (length);
    }
    tracedSamples = traced;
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

// The block's settings come from the fizz value at its start; the ramp then moves on by one block.
template <typename Parts>
float BasicFlavorProcessor<Parts>::takeBlockFizz (size_t numSamples)
{
    const auto f = smoothedFizz.getCurrentValue();

    // At rest, stepping would change nothing.
    for (size_t i = 0; i < numSamples && smoothedFizz.isSmoothing(); ++i)
        smoothedFizz.getNextValue();

    return f;
}

template <typename Parts>
float BasicFlavorProcessor<Parts>::hz (float frequency) const noexcept { return FlavorMath::belowNyquist (frequency, sampleRate); }

//==============================================================================
template <typename Parts>
void BasicFlavorProcessor<Parts>::processCola (juce::dsp::AudioBlock<float>& block)
{
    const auto f = takeBlockFizz (block.getNumSamples());
    const auto w = FlavorMath::riseSteep (f);

    // Centred: the bias's constant offset never forms, so nothing thumps while the DC blocker
    // would settle on it; the blocker still removes what the asymmetry adds on sound.
    saturation.process (block, { 2, 1.0f + 3.0f * std::pow (f, 2.5f), 0.1f, 1.0f, 1.0f, true });
    colaDcBlocker.process (block);

    colaCompressor.setThreshold (-6.0f - 24.0f * f);
    colaCompressor.setRatio (1.5f + 4.5f * f * f);
    colaCompressor.setAttack (10.0f);
    colaCompressor.setRelease (100.0f);
    colaCompressor.process (block);

    colaShelves.setCoefficients (0, Coefficients::makeLowShelf (sampleRate, hz (200.0f), 0.707f, dB (3.5f * w)));
    colaShelves.setCoefficients (1, Coefficients::makeHighShelf (sampleRate, hz (8000.0f), 0.707f, dB (-3.0f * w)));
    colaShelves.process (block);
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::applyFlatCola (juce::dsp::AudioBlock<float>& block)
{
    const auto f = smoothedFizz.getCurrentValue();
    const auto k = 1.0f + 2.0f * f * f;
    const auto inverseK = 1.0f / k;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getChannelPointer (ch);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = SaturationCurves::tanh (k * samples[i]) * inverseK;
    }
}

//==============================================================================
template <typename Parts>
void BasicFlavorProcessor<Parts>::processCherry (juce::dsp::AudioBlock<float>& block)
{
    const auto f = takeBlockFizz (block.getNumSamples());
    const auto w = FlavorMath::riseSteep (f);
    const auto s = FlavorMath::smoothstep (f);
    const auto drive = 1.5f + 3.0f * std::pow (f, 2.5f);

    saturation.process (block, { 1, drive, 0.0f, 1.0f / drive, 0.1f + 0.55f * s });

    cherryFilters.setCoefficients (0, Coefficients::makePeakFilter (sampleRate, hz (3500.0f), 2.0f, dB (-4.0f * w)));
    cherryFilters.setCoefficients (1, Coefficients::makePeakFilter (sampleRate, hz (4500.0f), 1.5f, dB (6.0f * w)));
    cherryFilters.setCoefficients (2, Coefficients::makeHighShelf (sampleRate, hz (12000.0f), 0.707f, dB (4.0f * w)));
    cherryFilters.process (block);
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::applyFlatCherry (juce::dsp::AudioBlock<float>& block)
{
    const auto n = block.getNumSamples();

    computeChorusDelays (n, smoothedFizz.getCurrentValue());
    runDelayLine (chorusBuffer, chorusWritePos, block, 0.7f, 0.3f);

    chorusWritePos = (chorusWritePos + static_cast<int> (n)) % chorusBuffer.getNumSamples();
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::computeChorusDelays (size_t numSamples, float fizz)
{
    const auto s = FlavorMath::smoothstep (fizz);
    const auto centre = static_cast<float> (chorusCentre * sampleRate);
    const auto depth = (0.5f + 0.5f * s) * static_cast<float> (chorusLongestDepth * sampleRate);
    const auto step = phaseStep (chorusHz);

    // Each step's samples from the phase at its start, so a sample's phase does not depend on
    // where its block began. Locals, not members, in the loop: the compiler cannot otherwise
    // rule out that writing the delays changes the phase, and leaves the loop scalar.
    auto phase = chorusPhase;
    auto offset = stepFill;
    auto* delays = modulatedDelay.data();
    const auto count = static_cast<int> (numSamples);

    for (int start = 0; start < count;)
    {
        const auto length = juce::jmin (count - start, stepSamples - offset);
        // An int count: SSE2 converts 32-bit integers to floats in vectors, not 64-bit ones.
        for (int i = 0; i < length; ++i)
            delays[start + i] = centre + depth * FlavorMath::sine (phase + static_cast<float> (offset + i) * step);
        start += length;
        offset = 0;
        phase = nextStepPhase (phase, chorusHz);
    }
}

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

//==============================================================================
template <typename Parts>
void BasicFlavorProcessor<Parts>::processGrape (juce::dsp::AudioBlock<float>& block)
{
    const auto n = block.getNumSamples();
    const auto f = takeBlockFizz (n);

    saturation.process (block, { 1, 1.2f + 2.8f * std::pow (f, 2.5f), 0.15f, 1.0f, 1.0f, true });

    const auto bend = 1.0f - (1.0f - f) * (1.0f - f);
    grapeLowPass.setCutoffFrequency (hz (16000.0f - 12000.0f * bend));
    computeVibratoDelays (n, f);
    runVibrato (block);

    vibratoWritePos = (vibratoWritePos + static_cast<int> (n)) % vibratoBuffer.getNumSamples();
}

// DC blocker, vibrato delay line and low-pass, one sample at a time through all three, so the
// two filters' recursions (and both channels') overlap instead of each taking its own pass.
// Each filter sees the same samples in the same order as block by block, and on the framework's
// parts flushes its tiny states after the block as it would there.
template <typename Parts>
void BasicFlavorProcessor<Parts>::runVibrato (juce::dsp::AudioBlock<float>& block)
{
    const auto channels = static_cast<int> (juce::jmin<size_t> (block.getNumChannels(), 2));
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto length = vibratoBuffer.getNumSamples();
    const auto* delays = modulatedDelay.data();

    float* samples[2] {};
    float* lines[2] {};
    for (int ch = 0; ch < channels; ++ch)
    {
        samples[ch] = block.getChannelPointer (static_cast<size_t> (ch));
        lines[ch] = vibratoBuffer.getWritePointer (ch);
    }

    auto p = vibratoWritePos;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto x = grapeDcBlocker.processSample (ch, samples[ch][i]);
            lines[ch][p] = x;
            const auto wet = FlavorMath::readDelayed (lines[ch], length, p, delays[i]);
            samples[ch][i] = grapeLowPass.processSample (ch, 0.0f * x + 1.0f * wet);
        }

        if (++p == length)
            p = 0;
    }

    if constexpr (Parts::flushEachBlock)
    {
        grapeDcBlocker.snapToZero();
        grapeLowPass.snapToZero();
    }
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::computeVibratoDelays (size_t numSamples, float fizz)
{
    const auto centre = static_cast<float> (vibratoCentreSeconds * sampleRate);
    const auto slowDepth = fizz * fizz * static_cast<float> (vibratoSlowDepth * sampleRate);
    const auto fastDepth = fizz * fizz * static_cast<float> (vibratoFastDepth * sampleRate);
    const auto slowStep = phaseStep (vibratoSlowHz), fastStep = phaseStep (vibratoFastHz);
    const auto maxDelay = static_cast<float> (vibratoBuffer.getNumSamples() - 2);

    // Each step's samples from the phases at its start, as the chorus does.
    auto slowPhase = vibratoPhaseSlow, fastPhase = vibratoPhaseFast;
    auto offset = stepFill;
    auto* delays = modulatedDelay.data();
    const auto count = static_cast<int> (numSamples);

    for (int start = 0; start < count;)
    {
        const auto length = juce::jmin (count - start, stepSamples - offset);
        for (int i = 0; i < length; ++i)
        {
            const auto index = static_cast<float> (offset + i);
            const auto slow = FlavorMath::sine (slowPhase + index * slowStep);
            const auto fast = FlavorMath::triangle (fastPhase + index * fastStep);
            const auto delay = centre + slowDepth * slow + fastDepth * fast;
            // By value, not std::clamp's references, so that it becomes a vector select.
            const auto atLeastOne = delay < 1.0f ? 1.0f : delay;
            delays[start + i] = atLeastOne > maxDelay ? maxDelay : atLeastOne;
        }
        start += length;
        offset = 0;
        slowPhase = nextStepPhase (slowPhase, vibratoSlowHz);
        fastPhase = nextStepPhase (fastPhase, vibratoFastHz);
    }
}

// Crackle and hiss are random by design; the generator runs on from block to block, drawn
// sample by sample and channel by channel, so the same draws land on the same samples however
// the stream is cut. Their rates are per second (those of one chance per sample at 48 kHz), so
// a crackle is as frequent at any rate; the hiss's level is the same at any rate.
template <typename Parts>
void BasicFlavorProcessor<Parts>::addNoise (juce::dsp::AudioBlock<float>& block, const float* shares, bool complement) noexcept
{
    if (flavorIndex != 2 || carbonated)
        return;

    const auto perSecond = static_cast<float> (48000.0 / sampleRate);
    const auto n = block.getNumSamples();
    const auto channels = block.getNumChannels();
    const auto traced = juce::jmin (n, tracedSamples);
    const auto current = smoothedFizz.getCurrentValue();
    tracedSamples = 0;

    for (size_t i = 0; i < n; ++i)
    {
        const auto f = i < traced ? blockFizz[i] : current;
        const auto g = f * f;
        const auto probability = (0.001f + 0.009f * g) * perSecond;
        const auto amplitude = 0.01f + 0.04f * g;
        const auto hiss = 0.015f * g;
        const auto share = shares == nullptr ? 1.0f : complement ? 1.0f - shares[i] : shares[i];

        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto& sample = block.getChannelPointer (ch)[i];
            if (random.nextFloat() < probability)
                sample += share * (2.0f * random.nextFloat() - 1.0f) * amplitude;
            sample += share * hiss * (2.0f * random.nextFloat() - 1.0f);
        }
    }
}

//==============================================================================
template <typename Parts>
void BasicFlavorProcessor<Parts>::processLemonLime (juce::dsp::AudioBlock<float>& block)
{
    const auto f = takeBlockFizz (block.getNumSamples());
    const auto w = FlavorMath::riseSteep (f);
    const auto crossoverHz = 4000.0f - 2500.0f * (1.0f - (1.0f - f) * (1.0f - f));

    // A view of the prepared buffer, so a block of another size never reallocates it.
    auto low = juce::dsp::AudioBlock<float> (lowBand)
                   .getSubsetChannelBlock (0, block.getNumChannels())
                   .getSubBlock (0, block.getNumSamples());
    crossover.setCutoffFrequency (hz (crossoverHz));
    crossover.process (block, low);

    // The low band rides through the oversampler's filters beside the high band, so the two
    // still add up to the input with HQ on.
    const auto drive = 1.3f + 2.2f * std::pow (f, 2.5f);
    saturation.process (block, low, { 1, drive, 0.0f, 1.0f / drive, 1.0f });

    lemonCompressor.setRatio (4.0f);
    lemonCompressor.setThreshold (-20.0f);
    lemonCompressor.setAttack (10.0f - 9.5f * f * f);
    lemonCompressor.setRelease (50.0f);
    lemonCompressor.process (block);

    lemonFilters.setCoefficients (0, Coefficients::makePeakFilter (sampleRate, hz (5000.0f), 1.5f, dB (0.5f + 5.5f * w)));
    lemonFilters.setCoefficients (1, Coefficients::makeHighShelf (sampleRate, hz (10000.0f), 0.707f, dB (0.5f + 4.5f * w)));
    lemonFilters.process (block);

    block.add (low);
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::applyFlatLemonLime (juce::dsp::AudioBlock<float>& block)
{
    const auto f = smoothedFizz.getCurrentValue();
    const auto q = 0.707f + 2.293f * f * f;

    lemonFlatBand.setCoefficients (0, Coefficients::makeHighPass (sampleRate, hz (300.0f), q));
    lemonFlatBand.setCoefficients (1, Coefficients::makeLowPass (sampleRate, hz (3500.0f), q));
    lemonFlatBand.process (block);
}

//==============================================================================
namespace
{
struct CreamSet
{
    int curve;
    float driveBase, driveSpan, cutoffSpan, resonanceSpan;
    bool secondFollowsFirst;
    float shelfDb;
};

// Carbonated: cubic clip, filter closing to 200 Hz. Flat: harder tanh, closing to 100 Hz.
constexpr CreamSet creamCarbonated { 3, 1.0f, 1.5f, 19800.0f, 1.793f, false, 4.0f };
constexpr CreamSet creamFlat { 1, 1.5f, 2.5f, 19900.0f, 3.293f, true, 6.0f };
} // namespace

template <typename Parts>
void BasicFlavorProcessor<Parts>::processOrangeCream (juce::dsp::AudioBlock<float>& block)
{
    const auto f = takeBlockFizz (block.getNumSamples());
    const auto w = FlavorMath::riseSteep (f);
    const auto s = FlavorMath::smoothstep (f);
    const auto t = 1.0f - std::pow (1.0f - f, 2.5f);
    const auto& set = carbonated ? creamCarbonated : creamFlat;

    saturation.process (block, { set.curve, set.driveBase + set.driveSpan * f * f, 0.0f, 1.0f, 1.0f });

    const auto cutoff = hz (20000.0f - set.cutoffSpan * t);
    const auto q1 = 0.707f + set.resonanceSpan * s;

    creamLowPass1.setCutoffFrequency (cutoff);
    creamLowPass1.setResonance (q1);
    creamLowPass2.setCutoffFrequency (cutoff);
    creamLowPass2.setResonance (set.secondFollowsFirst ? q1 / 2.0f : 0.707f);
    runInSeries (creamLowPass1, creamLowPass2, block, Parts::flushEachBlock);

    creamLowShelf.setCoefficients (Coefficients::makeLowShelf (sampleRate, hz (200.0f), 0.707f, dB (set.shelfDb * w)));
    creamLowShelf.process (block);
}

template class BasicFlavorProcessor<FastParts>;
template class BasicFlavorProcessor<FrameworkParts>;
