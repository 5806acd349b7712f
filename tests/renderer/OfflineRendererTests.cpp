#include "render/OfflineRenderer.h"
#include "cli/RenderCommand.h"
#include "TestAudio.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace
{
// Delays its input by a fixed number of samples and reports that latency, like a processor
// with an oversampler. It can also report a latency after preparation that only the first
// processed block corrects, stay silent for a while after its first preparation (as the
// plug-in's output gain ramps up from zero), and be bypassed (then it passes audio untouched
// but keeps reporting its latency).
class DelayingProcessor : public juce::AudioProcessor
{
public:
    DelayingProcessor (int delaySamples, int latencyBeforeFirstBlock, int silentSamplesAfterStart = 0)
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          delay (delaySamples),
          initialLatency (latencyBeforeFirstBlock),
          silentLeft (silentSamplesAfterStart)
    {
        addParameter (bypass = new juce::AudioParameterBool (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    }

    void prepareToPlay (double, int) override
    {
        history.assign ((size_t) getTotalNumOutputChannels(), std::vector<float> ((size_t) delay, 0.0f));
        setLatencySamples (processedABlock ? delay : initialLatency);
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        processedABlock = true;
        setLatencySamples (delay);

        if (bypass->get())
            return;

        const auto silent = juce::jmin (silentLeft, buffer.getNumSamples());
        buffer.clear (0, silent);
        silentLeft -= silent;

        if (delay == 0)
            return;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto& line = history[(size_t) channel];

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto in = buffer.getSample (channel, i);
                buffer.setSample (channel, i, line[position (i)]);
                line[position (i)] = in;
            }
        }

        written += buffer.getNumSamples();
    }

    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        return layout.getMainInputChannelSet() == layout.getMainOutputChannelSet();
    }

    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.25; }
    const juce::String getName() const override { return "Delaying"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    size_t position (int i) const { return (size_t) ((written + i) % delay); }

    int delay, initialLatency, silentLeft;
    bool processedABlock = false;
    long long written = 0;
    std::vector<std::vector<float>> history;
    juce::AudioParameterBool* bypass = nullptr;
};

constexpr double rate = 44100.0;
} // namespace

TEST (OfflineRenderer, RemovesTheReportedLatencyAndRendersTheTailAtEveryBlockSize)
{
    const auto input = TestAudio::sines (2, 5000, rate);
    const auto tail = juce::roundToInt (0.25 * rate);

    for (int blockSize : { 1, 7, 512, 4096, 8192 })
    {
        DelayingProcessor processor (37, 37);
        OfflineRenderer renderer (processor, { blockSize, true, {} });
        const auto output = renderer.render (input, rate);

        EXPECT_EQ (renderer.getCompensatedLatency(), 37) << blockSize;
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples() + tail) << blockSize;
        ASSERT_EQ (output.getNumChannels(), 2);
        // Pure delay: exact alignment means bit-identical samples.
        EXPECT_EQ (TestAudio::maxDifference (output, 0, input, 0, input.getNumSamples()), 0.0f) << blockSize;
        EXPECT_EQ (output.getMagnitude (input.getNumSamples(), tail), 0.0f) << blockSize;
    }
}

TEST (OfflineRenderer, WithoutCompensationGivesTheRawDelayedOutputAsLongAsTheInput)
{
    const auto input = TestAudio::sines (1, 3000, rate);
    DelayingProcessor processor (37, 37);
    OfflineRenderer renderer (processor, { 256, false, {} });
    const auto output = renderer.render (input, rate);

    EXPECT_EQ (renderer.getCompensatedLatency(), 0);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    ASSERT_EQ (output.getNumChannels(), 1);
    EXPECT_EQ (output.getMagnitude (0, 37), 0.0f);
    EXPECT_EQ (TestAudio::maxDifference (output, 37, input, 0, input.getNumSamples() - 37), 0.0f);
}

TEST (OfflineRenderer, StartsFromASettledProcessor)
{
    // Latency 9 until the first block, then 0; silent for the first 50 ms.
    const auto input = TestAudio::sines (2, 4000, rate);
    DelayingProcessor processor (0, 9, juce::roundToInt (0.05 * rate));
    const auto output = OfflineRenderer (processor, { 512, true, {} }).render (input, rate);

    EXPECT_EQ (TestAudio::maxDifference (output, 0, input, 0, input.getNumSamples()), 0.0f);
}

