/*
 * Turns the command line into a RenderOptions and writes the help text. parse walks the arguments
 * once, sorting each one into a positional or an option. For an option, takesValue checks the
 * name, takeValue fetches the value, and parseOption applies it. parseOption handles the
 * renderer's own options first and falls back to the plug-in parameters. checkPositionals runs
 * last and picks the mode from what is left, so an -o anywhere on the line makes the run a batch.
 * The first failure ends parsing with a message that names the option and the value given.
 */
#include "cli/RenderOptions.h"

#include "render/ParameterOption.h"

namespace
{
const juce::RangedAudioParameter* findParameter (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                                 const juce::String& id)
{
    // Only ranged parameters can be options. They are matched on their exact identifier, case
    // included, and the result is null when none matches.
    for (auto* parameter : parameters)
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}

juce::Result parseBitDepth (const juce::String& text, int& bitDepth)
{
    // Case and surrounding spaces are ignored. 32, 32f and float all mean 32-bit float.
    const auto word = text.trim().toLowerCase();

    if (word == "16" || word == "24")
        bitDepth = word.getIntValue();
    else if (word == "32" || word == "32f" || word == "float")
        bitDepth = 32;
    else
        return juce::Result::fail ("--bit-depth takes 16, 24 or 32 (float), not \"" + text + "\"");

    return juce::Result::ok();
}

juce::Result parseWholeNumber (const juce::String& option, const juce::String& text, int low, int high, int& number)
{
    const auto trimmed = text.trim();
    // Read as a 64-bit integer, so a number beyond int's range is compared against high before the
    // cast below.
    const auto value = trimmed.getLargeIntValue();

    // Only digits are allowed, so a sign, a decimal point or a unit fails, as does an empty value.
    // For example, --jobs 0 and --jobs -2 both fail with "from 1 to 256".
    if (! trimmed.containsOnly ("0123456789") || trimmed.isEmpty() || value < low || value > high)
        return juce::Result::fail (option + " takes a whole number from " + juce::String (low) + " to " + juce::String (high)
                                   + ", not \"" + text + "\"");

    number = (int) value;
    return juce::Result::ok();
}

bool parseReportWord (const juce::String& text, RenderOptions::Report& report)
{
    // report is written only on a match. On false it is left unchanged.
    const auto word = text.trim().toLowerCase();

    if (word == "text")
        report = RenderOptions::Report::text;
    else if (word == "json")
        report = RenderOptions::Report::json;
    else
        return false;

    return true;
}

// Splits "--name=value" and "--name value"; returns false when no value is left.
bool takeValue (const juce::StringArray& arguments, int& index, const juce::String& inlineValue,
                bool hasInlineValue, juce::String& value)
{
    if (hasInlineValue)
    {
        // An inline value is taken as written, even when empty, as in --jobs=. That value then
        // fails in the option's own check.
        value = inlineValue;
        return true;
    }

    if (index + 1 >= arguments.size())
        return false;

    // Moves index past the value, so the main loop does not read it again as a positional. The
    // next argument is taken even if it starts with a dash, which is how --jobs -2 reaches the
    // number check.
    value = arguments[++index];
    return true;
}

juce::Result parseOption (const juce::String& name, const juce::String& value,
                          const juce::Array<juce::AudioProcessorParameter*>& pluginParameters,
                          const juce::File& workingFolder, RenderOptions& options)
{
    // The renderer's own options are matched by name before any plug-in parameter is looked up.
    if (name == "block-size")
        return parseWholeNumber ("--block-size", value, RenderOptions::minBlockSize, RenderOptions::maxBlockSize, options.blockSize);

    if (name == "jobs")
        return parseWholeNumber ("--jobs", value, 1, RenderOptions::maxJobs, options.jobs);

    if (name == "output-dir")
    {
        if (value.trim().isEmpty())
            return juce::Result::fail ("--output-dir needs a folder name");

        // Paths are resolved against workingFolder, not against the process's current folder.
        options.outputFolder = workingFolder.getChildFile (value);
        return juce::Result::ok();
    }

    if (name == "report")
    {
        if (! parseReportWord (value, options.report))
            return juce::Result::fail ("--report takes text or json, not \"" + value + "\"");

        return juce::Result::ok();
    }

    if (name == "bit-depth")
        return parseBitDepth (value, options.bitDepth);

    if (name == "demo-dir")
    {
        if (value.trim().isEmpty())
            return juce::Result::fail ("--demo-dir needs a folder name");

        options.demoFolder = workingFolder.getChildFile (value);
        return juce::Result::ok();
    }

    if (name == "compensate-latency")
    {
        if (! parseSwitchWord (value, options.compensateLatency))
            return juce::Result::fail ("--compensate-latency takes on or off, not \"" + value + "\"");

        return juce::Result::ok();
    }

    // Anything left over is a plug-in parameter. takesValue has already passed only the renderer's
    // own option names and parameter identifiers, so this lookup finds one.
    auto* parameter = findParameter (pluginParameters, name);
    jassert (parameter != nullptr);

    float plainValue = 0.0f;
    // The parameter's own parser turns the text into a plain value. It is stored only on success,
    // and a repeated option overwrites the earlier value.
    auto result = ParameterOption::parse (*parameter, value, plainValue);

    if (result.wasOk())
        options.parameters[name] = plainValue;

    return result;
}

bool takesValue (const juce::String& name, const juce::Array<juce::AudioProcessorParameter*>& pluginParameters)
{
    // These are the renderer's own options that take a value. --force, --help and --version are
    // handled in parse before this is asked.
    static const juce::StringArray ownOptions { "block-size", "bit-depth", "demo-dir", "compensate-latency",
                                                "output-dir", "jobs", "report" };
    return ownOptions.contains (name) || findParameter (pluginParameters, name) != nullptr;
}

juce::Result checkPositionals (const juce::StringArray& positionals, const juce::File& workingFolder, RenderOptions& options)
{
    // An output folder makes the run a batch whatever the number of positionals, and every
    // positional becomes an input.
    if (options.outputFolder != juce::File())
    {
        if (positionals.isEmpty())
            return juce::Result::fail ("-o needs at least one INPUT file or folder");

        options.mode = RenderOptions::Mode::renderBatch;

        for (const auto& positional : positionals)
            options.inputs.add (workingFolder.getChildFile (positional));

        return juce::Result::ok();
    }

    // Checked before the one-argument case, so the message can name the first extra argument.
    if (positionals.size() > 2)
        return juce::Result::fail ("too many arguments: \"" + positionals[2]
                                   + "\" (expected INPUT OUTPUT; several inputs take -o OUTDIR)");

    if (positionals.size() == 1)
        return juce::Result::fail ("missing OUTPUT after INPUT \"" + positionals[0] + "\"");

    // No positionals and no -o means the demo is rendered.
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
    // Reset first, so a reused options object keeps nothing from an earlier parse. The demo folder
    // default is then set relative to workingFolder.
    options = RenderOptions();
    options.demoFolder = workingFolder.getChildFile ("effervo-demo");
    juce::StringArray positionals;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone - and everything after -- are positionals. This is how a file whose name starts
        // with a dash can still be given.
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

        // Help and version return at once, skipping the remaining arguments and the positional
        // checks.
        if (argument == "--help" || argument == "-h")
        {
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

        // The two short options: -o DIR, -j N (also -jN).
        const auto shortName = argument == "-o" ? juce::String ("output-dir") : argument.startsWith ("-j") ? juce::String ("jobs") : juce::String();
        // Trace of how the body is built. -o becomes output-dir, with its value taken from the
        // next argument. -j4 becomes the body jobs=4, and -j alone becomes jobs with its value
        // next. A long option just drops its --, so --fizzAmount=80 gives the name fizzAmount with
        // an inline value.
        const auto shortInline = argument.startsWith ("-j") && argument.length() > 2;
        const auto body = shortName.isNotEmpty() ? shortName + (shortInline ? "=" + argument.substring (2) : juce::String())
                                                 : argument.fromFirstOccurrenceOf ("--", false, false);
        const auto hasInlineValue = body.contains ("=");
        const auto name = hasInlineValue ? body.upToFirstOccurrenceOf ("=", false, false) : body;

        // Fails for a single-dash option other than -o and -j, or for a name that neither the
        // renderer nor the plug-in defines. The message drops any =value.
        if ((shortName.isEmpty() && ! argument.startsWith ("--")) || ! takesValue (name, pluginParameters))
            return juce::Result::fail ("unknown option " + argument.upToFirstOccurrenceOf ("=", false, false)
                                       + " (see --help)");

        juce::String value;
        bool switchValue = false;

        // Written alone, the latency switch means on.
        if (name == "compensate-latency" && ! hasInlineValue && ! parseSwitchWord (arguments[i + 1], switchValue))
        {
            // The next argument is only peeked at here, so in --compensate-latency in.wav out.wav
            // the file stays a positional. When the next argument is a switch word, it passes this
            // test and takeValue below consumes it.
            options.compensateLatency = true;
            continue;
        }

        // Written alone, a report is text.
        if (name == "report" && ! hasInlineValue && ! parseReportWord (arguments[i + 1], options.report))
        {
            // With --report in.wav out.wav, in.wav stays a positional and the report is text. In
            // --report json, the peek matches, and the word is then consumed and parsed again
            // below.
            options.report = Report::text;
            continue;
        }

        // Fails only when the option is last on the line and has no inline value.
        if (! takeValue (arguments, i, body.fromFirstOccurrenceOf ("=", false, false), hasInlineValue, value))
            return juce::Result::fail ("--" + name + " needs a value");

        // Each value is applied as soon as it is read, so a later repeat of the same option wins.
        auto result = parseOption (name, value, pluginParameters, workingFolder, options);

        if (result.failed())
            return result;
    }

    // Positionals are checked only after every option is read, because -o may come after the
    // inputs.
    return checkPositionals (positionals, workingFolder, options);
}

juce::String RenderOptions::usage (const juce::Array<juce::AudioProcessorParameter*>& pluginParameters)
{
    juce::String text;
    text << "Usage: effervo-render [options] INPUT OUTPUT\n"
         << "       effervo-render [options] -o OUTDIR INPUT... (files or folders)\n"
         << "       effervo-render [options]            (renders the built-in demo)\n\n"
         << "Runs INPUT (WAV, AIFF or FLAC; mono or stereo; 22.05 to 192 kHz) through Effervo and\n"
         << "writes OUTPUT in the input's format and sample rate. OUTPUT's extension must match that\n"
         << "format. With -o, every INPUT is written into OUTDIR under its own name; a folder stands\n"
         << "for the WAV, AIFF and FLAC files directly in it. With no INPUT, renders a demo phrase\n"
         << "through every flavour with Carbonated on and off, and draws one PNG of spectra and\n"
         << "waveforms per flavour, captioned with the loudness of each.\n\n"
         << "Plug-in parameters (options are named by the parameter's identifier):\n";

    // The parameter list is generated from the processor, with each identifier padded to 22
    // characters so the descriptions line up. Only ranged parameters are listed, matching what
    // parse accepts.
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
         << "  -o, --output-dir OUTDIR   render every INPUT into OUTDIR, made if missing\n"
         << "  -j, --jobs N              files rendered at once, each by its own processor, 1 to "
         << maxJobs << "\n"
         << "                            (default: one per core, " << juce::SystemStats::getNumCpus() << " here)\n"
         << "  --report [text|json]      measure input and output: integrated loudness (EBU R128,\n"
         << "                            LUFS), loudness range (LU), true peak (dBTP), and the change;\n"
         << "                            text (default) prints a table per file, json one object per\n"
         << "                            file per line (a failed file's holds its \"error\"), on\n"
         << "                            standard output; the loudness of silence is -inf, or null\n"
         << "  --demo-dir DIR            folder for the demo (default effervo-demo)\n"
         << "  --force                   replace existing output files\n"
         << "  --help                    show this text\n"
         << "  --version                 print the version\n\n"
         << "Files are read, processed and written a chunk at a time, so memory stays small whatever\n"
         << "their length. Each output is written to a temporary file beside it and renamed when\n"
         << "complete; a file that fails is reported in one line, leaves nothing behind, and the\n"
         << "others still render. On a terminal a progress line shows every file. Exit code: 0 when\n"
         << "every file rendered, 1 when any failed, 2 for a bad command line.\n\n"
         << "Examples:\n"
         << "  effervo-render --flavorType Cherry --fizzAmount 80 in.wav out.wav\n"
         << "  effervo-render --flavorType Grape -j 2 -o rendered/ stems/ extra.flac\n"
         << "  effervo-render --report json in.wav out.wav\n";
    // The CPU count in the text is read from the running machine, so the help differs between
    // machines.
    return text;
}
