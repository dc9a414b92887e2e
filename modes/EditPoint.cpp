/*
 * Defines the one shared instance, value-initialised at program start.
 */
#include "modes/EditPoint.h"

stRndPoint g_EditPoint{};
