/*
 * Runs a stereo-linked peak compressor in slices no longer than the prepared block size. For each
 * slice, the envelope follower writes the smoothed peak into the shared envelope buffer. A gain
 * computer then overwrites those values in place with gains, and each channel is multiplied by
 * them. The fixed path uses the stored threshold and ratio, while the gliding path interpolates
 * two Curve values per sample from the position within a step. prepare() must come first, since it
 * sizes the buffer and sets the time base for the attack and release constants.
 */
#include "dsp/FastCompressor.h"

#include "dsp/GainMath.h"

void FastCompressor::prepare (double newSampleRate, int maximumBlockSize)
{
    jassert (newSampleRate > 0.0 && maximumBlockSize > 0);
    sampleRate = newSampleRate;
    // exp(expFactor / ms) is the one-pole coefficient: at 48 kHz expFactor is about -0.1309, so a
    // 10 ms time gives exp(-0.01309), about 0.987.
    expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    maxBlockSize = juce::jmax (1, maximumBlockSize);
    envelope.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    // The constants must be recomputed for the new expFactor here, since setAttack and setRelease
    // skip an unchanged time.
    update();
    reset();
}

void FastCompressor::reset() noexcept
{
    envelopeState = 0.0f;
}

// Each setter works out only what it changes: a flavour sets all four every block, and every
// step of a fizz glide.
void FastCompressor::setThreshold (float dB) noexcept
{
    thresholddB = dB;
    // 0 dB gives 1 and -6 dB about 0.501; the inverse is kept so the gain computer multiplies
    // instead of dividing.
    threshold = juce::Decibels::decibelsToGain (thresholddB, -200.0f);
    thresholdInverse = 1.0f / threshold;
}

void FastCompressor::setRatio (float newRatio) noexcept
{
    jassert (newRatio >= 1.0f);
    ratio = newRatio;
    ratioInverse = 1.0f / ratio;
}

void FastCompressor::setAttack (float ms) noexcept
{
    // Two less-than tests stand for "differs", so the exp runs only when the time changes, however
    // often a flavour calls this; the time is stored before the constant is derived from it.
    if (ms < attackTime || attackTime < ms)
        attackConstant = smoothingConstant (attackTime = ms);
}

void FastCompressor::setRelease (float ms) noexcept
{
    if (ms < releaseTime || releaseTime < ms)
        releaseConstant = smoothingConstant (releaseTime = ms);
}

// The framework's constants, in its precision.
void FastCompressor::update() noexcept
{
    setThreshold (thresholddB);
    setRatio (ratio);
    // Assigned directly, not through the setters, because they would see the same time and do
    // nothing.
    attackConstant = smoothingConstant (attackTime);
    releaseConstant = smoothingConstant (releaseTime);
}

FastCompressor::Curve FastCompressor::curveFor (float thresholdDb, float ratio) noexcept
{
    const auto threshold = juce::Decibels::decibelsToGain (thresholdDb, -200.0f);
    // The exponent is 1/ratio - 1: ratio 4 gives -0.75, and ratio 1 gives 0, so the gain stays 1
    // above the threshold too.
    return { threshold, 1.0f / threshold, 1.0f / ratio - 1.0f };
}

float FastCompressor::smoothingConstant (float timeMs) const noexcept
{
    // Below 1 µs the constant is 0, so the envelope takes each input peak as it is.
    return timeMs < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (expFactor / timeMs));
}

void FastCompressor::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    float* channels[maxChannels] {};
    // Channels past maxChannels are left as they are.
    const auto numChannels = static_cast<int> (juce::jmin<size_t> (block.getNumChannels(), maxChannels));

    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = block.getChannelPointer (static_cast<size_t> (ch));

    process (channels, numChannels, static_cast<int> (block.getNumSamples()));
}

// The envelope first (a recursion), then the gains over the whole slice, where nothing depends
// on the previous sample, then one multiply per channel.
void FastCompressor::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    compress (channels, numChannels, numSamples, [this] (int, int count) { computeGains (count); });
}

