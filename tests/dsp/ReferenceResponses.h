/*
 * Closed-form complex frequency responses for the state-variable low and high pass and for the
 * cookbook biquads, evaluated at a frequency in hertz. Each biquad builds its coefficients through
 * Cookbook and evaluates them on the unit circle with biquad(). The SVF responses use the bilinear
 * s from warpedS instead. toDb turns a magnitude into decibels.
 */
#pragma once

// Textbook frequency responses, written out here so the tests do not borrow the code under test:
// the topology-preserving state-variable filter is the bilinear transform (prewarped at the
// cutoff) of the analogue second-order section; the biquads are the audio EQ cookbook's.
#include <cmath>
#include <complex>

namespace ReferenceResponses
{
using Complex = std::complex<double>;

constexpr double pi = 3.14159265358979323846;

// z = e^(jω) with ω = 2π·hz/sampleRate.
inline Complex unitCircle (double hz, double sampleRate) { return std::polar (1.0, 2.0 * pi * hz / sampleRate); }

// Analogue s for the bilinear transform prewarped at `cutoff`, normalised to it.
inline Complex warpedS (double hz, double cutoff, double sampleRate)
{
    // (z − 1)/(z + 1) equals j·tan(π·hz/sampleRate), so dividing by tan at the cutoff gives s = j
    // exactly at hz = cutoff and s = 0 at DC.
    const auto z = unitCircle (hz, sampleRate);
    return (z - 1.0) / (z + 1.0) / std::tan (pi * cutoff / sampleRate);
}

inline Complex svfLowPass (double hz, double cutoff, double q, double sampleRate)
{
    const auto s = warpedS (hz, cutoff, sampleRate);
    // At DC this is 1. At the cutoff s = j, which makes the denominator j/q and the magnitude q.
    return 1.0 / (s * s + s / q + 1.0);
}

inline Complex svfHighPass (double hz, double cutoff, double q, double sampleRate)
{
    const auto s = warpedS (hz, cutoff, sampleRate);
    // At DC this is 0. At the cutoff the magnitude is q, as for the low pass.
    return s * s / (s * s + s / q + 1.0);
}

inline Complex biquad (double b0, double b1, double b2, double a0, double a1, double a2, double hz, double sampleRate)
{
    // The coefficients are not divided by a0 because the ratio of the two polynomials in z⁻¹
    // already cancels it.
    const auto zi = 1.0 / unitCircle (hz, sampleRate);
    return (b0 + b1 * zi + b2 * zi * zi) / (a0 + a1 * zi + a2 * zi * zi);
}

struct Cookbook
{
    // a is 10^(gainDb/40), the square root of the linear gain; gainDb = 6 gives a ≈ 1.41. alpha is
    // sin(w0)/(2q).
    double w0, cosW0, alpha, a;

    Cookbook (double f0, double q, double gainDb, double sampleRate)
        : w0 (2.0 * pi * f0 / sampleRate), cosW0 (std::cos (w0)), alpha (std::sin (w0) / (2.0 * q)),
          a (std::pow (10.0, gainDb / 40.0)) {}
};

inline Complex peak (double hz, double f0, double q, double gainDb, double sampleRate)
{
    const Cookbook c (f0, q, gainDb, sampleRate);
    // At f0 the magnitude comes to a², which is the requested gainDb.
    return biquad (1.0 + c.alpha * c.a, -2.0 * c.cosW0, 1.0 - c.alpha * c.a,
                   1.0 + c.alpha / c.a, -2.0 * c.cosW0, 1.0 - c.alpha / c.a, hz, sampleRate);
}

inline Complex lowShelf (double hz, double f0, double q, double gainDb, double sampleRate)
{
    const Cookbook c (f0, q, gainDb, sampleRate);
    // At DC (z⁻¹ = 1) the numerator sums to 4a²(1 − cos w0) and the denominator to 4(1 − cos w0),
    // giving a DC gain of a².
    const auto a = c.a, k = 2.0 * std::sqrt (a) * c.alpha;
    return biquad (a * ((a + 1.0) - (a - 1.0) * c.cosW0 + k), 2.0 * a * ((a - 1.0) - (a + 1.0) * c.cosW0),
                   a * ((a + 1.0) - (a - 1.0) * c.cosW0 - k), (a + 1.0) + (a - 1.0) * c.cosW0 + k,
                   -2.0 * ((a - 1.0) + (a + 1.0) * c.cosW0), (a + 1.0) + (a - 1.0) * c.cosW0 - k, hz, sampleRate);
}

inline Complex highShelf (double hz, double f0, double q, double gainDb, double sampleRate)
{
    const Cookbook c (f0, q, gainDb, sampleRate);
    const auto a = c.a, k = 2.0 * std::sqrt (a) * c.alpha;
    // The mirror of the low shelf: gain a² towards Nyquist and unity at DC.
    return biquad (a * ((a + 1.0) + (a - 1.0) * c.cosW0 + k), -2.0 * a * ((a - 1.0) + (a + 1.0) * c.cosW0),
                   a * ((a + 1.0) + (a - 1.0) * c.cosW0 - k), (a + 1.0) - (a - 1.0) * c.cosW0 + k,
                   2.0 * ((a - 1.0) - (a + 1.0) * c.cosW0), (a + 1.0) - (a - 1.0) * c.cosW0 - k, hz, sampleRate);
}

inline Complex highPass (double hz, double f0, double q, double sampleRate)
{
    // Gain is passed as 0, so a = 1 and goes unused.
    const Cookbook c (f0, q, 0.0, sampleRate);
    return biquad ((1.0 + c.cosW0) / 2.0, -(1.0 + c.cosW0), (1.0 + c.cosW0) / 2.0,
                   1.0 + c.alpha, -2.0 * c.cosW0, 1.0 - c.alpha, hz, sampleRate);
}

inline Complex lowPass (double hz, double f0, double q, double sampleRate)
{
    const Cookbook c (f0, q, 0.0, sampleRate);
    return biquad ((1.0 - c.cosW0) / 2.0, 1.0 - c.cosW0, (1.0 - c.cosW0) / 2.0,
                   1.0 + c.alpha, -2.0 * c.cosW0, 1.0 - c.alpha, hz, sampleRate);
}

// Expects a magnitude; a gain of 0 yields negative infinity.
inline double toDb (double gain) { return 20.0 * std::log10 (gain); }
} // namespace ReferenceResponses
