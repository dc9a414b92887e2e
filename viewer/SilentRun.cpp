/*
 * Defines the one shared instance of the flag, zero at start.
 */
#include "viewer/SilentRun.h"

int32_t g_SilentRun = 0;
