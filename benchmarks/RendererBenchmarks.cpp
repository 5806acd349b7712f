#include "OfflineRenderer.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

// effervo-render's speed: ten seconds of stereo noise at 48 kHz through the processor in
// 512-sample blocks, with priming and the tail, as the command line renders a file.
static void renderTenSecondsOfStereo (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr double seconds = 10.0;
    juce::AudioBuffer<float> input (2, (int) (seconds * sampleRate));
    juce::Random random (42);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    for (auto _ : state)
    {
        ZuvoFilterAudioProcessor processor;
        OfflineRenderer renderer (processor, { 512, true, { { "flavorType", (float) state.range (0) } } });
        benchmark::DoNotOptimize (renderer.render (input, sampleRate));
    }

    state.counters["x_real_time"] = benchmark::Counter (seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (renderTenSecondsOfStereo)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);
