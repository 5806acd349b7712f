/*
 * Keeps a component's painted pixels in a software image, repaints only the parts marked invalid,
 * and lays on the window only the runs of tiles that hold visible pixels. invalidate and
 * invalidateAll shrink or clear validArea. When validArea no longer covers the component, or the
 * pixel scale has changed, paint calls redraw. redraw repaints the invalid parts, marks the whole
 * component valid and rescans the tiles into drawn. releaseResources drops the image and the runs,
 * so the next paint rebuilds both.
 */
#include "drawing/SparsePicture.h"

void SparsePicture::keep (juce::Component& component, bool shouldKeep)
{
    // A new picture is installed only when the current one is not already of this kind, so a
    // second call keeps the first picture and its pixels.
    if (! shouldKeep)
        component.setCachedComponentImage (nullptr);
    else if (dynamic_cast<SparsePicture*> (component.getCachedComponentImage()) == nullptr)
        component.setCachedComponentImage (new SparsePicture (component));
}

bool SparsePicture::invalidateAll()
{
    validArea.clear();
    return true;
}

bool SparsePicture::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void SparsePicture::releaseResources()
{
    image = {};
    drawn.clear();
}

void SparsePicture::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    // The image always starts at the origin, so a change of the component's size or of the
    // physical scale makes its bounds differ and forces a redraw.
    if (! validArea.containsRectangle (bounds) || image.getBounds() != bounds * scale)
        redraw (scale);

    // Each run as the whole picture would have drawn it: at whole pixels, the same blend.
    const auto toOwner = juce::AffineTransform::scale (static_cast<float> (bounds.getWidth()) / static_cast<float> (image.getWidth()),
                                                       static_cast<float> (bounds.getHeight()) / static_cast<float> (image.getHeight()));
    const auto clip = g.getClipBounds();
    // drawImageTransformed uses the opacity of the current colour, which is how the owner's alpha
    // reaches the window.
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    for (const auto& run : drawn)
    {
        const auto transform = juce::AffineTransform::translation (run.getPosition().toFloat()).followedBy (toOwner);
        // A run whose rectangle on the component misses the clip is skipped whole.
        if (clip.intersects (run.toFloat().transformedBy (toOwner).getSmallestIntegerContainer()))
            g.drawImageTransformed (image.getClippedImage (run), transform, false);
    }
}

void SparsePicture::redraw (float scale)
{
    const auto bounds = owner.getLocalBounds();
    const auto pixels = bounds * scale;
    if (image.isNull() || image.getBounds() != pixels)
    {
        // An opaque owner gets an RGB image and any other owner a cleared ARGB one, at least one
        // pixel each way. Nothing on a new image is valid.
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, pixels.getWidth()),
                             juce::jmax (1, pixels.getHeight()), ! owner.isOpaque(), juce::SoftwareImageType());
        validArea.clear();
    }

    {
        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));
        // Excluding the valid rectangles confines the repaint to what was invalidated.
        for (const auto& r : validArea)
            context.excludeClipRectangle (r);

        // In a transparent picture the invalid area is wiped to transparent, with its pixels
        // replaced, so the owner's new paint does not blend over the old one.
        if (! owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }
        owner.paintEntireComponent (imageGraphics, true);
    }

    validArea = bounds;
    findDrawnTiles();
}

void SparsePicture::findDrawnTiles()
{
    drawn.clear();
    // An image without alpha counts as covered everywhere: one run, the whole picture.
    if (! image.hasAlphaChannel())
    {
        drawn.add (image.getBounds());
        return;
    }

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // Stops at the first pixel whose alpha is not zero.
    const auto holdsAnything = [&pixels] (juce::Rectangle<int> tile)
    {
        for (auto y = tile.getY(); y < tile.getBottom(); ++y)
            for (auto x = tile.getX(); x < tile.getRight(); ++x)
                if (reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() != 0)
                    return true;
        return false;
    };

    for (auto top = 0; top < pixels.height; top += tileSize)
    {
        const auto bottom = juce::jmin (top + tileSize, pixels.height);
        auto runStart = -1;
        for (auto left = 0; left < pixels.width; left += tileSize)
        {
            const auto right = juce::jmin (left + tileSize, pixels.width);
            const auto holds = holdsAnything (juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom));
            if (holds && runStart < 0)
                runStart = left;
            // A run ends at the first empty tile or at the row's last tile. For a 40-pixel width
            // the tiles are 0-16, 16-32 and 32-40: if only the middle tile holds pixels, the run
            // is 16 to 32; if the last two hold pixels, it is 16 to 40.
            if (runStart >= 0 && (! holds || right == pixels.width))
            {
                // Adding without merging keeps each run as its own rectangle for paint to draw one
                // by one.
                drawn.addWithoutMerging (juce::Rectangle<int>::leftTopRightBottom (runStart, top, holds ? right : left, bottom));
                runStart = -1;
            }
        }
    }
}
