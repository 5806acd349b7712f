#pragma once

#include <juce_dsp/juce_dsp.h>

// The topology-preserving state-variable filter of juce::dsp::StateVariableTPTFilter<float>
// (same coefficient formulas, same operations in the same order, same flush of tiny states
// after each block), with both channels' recursions in one loop so that they overlap.
// Output is bit-identical to the framework's filter per channel.
//
// Cutoff in Hz (0 < fc < fs / 2), resonance > 0 (1/sqrt(2) is a plain 12 dB/octave response).
// No latency. prepare() on the preparing thread; setters and process() on the audio thread,
// allocation-free.
class StereoSvf
{
public:
    enum class Type { lowpass, bandpass, highpass };
    static constexpr int maxChannels = 2;

    StereoSvf() noexcept { update(); }

    void prepare (double newSampleRate) noexcept;
    // Flushing tiny states after every block, as the framework does, makes the output depend on
    // where blocks end; the flavour stage turns it off and runs with denormals flushed instead.
    void setFlushAfterEachBlock (bool shouldFlush) noexcept { flushAfterEachBlock = shouldFlush; }
    void reset() noexcept;

    void setType (Type newType) noexcept { type = newType; }
    void setCutoffFrequency (float hz) noexcept;
    void setResonance (float newResonance) noexcept;

    Type getType() const noexcept { return type; }

    // The recursion's constants as the framework forms them, for parts that run the same
    // filter in their own loop.
    struct Coefficients { float g, h, R2; };
    Coefficients getCoefficients() const noexcept { return { g, h, R2 }; }
    static Coefficients design (float cutoff, float resonance, double sampleRate) noexcept;
    // The same cutoff at another resonance, formed as design() forms it.
    static Coefficients withResonance (const Coefficients& c, float resonance) noexcept;

    // The constants a straight line from `from` (t = 0) to `to` (t = 1) gives, for a filter whose
    // settings move within a block: g and R2 move along it, h is formed from them.
    static Coefficients along (const Coefficients& from, const Coefficients& to, float t) noexcept
    {
        const auto gt = from.g + (to.g - from.g) * t, R2t = from.R2 + (to.R2 - from.R2) * t;
        return { gt, 1.0f / (1.0f + R2t * gt + gt * gt), R2t };
    }
    float getCutoffFrequency() const noexcept { return cutoff; }
    double getSampleRate() const noexcept { return sampleRate; }

    // One sample of one channel (0 or 1), for loops that interleave this filter with other
    // work; such a loop calls snapToZero() after its block, as process() does itself.
    float processSample (int channel, float x) noexcept { return processSample (channel, x, { g, h, R2 }); }

    // As above with the constants given, for a filter whose settings move sample by sample.
    float processSample (int channel, float x, const Coefficients& c) noexcept
    {
        auto& state1 = s1[channel];
        auto& state2 = s2[channel];
        const auto yHP = c.h * (x - state1 * (c.g + c.R2) - state2);

        const auto yBP = yHP * c.g + state1;
        state1 = yHP * c.g + yBP;

        const auto yLP = yBP * c.g + state2;
        state2 = yBP * c.g + yLP;

        return type == Type::highpass ? yHP : (type == Type::bandpass ? yBP : yLP);
    }

    // Flushes tiny states to zero, as the framework does after every block.
    void snapToZero() noexcept;

    // Filters numSamples samples of 1 or 2 channels in place.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

private:
    bool flushAfterEachBlock = true;
    void update() noexcept;
    template <Type FilterType, int Channels> void run (float* const* channels, int numSamples) noexcept;

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    float s1[maxChannels] {}, s2[maxChannels] {};
    double sampleRate = 44100.0;
    Type type = Type::lowpass;
    float cutoff = 1000.0f;
    float resonance = static_cast<float> (1.0 / std::sqrt (2.0));
};
