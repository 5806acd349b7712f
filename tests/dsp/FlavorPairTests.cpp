#include "dsp/FlavorProcessor.h"

#include <gtest/gtest.h>

#include <string>

// A switch runs its outgoing and incoming stage together through processPair(). Held against
// the reference the test computes itself: the same two stages, each run on its own through
// process(). Each lane of the shared pass does the same operations in the same order as the
// stage's own pass, so the outputs must agree exactly; any difference is a fault, not rounding.
namespace
{
constexpr juce::int64 seed = 20261214;
const char* const flavorNames[] = { "Cola", "Cherry", "Grape", "Lemon-Lime", "Orange Cream" };

struct Setting
{
    int flavor;
    bool carbonated, highQuality;
};

std::string describe (const Setting& s)
{
    return std::string (flavorNames[s.flavor]) + (s.carbonated ? " carbonated" : " flat") + (s.highQuality ? " HQ" : " 1x");
}

// Noise under a low tone, different in each channel, loud enough to drive every curve.
juce::AudioBuffer<float> testInput (int length, double rate)
{
    juce::AudioBuffer<float> buffer (2, length);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, 0.6f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 55.0 * ch) * i / rate))
                                         + 0.3f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

struct StagePair
{
    FlavorProcessor outgoing, incoming;

    StagePair (double rate, int blockSize, const Setting& from, const Setting& to)
    {
        for (auto* stage : { &outgoing, &incoming })
        {
            stage->prepare ({ rate, static_cast<juce::uint32> (blockSize), 2 });
            stage->setCurrentFizz (0.3f);
        }
        configure (outgoing, from);
        configure (incoming, to);
    }

    static void configure (FlavorProcessor& stage, const Setting& s)
    {
        stage.setFlavor (s.flavor);
        stage.setCarbonated (s.carbonated);
        stage.setHighQuality (s.highQuality);
    }
};

struct Run
{
    juce::AudioBuffer<float> outgoing, incoming;
};

// Blocks of `blockSize` (the last one ragged). A third of the way in, both stages glide to full
// fizz as a switch's stages do; two thirds in, only the outgoing one glides back down, so for
// 20 ms the two are cut into parts differently.
template <typename Process>
Run runSwitch (const juce::AudioBuffer<float>& input, int blockSize, StagePair& stages, Process&& process)
{
    Run run { input, input };
    const auto length = input.getNumSamples();

    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, length - start);
        if (start <= length / 3 && length / 3 < start + n)
            for (auto* stage : { &stages.outgoing, &stages.incoming })
                stage->setFizzTarget (1.0f);
        if (start <= 2 * length / 3 && 2 * length / 3 < start + n)
            stages.outgoing.setFizzTarget (0.5f);

        auto a = juce::dsp::AudioBlock<float> (run.outgoing).getSubBlock (static_cast<size_t> (start), static_cast<size_t> (n));
        auto b = juce::dsp::AudioBlock<float> (run.incoming).getSubBlock (static_cast<size_t> (start), static_cast<size_t> (n));
        process (stages, a, b);
    }
    return run;
}

float largestDifference (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y)
{
    auto largest = 0.0f;
    for (int ch = 0; ch < x.getNumChannels(); ++ch)
        for (int i = 0; i < x.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (x.getSample (ch, i) - y.getSample (ch, i)));
    return largest;
}
} // namespace

TEST (FlavorPair, TwoStagesTogetherEqualEachRunOnItsOwn)
{
    // Every flavour into every flavour (the same flavour: a carbonated or HQ switch), in the
    // ways a switch pairs the settings.
    const std::pair<Setting, Setting> settingPairs[] = {
        { { 0, false, true }, { 0, false, true } },   // both flat HQ
        { { 0, true, true }, { 0, false, true } },    // carbonated to flat, HQ
        { { 0, false, true }, { 0, false, false } },  // HQ to 1x
        { { 0, true, false }, { 0, true, false } },   // both 1x
    };
    const int blockSizes[] = { 1, 37, 512 };
    constexpr int preparedSize = 512;

    for (const double rate : { 44100.0, 192000.0 })
    {
        const auto input = testInput (static_cast<int> (0.06 * rate), rate);

        for (int from = 0; from < 5; ++from)
            for (int to = 0; to < 5; ++to)
                for (auto [a, b] : settingPairs)
                {
                    a.flavor = from;
                    b.flavor = to;

                    for (const auto blockSize : blockSizes)
                    {
                        StagePair alone (rate, preparedSize, a, b), together (rate, preparedSize, a, b);
                        const auto reference = runSwitch (input, blockSize, alone, [] (StagePair& s, auto& x, auto& y)
                                                          {
                                                              s.outgoing.process (x);
                                                              s.incoming.process (y);
                                                          });
                        const auto paired = runSwitch (input, blockSize, together, [] (StagePair& s, auto& x, auto& y)
                                                       { FlavorProcessor::processPair (s.outgoing, x, s.incoming, y); });

                        SCOPED_TRACE (describe (a) + " to " + describe (b) + ", " + std::to_string (static_cast<int> (rate))
                                      + " Hz, blocks of " + std::to_string (blockSize) + ", seed " + std::to_string (seed));
                        ASSERT_EQ (largestDifference (paired.outgoing, reference.outgoing), 0.0f);
                        ASSERT_EQ (largestDifference (paired.incoming, reference.incoming), 0.0f);
                    }
                }
    }
}
