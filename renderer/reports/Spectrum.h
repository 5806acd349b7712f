#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Long-term spectra for the demo's pictures.
namespace Spectrum
{
constexpr int fftOrder = 12;
constexpr int fftSize = 1 << fftOrder;

// Mean power spectrum of the channels' average over Hann-windowed frames with half overlap,
// fftSize / 2 + 1 bins, scaled so that a sine of amplitude A peaks at A squared.
std::vector<float> averagePower (const juce::AudioBuffer<float>& audio);

// Level in dB around a frequency: the strongest bin within a twelfth of an octave either side,
// so a tone reads at its own level (interpolated between bins where the band holds fewer than
// two). -200 dB for silence.
float levelDbAround (const std::vector<float>& power, double sampleRate, double frequency);
} // namespace Spectrum
