#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whether the window system shows a component's window at all. A host that hides the window it
// put the editor in (a closed tab, a hidden rack) unmaps that window only: the editor's own
// window is still mapped and not minimised, and no event tells it. Its map state does: it is
// viewable only while every window holding it is mapped. True where this cannot be asked.
namespace WindowViewable
{
bool isViewable (const juce::Component&);
}
