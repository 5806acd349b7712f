#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

// Defined beside the editor so that the processor's code needs nothing from the window's.
juce::AudioProcessorEditor* ZuvoFilterAudioProcessor::createEditor()
{
    return new ZuvoFilterAudioProcessorEditor (*this);
}
