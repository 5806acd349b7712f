#include "HostedRender.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Hosted plug-ins expect a message thread: this program's main thread is it.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (HostedRender::isRequested (argc, argv))
        return HostedRender::run (argc, argv);

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
