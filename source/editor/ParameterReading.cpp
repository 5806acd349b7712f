/*
 * Reads parameters from the tree's raw values, giving whenMissing when the value or the ranged
 * parameter cannot be found.
 */
#include "editor/ParameterReading.h"

#include "editor/ColorScheme.h"
#include "processor/ParameterIDs.h"

namespace ParameterReading
{
float read (const juce::AudioProcessorValueTreeState& apvts, const juce::ParameterID& id, float whenMissing)
{
    auto* value = apvts.getRawParameterValue (id.getParamID());
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (apvts.getParameter (id.getParamID()));
    if (value == nullptr || parameter == nullptr)
        return whenMissing;

    const auto v = value->load();
    // The default is stored normalised, so convertFrom0to1 brings it back into the parameter's own
    // units.
    return std::isfinite (v) ? v : parameter->convertFrom0to1 (parameter->getDefaultValue());
}

int flavor (const juce::AudioProcessorValueTreeState& apvts)
{
    return ZuvoColors::flavorIndex (read (apvts, ParameterIDs::Flavor::type, 0.0f));
}
} // namespace ParameterReading
