#include "dsp/SaturationEngine.h"

#include "dsp/SaturationCurves.h"

namespace
{
// One loop per curve, chosen once per channel, so the per-sample loop holds no branch on the
// setting and stays vectorisable.
template <typename Shape>
void shapeSamples (float* samples, size_t count, const SaturationEngine::Params& p, Shape shape) noexcept
{
    const auto drive = p.drive, bias = p.bias, postGain = p.postGain;

    for (size_t i = 0; i < count; ++i)
        samples[i] = shape (samples[i] * drive + bias) * postGain;
}

// At the base rate the dry sample is still at hand, so the blend needs no copy.
template <typename Shape>
void shapeAndBlendSamples (float* samples, size_t count, const SaturationEngine::Params& p, Shape shape) noexcept
{
    const auto drive = p.drive, bias = p.bias, postGain = p.postGain, mix = p.mix;
    const auto dryShare = 1.0f - mix;

    for (size_t i = 0; i < count; ++i)
    {
        const auto dry = samples[i];
        samples[i] = dryShare * dry + mix * (shape (dry * drive + bias) * postGain);
    }
}

template <typename Loop>
void withCurve (int curve, Loop&& loop) noexcept
{
    switch (static_cast<unsigned int> (curve))
    {
        case SaturationCurves::rational:
        case SaturationCurves::rationalAlias:     loop (SaturationCurves::rationalClip); break;
        case SaturationCurves::hyperbolicTangent: loop (SaturationCurves::tanh); break;
        case SaturationCurves::cubic:             loop (SaturationCurves::cubicClip); break;
        default:                                  loop ([] (float u) noexcept { return u; }); break;
    }
}

void shapeChannels (juce::dsp::AudioBlock<float>& block, size_t channels, const SaturationEngine::Params& p,
                    bool blend) noexcept
{
    const auto count = block.getNumSamples();

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* samples = block.getChannelPointer (ch);

        if (blend)
            withCurve (p.curve, [&] (auto shape) { shapeAndBlendSamples (samples, count, p, shape); });
        else
            withCurve (p.curve, [&] (auto shape) { shapeSamples (samples, count, p, shape); });
    }
}

bool blendIsActive (const SaturationEngine::Params& p) noexcept { return p.mix < 0.999f; }
} // namespace

void SaturationEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = static_cast<int> (spec.numChannels);

    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        static_cast<size_t> (numChannels), 2,
        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing (spec.maximumBlockSize);

    dryBuffer.setSize (numChannels, static_cast<int> (spec.maximumBlockSize));
}

void SaturationEngine::setOversamplingEnabled (bool shouldOversample) noexcept
{
    oversamplingEnabled = shouldOversample;
}

float SaturationEngine::getLatencyInSamples() const noexcept
{
    return oversamplingEnabled && oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f;
}

void SaturationEngine::process (juce::dsp::AudioBlock<float>& block, const Params& params) noexcept
{
    const auto total = block.getNumSamples();
    const auto slice = static_cast<size_t> (dryBuffer.getNumSamples());

    if (slice == 0 || total <= slice)
    {
        processSlice (block, params);
        return;
    }

    for (size_t start = 0; start < total; start += slice)
    {
        auto part = block.getSubBlock (start, juce::jmin (slice, total - start));
        processSlice (part, params);
    }
}

void SaturationEngine::processSlice (juce::dsp::AudioBlock<float>& block, const Params& params) noexcept
{
    if (block.getNumChannels() == 0 || block.getNumSamples() == 0)
        return;

    if (oversamplingEnabled && oversampler != nullptr)
        processOversampled (block, params);
    else
        shapeChannels (block, block.getNumChannels(), params, blendIsActive (params));
}

void SaturationEngine::processOversampled (juce::dsp::AudioBlock<float>& block, const Params& params) noexcept
{
    const auto blend = blendIsActive (params);

    if (blend)
        captureDry (block);

    auto upsampled = oversampler->processSamplesUp (block);
    shapeChannels (upsampled, block.getNumChannels(), params, false);
    oversampler->processSamplesDown (block);

    if (blend)
        blendWithDry (block, params.mix);
}

void SaturationEngine::captureDry (const juce::dsp::AudioBlock<float>& block) noexcept
{
    juce::dsp::AudioBlock<float> (dryBuffer)
        .getSubsetChannelBlock (0, block.getNumChannels())
        .getSubBlock (0, block.getNumSamples())
        .copyFrom (block);
}

void SaturationEngine::blendWithDry (juce::dsp::AudioBlock<float>& block, float mix) noexcept
{
    const auto dryShare = 1.0f - mix;
    const auto count = block.getNumSamples();

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* shaped = block.getChannelPointer (ch);
        const auto* dry = dryBuffer.getReadPointer (static_cast<int> (ch));

        for (size_t i = 0; i < count; ++i)
            shaped[i] = dryShare * dry[i] + mix * shaped[i];
    }
}
