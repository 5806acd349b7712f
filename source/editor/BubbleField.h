#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The bubbles rising through the glass, as numbers: where each one is, how fast it goes and when
// it starts. The window steps the field once a frame and draws it; nothing here needs a window.
class BubbleField
{
public:
    // Positions are fractions of the window's size, so bubbles scale with it. Size is in points.
    struct Bubble
    {
        float x, y, size, speed, delay, age;
    };

    static constexpr int numBubbles = 20;

    // Bubbles start below the glass, each after its own delay. The seed fixes where they start
    // and where they come back; a field made without one differs from window to window.
    BubbleField();
    explicit BubbleField (juce::int64 seed);

    const std::vector<Bubble>& getBubbles() const noexcept { return bubbles; }

    // Ages every bubble by seconds; those past their delay rise, and one that has left the top
    // comes back below the glass at a new place across it.
    void step (float seconds, float fizzPercent);

    // Bubbles rise at half their speed with no fizz and twice with full fizz.
    static float speedScale (float fizzPercent);

    // Opacity of a bubble's core: stronger as it rises and as the level grows.
    static float alpha (float y, float level);

    // The liquid's rectangle for a window size and a level from 0 to 1.
    static juce::Rectangle<float> liquidArea (float width, float height, float level);

    // Where a bubble is drawn in a window of that size, glow included; empty while it is not shown.
    static juce::Rectangle<int> area (const Bubble&, float width, float height);

private:
    void spawn();

    juce::Random random;
    std::vector<Bubble> bubbles;
};
