/*
 * Both settings start at zero, so every point is in play.
 */
#include "points/VisiblePoints.h"

int32_t g_VisiblePointCount = 0;
int32_t g_HideInvalidPoints = 0;
