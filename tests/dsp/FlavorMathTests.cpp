#include "dsp/FlavorMath.h"

#include <gtest/gtest.h>

#include <cmath>

// The modulation shapes of the chorus and vibrato against double-precision references, over
// every phase the delay lines use (a phase in [0, 2 pi) moved on by up to a block) and beyond.
// Sine 4e-7: the polynomial's 6e-8 plus a few float roundings of the folded argument, whose
// size is up to 4 pi. Triangle 2e-6: it rises 4 per turn, and the phase in turns (up to 2.25
// here) carries a float rounding of up to 1.2e-7 from the product and one from the constant.
// On the vibrato's 24-sample depth either is below 1e-4 samples of delay.
TEST (FlavorMath, SineAndTriangleMatchTheirExactFormsOverTheModulationPhases)
{
    constexpr double pi = 3.14159265358979323846;
    double worstSine = 0.0, worstTriangle = 0.0, worstLibraryTriangle = 0.0;

    for (int k = 0; k <= 400000; ++k)
    {
        const auto x = static_cast<float> (k * (4.0 * pi / 400000.0));
        const auto exactSine = std::sin (static_cast<double> (x));
        const auto exactTriangle = 2.0 / pi * std::asin (exactSine);

        worstSine = std::max (worstSine, std::abs (FlavorMath::sine (x) - exactSine));
        worstSine = std::max (worstSine, std::abs (FlavorMath::sine (-x) + exactSine));
        worstTriangle = std::max (worstTriangle, std::abs (FlavorMath::triangle (x) - exactTriangle));
        worstLibraryTriangle = std::max (worstLibraryTriangle,
                                         std::abs (2.0 / pi * std::asin (std::sin (x)) - exactTriangle));
    }

    EXPECT_LT (worstSine, 4.0e-7);
    EXPECT_LT (worstTriangle, 2.0e-6);
    // The float asin(sin) this replaces loses about half its digits at the peaks.
    EXPECT_GT (worstLibraryTriangle, worstTriangle);
    std::cout << "largest error: sine " << worstSine << ", triangle " << worstTriangle
              << " (float asin(sin): " << worstLibraryTriangle << ")\n";
}
