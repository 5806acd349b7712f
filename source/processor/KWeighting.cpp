/*
 * Derives the coefficients of two four-lane biquads, a shelf then a high-pass, from their analogue
 * prototypes by the bilinear transform, warping each corner to the sample rate through tan, and
 * then clears their state. reset zeroes that state; scaleHistory multiplies it, which is the same
 * as having scaled all past input, because the filters are linear.
 */
#include "processor/KWeighting.h"

#include <cmath>
#include <juce_core/juce_core.h>

void KWeighting::prepare (double sampleRate) noexcept
{
    const auto pi = juce::MathConstants<double>::pi;
    // Every lane gets the same coefficients, so the four channels are filtered alike.
    const auto set = [] (Biquad& f, double b0, double b1, double b2, double a1, double a2)
    {
        f.b0 = Float4::broadcast ((float) b0);
        f.b1 = Float4::broadcast ((float) b1);
        f.b2 = Float4::broadcast ((float) b2);
        f.a1 = Float4::broadcast ((float) a1);
        f.a2 = Float4::broadcast ((float) a2);
    };
    {
        const auto f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
        const auto k = std::tan (pi * f0 / sampleRate);
        // vh is the shelf's linear gain above its corner, from g in decibels.
        const auto vh = std::pow (10.0, g / 20.0), vb = std::pow (vh, 0.4996667741545416);
        const auto a0 = 1.0 + k / q + k * k;
        set (shelf, (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
    }
    {
        const auto f0 = 38.13547087602444, q = 0.5003270373238773;
        const auto k = std::tan (pi * f0 / sampleRate);
        const auto a0 = 1.0 + k / q + k * k;
        // The numerator stays 1, -2, 1; only the feedback terms are divided by a0.
        set (highPass, 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
    }
    // State left over from the old coefficients would otherwise ring into the first samples at the
    // new rate.
    reset();
}

void KWeighting::reset() noexcept
{
    for (auto* f : { &shelf, &highPass })
        f->s1 = f->s2 = Float4::broadcast (0.0f);
}

void KWeighting::scaleHistory (Float4 factor) noexcept
{
    for (auto* f : { &shelf, &highPass })
    {
        f->s1 = f->s1 * factor;
        f->s2 = f->s2 * factor;
    }
}
