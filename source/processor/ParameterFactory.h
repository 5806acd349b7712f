#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ParameterFactory
{
// Flavour names in choice-index order: the index is what hosts automate and projects store.
inline const juce::StringArray flavorNames { "Cola", "Cherry", "Grape", "Lemon-Lime", "Orange Cream" };

// The six parameters in host order: fizzAmount, carbonated, flavorType, outputGain, bypass,
// qualityMode.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// A parameter's value in its own units, read from the parameter itself: the same number the
// parameter tree's copy holds once its listeners have heard of the change. A host's change that
// arrives with a block is in the parameter at once, while the tree may hear of it only later,
// from the message thread; so the audio thread and a saved state read this. Lock-free.
float plainValue (const juce::RangedAudioParameter&) noexcept;
} // namespace ParameterFactory
