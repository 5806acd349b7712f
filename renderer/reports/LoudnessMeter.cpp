/*
 * Wraps a libebur128 state and feeds it audio that JUCE holds one channel per array. The
 * constructor chooses the library's modes from the expected length. add interleaves each block
 * into a reused scratch vector before handing it over, and getFigures reads integrated loudness,
 * loudness range and the largest true peak of any channel. The state lasts between calls, so add
 * can be called any number of times before getFigures. measure does all of this for one whole
 * buffer.
 */
#include "reports/LoudnessMeter.h"

#include <ebur128.h>

#include <limits>

// Owns the raw libebur128 pointer, so the meter is freed when LoudnessMeter's unique_ptr lets go
// of it; ebur128_destroy takes the pointer's address.
struct LoudnessMeter::State
{
    explicit State (ebur128_state* toOwn) : meter (toOwn) {}
    ~State() { ebur128_destroy (&meter); }

    ebur128_state* meter;
};

LoudnessMeter::LoudnessMeter (int channels, double sampleRate, juce::int64 expectedLength) : numChannels (channels)
{
    // At 48 kHz the limit is 4 × 3600 × 48000 = 691,200,000 samples. A length of 0, or any length
    // beyond the limit, adds histogram mode.
    const auto exact = expectedLength > 0 && (double) expectedLength <= histogramFromSeconds * sampleRate;
    const auto mode = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | (exact ? 0 : EBUR128_MODE_HISTOGRAM);
    state = std::make_unique<State> (ebur128_init ((unsigned) channels, (unsigned long) juce::roundToInt (sampleRate), mode));
    jassert (state->meter != nullptr);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& samples, int startSample, int numSamples)
{
    // Channel c of frame i goes to index i × numChannels + c. Resizing keeps the vector's capacity
    // from earlier calls.
    interleaved.resize ((size_t) (numSamples * numChannels));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = samples.getReadPointer (channel, startSample);

        for (int i = 0; i < numSamples; ++i)
            interleaved[(size_t) (i * numChannels + channel)] = in[i];
    }

    ebur128_add_frames_float (state->meter, interleaved.data(), (size_t) numSamples);
}

LoudnessMeter::Figures LoudnessMeter::getFigures() const
{
    Figures figures;
    double truePeak = 0.0;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        double channelPeak = 0.0;
        ebur128_true_peak (state->meter, (unsigned) channel, &channelPeak);
        truePeak = juce::jmax (truePeak, channelPeak);
    }

    ebur128_loudness_global (state->meter, &figures.integratedLufs);
    ebur128_loudness_range (state->meter, &figures.rangeLu);
    // A linear peak of 1.0 gives 0 dBTP and 0.5 gives about -6.0. Zero gives -inf instead of
    // taking log10 (0).
    figures.truePeakDbtp = truePeak > 0.0 ? 20.0 * std::log10 (truePeak) : -std::numeric_limits<double>::infinity();
    return figures;
}

LoudnessMeter::Figures LoudnessMeter::measure (const juce::AudioBuffer<float>& samples, double sampleRate)
{
    LoudnessMeter meter (samples.getNumChannels(), sampleRate, samples.getNumSamples());
    meter.add (samples, 0, samples.getNumSamples());
    return meter.getFigures();
}
