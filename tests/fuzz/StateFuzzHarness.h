#pragma once

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What the fuzz target and the corpus replay both do with one input: load it as saved state into
// a prepared processor, process a few blocks, and check what must hold whatever the bytes were.
class StateFuzzHarness
{
public:
    StateFuzzHarness();

    // Empty when every property holds, else what broke.
    std::string run (const uint8_t* data, size_t size);

private:
    std::string checkParameters();
    std::string checkProcessing();
    std::string checkSaveReloads();

    ZuvoFilterAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double phase = 0.0;
};
