#include "dsp/FastCompressor.h"
#include "reference/FrameworkParts.h"
#include "dsp/GainMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;
constexpr unsigned seed = 5150;

struct Settings { float thresholdDb, ratio, attackMs, releaseMs; };

template <typename Compressor>
void configure (Compressor& c, const Settings& s)
{
    c.setThreshold (s.thresholdDb);
    c.setRatio (s.ratio);
    c.setAttack (s.attackMs);
    c.setRelease (s.releaseMs);
}

// Noise or a sine, with the level stepping up and down every block so that the envelope both
// attacks and releases, and crosses the threshold both ways.
float testSignal (bool sine, int channel, int index, juce::Random& random)
{
    const auto level = 0.05f + 1.5f * static_cast<float> ((index / 700) % 4) / 3.0f;
    const auto wave = sine ? static_cast<float> (std::sin (0.021 * (channel + 1) * index))
                           : 2.0f * random.nextFloat() - 1.0f;
    return level * wave;
}

// Largest |ours - framework| / |framework| over every sample (samples where the framework's
// output is 0 must be 0 in ours too; they count as an infinite error otherwise).
double largestRelativeError (const Settings& settings, bool sine, int channels, const Settings* changeTo)
{
    FrameworkParts::Compressor theirs;
    theirs.prepare (sampleRate, maxBlock);
    FastCompressor ours;
    ours.prepare (sampleRate, maxBlock);
    configure (theirs, settings);
    configure (ours, settings);

    juce::Random random (seed);
    juce::AudioBuffer<float> a (channels, maxBlock), b (channels, maxBlock);
    double worst = 0.0;
    int position = 0;

    for (int block = 0; block < 30; ++block)
    {
        if (changeTo != nullptr && block == 15)
        {
            configure (theirs, *changeTo);
            configure (ours, *changeTo);
        }

        const auto n = 1 + random.nextInt (maxBlock);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                a.setSample (ch, i, testSignal (sine, ch, position + i, random));
        b.makeCopyOf (a, true);

        auto theirBlock = juce::dsp::AudioBlock<float> (a).getSubBlock (0, static_cast<size_t> (n));
        theirs.process (theirBlock);
        auto ourBlock = juce::dsp::AudioBlock<float> (b).getSubBlock (0, static_cast<size_t> (n));
        ours.process (ourBlock);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const auto t = static_cast<double> (a.getSample (ch, i)), o = static_cast<double> (b.getSample (ch, i));
                const auto error = std::abs (o - t), magnitude = std::abs (t);
                worst = juce::jmax (worst, magnitude > 0.0 ? error / magnitude : (error > 0.0 ? HUGE_VAL : 0.0));
            }

        position += n;
    }

    return worst;
}
} // namespace

// Against the framework's ballistics filter and powf, linked the same way (one envelope on the
// louder channel, one gain for both). 1e-6: the envelope is the framework's to the bit; the gain's exponent k log2(x) carries a
// few roundings of a log2 of up to about 10 (abs. error ~5e-7, times |k| < 1 and ln 2 in the
// gain) plus the exp2 polynomial's ~1e-7, against powf's correctly rounded result.
TEST (FastCompressor, MatchesFrameworkCompressorWithinOnePartPerMillion)
{
    struct Case { const char* name; Settings settings; bool sine; int channels; bool change; Settings changeTo; };
    const Case cases[] = {
        { "Cola at fizz 0, noise", { -6.0f, 1.5f, 10.0f, 100.0f }, false, 2, false, {} },
        { "Cola at fizz 1, noise", { -30.0f, 6.0f, 10.0f, 100.0f }, false, 2, false, {} },
        { "Cola at fizz 1, sine", { -30.0f, 6.0f, 10.0f, 100.0f }, true, 2, false, {} },
        { "hard and fast, mono sine", { -40.0f, 20.0f, 0.1f, 5.0f }, true, 1, false, {} },
        { "zero attack, noise", { -12.0f, 3.0f, 0.0f, 50.0f }, false, 2, false, {} },
        { "settings change mid-stream", { -6.0f, 1.5f, 10.0f, 100.0f }, false, 2, true, { -24.0f, 4.0f, 2.0f, 300.0f } },
    };

    double overall = 0.0;
    for (const auto& c : cases)
    {
        const auto error = largestRelativeError (c.settings, c.sine, c.channels, c.change ? &c.changeTo : nullptr);
        EXPECT_LT (error, 1.0e-6) << c.name << ", seed " << seed;
        overall = juce::jmax (overall, error);
    }
    std::cout << "largest relative difference from the framework: " << overall << "\n";
}

// The two halves of the power on their own, against double-precision references over the
// range a gain computer meets (and well beyond).
TEST (GainMath, Log2AndExp2StayWithinAFewRoundings)
{
    double worstLog = 0.0, worstExp = 0.0;

    for (double e = -40.0; e <= 40.0; e += 0.001)
    {
        const auto x = static_cast<float> (std::exp2 (e));
        const auto exact = std::log2 (static_cast<double> (x));
        worstLog = juce::jmax (worstLog, std::abs (static_cast<double> (GainMath::log2 (x)) - exact));
    }

    for (double y = -120.0; y <= 120.0; y += 0.0007)
    {
        const auto exact = std::exp2 (static_cast<double> (static_cast<float> (y)));
        worstExp = juce::jmax (worstExp, std::abs (static_cast<double> (GainMath::exp2 (static_cast<float> (y))) - exact) / exact);
    }

    // Absolute for log2 (its float result near 40 has an ulp of 4e-6), relative for exp2.
    EXPECT_LT (worstLog, 4.0e-6);
    EXPECT_LT (worstExp, 3.0e-7);
    std::cout << "log2 max abs error " << worstLog << ", exp2 max rel error " << worstExp << "\n";
}
