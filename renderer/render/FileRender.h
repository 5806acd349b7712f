#pragma once

#include "io/AudioFileReader.h"
#include "io/AudioFileWriter.h"
#include "reports/LoudnessMeter.h"
#include "cli/RenderOptions.h"

#include <optional>

// One input file rendered into one output file, streaming, with its own processor: safe to
// run on any thread, one per worker.
class FileRender
{
public:
    struct Job
    {
        juce::File input, output;
        // A batch's output folder is made when its first file is about to be written.
        bool createOutputFolder = false;
    };

    struct Loudness
    {
        LoudnessMeter::Figures input, output;
    };

    FileRender (Job job, const RenderOptions& options);

    // Everything that can be checked before rendering: the output's name and folder, the
    // input's format, channels and rate. Nothing is written yet.
    juce::Result prepare();

    double getInputSeconds() const;

    // Renders and moves the finished file into place; on failure nothing is left behind.
    juce::Result run (const OfflineRenderer::Progress& progress);

    // Measured while rendering when the options ask for a report.
    const std::optional<Loudness>& getLoudness() const { return loudness; }

    const Job& getJob() const { return job; }

    static juce::String quoted (const juce::File& file);

private:
    juce::Result checkOutput() const;
    juce::Result openOutput (int tailSamples);

    Job job;
    const RenderOptions& options;
    AudioFileReader reader;
    std::unique_ptr<AudioFileWriter> writer;
    std::optional<Loudness> loudness;
};
