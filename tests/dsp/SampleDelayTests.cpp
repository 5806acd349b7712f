#include "dsp/SampleDelay.h"

#include <gtest/gtest.h>

#include <vector>

// The delay line against the whole signal kept in memory: each output sample is the input
// `delay` samples back (silence before the start), and for a fade after a change of delay the
// old tap's share falls linearly to nothing. Both read the same stored floats and mix them
// with the same expression, so they must agree exactly.
namespace
{
constexpr juce::int64 seed = 20261214;

struct Reference
{
    std::vector<float> history[2];
    int current = 0, previous = 0, fadeLength = 1, fadeLeft = 0;
    bool started = false;

    float at (int ch, long index) const { return index < 0 ? 0.0f : history[ch][static_cast<size_t> (index)]; }

    void process (juce::AudioBuffer<float>& buffer, int n, int delay)
    {
        if (! started)
        {
            current = previous = delay;
            started = true;
        }
        else if (delay != current)
        {
            previous = fadeLeft > fadeLength / 2 ? previous : current;
            current = delay;
            fadeLeft = fadeLength;
        }

        const auto step = 1.0f / static_cast<float> (fadeLength);
        auto left = fadeLeft;
        for (int ch = 0; ch < 2; ++ch)
        {
            left = fadeLeft;
            for (int i = 0; i < n; ++i)
            {
                history[ch].push_back (buffer.getSample (ch, i));
                const auto t = static_cast<long> (history[ch].size()) - 1;
                const auto now = at (ch, t - current);
                if (left > 0)
                {
                    const auto oldShare = static_cast<float> (--left) * step;
                    buffer.setSample (ch, i, now + oldShare * (at (ch, t - previous) - now));
                }
                else
                {
                    buffer.setSample (ch, i, now);
                }
            }
        }
        fadeLeft = left;
    }
};
} // namespace

TEST (SampleDelay, EqualsTheSignalReadBackFromMemoryThroughChangesAndFades)
{
    constexpr int maxBlock = 64, maxDelay = 200, fade = 50;
    SampleDelay delay;
    delay.prepare ({ 48000.0, maxBlock, 2 }, maxDelay, fade);
    Reference reference;
    reference.fadeLength = fade;

    juce::Random random (seed);
    int delaySamples = 0;
    float largest = 0.0f;

    for (int block = 0; block < 400; ++block)
    {
        // Now and then a new delay, sometimes in the middle of a fade; blocks up to six times
        // the prepared size, longer than the line has room for beside the delay.
        if (random.nextInt (6) == 0)
            delaySamples = random.nextInt (maxDelay + 1);
        const auto n = random.nextInt (6 * maxBlock + 1);

        juce::AudioBuffer<float> buffer (2, juce::jmax (1, n)), expected;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
        expected.makeCopyOf (buffer);

        auto view = juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, static_cast<size_t> (n));
        delay.process (view, view, delaySamples);
        reference.process (expected, n, delaySamples);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                largest = juce::jmax (largest, std::abs (buffer.getSample (ch, i) - expected.getSample (ch, i)));
    }

    EXPECT_EQ (largest, 0.0f) << "seed " << seed;
}
