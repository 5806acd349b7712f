/*
 * averagePower turns a buffer into a long-term power spectrum. levelDbAround reads a level in dB
 * from such a spectrum near one frequency. The second relies on the first's fftSize / 2 + 1 bins,
 * spaced sampleRate / fftSize apart.
 */
#include "reports/Spectrum.h"

#include <juce_dsp/juce_dsp.h>

namespace Spectrum
{
std::vector<float> averagePower (const juce::AudioBuffer<float>& audio)
{
    const auto bins = fftSize / 2 + 1;
    std::vector<float> power ((size_t) bins, 0.0f);
    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> window ((size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // The buffer is twice fftSize because JUCE's frequency-only transform works in place over 2 ×
    // fftSize floats.
    std::vector<float> frame ((size_t) fftSize * 2);

    // Hann's coherent gain is 1/2: a sine of amplitude A gives a peak of A * fftSize / 4.
    const auto scale = 4.0f / (float) fftSize;
    const auto channels = audio.getNumChannels();
    int frames = 0;

    // With fftSize 4096 the hop is 2048 samples. A buffer shorter than 4096 samples yields no
    // frames, and trailing samples that cannot fill a whole frame are ignored.
    for (int start = 0; start + fftSize <= audio.getNumSamples(); start += fftSize / 2, ++frames)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);

        // Weighting each channel by 1 / channels turns the frame into the average of the channels.
        for (int channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::addWithMultiply (frame.data(), audio.getReadPointer (channel, start),
                                                          1.0f / (float) channels, fftSize);

        window.multiplyWithWindowingTable (frame.data(), (size_t) fftSize);
        fft.performFrequencyOnlyForwardTransform (frame.data());

        for (int bin = 0; bin < bins; ++bin)
            power[(size_t) bin] += juce::square (frame[(size_t) bin] * scale);
    }

    // The guard keeps a buffer with no frames from dividing by zero; its spectrum stays all zeros.
    if (frames > 0)
        for (auto& value : power)
            value /= (float) frames;

    return power;
}

float levelDbAround (const std::vector<float>& power, double sampleRate, double frequency)
{
    const auto binWidth = sampleRate / fftSize;
    const auto last = (int) power.size() - 1;
    const auto semitone = std::pow (2.0, 1.0 / 12.0);
    // At 48 kHz a bin is 11.72 Hz wide. At 1000 Hz, low is ceil (943.9 / 11.72) = 81 and high is
    // floor (1059.5 / 11.72) = 90, so ten bins are compared. At 100 Hz both low and high come out
    // as 9, so the level is interpolated instead.
    const auto low = juce::jlimit (0, last, (int) std::ceil (frequency / semitone / binWidth));
    const auto high = juce::jlimit (0, last, (int) std::floor (frequency * semitone / binWidth));

    double strongest = 0.0;
    int count = 0;

    for (int bin = low; bin <= high; ++bin, ++count)
        strongest = std::max (strongest, (double) power[(size_t) bin]);

    // Below a few hundred hertz the band is narrower than a bin: interpolate instead.
    const auto position = juce::jlimit (0.0, (double) last, frequency / binWidth);
    const auto below = (int) std::floor (position);
    const auto above = juce::jmin (last, below + 1);
    const auto between = power[(size_t) below] + (position - below) * (power[(size_t) above] - power[(size_t) below]);
    const auto level = count > 1 ? strongest : between;
    // The 1e-20 floor keeps log10 away from zero power and gives the -200 dB silence value.
    return level > 1.0e-20 ? (float) (10.0 * std::log10 (level)) : -200.0f;
}
} // namespace Spectrum
