/*
 * Carries out one run of the renderer command line: parses the arguments against a reference
 * processor's parameters, then prints help or the version, renders the demo, or renders one file.
 * File rendering checks the output path and format before reading, reads the input, renders it
 * through a fresh processor with OfflineRenderer while a progress bar writes to the error stream,
 * and writes the result in the input's format. Every error goes through fail, which prints one
 * prefixed line to the error stream and returns the exit code.
 */
#include "RenderCommand.h"

#include "AudioFileIO.h"
#include "DemoRenderer.h"
#include "OfflineRenderer.h"
#include "ProgressBar.h"
#include "processor/PluginProcessor.h"

#include <sys/stat.h>

namespace
{
// The same file under another name (a symbolic or hard link) counts as the same file.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    // Comparing paths first avoids the system calls; if either file is missing, stat fails and the
    // two count as different.
    if (a == b)
        return true;

    struct stat statA {}, statB {};
    return stat (a.getFullPathName().toRawUTF8(), &statA) == 0 && stat (b.getFullPathName().toRawUTF8(), &statB) == 0
           && statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
}

juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}
} // namespace

RenderCommand::RenderCommand (std::ostream& outStream, std::ostream& errStream, juce::File folder, bool progressShown)
    : out (outStream), err (errStream), workingFolder (std::move (folder)), showProgress (progressShown)
{
}

int RenderCommand::run (const juce::StringArray& arguments)
{
    // Only supplies the parameter list for parsing and the usage text; rendering uses a processor
    // of its own.
    ZuvoFilterAudioProcessor reference;
    RenderOptions options;
    auto parsed = RenderOptions::parse (arguments, reference.getParameters(), workingFolder, options);

    if (parsed.failed())
        return fail (parsed.getErrorMessage(), exitBadCommandLine);

    switch (options.mode)
    {
        case RenderOptions::Mode::help: out << RenderOptions::usage (reference.getParameters()); return exitOk;
        case RenderOptions::Mode::version: out << "effervo-render " << version() << "\n"; return exitOk;
        case RenderOptions::Mode::demo: return renderDemo (options);
        case RenderOptions::Mode::renderFile: return renderFile (options);
    }

    // Reached only if mode holds a value outside the four cases.
    return exitFailed;
}

juce::Result RenderCommand::checkOutput (const RenderOptions& options) const
{
    const auto& output = options.output;
    AudioFileIO::Type type;

    // Checked first, so that --force can never replace the input with its own rendering.
    if (isSameFile (options.input, output))
        return juce::Result::fail ("OUTPUT " + quoted (output) + " is the input file; choose another name");

    if (! output.getParentDirectory().isDirectory())
        return juce::Result::fail ("OUTPUT folder " + quoted (output.getParentDirectory()) + " does not exist");

    if (output.isDirectory())
        return juce::Result::fail ("OUTPUT " + quoted (output) + " is a folder");

    // Rejects an unknown extension here so that renderFile can rely on the type lookup succeeding
    // later.
    if (! AudioFileIO::typeForExtension (output, type))
        return juce::Result::fail ("OUTPUT " + quoted (output) + " needs a .wav, .aiff or .flac extension");

    if (output.exists() && ! options.force)
        return juce::Result::fail ("OUTPUT " + quoted (output) + " exists; add --force to replace it");

    return juce::Result::ok();
}

int RenderCommand::renderFile (const RenderOptions& options)
{
    auto checked = checkOutput (options);

    if (checked.failed())
        return fail (checked.getErrorMessage());

    AudioFileIO::Audio input;
    auto result = AudioFileIO::read (options.input, input);

    if (result.failed())
        return fail ("INPUT " + quoted (options.input) + " " + result.getErrorMessage());

    AudioFileIO::Type outputType;
    // The return value is ignored because checkOutput has already accepted this extension.
    AudioFileIO::typeForExtension (options.output, outputType);

    if (outputType != input.type)
        return fail ("INPUT is " + AudioFileIO::nameOf (input.type) + " but OUTPUT " + quoted (options.output)
                     + " names " + AudioFileIO::nameOf (outputType) + "; the output keeps the input's format");

    // The depth is checked against the format before rendering, so an unwritable combination fails
    // without a wasted render.
    result = AudioFileIO::checkCanWrite (input.type, options.bitDepth);

    if (result.failed())
        return fail (result.getErrorMessage());

    ZuvoFilterAudioProcessor processor;
    OfflineRenderer renderer (processor, { options.blockSize, options.compensateLatency, options.parameters });
    // The bar is given the input's length in seconds, worked out from its sample count and sample
    // rate.
    ProgressBar bar (err, showProgress, options.input.getFileName(), input.samples.getNumSamples() / input.sampleRate);
    const auto rendered = renderer.render (input.samples, input.sampleRate, [&bar] (double done) { bar.update (done); });
    bar.finish();

    result = AudioFileIO::write (options.output, rendered, 0, rendered.getNumSamples(), input.sampleRate, input.type,
                                 options.bitDepth);

    if (result.failed())
        return fail ("OUTPUT " + quoted (options.output) + ": " + result.getErrorMessage());

    return exitOk;
}

int RenderCommand::renderDemo (const RenderOptions& options)
{
    const auto& folder = options.demoFolder;

    if (folder.existsAsFile())
        return fail ("demo folder " + quoted (folder) + " is a file");

    DemoRenderer demo (options, err, showProgress);
    const auto files = demo.plannedFiles();

    // Every planned file is checked before anything is created, so a refusal leaves the folder as
    // it was.
    if (! options.force)
        for (const auto& file : files)
            if (file.exists())
                return fail (quoted (file) + " exists; add --force to replace the demo");

    // An existing folder is reused, and one is created only when it is missing.
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return fail ("cannot create the demo folder " + quoted (folder));

    auto result = demo.run();

    if (result.failed())
        return fail (result.getErrorMessage());

    out << "Demo written to " << folder.getFullPathName() << ": " << files.size() << " files\n";
    return exitOk;
}

int RenderCommand::fail (const juce::String& message, int code)
{
    err << "effervo-render: error: " << message << "\n";
    return code;
}
