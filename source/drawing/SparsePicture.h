#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component's picture, kept as the framework's buffered components keep theirs, but laid on the
// window only where it holds anything, a strip of tiles at a time. The framework lays the whole
// picture over every area being repainted, transparent corners and all, and fits the whole set of
// areas to it on each draw: a knob's ring sweeping past a label paid for the label's empty width.
// The pixels are those of the framework's picture: what is skipped is fully transparent.
class SparsePicture : public juce::CachedComponentImage
{
public:
    explicit SparsePicture (juce::Component& component) noexcept : owner (component) {}

    // Gives the component a picture of this kind, or takes its picture away.
    static void keep (juce::Component&, bool shouldKeep);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    // Square tiles of this many of the picture's pixels.
    static constexpr int tileSize = 16;

private:
    void redraw (float scale);
    void findDrawnTiles();

    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
    // In the picture's pixels: each row of tiles' runs that hold a pixel not fully transparent.
    juce::RectangleList<int> drawn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SparsePicture)
};
