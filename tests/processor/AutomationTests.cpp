// The fizz as a host automates it: points every few milliseconds, every block or every sample,
// ramps of any length ending anywhere. What comes out stays within what the plug-in gives at the
// steady values the ramp passes through.
#include "../AutomationMeasure.h"
#include "../MessageThreadEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using namespace AutomationMeasure;

// A ramp's peak may stand over the steady outputs' while the level matching follows the flavour's
// own change of level: 1 dB. Its curvature shows a kink or a step; the steady outputs' own varies
// by a few dB with the harmonics a setting makes: 6 dB.
constexpr double peakToleranceDb = 1.0, curvatureToleranceDb = 6.0;

struct Case
{
    const char* name;
    Ramp ramp;
};

// A glide used to land a few millionths past full fizz, where the fizz curves are undefined: the
// shelves and peaks of Cola, Cherry and Lemon-Lime were designed at zero gain for a sample and
// rang out as a spike of up to full scale.
const Case rampsIntoFullFizz[] = {
    { "0 to 100 over 2 s, a point every 10 ms", { 0.0f, 100.0f, 2.0, 480 } },
    { "80 to 100 over 0.5 s, a point every 20 ms", { 80.0f, 100.0f, 0.5, 960 } },
    { "0 to 100 over 1 s, a point every block", { 0.0f, 100.0f, 1.0, 512 } },
};
} // namespace

TEST (FizzAutomation, RampsIntoFullFizzStayWithinTheSteadyOutputs)
{
    const auto tone = sine (1000.0, 0.25f, 4 * 48000);
    for (const int flavor : { 0, 1, 3 })
        for (const bool carbonated : { true, false })
            for (const bool hq : { true, false })
                for (const auto& [name, ramp] : rampsIntoFullFizz)
                {
                    const Settings settings { flavor, carbonated, hq };
                    SCOPED_TRACE (describe (settings) + ", " + name);
                    const auto e = excess (settings, tone, ramp);
                    EXPECT_LE (e.peakDb, peakToleranceDb);
                    EXPECT_LE (e.curvatureDb, curvatureToleranceDb);
                }
}
