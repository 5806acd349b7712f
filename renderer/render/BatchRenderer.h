#pragma once

#include "cli/BatchProgress.h"
#include "render/FileRender.h"

#include <atomic>
#include <functional>
#include <mutex>

// Renders a list of files on several worker threads, each file with its own processor. A file
// that fails is reported and the others go on.
class BatchRenderer
{
public:
    // Called once per file as it ends, one call at a time, from whichever thread rendered it.
    // result is the file's outcome; render holds its job and, when asked for, its loudness.
    using Finished = std::function<void (int index, const FileRender& render, const juce::Result& result)>;

    BatchRenderer (const RenderOptions& options, BatchProgress& progress, Finished onFinished);

    // Returns how many files failed. workers is capped at the number of files.
    int run (const std::vector<FileRender::Job>& jobs, int workers);

    static int defaultWorkers();

private:
    juce::Result renderOne (int index, FileRender& render);
    void work (const std::vector<FileRender::Job>& jobs);

    const RenderOptions& options;
    BatchProgress& progress;
    Finished onFinished;
    std::mutex finishLock;
    std::atomic<int> nextJob { 0 };
    std::atomic<int> failures { 0 };
};
