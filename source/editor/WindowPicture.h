#pragma once

#include "editor/BubbleField.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FizzKnob;

// The window's own picture: the glass with the bubbles and the knob's moving parts on it.
// Where things moved it is renewed, mostly straight in its pixels, and the screen copies it
// back piece by piece: the framework's renderer pays for every drawing call over the whole
// area being repainted, so many calls over many rectangles cost more than their pixels.
class WindowPicture
{
public:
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

    // Any change of these draws the whole picture anew.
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

    // The window the picture covers, the knob whose moving parts it holds and the bubbles it shows.
    WindowPicture (juce::Component& window, FizzKnob&, const BubbleField&);

    // An area of the window whose picture is out of date, to be renewed at the next paint.
    void markStale (juce::Rectangle<int> area) { staleArea.add (area); }

    // Renews what is stale (all of it when the key changed) and copies the clip onto the screen.
    void paint (juce::Graphics&, const FrameKey&);

    static void drawGlass (juce::Graphics&, juce::Rectangle<float> bounds, const GlassKey&);

private:
    void updateGlass (const GlassKey&);
    void drawFrame (const juce::RectangleList<int>& area);
    void drawFlatFrame (const juce::RectangleList<int>& area);
    void updateFlatPicture();
    void drawBubbles (juce::Image::BitmapData& frame, juce::Rectangle<int> clip) const;
    // The picture's pixels the knob's moving parts may touch: its bounds less its still middle.
    juce::RectangleList<int> knobPixels() const;
    // The gloss's white alpha at a point of the window, 0 to 0x66 / 255.
    float glossAlphaAt (juce::Point<float>) const;
    static void drawPart (juce::Graphics&, const juce::Image& picture, juce::Rectangle<int> area, float scale);

    juce::Component& window;
    FizzKnob& knob;
    const BubbleField& bubbles;

    juce::Image glassImage;
    GlassKey glassKey;
    juce::Image frameImage, flatImage, raysImage;
    // The tiles of the rays' layer that hold any of them: only there is it laid over the rings.
    juce::RectangleList<int> raysPixels;
    FrameKey frameKey;
    juce::RectangleList<int> staleArea;
};
