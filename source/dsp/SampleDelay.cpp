#include "dsp/SampleDelay.h"

void SampleDelay::prepare (const juce::dsp::ProcessSpec& spec, int maxDelay, int fadeSamples)
{
    longest = static_cast<int> (juce::nextPowerOfTwo (juce::jmax (1, maxDelay) + 1)) - 1;
    // Room for a whole block beside the longest delay, so a block is written and then read back
    // without overwriting the history it still reads.
    const auto block = static_cast<int> (juce::jmax<juce::uint32> (1, spec.maximumBlockSize));
    const auto length = static_cast<int> (juce::nextPowerOfTwo (longest + block + 1));
    line.setSize (static_cast<int> (spec.numChannels), length);
    mask = length - 1;
    fadeLength = juce::jmax (1, fadeSamples);
    reset();
}

void SampleDelay::reset() noexcept
{
    line.clear();
    writeIndex = 0;
    currentDelay = previousDelay = 0;
    fadeLeft = 0;
    started = false;
}

void SampleDelay::process (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output,
                           int delay) noexcept
{
    const auto d = juce::jlimit (0, longest, delay);
    if (! started)
    {
        // The first delay asked for after a reset is taken as it is: there is nothing to fade from.
        currentDelay = previousDelay = d;
        started = true;
    }
    else if (d != currentDelay)
    {
        // A change during a fade starts a new one from where the sound is now heard most.
        previousDelay = fadeLeft > fadeLength / 2 ? previousDelay : currentDelay;
        currentDelay = d;
        fadeLeft = fadeLength;
    }

    const auto channels = juce::jmin (input.getNumChannels(), static_cast<size_t> (line.getNumChannels()));
    const auto count = static_cast<int> (input.getNumSamples());

    if (currentDelay == 0 && fadeLeft == 0)
    {
        // No delay: the line only keeps the history a later delay will read.
        for (size_t ch = 0; ch < channels; ++ch)
        {
            const auto* in = input.getChannelPointer (ch);
            auto* ring = line.getWritePointer (static_cast<int> (ch));
            const auto kept = juce::jmin (count, mask + 1);   // the newest samples the line can hold
            const auto from = count - kept;
            const auto w = (writeIndex + from) & mask;
            const auto head = juce::jmin (kept, mask + 1 - w);
            std::copy (in + from, in + from + head, ring + w);
            std::copy (in + from + head, in + count, ring);
            if (output.getChannelPointer (ch) != in)
                std::copy (in, in + count, output.getChannelPointer (ch));
        }
        writeIndex = (writeIndex + count) & mask;
        return;
    }
    if (count <= mask + 1 - juce::jmax (currentDelay, previousDelay))
    {
        // The block goes into the line, then comes out `currentDelay` samples back; during a
        // fade the old tap's share is mixed in over the samples it lasts.
        const auto fading = juce::jmin (count, fadeLeft);
        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto* ring = line.getWritePointer (static_cast<int> (ch));
            auto* out = output.getChannelPointer (ch);
            copyIntoRing (input.getChannelPointer (ch), ring, writeIndex, count);
            copyFromRing (ring, (writeIndex - currentDelay) & mask, out, count);
            if (fading > 0)
                mixOldTap (ring, (writeIndex - previousDelay) & mask, out, fading);
        }
        fadeLeft -= fading;
        writeIndex = (writeIndex + count) & mask;
        return;
    }

    const auto step = 1.0f / static_cast<float> (fadeLength);
    auto left = fadeLeft;

    for (size_t ch = 0; ch < channels; ++ch)
    {
        const auto* in = input.getChannelPointer (ch);
        auto* out = output.getChannelPointer (ch);
        auto* ring = line.getWritePointer (static_cast<int> (ch));
        auto w = writeIndex;
        left = fadeLeft;

        for (int i = 0; i < count; ++i)
        {
            ring[w] = in[i];
            const auto now = ring[(w - currentDelay) & mask];
            if (left > 0)
            {
                const auto oldShare = static_cast<float> (--left) * step;
                out[i] = now + oldShare * (ring[(w - previousDelay) & mask] - now);
            }
            else
            {
                out[i] = now;
            }
            w = (w + 1) & mask;
        }
    }

    fadeLeft = channels > 0 ? left : juce::jmax (0, fadeLeft - count);
    writeIndex = (writeIndex + count) & mask;
}

void SampleDelay::copyIntoRing (const float* samples, float* ring, int from, int count) const noexcept
{
    const auto head = juce::jmin (count, mask + 1 - from);
    std::copy (samples, samples + head, ring + from);
    std::copy (samples + head, samples + count, ring);
}

void SampleDelay::copyFromRing (const float* ring, int from, float* samples, int count) const noexcept
{
    const auto head = juce::jmin (count, mask + 1 - from);
    std::copy (ring + from, ring + from + head, samples);
    std::copy (ring, ring + (count - head), samples + head);
}

// Sample i of the fade gets (fadeLeft - 1 - i) / fadeLength of the old tap, the same expression
// the per-sample loop forms; in at most two runs of the line, so the loop vectorises.
void SampleDelay::mixOldTap (const float* ring, int from, float* samples, int count) const noexcept
{
    const auto step = 1.0f / static_cast<float> (fadeLength);
    const auto head = juce::jmin (count, mask + 1 - from);

    const auto mix = [&] (const float* old, int begin, int end)
    {
        for (int i = begin; i < end; ++i)
        {
            const auto now = samples[i];
            const auto oldShare = static_cast<float> (fadeLeft - 1 - i) * step;
            samples[i] = now + oldShare * (old[i - begin] - now);
        }
    };
    mix (ring + from, 0, head);
    mix (ring, head, count);
}
