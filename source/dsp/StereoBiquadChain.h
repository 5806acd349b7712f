#pragma once

#include "dsp/StereoBiquad.h"

#include <array>

// N biquad sections in series run in one loop, each sample through every section in turn, so
// the sections' recursions overlap instead of each waiting out its own pass over the block.
// Every section does exactly what a StereoBiquad does (and flushes its tiny states after the
// block as it would), so the output is bit-identical to N StereoBiquads run one after another.
//
// No latency. Coefficients may change between blocks; the history is kept. Audio thread,
// allocation-free. Starts as N passes.
template <size_t N>
class StereoBiquadChain
{
public:
    // Flushing tiny states after every block, as the framework does, makes the output depend on
    // where blocks end; the flavour stage turns it off and runs with denormals flushed instead.
    void setFlushAfterEachBlock (bool shouldFlush) noexcept { flushAfterEachBlock = shouldFlush; }
    void reset() noexcept
    {
        for (auto& section : sections)
            section.reset();
    }

    // As StereoBiquad::setCoefficients, for section 0 .. N-1 in processing order.
    void setCoefficients (size_t section, const std::array<float, 6>& coefficients) noexcept
    {
        sections[section].setCoefficients (coefficients);
    }

    using Sections = std::array<StereoBiquad::Section, N>;

    // All sections' constants at once, already divided by a0.
    void setSections (const Sections& constants) noexcept
    {
        for (size_t n = 0; n < N; ++n)
            sections[n].setSection (constants[n]);
    }

    // Filters 1 or 2 channels in place.
    void process (juce::dsp::AudioBlock<float>& block) noexcept { run (block, nullptr); }

    // As process() while the sections' settings move: sample i of the block, the `offset`-th of
    // a step of `stepSamples`, takes the constants a straight line from `from` at the step's
    // first sample to `to` at the next step's gives. The constants set before stay as they were.
    void process (juce::dsp::AudioBlock<float>& block, const Sections& from, const Sections& to, int offset, int stepSamples) noexcept
    {
        const Ramp ramp { from, to, offset, 1.0f / static_cast<float> (stepSamples) };
        run (block, &ramp);
    }

private:
    struct Ramp
    {
        const Sections& from;
        const Sections& to;
        int offset;
        float perSample;
    };

    bool flushAfterEachBlock = true;

    void run (juce::dsp::AudioBlock<float>& block, const Ramp* ramp) noexcept
    {
        const auto numSamples = static_cast<int> (block.getNumSamples());
        auto* left = block.getChannelPointer (0);
        auto* right = block.getNumChannels() >= 2 ? block.getChannelPointer (1) : nullptr;

        if (block.getNumChannels() == 1)
            ramp != nullptr ? run<1, true> (left, right, numSamples, ramp) : run<1, false> (left, right, numSamples, ramp);
        else if (block.getNumChannels() >= 2)
            ramp != nullptr ? run<2, true> (left, right, numSamples, ramp) : run<2, false> (left, right, numSamples, ramp);
    }

    // Ramped: each sample's constants from the straight line, worked out before the sections
    // run on it; otherwise the constants held in the sections throughout.
    template <int Channels, bool Ramped>
    void run (float* left, float* right, int numSamples, const Ramp* ramp) noexcept
    {
        // The sections' constants and states, copied out so that they live in registers.
        float b0[N], b1[N], b2[N], a1[N], a2[N], v1[N][2], v2[N][2];

        for (size_t n = 0; n < N; ++n)
        {
            const auto& s = sections[n];
            b0[n] = s.b0; b1[n] = s.b1; b2[n] = s.b2; a1[n] = s.a1; a2[n] = s.a2;
            for (int ch = 0; ch < 2; ++ch)
            {
                v1[n][ch] = s.state1[ch];
                v2[n][ch] = s.state2[ch];
            }
        }

        float* data[2] = { left, Channels > 1 ? right : left };

        for (int i = 0; i < numSamples; ++i)
        {
            if constexpr (Ramped)
            {
                const auto t = static_cast<float> (ramp->offset + i) * ramp->perSample;
                for (size_t n = 0; n < N; ++n)
                {
                    const auto c = StereoBiquad::along (ramp->from[n], ramp->to[n], t);
                    b0[n] = c.b0; b1[n] = c.b1; b2[n] = c.b2; a1[n] = c.a1; a2[n] = c.a2;
                }
            }

            for (int ch = 0; ch < Channels; ++ch)
            {
                auto x = data[ch][i];

                for (size_t n = 0; n < N; ++n)
                {
                    const auto output = (x * b0[n]) + v1[n][ch];
                    v1[n][ch] = (x * b1[n]) - (output * a1[n]) + v2[n][ch];
                    v2[n][ch] = (x * b2[n]) - (output * a2[n]);
                    x = output;
                }

                data[ch][i] = x;
            }
        }

        for (size_t n = 0; n < N; ++n)
            for (int ch = 0; ch < Channels; ++ch)
            {
                if (flushAfterEachBlock)
                {
                    juce::dsp::util::snapToZero (v1[n][ch]);
                    juce::dsp::util::snapToZero (v2[n][ch]);
                }
                sections[n].state1[ch] = v1[n][ch];
                sections[n].state2[ch] = v2[n][ch];
            }
    }

    StereoBiquad sections[N];
};
