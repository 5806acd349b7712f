#include "StateFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

// libFuzzer entry: one saved state per call, on a processor kept between calls as a host keeps
// its instance.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static StateFuzzHarness harness;

    if (const auto failure = harness.run (data, size); ! failure.empty())
    {
        std::fprintf (stderr, "state fuzzer: %s\n", failure.c_str());
        std::abort();
    }

    return 0;
}
