// The georeference of the background drawing.

#include "DxfStore.h"

// Defines the drawing's shared state, zeroed at start except the multi-selection colour and a
// spline density of 40.
stDxfGeoref g_DxfGeoref;
stDxfPickState g_DxfPick{0, 0, 0, 0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, 0, 0x009314FF};
int32_t g_ShowBackDxf = 0;
int32_t g_DxfElementCount = 0;
int32_t g_DxfFirstOfFile = 0;
char g_DxfFilePath[MAX_PATH] = {};
char g_VectorFileName[MAX_PATH] = {};
int32_t g_DxfSplineDensity = 40;
