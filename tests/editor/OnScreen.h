#pragma once

// The window on a (virtual) display, driven as a person drives it: key presses, mouse drags and the
// wheel go through the window's peer, as the window system delivers them.

#include "EditorTestSupport.h"

#include "JuceCompat.h"
#include "drawing/FizzKnob.h"
#include "editor/PluginEditor.h"
#include "processor/ParameterIDs.h"

#include <dlfcn.h>

namespace EditorTestSupport
{
// The framework names the window-manager atoms it uses only if they already exist, and a fresh
// virtual display without a window manager has none: a window would then be refused. This keeps
// a connection open that creates them, for as long as the tests run.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        library = dlopen ("libX11.so.6", RTLD_NOW);
        if (library == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto open = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
        if (open == nullptr || intern == nullptr || (display = open (nullptr)) == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN" })
            intern (display, name, 0);
    }

    ~WindowManagerAtoms()
    {
        using CloseDisplay = int (*) (void*);
        if (display != nullptr)
            if (auto close = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay")))
                close (display);
        if (library != nullptr)
            dlclose (library);
    }

private:
    void* library = nullptr;
    void* display = nullptr;
};

inline const WindowManagerAtoms windowManagerAtoms;

// What a window manager does to a window it minimises: WM_STATE becomes Iconic (ICCCM),
// _NET_WM_STATE holds _NET_WM_STATE_HIDDEN (EWMH, which JUCE 8 reads) and the window is
// unmapped; shown again, it is mapped, WM_STATE is Normal and the hidden state goes.
inline bool setMinimisedAsAWindowManagerDoes (void* nativeWindow, bool minimised)
{
    auto* library = dlopen ("libX11.so.6", RTLD_NOW);
    if (library == nullptr)
        return false;

    using Display = void;
    auto open = reinterpret_cast<Display* (*) (const char*)> (dlsym (library, "XOpenDisplay"));
    auto intern = reinterpret_cast<unsigned long (*) (Display*, const char*, int)> (dlsym (library, "XInternAtom"));
    auto change = reinterpret_cast<int (*) (Display*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int)> (
        dlsym (library, "XChangeProperty"));
    auto map = reinterpret_cast<int (*) (Display*, unsigned long)> (dlsym (library, "XMapWindow"));
    auto unmap = reinterpret_cast<int (*) (Display*, unsigned long)> (dlsym (library, "XUnmapWindow"));
    auto sync = reinterpret_cast<int (*) (Display*, int)> (dlsym (library, "XSync"));
    auto close = reinterpret_cast<int (*) (Display*)> (dlsym (library, "XCloseDisplay"));
    Display* display = nullptr;
    if (open == nullptr || intern == nullptr || change == nullptr || map == nullptr || unmap == nullptr || sync == nullptr
        || close == nullptr || (display = open (nullptr)) == nullptr)
    {
        dlclose (library);
        return false;
    }

    const auto window = static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));
    const auto state = intern (display, "WM_STATE", 0);
    const long data[] { minimised ? 3 : 1, 0 }; // IconicState or NormalState, no icon window
    if (! minimised)
        map (display, window);
    change (display, window, state, state, 32, 0, reinterpret_cast<const unsigned char*> (data), 2);
    const auto netState = intern (display, "_NET_WM_STATE", 0);
    const long hidden[] { static_cast<long> (intern (display, "_NET_WM_STATE_HIDDEN", 0)) };
    constexpr unsigned long atomType = 4; // XA_ATOM
    change (display, window, netState, atomType, 32, 0, reinterpret_cast<const unsigned char*> (hidden), minimised ? 1 : 0);
    if (minimised)
        unmap (display, window);
    sync (display, 0);
    close (display);
    dlclose (library);
    return true;
}

// Another program's window at the top left of the screen, in front of every other, for as long as
// it lives: a host's window to put a plug-in's window into, or, as large as the screen, one that
// covers every window.
class OtherProgramsWindow
{
public:
    OtherProgramsWindow (unsigned width, unsigned height)
    {
        library = dlopen ("libX11.so.6", RTLD_NOW);
        if (library == nullptr)
            return;
        auto open = reinterpret_cast<void* (*) (const char*)> (dlsym (library, "XOpenDisplay"));
        auto rootOf = reinterpret_cast<unsigned long (*) (void*, int)> (dlsym (library, "XRootWindow"));
        auto create = reinterpret_cast<unsigned long (*) (void*, unsigned long, int, int, unsigned, unsigned, unsigned,
                                                          unsigned long, unsigned long)> (dlsym (library, "XCreateSimpleWindow"));
        close = reinterpret_cast<int (*) (void*)> (dlsym (library, "XCloseDisplay"));
        if (open == nullptr || rootOf == nullptr || create == nullptr || dlsym (library, "XMapRaised") == nullptr
            || dlsym (library, "XSync") == nullptr || close == nullptr || (display = open (nullptr)) == nullptr)
            return;

        unmap = reinterpret_cast<int (*) (void*, unsigned long)> (dlsym (library, "XUnmapWindow"));
        if (unmap == nullptr)
            return;

        window = create (display, rootOf (display, 0), 0, 0, width, height, 0, 0, 0);
        setShown (true);
    }

