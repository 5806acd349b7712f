#pragma once

#include "drawing/ZuvoLookAndFeel.h"
#include "editor/FrameClock.h"
#include "editor/ZuvoPanel.h"

class ZuvoFilterAudioProcessor;

// The plug-in's window, drawn as a glass of fizzy drink: flavour-coloured background and border,
// a liquid level that follows the fizz amount, rising bubbles while carbonated, grain and gloss,
// the names on top and the control panel below.
class ZuvoFilterAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZuvoFilterAudioProcessorEditor (ZuvoFilterAudioProcessor&);
    ~ZuvoFilterAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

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

private:
    float readParameter (const juce::ParameterID&, float whenMissing) const;
    bool isCarbonated() const;
    void spawnBubbles();
    void moveBubbles();
    void toggleTheme();
    void updateThemeButton();
    void followParameters();
    static void repaintWithChildren (juce::Component&);

    void drawBubbles (juce::Image::BitmapData& frame, juce::Rectangle<int> clip) const;
    void repaintMovingParts (const std::vector<juce::Rectangle<int>>& before);
    void onVBlank();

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
        bool operator== (const FrameKey& o) const
        {
            return glass == o.glass && carbonated == o.carbonated && knobShown == o.knobShown;
        }
    };
    FrameKey currentFrameKey (float scale) const;
    void drawFrame (const juce::RectangleList<int>& area);
    static void drawPart (juce::Graphics&, const juce::Image& picture, juce::Rectangle<int> area, float scale);

    ZuvoFilterAudioProcessor& audioProcessor;
    ZuvoLookAndFeel lookAndFeel;
    ZuvoPanel panel;
    juce::Label titleLabel;
    juce::Label makerLabel;
    juce::Font titleFont;
    juce::Font makerFont;
    juce::TextButton themeButton;
    std::vector<Bubble> bubbles;
    juce::TooltipWindow tooltipWindow { this };

    int flavor = 0;
    juce::int32 shownTheme = -1;
    float shownLevel = -1.0f;
    bool shownCarbonated = true;

    juce::Image glassImage;
    GlassKey glassKey;
    juce::Image frameImage;
    FrameKey frameKey;
    juce::RectangleList<int> frameArea, staleArea;

    // Frames ride on the display's refreshes: a timer of their own would wake the message
    // thread once more per frame.
    FrameClock frameClock { 1000.0 * tickSeconds };
    juce::VBlankAttachment vBlank { this, [this] { onVBlank(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvoFilterAudioProcessorEditor)
};
