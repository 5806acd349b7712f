#pragma once

#include "TestSignals.h"

#include <ebur128.h>

#include <vector>

// Loudness as ITU-R BS.1770 defines it, through libebur128 (independent of the plug-in's own
// K-weighting), and the music-like signals it is measured on.
namespace LoudnessMeasure
{
constexpr double hop = 0.01;   // momentary loudness is read every 10 ms

struct Loudness
{
    double integrated = 0.0;
    std::vector<double> momentary;   // the 400 ms window ending at each hop
};

inline Loudness of (const juce::AudioBuffer<float>& buffer, int start, int end, double sampleRate)
{
    const auto channels = buffer.getNumChannels();
    auto* meter = ebur128_init ((unsigned) channels, (unsigned long) juce::roundToInt (sampleRate), EBUR128_MODE_M | EBUR128_MODE_I);
    const auto step = juce::roundToInt (hop * sampleRate);
    std::vector<float> interleaved ((size_t) (step * channels));
    Loudness result;
    for (int at = start; at + step <= end; at += step)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < step; ++i)
                interleaved[(size_t) (i * channels + ch)] = buffer.getSample (ch, at + i);
        ebur128_add_frames_float (meter, interleaved.data(), (size_t) step);
        double m = 0.0;
        ebur128_loudness_momentary (meter, &m);
        result.momentary.push_back (m);
    }
    ebur128_loudness_global (meter, &result.integrated);
    ebur128_destroy (&meter);
    return result;
}

inline double integrated (const juce::AudioBuffer<float>& buffer, int start, int end, double sampleRate)
{
    return of (buffer, start, end, sampleRate).integrated;
}

inline void scaleTo (juce::AudioBuffer<float>& buffer, double lufs, double sampleRate)
{
    buffer.applyGain ((float) juce::Decibels::decibelsToGain (lufs - integrated (buffer, 0, buffer.getNumSamples(), sampleRate)));
}
} // namespace LoudnessMeasure
