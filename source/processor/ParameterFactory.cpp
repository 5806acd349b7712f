/*
 * Builds the plug-in's six host parameters in the order hosts see them, and reads any ranged
 * parameter's current value back in its own units.
 */
#include "processor/ParameterFactory.h"

#include "processor/ParameterIDs.h"

namespace ParameterFactory
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The order of these add calls is the host order the header lists, so a parameter inserted
    // between them moves every later one.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        ParameterIDs::Filter::fizzAmount, "Fizz",
        juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f, 1.0f), 50.0f,
        juce::AudioParameterFloatAttributes().withLabel ("%")));

    layout.add (std::make_unique<juce::AudioParameterBool> (ParameterIDs::Filter::carbonated, "Carbonated", true));

    // Default index 0 picks the first entry of flavorNames.
    layout.add (std::make_unique<juce::AudioParameterChoice> (ParameterIDs::Flavor::type, "Flavor", flavorNames, 0));

    layout.add (std::make_unique<juce::AudioParameterFloat> (
        ParameterIDs::Global::outputGain, "Output Gain",
        juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f, 1.0f), 0.0f,
        juce::AudioParameterFloatAttributes().withLabel ("dB")));

    layout.add (std::make_unique<juce::AudioParameterBool> (ParameterIDs::Global::bypass, "Bypass", false));

    layout.add (std::make_unique<juce::AudioParameterBool> (ParameterIDs::Global::qualityMode, "HQ Mode", true));

    return layout;
}

float plainValue (const juce::RangedAudioParameter& parameter) noexcept
{
    // getValue gives the normalised 0–1 position and convertFrom0to1 maps it through the range:
    // Output Gain at 0.5 reads -12 + 0.5 × 24 = 0 dB.
    return parameter.convertFrom0to1 (parameter.getValue());
}
} // namespace ParameterFactory
