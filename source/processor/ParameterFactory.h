#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ParameterFactory
{
// Flavour names in choice-index order: the index is what hosts automate and projects store.
inline const juce::StringArray flavorNames { "Cola", "Cherry", "Grape", "Lemon-Lime", "Orange Cream" };

// The six parameters in host order: fizzAmount, carbonated, flavorType, outputGain, bypass,
// qualityMode.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace ParameterFactory
