#pragma once

// Every member of BasicFlavorProcessor, for a file that instantiates it with its parts.
#include "dsp/FlavorProcessorCommon.h"

#include "dsp/FlavorCherry.h"
#include "dsp/FlavorCola.h"
#include "dsp/FlavorGrape.h"
#include "dsp/FlavorLemonLime.h"
#include "dsp/FlavorOrangeCream.h"
