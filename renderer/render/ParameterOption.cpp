/*
 * Converts between command-line text and a parameter's plain value. The parameter's kind decides
 * the rules: a choice is checked first, then a bool, and anything else is taken as a number. The
 * parse functions write plainValue only on success. describe and format produce help and display
 * text by the same rules, and apply converts a plain value to the normalised form before setting
 * it.
 */
#include "render/ParameterOption.h"

namespace
{
juce::String optionName (const juce::RangedAudioParameter& parameter)
{
    return "--" + parameter.getParameterID();
}

juce::String formatNumber (float value)
{
    // One decimal, with ".0" removed: 2.5 stays "2.5" and 20.0 becomes "20".
    return juce::String (value, 1).replace (".0", {});
}
} // namespace

bool parseSwitchWord (const juce::String& text, bool& isOn)
{
    // Trimmed and lower-cased first, so " ON " is accepted.
    const auto word = text.trim().toLowerCase();

    if (word == "on" || word == "true" || word == "yes" || word == "1")
        isOn = true;
    else if (word == "off" || word == "false" || word == "no" || word == "0")
        isOn = false;
    else
        return false;

    return true;
}

juce::Result ParameterOption::parse (const juce::RangedAudioParameter& parameter, const juce::String& text, float& plainValue)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return parseChoice (*choice, text, plainValue);

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return parseSwitch (parameter, text, plainValue);

    return parseNumber (parameter, text, plainValue);
}

juce::Result ParameterOption::parseNumber (const juce::RangedAudioParameter& parameter, const juce::String& text, float& plainValue)
{
    const auto trimmed = text.trim();
    const auto& range = parameter.getNormalisableRange();

    // The character filter rejects words, and the digit check rejects strings such as "-" or "."
    // alone.
    if (! trimmed.containsOnly ("0123456789.-+eE") || ! trimmed.containsAnyOf ("0123456789"))
        return juce::Result::fail (optionName (parameter) + " needs a number, not \"" + text + "\"");

    const auto value = trimmed.getFloatValue();

    // The bounds are inclusive, and infinite or NaN values are rejected. With a range of 20 to
    // 20000, "5" fails with "out of range (20 to 20000)".
    if (! std::isfinite (value) || value < range.start || value > range.end)
        return juce::Result::fail (optionName (parameter) + " " + trimmed + " is out of range ("
                                   + formatNumber (range.start) + " to " + formatNumber (range.end) + ")");

    plainValue = value;
    return juce::Result::ok();
}

juce::Result ParameterOption::parseSwitch (const juce::RangedAudioParameter& parameter, const juce::String& text, float& plainValue)
{
    bool isOn = false;

    if (! parseSwitchWord (text, isOn))
        return juce::Result::fail (optionName (parameter) + " takes on or off, not \"" + text + "\"");

    plainValue = isOn ? 1.0f : 0.0f;
    return juce::Result::ok();
}

juce::Result ParameterOption::parseChoice (const juce::AudioParameterChoice& parameter, const juce::String& text, float& plainValue)
{
    // Matches the trimmed text against the choice names, ignoring letter case. The plain value is
    // the matching choice's index.
    const auto index = parameter.choices.indexOf (text.trim(), true);

    if (index < 0)
        return juce::Result::fail (optionName (parameter) + " \"" + text + "\" is not one of: "
                                   + parameter.choices.joinIntoString (", "));

    plainValue = (float) index;
    return juce::Result::ok();
}

juce::String ParameterOption::describe (const juce::RangedAudioParameter& parameter)
{
    // The default is stored normalised and converted to the plain value for display.
    const auto defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices.joinIntoString (" | ") + " (default " + format (parameter, defaultValue) + ")";

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "on | off (default " + format (parameter, defaultValue) + ")";

    const auto& range = parameter.getNormalisableRange();
    const auto unit = parameter.getLabel();
    return formatNumber (range.start) + " to " + formatNumber (range.end) + (unit.isEmpty() ? "" : " " + unit)
           + " (default " + format (parameter, defaultValue) + ")";
}

juce::String ParameterOption::format (const juce::RangedAudioParameter& parameter, float plainValue)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices[juce::roundToInt (plainValue)];

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return plainValue >= 0.5f ? "on" : "off";

    return formatNumber (plainValue);
}

void ParameterOption::apply (juce::RangedAudioParameter& parameter, float plainValue)
{
    // setValueNotifyingHost takes the normalised form, so the plain value is converted first.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}
