#pragma once

#include <juce_audio_processors_headless/juce_audio_processors_headless.h>

#include <memory>

// Loading the built bundles the way a JUCE-based DAW does, for the tests that look at the
// plug-in from outside.
namespace HostedPlugin
{
enum class Format
{
    vst3,
    lv2
};

juce::String formatName (Format);

// Finds the plug-in in the built bundle of the given format; empty when it is not there.
std::unique_ptr<juce::PluginDescription> describe (Format);

// Identifiers of the plug-in's parameters in host order.
inline const juce::StringArray parameterIDs { "fizzAmount", "carbonated", "flavorType",
                                              "outputGain", "bypass",     "qualityMode" };

// A new instance, not yet prepared (a VST3 negotiates its channel layout only then).
std::unique_ptr<juce::AudioPluginInstance> create (Format, double sampleRate, int blockSize, juce::String& error);

// A new instance prepared for the given rate, block size and channel count, or null (the reason
// goes to `error`).
std::unique_ptr<juce::AudioPluginInstance> load (Format, double sampleRate, int blockSize, int numChannels,
                                                 juce::String& error);

// Lets the message thread deliver what hosted plug-ins post to it (a VST3 reports latency there).
void pumpMessages (int milliseconds);

// Sets a parameter by its identifier to a value in its own units, as a host's automation does.
bool setPlainValue (juce::AudioPluginInstance&, const juce::String& parameterID, float plainValue);

// The plug-in's own parameters in host order, without the host-bypass switch a wrapper may add.
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance&);

// What a host of the format stores automation under for the plug-in's parameter identifier.
juce::String hostedParameterID (Format, const juce::String& parameterID);

// The latency HQ mode reports: the oversampler the plug-in runs, built here on its own, rounded
// up to whole samples.
int expectedHqLatency();

juce::HostedAudioProcessorParameter* findParameter (juce::AudioPluginInstance&, const juce::String& parameterID);
} // namespace HostedPlugin
