#pragma once

#include "editor/ColorScheme.h"
#include "editor/ThemeMemory.h"

#include "../MessageThreadEnvironment.h"
#include "ComponentDriving.h"

#include <gtest/gtest.h>

// Shared by the editor tests: GUI set-up without a display, pixel comparisons, parameter access.
namespace EditorTestSupport
{
// Only the component's own drawing, without children, on a transparent image.
inline juce::Image renderOwnPaint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

// Pixels whose alpha is at least minAlpha.
inline int countVisible (const juce::Image& image, juce::Rectangle<int> area, int minAlpha = 1)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getAlpha() >= minAlpha ? 1 : 0;
    return n;
}

inline int countDifferent (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

// The remembered theme goes to a folder of this test program's own, never a person's: the
// configuration folder is pointed at a new temporary one before any test runs.
class TemporaryConfigurationFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("effervo-config", {});
        folder.createDirectory();
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { folder.deleteRecursively(); }

private:
    juce::File folder;
};

inline auto* const temporaryConfigurationFolder = ::testing::AddGlobalTestEnvironment (new TemporaryConfigurationFolder);

// Puts the process-wide theme state back after each test, and forgets the remembered theme, so
// tests do not see each other's.
class ThemeStateTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ZuvoColors::Theme::currentTheme = savedTheme;
        ThemeMemory::settingsFile().deleteFile();
    }

    // The flavour a test draws in; windows carry their own, so it is only remembered here.
    void setTheme (int flavorIndex, juce::int32 theme)
    {
        drawnFlavor = flavorIndex;
        ZuvoColors::Theme::currentTheme = theme;
    }

    int drawnFlavor = 0;

private:
    juce::int32 savedTheme = ZuvoColors::Theme::currentTheme;
};

} // namespace EditorTestSupport

#include "processor/PluginProcessor.h"

namespace EditorTestSupport
{
// Sets a parameter in its own units, as a host's automation would.
inline void setParameter (juce::AudioProcessorValueTreeState& apvts, const juce::ParameterID& id, float value)
{
    auto* parameter = apvts.getParameter (id.getParamID());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float parameterValue (juce::AudioProcessorValueTreeState& apvts, const juce::ParameterID& id)
{
    return apvts.getRawParameterValue (id.getParamID())->load();
}
} // namespace EditorTestSupport
