#pragma once

#include "render/FileRender.h"
#include "cli/RenderOptions.h"

#include <ostream>

// The whole program behind main(), so tests can run it in-process: parses the command line,
// checks everything that can be checked before writing, renders, and reports any failure as one
// line on the error stream.
class RenderCommand
{
public:
    static constexpr int exitOk = 0;
    static constexpr int exitFailed = 1; // any file failed
    static constexpr int exitBadCommandLine = 2;

    RenderCommand (std::ostream& out, std::ostream& err, juce::File workingFolder, bool showProgress);

    int run (const juce::StringArray& arguments);

    static juce::String version() { return EFFERVO_VERSION_STRING; }

private:
    struct Problem
    {
        juce::File input, output;
        juce::String message;
    };

    struct Plan
    {
        std::vector<FileRender::Job> jobs;
        std::vector<Problem> problems; // inputs that give no file to render
    };

    int renderFiles (const RenderOptions& options);
    int renderDemo (const RenderOptions& options);
    Plan plan (const RenderOptions& options) const;
    void report (const RenderOptions& options, const FileRender::Job& job, const FileRender* render, const juce::Result& result);
    int fail (const juce::String& message, int code = exitFailed);

    std::ostream& out;
    std::ostream& err;
    juce::File workingFolder;
    bool showProgress;
};
