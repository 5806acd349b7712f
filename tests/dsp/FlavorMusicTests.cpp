// The flavours on music-like material, as a mixing engineer would try them.
// fizz jumps on a held note, flavour switches and bypass against the dry signal, Grape's noise.
#include "ChainHost.h"
#include "dsp/SaturationEngine.h"
#include "dsp/SvfCrossover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
using namespace ChainHost;

constexpr juce::int64 seed = 1812;

// Silence before the first hit: a stage glides to its fizz value from the half-way point in
// the first 20 ms after preparation.
constexpr double leadIn = 0.05;

// A drum loop at 120 BPM after the lead-in: bursts of seeded noise that decay in about 60 ms,
// each hit a little louder or softer than the last, from a source panned `panDb` to the left.
juce::AudioBuffer<float> pannedDrumLoop (int hits, float peak, float panDb, double rate)
{
    const auto hitLength = static_cast<int> (0.5 * rate), lead = static_cast<int> (leadIn * rate);
    juce::AudioBuffer<float> buffer (2, lead + hits * hitLength);
    buffer.clear();
    const auto right = juce::Decibels::decibelsToGain (-panDb);
    juce::Random random (seed);

    for (int hit = 0; hit < hits; ++hit)
    {
        const auto level = peak * juce::Decibels::decibelsToGain (-3.0f * static_cast<float> (hit % 3));
        for (int i = 0; i < hitLength; ++i)
        {
            const auto x = level * std::exp (-static_cast<float> (i) / static_cast<float> (0.06 * rate))
                           * (2.0f * random.nextFloat() - 1.0f);
            buffer.setSample (0, lead + hit * hitLength + i, x);
            buffer.setSample (1, lead + hit * hitLength + i, right * x);
        }
    }
    return buffer;
}

double channelRms (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);
    return std::sqrt (sum / juce::jmax (1, end - start));
}

// Left over right in dB, over the body of each hit (its first 100 ms).
std::vector<double> differencePerHit (const juce::AudioBuffer<float>& buffer, int hitLength, int offset, double rate)
{
    std::vector<double> result;
    const auto body = static_cast<int> (0.1 * rate);
    for (int start = offset; start + body <= buffer.getNumSamples(); start += hitLength)
        result.push_back (toDb (channelRms (buffer, 0, start, start + body) / channelRms (buffer, 1, start, start + body)));
    return result;
}
} // namespace

// A source panned 12 dB to one side: whatever the compressors do on a hit, they do to both
// channels alike, so the interchannel difference is what the saturation leaves (the louder side
// is shaped a little harder), never pulled to the centre. The reference runs the flavour's own
// saturation (and, for Lemon-Lime, its band split) alone; 1 dB is the promise.
TEST (LinkedDynamics, APannedSourceKeepsItsPlaceOnEveryHit)
{
    struct Case
    {
        int flavor;
        float fizz;
        SaturationParams saturation;   // the flavour's own at this fizz
        float crossoverHz;             // Lemon-Lime's split; 0 where the whole signal is shaped
    };
    const auto drive = [] (float base, float span, float f) { return base + span * std::pow (f, 2.5f); };
    const Case cases[] = {
        { 0, 100.0f, { 2, drive (1.0f, 3.0f, 1.0f), 0.1f, 1.0f, 1.0f, true }, 0.0f },
        { 0, 50.0f, { 2, drive (1.0f, 3.0f, 0.5f), 0.1f, 1.0f, 1.0f, true }, 0.0f },
        { 3, 100.0f, { 1, drive (1.3f, 2.2f, 1.0f), 0.0f, 1.0f / drive (1.3f, 2.2f, 1.0f), 1.0f }, 1500.0f },
        { 3, 50.0f, { 1, drive (1.3f, 2.2f, 0.5f), 0.0f, 1.0f / drive (1.3f, 2.2f, 0.5f), 1.0f }, 2125.0f },
    };
    const auto rate = 48000.0;
    const auto hits = 8, hitLength = static_cast<int> (0.5 * rate);

    for (const auto& c : cases)
    {
        const Settings settings { c.flavor, true, true, c.fizz };
        SCOPED_TRACE (describe (settings));
        const auto input = pannedDrumLoop (hits, 0.5f, 12.0f, rate);

        auto output = input;
        Host host (settings, rate, 512);
        host.run (output);
        const auto latency = host.processor.getLatencySamples();

        auto reference = input;
        SaturationEngine saturation;
        saturation.prepare ({ rate, static_cast<juce::uint32> (reference.getNumSamples()), 2 });
        juce::dsp::AudioBlock<float> block (reference);
        if (c.crossoverHz > 0.0f)
        {
            SvfCrossover crossover;
            crossover.prepare (rate);
            crossover.setCutoffFrequency (c.crossoverHz);
            juce::AudioBuffer<float> lowBand (2, reference.getNumSamples());
            juce::dsp::AudioBlock<float> low (lowBand);
            crossover.process (block, low);
            saturation.process (block, low, c.saturation);
            block.add (low);
        }
        else
        {
            saturation.process (block, c.saturation);
        }

        const auto lead = static_cast<int> (leadIn * rate);
        const auto heard = differencePerHit (output, hitLength, lead + latency, rate);
        const auto expected = differencePerHit (reference, hitLength, lead + static_cast<int> (saturation.getLatencyInSamples()), rate);
        ASSERT_EQ (heard.size(), expected.size());

        double worst = 0.0;
        for (size_t hit = 0; hit < heard.size(); ++hit)
        {
            EXPECT_NEAR (heard[hit], expected[hit], 1.0) << "hit " << hit;
            worst = juce::jmax (worst, std::abs (heard[hit] - expected[hit]));
        }
        std::cout << describe (settings) << ": interchannel difference " << expected.front() << " dB after the saturation, "
                  << "heard within " << worst << " dB of it on every hit\n";
    }
}
