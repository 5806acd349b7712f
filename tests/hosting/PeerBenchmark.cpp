/*
 * Times the built VST3 against the Calf Saturator LV2 plug-in on the same seeded stereo noise,
 * measuring this thread's CPU time. For each of five flavours, with carbonation on and off, a
 * fresh VST3 instance is loaded and set, while one Calf instance serves every case. Each case
 * begins with one untimed run of both, then alternates timed runs and keeps the fastest of each.
 * One row per case prints the real-time factors and the CPU ratio, and the worst ratio comes last.
 */
#include "PeerBenchmark.h"

#include "HostedPlugin.h"

#include <ctime>
#include <iostream>

namespace PeerBenchmark
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int rounds = 5;
// The LV2 format looks the plug-in up by this URI within the searched directory.
const char* const peerUri = "http://calf.sourceforge.net/plugins/Saturator";
const char* const peerBundle = "/usr/lib/lv2/calf.lv2";

// CPU time of this thread: what the plug-in costs, whatever else the machine is doing.
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

std::unique_ptr<juce::AudioPluginInstance> loadPeer (juce::String& error)
{
    juce::AudioPluginFormatManager manager;
    manager.addFormat (std::make_unique<juce::LV2PluginFormatHeadless>());
    auto* lv2 = manager.getFormat (0);
    // Searches the directory that holds the bundle, not recursively.
    lv2->searchPathsForPlugins (juce::File (peerBundle).getParentDirectory().getFullPathName(), false, false);

    juce::OwnedArray<juce::PluginDescription> found;
    lv2->findAllTypesForFile (found, peerUri);
    if (found.isEmpty())
    {
        error = juce::String ("no ") + peerUri + " (install Debian's calf-plugins)";
        return {};
    }

    // On failure createPluginInstance leaves its message in error and null is returned; on success
    // the instance is prepared before it is returned.
    auto instance = manager.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

juce::AudioBuffer<float> noise (int length)
{
    // The fixed seed gives the same noise on every run, uniform within ±0.2.
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, 0.2f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// Seconds of CPU the instance takes for the whole buffer, fed in host blocks.
double timeRun (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& work)
{
    juce::MidiBuffer midi;
    // work is reset to source each time, so every timed run starts from identical input rather
    // than the previous run's output.
    work.makeCopyOf (source, true);
    const auto start = threadSeconds();
    for (int at = 0; at < work.getNumSamples(); at += blockSize)
    {
        // Blocks are views into work at an offset, processed in place; 4 s at 48 kHz gives exactly
        // 375 blocks.
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, at, juce::jmin (blockSize, work.getNumSamples() - at));
        instance.processBlock (block, midi);
    }
    return threadSeconds() - start;
}
} // namespace

bool isRequested (int argc, char** argv)
{
    return argc > 1 && juce::String (argv[1]) == "--benchmark-peer";
}

int run (int argc, char** argv)
{
    // At least one second, so "0.5" becomes 1.0; without an argument it is 4 s, which is 192000
    // samples.
    const auto seconds = argc > 2 ? juce::jmax (1.0, juce::String (argv[2]).getDoubleValue()) : 4.0;
    const auto source = noise (juce::roundToInt (seconds * sampleRate));
    juce::AudioBuffer<float> work (2, source.getNumSamples());

    juce::String error;
    auto peer = loadPeer (error);
    if (peer == nullptr)
    {
        std::cerr << "effervo_host_tests --benchmark-peer: " << error << "\n";
        return 1;
    }

    const char* const flavours[] = { "Cola", "Cherry", "Grape", "Lemon-Lime", "Orange Cream" };
    std::cout << "48 kHz stereo, " << blockSize << "-sample blocks, " << seconds << " s of noise, best of " << rounds
              << " turns each; fizz 100, HQ on\n"
              << "flavour        carbonated   Effervo x RT   Calf Saturator x RT   CPU Effervo / Calf\n";

    auto worstRatio = 0.0;
    for (int flavour = 0; flavour < 5; ++flavour)
        for (const bool carbonated : { true, false })
        {
            // A fresh instance for each case, so no state from an earlier case carries over.
            auto ours = HostedPlugin::load (HostedPlugin::Format::vst3, sampleRate, blockSize, 2, error);
            if (ours == nullptr)
            {
                std::cerr << "effervo_host_tests --benchmark-peer: " << error << "\n";
                return 1;
            }
            // The loop index is the plain flavorType value, and it also picks the row name from
            // flavours.
            HostedPlugin::setPlainValue (*ours, "flavorType", static_cast<float> (flavour));
            HostedPlugin::setPlainValue (*ours, "carbonated", carbonated ? 1.0f : 0.0f);
            HostedPlugin::setPlainValue (*ours, "fizzAmount", 100.0f);
            HostedPlugin::setPlainValue (*ours, "qualityMode", 1.0f);
            timeRun (*ours, source, work);   // the settings arrive with the first blocks
            timeRun (*peer, source, work);

            // Turns alternate, so both see the same machine; the best turn is the least disturbed.
            auto oursBest = 1.0e9, peerBest = 1.0e9;
            // The 1.0e9 starting values exceed any measured time, so the first round always sets
            // both bests.
            for (int round = 0; round < rounds; ++round)
            {
                oursBest = juce::jmin (oursBest, timeRun (*ours, source, work));
                peerBest = juce::jmin (peerBest, timeRun (*peer, source, work));
            }

            // A ratio above 1 means the VST3 costs more CPU than Calf; for example, 0.02 s against
            // 0.01 s gives 2.00.
            const auto ratio = oursBest / peerBest;
            worstRatio = juce::jmax (worstRatio, ratio);
            // A real-time factor is audio seconds over CPU seconds, so 4 s processed in 0.02 s
            // prints 200.
            std::printf ("%-14s %-12s %12.0f   %19.0f   %18.2f\n", flavours[flavour], carbonated ? "on" : "off",
                         seconds / oursBest, seconds / peerBest, ratio);
        }

    std::printf ("worst CPU ratio Effervo / Calf Saturator: %.2f\n", worstRatio);
    return 0;
}
} // namespace PeerBenchmark
