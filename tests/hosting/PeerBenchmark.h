#pragma once

// effervo_host_tests --benchmark-peer [SECONDS]: our built VST3 against a peer saturator (Calf
// Saturator, Debian's calf-plugins, LV2) in one run, taking turns on the same noise, one core.
// Prints each one's real-time factor and the ratio of their CPU times per flavour.
namespace PeerBenchmark
{
bool isRequested (int argc, char** argv);
int run (int argc, char** argv);
} // namespace PeerBenchmark
