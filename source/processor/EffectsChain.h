#pragma once

#include "dsp/FlavorProcessor.h"
#include "dsp/PeakLimiter.h"
#include "dsp/SampleDelay.h"
#include "processor/LevelMatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

// Everything one block goes through: flavour stage, level matching, output gain and limiter.
// prepare() on the preparing thread; process() on the audio thread, lock- and allocation-free.
//
// A change of flavour, carbonated switch or HQ mode never cuts the sound: a second flavour
// stage starts clean with the new settings, runs unheard until its delays and filters hold
// real signal, and is then crossfaded in at the level of the one it replaces. Bypass
// crossfades too, against the input delayed by the reported latency.
class EffectsChain
{
public:
    explicit EffectsChain (juce::AudioProcessorValueTreeState& parameterTree);

    // Takes the flavour, switch and HQ mode from the parameters as they are now.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // In place. Blocks longer than prepared run as consecutive blocks of the prepared size;
    // channels beyond the prepared count are left as they are. `hostBypassed` is the host's
    // own bypass, which acts like the "bypass" parameter without touching it.
    //
    // Parameters and bypass are read, and switches start and end, only at the start of a step
    // of `stepSamples` counted from prepare(); within a step everything moves per sample. So
    // where the host cuts the stream into blocks changes nothing in what comes out.
    void process (juce::AudioBuffer<float>& buffer, bool hostBypassed = false);

    static constexpr int stepSamples = LevelMatcher::stepSamples;

    // Whole samples of delay that HQ mode and Grape's vibrato add, bypassed or not; during a
    // switch, the larger of the two stages'.
    int getLatencySamples() const noexcept;

    // Grape flat's crackle and hiss are random by design; a fixed seed makes a render repeatable.
    void setRandomSeed (juce::int64 seed) noexcept;

    static constexpr double warmUpSeconds = 0.02;
    static constexpr double fadeSeconds = 0.02;

private:
    struct Settings
    {
        int flavor = 0;
        bool carbonated = true;
        bool highQuality = true;
        bool operator== (const Settings& other) const noexcept;
        bool operator!= (const Settings& other) const noexcept { return ! (*this == other); }
    };

    // A flavour stage's way from unheard to heard.
    struct Transition
    {
        bool running = false;
        int warmUpLeft = 0;
        int fadePosition = 0;
        double activeEnergy = 0.0, incomingEnergy = 0.0;
        float incomingGain = 1.0f;
    };

    // The dry/processed balance of bypass: 1 fully processed, 0 fully bypassed.
    struct BypassFade
    {
        float wetShare = 1.0f;
        int warmUpLeft = 0;
        bool resting = false;   // fully bypassed: the stages are not run
    };

    float plainValue (int index) const noexcept;
    Settings readSettings() const noexcept;
    static void configure (FlavorProcessor& stage, const Settings& settings);

    void beginStep (bool hostBypassed);
    void endStep();
    bool isSettled() const noexcept;
    size_t samplesToNextEvent() const noexcept;
    void processSlice (juce::dsp::AudioBlock<float>& block, bool bypassed);
    void processWet (juce::dsp::AudioBlock<float>& block);
    void runFlavorStages (juce::dsp::AudioBlock<float>& block);
    int stageLatency (int index) const noexcept;
    void alignStage (int index, juce::dsp::AudioBlock<float>& block) noexcept;
    void crossfadeStages (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& incomingBlock);
    void warmUp (const juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& incomingBlock, size_t count);
    void fadeIn (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& incomingBlock, size_t from);
    void finishTransition();
    void recoverFromNonFiniteState (juce::dsp::AudioBlock<float>& block);
    void mixWithDry (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry, bool bypassed);
    void addFlavorNoise (juce::dsp::AudioBlock<float>& block) noexcept;

    FlavorProcessor& activeStage() noexcept { return stages[activeIndex]; }
    FlavorProcessor& incomingStage() noexcept { return stages[1 - activeIndex]; }

    juce::dsp::Gain<float> gain;
    PeakLimiter limiter;
    FlavorProcessor stages[2];
    int activeIndex = 0;
    LevelMatcher levelMatcher;

    // The six parameters, read in their own units, with their defaults for a value that arrives
    // as NaN or infinity. Order: fizz, carbonated, flavour, output gain, bypass, HQ.
    const juce::RangedAudioParameter* parameters[6] {};
    float defaults[6] {};

    Settings activeSettings, incomingSettings;
    bool heardAnything = false;   // any samples processed since preparation
    Transition transition;
    BypassFade bypassFade;
    SampleDelay dryDelay, stageDelays[2];
    juce::AudioBuffer<float> dryBuffer, incomingBuffer;
    std::vector<float> fadedShares;   // per sample of a slice during a switch: how far faded in
    int stepFill = 0;                 // samples into the current step
    bool stepBypassed = false;        // bypass as read at the step's start
    double sampleRate = 44100.0;
    int warmUpSamples = 441, fadeSamples = 882;
    size_t preparedChannels = 0;
    size_t preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (EffectsChain)
};
