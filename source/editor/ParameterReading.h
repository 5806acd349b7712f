#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How the window reads its instance's parameters. Host automation or a loaded state can bring a
// value that is not a number; the window then shows the parameter's default, never "nan" or a
// flavour outside the table.
namespace ParameterReading
{
// The value in the parameter's own units; its default when not finite; whenMissing when the tree
// has no such parameter.
float read (const juce::AudioProcessorValueTreeState&, const juce::ParameterID&, float whenMissing);

// The flavour index of "flavorType", 0 to 4.
int flavor (const juce::AudioProcessorValueTreeState&);
} // namespace ParameterReading
