#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// The second-order transposed-direct-form-II section of juce::dsp::IIR::Filter<float> (same
// operations in the same order, same flush of tiny states after each block), both channels'
// recursions in one loop so that they overlap. Output is bit-identical per channel to a
// framework filter (or a ProcessorDuplicator of them) holding the same coefficients.
//
// No latency. Coefficients may change between blocks; the history is kept. Audio thread,
// allocation-free.
class StereoBiquad
{
public:
    static constexpr int maxChannels = 2;

    // Flushing tiny states after every block, as the framework does, makes the output depend on
    // where blocks end; the flavour stage turns it off and runs with denormals flushed instead.
    void setFlushAfterEachBlock (bool shouldFlush) noexcept { flushAfterEachBlock = shouldFlush; }
    void reset() noexcept;

    // b0, b1, b2, a0, a1, a2, as the framework's ArrayCoefficients<float>::make* functions return
    // them; divided by a0 the way the framework's coefficient objects do it. Starts as a pass.
    void setCoefficients (const std::array<float, 6>& coefficients) noexcept;

    // The constants divided by a0, as the recursion takes them.
    struct Section
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };
    static Section normalise (const std::array<float, 6>& coefficients) noexcept;
    void setSection (const Section& s) noexcept
    {
        b0 = s.b0;
        b1 = s.b1;
        b2 = s.b2;
        a1 = s.a1;
        a2 = s.a2;
    }

    // The constants a straight line from `from` (t = 0) to `to` (t = 1) gives.
    static Section along (const Section& from, const Section& to, float t) noexcept
    {
        return { from.b0 + (to.b0 - from.b0) * t, from.b1 + (to.b1 - from.b1) * t, from.b2 + (to.b2 - from.b2) * t,
                 from.a1 + (to.a1 - from.a1) * t, from.a2 + (to.a2 - from.a2) * t };
    }

    // Filters numSamples samples of 1 or 2 channels in place.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

private:
    bool flushAfterEachBlock = true;
    template <size_t> friend class StereoBiquadChain;
    template <int Channels> void run (float* const* channels, int numSamples) noexcept;

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float state1[maxChannels] {}, state2[maxChannels] {};
};
