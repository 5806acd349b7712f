#pragma once

#include "ProcessorHost.h"

#include <vector>

// A fizz ramp written as a host's automation, and how far its output strays from what the
// plug-in gives at the steady values the ramp passes through.
namespace AutomationMeasure
{
using namespace ChainHost;

struct Ramp
{
    float from, to;       // fizz, %
    double seconds;       // 0: a single step
    int pointEvery;       // samples between the host's points
};

struct Excess
{
    double peakDb;        // the ramp's peak over the steady outputs' highest, dB
    double curvatureDb;   // its largest second difference over theirs, dB
};

// The ramp starts after this much steady sound at its first value; as long again follows its end.
constexpr double leadSeconds = 1.0;

inline juce::AudioBuffer<float> automated (const Settings& s, const juce::AudioBuffer<float>& input, const Ramp& ramp, int block = 512)
{
    auto settings = s;
    settings.fizz = ramp.from;
    Host host (settings, 48000.0, block);
    auto buffer = input;
    const auto from = juce::roundToInt (leadSeconds * host.sampleRate);
    const auto length = juce::jmax (1, juce::roundToInt (ramp.seconds * host.sampleRate));
    host.runAutomated (buffer, ParameterIDs::Filter::fizzAmount, from, from + length, ramp.pointEvery, [&] (int at)
    {
        const auto share = juce::jlimit (0.0, 1.0, static_cast<double> (at - from) / length);
        return static_cast<float> (ramp.from + (ramp.to - ramp.from) * share);
    });
    return buffer;
}

// Peak and largest curvature from the end of the lead on.
inline std::pair<float, float> peakAndCurvature (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const auto start = juce::roundToInt (leadSeconds * sampleRate), end = buffer.getNumSamples();
    auto peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, start, end - start));
    return { peak, largestCurvature (buffer, start, end) };
}

// The steady outputs at the ramp's ends and every 10 % between: their highest peak and curvature.
inline std::pair<float, float> steadyEnvelope (const Settings& s, const juce::AudioBuffer<float>& input, const Ramp& ramp)
{
    const auto low = juce::jmin (ramp.from, ramp.to), high = juce::jmax (ramp.from, ramp.to);
    std::vector<float> values { low, high };
    for (auto f = std::ceil (low / 10.0f) * 10.0f; f < high; f += 10.0f)
        values.push_back (f);

    std::pair<float, float> envelope { 0.0f, 0.0f };
    for (const auto fizz : values)
    {
        const auto out = automated (s, input, { fizz, fizz, 0.0, 1 << 30 });
        const auto [peak, curvature] = peakAndCurvature (out, 48000.0);
        envelope = { juce::jmax (envelope.first, peak), juce::jmax (envelope.second, curvature) };
    }
    return envelope;
}

inline Excess excess (const Settings& s, const juce::AudioBuffer<float>& input, const Ramp& ramp, int block = 512)
{
    const auto [steadyPeak, steadyCurvature] = steadyEnvelope (s, input, ramp);
    const auto [peak, curvature] = peakAndCurvature (automated (s, input, ramp, block), 48000.0);
    return { toDb (peak / steadyPeak), toDb (curvature / steadyCurvature) };
}
} // namespace AutomationMeasure
