#pragma once

#include <juce_graphics/juce_graphics.h>

// Anti-aliased discs and rings blended straight into an image's pixels, for the shapes the window
// redraws every frame. A pixel's coverage depends on its own position only, so a shape drawn in
// pieces under different clips equals the shape drawn whole, which the framework's renderer does
// not promise along the edge of a clip. Coordinates are the image's pixels; pixel (x, y) has its
// centre at (x + 0.5, y + 0.5).
namespace PixelShapes
{
// How much of a pixel at distance d from a disc's centre the disc of radius r covers, 0 to 1.
inline float discCoverage (float d, float r) noexcept
{
    return juce::jlimit (0.0f, 1.0f, r - d + 0.5f);
}

// A disc of glowRadius in colour at glowAlpha, then one of coreRadius at coreAlpha over it, both
// about centre: a bubble. Only pixels inside clip are touched.
void fillBubble (juce::Image::BitmapData&, juce::Rectangle<int> clip, juce::Point<float> centre, float glowRadius,
                 float coreRadius, juce::Colour colour, float glowAlpha, float coreAlpha);

// The premultiplied ARGB picture `layer` laid over `pixels` (RGB) inside area, both the same size:
// what drawing the layer's contents there would give, pixel by pixel, whatever the area.
void blendOver (juce::Image::BitmapData& pixels, const juce::Image::BitmapData& layer, juce::Rectangle<int> area);

// The band between radius - halfWidth and radius + halfWidth about centre, in colour at its own
// alpha. Only pixels inside clip are touched.
void fillRing (juce::Image::BitmapData&, juce::Rectangle<int> clip, juce::Point<float> centre, float radius,
               float halfWidth, juce::Colour colour);
} // namespace PixelShapes