    // As the program hides its window and shows it again, and with it any window put inside.
    void setShown (bool shown)
    {
        if (window == 0)
            return;
        auto mapRaised = reinterpret_cast<int (*) (void*, unsigned long)> (dlsym (library, "XMapRaised"));
        auto sync = reinterpret_cast<int (*) (void*, int)> (dlsym (library, "XSync"));
        if (shown)
            mapRaised (display, window);
        else
            unmap (display, window);
        sync (display, 0);
    }

    // Closing the connection takes the window away.
    ~OtherProgramsWindow()
    {
        if (display != nullptr)
            close (display);
        if (library != nullptr)
            dlclose (library);
    }

    bool isShown() const noexcept { return window != 0; }
    void* getHandle() const noexcept { return reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (window)); }

    static std::unique_ptr<OtherProgramsWindow> coveringTheScreen() { return std::make_unique<OtherProgramsWindow> (4096u, 4096u); }

private:
    void* library = nullptr;
    void* display = nullptr;
    int (*close) (void*) = nullptr;
    int (*unmap) (void*, unsigned long) = nullptr;
    unsigned long window = 0;
};

class OnScreen : public ThemeStateTest
{
protected:
    using Editor = ZuvoFilterAudioProcessorEditor;

    OnScreen()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~OnScreen() override { editor->removeFromDesktop(); }

    ZuvoPanel& panel() { return *child<ZuvoPanel> (*editor); }
    juce::Slider& dial() { return *child<juce::Slider> (*child<FizzKnob> (panel())); }
    juce::ComboBox& flavorBox() { return *child<juce::ComboBox> (*child<FlavorSelector> (panel())); }
    juce::ToggleButton& carbonatedSwitch() { return *child<juce::ToggleButton> (*child<CarbonatedToggle> (panel())); }
    juce::TextButton& themeButton() { return *child<juce::TextButton> (*editor); }

    void press (int keyCode, juce::ModifierKeys mods = {})
    {
        ASSERT_NE (editor->getPeer(), nullptr);
        editor->getPeer()->handleKeyPress (juce::KeyPress (keyCode, mods, 0));
    }

    // Lets through what the window posted to itself (button clicks, focus news, timers).
    static void pump()
    {
        for (int i = 0; i < 500 && JuceCompat::dispatchNextMessage(); ++i) {}
    }

    // Lets the window live for a while, its display refreshes and timers included.
    static void live (int milliseconds)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
             juce::Time::getMillisecondCounter() < end;)
        {
            pump();
            juce::Thread::sleep (5);
        }
    }

    juce::Point<float> centreOf (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat(); }

    // A press, a drag in steps and a release with the left button, Shift held or not; between the
    // steps the window's own messages and timers run, as they would while a hand moves.
    void drag (juce::Point<float> from, juce::Point<float> by, bool shift, int steps = 5)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        const juce::ModifierKeys held (shift ? juce::ModifierKeys::shiftModifier : 0);
        const auto down = held.withFlags (juce::ModifierKeys::leftButtonModifier);
        // The window system tells the framework which keys are held with each event.
        auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods) {
            juce::ModifierKeys::currentModifiers = mods;
            time += 20;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        };

        event (from, held);
        event (from, down);
        for (int i = 1; i <= steps; ++i)
        {
            event (from + by * (static_cast<float> (i) / static_cast<float> (steps)), down);
            juce::Thread::sleep (25);
            pump();
        }
        event (from + by, held);
        juce::ModifierKeys::currentModifiers = {};
        time += 1000; // no double click with what follows
    }

    // One notch of a mouse wheel, as the X server reports it, with Shift held or not.
    void wheel (juce::Point<float> at, bool shift)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (shift ? juce::ModifierKeys::shiftModifier : 0);
        juce::MouseWheelDetails notch {};
        notch.deltaY = 50.0f / 256.0f;
        time += 100;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, time, notch);
        juce::ModifierKeys::currentModifiers = {};
    }

    float fizz() { return parameterValue (processor.apvts, ParameterIDs::Filter::fizzAmount); }

    ZuvoFilterAudioProcessor processor;
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditor()) };
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace EditorTestSupport
