#include "editor/ColorScheme.h"

namespace ZuvoColors
{
namespace
{
// The flavour index comes from the parameter, but an index outside the table must not read
// past it.
int flavorRow()
{
    return juce::jlimit (0, numFlavors - 1, static_cast<int> (Theme::currentFlavor));
}
} // namespace

bool isLightTheme()
{
    return Theme::currentTheme == Theme::light;
}

juce::Colour getAccent()
{
    static const juce::Colour light[numFlavors] { colaAccentLight, cherryAccentLight, grapeAccentLight,
                                                  lemonLimeAccentLight, orangeCreamAccentLight };
    static const juce::Colour dark[numFlavors] { colaAccentDark, cherryAccentDark, grapeAccentDark,
                                                 lemonLimeAccentDark, orangeCreamAccentDark };
    return isLightTheme() ? light[flavorRow()] : dark[flavorRow()];
}

juce::Colour getBackground()
{
    static const juce::Colour darkBackgrounds[numFlavors] { colaDarkBg, cherryDarkBg, grapeDarkBg,
                                                            lemonLimeDarkBg, orangeCreamDarkBg };
    return isLightTheme() ? zuvoCream : darkBackgrounds[flavorRow()];
}
} // namespace ZuvoColors
