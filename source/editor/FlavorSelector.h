#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Chooses "flavorType": a caption above a combo box of the five flavours, whose text shows the
// chosen flavour's name in capitals.
class FlavorSelector : public juce::Component
{
public:
    explicit FlavorSelector (juce::AudioProcessorValueTreeState&);
    ~FlavorSelector() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The framework names a combo box after its current item; a screen reader should hear
    // "Flavor" and the item as its value.
    class FlavorBox : public juce::ComboBox
    {
    private:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    };

private:
    void showDefaultWhenNothingIsChosen();

    juce::AudioProcessorValueTreeState& apvts;
    juce::Label titleLabel;
    FlavorBox flavorBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlavorSelector)
};
