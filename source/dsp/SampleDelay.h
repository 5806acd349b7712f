#pragma once

#include <juce_dsp/juce_dsp.h>

// Delays every channel by a whole number of samples (0 to maxDelay), for the dry path that must
// stay in time with the processed one. Audio thread only, after prepare().
class SampleDelay
{
public:
    static constexpr int maxDelay = 63;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Writes `input` into the line and `output` (same size) with the input `delay` samples late.
    void process (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output,
                  int delay) noexcept;

private:
    static constexpr int length = maxDelay + 1;   // a power of two, so the index wraps by a mask
    juce::AudioBuffer<float> line;
    int writeIndex = 0;
};
