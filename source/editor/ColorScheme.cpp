#include "editor/ColorScheme.h"

#include <cmath>

namespace ZuvoColors
{
namespace
{
// An index outside the table must not read past it.
int row (int flavor)
{
    return juce::jlimit (0, numFlavors - 1, flavor);
}

float linear (juce::uint8 channel)
{
    const auto c = static_cast<float> (channel) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}

float luminance (juce::Colour c)
{
    return 0.2126f * linear (c.getRed()) + 0.7152f * linear (c.getGreen()) + 0.0722f * linear (c.getBlue());
}

// Text must stay readable on the glass wherever it is, liquid and gloss included: the lightest
// the dark glass gets under text is a full liquid under the gloss's white at about 0.36 (the
// header of a tall, narrow window); the darkest the cream gets is two layers of accent (liquid and
// a ring). A little above 4.5 leaves room for anti-aliasing and the faint rays.
constexpr float requiredContrast = 4.5f * 1.06f;

juce::Colour lightestDarkGlass (int flavor)
{
    return getBackground (flavor)
        .overlaidWith (getAccent (flavor).withAlpha (static_cast<juce::uint8> (0x26)))
        .overlaidWith (juce::Colours::white.withAlpha (0.36f));
}

juce::Colour darkestCream (int flavor)
{
    const auto layer = getAccent (flavor).withAlpha (static_cast<juce::uint8> (0x1A));
    return zuvoCream.overlaidWith (layer).overlaidWith (layer);
}

juce::Colour legibleAccentFor (int flavor, bool light)
{
    const auto accent = getAccent (flavor);
    const auto surface = light ? darkestCream (flavor) : lightestDarkGlass (flavor);
    const auto target = light ? juce::Colours::black : juce::Colours::white;

    for (int step = 0; step <= 50; ++step)
    {
        const auto candidate = accent.interpolatedWith (target, static_cast<float> (step) / 50.0f);
        if (contrastRatio (candidate, surface) >= requiredContrast)
            return candidate;
    }
    return target;
}
} // namespace

bool isLightTheme()
{
    return Theme::currentTheme == Theme::light;
}

int flavorIndex (float rawValue) noexcept
{
    if (! std::isfinite (rawValue))
        return 0;
    return row (static_cast<int> (juce::jlimit (-1.0f, static_cast<float> (numFlavors), rawValue)));
}

juce::Colour getAccent (int flavor)
{
    static const juce::Colour light[numFlavors] { colaAccentLight, cherryAccentLight, grapeAccentLight,
                                                  lemonLimeAccentLight, orangeCreamAccentLight };
    static const juce::Colour dark[numFlavors] { colaAccentDark, cherryAccentDark, grapeAccentDark,
                                                 lemonLimeAccentDark, orangeCreamAccentDark };
    return isLightTheme() ? light[row (flavor)] : dark[row (flavor)];
}

juce::Colour getBackground (int flavor)
{
    static const juce::Colour darkBackgrounds[numFlavors] { colaDarkBg, cherryDarkBg, grapeDarkBg,
                                                            lemonLimeDarkBg, orangeCreamDarkBg };
    return isLightTheme() ? zuvoCream : darkBackgrounds[row (flavor)];
}

// Derived once per flavour and theme: a search over at most 50 blends is not for every paint.
juce::Colour getLegibleAccent (int flavor)
{
    static const auto table = [] {
        std::array<std::array<juce::Colour, numFlavors>, 2> t;
        const auto saved = Theme::currentTheme;
        for (auto theme : { Theme::light, Theme::dark })
        {
            Theme::currentTheme = theme;
            for (int f = 0; f < numFlavors; ++f)
                t[static_cast<size_t> (theme)][static_cast<size_t> (f)] = legibleAccentFor (f, theme == Theme::light);
        }
        Theme::currentTheme = saved;
        return t;
    }();
    return table[isLightTheme() ? 0u : 1u][static_cast<size_t> (row (flavor))];
}

juce::Colour getInk()
{
    return isLightTheme() ? textPrimary : zuvoCream;
}

juce::Colour getHighlight()
{
    return isLightTheme() ? textPrimary : juce::Colours::white;
}

juce::Colour getMutedInk()
{
    return juce::Colour (isLightTheme() ? 0xFF666666 : 0xFFAAAAAA);
}

float contrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}
} // namespace ZuvoColors
