#pragma once

#include "dsp/FizzGlide.h"
#include "dsp/SaturationEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

// The tone stage: one of five flavours, each derived from the gliding fizz amount, plus the
// flavour's flat stage while the drink is not carbonated. Mono or stereo. Audio thread only,
// except prepare(). Parts supplies the filters, compressors and oversampler: FastParts in the
// plug-in, FrameworkParts for the reference the tests hold it against.
//
// While the fizz glides, the settings derived from it are worked out at the ends of each step of
// `stepSamples`, never per sample, and move between them in a straight line sample by sample:
// drives, blends, delays, compressor curves and filter constants. Only settings whose steps go
// unheard (Lemon-Lime's crossover and attack, Grape's low-pass) take the step's middle. So a
// host that automates the fizz costs little more than a steady one, and nothing steps audibly;
// while the fizz rests nothing is designed again, however the host cuts its blocks.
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

    void setFizzTarget (float fizz01);   // 0..1, glides there over 20 ms from the next step
    void setCurrentFizz (float fizz01) noexcept;

    // Grape flat's crackle and hiss are seeded from the system; a fixed seed makes them repeatable.
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }
    void setCarbonated (bool isCarbonated) noexcept;
    void setHighQuality (bool shouldOversample) noexcept;
    bool isCarbonated() const noexcept { return carbonated; }
    // The oversampler's delay, and with Grape selected the vibrato's centre delay.
    float getLatencyInSamples() const noexcept;

    // The fizz value the next block starts from (0..1).
    float getCurrentFizz() const noexcept;

    // Where the fizz is gliding to, or will from the next step.
    float getFizzTarget() const noexcept { return glide.getTarget(); }

    // Whether the fizz is on its way to a new value (or will start there at the next step).
    bool isGliding() const noexcept { return ! glide.isResting(); }

    // Grape's vibrato swings around this delay.
    static constexpr double vibratoCentreSeconds = 0.005;

    // The modulation's phases and the fizz's glide are kept at the start of each step of this
    // many samples counted from prepare(), and each sample's phase is reckoned from its step's,
    // never from where a block happens to start: so the output does not depend on how the
    // stream is cut.
    static constexpr int stepSamples = 32;
    static constexpr double glideSeconds = 0.02;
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

    // The fizz over the part of a step being processed: its values at the step's first sample
    // and at the next step's, and where in the step the part begins. A setting derived from it
    // moves in a straight line between its values at the two ends, or, for a filter or a
    // compressor, takes its value at the step's middle.
    struct FizzSpan
    {
        float start = 0.5f, end = 0.5f;
        int offset = 0;
        bool moving = false;
        float middle() const noexcept { return 0.5f * (start + end); }
        // A setting that is `from` at the step's start and `to` at its end, at sample i of the part.
        float along (float from, float to, int i) const noexcept
        {
            return from + (to - from) * (static_cast<float> (offset + i) * (1.0f / static_cast<float> (stepSamples)));
        }
    };

    // What each flavour's filters and compressors were last set for: the fizz, plus 2 when flat
    // (-1: nothing, or a glide's moving constants). designNow: set them for this part.
    float designedFor[5] { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    bool designNow = true;
    void decideDesign() noexcept;
    void forgetDesigns() noexcept;
    void forgetEnds() noexcept;

    // A setting worked out at the ends of a glide's steps: each step's start is the step before's
    // end, so the last two values are kept and reused.
    template <typename Value>
    struct EndsCache
    {
        float fizz[2] { -1.0f, -1.0f };
        Value values[2] {};
        int older = 0;

        template <typename Make>
        const Value& at (float f, Make&& make)
        {
            for (int k = 0; k < 2; ++k)
                if (! (fizz[k] < f || f < fizz[k]))
                {
                    older = 1 - k;
                    return values[k];
                }
            const auto k = older;
            older = 1 - older;
            fizz[k] = f;
            values[k] = make (f);
            return values[k];
        }
    };
    using SvfPair = std::pair<StereoSvf::Coefficients, StereoSvf::Coefficients>;
    EndsCache<SvfPair> creamLowPassEnds;
    template <size_t N> using Sections = std::array<StereoBiquad::Section, N>;
    EndsCache<Sections<2>> colaShelfEnds, lemonFilterEnds, lemonFlatBandEnds;
    EndsCache<Sections<3>> cherryFilterEnds;
    EndsCache<Sections<1>> creamShelfEnds;

    // The filters with sections `design (fizz)`: along the step while the fizz moves.
    template <size_t N, typename Design>
    void runFilters (IIRChain<N>& filters, EndsCache<Sections<N>>& ends, Design&& design, juce::dsp::AudioBlock<float>& block);

    void runFlavor (juce::dsp::AudioBlock<float>& block);
    void traceFizz (size_t start, size_t length, size_t traced) noexcept;
    template <typename Shape> void saturate (juce::dsp::AudioBlock<float>& block, Shape&& shape);
    template <typename Shape> void saturate (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& companion, Shape&& shape);
    void advanceSteps (size_t numSamples) noexcept;
    float phaseStep (double hertz) const noexcept;
    float nextStepPhase (float phase, double hertz) const noexcept;
    static constexpr double chorusHz = 1.5, vibratoSlowHz = 0.4, vibratoFastHz = 4.5;
    float hz (float frequency) const noexcept;
    void prepareFilters (const juce::dsp::ProcessSpec& spec);
    void prepareDelays();
    void resetBiquads() noexcept;
    void computeChorusDelays (size_t numSamples);
    void computeVibratoDelays (size_t numSamples);
    void runVibrato (juce::dsp::AudioBlock<float>& block);
    void runDelayLine (juce::AudioBuffer<float>& buffer, int writePos, juce::dsp::AudioBlock<float>& block,
                       float dryShare, float wetShare);

    BasicSaturationEngine<Parts> saturation;
    int flavorIndex = 0;
    FizzGlide glide;
    FizzSpan span;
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
    IIRChain<1> creamLowShelf;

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
