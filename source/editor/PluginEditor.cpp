#include "editor/PluginEditor.h"

#include "BinaryData.h"
#include "JuceCompat.h"
#include "editor/ColorScheme.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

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
} // namespace

ZuvoFilterAudioProcessorEditor::ZuvoFilterAudioProcessorEditor (ZuvoFilterAudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      audioProcessor (p),
      panel (audioProcessor.apvts),
      titleFont (embeddedFont (BinaryData::PacificoRegular_ttf, BinaryData::PacificoRegular_ttfSize, 42.0f)),
      makerFont (embeddedFont (BinaryData::LobsterRegular_ttf, BinaryData::LobsterRegular_ttfSize, 16.0f))
{
    setLookAndFeel (&lookAndFeel);

    titleLabel.setText ("Effervo", juce::dontSendNotification);
    titleLabel.setFont (titleFont);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, ZuvoColors::zuvoCream);
    titleLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (titleLabel);

    makerLabel.setText ("Velloro Audio", juce::dontSendNotification);
    makerLabel.setFont (makerFont);
    makerLabel.setJustificationType (juce::Justification::centred);
    makerLabel.setColour (juce::Label::textColourId, ZuvoColors::getAccent());
    addAndMakeVisible (makerLabel);

    // The theme outlives the window: a window opened in the light theme must say so.
    updateThemeButtonText();
    themeButton.onClick = [this] { toggleTheme(); };
    addAndMakeVisible (themeButton);

    addAndMakeVisible (panel);

    setSize (defaultWidth, defaultHeight);
    setResizable (true, true);
    setResizeLimits (350, 450, 600, 800);

    spawnBubbles();
    startTimer (16);
}

ZuvoFilterAudioProcessorEditor::~ZuvoFilterAudioProcessorEditor()
{
    stopTimer();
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
    if (auto* value = audioProcessor.apvts.getRawParameterValue (id.getParamID()))
        return value->load();

    return whenMissing;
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
    updateThemeButtonText();
    repaint();
    panel.repaint();
}

void ZuvoFilterAudioProcessorEditor::updateThemeButtonText()
{
    themeButton.setButtonText (ZuvoColors::isLightTheme() ? "L" : "D");
}

void ZuvoFilterAudioProcessorEditor::timerCallback()
{
    if (auto* flavor = audioProcessor.apvts.getRawParameterValue (ParameterIDs::Flavor::type.getParamID()))
        ZuvoColors::Theme::currentFlavor = static_cast<juce::int32> (flavor->load());

    titleLabel.setColour (juce::Label::textColourId, ZuvoColors::getAccent());
    makerLabel.setColour (juce::Label::textColourId, ZuvoColors::getAccent());

    // Flat: the bubbles hold still where they are.
    if (isCarbonated())
        moveBubbles();

    repaint();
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

void ZuvoFilterAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto accent = ZuvoColors::getAccent();

    g.fillAll (ZuvoColors::getBackground());

    g.setColour (accent);
    g.drawRoundedRectangle (glassOutline (bounds), 32.0f, 8.0f);

    const auto level = readParameter (ParameterIDs::Filter::fizzAmount, 50.0f) / 100.0f;
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (ZuvoColors::isLightTheme() ? 0x1A : 0x26)));
    g.fillRect (liquidArea (bounds.getWidth(), bounds.getHeight(), level));

    if (isCarbonated())
        paintBubbles (g, level);

    paintGrain (g);

    paintGloss (g);
}

// The gloss depends only on the window's size, yet filling its gradient was the dearest part of
// a frame: it is drawn once per size and pixel scale, then blended in whole.
void ZuvoFilterAudioProcessorEditor::paintGloss (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto size = getLocalBounds().getBottomRight();
    if (scale <= 0.0f)
        return;

    if (glossImage.isNull() || glossSize != size || glossScale != scale)
    {
        glossImage = renderGloss (getLocalBounds().toFloat(), scale);
        glossSize = size;
        glossScale = scale;
    }

    // An image is drawn at the opacity of the last colour set: the grain's is nearly transparent.
    g.setOpacity (1.0f);
    g.drawImageTransformed (glossImage, juce::AffineTransform::scale (1.0f / scale));
}

juce::Image ZuvoFilterAudioProcessorEditor::renderGloss (juce::Rectangle<float> bounds, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (bounds.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt (bounds.getHeight() * scale)), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x66)),
                                             bounds.getWidth(), 0.0f, juce::Colours::transparentWhite, 0.0f,
                                             bounds.getHeight(), false));
    g.fillRoundedRectangle (glassOutline (bounds), 32.0f);
    return image;
}

void ZuvoFilterAudioProcessorEditor::paintBubbles (juce::Graphics& g, float level) const
{
    const auto accent = ZuvoColors::getAccent();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    for (const auto& b : bubbles)
    {
        if (b.age <= b.delay || b.y < 0.0f || b.y > 1.0f)
            continue;

        const auto a = bubbleAlpha (b.y, level);
        const juce::Point<float> centre { b.x * w, b.y * h };

        g.setColour (accent.withAlpha (a * 0.3f));
        g.fillEllipse (juce::Rectangle<float> (3.0f * b.size, 3.0f * b.size).withCentre (centre));
        g.setColour (accent.withAlpha (a));
        g.fillEllipse (juce::Rectangle<float> (b.size, b.size).withCentre (centre));
    }
}

// A fresh pattern every frame: one draw per 4 x 4 cell, about half of them get a 2 x 2 speck.
void ZuvoFilterAudioProcessorEditor::paintGrain (juce::Graphics& g) const
{
    auto& random = juce::Random::getSystemRandom();
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x05)));
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4)
            if (random.nextFloat() > 0.5f)
                g.fillRect (x, y, 2, 2);
}

void ZuvoFilterAudioProcessorEditor::resized()
{
    const auto w = juce::jmax (getWidth() - 40, 0);
    const auto h = juce::jmax (getHeight() - 40, 0);
    const auto header = juce::jmin (h, 100);

    themeButton.setBounds (w - 30, 53, 45, 45);
    titleLabel.setBounds (20, 63, w, 40);
    makerLabel.setBounds (20, 108, w, 20);
    panel.setBounds (20, 20 + header, w, h - header);
}
