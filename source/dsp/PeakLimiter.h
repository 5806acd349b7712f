#pragma once

#include <juce_dsp/juce_dsp.h>

// A peak limiter that leaves everything below its threshold exactly as it is: the gain drops at
// once to hold a peak at the threshold and recovers with the release time, the same gain on
// every channel so the stereo image stays put. No make-up gain, no lookahead, no latency.
// Release follows the framework's ballistics convention (coefficient exp(-2 pi 1000 / (ms fs))).
class PeakLimiter
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept { gain = 1.0f; }

    void setThreshold (float decibels) noexcept;
    void setRelease (float milliseconds) noexcept;

    // In place; the output never leaves [-threshold, threshold].
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

private:
    void updateRelease() noexcept;
    static float peakOf (const juce::dsp::AudioBlock<float>& block) noexcept;

    double sampleRate = 44100.0;
    float threshold = 1.0f;
    float releaseMs = 50.0f;
    float releaseCoefficient = 0.0f;
    float gain = 1.0f;
};
