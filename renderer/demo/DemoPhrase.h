#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The demo's source material: two bars of drums, bass and chords at 120 BPM, synthesised the
// same way on every run (fixed noise seed), stereo, peaking at -3 dBFS.
class DemoPhrase
{
public:
    static constexpr double bpm = 120.0;
    static constexpr int bars = 2;
    static constexpr double lengthSeconds = bars * 4 * 60.0 / bpm;
    static constexpr float peakGain = 0.708f; // -3 dBFS

    static juce::AudioBuffer<float> synthesise (double sampleRate);

private:
    static void addDrums (juce::AudioBuffer<float>& buffer, double sampleRate);
    static void addBass (juce::AudioBuffer<float>& buffer, double sampleRate);
    static void addChords (juce::AudioBuffer<float>& buffer, double sampleRate);
};
