// What an open window costs before it draws anything: a bare window of the framework that
// repaints one rectangle 62.5 times a second, as the plug-in's window paces its animation, and
// fills it with one colour. Usage: effervo_window_floor WIDTH HEIGHT [BOX_WIDTH BOX_HEIGHT]; with
// no box it repaints nothing. It runs until it is killed.
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/FrameClock.h"

namespace
{
class Box : public juce::Component
{
public:
    explicit Box (juce::Rectangle<int> area) : box (area) { setOpaque (true); }

    // A colour of its own each frame, so that no layer can skip the copy.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xFF203040).withRotatedHue (0.01f * static_cast<float> (frames % 100)));
    }

private:
    void onVBlank()
    {
        const auto due = clock.framesDue (juce::Time::getMillisecondCounterHiRes());
        if (due == 0 || box.isEmpty())
            return;
        frames += due;
        repaint (box);
    }

    juce::Rectangle<int> box;
    int frames = 0;
    FrameClock clock { 16.0 };
    juce::VBlankAttachment vBlank { this, [this] { onVBlank(); } };
};

// An application, as the Standalone app is: the window system names its windows after it.
class WindowFloor : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Effervo window floor"; }
    const juce::String getApplicationVersion() override { return "1.0"; }

    void initialise (const juce::String& commandLine) override
    {
        const auto args = juce::StringArray::fromTokens (commandLine, false);
        const auto width = args[0].getIntValue(), height = args[1].getIntValue();
        if (width <= 0 || height <= 0)
        {
            std::fprintf (stderr, "usage: effervo_window_floor WIDTH HEIGHT [BOX_WIDTH BOX_HEIGHT]\n");
            setApplicationReturnValue (2);
            quit();
            return;
        }

        window = std::make_unique<juce::DocumentWindow> ("Window floor", juce::Colours::black,
                                                         juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        window->setContentOwned (new Box ({ 20, 100, args[2].getIntValue(), args[3].getIntValue() }), false);
        window->setSize (width, height);
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new WindowFloor(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
