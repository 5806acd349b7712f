#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

// Shapes of the fizz amount and small helpers shared by the flavours.
namespace FlavorMath
{
// Rises steeply at first: most of the colour arrives in the first half of the knob.
inline float riseSteep (float f) noexcept { return 1.0f - std::pow (1.0f - f, 1.8f); }

inline float smoothstep (float f) noexcept { return f * f * (3.0f - 2.0f * f); }

// Fixed corner frequencies are written for 44.1 kHz and up; at lower rates they are kept
// just below Nyquist, where the filters still behave.
inline float belowNyquist (float hz, double sampleRate) noexcept
{
    return std::min (hz, static_cast<float> (0.49 * sampleRate));
}

// A modulation phase moved on by `count` steps, folded into [0, 2pi) whatever the count.
inline float advancePhase (float phase, size_t count, float step) noexcept
{
    constexpr auto twoPi = 6.283185307179586;
    const auto advanced = std::fmod (static_cast<double> (phase) + static_cast<double> (count) * step, twoPi);
    const auto folded = static_cast<float> (advanced < 0.0 ? advanced + twoPi : advanced);
    return folded < static_cast<float> (twoPi) ? folded : 0.0f;
}

// Linear-interpolated read of a circular buffer of length L, `delay` samples behind the
// write index (the sample at the write index is the current input).
inline float readDelayed (const float* buffer, int length, int writeIndex, float delay) noexcept
{
    auto position = static_cast<double> (writeIndex) - static_cast<double> (delay);

    if (position < 0.0)
        position += length;

    const auto i0 = static_cast<int> (position);
    const auto t = static_cast<float> (position - i0);
    const auto i1 = i0 + 1 == length ? 0 : i0 + 1;
    return (1.0f - t) * buffer[i0] + t * buffer[i1];
}
} // namespace FlavorMath
