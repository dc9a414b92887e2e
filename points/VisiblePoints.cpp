#include "points/VisiblePoints.h"

int32_t g_VisiblePointCount = 0;