void FastCompressor::process (juce::dsp::AudioBlock<float>& block, const Curve& from, const Curve& to, int offset, int stepSamples) noexcept
{
    float* channels[maxChannels] {};
    const auto numChannels = static_cast<int> (juce::jmin<size_t> (block.getNumChannels(), maxChannels));
    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = block.getChannelPointer (static_cast<size_t> (ch));

    // Turns a sample's position within the step into its fraction: with 32-sample steps, 1/32 per
    // sample.
    const auto perSample = 1.0f / static_cast<float> (stepSamples);
    compress (channels, numChannels, static_cast<int> (block.getNumSamples()), [&] (int done, int count)
    {
        // offset + done keeps the step position running on across slices when the block is longer
        // than maxBlockSize.
        computeGainsAlong (count, from, to, offset + done, perSample);
    });
}

template <typename GainsFor>
void FastCompressor::compress (float* const* channels, int numChannels, int numSamples, GainsFor&& gainsFor) noexcept
{
    jassert (numChannels >= 0 && numChannels <= maxChannels && maxBlockSize > 0);
    numChannels = juce::jmin (numChannels, maxChannels);

    // Without the maxBlockSize test, an unprepared compressor would add 0 to offset and never
    // leave the loop.
    for (int offset = 0; offset < numSamples && maxBlockSize > 0; offset += maxBlockSize)
    {
        const auto count = juce::jmin (maxBlockSize, numSamples - offset);

        // With zero channels the slice is skipped, so neither the envelope state nor the samples
        // change.
        if (numChannels == 1)
            followEnvelope<1> (channels, offset, count);
        else if (numChannels == 2)
            followEnvelope<2> (channels, offset, count);
        else
            continue;

        gainsFor (offset, count);
        const auto* gains = envelope.data();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = channels[ch] + offset;
            for (int i = 0; i < count; ++i)
                samples[i] *= gains[i];
        }
    }
}

// Both candidates are computed and one is kept, so the recursion does not wait for the
// comparison (nor mispredict a branch on it); each is the framework's arithmetic for its constant.
template <int Channels>
void FastCompressor::followEnvelope (float* const* channels, int offset, int numSamples) noexcept
{
    const float* left = channels[0] + offset;
    // Mono reads channel 0 as both sides, so the max of the two is just its own magnitude.
    const float* right = channels[Channels > 1 ? 1 : 0] + offset;
    float* env = envelope.data();

    auto y = envelopeState;
    const auto attack = attackConstant, release = releaseConstant;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = Channels > 1 ? juce::jmax (std::abs (left[i]), std::abs (right[i])) : std::abs (left[i]);
        const auto difference = y - x;
        // Worked example: y 0.2 and x 0.5 with attack 0.987 gives 0.5 - 0.987 × 0.3, about 0.204,
        // a slow rise toward the peak.
        const auto attacked = x + attack * difference, released = x + release * difference;
        y = x > y ? attacked : released;
        env[i] = y;
    }

    // The framework's compressor never flushes its envelope, so neither do we.
    envelopeState = y;
}

void FastCompressor::computeGains (int numSamples) noexcept
{
    const auto limit = threshold, scale = thresholdInverse, exponent = ratioInverse - 1.0f;
    auto* values = envelope.data();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto env = values[i];
        // Computed for every sample, below the threshold too, so the loop has no branch; the
        // select on the next line then discards those values. Example: threshold 0.5, ratio 4, env
        // 1.0 gives log2 of 2 = 1, times -0.75, so the gain is about 0.595.
        const auto gain = GainMath::exp2 (exponent * GainMath::log2 (env * scale));
        values[i] = env < limit ? 1.0f : gain;
    }
}

void FastCompressor::computeGainsAlong (int numSamples, const Curve& from, const Curve& to, int offset, float perSample) noexcept
{
    auto* values = envelope.data();

    for (int i = 0; i < numSamples; ++i)
    {
        // t runs from 0 at the step's first sample towards 1 at the next step's; at offset 31 of
        // 32, t is about 0.97.
        const auto t = static_cast<float> (offset + i) * perSample;
        const auto limit = from.threshold + (to.threshold - from.threshold) * t;
        const auto scale = from.thresholdInverse + (to.thresholdInverse - from.thresholdInverse) * t;
        const auto exponent = from.exponent + (to.exponent - from.exponent) * t;
        const auto env = values[i];
        const auto gain = GainMath::exp2 (exponent * GainMath::log2 (env * scale));
        values[i] = env < limit ? 1.0f : gain;
    }
}
