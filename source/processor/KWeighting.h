#pragma once

#include "dsp/Float4.h"

// The K-weighting of ITU-R BS.1770, four channels side by side: a +4 dB shelf above about
// 1.7 kHz, then a high-pass at about 38 Hz. A value type, so a loop can work on a local copy.
struct KWeighting
{
    // From the analogue prototypes, so it is the standard's 48 kHz filter at any rate.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    Float4 process (Float4 x) noexcept { return highPass.process (shelf.process (x)); }

    // As if every sample so far had been scaled by `factor`, lane by lane (the filters are linear).
    void scaleHistory (Float4 factor) noexcept;

private:
    struct Biquad
    {
        Float4 b0, b1, b2, a1, a2;
        Float4 s1 = Float4::broadcast (0.0f), s2 = Float4::broadcast (0.0f);

        Float4 process (Float4 x) noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    Biquad shelf, highPass;
};
