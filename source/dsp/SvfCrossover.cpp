/*
 * Runs the crossover's four filters as two four-lane recursions. The StereoSvf member supplies the
 * constants. process() gathers the channel pointers and chooses run<1> or run<2>. run() reads the
 * constants afresh on each call, so a cutoff change applies from the next block. States persist
 * across blocks until reset() or prepare().
 */
#include "dsp/SvfCrossover.h"

#include "dsp/Float4.h"

void SvfCrossover::prepare (double newSampleRate) noexcept
{
    // The cutoff is read first so it can be clamped to the new rate. For example, 30000 Hz at
    // 44100 Hz becomes 21609 Hz, which is below fs / 2.
    const auto cutoff = design.getCutoffFrequency();
    design.prepare (newSampleRate);
    design.setCutoffFrequency (juce::jmin (cutoff, static_cast<float> (0.49 * newSampleRate)));
    reset();
}

void SvfCrossover::reset() noexcept
{
    // Each of the four state arrays holds four lanes.
    for (auto* states : { firstS1, firstS2, secondS1, secondS2 })
        std::fill (states, states + 4, 0.0f);
}

void SvfCrossover::setCutoffFrequency (float hz) noexcept { design.setCutoffFrequency (hz); }

void SvfCrossover::process (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& low) noexcept
{
    jassert (low.getNumSamples() == block.getNumSamples() && low.getNumChannels() >= block.getNumChannels());
    // Channels past the second are left untouched in `block`, and nothing is written to `low` for
    // them.
    const auto numChannels = juce::jmin<size_t> (block.getNumChannels(), 2);
    const auto numSamples = static_cast<int> (block.getNumSamples());

    float* highChannels[2] {};
    float* lowChannels[2] {};
    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        highChannels[ch] = block.getChannelPointer (ch);
        lowChannels[ch] = low.getChannelPointer (ch);
    }

    // With zero channels neither run is called, and the flush below still applies.
    if (numChannels == 1)
        run<1> (highChannels, lowChannels, numSamples);
    else if (numChannels == 2)
        run<2> (highChannels, lowChannels, numSamples);

    // Each of the four filters flushes its tiny states after the block, as the framework's do.
    if (flushAfterEachBlock)
        for (auto* states : { firstS1, firstS2, secondS1, secondS2 })
            for (int lane = 0; lane < 4; ++lane)
                juce::dsp::util::snapToZero (states[lane]);
}

// The framework's per-sample steps, lane by lane. The first stage runs on the input in all four
// lanes (the low and high bands' first filters have identical states) and hands each band's
// second stage its own output: low-pass to lanes 0-1, high-pass to lanes 2-3.
template <int Channels>
void SvfCrossover::run (float* const* high, float* const* low, int numSamples) noexcept
{
    const auto c = design.getCoefficients();
    const auto g = Float4::broadcast (c.g), gR2 = Float4::broadcast (c.g + c.R2), h = Float4::broadcast (c.h);
    // The mask is compared against 0.5. Lanes 0-1 (mask 1) take the low-pass output and lanes 2-3
    // (mask 0) take the high-pass output.
    const auto lowLanes = Float4::make (1.0f, 1.0f, 0.0f, 0.0f), half = Float4::broadcast (0.5f);

    auto s1a = Float4::load (firstS1), s2a = Float4::load (firstS2);
    auto s1b = Float4::load (secondS1), s2b = Float4::load (secondS2);
    // In mono this points at channel 0 but is never read.
    const auto* in1 = high[Channels > 1 ? 1 : 0];

    for (int i = 0; i < numSamples; ++i)
    {
        // In mono, lanes 1 and 3 carry silence and their outputs are dropped.
        const auto x0 = high[0][i], x1 = Channels > 1 ? in1[i] : 0.0f;
        // The lanes are: channel 0 low, channel 1 low, channel 0 high, channel 1 high.
        const auto x = Float4::make (x0, x1, x0, x1);

        const auto hpA = h * (x - s1a * gR2 - s2a);
        const auto bpA = hpA * g + s1a;
        s1a = hpA * g + bpA;
        const auto lpA = bpA * g + s2a;
        s2a = bpA * g + lpA;
        // Each band's second stage is fed its own first-stage output.
        const auto y = Float4::selectIfGreater (lowLanes, half, lpA, hpA);

        const auto hpB = h * (y - s1b * gR2 - s2b);
        const auto bpB = hpB * g + s1b;
        s1b = hpB * g + bpB;
        const auto lpB = bpB * g + s2b;
        s2b = bpB * g + lpB;

        alignas (16) float out[4];
        Float4::selectIfGreater (lowLanes, half, lpB, hpB).store (out);
        // Channel 0's input was read at the top of this iteration, so overwriting `high` in place
        // is safe.
        low[0][i] = out[0];
        high[0][i] = out[2];
        if (Channels > 1)
        {
            low[1][i] = out[1];
            high[1][i] = out[3];
        }
    }

    // The lane states are stored back for the next block and the optional flush.
    s1a.store (firstS1);
    s2a.store (firstS2);
    s1b.store (secondS1);
    s2b.store (secondS2);
}
