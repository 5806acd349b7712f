#pragma once

#include <juce_core/juce_core.h>

// A second job for the host test program: run a WAV file through a hosted bundle the way
// effervo-render runs it through the processor, so the two outputs can be compared.
//
//   effervo_host_tests --render vst3|lv2|clap INPUT.wav OUTPUT.wav --block-size N --priming-samples N
//                      --tail-samples N [--<parameterID> <plain value>]...
//
// After loading, the parameters are set through the host interface, the given number of
// silent blocks is processed, and the input follows block by block; the reported latency is
// removed from the start and the tail rendered (given, because an LV2 host is not told the
// plug-in's tail). The output is a 32-bit float WAV.
namespace HostedRender
{
bool isRequested (int argc, char** argv);
int run (int argc, char** argv);
} // namespace HostedRender
