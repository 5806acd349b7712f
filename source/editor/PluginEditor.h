#pragma once

#include "drawing/ZuvoLookAndFeel.h"
#include "editor/BubbleField.h"
#include "editor/FocusRing.h"
#include "editor/FrameClock.h"
#include "editor/GestureHistory.h"
#include "editor/PressKeys.h"
#include "editor/WindowPicture.h"
#include "editor/ZuvoPanel.h"

#include <array>

class ZuvoFilterAudioProcessor;

// The plug-in's window, drawn as a glass of fizzy drink: flavour-coloured background and border,
// a liquid level that follows the fizz amount, rising bubbles while carbonated, grain and gloss,
// the names on top and the control panel below.
class ZuvoFilterAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::AsyncUpdater
{
public:
    explicit ZuvoFilterAudioProcessorEditor (ZuvoFilterAudioProcessor&);
    ~ZuvoFilterAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    // One frame of animation, tickSeconds long: the window follows its parameters, the knob and
    // the bubbles move, and what moved is repainted. The display's refreshes call it.
    void tick();

    const std::vector<BubbleField::Bubble>& getBubbles() const noexcept { return bubbles.getBubbles(); }

    static constexpr float tickSeconds = 0.016f;

    // Where a bubble is drawn in this window, glow included; empty while it is not shown.
    juce::Rectangle<int> bubbleArea (const BubbleField::Bubble&) const;

    // What the last tick asked to repaint: everything that moved, where it was and where it is.
    const juce::RectangleList<int>& getLastFrameArea() const noexcept { return frameArea; }

    // This window's flavour index, read from its own instance at each tick.
    int getFlavor() const noexcept { return flavor; }

    // Whether the window keeps a tooltip window: while awake and the pointer is over it.
    bool hasTooltipWindow() const noexcept { return tooltipWindow != nullptr; }

    // While nobody can see the window it rests: no frame callback, no timer, nothing animates.
    // Any sign that it shows again (it is painted, made visible, moved to another parent) wakes
    // it, and the animation goes on from where it stopped.
    bool isResting() const noexcept { return resting; }

    // Whether the window is on screen for a person to see: visible, inside a window that is
    // neither minimised nor hidden, by this program or by the host that holds it.
    bool isSeen() const;

    // How many display refreshes pass between two looks at whether the window is still seen:
    // asking the window system costs a round trip.
    static constexpr int refreshesBetweenLooks = 8;

private:
    float readParameter (const juce::ParameterID&, float whenMissing) const;
    bool isCarbonated() const;
    void toggleTheme();
    void updateThemeButton();
    void followParameters();
    static void repaintWithChildren (juce::Component&);

    // A control kept as a picture is drawn from it only where the picture lands on whole pixels
    // of the screen: elsewhere (an odd position or size at 1.5 pixels per point) the framework
    // would stretch it by a fraction of a pixel and blur it, so it is drawn directly.
    void keepPicturesOnWholePixels();
    std::vector<juce::Component*> pictured;
    float picturesScale = 0.0f;

    void repaintMovingParts (const std::vector<juce::Rectangle<int>>& before, const std::array<float, 3>& ringsBefore);
    void onVBlank();
    void rest();
    void wake();
    // Tooltips come only to a pointer over the window: their window, and the framework's watch on
    // the pointer that comes with it, look ten times a second, for nothing while it is elsewhere.
    void followPointer();
    void handleAsyncUpdate() override;

    // Minimising the window that holds the editor (the Standalone's, a host's) tells only that
    // window, and stops the refreshes that would have let the editor find out: the editor hears
    // of it through every component it sits in.
    struct ShownWatcher : juce::ComponentMovementWatcher
    {
        explicit ShownWatcher (ZuvoFilterAudioProcessorEditor& e) : juce::ComponentMovementWatcher (&e), editor (e) {}
        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;
        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override { editor.triggerAsyncUpdate(); }
        void componentVisibilityChanged() override { editor.triggerAsyncUpdate(); }
        ZuvoFilterAudioProcessorEditor& editor;
    };

    // While flat, only the knob's rings move: frames renew the knob from a picture of the glass
    // with the held title on it, lay the rings on it and the held rays over them, drawing no text.
    // A drag's glow brings back the ordinary frames.
    bool flatFrames() const;

    WindowPicture::GlassKey currentGlassKey (float scale) const;
    WindowPicture::FrameKey currentFrameKey (float scale) const;

    ZuvoFilterAudioProcessor& audioProcessor;
    GestureHistory gestureHistory;
    ZuvoLookAndFeel lookAndFeel;
    ZuvoPanel panel;
    juce::Label titleLabel;
    juce::Label makerLabel;
    juce::Font titleFont;
    juce::Font makerFont;
    PressedBySpaceOrReturn<juce::TextButton> themeButton;
    FocusRing focusRing;
    BubbleField bubbles;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    int flavor = 0;
    juce::int32 shownTheme = -1;
    float shownLevel = -1.0f;
    bool shownCarbonated = true;
    bool lastFlat = false;
    bool resting = false;
    int refreshesSinceLook = 0;

    juce::RectangleList<int> frameArea;
    WindowPicture picture { *this, panel.getFizzKnob(), bubbles };

    // Frames ride on the display's refreshes: a timer of their own would wake the message
    // thread once more per frame. Resting, the window lets go of them.
    FrameClock frameClock { 1000.0 * tickSeconds };
    // A gap between refreshes longer than a busy machine makes: the window system held them.
    static constexpr double refreshesPausedAfterMs = 250.0;
    double lastRefreshMs = -1.0;
    juce::VBlankAttachment vBlank;
    ShownWatcher shownWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvoFilterAudioProcessorEditor)
};
