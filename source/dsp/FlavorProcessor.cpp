/*
 * Compiles the processor once, with the plug-in's FastParts.
 */
#include "dsp/FlavorProcessorDefinitions.h"

template class BasicFlavorProcessor<FastParts>;
