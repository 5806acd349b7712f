#include "EditorTestSupport.h"

#include "drawing/PixelShapes.h"

namespace
{
using namespace EditorTestSupport;

const juce::Colour background { 0xFF1E0F08 };
const juce::Colour ink { 0xFFE8944A };

struct Shape
{
    const char* name;
    juce::Image::PixelFormat format;
    bool ring;
    juce::Point<float> centre;
    float radius, other; // ring: radius and half width; bubble: glow and core radii
    float alpha, coreAlpha;
};

const Shape shapes[] {
    { "large bubble", juce::Image::RGB, false, { 50.3f, 40.7f }, 30.0f, 10.0f, 0.24f, 0.8f },
    { "small bubble", juce::Image::ARGB, false, { 20.5f, 21.2f }, 7.5f, 2.5f, 0.03f, 0.1f },
    { "ring", juce::Image::RGB, true, { 70.2f, 70.6f }, 60.4f, 1.5f, 0.3f, 0.0f },
    { "ring on a transparent picture", juce::Image::ARGB, true, { 64.0f, 64.0f }, 40.0f, 1.5f, 0.12f, 0.0f },
};

juce::Image blank (juce::Image::PixelFormat format)
{
    juce::Image image (format, 140, 140, true, juce::SoftwareImageType());
    if (format == juce::Image::RGB)
        image.clear (image.getBounds(), background);
    return image;
}

void drawWithPixels (juce::Image& image, const Shape& s, juce::Rectangle<int> clip)
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    if (s.ring)
        PixelShapes::fillRing (pixels, clip, s.centre, s.radius, s.other, ink.withAlpha (s.alpha));
    else
        PixelShapes::fillBubble (pixels, clip, s.centre, s.radius, s.other, ink, s.alpha, s.coreAlpha);
}

// What a pixel of the shape looks like, from 16 x 16 samples of it: the exact coverage, which the
// framework's renderer also only approximates (it flattens a circle into chords).
juce::Colour expectedPixel (const Shape& s, juce::Image::PixelFormat format, int x, int y)
{
    int inOuter = 0, inInner = 0;
    for (int sy = 0; sy < 16; ++sy)
        for (int sx = 0; sx < 16; ++sx)
        {
            const auto d = s.centre.getDistanceFrom ({ static_cast<float> (x) + (static_cast<float> (sx) + 0.5f) / 16.0f,
                                                      static_cast<float> (y) + (static_cast<float> (sy) + 0.5f) / 16.0f });
            inOuter += d <= (s.ring ? s.radius + s.other : s.radius) ? 1 : 0;
            inInner += d <= (s.ring ? s.radius - s.other : s.other) ? 1 : 0;
        }
    const auto outer = static_cast<float> (inOuter) / 256.0f, inner = static_cast<float> (inInner) / 256.0f;
    const auto alpha = s.ring ? s.alpha * (outer - inner) : 1.0f - (1.0f - s.alpha * outer) * (1.0f - s.coreAlpha * inner);

    const auto under = format == juce::Image::RGB ? background : juce::Colours::transparentBlack;
    return under.overlaidWith (ink.withAlpha (alpha));
}

// Channels as stored, colour times alpha, so that faint pixels compare by what they add.
int storedDistance (juce::Colour a, juce::Colour b)
{
    auto stored = [] (juce::Colour c, int channel) { return channel * c.getAlpha() / 255; };
    return juce::jmax (std::abs (stored (a, a.getRed()) - stored (b, b.getRed())),
                       std::abs (stored (a, a.getGreen()) - stored (b, b.getGreen())),
                       std::abs (stored (a, a.getBlue()) - stored (b, b.getBlue())), std::abs (a.getAlpha() - b.getAlpha()));
}

// The red in a picture, as colour times alpha: what drawing red ink adds to.
double totalRed (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getAlpha() / 255.0 * c.getRed();
        }
    return sum;
}
} // namespace

// Coverage is taken from the distance to a pixel's centre rather than from the area the edge cuts
// off: at a slanted edge that is up to about 7 % of the pixel, so an edge pixel may differ by a
// tenth of the shape's alpha and a level of rounding. The ink laid down in all matches to 1 %.
TEST (PixelShapes, MatchTheExactShapes)
{
    for (const auto& s : shapes)
    {
        auto pixels = blank (s.format);
        drawWithPixels (pixels, s, pixels.getBounds());

        const auto strongest = juce::jmax (s.alpha, s.coreAlpha);
        int worst = 0;
        double drawn = 0.0, expected = 0.0;
        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
            {
                const auto want = expectedPixel (s, s.format, x, y);
                const auto got = pixels.getPixelAt (x, y);
                worst = juce::jmax (worst, storedDistance (got, want));
                drawn += got.getAlpha() / 255.0 * got.getRed();
                expected += want.getAlpha() / 255.0 * want.getRed();
            }
        EXPECT_LE (worst, juce::roundToInt (0.1f * strongest * 255.0f) + 1) << s.name;
        EXPECT_NEAR (drawn, expected, 0.01 * std::abs (expected - totalRed (blank (s.format)))) << s.name;
    }
}

// A pixel's value depends on its own position only: drawn tile by tile, a shape is the same.
TEST (PixelShapes, ADrawingInTilesEqualsTheWholeExactly)
{
    for (const auto& s : shapes)
    {
        auto whole = blank (s.format);
        drawWithPixels (whole, s, whole.getBounds());

        auto tiled = blank (s.format);
        for (int y = 0; y < tiled.getHeight(); y += 23)
            for (int x = 0; x < tiled.getWidth(); x += 17)
                drawWithPixels (tiled, s, { x, y, 17, 23 });

        EXPECT_EQ (countDifferent (whole, tiled, whole.getBounds()), 0) << s.name;
        EXPECT_GT (countDifferent (whole, blank (s.format), whole.getBounds()), 100) << s.name;
    }
}
