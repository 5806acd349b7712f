#include "cli/ProgressBar.h"
#include "cli/RenderCommand.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    // Fonts for the demo's pictures and the parameter tree's timer need JUCE's GUI runtime.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    RenderCommand command (std::cout, std::cerr, juce::File::getCurrentWorkingDirectory(), ProgressBar::stderrIsTerminal());
    return command.run (arguments);
}
