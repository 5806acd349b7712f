/*
 * Formats pairs of loudness figures in four ways: a fixed-width text table, a one-line JSON
 * object, a JSON error object and a picture caption. The change row, the difference object and the
 * caption's change all come from difference, which returns NaN wherever either side is not finite.
 * number prints NaN as "n/a" and infinities as "inf" or "-inf", while jsonNumber prints any
 * non-finite value as null. Text is rounded to one decimal and JSON to two, and both print a value
 * that rounds to zero as an unsigned zero.
 */
#include "reports/LoudnessReport.h"

#include <cmath>
#include <limits>

namespace
{
// Two decimals, as written by hand: a double through juce::var prints every digit it has.
juce::String jsonNumber (double value)
{
    if (! std::isfinite (value))
        return "null";

    // For example, -23.456 becomes -2345.6, rounds to -2346 and gives -23.46. A value of -0.004
    // rounds to -0.0, which the next line prints as 0.00.
    const auto rounded = std::round (value * 100.0) / 100.0;
    return juce::String (std::abs (rounded) < 0.005 ? 0.0 : rounded, 2);
}

juce::String jsonString (const juce::String& text)
{
    // Going through juce::var lets JSON::toString add the quotes and escape backslashes and other
    // special characters in paths.
    return juce::JSON::toString (juce::var (text));
}

juce::String jsonFigures (const LoudnessMeter::Figures& figures, const char* integratedKey, const char* peakKey)
{
    // The keys are passed in so that the difference object can use LU and dB names while the
    // loudness objects use LUFS and dBTP.
    return juce::String ("{\"") + integratedKey + "\": " + jsonNumber (figures.integratedLufs) + ", \"loudnessRangeLu\": "
           + jsonNumber (figures.rangeLu) + ", \"" + peakKey + "\": " + jsonNumber (figures.truePeakDbtp) + "}";
}

juce::String row (const juce::String& name, const LoudnessMeter::Figures& figures, bool isChange)
{
    // Columns are 10, 12, 10 and 13 characters wide after a two-space indent, matching the header
    // in text. The change units " LU  " and " dB  " are as wide as " LUFS" and " dBTP", so the
    // numbers line up; trimEnd removes the trailing spaces from the last column.
    return "  " + name.paddedRight (' ', 10)
           + (LoudnessReport::number (figures.integratedLufs, isChange) + (isChange ? " LU  " : " LUFS")).paddedLeft (' ', 12)
           + (LoudnessReport::number (figures.rangeLu, isChange) + " LU").paddedLeft (' ', 10)
           + (LoudnessReport::number (figures.truePeakDbtp, isChange) + (isChange ? " dB  " : " dBTP")).paddedLeft (' ', 13)
                 .trimEnd()
           + "\n";
}
} // namespace

juce::String LoudnessReport::number (double value, bool withSign)
{
    if (std::isnan (value))
        return "n/a";

    if (std::isinf (value))
        return value > 0.0 ? "inf" : "-inf";

    // No "-0.0": a change that rounds to nothing reads as none.
    const auto rounded = std::round (value * 10.0) / 10.0;
    // For example, -0.04 rounds to -0.0, and the check prints it as 0.0 instead of "-0.0".
    const auto text = juce::String (std::abs (rounded) < 0.05 ? 0.0 : rounded, 1);
    // Only a value that rounds above zero gets a "+", so 0.06 becomes "+0.1" and zero gets no
    // sign. Negative values keep their own minus sign.
    return withSign && rounded > 0.05 ? "+" + text : text;
}

LoudnessMeter::Figures LoudnessReport::difference (const LoudnessMeter::Figures& in, const LoudnessMeter::Figures& out)
{
    // To or from silence there is no change in decibels to speak of.
    const auto change = [] (double a, double b)
    { return std::isfinite (a) && std::isfinite (b) ? b - a : std::numeric_limits<double>::quiet_NaN(); };
    // The result reuses the Figures fields, so integratedLufs and truePeakDbtp hold changes in LU
    // and dB here, not absolute levels.
    return { change (in.integratedLufs, out.integratedLufs), change (in.rangeLu, out.rangeLu),
             change (in.truePeakDbtp, out.truePeakDbtp) };
}

juce::String LoudnessReport::text (const juce::File& input, const juce::File& output, const LoudnessMeter::Figures& in,
                                   const LoudnessMeter::Figures& out)
{
    // The header starts with 12 spaces, the width of the two-space indent plus the 10-character
    // name column, so its labels sit above the row columns.
    return input.getFullPathName() + " -> " + output.getFullPathName() + "\n"
           + "            " + juce::String ("integrated").paddedLeft (' ', 12) + juce::String ("range").paddedLeft (' ', 10)
           + juce::String ("true peak").paddedLeft (' ', 13) + "\n"
           + row ("input", in, false) + row ("output", out, false) + row ("change", difference (in, out), true);
}

juce::String LoudnessReport::json (const juce::File& input, const juce::File& output, const LoudnessMeter::Figures& in,
                                   const LoudnessMeter::Figures& out)
{
    return "{\"input\": " + jsonString (input.getFullPathName()) + ", \"output\": " + jsonString (output.getFullPathName())
           + ", \"inputLoudness\": " + jsonFigures (in, "integratedLufs", "truePeakDbtp")
           + ", \"outputLoudness\": " + jsonFigures (out, "integratedLufs", "truePeakDbtp")
           + ", \"difference\": " + jsonFigures (difference (in, out), "integratedLu", "truePeakDb") + "}\n";
}

juce::String LoudnessReport::jsonError (const juce::File& input, const juce::File& output, const juce::String& error)
{
    return "{\"input\": " + jsonString (input.getFullPathName()) + ", \"output\": " + jsonString (output.getFullPathName())
           + ", \"error\": " + jsonString (error) + "}\n";
}

juce::String LoudnessReport::caption (const LoudnessMeter::Figures& figures, const LoudnessMeter::Figures* reference)
{
    auto text = number (figures.integratedLufs) + " LUFS,  LRA " + number (figures.rangeLu) + " LU,  "
                + number (figures.truePeakDbtp) + " dBTP";

    if (reference != nullptr)
    {
        // The order is reference first, so the change is positive when these figures are louder
        // than the reference.
        const auto change = difference (*reference, figures);
        text << "  (" << number (change.integratedLufs, true) << " LU, " << number (change.rangeLu, true) << " LU, "
             << number (change.truePeakDbtp, true) << " dB)";
    }

    return text;
}
