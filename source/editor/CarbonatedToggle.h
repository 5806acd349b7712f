#pragma once

#include "editor/PressKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Switches "carbonated": a caption reading "CARBONATED" or "FLAT" above a vertical switch.
class CarbonatedToggle : public juce::Component
{
public:
    explicit CarbonatedToggle (juce::AudioProcessorValueTreeState&);

    void paint (juce::Graphics&) override;
    void resized() override;

    // Theme and flavour changes click nothing: the window calls this when either changes.
    void updateLabel();

private:
    juce::AudioProcessorValueTreeState& apvts;
    juce::Label label;
    PressedBySpaceOrReturn<juce::ToggleButton> toggle;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CarbonatedToggle)
};
