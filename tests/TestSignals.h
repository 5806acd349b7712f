#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Test signals shared by the test programs.
namespace TestSignals
{
// Pink noise from 20 Hz up, as engineers measure with: Kellet's economy filter on seeded white
// noise, then a second-order Butterworth high-pass at 20 Hz, scaled to the given RMS.
inline juce::AudioBuffer<float> pinkNoise (float rmsLevel, int length, int seed, double sampleRate = 48000.0)
{
    const auto pi = juce::MathConstants<double>::pi;
    const auto k = std::tan (pi * 20.0 / sampleRate), norm = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    const auto a1 = 2.0 * (k * k - 1.0) * norm, a2 = (1.0 - std::sqrt (2.0) * k + k * k) * norm;

    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, length);
    for (int ch = 0; ch < 2; ++ch)
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const auto white = 2.0 * random.nextDouble() - 1.0;
            b0 = 0.99765 * b0 + white * 0.0990460;
            b1 = 0.96300 * b1 + white * 0.2965164;
            b2 = 0.57000 * b2 + white * 1.0526913;
            const auto x = b0 + b1 + b2 + white * 0.1848;
            const auto y = norm * (x - 2.0 * x1 + x2) - a1 * y1 - a2 * y2;
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            buffer.setSample (ch, i, static_cast<float> (y));
        }
    }
    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            sum += buffer.getSample (ch, i) * buffer.getSample (ch, i);
    buffer.applyGain (rmsLevel / static_cast<float> (std::sqrt (sum / (2.0 * length))));
    return buffer;
}
} // namespace TestSignals
