#include "HostedRender.h"
#include "PeerBenchmark.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// lilv keeps what it allocates when JUCE's LV2 host sets its path and loads the bundles a
// second time: not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:lilv_world_set_option\nleak:lilv_world_load_plugin_classes\n";
}
#endif

// Hosted plug-ins expect a message thread: this program's main thread is it.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (HostedRender::isRequested (argc, argv))
        return HostedRender::run (argc, argv);

    if (PeerBenchmark::isRequested (argc, argv))
        return PeerBenchmark::run (argc, argv);

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
