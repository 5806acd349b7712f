// The window system's own headers come in here only, without the precompiled framework header
// that leaves them out.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/WindowViewable.h"

namespace WindowViewable
{
bool isViewable (const juce::Component& component)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = component.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return true;

    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    XWindowAttributes attributes {};
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (windowSystem->getDisplay(), window, &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
   #else
    juce::ignoreUnused (component);
    return true;
   #endif
}
} // namespace WindowViewable
