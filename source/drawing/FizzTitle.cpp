#include "drawing/FizzTitle.h"

#include "editor/ColorScheme.h"

#include <cmath>

namespace
{
constexpr auto twoPi = juce::MathConstants<float>::twoPi;
const juce::String word { "FIZZ" };

void drawWord (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.drawText (word, r, juce::Justification::centred, false);
}

// Grown so that the centred word lands on the plain one: only the colours add up.
juce::Rectangle<float> grown (juce::Rectangle<float> r, float g)
{
    return { r.getX() - g, r.getY() - g / 2.0f, juce::jmax (0.0f, r.getWidth() + 2.0f * g),
             juce::jmax (0.0f, r.getHeight() + g) };
}

// Draws the word letter by letter, each letter at its own top and in its own colour.
template <typename TopOf, typename ColourOf>
void drawLetters (juce::Graphics& g, const FizzTitle::Frame& f, TopOf topOf, ColourOf colourOf)
{
    const auto& ta = f.area;
    const auto centreX = static_cast<float> ((static_cast<int> (ta.getX()) + static_cast<int> (ta.getWidth()) / 2));
    auto x = centreX - juce::GlyphArrangement::getStringWidth (f.font, word) / 2.0f;

    for (int i = 0; i < word.length(); ++i)
    {
        const auto letter = word.substring (i, i + 1);
        const auto width = juce::GlyphArrangement::getStringWidth (f.font, letter);
        g.setColour (colourOf (i, x, width));
        g.drawText (letter, juce::Rectangle<float> (x, topOf (i), width + 1.0f, ta.getHeight()),
                    juce::Justification::centred, false);
        x += width;
    }
}

// Copies of the word in rectangles grown by g = s, s - step, ... down to 1, fainter as they grow.
void drawGlow (juce::Graphics& g, const FizzTitle::Frame& f, float s, float step, float strength)
{
    for (auto grow = s; grow >= 1.0f; grow -= step)
    {
        g.setColour (f.accent.withAlpha ((1.0f - grow / (1.0f + s)) * strength * f.intensity));
        drawWord (g, grown (f.area, grow));
    }
}
} // namespace

void FizzTitle::paint (juce::Graphics& g, int flavor, const Frame& f)
{
    g.setFont (f.font);

    switch (flavor)
    {
        case 0: paintColaTitle (g, f); break;
        case 1: paintCherryTitle (g, f); break;
        case 2: paintGrapeTitle (g, f); break;
        case 3: paintLemonLimeTitle (g, f); break;
        case 4: paintOrangeCreamTitle (g, f); break;
        default:
            g.setColour (ZuvoColors::getMutedInk());
            drawWord (g, f.area);
            break;
    }
}

// A pulsing glow and letters riding a wave.
void FizzTitle::paintColaTitle (juce::Graphics& g, const Frame& f)
{
    const auto pulse = 0.5f + 0.5f * std::sin (twoPi * f.phase);

    if (f.intensity > 0.05f)
        drawGlow (g, f, (6.0f * pulse + 2.0f) * f.intensity, 1.5f, 0.15f);

    const auto colour = f.accent.interpolatedWith (f.highlight, pulse * f.intensity * 0.3f);
    drawLetters (
        g, f,
        [&] (int i) {
            return f.area.getY()
                   + std::sin ((0.15f * static_cast<float> (i) + f.phase) * twoPi * 1.5f) * f.intensity * 3.0f;
        },
        [&] (int, float, float) { return colour; });
}

// A soft halo and a light sweeping across the letters.
void FizzTitle::paintCherryTitle (juce::Graphics& g, const Frame& f)
{
    g.setColour (f.accent.withAlpha (0.12f * f.intensity));
    drawWord (g, grown (f.area, ((0.5f * std::sin (twoPi * f.phase * 1.5f) + 0.5f) * 4.0f + 1.0f) * f.intensity));

    const auto sweep = std::fmod (2.0f * f.phase, 1.0f);
    // A sixth of the way to white is what brighter (0.2) does on the dark glass.
    const auto base = f.accent.interpolatedWith (f.highlight, 1.0f / 6.0f);
    drawLetters (
        g, f, [&] (int) { return f.area.getY(); },
        [&] (int, float x, float width) {
            const auto rel = (x + width / 2.0f - f.area.getX()) / f.area.getWidth();
            const auto light = juce::jmax (0.0f, 1.0f - 4.0f * std::abs (rel - sweep));
            return base.interpolatedWith (f.highlight, light * f.intensity * 0.6f);
        });
}

