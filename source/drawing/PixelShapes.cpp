#include "drawing/PixelShapes.h"

#include <algorithm>
#include <cmath>

namespace PixelShapes
{
namespace
{
// An opaque colour mixed into pixels at an alpha in 256ths, as a fill blends over what is there.
// Premultiplied pixels get their coverage added.
struct Ink
{
    explicit Ink (juce::Colour c) : r (c.getRed()), g (c.getGreen()), b (c.getBlue()) {}

    static juce::uint8 mix (juce::uint32 ink, juce::uint32 pixel, juce::uint32 a) noexcept
    {
        return static_cast<juce::uint8> ((ink * a + pixel * (256 - a) + 128) >> 8);
    }

    void over (juce::PixelRGB& p, juce::uint32 a) const noexcept
    {
        p.setARGB (255, mix (r, p.getRed(), a), mix (g, p.getGreen(), a), mix (b, p.getBlue(), a));
    }

    void over (juce::PixelARGB& p, juce::uint32 a) const noexcept
    {
        p.setARGB (mix (255, p.getAlpha(), a), mix (r, p.getRed(), a), mix (g, p.getGreen(), a), mix (b, p.getBlue(), a));
    }

    juce::uint32 r, g, b;
};

juce::uint32 in256ths (float alpha) noexcept
{
    return static_cast<juce::uint32> (juce::jlimit (0.0f, 256.0f, alpha * 256.0f + 0.5f));
}

// Calls paintRun (first, from, to, dy) for every run of pixels in a row, columns from up to to,
// inside clip whose centres lie within `outer` of centre but not within `inner`; each pixel once.
// dy is the row's centre less centre.y, and first points at the run's first pixel.
template <typename Pixel, typename PaintRun>
void forEachRunInBand (juce::Image::BitmapData& data, juce::Rectangle<int> clip, juce::Point<float> centre, float outer,
                       float inner, PaintRun&& paintRun)
{
    clip = clip.getIntersection ({ data.width, data.height });
    const auto top = juce::jmax (clip.getY(), static_cast<int> (std::floor (centre.y - outer)));
    const auto bottom = juce::jmin (clip.getBottom(), static_cast<int> (std::ceil (centre.y + outer)) + 1);

    for (int y = top; y < bottom; ++y)
    {
        const auto dy = static_cast<float> (y) + 0.5f - centre.y;
        if (std::abs (dy) > outer)
            continue;
        const auto ho = std::sqrt (outer * outer - dy * dy);
        const auto hi = std::abs (dy) < inner ? std::sqrt (inner * inner - dy * dy) : 0.0f;

        // Pixels whose centres lie in [centre.x - ho, centre.x - hi] and [centre.x + hi, centre.x + ho].
        const auto x0 = static_cast<int> (std::floor (centre.x - ho - 0.5f));
        const auto x1 = static_cast<int> (std::ceil (centre.x - hi - 0.5f)) + 1;
        const auto x2 = static_cast<int> (std::floor (centre.x + hi - 0.5f));
        const auto x3 = static_cast<int> (std::ceil (centre.x + ho - 0.5f)) + 1;

        auto run = [&] (int from, int to) {
            from = juce::jmax (from, clip.getX());
            to = juce::jmin (to, clip.getRight());
            if (from < to)
                paintRun (reinterpret_cast<Pixel*> (data.getPixelPointer (from, y)), from, to, dy);
        };

        if (x1 >= x2)
            run (x0, x3);
        else
        {
            run (x0, x1);
            run (x2, x3);
        }
    }
}

// The same for an image of either pixel format; paintRun takes a pointer to its pixel type.
template <typename PaintRun>
void forEachRunInBandOf (juce::Image::BitmapData& data, juce::Rectangle<int> clip, juce::Point<float> centre, float outer,
                         float inner, PaintRun&& paintRun)
{
    if (data.pixelFormat == juce::Image::RGB)
        forEachRunInBand<juce::PixelRGB> (data, clip, centre, outer, inner, paintRun);
    else if (data.pixelFormat == juce::Image::ARGB)
        forEachRunInBand<juce::PixelARGB> (data, clip, centre, outer, inner, paintRun);
}

// Calls paint (pixel, squaredDistanceFromCentre) for each pixel of the band, as above.
template <typename Paint>
void forEachInBand (juce::Image::BitmapData& data, juce::Rectangle<int> clip, juce::Point<float> centre, float outer,
                    float inner, Paint&& paint)
{
    forEachRunInBandOf (data, clip, centre, outer, inner, [&] (auto* pixel, int from, int to, float dy) {
        for (int x = from; x < to; ++x, pixel = juce::addBytesToPointer (pixel, data.pixelStride))
        {
            const auto dx = static_cast<float> (x) + 0.5f - centre.x;
            paint (*pixel, dx * dx + dy * dy);
        }
    });
}

float squared (float x) noexcept
{
    return x * x;
}
} // namespace

// Most pixels are wholly inside or outside each disc; only those on an edge need the distance.
void fillBubble (juce::Image::BitmapData& data, juce::Rectangle<int> clip, juce::Point<float> centre, float glowRadius,
                 float coreRadius, juce::Colour colour, float glowAlpha, float coreAlpha)
{
    const Ink ink (colour);
    // The core over the glow, in the same colour: one mix at the alpha of both.
    auto both = [&] (float glow, float core) { return 1.0f - (1.0f - glowAlpha * glow) * (1.0f - coreAlpha * core); };
    const auto inCore = in256ths (both (1.0f, 1.0f)), inGlow = in256ths (glowAlpha);
    const auto coreFull = squared (juce::jmax (0.0f, coreRadius - 0.5f)), coreNone = squared (coreRadius + 0.5f);
    const auto glowFull = squared (juce::jmax (0.0f, glowRadius - 0.5f));

    forEachInBand (data, clip, centre, glowRadius + 0.5f, 0.0f, [&] (auto& pixel, float d2) {
        juce::uint32 a;
        if (d2 <= coreFull && d2 <= glowFull)
            a = inCore;
        else if (d2 >= coreNone && d2 <= glowFull)
            a = inGlow;
        else
        {
            const auto d = std::sqrt (d2);
            a = in256ths (both (discCoverage (d, glowRadius), discCoverage (d, coreRadius)));
        }
        if (a > 0)
            ink.over (pixel, a);
    });
}

void blendOver (juce::Image::BitmapData& pixels, const juce::Image::BitmapData& layer, juce::Rectangle<int> area)
{
    if (pixels.pixelFormat != juce::Image::RGB || layer.pixelFormat != juce::Image::ARGB)
        return;

    area = area.getIntersection ({ juce::jmin (pixels.width, layer.width), juce::jmin (pixels.height, layer.height) });
    auto blend = [] (juce::uint32 top, juce::uint32 under, juce::uint32 alpha) {
        return static_cast<juce::uint8> (juce::jmin (255u, top + (under * (255u - alpha) + 127u) / 255u));
    };

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* p = reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (area.getX(), y));
        auto* l = reinterpret_cast<const juce::PixelARGB*> (layer.getPixelPointer (area.getX(), y));
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = static_cast<juce::uint32> (l->getAlpha());
            if (a != 0)
                p->setARGB (255, blend (l->getRed(), p->getRed(), a), blend (l->getGreen(), p->getGreen(), a),
                            blend (l->getBlue(), p->getBlue(), a));
            p = juce::addBytesToPointer (p, pixels.pixelStride);
            l = juce::addBytesToPointer (l, layer.pixelStride);
        }
    }
}

