#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A plug-in parameter as a command-line option: named by its identifier, valued in its own
// units (a number in range, on/off, or one of its choice names).
class ParameterOption
{
public:
    // Parses text into the parameter's plain value, or fails with a message naming the problem.
    static juce::Result parse (const juce::RangedAudioParameter& parameter, const juce::String& text, float& plainValue);

    // The accepted values and the default, for the help text.
    static juce::String describe (const juce::RangedAudioParameter& parameter);

    // Plain value written the way the option takes it.
    static juce::String format (const juce::RangedAudioParameter& parameter, float plainValue);

    static void apply (juce::RangedAudioParameter& parameter, float plainValue);

private:
    static juce::Result parseNumber (const juce::RangedAudioParameter&, const juce::String&, float&);
    static juce::Result parseSwitch (const juce::RangedAudioParameter&, const juce::String&, float&);
    static juce::Result parseChoice (const juce::AudioParameterChoice&, const juce::String&, float&);
};

// on/off, true/false, yes/no, 1/0; any letter case.
bool parseSwitchWord (const juce::String& text, bool& isOn);
