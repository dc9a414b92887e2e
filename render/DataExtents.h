#pragma once
// The centre of the data extents: where the view returns when it is reset and
// where tools that point at a place in the data put it.

extern double g_DataCenterX;        // world X (northing) of the data centre
extern double g_DataCenterY;        // world Y (easting)