TEST (OfflineRenderer, ReportsProgressUpToTheWholeRender)
{
    DelayingProcessor processor (5, 5);
    std::vector<double> reports;
    OfflineRenderer (processor, { 64, true, {} }).render (TestAudio::sines (2, 200000, rate), rate,
                                                           [&reports] (double done) { reports.push_back (done); });

    ASSERT_GE (reports.size(), 3u);
    EXPECT_TRUE (std::is_sorted (reports.begin(), reports.end()));
    EXPECT_GT (reports.front(), 0.0);
    EXPECT_EQ (reports.back(), 1.0);
}

TEST (OfflineRenderer, SetsThePluginsParametersInTheirOwnUnits)
{
    const std::map<juce::String, float> values { { "fizzAmount", 80.0f }, { "carbonated", 0.0f }, { "flavorType", 3.0f },
                                                 { "outputGain", -3.5f }, { "bypass", 1.0f }, { "qualityMode", 0.0f } };
    ZuvoFilterAudioProcessor processor;
    OfflineRenderer (processor, { 512, true, values }).render (TestAudio::sines (2, 1000, rate), rate);

    for (const auto& [id, value] : values)
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(), value) << id;

    EXPECT_TRUE (OfflineRenderer::applyParameters (processor, { { "sparkle", 1.0f } }).failed());
}

// Bypass is the one setting whose sound is fixed whatever the flavours do: the input, delayed by
// the latency the plug-in reports (so hosts stay in time), which the renderer trims.
TEST (OfflineRenderer, ThePluginBypassedGivesBackItsInputInMonoAndStereo)
{
    for (int channels : { 1, 2 })
    {
        const auto input = TestAudio::sines (channels, 20000, 96000.0, 0.99f);
        ZuvoFilterAudioProcessor processor;
        OfflineRenderer renderer (processor, { 333, true, { { "bypass", 1.0f } } });
        const auto output = renderer.render (input, 96000.0);

        ASSERT_EQ (output.getNumChannels(), channels);
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples() + 48000);
        EXPECT_EQ (TestAudio::maxDifference (output, 0, input, 0, input.getNumSamples()), 0.0f) << channels;
        EXPECT_EQ (output.getMagnitude (input.getNumSamples(), 48000), 0.0f) << channels;
    }
}

namespace
{
// The renderer as it was before it streamed, kept here as the reference: the whole input, the
// latency and the tail in one buffer, processed in blocks from its start, then trimmed.
juce::AudioBuffer<float> renderInOneGo (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                        const std::map<juce::String, float>& parameters)
{
    ZuvoFilterAudioProcessor processor;
    const auto set = juce::AudioChannelSet::canonicalChannelSet (input.getNumChannels());
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    OfflineRenderer::applyParameters (processor, parameters);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::MidiBuffer midi;
    const auto priming = OfflineRenderer::primingSamples (sampleRate);

    for (int done = 0; done < priming; done += blockSize)
    {
        juce::AudioBuffer<float> silence (input.getNumChannels(), juce::jmin (blockSize, priming - done));
        silence.clear();
        processor.processBlock (silence, midi);
    }

    const auto latency = processor.getLatencySamples();
    const auto length = input.getNumSamples() + juce::roundToInt (0.5 * sampleRate);
    juce::AudioBuffer<float> whole (input.getNumChannels(), latency + length);
    whole.clear();

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        whole.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

    for (int start = 0; start < whole.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (whole.getArrayOfWritePointers(), whole.getNumChannels(), start,
                                        juce::jmin (blockSize, whole.getNumSamples() - start));
        processor.processBlock (block, midi);
    }

    juce::AudioBuffer<float> trimmed (input.getNumChannels(), length);

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        trimmed.copyFrom (channel, 0, whole, channel, latency, length);

    return trimmed;
}

juce::AudioBuffer<float> readFloatWav (const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    juce::AudioBuffer<float> samples ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples;
}
} // namespace

