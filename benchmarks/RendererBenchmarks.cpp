#include "io/AudioFileIO.h"
#include "render/BatchRenderer.h"
#include "render/OfflineRenderer.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace
{
juce::AudioBuffer<float> stereoNoise (double seconds, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, (int) (seconds * sampleRate));
    juce::Random random (42);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    return buffer;
}
} // namespace

// effervo-render's speed: ten seconds of stereo noise at 48 kHz through the processor in
// 512-sample blocks, with priming and the tail, as the command line renders a file.
static void renderTenSecondsOfStereo (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr double seconds = 10.0;
    const auto input = stereoNoise (seconds, sampleRate);

    for (auto _ : state)
    {
        ZuvoFilterAudioProcessor processor;
        OfflineRenderer renderer (processor, { 512, true, { { "flavorType", (float) state.range (0) } } });
        benchmark::DoNotOptimize (renderer.render (input, sampleRate));
    }

    state.counters["x_real_time"] = benchmark::Counter (seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (renderTenSecondsOfStereo)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);

// A batch of four ten-second 24-bit WAV files from disk to disk with 1 and 2 workers: what -j
// gains on this machine (wall time; other load on the cores shows here too).
static void renderBatchOfFourFiles (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr double seconds = 10.0;
    juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = juce::File::createTempFile ("effervo-batch-benchmark");
    folder.getChildFile ("in").createDirectory();
    const auto input = stereoNoise (seconds, sampleRate);
    std::vector<FileRender::Job> jobs;

    for (int i = 0; i < 4; ++i)
    {
        const auto name = "file" + juce::String (i) + ".wav";
        AudioFileIO::write (folder.getChildFile ("in/" + name), input, 0, input.getNumSamples(), sampleRate, AudioFileIO::Type::wav, 24);
        jobs.push_back ({ folder.getChildFile ("in/" + name), folder.getChildFile ("out/" + name), true });
    }

    RenderOptions options;
    options.force = true;
    std::ostringstream silent;
    BatchProgress progress (silent, false, (int) jobs.size());

    for (auto _ : state)
    {
        BatchRenderer batch (options, progress, [] (int, const FileRender&, const juce::Result&) {});
        benchmark::DoNotOptimize (batch.run (jobs, (int) state.range (0)));
    }

    state.counters["x_real_time"] = benchmark::Counter (4.0 * seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    folder.deleteRecursively();
}
BENCHMARK (renderBatchOfFourFiles)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->UseRealTime();
