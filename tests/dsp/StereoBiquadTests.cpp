#include "dsp/StereoBiquad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// The stereo biquad against the framework's duplicated IIR filter, as the flavours use it:
// coefficients recomputed per block and copied into the existing coefficient object.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;
constexpr unsigned seed = 9917;

using Framework = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
using Arrays = juce::dsp::IIR::ArrayCoefficients<float>;
using Design = std::function<std::array<float, 6> (int block)>;

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

int countMismatches (const Design& design, int channels)
{
    Framework theirs;
    theirs.prepare ({ sampleRate, maxBlock, static_cast<juce::uint32> (channels) });
    StereoBiquad ours;

    juce::Random random (seed);
    juce::AudioBuffer<float> a (channels, maxBlock), b (channels, maxBlock);
    int mismatches = 0;

    for (int block = 0; block < 40; ++block)
    {
        const auto coefficients = design (block);
        *theirs.state = juce::dsp::IIR::Coefficients<float> (coefficients);
        ours.setCoefficients (coefficients);

        const auto n = 1 + random.nextInt (maxBlock);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                a.setSample (ch, i, (2.0f * random.nextFloat() - 1.0f) * (block >= 28 ? 1.0e-9f : 1.0f));
        b.makeCopyOf (a, true);

        auto theirBlock = juce::dsp::AudioBlock<float> (a).getSubBlock (0, static_cast<size_t> (n));
        theirs.process (juce::dsp::ProcessContextReplacing<float> (theirBlock));
        auto ourBlock = juce::dsp::AudioBlock<float> (b).getSubBlock (0, static_cast<size_t> (n));
        ours.process (ourBlock);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                mismatches += sameBits (a.getSample (ch, i), b.getSample (ch, i)) ? 0 : 1;
    }

    return mismatches;
}

float decibels (float dB) { return juce::Decibels::decibelsToGain (dB); }
} // namespace

// The last blocks carry tiny noise only, once the loud past has died away, so that the states
// hover around the framework's flush-to-zero limit.
TEST (StereoBiquad, BitIdenticalToFrameworkFilter)
{
    struct Case { const char* name; int channels; Design design; };
    const Case cases[] = {
        { "low shelf +3.5 dB", 2, [] (int) { return Arrays::makeLowShelf (sampleRate, 200.0f, 0.707f, decibels (3.5f)); } },
        { "high shelf -3 dB", 2, [] (int) { return Arrays::makeHighShelf (sampleRate, 8000.0f, 0.707f, decibels (-3.0f)); } },
        { "peak moving per block", 2, [] (int block) { return Arrays::makePeakFilter (sampleRate, 400.0f + 150.0f * static_cast<float> (block), 1.4f, decibels (static_cast<float> (block % 9) - 4.0f)); } },
        { "high-pass, mono", 1, [] (int) { return Arrays::makeHighPass (sampleRate, 120.0f, 0.5f); } },
        { "low-pass switching cutoff", 2, [] (int block) { return Arrays::makeLowPass (sampleRate, block % 2 == 0 ? 3000.0f : 12000.0f, 0.9f); } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (countMismatches (c.design, c.channels), 0) << c.name << ", seed " << seed;
}
