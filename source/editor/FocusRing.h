#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The ring round whichever control of the window has the keyboard focus, drawn over everything
// else in the theme's text colour. Each control's own bounds leave little room round its shape,
// so the ring lives on a layer of its own that covers the window and takes no clicks.
class FocusRing : public juce::Component,
                  private juce::FocusChangeListener
{
public:
    FocusRing();
    ~FocusRing() override;

    void paint (juce::Graphics&) override;

    // The ring's outline round a control, in this layer's coordinates; empty for a control that is
    // not inside the window this layer covers.
    juce::Path ringAround (juce::Component& control) const;

    // Where the ring is drawn now: round the focused control when it is in this window.
    juce::Component* getRingedControl() const;

    static constexpr float thickness = 2.0f;

private:
    void globalFocusChanged (juce::Component*) override;
    void repaintRingOf (juce::Component*);

    juce::Component::SafePointer<juce::Component> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};
