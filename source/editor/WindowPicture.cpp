#include "editor/WindowPicture.h"

#include "drawing/FizzKnob.h"
#include "drawing/PixelShapes.h"
#include "editor/ColorScheme.h"

#include <cmath>
#include <cstring>

namespace
{
juce::Rectangle<float> glassOutline (juce::Rectangle<float> bounds)
{
    return bounds.reduced (4.0f);
}

// The grain is a fixed pattern: the same seed gives the same specks at every redraw of the layer.
constexpr juce::int64 grainSeed = 0x6772616e;
constexpr juce::uint8 glossAlpha = 0x66;

// The pixels of a picture at a scale that an area of the window touches.
juce::Rectangle<int> physicalArea (juce::Rectangle<int> area, float scale)
{
    return (area.toFloat() * scale).getSmallestIntegerContainer();
}

// The pixels of a picture at a scale that lie wholly inside an area of the window.
juce::Rectangle<int> physicalInside (juce::Rectangle<int> area, float scale)
{
    const auto a = area.toFloat() * scale;
    return juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::ceil (a.getX())), static_cast<int> (std::ceil (a.getY())),
                                                    static_cast<int> (std::floor (a.getRight())),
                                                    static_cast<int> (std::floor (a.getBottom())));
}
} // namespace

WindowPicture::WindowPicture (juce::Component& w, FizzKnob& k, const BubbleField& b) : window (w), knob (k), bubbles (b)
{
}

bool WindowPicture::GlassKey::operator== (const GlassKey& o) const
{
    // Bit-exact comparison of the floats: any change at all redraws.
    return size == o.size && std::memcmp (&scale, &o.scale, sizeof (float)) == 0 && theme == o.theme
           && flavor == o.flavor && std::memcmp (&level, &o.level, sizeof (float)) == 0;
}

bool WindowPicture::FrameKey::operator== (const FrameKey& o) const
{
    if (! (glass == o.glass && carbonated == o.carbonated && knobShown == o.knobShown && flat == o.flat))
        return false;
    return ! flat
           || (std::memcmp (&posePhase, &o.posePhase, sizeof (float)) == 0
               && std::memcmp (&intensity, &o.intensity, sizeof (float)) == 0 && titleStyle == o.titleStyle);
}

// The picture is renewed when the screen is: frames that came while the window was still busy
// with the last one are drawn together.
void WindowPicture::paint (juce::Graphics& g, const FrameKey& key)
{
    if (! frameImage.isValid() || ! (frameKey == key))
    {
        updateGlass (key.glass);
        frameImage = juce::Image (juce::Image::RGB, glassImage.getWidth(), glassImage.getHeight(), false,
                                  juce::SoftwareImageType());
        frameKey = key;
        staleArea = window.getLocalBounds();
        if (key.flat)
            updateFlatPicture();
    }
    if (frameKey.flat)
        drawFlatFrame (staleArea);
    else
        drawFrame (staleArea);

    // Piece by piece: the renderer clips an image against every rectangle being repainted that
    // lies within the image's bounds, so one image as large as the whole area costs the most.
    const auto clip = g.getClipBounds().getIntersection (window.getLocalBounds());
    auto pieces = staleArea;
    staleArea.clear();
    pieces.clipTo (clip);
    juce::RectangleList<int> rest (clip);
    rest.subtract (pieces);
    for (const auto& r : rest)
        pieces.addWithoutMerging (r);

    for (const auto& piece : pieces)
        if (g.clipRegionIntersects (piece))
            drawPart (g, frameImage, piece, key.glass.scale);
}

// The part of a picture of the whole window, drawn at scale, that lies under an area.
void WindowPicture::drawPart (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area, float scale)
{
    const auto source = (area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (picture.getBounds());
    if (source.isEmpty())
        return;

    // Clipped to the area first: the renderer otherwise fits every rectangle being repainted to
    // each image it draws, which grows with the square of their number.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    // An image is drawn at the opacity of the last colour set.
    g.setOpacity (1.0f);
    g.drawImageTransformed (picture.getClippedImage (source),
                            juce::AffineTransform::translation (source.getPosition().toFloat()).scaled (1.0f / scale));
}

void WindowPicture::updateGlass (const GlassKey& key)
{
    if (glassImage.isValid() && glassKey == key)
        return;

    glassImage = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt (static_cast<float> (key.size.x) * key.scale)),
                              juce::jmax (1, juce::roundToInt (static_cast<float> (key.size.y) * key.scale)), false,
                              juce::SoftwareImageType());
    juce::Graphics g (glassImage);
    g.addTransform (juce::AffineTransform::scale (key.scale));
    drawGlass (g, window.getLocalBounds().toFloat(), key);
    glassKey = key;
}

