#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The shapes a flavour can ask for. Any other value a caller casts in also means no shaping,
// as linear does; 0 and 2 are the same curve.
enum class SaturationCurve : std::int32_t
{
    rational = 0,
    hyperbolicTangent = 1,
    rationalAlias = 2,
    cubic = 3,
    linear = 4
};

// Transfer curves of the saturation engine, as free functions so that tests can check them
// against their textbook forms. All single precision.
namespace SaturationCurves
{
// Clamp by value (not through std::min's references), which the vectoriser can turn into selects.
inline float limit (float u, float bound) noexcept
{
    const auto upper = u > bound ? bound : u;
    return upper < -bound ? -bound : upper;
}

inline float rationalClip (float u) noexcept { return u / (1.0f + std::abs (u)); }

inline float cubicClip (float u) noexcept
{
    const auto v = limit (u, 1.0f);
    return 1.5f * v - 0.5f * v * v * v;
}

// tanh as a rational minimax fit, within a few float ulps of std::tanh over the whole line,
// but free of branches and library calls so that the compiler can vectorise the 4x loops.
inline float tanh (float u) noexcept
{
    const auto x = limit (u, 7.90531110763549805f);
    const auto x2 = x * x;

    auto p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;

    auto q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;

    return x * p / q;
}
} // namespace SaturationCurves
