#include "render/DataExtents.h"

double g_DataCenterX = 0.0;
double g_DataCenterY = 0.0;
