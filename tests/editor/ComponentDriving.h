#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Driving a component tree without a display, for the tests and the snapshot tool: finding
// children by type, ticking every timer by hand, rendering into a software image.
namespace EditorTestSupport
{
// The n-th direct child of type T, in the order they were added (back to front).
template <typename T>
T* child (juce::Component& parent, int n = 0)
{
    for (auto* c : parent.getChildren())
        if (auto* typed = dynamic_cast<T*> (c))
            if (n-- == 0)
                return typed;
    return nullptr;
}

// Runs every timer callback in the tree once, parents before children, as one frame of ticks.
inline void tickAll (juce::Component& root)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&root))
        timer->timerCallback();
    for (auto* c : root.getChildren())
        tickAll (*c);
}

inline void tickAll (juce::Component& root, int times)
{
    for (int i = 0; i < times; ++i)
        tickAll (root);
}

// The component and its children, as a user sees them.
inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

} // namespace EditorTestSupport
