#include "editor/PluginEditor.h"

#include "BinaryData.h"
#include "JuceCompat.h"
#include "editor/ColorScheme.h"
#include "editor/ParameterReading.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <cstring>
#include <limits>

namespace
{
constexpr int defaultWidth = 420;
constexpr int defaultHeight = 560;

juce::Font embeddedFont (const char* data, int size, float height)
{
    return JuceCompat::makeFont (juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)), height);
}

juce::Rectangle<float> glassOutline (juce::Rectangle<float> bounds)
{
    return bounds.reduced (4.0f);
}

// The header: the names centred between side margins that keep them clear of the theme button.
constexpr int headerHeight = 100;
constexpr int buttonSize = 45;
constexpr int nameMargin = 50;
constexpr int titleTop = 26, titleHeight = 48;
constexpr int makerTop = 76, makerHeight = 22;

// The grain is a fixed pattern: the same seed gives the same specks at every redraw of the layer.
constexpr juce::int64 grainSeed = 0x6772616e;
constexpr juce::uint8 glossAlpha = 0x66;

// Few rectangles to repaint: every one makes each drawing call clip against it.
constexpr size_t maxRepaintRectangles = 3;

// Merges rectangles pairwise, always the pair whose union wastes least, until few are left.
void mergeToFew (std::vector<juce::Rectangle<int>>& rects, size_t count)
{
    auto area = [] (juce::Rectangle<int> r) { return static_cast<juce::int64> (r.getWidth()) * r.getHeight(); };

    while (rects.size() > count)
    {
        size_t bestA = 0, bestB = 1;
        auto bestWaste = std::numeric_limits<juce::int64>::max();
        for (size_t a = 0; a < rects.size(); ++a)
            for (size_t b = a + 1; b < rects.size(); ++b)
            {
                const auto waste = area (rects[a].getUnion (rects[b])) - area (rects[a]) - area (rects[b]);
                if (waste < bestWaste)
                {
                    bestWaste = waste;
                    bestA = a;
                    bestB = b;
                }
            }
        rects[bestA] = rects[bestA].getUnion (rects[bestB]);
        rects.erase (rects.begin() + static_cast<std::ptrdiff_t> (bestB));
    }
}
} // namespace

ZuvoFilterAudioProcessorEditor::ZuvoFilterAudioProcessorEditor (ZuvoFilterAudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      audioProcessor (p),
      panel (audioProcessor.apvts),
      titleFont (embeddedFont (BinaryData::PacificoRegular_ttf, BinaryData::PacificoRegular_ttfSize, 42.0f)),
      makerFont (embeddedFont (BinaryData::LobsterRegular_ttf, BinaryData::LobsterRegular_ttfSize, 16.0f))
{
    flavor = ParameterReading::flavor (audioProcessor.apvts);
    lookAndFeel.setFlavor (flavor);
    setLookAndFeel (&lookAndFeel);
    // The glass covers every pixel: nothing behind the editor needs painting.
    setOpaque (true);

    titleLabel.setText ("Effervo", juce::dontSendNotification);
    titleLabel.setFont (titleFont);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, ZuvoColors::zuvoCream);
    titleLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    titleLabel.setBufferedToImage (true);
    addAndMakeVisible (titleLabel);

    makerLabel.setText ("Velloro Audio", juce::dontSendNotification);
    makerLabel.setFont (makerFont);
    makerLabel.setJustificationType (juce::Justification::centred);
    makerLabel.setColour (juce::Label::textColourId, ZuvoColors::getLegibleAccent (flavor));
    makerLabel.setBufferedToImage (true);
    addAndMakeVisible (makerLabel);

    // The theme outlives the window: a window opened in the light theme must say so.
    updateThemeButton();
    themeButton.setDescription ("Switches every Effervo window between the light and the dark look.");
    themeButton.onClick = [this] { toggleTheme(); };
    themeButton.setBufferedToImage (true);
    addAndMakeVisible (themeButton);

    addAndMakeVisible (panel);

    // Tab goes from the knob through the bottom row to the theme button.
    panel.setExplicitFocusOrder (1);
    themeButton.setExplicitFocusOrder (2);

    setSize (defaultWidth, defaultHeight);
    setResizable (true, true);
    setResizeLimits (350, 450, 600, 800);

    spawnBubbles();
}

