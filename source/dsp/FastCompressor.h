#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The compressor of juce::dsp::Compressor<float>, stereo-linked: a peak envelope with separate
// attack and release (the framework's BallisticsFilter) on the louder of the two channels, and
// above the threshold one gain of (env / threshold)^(1/ratio - 1) for both, so a hit never pulls
// a panned source towards the centre. The envelope is the framework's arithmetic to the bit; the
// power is taken as 2^(k log2 x) with polynomial log2 and exp2 over the whole block, which
// vectorises, instead of one powf per sample. Output is within 1e-6 relative of the framework's
// parts run the same way (see the tests).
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

    // Compresses numSamples samples of 1 or 2 channels in place, one envelope and one gain
    // for both.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

    // The static curve: unity below `threshold`, (envelope / threshold)^exponent above it.
    struct Curve
    {
        float threshold, thresholdInverse, exponent;
    };
    static Curve curveFor (float thresholdDb, float ratio) noexcept;

    // As process() while the curve moves: sample i of the block, the `offset`-th of a step of
    // `stepSamples`, takes the curve a straight line from `from` at the step's first sample to
    // `to` at the next step's gives. The threshold and ratio set before stay as they were.
    void process (juce::dsp::AudioBlock<float>& block, const Curve& from, const Curve& to, int offset, int stepSamples) noexcept;

private:
    void update() noexcept;
    float smoothingConstant (float timeMs) const noexcept;
    template <int Channels> void followEnvelope (float* const* channels, int offset, int numSamples) noexcept;
    template <typename GainsFor> void compress (float* const* channels, int numChannels, int numSamples, GainsFor&& gainsFor) noexcept;
    void computeGains (int numSamples) noexcept;
    void computeGainsAlong (int numSamples, const Curve& from, const Curve& to, int offset, float perSample) noexcept;

    float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f;
    float attackConstant = 0.0f, releaseConstant = 0.0f;
    float envelopeState = 0.0f;
    std::vector<float> envelope;  // maxBlockSize: the envelope, then the gains
    int maxBlockSize = 0;

    double sampleRate = 44100.0;
    double expFactor = -0.142;  // the framework's value before its first prepare
    float thresholddB = 0.0f, ratio = 1.0f, attackTime = 1.0f, releaseTime = 100.0f;
};
