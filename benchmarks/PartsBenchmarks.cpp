// What the fast parts buy: the whole flavour stage (every flavour x carbonated x HQ) run once on
// our fast filters, compressors and oversampler, and once on the framework's, with the same
// signal, fizz and block size. Compare the two rows of a setting:
//     effervo_benchmarks --benchmark_filter=flavourStage
#include "dsp/FlavorProcessor.h"
#include "reference/FrameworkParts.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr double stageRate = 48000.0;
constexpr int stageBlock = 512;
const char* const stageFlavourNames[] = { "Cola", "Cherry", "Grape", "LemonLime", "OrangeCream" };

template <typename Parts>
void flavourStageBenchmark (benchmark::State& state, const char* partsName)
{
    const auto flavor = static_cast<int> (state.range (0));
    const auto carbonated = state.range (1) != 0;
    const auto hq = state.range (2) != 0;

    BasicFlavorProcessor<Parts> stage;
    stage.prepare ({ stageRate, static_cast<juce::uint32> (stageBlock), 2 });
    stage.setFlavor (flavor);
    stage.setCarbonated (carbonated);
    stage.setHighQuality (hq);
    stage.setRandomSeed (7);
    stage.setCurrentFizz (0.7f);

    juce::AudioBuffer<float> source (2, stageBlock), buffer (2, stageBlock);
    juce::Random random (42);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < stageBlock; ++i)
            source.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (buffer);
        stage.process (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto frames = static_cast<double> (state.iterations()) * stageBlock;
    state.counters["realtime_x"] = benchmark::Counter (frames / stageRate, benchmark::Counter::kIsRate);
    state.SetLabel (std::string (stageFlavourNames[flavor]) + (carbonated ? " carbonated" : " flat")
                    + (hq ? " HQ " : " 1x ") + partsName);
}

void flavourStageFast (benchmark::State& state) { flavourStageBenchmark<FastParts> (state, "fast parts"); }
void flavourStageFramework (benchmark::State& state) { flavourStageBenchmark<FrameworkParts> (state, "framework parts"); }
} // namespace

BENCHMARK (flavourStageFast)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 1, 0 }, { 1, 0 } });
BENCHMARK (flavourStageFramework)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 1, 0 }, { 1, 0 } });