ZuvoFilterAudioProcessorEditor::~ZuvoFilterAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

float ZuvoFilterAudioProcessorEditor::bubbleSpeedScale (float fizzPercent)
{
    return fizzPercent / 100.0f * 1.5f + 0.5f;
}

float ZuvoFilterAudioProcessorEditor::bubbleAlpha (float y, float level)
{
    return juce::jlimit (0.1f, 0.8f, (1.0f - y) * (level * 0.5f + 0.1f));
}

juce::Rectangle<float> ZuvoFilterAudioProcessorEditor::liquidArea (float width, float height, float level)
{
    const auto inner = juce::Rectangle<float> (width, height).reduced (12.0f);
    const auto filled = inner.getHeight() * level;
    return { inner.getX(), inner.getBottom() - filled, inner.getWidth(), filled };
}

float ZuvoFilterAudioProcessorEditor::readParameter (const juce::ParameterID& id, float whenMissing) const
{
    return ParameterReading::read (audioProcessor.apvts, id, whenMissing);
}

// A missing switch counts as on.
bool ZuvoFilterAudioProcessorEditor::isCarbonated() const
{
    return readParameter (ParameterIDs::Filter::carbonated, 1.0f) > 0.5f;
}

void ZuvoFilterAudioProcessorEditor::spawnBubbles()
{
    bubbles.clear();
    juce::Random random;

    for (int i = 0; i < numBubbles; ++i)
    {
        Bubble b {};
        b.x = random.nextFloat();
        b.y = 1.0f + 0.5f * random.nextFloat();
        b.size = 5.0f + 15.0f * random.nextFloat();
        b.speed = 0.002f + 0.003f * random.nextFloat();
        b.delay = 2.0f * random.nextFloat();
        b.age = 0.0f;
        bubbles.push_back (b);
    }
}

void ZuvoFilterAudioProcessorEditor::toggleTheme()
{
    auto& theme = ZuvoColors::Theme::currentTheme;
    theme = theme == ZuvoColors::Theme::light ? ZuvoColors::Theme::dark : ZuvoColors::Theme::light;
    updateThemeButton();
    repaintWithChildren (*this);
}

// The letter shows the theme in use; a screen reader hears what a press does.
void ZuvoFilterAudioProcessorEditor::updateThemeButton()
{
    const auto light = ZuvoColors::isLightTheme();
    themeButton.setButtonText (light ? "L" : "D");
    themeButton.setTitle (light ? "Switch to dark theme" : "Switch to light theme");
    themeButton.setTooltip (light ? "Light theme: click for the dark one" : "Dark theme: click for the light one");
}

void ZuvoFilterAudioProcessorEditor::onVBlank()
{
    for (auto frames = frameClock.framesDue (juce::Time::getMillisecondCounterHiRes()); frames > 0; --frames)
        tick();
}

void ZuvoFilterAudioProcessorEditor::tick()
{
    followParameters();
    panel.getFizzKnob().tick();

    std::vector<juce::Rectangle<int>> before;
    for (const auto& b : bubbles)
        before.push_back (bubbleArea (b));

    // Flat: the bubbles hold still where they are.
    if (isCarbonated())
        moveBubbles();

    repaintMovingParts (before);
}

// Each bubble where it was and where it is, merged into a few rectangles, and the knob, whose
// rings sweep all of it but the middle of the dial: one pass paints them all.
void ZuvoFilterAudioProcessorEditor::repaintMovingParts (const std::vector<juce::Rectangle<int>>& before)
{
    std::vector<juce::Rectangle<int>> rects;
    for (size_t i = 0; i < bubbles.size() && isCarbonated(); ++i)
    {
        const auto now = bubbleArea (bubbles[i]);
        const auto moved = before[i].isEmpty() ? now : (now.isEmpty() ? before[i] : before[i].getUnion (now));
        if (! moved.isEmpty())
            rects.push_back (moved);
    }

    mergeToFew (rects, maxRepaintRectangles);
    frameArea.clear();
    for (const auto& r : rects)
        frameArea.addWithoutMerging (r);

    auto& knob = panel.getFizzKnob();
    juce::RectangleList<int> knobArea (knob.getLocalBounds());
    knobArea.subtract (knob.getStillArea());
    for (const auto& r : knobArea)
        frameArea.addWithoutMerging (getLocalArea (&knob, r));

    frameArea.clipTo (getLocalBounds());
    for (const auto& r : frameArea)
        repaint (r);
}

