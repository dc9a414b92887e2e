/*
 * Defines the main-point table, zero-filled, with a count of 0.
 */
#include "MainPoints.h"

stMainPoint g_MainPoints[MAIN_POINT_LIMIT + 1];
int32_t g_MainPointCount = 0;