// Files stream through the command chunk by chunk; the result must be the very samples the
// whole file gives in one buffer. Five seconds span about fifteen chunks; 300-sample blocks do
// not divide a chunk's target size, and HQ mode (on by default) brings a latency to trim. Float
// files in and out, so any difference at all shows. Grape's flat variant is left out: its noise
// is seeded afresh for every processor.
TEST (OfflineRenderer, StreamingAFileGivesExactlyWhatTheWholeFileInOneGoGives)
{
    constexpr double sampleRate = 48000.0;
    struct Case
    {
        int channels, blockSize;
        juce::StringArray arguments;
        std::map<juce::String, float> parameters;
    };
    const Case cases[] = {
        { 2, 512, {}, {} },
        { 2, 300, { "--flavorType", "Lemon-Lime", "--carbonated", "off", "--fizzAmount", "90" },
          { { "flavorType", 3.0f }, { "carbonated", 0.0f }, { "fizzAmount", 90.0f } } },
        { 1, 4096, { "--flavorType", "Cherry", "--outputGain", "4" }, { { "flavorType", 1.0f }, { "outputGain", 4.0f } } },
    };

    juce::ScopedJuceInitialiser_GUI gui;
    TestAudio::ScratchFolder scratch;
    juce::Random random (7);
    std::cout << "noise seed 7\n";

    for (const auto& c : cases)
    {
        auto input = TestAudio::sines (c.channels, (int) (5.0 * sampleRate), sampleRate, 0.4f);

        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.addSample (channel, i, 0.2f * (random.nextFloat() - 0.5f));

        const auto in = scratch.folder.getChildFile ("in.wav"), out = scratch.folder.getChildFile ("out.wav");
        TestAudio::writeWav (in, input, sampleRate, 32);
        auto arguments = c.arguments;
        arguments.addArray ({ "--force", "--bit-depth", "32", "--block-size", juce::String (c.blockSize), "in.wav", "out.wav" });
        std::ostringstream outStream, errStream;
        ASSERT_EQ (RenderCommand (outStream, errStream, scratch.folder, false).run (arguments), 0) << errStream.str();

        const auto streamed = readFloatWav (out);
        const auto reference = renderInOneGo (input, sampleRate, c.blockSize, c.parameters);
        const auto label = arguments.joinIntoString (" ");
        ASSERT_GT (reference.getNumSamples(), 10 * OfflineRenderer::chunkTarget);
        ASSERT_EQ (streamed.getNumChannels(), c.channels) << label;
        ASSERT_EQ (streamed.getNumSamples(), reference.getNumSamples()) << label;
        EXPECT_EQ (TestAudio::maxDifference (streamed, 0, reference, 0, reference.getNumSamples()), 0.0f) << label;
        EXPECT_GT (reference.getMagnitude (0, reference.getNumSamples()), 0.1f) << label << ": not silence";
    }
}

namespace
{
// A short-window RMS envelope of channel 0, one value per `window` samples.
std::vector<double> envelope (const juce::AudioBuffer<float>& buffer, int start, int end, int window)
{
    std::vector<double> values;
    for (int at = start; at + window <= end; at += window)
    {
        double sum = 0.0;
        for (int i = at; i < at + window; ++i)
            sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        values.push_back (std::sqrt (sum / window));
    }
    return values;
}

// The shift (in windows) that best lines b's envelope up with a's, within +-maxLag windows.
int bestLag (const std::vector<double>& a, const std::vector<double>& b, int maxLag)
{
    auto best = 0;
    auto bestScore = -1.0e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (int i = maxLag; i + maxLag < (int) a.size(); ++i)
            score += a[(size_t) i] * b[(size_t) (i + lag)];
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}
} // namespace

// Cherry flat's chorus turns a steady sine into a comb whose notch sweeps with its 1.5 Hz LFO,
// so the output's envelope shows the LFO's phase. The renderer's silent start must leave the
// LFO where it leaves it at any other block size.
TEST (OfflineRenderer, TheChorusMeetsTheInputAtTheSamePhaseAtEveryBlockSize)
{
    constexpr double sampleRate = 48000.0;
    constexpr int window = 32;
    const std::map<juce::String, float> cherryFlat { { "fizzAmount", 100.0f }, { "carbonated", 0.0f }, { "flavorType", 1.0f },
                                                     { "qualityMode", 0.0f } };
    juce::AudioBuffer<float> input (2, juce::roundToInt (3.0 * sampleRate));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate));

    const auto render = [&] (int blockSize)
    {
        ZuvoFilterAudioProcessor processor;
        const auto output = OfflineRenderer (processor, { blockSize, true, cherryFlat }).render (input, sampleRate);
        return envelope (output, juce::roundToInt (0.5 * sampleRate), input.getNumSamples(), window);
    };

    const auto reference = render (64);
    // A third of the LFO's period either way; a phase error shows as a lag of its own.
    const auto maxLag = juce::roundToInt (sampleRate / 1.5 / 3.0 / window);
    for (const auto blockSize : { 1000, 4096 })
        EXPECT_EQ (bestLag (reference, render (blockSize), maxLag), 0) << blockSize << "-sample blocks";
}
