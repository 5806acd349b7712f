// The flavour chain on our fast parts against the same flavour code on the framework's parts.
#include "dsp/FlavorProcessor.h"
#include "reference/FrameworkParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int preparedBlock = 512;
constexpr int length = 9600;   // 200 ms: the glide, the delay lines and the envelopes all move
constexpr juce::int64 seed = 20240611;
const char* const flavorNames[] = { "Cola", "Cherry", "Grape", "Lemon-Lime", "Orange Cream" };

struct Setting
{
    int flavor;
    bool carbonated, hq;
};

// Noise with a low tone under it, different on each channel, peaking near 0.9.
juce::AudioBuffer<float> testSignal()
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, length);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const auto tone = std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 50.0 * ch) * i / sampleRate);
            buffer.setSample (ch, i, 0.5f * static_cast<float> (tone) + 0.4f * (2.0f * random.nextFloat() - 1.0f));
        }

    return buffer;
}

// The fizz starts at 0.3 and glides to 0.95 a third of the way in, so blocks are cut into
// glide steps and every fizz-derived setting changes while the signal runs.
template <typename Parts>
juce::AudioBuffer<float> render (const Setting& s, int blockSize)
{
    BasicFlavorProcessor<Parts> stage;
    stage.prepare ({ sampleRate, static_cast<juce::uint32> (preparedBlock), 2 });
    stage.setFlavor (s.flavor);
    stage.setCarbonated (s.carbonated);
    stage.setHighQuality (s.hq);
    stage.setRandomSeed (seed);
    stage.setCurrentFizz (0.3f);

    auto buffer = testSignal();
    juce::dsp::AudioBlock<float> whole (buffer);

    for (int start = 0; start < length; start += blockSize)
    {
        if (start >= length / 3)
            stage.setFizzTarget (0.95f);

        auto block = whole.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (juce::jmin (blockSize, length - start)));
        stage.process (block);
    }

    return buffer;
}

float peak (const juce::AudioBuffer<float>& buffer)
{
    return juce::jmax (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

// A compressor's gain is within 1e-6 relative of the framework's. While the fizz glides, Orange
// Cream's resonant low-passes move sample by sample by their constants, which the framework's
// filter cannot take: it is handed the cutoff and resonance they stand for and forms constants
// within a rounding of them.
bool agreesWithinRounding (int flavor) { return flavor == 0 || flavor == 3 || flavor == 4; }
} // namespace

// The oversampler, filters and biquads repeat the framework's arithmetic operation for
// operation, so without a compressor or a moving resonant filter the outputs must agree exactly.
// The compressor's gain is within 1e-6 relative of the framework's; after it come only biquads,
// the band sum and (Cola flat) a tanh of slope <= 1. The resonant band of flat Lemon-Lime (Q near
// 3 at both corners) amplifies that broadband error about 20x while it removes much of the
// signal, and Orange Cream's resonances (Q up to 4) amplify the rounding of their moving
// constants alike, so the bound is 1e-4 of the output's peak (-80 dB); a real fault, even a
// reordered rounding in a filter, shows up above it or breaks the exact agreement.
TEST (FlavorEquivalence, FastPartsSoundAsTheFrameworkPartsInEveryConfiguration)
{
    const auto sizes = { preparedBlock, 64, 37 };
    std::cout << "seed " << seed << "; largest difference per configuration, dB below the output's peak:\n";

    for (int flavor = 0; flavor < 5; ++flavor)
        for (const bool carbonated : { true, false })
            for (const bool hq : { true, false })
            {
                const Setting setting { flavor, carbonated, hq };
                float worst = 0.0f;
                float level = 0.0f;

                for (const auto blockSize : sizes)
                {
                    const auto fast = render<FastParts> (setting, blockSize);
                    const auto framework = render<FrameworkParts> (setting, blockSize);
                    level = peak (framework);
                    worst = juce::jmax (worst, largestDifference (fast, framework));
                }

                const auto name = juce::String (flavorNames[flavor]) + (carbonated ? " carbonated" : " flat") + (hq ? " HQ" : " 1x");
                SCOPED_TRACE (name);
                ASSERT_GT (level, 0.1f) << "the stage should pass sound";

                if (agreesWithinRounding (flavor))
                    EXPECT_LE (worst, 1.0e-4 * level);
                else
                    EXPECT_EQ (worst, 0.0f);

                std::cout << "  " << std::left << std::setw (28) << name
                          << (worst > 0.0f ? juce::String (-20.0 * std::log10 (worst / level), 1) + " dB" : juce::String ("identical"))
                          << "\n";
            }
}
