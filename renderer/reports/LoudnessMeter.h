#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// EBU R128 loudness of a stream fed to it in pieces, through libebur128: integrated loudness,
// loudness range and true peak (ITU-R BS.1770, 4x oversampled below 96 kHz).
class LoudnessMeter
{
public:
    struct Figures
    {
        double integratedLufs = 0.0; // -inf for silence
        double rangeLu = 0.0;
        double truePeakDbtp = 0.0; // -inf for silence
    };

    // Up to histogramFromSeconds of expected audio libebur128 keeps every gating block and is
    // exact; longer (or of unknown length, 0) it counts blocks in 0.1 LU bins, so its memory
    // stays fixed, at the price of up to 0.05 LU.
    LoudnessMeter (int numChannels, double sampleRate, juce::int64 expectedLength);
    ~LoudnessMeter();

    void add (const juce::AudioBuffer<float>& samples, int startSample, int numSamples);
    Figures getFigures() const;

    static Figures measure (const juce::AudioBuffer<float>& samples, double sampleRate);

    static constexpr double histogramFromSeconds = 4.0 * 3600.0;

private:
    struct State; // libebur128's, kept out of this header
    std::unique_ptr<State> state;
    std::vector<float> interleaved;
    int numChannels;

    JUCE_DECLARE_NON_COPYABLE (LoudnessMeter)
};
