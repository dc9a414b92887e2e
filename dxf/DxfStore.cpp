// The georeference of the background drawing.

#include "DxfStore.h"

stDxfGeoref g_DxfGeoref;
