#pragma once
// The multi-selection of the DXF information panel and the crossing points of
// its Shift-click: what the background-drawing layer highlights and the view
// overlays number.

#include <cstdint>
#include <vector>

// One multi-selected polyline.
struct stDxfEditEntry {
    double x, y;              // crossing with the drag line: the label anchor (X northing, Y easting)
    double z;
    double dist;              // from the drag's first point
    int32_t first, last;      // vertex records of the crossed element
    int32_t row;              // row in the height list, 0-based
    uint8_t checked;          // 1 when made
};

struct stDxfCrossPoint {
    double x, y, z;           // X northing, Y easting
};

extern std::vector<stDxfEditEntry> g_DxfEditList;
extern std::vector<stDxfCrossPoint> g_DxfCrossPoints;
