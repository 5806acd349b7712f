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

    // Filters 1 or 2 channels in place.
    void process (juce::dsp::AudioBlock<float>& block) noexcept
    {
        const auto numSamples = static_cast<int> (block.getNumSamples());

        if (block.getNumChannels() == 1)
            run<1> (block.getChannelPointer (0), nullptr, numSamples);
        else if (block.getNumChannels() >= 2)
            run<2> (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
    }

private:
    bool flushAfterEachBlock = true;
    template <int Channels>
    void run (float* left, float* right, int numSamples) noexcept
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
