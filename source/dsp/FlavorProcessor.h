#pragma once

#include "dsp/SaturationEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

// The tone stage: one of five flavours, each derived from the smoothed fizz amount, plus the
// flavour's flat stage while the drink is not carbonated. Mono or stereo. Audio thread only,
// except prepare(). Parts supplies the filters, compressors and oversampler: FastParts in the
// plug-in, FrameworkParts for the reference the tests hold it against.
template <typename Parts>
class BasicFlavorProcessor
{
public:
    BasicFlavorProcessor();

    // Sizes every buffer; blocks may then have at most the given channels and samples.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Clears every filter, compressor, delay line and the oversampler, without allocating, so
    // the stage starts clean; the fizz value and the settings stay.
    void reset() noexcept;

    // 0 Cola .. 4 Orange Cream; any other index leaves the audio untouched.
    void setFlavor (int index) noexcept { flavorIndex = index; }
    int getFlavor() const noexcept { return flavorIndex; }

    void setFizzTarget (float fizz01);   // 0..1, glides there over 20 ms
    void setCurrentFizz (float fizz01) { smoothedFizz.setCurrentAndTargetValue (fizz01); }

    // Grape flat's crackle and hiss are seeded from the system; a fixed seed makes them repeatable.
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }
    void setCarbonated (bool isCarbonated) noexcept;
    void setHighQuality (bool shouldOversample) noexcept;
    bool isCarbonated() const noexcept { return carbonated; }
    // The oversampler's delay, and with Grape selected the vibrato's centre delay.
    float getLatencyInSamples() const noexcept;

    // The fizz value the next block starts from (0..1).
    float getCurrentFizz() const noexcept { return currentFizz(); }

    // Grape's vibrato swings around this delay.
    static constexpr double vibratoCentreSeconds = 0.005;

    // While the fizz glides, the settings derived from it are renewed every sample: renewed every
    // 32, they buzzed at rate / 32 through the glide. A jump of the knob is heard as a glide
    // whatever the host's block size.
    static constexpr size_t glideStep = 1;

    // The modulation's phases are kept at the start of each step of this many samples counted
    // from prepare(), and each sample's phase is reckoned from its step's, never from where a
    // block happens to start: so the output does not depend on how the stream is cut.
    static constexpr int stepSamples = 32;
    void process (juce::dsp::AudioBlock<float>& block);

    void processCola (juce::dsp::AudioBlock<float>& block);
    void processCherry (juce::dsp::AudioBlock<float>& block);
    void processGrape (juce::dsp::AudioBlock<float>& block);
    void processLemonLime (juce::dsp::AudioBlock<float>& block);
    void processOrangeCream (juce::dsp::AudioBlock<float>& block);

    void applyFlatCola (juce::dsp::AudioBlock<float>& block);
    void applyFlatCherry (juce::dsp::AudioBlock<float>& block);

    // Grape flat's crackle and hiss, added to the block (nothing for any other setting), at a
    // level set by the fizz alone: the chain adds them after its level matching, so the music
    // cannot turn them up or down. On the block process() has just run, its fizz sample by
    // sample sets the level; otherwise the fizz as it stands. `shares`, if given, scales each
    // sample's noise (one value per sample), so the noise fades with its stage in a switch.
    void addNoise (juce::dsp::AudioBlock<float>& block, const float* shares = nullptr) noexcept;
    void applyFlatLemonLime (juce::dsp::AudioBlock<float>& block);

private:
    using SVF = typename Parts::Svf;
    using IIR = typename Parts::Biquad;
    template <size_t N> using IIRChain = typename Parts::template BiquadChain<N>;
    using Compressor = typename Parts::Compressor;

    // The glide's value, held to 0..1: a linear glide adds its steps in float and may land a few
    // millionths past its target, and past 1 the fizz curves take powers of negative numbers.
    float currentFizz() const noexcept { return juce::jlimit (0.0f, 1.0f, smoothedFizz.getCurrentValue()); }
    void runFlavor (juce::dsp::AudioBlock<float>& block);
    void advanceSteps (size_t numSamples) noexcept;
    float phaseStep (double hertz) const noexcept;
    float nextStepPhase (float phase, double hertz) const noexcept;
    static constexpr double chorusHz = 1.5, vibratoSlowHz = 0.4, vibratoFastHz = 4.5;
    float takeBlockFizz (size_t numSamples);
    float hz (float frequency) const noexcept;
    void prepareFilters (const juce::dsp::ProcessSpec& spec);
    void prepareDelays();
    void resetBiquads() noexcept;
    void computeChorusDelays (size_t numSamples, float fizz);
    void computeVibratoDelays (size_t numSamples, float fizz);
    void runVibrato (juce::dsp::AudioBlock<float>& block);
    void runDelayLine (juce::AudioBuffer<float>& buffer, int writePos, juce::dsp::AudioBlock<float>& block,
                       float dryShare, float wetShare);

    BasicSaturationEngine<Parts> saturation;
    int flavorIndex = 0;
    juce::SmoothedValue<float> smoothedFizz;
    bool carbonated = true;
    double sampleRate = 44100.0;
    int numChannels = 2;
    int maxBlockSize = 512;

    Compressor colaCompressor;
    SVF colaDcBlocker;
    IIRChain<2> colaShelves;           // low shelf, high shelf

    IIRChain<3> cherryFilters;         // peak low, peak high, high shelf
    float chorusPhase = 0.0f;
    juce::AudioBuffer<float> chorusBuffer;
    int chorusWritePos = 0;

    SVF grapeDcBlocker, grapeLowPass;
    juce::AudioBuffer<float> vibratoBuffer;
    int vibratoWritePos = 0;
    float vibratoPhaseSlow = 0.0f;
    float vibratoPhaseFast = 0.0f;
    juce::Random random;

    typename Parts::Crossover crossover;
    juce::AudioBuffer<float> lowBand;
    Compressor lemonCompressor;
    IIRChain<2> lemonFilters;          // peak, high shelf
    IIRChain<2> lemonFlatBand;         // high-pass, low-pass

    SVF creamLowPass1, creamLowPass2;
    IIR creamLowShelf;

    // Per-sample delay of the current block, shared by all channels of the chorus or vibrato.
    std::vector<float> modulatedDelay;

    // Samples into the current step; the modulation's phases hold at the step's start.
    int stepFill = 0;
    // The fizz each sample of the last process() call was shaped with, for its noise; how many
    // samples of it addNoise() has yet to use.
    std::vector<float> blockFizz;
    size_t tracedSamples = 0;

    JUCE_DECLARE_NON_COPYABLE (BasicFlavorProcessor)
};

using FlavorProcessor = BasicFlavorProcessor<FastParts>;
