/*
 * Turns command-line words into a RenderOptions value. parse walks the arguments once: words
 * without a leading dash, a lone "-", and everything after "--" are positionals; --help and
 * --version stop parsing at once; every other option must start with "--" and name either one of
 * the renderer's own options or a plug-in parameter identifier. Options with values take them
 * after "=" or from the next word. parseOption routes each value to its parser, and
 * ParameterOption turns plug-in parameter values into plain values. The positionals then choose
 * between demo mode and file mode.
 */
#include "RenderOptions.h"

#include "ParameterOption.h"

namespace
{
const juce::RangedAudioParameter* findParameter (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                                 const juce::String& id)
{
    for (auto* parameter : parameters)
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}

juce::Result parseBitDepth (const juce::String& text, int& bitDepth)
{
    // Trimmed and lower-cased, so " Float " and "32F" both give 32.
    const auto word = text.trim().toLowerCase();

    if (word == "16" || word == "24")
        bitDepth = word.getIntValue();
    else if (word == "32" || word == "32f" || word == "float")
        bitDepth = 32;
    else
        return juce::Result::fail ("--bit-depth takes 16, 24 or 32 (float), not \"" + text + "\"");

    return juce::Result::ok();
}

juce::Result parseBlockSize (const juce::String& text, int& blockSize)
{
    const auto trimmed = text.trim();
    const auto value = trimmed.getLargeIntValue();

    // The digit check rejects signs, decimal points and exponents such as "-512" or "5e2", and the
    // range is tested on the 64-bit value before it is narrowed to int.
    if (! trimmed.containsOnly ("0123456789") || trimmed.isEmpty()
        || value < RenderOptions::minBlockSize || value > RenderOptions::maxBlockSize)
        return juce::Result::fail ("--block-size takes a whole number from " + juce::String (RenderOptions::minBlockSize)
                                   + " to " + juce::String (RenderOptions::maxBlockSize) + ", not \"" + text + "\"");

    blockSize = (int) value;
    return juce::Result::ok();
}

// Splits "--name=value" and "--name value"; returns false when no value is left.
bool takeValue (const juce::StringArray& arguments, int& index, const juce::String& inlineValue,
                bool hasInlineValue, juce::String& value)
{
    // An inline value is used as it is, even when empty: "--bit-depth=" passes "" on to the
    // parser, which rejects it.
    if (hasInlineValue)
    {
        value = inlineValue;
        return true;
    }

    // The next word is taken whatever it looks like, so "--block-size --force" hands "--force" to
    // the block-size parser, which rejects it.
    if (index + 1 >= arguments.size())
        return false;

    // Advances the caller's index, so its loop skips the word used as the value.
    value = arguments[++index];
    return true;
}

juce::Result parseOption (const juce::String& name, const juce::String& value,
                          const juce::Array<juce::AudioProcessorParameter*>& pluginParameters,
                          const juce::File& workingFolder, RenderOptions& options)
{
    if (name == "block-size")
        return parseBlockSize (value, options.blockSize);

    if (name == "bit-depth")
        return parseBitDepth (value, options.bitDepth);

    if (name == "demo-dir")
    {
        if (value.trim().isEmpty())
            return juce::Result::fail ("--demo-dir needs a folder name");

        // The name is resolved against the working folder.
        options.demoFolder = workingFolder.getChildFile (value);
        return juce::Result::ok();
    }

    if (name == "compensate-latency")
    {
        if (! parseSwitchWord (value, options.compensateLatency))
            return juce::Result::fail ("--compensate-latency takes on or off, not \"" + value + "\"");

        return juce::Result::ok();
    }

    // takesValue has already accepted this name, and it is none of the renderer's own options, so
    // it must be a parameter identifier.
    auto* parameter = findParameter (pluginParameters, name);
    jassert (parameter != nullptr);

    float plainValue = 0.0f;
    auto result = ParameterOption::parse (*parameter, value, plainValue);

    // Stored only on success, and a repeated option overwrites the earlier value in the map.
    if (result.wasOk())
        options.parameters[name] = plainValue;

    return result;
}

bool takesValue (const juce::String& name, const juce::Array<juce::AudioProcessorParameter*>& pluginParameters)
{
    // parseOption checks these names before any parameter identifier, so a parameter with the same
    // identifier could not be set from the command line.
    static const juce::StringArray ownOptions { "block-size", "bit-depth", "demo-dir", "compensate-latency" };
    return ownOptions.contains (name) || findParameter (pluginParameters, name) != nullptr;
}

juce::Result checkPositionals (const juce::StringArray& positionals, const juce::File& workingFolder, RenderOptions& options)
{
    // Too many words are reported first, and the message names the third word.
    if (positionals.size() > 2)
        return juce::Result::fail ("too many arguments: \"" + positionals[2] + "\" (expected INPUT OUTPUT)");

    if (positionals.size() == 1)
        return juce::Result::fail ("missing OUTPUT after INPUT \"" + positionals[0] + "\"");

    // With no positionals the run renders the demo.
    if (positionals.isEmpty())
    {
        options.mode = RenderOptions::Mode::demo;
        return juce::Result::ok();
    }

    options.mode = RenderOptions::Mode::renderFile;
    options.input = workingFolder.getChildFile (positionals[0]);
    options.output = workingFolder.getChildFile (positionals[1]);
    return juce::Result::ok();
}
} // namespace

