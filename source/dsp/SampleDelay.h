#pragma once

#include <juce_dsp/juce_dsp.h>

// Delays every channel by a whole number of samples, for a path that must stay in time with
// another one. A change of delay fades from the old tap to the new one, so the jump in time
// does not click. Audio thread only, after prepare().
class SampleDelay
{
public:
    // Room for delays of 0 to maxDelay samples; a change of delay fades over fadeSamples.
    void prepare (const juce::dsp::ProcessSpec& spec, int maxDelay, int fadeSamples);
    void reset() noexcept;

    int getMaximumDelay() const noexcept { return longest; }

    // Writes `input` into the line and `output` (same size, or the same block) with the input
    // `delay` samples late.
    void process (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output,
                  int delay) noexcept;

private:
    void copyIntoRing (const float* samples, float* ring, int from, int count) const noexcept;
    void copyFromRing (const float* ring, int from, float* samples, int count) const noexcept;
    void mixOldTap (const float* ring, int from, float* samples, int count) const noexcept;

    juce::AudioBuffer<float> line;   // a power of two long, so the index wraps by a mask
    int mask = 0;
    int longest = 0;
    int writeIndex = 0;
    int currentDelay = 0, previousDelay = 0;
    int fadeLength = 1, fadeLeft = 0;
    bool started = false;
};
