/*
 * Keeps numBubbles bubbles in fractional window coordinates. spawn() places them at construction
 * and step() moves them. The static helpers turn fizz, level and window size into speed, opacity
 * and drawing rectangles. One Random places both the first spawns and every respawn, so a fixed
 * seed replays the same positions for the same sequence of step() calls.
 */
#include "editor/BubbleField.h"

BubbleField::BubbleField()
{
    spawn();
}

BubbleField::BubbleField (juce::int64 seed) : random (seed)
{
    spawn();
}

void BubbleField::spawn()
{
    bubbles.clear();
    for (int i = 0; i < numBubbles; ++i)
    {
        Bubble b {};
        b.x = random.nextFloat();
        // y runs from 1.0 to 1.5, below the bottom edge, since area() maps y to y * height.
        b.y = 1.0f + 0.5f * random.nextFloat();
        b.size = 5.0f + 15.0f * random.nextFloat();
        // The speed is a distance per call to step(), whatever `seconds` is. At no fizz, a speed
        // of 0.002 moves 0.001 per call.
        b.speed = 0.002f + 0.003f * random.nextFloat();
        b.delay = 2.0f * random.nextFloat();
        b.age = 0.0f;
        bubbles.push_back (b);
    }
}

void BubbleField::step (float seconds, float fizzPercent)
{
    const auto scale = speedScale (fizzPercent);
    for (auto& b : bubbles)
    {
        b.age += seconds;
        if (b.age <= b.delay)
            continue;

        b.y -= b.speed * scale;
        // Waiting until -0.2 lets the glow clear the top edge. age is not reset, so a returning
        // bubble rises again at once, without a new delay.
        if (b.y < -0.2f)
        {
            b.y = 1.0f + 0.3f * random.nextFloat();
            b.x = random.nextFloat();
        }
    }
}

float BubbleField::speedScale (float fizzPercent)
{
    // For example, 0 gives 0.5, 50 gives 1.25 and 100 gives 2.0.
    return fizzPercent / 100.0f * 1.5f + 0.5f;
}

float BubbleField::alpha (float y, float level)
{
    // For example, y = 0.5 at full level gives 0.5 * 0.6 = 0.3. A bubble at the top at full level
    // would give 0.6.
    return juce::jlimit (0.1f, 0.8f, (1.0f - y) * (level * 0.5f + 0.1f));
}

juce::Rectangle<float> BubbleField::liquidArea (float width, float height, float level)
{
    const auto inner = juce::Rectangle<float> (width, height).reduced (12.0f);
    const auto filled = inner.getHeight() * level;
    return { inner.getX(), inner.getBottom() - filled, inner.getWidth(), filled };
}

juce::Rectangle<int> BubbleField::area (const Bubble& b, float width, float height)
{
    // The bubble is hidden until its delay passes and while it is outside the window's height.
    if (b.age <= b.delay || b.y < 0.0f || b.y > 1.0f)
        return {};

    const juce::Point<float> centre { b.x * width, b.y * height };
    // The glow's diameter, and a pixel of anti-aliasing round it.
    return juce::Rectangle<float> (3.0f * b.size, 3.0f * b.size).withCentre (centre).expanded (1.0f).getSmallestIntegerContainer();
}