juce::Result RenderOptions::parse (const juce::StringArray& arguments,
                                   const juce::Array<juce::AudioProcessorParameter*>& pluginParameters,
                                   const juce::File& workingFolder,
                                   RenderOptions& options)
{
    // Resets everything, so values from an earlier use of options cannot carry over.
    options = RenderOptions();
    options.demoFolder = workingFolder.getChildFile ("effervo-demo");
    juce::StringArray positionals;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone "-" counts as a positional, not an option.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            positionals.add (argument);
            continue;
        }

        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        if (argument == "--help" || argument == "-h")
        {
            // Returns at once, so later words, even bad ones, are never checked and no positionals
            // are required.
            options.mode = Mode::help;
            return juce::Result::ok();
        }

        if (argument == "--version")
        {
            options.mode = Mode::version;
            return juce::Result::ok();
        }

        if (argument == "--force")
        {
            options.force = true;
            continue;
        }

        // For "--bit-depth=24" the body is "bit-depth=24" and the name is "bit-depth"; for a
        // single-dash word such as "-x" the body is empty, and the check below rejects it.
        const auto body = argument.fromFirstOccurrenceOf ("--", false, false);
        const auto hasInlineValue = body.contains ("=");
        const auto name = hasInlineValue ? body.upToFirstOccurrenceOf ("=", false, false) : body;

        // The message shows only the part before "=", so "--nope=5" is reported as "--nope".
        if (! argument.startsWith ("--") || ! takesValue (name, pluginParameters))
            return juce::Result::fail ("unknown option " + argument.upToFirstOccurrenceOf ("=", false, false)
                                       + " (see --help)");

        juce::String value;
        bool switchValue = false;

        // Written alone, the latency switch means on.
        if (name == "compensate-latency" && ! hasInlineValue && ! parseSwitchWord (arguments[i + 1], switchValue))
        {
            // The switch is taken as on when the next word is not a switch word, and that word is
            // then read as usual, so in "--compensate-latency in.wav out.wav" both files stay
            // positionals. At the end of the list, JUCE's StringArray gives an empty string for
            // the index past the end.
            options.compensateLatency = true;
            continue;
        }

        // Only the first "=" splits the word, so "--demo-dir=a=b" gives the value "a=b".
        if (! takeValue (arguments, i, body.fromFirstOccurrenceOf ("=", false, false), hasInlineValue, value))
            return juce::Result::fail ("--" + name + " needs a value");

        auto result = parseOption (name, value, pluginParameters, workingFolder, options);

        if (result.failed())
            return result;
    }

    // Positionals are checked only after every option has parsed.
    return checkPositionals (positionals, workingFolder, options);
}

juce::String RenderOptions::usage (const juce::Array<juce::AudioProcessorParameter*>& pluginParameters)
{
    juce::String text;
    text << "Usage: effervo-render [options] INPUT OUTPUT\n"
         << "       effervo-render [options]            (renders the built-in demo)\n\n"
         << "Runs INPUT (WAV, AIFF or FLAC; mono or stereo; 22.05 to 192 kHz) through Effervo and\n"
         << "writes OUTPUT in the input's format and sample rate. OUTPUT's extension must match that\n"
         << "format. With no INPUT, renders a demo phrase through every flavour with Carbonated on and\n"
         << "off, and draws one PNG of spectra and waveforms per flavour.\n\n"
         << "Plug-in parameters (options are named by the parameter's identifier):\n";

    // Only ranged parameters are listed, in the processor's order, with names padded so the
    // descriptions line up.
    for (auto* parameter : pluginParameters)
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            text << "  --" << ranged->getParameterID().paddedRight (' ', 22) << ParameterOption::describe (*ranged) << "\n";

    text << "\nRendering:\n"
         << "  --block-size N            samples per processing block, " << minBlockSize << " to " << maxBlockSize << " (default 512)\n"
         << "  --bit-depth 16|24|32      output sample format; 32 is float, WAV only (default 24)\n"
         << "  --compensate-latency [on|off]\n"
         << "                            on: remove the plug-in's reported latency from the start and\n"
         << "                            render its 0.5 s tail, so the output lines up with the input\n"
         << "                            sample for sample; off: the raw output, as long as the input\n"
         << "                            (default on)\n"
         << "  --demo-dir DIR            folder for the demo (default effervo-demo)\n"
         << "  --force                   replace existing output files\n"
         << "  --help                    show this text\n"
         << "  --version                 print the version\n\n"
         << "The output is written to a temporary file beside it and renamed when complete; on any\n"
         << "error nothing is written and the exit code is non-zero (2 for a bad command line).\n"
         << "Example: effervo-render --flavorType Cherry --fizzAmount 80 in.wav out.wav\n";
    return text;
}
