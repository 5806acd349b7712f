#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The compressor of juce::dsp::Compressor<float>: a peak envelope with separate attack and
// release (its BallisticsFilter), and above the threshold a gain of (env / threshold)^(1/ratio - 1).
// The envelope is the framework's to the bit; the power is taken as 2^(k log2 x) with
// polynomial log2 and exp2 over the whole block, which vectorises, instead of one powf per
// sample. Output is within 1e-6 relative of the framework's (see the tests).
//
// Threshold in dB (above -200), ratio >= 1, attack and release in ms. No latency. prepare() on
// the preparing thread; setters and process() on the audio thread, allocation-free.
class FastCompressor
{
public:
    static constexpr int maxChannels = 2;

    FastCompressor() noexcept { update(); }

    void prepare (double newSampleRate, int maximumBlockSize);
    void reset() noexcept;

    void setThreshold (float dB) noexcept;
    void setRatio (float newRatio) noexcept;
    void setAttack (float ms) noexcept;
    void setRelease (float ms) noexcept;

    // Compresses numSamples samples of 1 or 2 channels in place; each channel has its own
    // envelope, as in the framework.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

private:
    void update() noexcept;
    float smoothingConstant (float timeMs) const noexcept;
    template <int Channels> void followEnvelopes (float* const* channels, int offset, int numSamples) noexcept;
    void applyGain (float* samples, const float* envelope, int numSamples) const noexcept;

    float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f;
    float attackConstant = 0.0f, releaseConstant = 0.0f;
    float envelopeState[maxChannels] {};
    std::vector<float> envelopes;  // maxChannels x maxBlockSize
    int maxBlockSize = 0;

    double sampleRate = 44100.0;
    double expFactor = -0.142;  // the framework's value before its first prepare
    float thresholddB = 0.0f, ratio = 1.0f, attackTime = 1.0f, releaseTime = 100.0f;
};
