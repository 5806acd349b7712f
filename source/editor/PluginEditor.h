#pragma once

#include "drawing/ZuvoLookAndFeel.h"
#include "editor/FocusRing.h"
#include "editor/FrameClock.h"
#include "editor/GestureHistory.h"
#include "editor/PressKeys.h"
#include "editor/ZuvoPanel.h"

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

    // One frame of animation, tickSeconds long: the window follows its parameters, the knob and
    // the bubbles move, and what moved is repainted. The display's refreshes call it.
    void tick();

    // Positions are fractions of the window's size, so bubbles scale with it.
    struct Bubble
    {
        float x, y, size, speed, delay, age;
    };

    const std::vector<Bubble>& getBubbles() const noexcept { return bubbles; }

    static constexpr int numBubbles = 20;
    static constexpr float tickSeconds = 0.016f;

    // Bubbles rise at half their speed with no fizz and twice with full fizz.
    static float bubbleSpeedScale (float fizzPercent);

    // Opacity of a bubble's core: stronger as it rises and as the level grows.
    static float bubbleAlpha (float y, float level);

    // The liquid's rectangle for a window size and a level from 0 to 1.
    static juce::Rectangle<float> liquidArea (float width, float height, float level);

    // Where a bubble is drawn, glow included; empty while it is not shown.
    juce::Rectangle<int> bubbleArea (const Bubble&) const;

    // What the last tick asked to repaint: everything that moved, where it was and where it is.
    const juce::RectangleList<int>& getLastFrameArea() const noexcept { return frameArea; }

    // This window's flavour index, read from its own instance at each tick.
    int getFlavor() const noexcept { return flavor; }

    // While nobody can see the window it rests: no frame callback, no timer, nothing animates.
    // Any sign that it shows again (it is painted, made visible, moved to another parent) wakes
    // it, and the animation goes on from where it stopped.
    bool isResting() const noexcept { return resting; }

    // Whether the window is on screen for a person to see: visible, inside a window that is
    // neither minimised nor hidden.
    bool isSeen() const;

    // How many display refreshes pass between two looks at whether the window is still seen:
    // asking the window system costs a round trip.
    static constexpr int refreshesBetweenLooks = 8;

private:
    float readParameter (const juce::ParameterID&, float whenMissing) const;
    bool isCarbonated() const;
    void spawnBubbles();
    void moveBubbles();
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

    void drawBubbles (juce::Image::BitmapData& frame, juce::Rectangle<int> clip) const;
    void repaintMovingParts (const std::vector<juce::Rectangle<int>>& before);
    void onVBlank();
    void rest();
    void wake();
    void handleAsyncUpdate() override;

    // While flat, only the knob's rings move: frames renew the knob from a picture of the glass
    // with the held title on it, lay the rings on it and the held rays over them, drawing no text.
    // A drag's glow brings back the ordinary frames.
    bool flatFrames() const;

    // The gloss's white alpha at a point of the window, 0 to 0x66 / 255.
    float glossAlphaAt (juce::Point<float>) const;

    // What does not move (background, border, liquid, grain, gloss) is drawn once per size, pixel
    // scale, theme, flavour and level into one opaque picture.
    struct GlassKey
    {
        juce::Point<int> size;
        float scale = 0.0f;
        int theme = -1, flavor = -1;
        float level = -1.0f;
        bool operator== (const GlassKey& o) const;
    };
    GlassKey currentGlassKey (float scale) const;
    void updateGlass (const GlassKey&);
    static void drawGlass (juce::Graphics&, juce::Rectangle<float> bounds, const GlassKey&);

    // The window's own picture: the glass with the bubbles and the knob's moving parts on it.
    // Where things moved it is renewed, mostly straight in its pixels, and the screen copies it
    // back piece by piece: the framework's renderer pays for every drawing call over the whole
    // area being repainted, so many calls over many rectangles cost more than their pixels.
    struct FrameKey
    {
        GlassKey glass;
        bool carbonated = true, knobShown = true;
        // Flat frames: the held pose of the title and rays.
        bool flat = false;
        float posePhase = 0.0f, intensity = 0.0f;
        int titleStyle = 0;
        bool operator== (const FrameKey& o) const;
    };
    FrameKey currentFrameKey (float scale) const;
    void drawFrame (const juce::RectangleList<int>& area);
    void drawFlatFrame (const juce::RectangleList<int>& area);
    void updateFlatPicture();
    // The picture's pixels the knob's moving parts may touch: its bounds less its still middle.
    juce::RectangleList<int> knobPixels() const;
    static void drawPart (juce::Graphics&, const juce::Image& picture, juce::Rectangle<int> area, float scale);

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
    std::vector<Bubble> bubbles;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    int flavor = 0;
    juce::int32 shownTheme = -1;
    float shownLevel = -1.0f;
    bool shownCarbonated = true;
    bool lastFlat = false;
    bool resting = false;
    int refreshesSinceLook = 0;

    juce::Image glassImage;
    GlassKey glassKey;
    juce::Image frameImage, flatImage, raysImage;
    // The tiles of the rays' layer that hold any of them: only there is it laid over the rings.
    juce::RectangleList<int> raysPixels;
    FrameKey frameKey;
    juce::RectangleList<int> frameArea, staleArea;

    // Frames ride on the display's refreshes: a timer of their own would wake the message
    // thread once more per frame. Resting, the window lets go of them.
    FrameClock frameClock { 1000.0 * tickSeconds };
    juce::VBlankAttachment vBlank;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvoFilterAudioProcessorEditor)
};
