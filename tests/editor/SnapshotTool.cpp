// effervo-snapshots OUTPUT_DIR: writes the editor at its default size, one PNG per flavour and
// theme (e.g. cola-dark.png), the largest window in two of them (e.g. cola-dark-600x800.png), and
// the default window at pixel scales 1, 1.5 and 2 (cola-dark@2x.png), so the window can be looked
// at without a host.

#include "ComponentDriving.h"
#include "editor/ColorScheme.h"
#include "editor/PluginEditor.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <iostream>
#include <tuple>

namespace
{
// Enough ticks (2.4 s) for every bubble to have left the bottom edge.
constexpr int ticksBeforeSnapshot = 150;

const char* const flavorFileNames[] { "cola", "cherry", "grape", "lemon-lime", "orange-cream" };

juce::Image snapshot (int flavor, juce::int32 theme, int width = 420, int height = 560, float scale = 1.0f)
{
    ZuvoFilterAudioProcessor processor;
    auto* parameter = processor.apvts.getParameter (ParameterIDs::Flavor::type.getParamID());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (flavor)));

    // After the window opens, which takes the theme its user chose last: the ticks show this one.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ZuvoColors::Theme::currentTheme = theme;
    editor->setSize (width, height);
    EditorTestSupport::tickAll (*editor, ticksBeforeSnapshot);
    return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: effervo-snapshots OUTPUT_DIR\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const auto outputDir = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    if (! outputDir.createDirectory())
    {
        std::cerr << "cannot create " << outputDir.getFullPathName() << "\n";
        return 1;
    }

    for (int flavor = 0; flavor < ZuvoColors::numFlavors; ++flavor)
        for (auto [theme, themeName] : { std::pair { ZuvoColors::Theme::light, "light" }, { ZuvoColors::Theme::dark, "dark" } })
        {
            const auto file = outputDir.getChildFile (juce::String (flavorFileNames[flavor]) + "-" + themeName + ".png");
            if (! writePng (snapshot (flavor, theme), file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            std::cout << file.getFullPathName() << "\n";
        }

    for (auto [flavor, theme, name] : { std::tuple { 0, ZuvoColors::Theme::dark, "cola-dark" },
                                        { 3, ZuvoColors::Theme::light, "lemon-lime-light" } })
    {
        const auto file = outputDir.getChildFile (juce::String (name) + "-600x800.png");
        if (! writePng (snapshot (flavor, theme, 600, 800), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }

    // The default window as screens of 1, 1.5 and 2 pixels per point show it.
    for (auto [scale, name] : { std::pair { 1.0f, "1x" }, { 1.5f, "1.5x" }, { 2.0f, "2x" } })
    {
        const auto file = outputDir.getChildFile (juce::String ("cola-dark@") + name + ".png");
        if (! writePng (snapshot (0, ZuvoColors::Theme::dark, 420, 560, scale), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }

    return 0;
}