// Glass and bubbles piece by piece; then the knob's moving parts once, over all that was renewed
// in its bounds, as they are drawn over the bubbles. Each pixel gets the same value whichever
// pieces it is renewed in.
void WindowPicture::drawFrame (const juce::RectangleList<int>& area)
{
    if (area.isEmpty())
        return;

    const auto scale = frameKey.glass.scale;
    {
        juce::Image::BitmapData frame (frameImage, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData glass (glassImage, juce::Image::BitmapData::readOnly);

        for (const auto& r : area)
        {
            const auto p = physicalArea (r, scale).getIntersection (frameImage.getBounds());
            for (int y = p.getY(); y < p.getBottom(); ++y)
                std::memcpy (frame.getPixelPointer (p.getX(), y), glass.getPixelPointer (p.getX(), y),
                             static_cast<size_t> (p.getWidth() * frame.pixelStride));

            if (frameKey.carbonated)
                drawBubbles (frame, p);
        }
    }

    if (! frameKey.knobShown)
        return;

    // Nothing that moves is drawn in the knob's still area, and every frame renews the rest of
    // the knob: that is the clip, rather than every piece of the area.
    const auto knobBounds = window.getLocalArea (&knob, knob.getLocalBounds());
    const auto still = window.getLocalArea (&knob, knob.getStillArea());
    juce::RectangleList<int> renewed (knobBounds);
    renewed.subtract (still);

   #if JUCE_DEBUG
    for (const auto& r : renewed)
        jassert (area.containsRectangle (r.getIntersection (window.getLocalBounds())));
   #endif

    juce::Graphics g (frameImage);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (renewed);
    g.setOrigin (knobBounds.getPosition());
    knob.paintMovingTitle (g);

    {
        juce::Image::BitmapData frame (frameImage, juce::Image::BitmapData::readWrite);
        juce::RectangleList<int> ringArea (physicalArea (knobBounds, scale).getIntersection (frameImage.getBounds()));
        ringArea.subtract (physicalInside (still, scale));
        for (const auto& r : ringArea)
            knob.drawRings (frame, knobBounds.getPosition().toFloat(), scale, r);
    }

    knob.paintGlowAndRays (g);
}

juce::RectangleList<int> WindowPicture::knobPixels() const
{
    const auto scale = frameKey.glass.scale;
    juce::RectangleList<int> pixels (physicalArea (window.getLocalArea (&knob, knob.getLocalBounds()), scale).getIntersection (frameImage.getBounds()));
    pixels.subtract (physicalInside (window.getLocalArea (&knob, knob.getStillArea()), scale));
    return pixels;
}

// The glass with the held title on it, and the held rays on a layer of their own, which frames
// lay over the rings pixel by pixel: the framework's renderer, drawing them anew under another
// clip, could shade an edge pixel differently. Clips are whole pixels of the picture, set before
// it is scaled.
void WindowPicture::updateFlatPicture()
{
    const auto knobOrigin = window.getLocalArea (&knob, knob.getLocalBounds()).getPosition();
    const auto scale = frameKey.glass.scale;

    flatImage = glassImage.createCopy();
    {
        juce::Graphics g (flatImage);
        g.reduceClipRegion (knobPixels());
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (knobOrigin);
        knob.paintMovingTitle (g);
    }

    raysImage = juce::Image (juce::Image::ARGB, glassImage.getWidth(), glassImage.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (raysImage);
        g.reduceClipRegion (knobPixels());
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (knobOrigin);
        knob.paintGlowAndRays (g);
    }

    // Twelve short rays cover a few tiles of the knob: every frame would otherwise walk its whole
    // area to find them.
    raysPixels.clear();
    constexpr int tile = 16;
    const juce::Image::BitmapData rays (raysImage, juce::Image::BitmapData::readOnly);
    for (int top = 0; top < rays.height; top += tile)
        for (int left = 0; left < rays.width; left += tile)
        {
            const auto area = juce::Rectangle<int> (left, top, tile, tile).getIntersection ({ rays.width, rays.height });
            auto drawn = false;
            for (int y = area.getY(); y < area.getBottom() && ! drawn; ++y)
                for (int x = area.getX(); x < area.getRight() && ! drawn; ++x)
                    drawn = reinterpret_cast<const juce::PixelARGB*> (rays.getPixelPointer (x, y))->getAlpha() != 0;
            if (drawn)
                raysPixels.add (area);
        }
}

// The flat picture where anything was renewed, the rings over it, the held rays over them.
void WindowPicture::drawFlatFrame (const juce::RectangleList<int>& area)
{
    if (area.isEmpty())
        return;

    const auto scale = frameKey.glass.scale;
    juce::RectangleList<int> renewed;
    {
        juce::Image::BitmapData frame (frameImage, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData flat (flatImage, juce::Image::BitmapData::readOnly);
        for (const auto& r : area)
        {
            const auto p = physicalArea (r, scale).getIntersection (frameImage.getBounds());
            for (int y = p.getY(); y < p.getBottom(); ++y)
                std::memcpy (frame.getPixelPointer (p.getX(), y), flat.getPixelPointer (p.getX(), y),
                             static_cast<size_t> (p.getWidth() * frame.pixelStride));
            renewed.add (p);
        }
    }

    if (! frameKey.knobShown)
        return;

    const auto knobOrigin = window.getLocalArea (&knob, knob.getLocalBounds()).getPosition();
    auto moving = knobPixels();
    moving.clipTo (renewed);
    if (moving.isEmpty())
        return;

    juce::Image::BitmapData frame (frameImage, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData rays (raysImage, juce::Image::BitmapData::readOnly);
    for (const auto& r : moving)
    {
        knob.drawRings (frame, knobOrigin.toFloat(), scale, r);
        for (const auto& t : raysPixels)
            if (const auto both = r.getIntersection (t); ! both.isEmpty())
                PixelShapes::blendOver (frame, rays, both);
    }
}

// Background, border and liquid; then the grain, one draw per 4 x 4 cell with a 2 x 2 speck in
// about half; then the diagonal gloss.
void WindowPicture::drawGlass (juce::Graphics& g, juce::Rectangle<float> bounds, const GlassKey& key)
{
    const auto accent = ZuvoColors::getAccent (key.flavor);

    g.fillAll (ZuvoColors::getBackground (key.flavor));

    g.setColour (accent);
    g.drawRoundedRectangle (glassOutline (bounds), 32.0f, 8.0f);

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (ZuvoColors::isLightTheme() ? 0x1A : 0x26)));
    g.fillRect (BubbleField::liquidArea (bounds.getWidth(), bounds.getHeight(), key.level));

    juce::Random random (grainSeed);
    const auto w = static_cast<int> (bounds.getWidth());
    const auto h = static_cast<int> (bounds.getHeight());
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x05)));
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4)
            if (random.nextFloat() > 0.5f)
                g.fillRect (x, y, 2, 2);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (glossAlpha), bounds.getWidth(), 0.0f,
                                             juce::Colours::transparentWhite, 0.0f, bounds.getHeight(), false));
    g.fillRoundedRectangle (glassOutline (bounds), 32.0f);
}

