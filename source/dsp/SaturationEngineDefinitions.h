/*
 * Defines the saturation engine's members and the per-sample loops they run. A call to process()
 * is cut into slices no longer than the prepared block size, and processSlice() then either shapes
 * the block in place at the base rate or hands its channels, followed by any companion channels,
 * to the oversampler. After upsampling, only the first `shaped` lanes are shaped, and
 * processDown() brings every lane back through the same pointers. The curve is resolved once per
 * channel by withCurve(), so each loop inlines a single shape. prepare() must run before the
 * oversampled path is taken, because isOversampling() stays false until it has.
 */
#pragma once

// BasicSaturationEngine's members, for a file that instantiates it with its parts.
#include "dsp/SaturationEngine.h"

#include "dsp/SaturationCurves.h"

namespace SaturationDetail
{
// One loop per curve, chosen once per channel, so the per-sample loop holds no branch on the
// setting and stays vectorisable. The dry sample is at hand in the same loop, whichever rate
// the loop runs at, so a blend needs no copy and no separate delay.
template <typename Shape>
void shapeSamples (float* samples, size_t count, const SaturationParams& p, Shape shape) noexcept
{
    // Copied into locals because stores through `samples` (float*) could alias p's float fields,
    // which would otherwise force a reload of each field on every pass.
    const auto drive = p.drive, bias = p.bias, postGain = p.postGain;
    // With centred on, an input of 0 gives 0. For example, tanh with bias 0.5 gives rest =
    // tanh(0.5), and a silent sample then yields (tanh(0.5) - rest) * postGain = 0.
    const auto rest = p.centred ? shape (bias) : 0.0f;

    for (size_t i = 0; i < count; ++i)
        samples[i] = (shape (samples[i] * drive + bias) - rest) * postGain;
}

template <typename Shape>
void shapeAndBlendSamples (float* samples, size_t count, const SaturationParams& p, Shape shape) noexcept
{
    const auto drive = p.drive, bias = p.bias, postGain = p.postGain, mix = p.mix;
    const auto rest = p.centred ? shape (bias) : 0.0f;
    // With mix 0.5, each sample becomes half the dry input plus half the shaped one. This loop is
    // reached only when mix is below 0.999.
    const auto dryShare = 1.0f - mix;

    for (size_t i = 0; i < count; ++i)
    {
        // Read before the in-place store overwrites it, so the dry value needs no copy.
        const auto dry = samples[i];
        samples[i] = dryShare * dry + mix * ((shape (dry * drive + bias) - rest) * postGain);
    }
}

template <typename Loop>
void withCurve (SaturationCurve curve, Loop&& loop) noexcept
{
    // Each case passes a callable of a different type, so `loop` is instantiated with the shape
    // inlined. Out-of-range values cast into the enum fall to the default case.
    switch (curve)
    {
        case SaturationCurve::rational:
        case SaturationCurve::rationalAlias:     loop (SaturationCurves::rationalClip); break;
        case SaturationCurve::hyperbolicTangent: loop (SaturationCurves::tanh); break;
        case SaturationCurve::cubic:             loop (SaturationCurves::cubicClip); break;
        case SaturationCurve::linear:
        // Linear still applies drive, bias, rest and post gain. With centred on, rest equals bias,
        // so the output is sample * drive * postGain.
        default:                                 loop ([] (float u) noexcept { return u; }); break;
    }
}

// While the settings move: each sample's drive, post gain and blend on a straight line between
// the step's ends. Branch-free and counted in ints, as the steady loops, so that it vectorises.
template <typename Shape>
void shapeAlongRamp (float* samples, int count, const SaturationParams& from, const SaturationParams& to,
                     int first, float perSample, Shape shape) noexcept
{
    // Rest, bias and centred are taken from `to` alone, so they change at the first ramped sample
    // instead of moving along the line.
    const auto rest = to.centred ? shape (to.bias) : 0.0f;
    const auto bias = to.bias;
    const auto drive = from.drive, driveSlope = to.drive - from.drive;
    const auto postGain = from.postGain, postGainSlope = to.postGain - from.postGain;

    // If either end is below 0.999, the blend runs for the whole ramp. A ramp from 1.0 to 0.5
    // therefore starts at wet 1.0 and falls linearly to 0.5.
    if (from.mix < 0.999f || to.mix < 0.999f)
    {
        const auto mix = from.mix, mixSlope = to.mix - from.mix;
        for (int i = 0; i < count; ++i)
        {
            // For example, with a step of 64 and offset 16 at base rate, first is 16 and perSample
            // is 1/64. The first sample then gets t = 0.25, so its drive is from.drive + 0.25 *
            // (to.drive - from.drive).
            const auto t = static_cast<float> (first + i) * perSample;
            const auto dry = samples[i];
            const auto wet = mix + mixSlope * t;
            const auto shaped = (shape (dry * (drive + driveSlope * t) + bias) - rest) * (postGain + postGainSlope * t);
            // The moving wet share weights the dry sample as well, so the dry and wet shares
            // always sum to 1.
            samples[i] = (1.0f - wet) * dry + wet * shaped;
        }
        return;
    }

    // Both ends are at 0.999 or above, so the dry share is dropped entirely, as in shapeSamples.
    for (int i = 0; i < count; ++i)
    {
        const auto t = static_cast<float> (first + i) * perSample;
        samples[i] = (shape (samples[i] * (drive + driveSlope * t) + bias) - rest) * (postGain + postGainSlope * t);
    }
}

// The same threshold that shapeAlongRamp tests on each end of a ramp.
inline bool blendIsActive (const SaturationParams& p) noexcept { return p.mix < 0.999f; }

// `channels` may be fewer than the block holds. The oversampled path passes only the shaped lanes,
// which leaves companion lanes unshaped.
inline void shapeChannels (juce::dsp::AudioBlock<float>& block, size_t channels, const SaturationParams& p) noexcept
{
    const auto count = block.getNumSamples();
    const auto blend = blendIsActive (p);

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* samples = block.getChannelPointer (ch);

        // The blend choice is made once per block and the curve once per channel, so neither is a
        // branch inside the sample loop.
        if (blend)
            withCurve (p.curve, [&] (auto shape) { shapeAndBlendSamples (samples, count, p, shape); });
        else
            withCurve (p.curve, [&] (auto shape) { shapeSamples (samples, count, p, shape); });
    }
}

