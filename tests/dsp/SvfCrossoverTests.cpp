/*
 * Checks that SvfCrossover's two bands equal the output of four StereoSvf filters: two lowpasses
 * in series for the low band and two highpasses in series for the high band. For mono and stereo,
 * 40 blocks of seeded noise, each 1 to 300 samples long and with a cutoff of 1500 to 4000 Hz, go
 * through both. The crossover takes its input in the high block, filters it there in place, and
 * writes the low band into the second block. Every sample of both bands must then be equal.
 */
#include "dsp/SvfCrossover.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
// The seed fixes the block lengths, cutoffs and noise, so a failing run can be repeated.
constexpr juce::int64 seed = 7301;
} // namespace

// Against four StereoSvf filters run one after another (themselves bit-identical to the
// framework's): the same arithmetic per channel, so the bands must agree exactly, through
// cutoff changes between blocks, odd block sizes, and mono as well as stereo.
TEST (SvfCrossover, BandsAreBitIdenticalToFourFiltersInSeries)
{
    for (const int channels : { 1, 2 })
    {
        SvfCrossover crossover;
        crossover.prepare (sampleRate);
        StereoSvf low1, low2, high1, high2;
        for (auto* f : { &low1, &low2, &high1, &high2 })
            f->prepare (sampleRate);
        low1.setType (StereoSvf::Type::lowpass);
        low2.setType (StereoSvf::Type::lowpass);
        high1.setType (StereoSvf::Type::highpass);
        high2.setType (StereoSvf::Type::highpass);

        juce::Random random (seed);
        // Buffers of 300 samples. Each block uses the first n of them, with n from 1 to 300.
        juce::AudioBuffer<float> high (channels, 300), low (channels, 300), refHigh (channels, 300), refLow (channels, 300);

        for (int block = 0; block < 40; ++block)
        {
            const auto n = 1 + random.nextInt (300);
            // The cutoff changes every block, so both sides must take the new value before
            // filtering and handle a change between blocks identically.
            const auto hz = 1500.0f + 2500.0f * random.nextFloat();
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    high.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
            refHigh.makeCopyOf (high, true);
            // Both references start from the same input, because each band is filtered from the
            // full signal rather than from the other band.
            refLow.makeCopyOf (high, true);

            auto highBlock = juce::dsp::AudioBlock<float> (high).getSubBlock (0, static_cast<size_t> (n));
            auto lowBlock = juce::dsp::AudioBlock<float> (low).getSubBlock (0, static_cast<size_t> (n));
            // The cutoff is set before process, as on the reference side below.
            crossover.setCutoffFrequency (hz);
            crossover.process (highBlock, lowBlock);

            auto refHighBlock = juce::dsp::AudioBlock<float> (refHigh).getSubBlock (0, static_cast<size_t> (n));
            auto refLowBlock = juce::dsp::AudioBlock<float> (refLow).getSubBlock (0, static_cast<size_t> (n));
            for (auto* f : { &low1, &low2, &high1, &high2 })
                f->setCutoffFrequency (hz);
            // Within each pair the order is first then second, and each filter keeps its own state
            // across blocks, as the crossover's stages must.
            low1.process (refLowBlock);
            low2.process (refLowBlock);
            high1.process (refHighBlock);
            high2.process (refHighBlock);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    // Compares values with ASSERT_EQ, stopping at the first difference and
                    // reporting the channel count, block and sample.
                    ASSERT_EQ (low.getSample (ch, i), refLow.getSample (ch, i)) << channels << " ch, block " << block << ", " << i;
                    ASSERT_EQ (high.getSample (ch, i), refHigh.getSample (ch, i)) << channels << " ch, block " << block << ", " << i;
                }
        }
    }
}
