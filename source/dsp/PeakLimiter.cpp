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

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        auto peak = 0.0f;
        for (size_t ch = 0; ch < channels; ++ch)
            peak = juce::jmax (peak, std::abs (block.getSample (static_cast<int> (ch), static_cast<int> (i))));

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
