/*
 * Runs one command line from start to finish. RenderOptions::parse fills the options, and run
 * dispatches on their mode. File renders go through plan, which turns the inputs into jobs and
 * problems, and then through renderFiles, which hands the jobs to BatchRenderer. Problems and
 * failed renders are handled alike: each prints one error line through BatchProgress, gets a
 * report entry, and counts toward the exit code. Errors that stop the run go through fail, which
 * writes one prefixed line to the error stream.
 */
#include "cli/RenderCommand.h"

#include "render/BatchRenderer.h"
#include "demo/DemoRenderer.h"
#include "reports/LoudnessReport.h"
#include "processor/PluginProcessor.h"

namespace
{
const juce::String errorPrefix = "effervo-render: error: ";

// A folder given as an input stands for the audio files directly in it, by name.
juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;
    AudioFileIO::Type type;

    // The search is not recursive: only files directly in the folder are seen. A file is kept when
    // its extension names a known audio type.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (AudioFileIO::typeForExtension (entry.getFile(), type))
            files.add (entry.getFile());

    // Sorted, so the batch order does not depend on the order of the directory listing.
    files.sort();
    return files;
}
} // namespace

RenderCommand::RenderCommand (std::ostream& outStream, std::ostream& errStream, juce::File folder, bool progressShown)
    : out (outStream), err (errStream), workingFolder (std::move (folder)), showProgress (progressShown)
{
}

int RenderCommand::run (const juce::StringArray& arguments)
{
    // The processor is built only for its parameter list, which defines both the plug-in options
    // and the help text.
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
        case RenderOptions::Mode::renderFile:
        case RenderOptions::Mode::renderBatch: return renderFiles (options);
    }

    // Reached only if the mode holds a value that none of the cases cover.
    return exitFailed;
}

RenderCommand::Plan RenderCommand::plan (const RenderOptions& options) const
{
    Plan result;

    if (options.mode == RenderOptions::Mode::renderFile)
    {
        result.jobs.push_back ({ options.input, options.output, false });
        return result;
    }

    // An OUTDIR that is an existing file stops the whole batch before any input is looked at. It
    // is recorded as one problem, with no jobs.
    if (options.outputFolder.existsAsFile())
    {
        result.problems.push_back ({ {}, options.outputFolder, "OUTDIR " + FileRender::quoted (options.outputFolder) + " is a file" });
        return result;
    }

    juce::StringArray outputNames;

    for (const auto& input : options.inputs)
    {
        const auto files = input.isDirectory() ? audioFilesIn (input) : juce::Array<juce::File> { input };

        // An empty folder is a problem of its own, so it fails the run instead of quietly
        // rendering nothing.
        if (files.isEmpty())
            result.problems.push_back ({ input, options.outputFolder,
                                         "INPUT folder " + FileRender::quoted (input) + " holds no WAV, AIFF or FLAC file" });

        for (const auto& file : files)
        {
            const auto output = options.outputFolder.getChildFile (file.getFileName());

            // Two inputs of one name would overwrite each other's output.
            if (outputNames.contains (output.getFullPathName()))
                result.problems.push_back ({ file, output, "INPUT " + FileRender::quoted (file) + " has the same name as an earlier input; its OUTPUT "
                                                               + FileRender::quoted (output) + " is taken" });
            else
                result.jobs.push_back ({ file, output, true });

            // The path is recorded even for a duplicate, so the first input with a given name
            // keeps the output. For example, stems/kick.wav and extra/kick.wav both map to
            // OUTDIR/kick.wav, and only the first one renders.
            outputNames.add (output.getFullPathName());
        }
    }

    return result;
}

int RenderCommand::renderFiles (const RenderOptions& options)
{
    const auto planned = plan (options);
    // The progress count covers jobs only, so the labels number the files that render, not the
    // problems.
    BatchProgress progress (err, showProgress, (int) planned.jobs.size());

    // Problems are reported before any render starts. Each gets an error line and, with --report
    // json, an error object.
    for (const auto& problem : planned.problems)
    {
        const auto result = juce::Result::fail (problem.message);
        progress.message (errorPrefix + problem.message);
        report (options, { problem.input, problem.output, false }, nullptr, result);
    }

    BatchRenderer batch (options, progress,
                         [this, &options, &progress] (int, const FileRender& render, const juce::Result& result)
                         {
                             // Called once per finished job. A failed job gets the same kind of
                             // error line as a problem.
                             if (result.failed())
                                 progress.message (errorPrefix + result.getErrorMessage());

                             report (options, render.getJob(), &render, result);
                         });

    // parse accepts --jobs only from 1 upward, so 0 here means the option was not given.
    const auto workers = options.jobs > 0 ? options.jobs : BatchRenderer::defaultWorkers();
    // The value from batch.run is added to the problem count to give the failures. For example, 3
    // jobs with 1 failing, plus 1 problem, prints "2 of 4 files failed" and exits 1.
    const auto failed = batch.run (planned.jobs, workers) + (int) planned.problems.size();
    const auto total = (int) (planned.jobs.size() + planned.problems.size());

    // A lone file's error line already says everything, so the summary is printed only for two or
    // more files.
    if (failed > 0 && total > 1)
        progress.message ("effervo-render: " + juce::String (failed) + " of " + juce::String (total) + " files failed");

    return failed == 0 ? exitOk : exitFailed;
}

// render is null for an input that never got as far as a render of its own.
void RenderCommand::report (const RenderOptions& options, const FileRender::Job& job, const FileRender* render,
                            const juce::Result& result)
{
    // loudness stays null when there is no render, or when the render carries no measurement.
    const auto* loudness = render != nullptr && render->getLoudness() ? &*render->getLoudness() : nullptr;

    // JSON writes an object for a failure too, so every input gets one line. Text prints only
    // measured files and leaves failures to the error stream. Report::none prints nothing at all.
    if (options.report == RenderOptions::Report::json && result.failed())
        out << LoudnessReport::jsonError (job.input, job.output, result.getErrorMessage());
    else if (options.report == RenderOptions::Report::json && loudness != nullptr)
        out << LoudnessReport::json (job.input, job.output, loudness->input, loudness->output);
    else if (options.report == RenderOptions::Report::text && loudness != nullptr)
        out << LoudnessReport::text (job.input, job.output, loudness->input, loudness->output);

    out << std::flush;
}

int RenderCommand::renderDemo (const RenderOptions& options)
{
    const auto& folder = options.demoFolder;

    // A path that exists as a file cannot hold the demo, so the run stops before anything is
    // rendered.
    if (folder.existsAsFile())
        return fail ("demo folder " + FileRender::quoted (folder) + " is a file");

    DemoRenderer demo (options, err, showProgress);
    const auto files = demo.plannedFiles();

    // Every planned file is checked before anything is written. Without --force, an existing demo
    // is left whole rather than half replaced.
    if (! options.force)
        for (const auto& file : files)
            if (file.exists())
                return fail (FileRender::quoted (file) + " exists; add --force to replace the demo");

    // isDirectory is false for a missing folder, and a missing folder is created here.
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return fail ("cannot create the demo folder " + FileRender::quoted (folder));

    auto result = demo.run();

    if (result.failed())
        return fail (result.getErrorMessage());

    out << "Demo written to " << folder.getFullPathName() << ": " << files.size() << " files\n";
    return exitOk;
}

int RenderCommand::fail (const juce::String& message, int code)
{
    // Every error line starts with errorPrefix. code defaults to exitFailed; only the parse
    // failure in run passes exitBadCommandLine.
    err << errorPrefix << message << "\n";
    return code;
}
