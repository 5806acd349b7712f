// The theme a person chose is remembered for them, in their configuration folder (a temporary one
// here), and not in the plug-in's saved state.

#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"
#include "editor/ThemeMemory.h"

namespace
{
using namespace EditorTestSupport;
using Editor = ZuvoFilterAudioProcessorEditor;

class ThemeMemoryTest : public ThemeStateTest
{
protected:
    static std::unique_ptr<Editor> openWindow (ZuvoFilterAudioProcessor& p) { return std::unique_ptr<Editor> (dynamic_cast<Editor*> (p.createEditor())); }
    static juce::TextButton& themeButton (Editor& e) { return *child<juce::TextButton> (e); }

    // What a restart of the host does to the theme: the module loads again, dark.
    static void restart() { ZuvoColors::Theme::currentTheme = ZuvoColors::Theme::dark; }

    ZuvoFilterAudioProcessor processor, otherInstance;
};

juce::MemoryBlock savedState (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

TEST_F (ThemeMemoryTest, ANewWindowOpensInTheThemeChosenLastInAnyInstanceAndAfterARestart)
{
    ASSERT_FALSE (ThemeMemory::settingsFile().exists());
    EXPECT_TRUE (ThemeMemory::settingsFile().isAChildOf (juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))));

    struct Step { const char* what; int clicks; bool restartBefore; juce::int32 opensIn; };
    const Step steps[] {
        { "nothing chosen yet", 0, false, ZuvoColors::Theme::dark },
        { "light chosen", 1, false, ZuvoColors::Theme::light },
        { "light, after a restart", 0, true, ZuvoColors::Theme::light },
        { "dark chosen again", 1, false, ZuvoColors::Theme::dark },
        { "dark, after a restart", 0, true, ZuvoColors::Theme::dark },
        { "light, chosen twice over", 3, false, ZuvoColors::Theme::light },
    };

    for (const auto& s : steps)
    {
        {
            auto window = openWindow (processor);
            for (int i = 0; i < s.clicks; ++i)
                themeButton (*window).onClick();
        }
        if (s.restartBefore)
            restart();

        // Either instance's new window, and its button says so.
        for (auto* p : { &processor, &otherInstance })
        {
            auto window = openWindow (*p);
            EXPECT_EQ (ZuvoColors::Theme::currentTheme, s.opensIn) << s.what;
            EXPECT_EQ (themeButton (*window).getButtonText(), s.opensIn == ZuvoColors::Theme::light ? "L" : "D") << s.what;
        }
    }
}

TEST_F (ThemeMemoryTest, SavedPluginStateDoesNotHoldTheTheme)
{
    const auto before = savedState (processor);
    auto window = openWindow (processor);
    themeButton (*window).onClick();
    ASSERT_EQ (ZuvoColors::Theme::currentTheme, ZuvoColors::Theme::light);
    EXPECT_EQ (savedState (processor), before);
    EXPECT_FALSE (savedState (processor).toString().containsIgnoreCase ("theme"));
}

// A settings file someone broke, or a folder nobody may write: the window opens as it would with
// no file at all, and the button still switches the theme.
TEST_F (ThemeMemoryTest, AnUnreadableOrUnwritableFileLeavesTheThemeAsItIs)
{
    const auto file = ThemeMemory::settingsFile();
    for (const auto* contents : { "not xml at all", "<PROPERTIES><VALUE name=\"theme\" val=\"purple\"/></PROPERTIES>", "" })
    {
        restart();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (contents));
        auto window = openWindow (processor);
        EXPECT_EQ (ZuvoColors::Theme::currentTheme, ZuvoColors::Theme::dark) << contents;
    }

    file.deleteFile();
    const auto folder = file.getParentDirectory();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder should be"));
    {
        auto window = openWindow (processor);
        themeButton (*window).onClick();
        EXPECT_EQ (ZuvoColors::Theme::currentTheme, ZuvoColors::Theme::light);
        EXPECT_EQ (themeButton (*window).getButtonText(), "L");
    }
    folder.deleteFile();
}