// Templated on the ramp type because Ramp is nested inside the class template. The curve comes
// from `to`.
template <typename Ramp>
void shapeChannelsAlong (juce::dsp::AudioBlock<float>& block, size_t channels, const Ramp& ramp) noexcept
{
    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* samples = block.getChannelPointer (ch);
        withCurve (ramp.to.curve, [&] (auto shape)
        {
            // `first` counts from the block's own first sample, so the ramp position is the same
            // for every channel.
            shapeAlongRamp (samples, static_cast<int> (block.getNumSamples()), ramp.from, ramp.to, ramp.first, ramp.perSample, shape);
        });
    }
}

// Shaped channels and as many companions: four lanes of the oversampler.
constexpr size_t maxChannels = 4;
} // namespace SaturationDetail

template <typename Parts>
void BasicSaturationEngine<Parts>::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Clamped to 1..2, so a spec with 0 channels gives 1 and one with 6 gives 2. In the
    // oversampled path only this many channels are shaped, whereas at base rate every channel of
    // the block is.
    numChannels = static_cast<int> (juce::jlimit<size_t> (1, SaturationDetail::maxChannels / 2, spec.numChannels));
    // At least 1, so once prepared the slicing loop always advances. Before prepare() it stays 0,
    // and process() then takes the whole block in one call.
    maxBlockSize = juce::jmax<size_t> (1, spec.maximumBlockSize);

    // Twice the channels: the second half carries a companion signal through the same filters.
    oversampler.prepare (2 * numChannels, static_cast<int> (maxBlockSize));
    // Gates isOversampling() and reset(), since the oversampler is only usable once sized.
    prepared = true;
}

template <typename Parts>
void BasicSaturationEngine<Parts>::reset() noexcept
{
    // Before prepare() there is nothing to clear.
    if (prepared)
        oversampler.reset();
}

template <typename Parts>
void BasicSaturationEngine<Parts>::setOversamplingEnabled (bool shouldOversample) noexcept
{
    // Only stored. It takes effect at the next slice, and getLatencyInSamples() follows it.
    oversamplingEnabled = shouldOversample;
}

// Being enabled is not enough on its own: the oversampler must also have been sized by prepare().
template <typename Parts>
bool BasicSaturationEngine<Parts>::isOversampling() const noexcept { return oversamplingEnabled && prepared; }

template <typename Parts>
float BasicSaturationEngine<Parts>::getLatencyInSamples() const noexcept
{
    // Fractional, as the oversampler reports it.
    return isOversampling() ? oversampler.getLatencyInSamples() : 0.0f;
}

template <typename Parts>
void BasicSaturationEngine<Parts>::process (juce::dsp::AudioBlock<float>& block, const Params& params) noexcept
{
    const auto total = block.getNumSamples();
    const auto slice = maxBlockSize;

    // For example, with maxBlockSize 512 a block of 1200 samples is shaped in slices of 512, 512
    // and 176.
    if (slice == 0 || total <= slice)
    {
        processSlice (block, nullptr, params);
        return;
    }

    for (size_t start = 0; start < total; start += slice)
    {
        // The sub-block views the same samples, so shaping the slice shapes the caller's block.
        auto part = block.getSubBlock (start, juce::jmin (slice, total - start));
        processSlice (part, nullptr, params);
    }
}

