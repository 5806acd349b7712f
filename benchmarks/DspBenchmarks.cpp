// Cost of the sound: processBlock in every configuration, and the saturation engine alone.
// 48 kHz stereo, 512-sample blocks, fizz 70. "s_per_frame" is CPU time per stereo sample frame
// (n = ns); "realtime_x" is seconds of audio processed per second of CPU. The whole table
// (every flavour x carbonated x HQ) comes from
//     effervo_benchmarks --benchmark_filter=processBlock
#include "dsp/FastCompressor.h"
#include "dsp/PolyphaseOversampler.h"
#include "dsp/SaturationEngine.h"
#include "dsp/StereoBiquad.h"
#include "dsp/StereoSvf.h"
#include "processor/EffectsChain.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>
#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
const char* const flavorNames[] = { "Cola", "Cherry", "Grape", "LemonLime", "OrangeCream" };

void fillWithNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (42);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
}

void setParameter (ZuvoFilterAudioProcessor& processor, const juce::ParameterID& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id.getParamID());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void reportPerFrame (benchmark::State& state)
{
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["s_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

// The input is refreshed from a copy each block so the signal stays realistic; the copy is
// timed too (a few ns per frame), which errs on the safe side.
void processBlockBenchmark (benchmark::State& state)
{
    const auto flavor = static_cast<int> (state.range (0));
    const auto carbonated = state.range (1) != 0;
    const auto hq = state.range (2) != 0;

    ZuvoFilterAudioProcessor processor;
    setParameter (processor, ParameterIDs::Flavor::type, static_cast<float> (flavor));
    setParameter (processor, ParameterIDs::Filter::carbonated, carbonated ? 1.0f : 0.0f);
    setParameter (processor, ParameterIDs::Global::qualityMode, hq ? 1.0f : 0.0f);
    setParameter (processor, ParameterIDs::Filter::fizzAmount, 70.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    fillWithNoise (source);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel (std::string (flavorNames[flavor]) + (carbonated ? " carbonated" : " flat") + (hq ? " HQ" : " 1x"));
    reportPerFrame (state);
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t> (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

// Each iteration times four steady blocks, makes a change (alternating between its two settings)
// and times each of the `changeBlocks` blocks that follow, then as many steady blocks again as a
// control. A block's cost is its median over the changes in one direction: a block the system
// happens to interrupt (the timer tick, another process) would otherwise count as the change's,
// and the more blocks a change spans, the likelier one of them is hit. "worst_over_steady" is the
// costliest block of a change against the median steady block; "steady_worst_over_steady" is the
// same reckoning for the control blocks, which shows what the measure itself reads on no change.
void timeChangeAgainstSteady (benchmark::State& state, ZuvoFilterAudioProcessor& processor, int changeBlocks,
                              const std::function<void (bool)>& change, const char* worstCounter)
{
    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    fillWithNoise (source);
    juce::MidiBuffer midi;
    const auto timedBlock = [&]
    {
        buffer.makeCopyOf (source, true);
        const auto start = threadCpuSeconds();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        return threadCpuSeconds() - start;
    };

    using Positions = std::vector<std::vector<double>>;
    Positions changeTimes[2] { Positions (static_cast<size_t> (changeBlocks)), Positions (static_cast<size_t> (changeBlocks)) };
    Positions controlTimes[2] { Positions (static_cast<size_t> (changeBlocks)), Positions (static_cast<size_t> (changeBlocks)) };
    std::vector<double> steadyTimes;
    double changeSum = 0.0;
    int changes = 0;
    bool toggled = false;

    for (auto _ : state)
    {
        for (int i = 0; i < 4; ++i)
            steadyTimes.push_back (timedBlock());

        toggled = ! toggled;
        change (toggled);
        const auto direction = toggled ? 1 : 0;
        for (size_t i = 0; i < static_cast<size_t> (changeBlocks); ++i)
        {
            const auto t = timedBlock();
            changeTimes[direction][i].push_back (t);
            changeSum += t;
        }
        for (size_t i = 0; i < static_cast<size_t> (changeBlocks); ++i)
            controlTimes[direction][i].push_back (timedBlock());
        ++changes;
    }

    const auto worstMedian = [] (const Positions (&times)[2])
    {
        double worst = 0.0;
        for (const auto& positions : times)
            for (const auto& samples : positions)
                worst = juce::jmax (worst, median (samples));
        return worst;
    };

    const auto steady = juce::jmax (1.0e-12, median (steadyTimes));
    const auto worst = worstMedian (changeTimes);
    state.counters["steady_block_us"] = 1.0e6 * steady;
    state.counters[worstCounter] = 1.0e6 * worst;
    state.counters["worst_over_steady"] = worst / steady;
    state.counters["mean_change_over_steady"] = changeSum / (juce::jmax (1, changes) * juce::jmax (1, changeBlocks)) / steady;
    state.counters["steady_worst_over_steady"] = worstMedian (controlTimes) / steady;
}

// A flavour change fades the old stage out to the input, warms the new one up and fades it in
// (60 ms: six 512-sample blocks at 48 kHz), one stage at a time. Each iteration switches between
// the two slowest settings, Lemon-Lime and Grape, flat with HQ, and times every block on its own:
// the worst block of the switch against the median steady block. The argument is the sample
// rate: the delay lines a switch readies grow with it.
void switchCrossfadeBenchmark (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    ZuvoFilterAudioProcessor processor;
    setParameter (processor, ParameterIDs::Flavor::type, 3.0f);
    setParameter (processor, ParameterIDs::Filter::carbonated, 0.0f);
    setParameter (processor, ParameterIDs::Global::qualityMode, 1.0f);
    setParameter (processor, ParameterIDs::Filter::fizzAmount, 70.0f);
    processor.prepareToPlay (rate, blockSize);

    const auto switchBlocks = static_cast<int> (std::ceil (EffectsChain::switchSeconds * rate / blockSize)) + 1;
    timeChangeAgainstSteady (state, processor, switchBlocks,
                             [&] (bool grape) { setParameter (processor, ParameterIDs::Flavor::type, grape ? 2.0f : 3.0f); },
                             "worst_switch_block_us");
    state.SetLabel ("Lemon-Lime <-> Grape, flat, HQ, " + std::to_string (state.range (0)) + " Hz");
}

// A jump of the fizz knob: the flavour renews its settings every sample while the fizz glides
// (20 ms). Each iteration jumps between 0 and 100 and times the blocks of the glide against the
// steady blocks before it, for the flavour given (flat, HQ, 48 kHz).
void fizzGlideBenchmark (benchmark::State& state)
{
    const auto flavor = static_cast<int> (state.range (0));
    ZuvoFilterAudioProcessor processor;
    setParameter (processor, ParameterIDs::Flavor::type, static_cast<float> (flavor));
    setParameter (processor, ParameterIDs::Filter::carbonated, 0.0f);
    setParameter (processor, ParameterIDs::Global::qualityMode, 1.0f);
    setParameter (processor, ParameterIDs::Filter::fizzAmount, 0.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto glideBlocks = static_cast<int> (std::ceil (0.02 * sampleRate / blockSize)) + 1;
    timeChangeAgainstSteady (state, processor, glideBlocks,
                             [&] (bool high) { setParameter (processor, ParameterIDs::Filter::fizzAmount, high ? 100.0f : 0.0f); },
                             "worst_glide_block_us");
    state.SetLabel (std::string (flavorNames[flavor]) + " flat HQ, fizz 0 <-> 100");
}

// Fizz automation as a host sends it: a new value with every block, or every 32 samples (a host
// that cuts its blocks at the points of a dense curve), sweeping 5..95 at 0.5 Hz. Each iteration
// times, in turn, one automated block, one block of a twin processor held at fizz 50, and one of a
// second twin held at fizz 50 but cut as the automated one is, so all three see the same
// machine. "automated_over_steady" is the ratio of the first two medians; "cut_over_steady" what
// the cutting alone costs, and "automated_over_cut" what the automation costs beyond it. The host's
// change is stored in the parameter as the plug-in's wrappers store it, without telling
// listeners on the audio thread. Every flavour x carbonated at HQ, 48 kHz.
void automationBenchmark (benchmark::State& state)
{
    const auto flavor = static_cast<int> (state.range (0));
    const auto carbonated = state.range (1) != 0;
    const auto pointEvery = static_cast<int> (state.range (2));

    ZuvoFilterAudioProcessor automated, steady, cut;
    for (auto* processor : { &automated, &steady, &cut })
    {
        setParameter (*processor, ParameterIDs::Flavor::type, static_cast<float> (flavor));
        setParameter (*processor, ParameterIDs::Filter::carbonated, carbonated ? 1.0f : 0.0f);
        setParameter (*processor, ParameterIDs::Global::qualityMode, 1.0f);
        setParameter (*processor, ParameterIDs::Filter::fizzAmount, 50.0f);
        processor->prepareToPlay (sampleRate, blockSize);
    }
    auto* fizz = automated.apvts.getParameter (ParameterIDs::Filter::fizzAmount.getParamID());

    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    fillWithNoise (source);
    juce::MidiBuffer midi;
    std::vector<double> automatedTimes, steadyTimes, cutTimes;
    int64_t position = 0;

    const auto timedInParts = [&] (ZuvoFilterAudioProcessor& processor, bool moveFizz)
    {
        buffer.makeCopyOf (source, true);
        const auto start = threadCpuSeconds();
        for (int at = 0; at < blockSize; at += pointEvery)
        {
            if (moveFizz)
            {
                const auto phase = 2.0 * juce::MathConstants<double>::pi * 0.5 * static_cast<double> (position + at) / sampleRate;
                fizz->setValue (fizz->convertTo0to1 (static_cast<float> (50.0 + 45.0 * std::sin (phase))));
            }
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, at, juce::jmin (pointEvery, blockSize - at));
            processor.processBlock (part, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        return threadCpuSeconds() - start;
    };

    for (auto _ : state)
    {
        automatedTimes.push_back (timedInParts (automated, true));
        position += blockSize;

        buffer.makeCopyOf (source, true);
        const auto start = threadCpuSeconds();
        steady.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        steadyTimes.push_back (threadCpuSeconds() - start);

        cutTimes.push_back (timedInParts (cut, false));
    }

    const auto steadyMedian = juce::jmax (1.0e-12, median (steadyTimes)), cutMedian = juce::jmax (1.0e-12, median (cutTimes));
    state.counters["automated_over_steady"] = median (automatedTimes) / steadyMedian;
    state.counters["cut_over_steady"] = cutMedian / steadyMedian;
    state.counters["automated_over_cut"] = median (automatedTimes) / cutMedian;
    state.counters["steady_block_us"] = 1.0e6 * steadyMedian;
    state.SetLabel (std::string (flavorNames[flavor]) + (carbonated ? " carbonated" : " flat") + " HQ, a point every "
                    + (pointEvery >= blockSize ? std::string ("block") : std::to_string (pointEvery) + " samples"));
}

void saturationBenchmark (benchmark::State& state)
{
    const auto curve = static_cast<int> (state.range (0));
    const auto oversampled = state.range (1) != 0;

    SaturationEngine engine;
    engine.prepare ({ sampleRate, blockSize, 2 });
    engine.setOversamplingEnabled (oversampled);

    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    fillWithNoise (source);
    const SaturationEngine::Params params { .curve = static_cast<SaturationCurve> (curve), .drive = 2.0f, .bias = 0.1f, .postGain = 0.5f };

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (buffer);
        engine.process (block, params);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel ("curve " + std::to_string (curve) + (oversampled ? " 4x" : " 1x"));
    reportPerFrame (state);
}
// Components side by side with the framework parts they reproduce. Argument 0 runs the
// framework's part, 1 ours; both see the same noise, stereo unless a channel count is given.
void oversamplerBenchmark (benchmark::State& state)
{
    const auto ours = state.range (0) != 0;
    const auto channels = static_cast<int> (state.range (1));

    juce::AudioBuffer<float> buffer (channels, blockSize);
    fillWithNoise (buffer);

    juce::dsp::Oversampling<float> framework (static_cast<size_t> (channels), 2,
                                              juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    framework.initProcessing (blockSize);
    PolyphaseOversampler oversampler;
    oversampler.prepare (channels, blockSize);

    for (auto _ : state)
    {
        if (ours)
        {
            oversampler.processUp (buffer.getArrayOfReadPointers(), channels, blockSize);
            oversampler.processDown (buffer.getArrayOfWritePointers(), channels, blockSize);
        }
        else
        {
            juce::dsp::AudioBlock<float> block (buffer);
            framework.processSamplesUp (block);
            framework.processSamplesDown (block);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel (std::string (ours ? "PolyphaseOversampler" : "juce::dsp::Oversampling") + " up+down, "
                    + std::to_string (channels) + " ch");
    reportPerFrame (state);
}

// Ours or the framework's, on the same stereo noise block, refreshed from a copy each time.
template <typename Process>
void stereoComponentBenchmark (benchmark::State& state, const std::string& label, Process&& process)
{
    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    fillWithNoise (source);

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (buffer);
        process (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel (label);
    reportPerFrame (state);
}

void svfBenchmark (benchmark::State& state)
{
    juce::dsp::StateVariableTPTFilter<float> framework;
    framework.prepare ({ sampleRate, blockSize, 2 });
    framework.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    framework.setCutoffFrequency (5.0f);
    StereoSvf ours;
    ours.prepare (sampleRate);
    ours.setType (StereoSvf::Type::highpass);
    ours.setCutoffFrequency (5.0f);

    if (state.range (0) != 0)
        stereoComponentBenchmark (state, "StereoSvf high-pass", [&] (auto& block) { ours.process (block); });
    else
        stereoComponentBenchmark (state, "juce::dsp::StateVariableTPTFilter high-pass", [&] (auto& block)
                                  { framework.process (juce::dsp::ProcessContextReplacing<float> (block)); });
}

void biquadBenchmark (benchmark::State& state)
{
    const auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf (sampleRate, 200.0f, 0.707f, 1.5f);
    juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>> framework;
    framework.prepare ({ sampleRate, blockSize, 2 });
    *framework.state = juce::dsp::IIR::Coefficients<float> (coefficients);
    StereoBiquad ours;
    ours.setCoefficients (coefficients);

    if (state.range (0) != 0)
        stereoComponentBenchmark (state, "StereoBiquad low shelf", [&] (auto& block) { ours.process (block); });
    else
        stereoComponentBenchmark (state, "juce::dsp::IIR::Filter x2 low shelf", [&] (auto& block)
                                  { framework.process (juce::dsp::ProcessContextReplacing<float> (block)); });
}

// Cola's compressor at full fizz: on this noise most samples are above the threshold.
void compressorBenchmark (benchmark::State& state)
{
    juce::dsp::Compressor<float> framework;
    framework.prepare ({ sampleRate, blockSize, 2 });
    FastCompressor ours;
    ours.prepare (sampleRate, blockSize);

    const auto setUp = [] (auto& compressor)
    {
        compressor.setThreshold (-30.0f);
        compressor.setRatio (6.0f);
        compressor.setAttack (10.0f);
        compressor.setRelease (100.0f);
    };
    setUp (framework);
    setUp (ours);

    if (state.range (0) != 0)
        stereoComponentBenchmark (state, "FastCompressor", [&] (auto& block) { ours.process (block); });
    else
        stereoComponentBenchmark (state, "juce::dsp::Compressor", [&] (auto& block)
                                  { framework.process (juce::dsp::ProcessContextReplacing<float> (block)); });
}
} // namespace

BENCHMARK (oversamplerBenchmark)->ArgsProduct ({ { 0, 1 }, { 2, 4 } });
BENCHMARK (svfBenchmark)->Arg (0)->Arg (1);
BENCHMARK (biquadBenchmark)->Arg (0)->Arg (1);
BENCHMARK (compressorBenchmark)->Arg (0)->Arg (1);
BENCHMARK (processBlockBenchmark)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 1, 0 }, { 1, 0 } });
BENCHMARK (switchCrossfadeBenchmark)->Arg (48000)->Arg (192000);
BENCHMARK (fizzGlideBenchmark)->DenseRange (0, 4);
BENCHMARK (automationBenchmark)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 1, 0 }, { blockSize, 32 } });
BENCHMARK (saturationBenchmark)->ArgsProduct ({ { 0, 1, 2, 3, 7 }, { 0, 1 } });
