#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Identifiers of the six host parameters. They are saved in hosts' projects: never rename them.
namespace ParameterIDs
{
namespace Filter
{
inline const juce::ParameterID fizzAmount { "fizzAmount", 1 };
inline const juce::ParameterID carbonated { "carbonated", 1 };
} // namespace Filter

namespace Flavor
{
inline const juce::ParameterID type { "flavorType", 1 };
} // namespace Flavor

namespace Global
{
inline const juce::ParameterID outputGain { "outputGain", 1 };
inline const juce::ParameterID bypass { "bypass", 1 };
inline const juce::ParameterID qualityMode { "qualityMode", 1 };
} // namespace Global
} // namespace ParameterIDs
