#pragma once

#include "../MessageThreadEnvironment.h"
#include "../ProcessorHost.h"
