#pragma once

#include <cstdint>
#include <cstring>

// log2 and exp2 for gain computers: branch-free and without library calls, so that a loop
// over a block of levels vectorises. log2 takes positive normal numbers; exp2 takes y up to
// 127 and holds its result at 2^-125 and above. Each is within a few float roundings of the
// exact value.
namespace GainMath
{
inline std::int32_t bitsOf (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline float fromBits (std::int32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// n placed in a float's exponent field; through unsigned arithmetic, where the shift of a
// negative n is defined (and SSE2 has a vector shift, not a 32-bit vector multiply).
inline std::int32_t shiftedToExponent (std::int32_t n) noexcept
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (n) << 23);
}

// x = 2^e * m with m in [sqrt(1/2), sqrt(2)); log2(m) = 2/ln2 * atanh(t), t = (m - 1)/(m + 1),
// |t| <= 0.172, as its odd series up to t^9 (next term below 1e-9).
inline float log2 (float x) noexcept
{
    const auto bits = bitsOf (x);
    // Shifting the mantissa range down by sqrt(1/2) before splitting gives m directly in range.
    const auto offset = bits - 0x3f3504f3;
    const auto exponent = offset >> 23;
    const auto m = fromBits (bits - shiftedToExponent (exponent));

    const auto t = (m - 1.0f) / (m + 1.0f);
    const auto t2 = t * t;
    const auto t4 = t2 * t2;

    // Coefficients 2 / ((2k + 1) ln2), evaluated in pairs (Estrin) to keep the dependency chain
    // short: the loops that call this are bound by its latency, not by its arithmetic.
    const auto low = 2.88539008f + 0.96179669f * t2;
    const auto high = 0.57707801f + 0.41219858f * t2 + 0.32059889f * t4;
    const auto p = low + t4 * high;

    return static_cast<float> (exponent) + t * p;
}

// 2^y = 2^n * 2^f, n = y rounded, |f| <= 1/2; 2^f = e^(f ln2) as its Taylor series to the
// 7th power (next term below 6e-9).
inline float exp2 (float y) noexcept
{
    y = y > -125.0f ? y : -125.0f;

    // Adding 1.5 * 2^23 rounds y to an integer (to nearest) and leaves it in the low mantissa bits.
    constexpr auto roundingShift = 12582912.0f;
    const auto shifted = y + roundingShift;
    const auto n = bitsOf (shifted) - bitsOf (roundingShift);
    const auto f = y - (shifted - roundingShift);

    const auto f2 = f * f;
    const auto f4 = f2 * f2;

    // Coefficients ln2^k / k!, in pairs as for log2.
    const auto q0 = (1.0f + 6.9314718056e-1f * f) + f2 * (2.4022650696e-1f + 5.5504108665e-2f * f);
    const auto q1 = (9.6181291076e-3f + 1.3333558146e-3f * f) + f2 * (1.5403530393e-4f + 1.5252733804e-5f * f);
    const auto p = q0 + f4 * q1;

    return fromBits (bitsOf (p) + shiftedToExponent (n));
}
} // namespace GainMath