// A new flavour, theme, level or switch state changes the whole glass: one full repaint. Another
// window's theme button changes the theme too, so it is watched here rather than only on a click.
void ZuvoFilterAudioProcessorEditor::followParameters()
{
    const auto newFlavor = ParameterReading::flavor (audioProcessor.apvts);
    const auto level = readParameter (ParameterIDs::Filter::fizzAmount, 50.0f);
    const auto carbonated = isCarbonated();

    if (newFlavor == flavor && ZuvoColors::Theme::currentTheme == shownTheme
        && std::memcmp (&level, &shownLevel, sizeof (float)) == 0 && carbonated == shownCarbonated)
        return;

    flavor = newFlavor;
    shownTheme = ZuvoColors::Theme::currentTheme;
    shownLevel = level;
    shownCarbonated = carbonated;

    lookAndFeel.setFlavor (flavor);
    const auto nameColour = ZuvoColors::getLegibleAccent (flavor);
    titleLabel.setColour (juce::Label::textColourId, nameColour);
    makerLabel.setColour (juce::Label::textColourId, nameColour);
    updateThemeButton();
    panel.getCarbonatedToggle().updateLabel();
    repaintWithChildren (*this);
}

// Buffered children keep their pictures through a parent's repaint: each is told on its own.
void ZuvoFilterAudioProcessorEditor::repaintWithChildren (juce::Component& c)
{
    c.repaint();
    for (auto* child : c.getChildren())
        repaintWithChildren (*child);
}

void ZuvoFilterAudioProcessorEditor::moveBubbles()
{
    const auto speedScale = bubbleSpeedScale (readParameter (ParameterIDs::Filter::fizzAmount, 50.0f));
    auto& random = juce::Random::getSystemRandom();

    for (auto& b : bubbles)
    {
        b.age += tickSeconds;
        if (b.age <= b.delay)
            continue;

        b.y -= b.speed * speedScale;
        if (b.y < -0.2f)
        {
            b.y = 1.0f + 0.3f * random.nextFloat();
            b.x = random.nextFloat();
        }
    }
}

juce::Rectangle<int> ZuvoFilterAudioProcessorEditor::bubbleArea (const Bubble& b) const
{
    if (b.age <= b.delay || b.y < 0.0f || b.y > 1.0f)
        return {};

    const juce::Point<float> centre { b.x * static_cast<float> (getWidth()), b.y * static_cast<float> (getHeight()) };
    // The glow's diameter, and a pixel of anti-aliasing round it.
    return juce::Rectangle<float> (3.0f * b.size, 3.0f * b.size).withCentre (centre).expanded (1.0f).getSmallestIntegerContainer();
}

bool ZuvoFilterAudioProcessorEditor::GlassKey::operator== (const GlassKey& o) const
{
    // Bit-exact comparison of the floats: any change at all redraws.
    return size == o.size && std::memcmp (&scale, &o.scale, sizeof (float)) == 0 && theme == o.theme
           && flavor == o.flavor && std::memcmp (&level, &o.level, sizeof (float)) == 0;
}

void ZuvoFilterAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto level = readParameter (ParameterIDs::Filter::fizzAmount, 50.0f) / 100.0f;

    GlassKey key;
    key.size = getLocalBounds().getBottomRight();
    key.scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    key.theme = ZuvoColors::Theme::currentTheme;
    key.flavor = flavor;
    key.level = level;
    paintGlass (g, key);

    if (isCarbonated())
        paintBubbles (g, level);
}

