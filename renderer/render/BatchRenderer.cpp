/*
 * Spreads a list of render jobs over a pool of threads, the calling thread among them, and each
 * thread takes the next job index from a shared atomic counter until the list runs out. Each job
 * gets its own FileRender, which is prepared, then run. Its outcome is counted, then reported to
 * the progress display and the finished callback under one mutex, so those reports never overlap.
 * run resets both counters first, so it can be called again after it returns.
 */
#include "render/BatchRenderer.h"

#include <thread>

BatchRenderer::BatchRenderer (const RenderOptions& optionsToUse, BatchProgress& progressToShow, Finished finished)
    : options (optionsToUse), progress (progressToShow), onFinished (std::move (finished))
{
}

int BatchRenderer::defaultWorkers()
{
    return juce::jmax (1, juce::SystemStats::getNumCpus());
}

int BatchRenderer::run (const std::vector<FileRender::Job>& jobs, int workers)
{
    nextJob = 0;
    failures = 0;
    // Clamped to between 1 and the job count: 8 workers for 3 jobs gives 3 threads, and an empty
    // list still gives 1 thread, which finds no job.
    const auto threads = juce::jlimit (1, juce::jmax (1, (int) jobs.size()), workers);

    // The processor needs no message thread: its parameter tree only starts a timer, which
    // never fires here, so each worker builds and runs its own.
    std::vector<std::thread> pool;

    for (int i = 1; i < threads; ++i)
        pool.emplace_back ([this, &jobs] { work (jobs); });

    work (jobs);

    for (auto& thread : pool)
        thread.join();

    return failures;
}

void BatchRenderer::work (const std::vector<FileRender::Job>& jobs)
{
    // The atomic post-increment hands each index to exactly one thread.
    for (auto index = nextJob++; index < (int) jobs.size(); index = nextJob++)
    {
        FileRender render (jobs[(size_t) index], options);
        const auto result = renderOne (index, render);

        if (result.failed())
            ++failures;

        const std::lock_guard<std::mutex> guard (finishLock);
        progress.finished (index, result.wasOk());
        onFinished (index, render, result);
    }
}

juce::Result BatchRenderer::renderOne (int index, FileRender& render)
{
    auto result = render.prepare();

    if (result.failed())
        return result;

    progress.started (index, render.getJob().input.getFileName(), render.getInputSeconds());
    return render.run ([this, index] (double done) { progress.update (index, done); });
}
