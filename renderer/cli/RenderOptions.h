#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// What one run of effervo-render was asked to do, parsed from its command line.
struct RenderOptions
{
    enum class Mode
    {
        renderFile,  // INPUT OUTPUT
        renderBatch, // -o OUTDIR INPUT...
        demo,
        help,
        version
    };

    enum class Report
    {
        none,
        text,
        json
    };

    Mode mode = Mode::demo;
    juce::File input, output;     // renderFile
    juce::Array<juce::File> inputs; // renderBatch: files and folders, as given
    juce::File outputFolder;        // renderBatch
    juce::File demoFolder;
    int jobs = 0; // files rendered at once; 0: one per core
    Report report = Report::none;
    int blockSize = 512;
    int bitDepth = 24; // 16, 24, or 32 (float)
    bool compensateLatency = true;
    bool force = false;

    // Plain values of the parameters named on the command line, by identifier; the rest keep
    // the plug-in's defaults.
    std::map<juce::String, float> parameters;

    static constexpr int minBlockSize = 1;
    static constexpr int maxBlockSize = 65536;
    static constexpr int maxJobs = 256;

    // The parameters come from the processor, so the options always match the plug-in's set.
    // Relative paths are taken from workingFolder.
    static juce::Result parse (const juce::StringArray& arguments,
                               const juce::Array<juce::AudioProcessorParameter*>& pluginParameters,
                               const juce::File& workingFolder,
                               RenderOptions& options);

    static juce::String usage (const juce::Array<juce::AudioProcessorParameter*>& pluginParameters);
};
