#pragma once

// Every difference between the JUCE 7 and JUCE 8 APIs that this plug-in meets lives here, so the
// rest of the code is written once against the JUCE 8 names.

#include <juce_core/juce_core.h>

#if JUCE_MAJOR_VERSION < 7
 #error "Effervo needs JUCE 7.0.5 or later"
#endif
