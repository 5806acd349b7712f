/*
 * Builds the engine's member definitions once, for the FastParts parts.
 */
#include "dsp/SaturationEngineDefinitions.h"

template class BasicSaturationEngine<FastParts>;
