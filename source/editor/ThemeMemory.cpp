/*
 * Keeps the chosen theme as "light" or "dark" in an XML properties file under the user's
 * configuration folder, which on Linux and BSD is an absolute $XDG_CONFIG_HOME when set. Each load
 * and save opens the file afresh, so every instance sees the latest write, and load falls back to
 * the caller's default.
 */
#include "editor/ThemeMemory.h"

#include "editor/ColorScheme.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ThemeMemory
{
namespace
{
const juce::String themeKey { "theme" };

// The framework's user folder on Linux ignores $XDG_CONFIG_HOME, which a person may have moved.
juce::File configurationFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An empty or relative value is passed over for the framework's folder.
    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);
   #endif
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

std::unique_ptr<juce::PropertiesFile> open()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Effervo";
    options.filenameSuffix = "settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Written when asked, never later from a timer of its own.
    options.millisecondsBeforeSaving = -1;
    return std::make_unique<juce::PropertiesFile> (settingsFile(), options);
}
} // namespace

juce::File settingsFile()
{
    return configurationFolder()
        .getChildFile ("Effervo")
        .getChildFile ("Effervo.settings");
}

juce::int32 load (juce::int32 whenNone)
{
    // With no file, the default comes back without opening one.
    if (! settingsFile().existsAsFile())
        return whenNone;

    const auto name = open()->getValue (themeKey);
    if (name == "light")
        return ZuvoColors::Theme::light;
    if (name == "dark")
        return ZuvoColors::Theme::dark;
    return whenNone;
}

bool save (juce::int32 theme)
{
    auto file = open();
    // Any theme other than light is stored as dark.
    file->setValue (themeKey, theme == ZuvoColors::Theme::light ? "light" : "dark");
    return file->saveIfNeeded();
}
} // namespace ThemeMemory
