#pragma once

#include "editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Driving a component tree without a display, for the tests and the snapshot tool: finding
// children by type, ticking the window's frames by hand, rendering into a software image.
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

// One frame of the window's animation, as a display refresh gives it.
inline void tickAll (juce::Component& root, int times = 1)
{
    auto* editor = dynamic_cast<ZuvoFilterAudioProcessorEditor*> (&root);
    jassert (editor != nullptr);
    for (int i = 0; i < times && editor != nullptr; ++i)
        editor->tick();
}

// The component and its children, as a user sees them.
inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

} // namespace EditorTestSupport
