#pragma once

#include "processor/KWeighting.h"

#include <juce_dsp/juce_dsp.h>

// Brings the flavour stage's output back to its input's loudness as a listener hears it.
// Both are K-weighted (ITU-R BS.1770) and followed over about 0.2 s of sound, each gated as a
// loudness meter gates: moments far below the level learnt (the gaps between hits or words)
// teach nothing. The gain is the ratio of the two. A fall that lasts longer than such a gap
// (0.4 s) is a new level, and so is a rise that holds (0.1 s): the followers start again from
// the present. Until a fall is taken for one, while the input lies 8 dB or more below its
// level, the gain stays at or below what the last 15 ms ask for, so a loud past never lifts a
// quiet present; that 8 dB has a soft edge, 1.5 dB either way, so a hair's difference in level
// does not decide the gain. Everything advances per sample or per step of `stepSamples`
// counted from prepare(), so the host's block size changes nothing.
// Audio thread only, except prepare().
class LevelMatcher
{
public:
    void prepare (double sampleRate);

    // Back to unity gain with nothing measured.
    void reset() noexcept;

    // Scales `output` (one or two channels, after the flavour stage) to the loudness of `input`
    // (the same samples before it).
    void process (const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output) noexcept;

    // The output is about to be scaled by `factor` upstream (a switch's fade-in gain taken over):
    // the gain and the measured output move with it, so the loudness does not jump.
    void takeOver (float factor) noexcept;

    float getGain() const noexcept { return gain; }

    static constexpr int stepSamples = 32;

    // A safety limit, wide enough for what any flavour does to music at any setting a user can
    // choose (Orange Cream flat lifts a bass note at its resonance by about 30 dB).
    static constexpr float minGain = 0.01585f, maxGain = 63.1f;   // -36 dB, +36 dB

private:
    void endStep() noexcept;

    KWeighting kWeighting;   // lanes: input L, R, output L, R
    Float4 energy = Float4::broadcast (0.0f);
    Float4 ceiling = Float4::broadcast (1.0f);   // per lane: what counts as full scale
    int stepFill = 0;
    int droppedSteps = 0, roseSteps = 0, steadySteps = 0;   // steps in a row with the input below the gate, risen, or steady
    int dropSteps = 1, riseSteps = 1;
    int catchUpLeft = 0, catchUpSteps = 1;   // steps left in which the followers weigh only the last 30 ms

    // Mean squares per step, K-weighted, of the input and output, over three spans.
    double inputSteady = 0.0, outputSteady = 0.0, inputRecent = 0.0, outputRecent = 0.0, inputPresent = 0.0, outputPresent = 0.0;
    double risePeak = 0.0;   // the input's highest 30 ms level since it rose
    double steadyCoefficient = 0.0, recentCoefficient = 0.0, presentCoefficient = 0.0;
    float target = 1.0f, gain = 1.0f;
    float gainRise = 0.0f, gainFall = 0.0f;
};
