// The georeference of the background drawing.

#include "DxfStore.h"

stDxfGeoref g_DxfGeoref;
int32_t g_ShowBackDxf = 0;
int32_t g_DxfElementCount = 0;
