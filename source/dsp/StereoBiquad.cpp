/*
 * Runs a biquad section over one or two channels in place. normalise() divides the six raw
 * coefficients by a0, and setCoefficients() stores the result. process() gathers up to two channel
 * pointers and dispatches to run<1> or run<2>, which copies the states into locals, filters each
 * sample of every channel in turn, and then writes the states back, first snapping tiny values to
 * zero if flushing is on. Channel ch's states persist across blocks, so each signal must keep its
 * channel index from block to block.
 */
#include "dsp/StereoBiquad.h"

void StereoBiquad::reset() noexcept
{
    // Clears the history only; the coefficients stay as they are.
    for (int ch = 0; ch < maxChannels; ++ch)
        state1[ch] = state2[ch] = 0.0f;
}

StereoBiquad::Section StereoBiquad::normalise (const std::array<float, 6>& c) noexcept
{
    const auto a0 = c[3];
    // An a0 of zero (or NaN, which fails both comparisons) gives an all-zero section. Such a
    // section outputs only what is left in its states, and silence from the third sample on.
    const auto a0Inverse = (a0 < 0.0f || a0 > 0.0f) ? 1.0f / a0 : 0.0f;
    // Index 3 (a0) is left out. For example, {2, 0, 0, 2, 1, 0} becomes b0 = 1 and a1 = 0.5.
    return { c[0] * a0Inverse, c[1] * a0Inverse, c[2] * a0Inverse, c[4] * a0Inverse, c[5] * a0Inverse };
}

void StereoBiquad::setCoefficients (const std::array<float, 6>& c) noexcept
{
    setSection (normalise (c));
}

void StereoBiquad::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    float* channels[maxChannels] {};
    // Channels beyond the second are left untouched.
    const auto numChannels = static_cast<int> (juce::jmin<size_t> (block.getNumChannels(), maxChannels));

    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = block.getChannelPointer (static_cast<size_t> (ch));

    process (channels, numChannels, static_cast<int> (block.getNumSamples()));
}

void StereoBiquad::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    jassert (numChannels >= 0 && numChannels <= maxChannels);

    // Zero channels does nothing, and the states stay as they were.
    if (numChannels == 1)
        run<1> (channels, numSamples);
    else if (numChannels >= 2)
        run<2> (channels, numSamples);
}

template <int Channels>
void StereoBiquad::run (float* const* channels, int numSamples) noexcept
{
    constexpr auto count = static_cast<size_t> (Channels);
    // Copies in locals so the states stay in registers. With the channel loop innermost, the two
    // independent recursions overlap.
    float lv1[count], lv2[count];
    float* data[count];

    for (size_t ch = 0; ch < count; ++ch)
    {
        lv1[ch] = state1[ch];
        lv2[ch] = state2[ch];
        data[ch] = channels[ch];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t ch = 0; ch < count; ++ch)
        {
            const auto input = data[ch][i];
            // Transposed direct form II: y = b0·x + s1, then s1 = b1·x − a1·y + s2 and s2 = b2·x −
            // a2·y, in the framework's order.
            const auto output = (input * b0) + lv1[ch];
            data[ch][i] = output;

            lv1[ch] = (input * b1) - (output * a1) + lv2[ch];
            lv2[ch] = (input * b2) - (output * a2);
        }
    }

    // The framework flushes each filter's states after its block; an unprocessed channel's
    // states stay as they are.
    for (size_t ch = 0; ch < count; ++ch)
    {
        // With flushing off, the stored states do not depend on where blocks end.
        if (flushAfterEachBlock)
        {
            juce::dsp::util::snapToZero (lv1[ch]);
            juce::dsp::util::snapToZero (lv2[ch]);
        }
        state1[ch] = lv1[ch];
        state2[ch] = lv2[ch];
    }
}
