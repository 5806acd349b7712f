#pragma once

#include "processor/EffectsChain.h"
#include "processor/PluginProcessor.h"

// The one way tests reach inside the processor.
struct ProcessorTestAccess
{
    // Grape flat's crackle and hiss are random by design; a fixed seed makes a run repeatable.
    // Call before prepareToPlay or between blocks.
    static void seedNoise (ZuvoFilterAudioProcessor& processor, juce::int64 seed) noexcept
    {
        processor.effectsChain->setRandomSeed (seed);
    }

    static float levelMatchingGain (const ZuvoFilterAudioProcessor& processor) noexcept
    {
        return processor.effectsChain->getLevelMatchingGain();
    }

    // Whether the processor looks for a latency change to pass on to the host.
    static bool looksForLatencyChanges (const ZuvoFilterAudioProcessor& processor) { return processor.latencyReporter.isLooking(); }
};
