/*
 * Checks that StereoBiquad matches the framework's duplicated IIR filter to the bit, and that
 * StereoBiquadChain matches its sections run in series. countMismatches gives both filters the
 * same coefficients from a Design callback at the start of each of 40 blocks. It then feeds them
 * identical seeded noise of random length and counts the samples whose bit patterns differ. The
 * chain test runs the same way, but it stops at the first differing sample so that the block and
 * index can be reported.
 */
#include "dsp/StereoBiquad.h"
#include "dsp/StereoBiquadChain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// The stereo biquad against the framework's duplicated IIR filter, as the flavours use it:
// coefficients recomputed per block and copied into the existing coefficient object.
namespace
{
constexpr double sampleRate = 48000.0;
// Buffer capacity. Each block's length is 1 + nextInt(512), which gives 1 to 512, so both
// one-sample blocks and full blocks can occur.
constexpr int maxBlock = 512;
// A fixed seed makes every run draw the same noise and block lengths. It is printed on failure so
// the run can be repeated.
constexpr unsigned seed = 9917;

using Framework = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
using Arrays = juce::dsp::IIR::ArrayCoefficients<float>;
using Design = std::function<std::array<float, 6> (int block)>;

// Compares bit patterns rather than values, so -0.0 against 0.0 counts as a mismatch and a NaN
// against the same NaN counts as a match.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// Returns the mismatch count over all channels and all 40 blocks. The design receives the block
// index, so cases can change their coefficients from block to block.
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
        // The coefficients are written into the framework's existing state object rather than a
        // freshly prepared filter, so both filters keep their histories across the change.
        const auto coefficients = design (block);
        *theirs.state = juce::dsp::IIR::Coefficients<float> (coefficients);
        ours.setCoefficients (coefficients);

        // The noise is drawn per block in channel-major order. Both buffers then get it through
        // the copy below, so the two filters see the same input.
        const auto n = 1 + random.nextInt (maxBlock);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                a.setSample (ch, i, (2.0f * random.nextFloat() - 1.0f) * (block >= 28 ? 1.0e-9f : 1.0f));
        // The true flag lets b keep its allocation. Samples past n stay stale from earlier blocks,
        // but they are neither processed nor compared.
        b.makeCopyOf (a, true);

        // Only the first n samples are processed, so block sizes vary independently of the buffer
        // size.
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
    // Each case carries the channel count that countMismatches prepares both filters for, with 1
    // or 2 channels.
    struct Case { const char* name; int channels; Design design; };
    const Case cases[] = {
        { "low shelf +3.5 dB", 2, [] (int) { return Arrays::makeLowShelf (sampleRate, 200.0f, 0.707f, decibels (3.5f)); } },
        { "high shelf -3 dB", 2, [] (int) { return Arrays::makeHighShelf (sampleRate, 8000.0f, 0.707f, decibels (-3.0f)); } },
        { "peak moving per block", 2, [] (int block) { return Arrays::makePeakFilter (sampleRate, 400.0f + 150.0f * static_cast<float> (block), 1.4f, decibels (static_cast<float> (block % 9) - 4.0f)); } },
        { "high-pass, mono", 1, [] (int) { return Arrays::makeHighPass (sampleRate, 120.0f, 0.5f); } },
        { "low-pass switching cutoff", 2, [] (int block) { return Arrays::makeLowPass (sampleRate, block % 2 == 0 ? 3000.0f : 12000.0f, 0.9f); } },
    };

    // Each case gets a fresh filter pair and the same seed. Differences therefore come only from
    // the design, and the name and seed identify a failing case.
    for (const auto& c : cases)
        EXPECT_EQ (countMismatches (c.design, c.channels), 0) << c.name << ", seed " << seed;
}

// Three sections run in one loop against three StereoBiquads one after another, with new
// coefficients every block (as Cherry's filters get them), odd block sizes, mono and stereo.
TEST (StereoBiquadChain, BitIdenticalToItsSectionsInSeries)
{
    for (const int channels : { 1, 2 })
    {
        // The chain runs three sections in one pass. The reference runs three separate
        // StereoBiquads over the same buffer one after another.
        StereoBiquadChain<3> chain;
        StereoBiquad sections[3];
        juce::Random random (seed);
        juce::AudioBuffer<float> ours (channels, maxBlock), reference (channels, maxBlock);

        for (int block = 0; block < 40; ++block)
        {
            // The gain lies between 0.3 and 3.3. The second peak uses 1/gain, so one peak boosts
            // while the other cuts, and both swap every time the gain crosses 1.
            const auto gain = 0.3f + 3.0f * random.nextFloat();
            const std::array<float, 6> designs[] = { Arrays::makePeakFilter (sampleRate, 3500.0f, 2.0f, gain),
                                                     Arrays::makePeakFilter (sampleRate, 4500.0f, 1.5f, 1.0f / gain),
                                                     Arrays::makeHighShelf (sampleRate, 12000.0f, 0.707f, gain) };
            for (size_t k = 0; k < 3; ++k)
            {
                // Section k of the chain and reference section k get the same coefficients before
                // the block, so each side's k-th stage filters with the same values.
                chain.setCoefficients (k, designs[k]);
                sections[k].setCoefficients (designs[k]);
            }

            const auto n = 1 + random.nextInt (maxBlock);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ours.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
            reference.makeCopyOf (ours, true);

            auto ourBlock = juce::dsp::AudioBlock<float> (ours).getSubBlock (0, static_cast<size_t> (n));
            auto referenceBlock = juce::dsp::AudioBlock<float> (reference).getSubBlock (0, static_cast<size_t> (n));
            // The reference applies sections 0, 1 and 2 in that order, which is the order the
            // chain must follow for the bits to agree.
            chain.process (ourBlock);
            for (auto& section : sections)
                section.process (referenceBlock);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (ours.getSample (ch, i), reference.getSample (ch, i))) << channels << " ch, block " << block << ", " << i;
        }
    }
}
