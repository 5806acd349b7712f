#include "dsp/FastCompressor.h"

#include "dsp/Float4.h"
#include "dsp/GainMath.h"

void FastCompressor::prepare (double newSampleRate, int maximumBlockSize)
{
    jassert (newSampleRate > 0.0 && maximumBlockSize > 0);
    sampleRate = newSampleRate;
    expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    maxBlockSize = juce::jmax (1, maximumBlockSize);
    envelopes.assign (static_cast<size_t> (maxChannels * maxBlockSize), 0.0f);
    update();
    reset();
}

void FastCompressor::reset() noexcept
{
    for (auto& state : envelopeState)
        state = 0.0f;
}

void FastCompressor::setThreshold (float dB) noexcept { thresholddB = dB; update(); }
void FastCompressor::setAttack (float ms) noexcept { attackTime = ms; update(); }
void FastCompressor::setRelease (float ms) noexcept { releaseTime = ms; update(); }

void FastCompressor::setRatio (float newRatio) noexcept
{
    jassert (newRatio >= 1.0f);
    ratio = newRatio;
    update();
}

// The framework's constants, in its precision.
void FastCompressor::update() noexcept
{
    threshold = juce::Decibels::decibelsToGain (thresholddB, -200.0f);
    thresholdInverse = 1.0f / threshold;
    ratioInverse = 1.0f / ratio;
    attackConstant = smoothingConstant (attackTime);
    releaseConstant = smoothingConstant (releaseTime);
}

float FastCompressor::smoothingConstant (float timeMs) const noexcept
{
    return timeMs < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (expFactor / timeMs));
}

void FastCompressor::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    float* channels[maxChannels] {};
    const auto numChannels = static_cast<int> (juce::jmin<size_t> (block.getNumChannels(), maxChannels));

    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = block.getChannelPointer (static_cast<size_t> (ch));

    process (channels, numChannels, static_cast<int> (block.getNumSamples()));
}

// Envelopes first (a recursion per channel, both channels in one loop), then the gains over
// the whole slice, where nothing depends on the previous sample.
void FastCompressor::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    jassert (numChannels >= 0 && numChannels <= maxChannels && maxBlockSize > 0);
    numChannels = juce::jmin (numChannels, maxChannels);

    for (int offset = 0; offset < numSamples && maxBlockSize > 0; offset += maxBlockSize)
    {
        const auto count = juce::jmin (maxBlockSize, numSamples - offset);

        if (numChannels == 1)
            followEnvelopes<1> (channels, offset, count);
        else if (numChannels == 2)
            followEnvelopes<2> (channels, offset, count);

        for (int ch = 0; ch < numChannels; ++ch)
            applyGain (channels[ch] + offset, envelopes.data() + ch * maxBlockSize, count);
    }
}

// Both channels' envelopes side by side in SIMD lanes. Both candidates are computed and one is
// kept, so the recursion does not wait for the comparison (nor mispredict a branch on it); each
// is the framework's arithmetic for its constant.
template <int Channels>
void FastCompressor::followEnvelopes (float* const* channels, int offset, int numSamples) noexcept
{
    const float* left = channels[0] + offset;
    const float* right = channels[Channels > 1 ? 1 : 0] + offset;
    float* envLeft = envelopes.data();
    float* envRight = envelopes.data() + maxBlockSize;

    auto y = Float4::make (envelopeState[0], envelopeState[1], 0.0f, 0.0f);
    const auto attack = Float4::broadcast (attackConstant), release = Float4::broadcast (releaseConstant);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = Float4::abs (Float4::make (left[i], Channels > 1 ? right[i] : 0.0f, 0.0f, 0.0f));
        const auto difference = y - x;
        y = Float4::selectIfGreater (x, y, x + attack * difference, x + release * difference);

        alignas (16) float lanes[4];
        y.store (lanes);
        envLeft[i] = lanes[0];
        if (Channels > 1)
            envRight[i] = lanes[1];
    }

    // The framework's compressor never flushes its envelope, so neither do we.
    envelopeState[0] = y.get (0);
    envelopeState[1] = Channels > 1 ? y.get (1) : envelopeState[1];
}

void FastCompressor::applyGain (float* samples, const float* envelope, int numSamples) const noexcept
{
    const auto limit = threshold, scale = thresholdInverse, exponent = ratioInverse - 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto env = envelope[i];
        const auto gain = GainMath::exp2 (exponent * GainMath::log2 (env * scale));
        samples[i] *= env < limit ? 1.0f : gain;
    }
}
