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

// sin(x) for |x| <= 4 pi, within about 2e-7 of the exact value: the argument folded into
// [-pi/2, pi/2] and a Taylor polynomial to x^11 (next term below 6e-8 there). Branch-free, so
// a loop of modulation values vectorises; std::sin costs a library call a sample.
inline float sine (float x) noexcept
{
    constexpr auto twoPi = 6.283185307179586f, pi = 3.141592653589793f, halfPi = 1.5707963267948966f;
    // Nearest multiple of 2 pi taken off; 2 pi in two parts keeps the remainder exact enough.
    // Adding 1.5 * 2^23 rounds to the nearest integer without a library call.
    constexpr auto roundingShift = 12582912.0f;
    const auto turns = (x * (1.0f / twoPi) + roundingShift) - roundingShift;
    auto r = (x - turns * twoPi) + turns * 1.7484555e-7f;
    r = r > halfPi ? pi - r : r;
    r = r < -halfPi ? -pi - r : r;

    const auto r2 = r * r;
    auto p = -2.5052108e-8f;
    p = p * r2 + 2.7557319e-6f;
    p = p * r2 - 1.9841270e-4f;
    p = p * r2 + 8.3333333e-3f;
    p = p * r2 - 1.6666667e-1f;
    return r + r * r2 * p;
}

// The triangle 2/pi asin(sin(phase)): 0 at 0, 1 at pi/2, -1 at 3 pi/2, for 0 <= phase < 1e9.
// Exact up to float rounding, where asin(sin) loses half the digits near the peaks.
inline float triangle (float phase) noexcept
{
    constexpr auto turnsPerRadian = 0.15915494309189535f;
    const auto t = phase * turnsPerRadian + 0.25f;
    const auto fraction = t - static_cast<float> (static_cast<int> (t));   // t > 0: truncation is floor
    return 1.0f - 4.0f * std::abs (fraction - 0.5f);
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
