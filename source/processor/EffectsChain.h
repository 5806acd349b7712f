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
// A change of flavour, carbonated switch or HQ mode never cuts the sound, and never runs two
// flavour stages at once, so a switch costs no more than a steady block: the old stage fades to
// the input (delayed by the reported latency, at the loudness the level matching gives the old
// stage), a second stage starts clean with the new settings and runs unheard under the input
// until its delays and filters hold real signal, and then fades in at the input's level. Bypass
// crossfades too, against the same delayed input.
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

    // The level matching's gain as it stands after the last sample processed.
    float getLevelMatchingGain() const noexcept { return levelMatcher.getGain(); }

    // Grape flat's crackle and hiss are random by design; a fixed seed makes a render repeatable.
    void setRandomSeed (juce::int64 seed) noexcept;

    // A switch: the fade out, the new stage's warm-up, the fade in.
    static constexpr double fadeSeconds = 0.02;
    static constexpr double warmUpSeconds = 0.02;
    static constexpr double switchSeconds = fadeSeconds + warmUpSeconds + fadeSeconds;

private:
    struct Settings
    {
        int flavor = 0;
        bool carbonated = true;
        bool highQuality = true;
        bool operator== (const Settings& other) const noexcept;
        bool operator!= (const Settings& other) const noexcept { return ! (*this == other); }
    };

    // A switch's way from the old stage, through the input, to the new one.
    struct Transition
    {
        bool running = false;
        int position = 0;             // samples since the switch began
        size_t outgoingSamples = 0;   // of the current slice, those the old stage ran
        double inputEnergy = 0.0, incomingEnergy = 0.0;
        Float4 stepEnergy = Float4::broadcast (0.0f);   // lanes: input L, R, new stage L, R
        float inputGain = 1.0f;       // the input at the loudness the old stage was matched to
        float incomingGain = 1.0f;    // the new stage at the input's level, as measured so far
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
    void processWet (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry);
    void runFlavorStages (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry);
    int stageLatency (int index) const noexcept;
    void alignStage (int index, juce::dsp::AudioBlock<float>& block) noexcept;
    void runStage (int index, juce::dsp::AudioBlock<float>& block, size_t from, size_t to);
    float stageShareAt (int position) const noexcept;
    void followIncoming (const juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry, size_t from);
    float incomingGainFor (double inputEnergy, double incomingEnergy) const noexcept;
    void mixWithInput (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry) noexcept;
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
    KWeighting switchWeighting;   // the new stage and the input, measured in a switch

    // The six parameters, read in their own units, with their defaults for a value that arrives
    // as NaN or infinity. Order: fizz, carbonated, flavour, output gain, bypass, HQ.
    const juce::RangedAudioParameter* parameters[6] {};
    float defaults[6] {};

    Settings activeSettings, incomingSettings;
    bool heardAnything = false;   // any samples processed since preparation
    Transition transition;
    BypassFade bypassFade;
    SampleDelay dryDelay, stageDelays[2];
    juce::AudioBuffer<float> dryBuffer;
    // Per sample of a slice during a switch: the running stage's share, and the gain it is heard with.
    std::vector<float> stageShares, stageGains;
    int stepFill = 0;                 // samples into the current step
    bool stepBypassed = false;        // bypass as read at the step's start
    double sampleRate = 44100.0;
    int warmUpSamples = 441, fadeSamples = 882;
    size_t preparedChannels = 0;
    size_t preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (EffectsChain)
};