void ZuvoFilterAudioProcessorEditor::paintGlass (juce::Graphics& g, const GlassKey& key)
{
    if (key.scale <= 0.0f)
        return;

    if (glassImage.isNull() || ! (glassKey == key))
    {
        glassImage = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt (static_cast<float> (key.size.x) * key.scale)),
                                  juce::jmax (1, juce::roundToInt (static_cast<float> (key.size.y) * key.scale)), false,
                                  juce::SoftwareImageType());
        juce::Graphics cg (glassImage);
        cg.addTransform (juce::AffineTransform::scale (key.scale));
        drawGlass (cg, getLocalBounds().toFloat(), key);
        glassKey = key;
    }

    // Only the part being repainted: the renderer's work grows with the picture it is handed.
    const auto area = g.getClipBounds().getIntersection (getLocalBounds());
    if (area.isEmpty())
        return;
    const auto source = (area.toFloat() * key.scale).getSmallestIntegerContainer().getIntersection (glassImage.getBounds());

    // An image is drawn at the opacity of the last colour set.
    g.setOpacity (1.0f);
    g.drawImageTransformed (glassImage.getClippedImage (source),
                            juce::AffineTransform::translation (source.getPosition().toFloat()).scaled (1.0f / key.scale));
}

// Background, border and liquid; then the grain, one draw per 4 x 4 cell with a 2 x 2 speck in
// about half; then the diagonal gloss.
void ZuvoFilterAudioProcessorEditor::drawGlass (juce::Graphics& g, juce::Rectangle<float> bounds, const GlassKey& key)
{
    const auto accent = ZuvoColors::getAccent (key.flavor);

    g.fillAll (ZuvoColors::getBackground (key.flavor));

    g.setColour (accent);
    g.drawRoundedRectangle (glassOutline (bounds), 32.0f, 8.0f);

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (ZuvoColors::isLightTheme() ? 0x1A : 0x26)));
    g.fillRect (liquidArea (bounds.getWidth(), bounds.getHeight(), key.level));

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

float ZuvoFilterAudioProcessorEditor::glossAlphaAt (juce::Point<float> p) const
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto lengthSquared = w * w + h * h;
    if (lengthSquared <= 0.0f || ! glassOutline (getLocalBounds().toFloat()).contains (p))
        return 0.0f;

    const auto t = juce::jlimit (0.0f, 1.0f, ((p.x - w) * -w + p.y * h) / lengthSquared);
    return static_cast<float> (glossAlpha) / 255.0f * (1.0f - t);
}

// The bubbles are drawn over the glass picture, which already holds the gloss. Mixing each
// bubble's colour with the gloss's white at its centre gives what drawing it under the gloss gave:
// (b (1 - a) + c a)(1 - g) + w g equals (b (1 - g) + w g)(1 - a) + (c (1 - g) + w g) a.
void ZuvoFilterAudioProcessorEditor::paintBubbles (juce::Graphics& g, float level) const
{
    const auto accent = ZuvoColors::getAccent (flavor);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    for (const auto& b : bubbles)
    {
        const auto area = bubbleArea (b);
        if (area.isEmpty() || ! g.clipRegionIntersects (area))
            continue;

        // A shape's coverage is worked out over the whole clip's height: keep that a bubble's.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);

        const auto a = bubbleAlpha (b.y, level);
        const juce::Point<float> centre { b.x * w, b.y * h };
        const auto colour = accent.interpolatedWith (juce::Colours::white, glossAlphaAt (centre));

        g.setColour (colour.withAlpha (a * 0.3f));
        g.fillEllipse (juce::Rectangle<float> (3.0f * b.size, 3.0f * b.size).withCentre (centre));
        g.setColour (colour.withAlpha (a));
        g.fillEllipse (juce::Rectangle<float> (b.size, b.size).withCentre (centre));
    }
}

void ZuvoFilterAudioProcessorEditor::resized()
{
    const auto w = juce::jmax (getWidth() - 40, 0);
    const auto h = juce::jmax (getHeight() - 40, 0);
    const auto header = juce::jmin (h, headerHeight);
    const auto nameWidth = juce::jmax (w - 2 * nameMargin, 0);

    themeButton.setBounds (20 + w - buttonSize, titleTop + (titleHeight - buttonSize) / 2, buttonSize, buttonSize);
    titleLabel.setBounds (20 + nameMargin, titleTop, nameWidth, titleHeight);
    makerLabel.setBounds (20 + nameMargin, makerTop, nameWidth, makerHeight);
    panel.setBounds (20, 20 + header, w, h - header);
}