float WindowPicture::glossAlphaAt (juce::Point<float> p) const
{
    const auto w = static_cast<float> (window.getWidth()), h = static_cast<float> (window.getHeight());
    const auto lengthSquared = w * w + h * h;
    if (lengthSquared <= 0.0f || ! glassOutline (window.getLocalBounds().toFloat()).contains (p))
        return 0.0f;

    const auto t = juce::jlimit (0.0f, 1.0f, ((p.x - w) * -w + p.y * h) / lengthSquared);
    return static_cast<float> (glossAlpha) / 255.0f * (1.0f - t);
}

// The bubbles are drawn over the glass picture, which already holds the gloss. Mixing each
// bubble's colour with the gloss's white at its centre gives what drawing it under the gloss gave:
// (b (1 - a) + c a)(1 - g) + w g equals (b (1 - g) + w g)(1 - a) + (c (1 - g) + w g) a.
void WindowPicture::drawBubbles (juce::Image::BitmapData& frame, juce::Rectangle<int> clip) const
{
    const auto scale = frameKey.glass.scale;
    const auto level = frameKey.glass.level;
    const auto accent = ZuvoColors::getAccent (frameKey.glass.flavor);
    const auto w = static_cast<float> (window.getWidth());
    const auto h = static_cast<float> (window.getHeight());

    for (const auto& b : bubbles.getBubbles())
    {
        const auto area = BubbleField::area (b, w, h);
        if (area.isEmpty() || ! physicalArea (area, scale).intersects (clip))
            continue;

        const auto a = BubbleField::alpha (b.y, level);
        const juce::Point<float> centre { b.x * w, b.y * h };
        const auto colour = accent.interpolatedWith (juce::Colours::white, glossAlphaAt (centre));
        PixelShapes::fillBubble (frame, clip, centre * scale, 1.5f * b.size * scale, 0.5f * b.size * scale, colour,
                                 a * 0.3f, a);
    }
}
