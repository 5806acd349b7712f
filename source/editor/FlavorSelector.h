#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Chooses "flavorType": a caption, the flavour's name in large capitals, and a combo box of the
// five flavours laid exactly over the name.
class FlavorSelector : public juce::Component
{
public:
    explicit FlavorSelector (juce::AudioProcessorValueTreeState&);
    ~FlavorSelector() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void updateFlavorLabel();

private:
    juce::AudioProcessorValueTreeState& apvts;
    juce::Label titleLabel;
    juce::Label flavorLabel;
    juce::ComboBox flavorBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlavorSelector)
};
