#include "EditorTestSupport.h"

#include "drawing/SparsePicture.h"

namespace
{
using namespace EditorTestSupport;

// A patterned backdrop, so a blend that goes wrong anywhere shows, and two children as the window
// has them: text with a wide empty margin, and a shape that fills only part of its bounds.
struct Backdrop : public juce::Component
{
    Backdrop()
    {
        setOpaque (true);
        label.setText ("70%", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colour (0xE0F5E6C8));
        addAndMakeVisible (label);
        addAndMakeVisible (disc);
        label.setBounds (10, 60, 120, 24);
        disc.setBounds (30, 4, 50, 50);
    }

    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF402010), 0.0f, 0.0f, juce::Colour (0xFF10A0C0), 140.0f, 90.0f, false));
        g.fillAll();
    }

    struct Disc : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (colour);
            g.fillEllipse (getLocalBounds().toFloat().reduced (3.5f));
        }

        juce::Colour colour { 0xC0E8944A };
    };

    juce::Label label;
    Disc disc;
};

// The backdrop at a pixel scale, repainted through a clip of several rectangles, as a frame is.
juce::Image frameOf (Backdrop& backdrop, float scale, const juce::RectangleList<int>& clip)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (140 * scale), juce::roundToInt (90 * scale), true,
                       juce::SoftwareImageType());
    juce::RectangleList<int> pixels;
    for (const auto& r : clip)
        pixels.add ((r.toFloat() * scale).getSmallestIntegerContainer());
    juce::LowLevelGraphicsSoftwareRenderer context (image, {}, pixels);
    juce::Graphics g (context);
    g.addTransform (juce::AffineTransform::scale (scale));
    backdrop.paintEntireComponent (g, true);
    return image;
}

void keepPictures (Backdrop& b, bool sparse)
{
    for (juce::Component* c : { static_cast<juce::Component*> (&b.label), static_cast<juce::Component*> (&b.disc) })
    {
        c->setCachedComponentImage (nullptr);
        if (sparse)
            SparsePicture::keep (*c, true);
        else
            c->setBufferedToImage (true);
    }
}
} // namespace

// Laid only where it holds anything, the picture leaves every pixel as the framework's picture of
// the whole component does, under a clip that cuts through it, at the window's pixel scales
// (the children sit on whole pixels at each); and it is renewed where the component repaints,
// all of it or a part.
TEST (SparsePicture, LeavesThePixelsTheFrameworksPictureLeaves)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::RectangleList<int> clip;
    clip.add ({ 0, 0, 140, 10 });
    clip.add ({ 0, 20, 45, 50 });
    clip.add ({ 70, 30, 70, 60 });

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Backdrop framework, sparse;
        keepPictures (framework, false);
        keepPictures (sparse, true);

        const auto expected = frameOf (framework, scale, clip);
        EXPECT_EQ (countDifferent (frameOf (sparse, scale, clip), expected, expected.getBounds()), 0);

        for (auto* b : { &framework, &sparse })
        {
            b->label.setText ("100%", juce::dontSendNotification);
            b->disc.colour = juce::Colour (0xFF3A7BD5);
            b->disc.repaint (0, 0, 25, 50);
        }
        const auto renewed = frameOf (framework, scale, clip);
        EXPECT_GT (countDifferent (renewed, expected, expected.getBounds()), 0);
        EXPECT_EQ (countDifferent (frameOf (sparse, scale, clip), renewed, renewed.getBounds()), 0);
    }
}
