#include "dsp/PeakLimiter.h"

void PeakLimiter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    updateRelease();
    reset();
}

void PeakLimiter::setThreshold (float decibels) noexcept
{
    threshold = juce::Decibels::decibelsToGain (decibels);
}

void PeakLimiter::setRelease (float milliseconds) noexcept
{
    releaseMs = milliseconds;
    updateRelease();
}

void PeakLimiter::updateRelease() noexcept
{
    releaseCoefficient = static_cast<float> (std::exp (-juce::MathConstants<double>::twoPi * 1000.0
                                                       / (static_cast<double> (releaseMs) * sampleRate)));
}

void PeakLimiter::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    // At rest and with no peak over the threshold the loop below would change nothing: the
    // gain stays exactly 1 and every sample passes as it is.
    if (gain >= 1.0f && peakOf (block) <= threshold)
        return;

    for (size_t i = 0; i < numSamples; ++i)
    {
        auto peak = 0.0f;
        for (size_t ch = 0; ch < channels; ++ch)
            peak = juce::jmax (peak, std::abs (block.getChannelPointer (ch)[i]));

        const auto wanted = peak > threshold ? threshold / peak : 1.0f;
        gain = wanted < gain ? wanted : wanted + releaseCoefficient * (gain - wanted);

        // The clamp only catches the last rounding of threshold / peak * peak.
        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto* sample = block.getChannelPointer (ch) + i;
            *sample = juce::jlimit (-threshold, threshold, *sample * gain);
        }
    }
}

// Largest magnitude in the block; NaN never compares greater, so a NaN sample reads as 0 here,
// as it does in the per-sample loop.
float PeakLimiter::peakOf (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto peak = 0.0f;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto* samples = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const auto magnitude = std::abs (samples[i]);
            peak = magnitude > peak ? magnitude : peak;
        }
    }
    return peak;
}
