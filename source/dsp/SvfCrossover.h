#pragma once

#include "dsp/StereoSvf.h"

#include <juce_dsp/juce_dsp.h>

// Splits a mono or stereo signal into a low band (two state-variable low-passes in series) and
// a high band (two high-passes in series) at one cutoff, exactly as four separate StereoSvf
// filters (or the framework's) would: the first low-pass and the first high-pass see the same
// input with the same constants, so they share one recursion and differ only in which output
// they take; the second stages of both bands run side by side in SIMD lanes. Bit-identical per
// channel to the four filters run one after another. Resonance 1/sqrt(2).
//
// No latency. prepare() on the preparing thread; the rest on the audio thread, allocation-free.
class SvfCrossover
{
public:
    SvfCrossover() noexcept { setCutoffFrequency (1000.0f); }

    void prepare (double newSampleRate) noexcept;
    // Flushing tiny states after every block, as the framework does, makes the output depend on
    // where blocks end; the flavour stage turns it off and runs with denormals flushed instead.
    void setFlushAfterEachBlock (bool shouldFlush) noexcept { flushAfterEachBlock = shouldFlush; }
    void reset() noexcept;

    // 0 < hz < fs / 2.
    void setCutoffFrequency (float hz) noexcept;

    // Leaves the high band in `block` and writes the low band to `low` (same size as `block`).
    void process (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& low) noexcept;

private:
    bool flushAfterEachBlock = true;
    template <int Channels> void run (float* const* high, float* const* low, int numSamples) noexcept;

    StereoSvf design;   // forms the constants the framework's way
    // Lanes: channel 0 and 1 of the low band, then of the high band.
    float firstS1[4] {}, firstS2[4] {}, secondS1[4] {}, secondS2[4] {};
};