// A shaking word with red and blue fringes, glitches and scan lines.
void FizzTitle::paintGrapeTitle (juce::Graphics& g, const Frame& f)
{
    const auto ph = twoPi * f.phase;
    const auto dx = 3.0f * f.intensity * std::sin (7.3f * ph);
    const auto dy = 1.5f * f.intensity * std::cos (11.1f * ph);
    const auto sep = 3.0f * f.intensity;
    const auto fringeAlpha = 0.4f * f.intensity;

    g.setColour (juce::Colour (0xFFFF4444).withAlpha (fringeAlpha));
    drawWord (g, f.area.translated (dx - sep, dy));
    g.setColour (juce::Colour (0xFF4444FF).withAlpha (fringeAlpha));
    drawWord (g, f.area.translated (dx + sep, dy));

    const auto jump = std::sin (13.7f * ph) > 0.85f ? 8.0f * f.intensity : 0.0f;
    g.setColour (f.accent.withAlpha (static_cast<juce::uint8> (0xE6)));
    drawWord (g, f.area.translated (dx + jump, dy));

    if (f.intensity > 0.15f)
    {
        const auto ta = f.area.toNearestInt();
        g.setColour (juce::Colours::black.withAlpha (0.08f * f.intensity));
        for (auto y = ta.getY(); y < ta.getBottom(); y += 3)
            g.fillRect (ta.getX(), y, ta.getWidth(), 1);
    }
}

// A stronger pulsing glow, sparkling letters and random sparkles.
void FizzTitle::paintLemonLimeTitle (juce::Graphics& g, const Frame& f)
{
    drawGlow (g, f, ((0.5f * std::sin (twoPi * f.phase * 3.0f) + 0.5f) * 3.0f + 1.0f) * f.intensity, 1.0f, 0.2f);

    drawLetters (
        g, f, [&] (int) { return f.area.getY(); },
        [&] (int i, float, float) {
            const auto sparkling = f.intensity > 0.3f
                                   && std::sin ((0.25f * static_cast<float> (i) + f.phase) * twoPi * 4.0f) > 0.7f;
            return sparkling ? f.highlight : f.accent;
        });

    const auto count = f.intensity > 0.1f ? static_cast<int> (8.0f * f.intensity) : 0;
    if (count <= 0)
        return;

    // Seeded by the phase: the pattern changes 12 times a cycle and a frame redraws identically.
    juce::Random random (static_cast<juce::int64> (12.0f * f.phase));
    const auto colour = f.accent.interpolatedWith (f.highlight, 1.0f / 3.0f);

    for (int i = 0; i < count; ++i)
    {
        const auto r1 = random.nextFloat();
        const auto r2 = random.nextFloat();
        const auto r3 = random.nextFloat();
        const auto r4 = random.nextFloat();
        const auto diameter = 1.0f + 2.5f * r3;
        g.setColour (colour.withAlpha (r4 * f.intensity * 0.8f));
        g.fillEllipse (f.area.getX() + r1 * f.area.getWidth(), f.area.getY() + r2 * f.area.getHeight(), diameter,
                       diameter);
    }
}

// Two drifting ghosts around a creamy word.
void FizzTitle::paintOrangeCreamTitle (juce::Graphics& g, const Frame& f)
{
    const auto s = 0.5f * std::sin (twoPi * f.phase * 0.8f) + 0.5f;
    const auto offset = (4.0f * s + 2.0f) * f.intensity;

    g.setColour (f.accent.withAlpha (0.25f * f.intensity));
    drawWord (g, f.area.translated (-offset, 0.0f));
    drawWord (g, f.area.translated (offset, 0.0f));

    g.setColour (f.accent.withAlpha (0.1f * s * f.intensity + 0.08f));
    drawWord (g, { f.area.getX() - 2.0f, f.area.getY() - 1.0f, f.area.getWidth() + 4.0f, f.area.getHeight() + 2.0f });

    g.setColour (f.accent.interpolatedWith (f.highlight, f.intensity * s * 0.2f));
    drawWord (g, f.area);
}
