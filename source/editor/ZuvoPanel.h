#pragma once

#include "drawing/FizzKnob.h"
#include "editor/CarbonatedToggle.h"
#include "editor/FlavorSelector.h"

// The editor's control area: the fizz knob on top, flavour selector and carbonated switch in a
// strip at the bottom.
class ZuvoPanel : public juce::Component
{
public:
    explicit ZuvoPanel (juce::AudioProcessorValueTreeState&);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The animated part of the panel, which the editor repaints together with its bubbles.
    FizzKnob& getFizzKnob() noexcept { return fizzKnob; }
    const FizzKnob& getFizzKnob() const noexcept { return fizzKnob; }
    CarbonatedToggle& getCarbonatedToggle() noexcept { return carbonatedToggle; }

private:
    // The strip along the bottom that holds the selector and the switch.
    juce::Rectangle<int> getStripArea() const;

    juce::AudioProcessorValueTreeState& apvts;
    FizzKnob fizzKnob;
    FlavorSelector flavorSelector;
    CarbonatedToggle carbonatedToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvoPanel)
};