// A ring is thin: nearly every pixel of it lies on one of its edges. Each run's alphas are
// worked out first, in a loop with no branch that the compiler can do several pixels at a time,
// and then mixed in; a pixel's alpha is the same as the edge formula gives it one at a time.
void fillRing (juce::Image::BitmapData& data, juce::Rectangle<int> clip, juce::Point<float> centre, float radius,
               float halfWidth, juce::Colour colour)
{
    const Ink ink (colour);
    const auto alpha = colour.getFloatAlpha();
    if (in256ths (alpha) == 0)
        return;
    const auto outer = radius + halfWidth, inner = juce::jmax (0.0f, radius - halfWidth);

    auto paint = [&] (auto* pixel, int from, int to, float dy) {
        constexpr int chunk = 64;
        juce::uint32 alphas[chunk];
        const auto dy2 = dy * dy;
        for (int start = from; start < to; start += chunk)
        {
            const auto count = juce::jmin (chunk, to - start);
            for (int i = 0; i < count; ++i)
            {
                const auto dx = static_cast<float> (start + i) + 0.5f - centre.x;
                const auto d = std::sqrt (dx * dx + dy2);
                const auto covered = std::min (1.0f, std::max (0.0f, outer - d + 0.5f)) - std::min (1.0f, std::max (0.0f, inner - d + 0.5f));
                alphas[i] = static_cast<juce::uint32> (static_cast<int> (std::min (256.0f, std::max (0.0f, alpha * covered * 256.0f + 0.5f))));
            }
            for (int i = 0; i < count; ++i, pixel = juce::addBytesToPointer (pixel, data.pixelStride))
                if (alphas[i] > 0)
                    ink.over (*pixel, alphas[i]);
        }
    };

    forEachRunInBandOf (data, clip, centre, outer + 0.5f, juce::jmax (0.0f, inner - 0.5f), paint);
}
} // namespace PixelShapes
