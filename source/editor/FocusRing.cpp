/*
 * Draws a ring round the focused control on a layer over the window. The layer listens to the
 * desktop's focus changes from construction to destruction. At each change it repaints where the
 * ring was and where it now goes, remembering the control in a SafePointer. Each paint finds the
 * control again and outlines a dial with a circle and anything else with a rounded rectangle.
 */
#include "editor/FocusRing.h"

#include "drawing/FizzKnob.h"
#include "drawing/ZuvoLookAndFeel.h"
#include "editor/ColorScheme.h"

namespace
{
// Clear of a rectangular control's edge, and of the dial's teeth.
constexpr float gap = 3.0f;
constexpr float cornerRadius = 5.0f;
} // namespace

FocusRing::FocusRing()
{
    // The layer covers the whole window, so it must let clicks through and stay out of the
    // accessibility tree.
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRing::~FocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

juce::Component* FocusRing::getRingedControl() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* window = getParentComponent();
    // No ring when nothing has the focus, when the layer itself has it, or when the focused
    // control is hidden or outside this window.
    if (focused == nullptr || window == nullptr || focused == this || ! window->isParentOf (focused) || ! focused->isVisible())
        return nullptr;
    return focused;
}

juce::Path FocusRing::ringAround (juce::Component& control) const
{
    juce::Path ring;
    auto* window = getParentComponent();
    if (window == nullptr || ! window->isParentOf (&control))
        return ring;

    const auto area = getLocalArea (&control, control.getLocalBounds()).toFloat();

    // The dial is round: the ring follows its teeth.
    if (auto* dial = dynamic_cast<FizzKnob::Dial*> (&control))
    {
        // A dial whose geometry has no radius falls back to the rounded rectangle.
        const auto d = ZuvoLookAndFeel::dialGeometry (dial->getLocalBounds(), 0.0f, 0.0f, 0.0f);
        if (d.radius > 0.0f)
        {
            const auto centre = area.getPosition() + d.centre;
            // The stroke is centred on the path: with a thickness of 2, r is toothOuterRadius + 3
            // + 1, so the stroke's inner edge stays 3 pixels clear of the teeth.
            const auto r = d.toothOuterRadius + gap + thickness / 2.0f;
            ring.addEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
            return ring;
        }
    }

    ring.addRoundedRectangle (area.expanded (gap + thickness / 2.0f), cornerRadius);
    return ring;
}

void FocusRing::paint (juce::Graphics& g)
{
    auto* control = getRingedControl();
    if (control == nullptr)
        return;

    const auto ring = ringAround (*control);
    // The extra 2 pixels cover the stroke's outer half and rounding; a ring wholly outside the
    // clip is not stroked.
    if (ring.isEmpty() || ! g.clipRegionIntersects (ring.getBounds().getSmallestIntegerContainer().expanded (2)))
        return;

    g.setColour (ZuvoColors::getInk());
    g.strokePath (ring, juce::PathStrokeType (thickness));
}

// The ring is drawn from the focus at each paint; here the screen is told where it was and is.
void FocusRing::globalFocusChanged (juce::Component*)
{
    // The old ring's area is repainted before shown moves on, so the ring is cleared from the
    // control that lost the focus.
    repaintRingOf (shown.getComponent());
    shown = getRingedControl();
    repaintRingOf (shown.getComponent());
}

void FocusRing::repaintRingOf (juce::Component* control)
{
    if (control != nullptr)
        repaint (ringAround (*control).getBounds().getSmallestIntegerContainer().expanded (2));
}
