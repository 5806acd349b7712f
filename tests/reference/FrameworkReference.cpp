// The flavour stage and the saturation engine built on the framework's parts: the reference the
// tests and the benchmark hold the fast parts against. Never part of the plug-in.
#include "reference/FrameworkParts.h"

#include "dsp/FlavorProcessorDefinitions.h"
#include "dsp/SaturationEngineDefinitions.h"

template class BasicSaturationEngine<FrameworkParts>;
template class BasicFlavorProcessor<FrameworkParts>;
