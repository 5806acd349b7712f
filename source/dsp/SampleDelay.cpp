#include "dsp/SampleDelay.h"

void SampleDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    line.setSize (static_cast<int> (spec.numChannels), length);
    reset();
}

void SampleDelay::reset() noexcept
{
    line.clear();
    writeIndex = 0;
}

void SampleDelay::process (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output,
                           int delay) noexcept
{
    const auto d = juce::jlimit (0, maxDelay, delay);
    const auto channels = juce::jmin (input.getNumChannels(), static_cast<size_t> (line.getNumChannels()));
    const auto count = input.getNumSamples();

    for (size_t ch = 0; ch < channels; ++ch)
    {
        const auto* in = input.getChannelPointer (ch);
        auto* out = output.getChannelPointer (ch);
        auto* ring = line.getWritePointer (static_cast<int> (ch));
        auto w = writeIndex;

        for (size_t i = 0; i < count; ++i)
        {
            ring[w] = in[i];
            out[i] = ring[(w - d) & (length - 1)];
            w = (w + 1) & (length - 1);
        }
    }

    writeIndex = (writeIndex + static_cast<int> (count)) & (length - 1);
}
