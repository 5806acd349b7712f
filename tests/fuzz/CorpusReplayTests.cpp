#include "StateFuzzHarness.h"

#include <gtest/gtest.h>

// Every file of the fuzz corpus (the seeds and each input a fuzz run ever found at fault) goes
// through the fuzz target's checks in the ordinary suite.
TEST (StateCorpus, EveryInputLoadsProcessesAndSavesCleanly)
{
    const juce::File corpus (EFFERVO_STATE_CORPUS);
    const auto files = corpus.findChildFiles (juce::File::findFiles, false);
    ASSERT_GE (files.size(), 20) << corpus.getFullPathName();

    StateFuzzHarness harness;
    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data)) << file.getFileName();
        EXPECT_EQ (harness.run (static_cast<const uint8_t*> (data.getData()), data.getSize()), "")
            << file.getFileName();
    }
}