template <typename Parts>
void BasicSaturationEngine<Parts>::process (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& companion,
                                           const Params& params) noexcept
{
    // Checked only in debug builds, and each slice below assumes it holds.
    jassert (companion.getNumSamples() == block.getNumSamples());
    const auto total = block.getNumSamples();
    const auto slice = maxBlockSize;

    if (slice == 0 || total <= slice)
    {
        processSlice (block, &companion, params);
        return;
    }

    for (size_t start = 0; start < total; start += slice)
    {
        const auto length = juce::jmin (slice, total - start);
        auto part = block.getSubBlock (start, length);
        // Sliced at the same offsets as the block, so each companion slice passes through the
        // filters alongside its block slice.
        auto companionPart = companion.getSubBlock (start, length);
        processSlice (part, &companionPart, params);
    }
}

template <typename Parts>
void BasicSaturationEngine<Parts>::process (juce::dsp::AudioBlock<float>& block, const Params& from, const Params& to,
                                           int offset, int stepSamples) noexcept
{
    // A part of one step is never longer than the step, so no slicing is needed.
    jassert (block.getNumSamples() <= static_cast<size_t> (stepSamples) && static_cast<size_t> (stepSamples) <= maxBlockSize);
    // Shaping runs at four times the rate when oversampling, so the ramp position is counted in
    // upsampled samples.
    const auto factor = isOversampling() ? 4 : 1;
    // For example, offset 10 in a step of 32 becomes first 40 with perSample 1/128 when
    // oversampling, which still gives t = 10/32 at the first sample.
    const Ramp ramp { from, to, offset * factor, 1.0f / static_cast<float> (stepSamples * factor) };
    // There is no slicing here: the block must fit both in one step and in the prepared size. When
    // a ramp is given, the steady params go unused downstream.
    processSlice (block, nullptr, to, &ramp);
}

template <typename Parts>
void BasicSaturationEngine<Parts>::process (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& companion,
                                           const Params& from, const Params& to, int offset, int stepSamples) noexcept
{
    jassert (companion.getNumSamples() == block.getNumSamples());
    jassert (block.getNumSamples() <= static_cast<size_t> (stepSamples) && static_cast<size_t> (stepSamples) <= maxBlockSize);
    const auto factor = isOversampling() ? 4 : 1;
    // The same ramp as the single-block form, with the companion carried through the filters
    // unshaped.
    const Ramp ramp { from, to, offset * factor, 1.0f / static_cast<float> (stepSamples * factor) };
    processSlice (block, &companion, to, &ramp);
}

template <typename Parts>
void BasicSaturationEngine<Parts>::processSlice (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>* companion,
                                                const Params& params, const Ramp* ramp) noexcept
{
    // Empty blocks return before the oversampler is touched, so its state does not advance.
    if (block.getNumChannels() == 0 || block.getNumSamples() == 0)
        return;

    // Oversampling is tested first, and the ramp or the steady settings are then applied inside
    // whichever path is taken.
    if (isOversampling())
        processOversampled (block, companion, params, ramp);
    else if (ramp != nullptr)
        SaturationDetail::shapeChannelsAlong (block, block.getNumChannels(), *ramp);
    else
        SaturationDetail::shapeChannels (block, block.getNumChannels(), params);
}

template <typename Parts>
void BasicSaturationEngine<Parts>::processOversampled (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>* companion,
                                                      const Params& params, const Ramp* ramp) noexcept
{
    // Block channels take the first lanes and companions follow. In stereo with a companion, lanes
    // 0 and 1 are shaped and lanes 2 and 3 are carried, filling the 2 * numChannels lanes
    // prepared.
    const auto shaped = juce::jmin (block.getNumChannels(), static_cast<size_t> (numChannels));
    // Kept no larger than `shaped`, so the total never exceeds maxChannels.
    const auto carried = companion != nullptr ? juce::jmin (companion->getNumChannels(), shaped) : size_t { 0 };

    // Slots beyond `count` stay null.
    float* channels[SaturationDetail::maxChannels] {};
    for (size_t ch = 0; ch < shaped; ++ch)
        channels[ch] = block.getChannelPointer (ch);
    for (size_t ch = 0; ch < carried; ++ch)
        channels[shaped + ch] = companion->getChannelPointer (ch);

    const auto count = static_cast<int> (shaped + carried);
    const auto n = static_cast<int> (block.getNumSamples());
    // Every lane is upsampled, but only the first `shaped` are shaped below, so companions pass
    // through the same filters unchanged.
    auto upsampled = oversampler.processUp (channels, count, n);
    if (ramp != nullptr)
        SaturationDetail::shapeChannelsAlong (upsampled, shaped, *ramp);
    else
        SaturationDetail::shapeChannels (upsampled, shaped, params);
    // Downsamples every lane back through the same pointers, so both the block and the companion
    // receive their results.
    oversampler.processDown (channels, count, n);
}
