#pragma once
// The national survey authority's basic-item XML (contours, coast lines,
// boundaries, roads, railways, water lines, buildings, control and elevation
// points, each feature with its GML positions in latitude/longitude) and its
// DEM grids, read line by line as text into the background vector store: lines
// become polylines and points labelled text records, on the layer and colour
// of their feature class, in plane coordinates of g_PlaneZone on the datum of
// g_DatumChoice. DEM values become labelled points at their cell centres.

#include "xml/MapStore.h"

#include <cstdint>

// Feature classes in the order of the options dialog.
enum GsiFeatureClass {
    GSI_MAIN_CONTOUR, GSI_INDEX_CONTOUR, GSI_COAST, GSI_BOUNDARY, GSI_CONTROL_POINT,
    GSI_ROAD_EDGE, GSI_RAILWAY, GSI_ELEVATION_POINT, GSI_WATER_LINE, GSI_BUILDING,
};

// An elevation on a multiple of 50 m (within 1e-6 of a whole multiple) is an index contour.
bool IsIndexContour(double elevation);

constexpr int32_t GSI_READ = 0;
constexpr int32_t GSI_SCAN = 1;

// scan: only sets g_PlaneZone from the first position (or the south-west corner
// of a grid). Otherwise reads the file into the store; before the first file of
// a batch (fileIndex 0) it asks whether to discard the drawing held. 0 when
// read (or scanned); -1 when the file cannot be opened (no message), cannot be
// read whole or the store could not grow (both reported; this file's records
// are taken away, earlier files' stay). A file without a position is reported.
int ImportGsiXml(int32_t scan, const char* path, int32_t fileIndex, const stMapClassStyle& style);
