/*
 * Defines the shared current contour level, which starts at zero.
 */
#include "contour/ContourProgress.h"

double g_ContourCurrentLevel = 0.0;
