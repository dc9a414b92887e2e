#pragma once
// Records of the background-DXF store and its georeference. The moveable vertex
// and block stores themselves are in app/DataStore.h.

#include "platform/base/Win32Types.h"

#include <cstdint>

constexpr int DXF_VERTEX_BYTES = 112;
constexpr int DXF_TEXT_BYTES = 36;
constexpr int DXF_LAYER_NAME_BYTES = 128;
constexpr int DXF_CONTROL_POINTS = 4;

// kind of a stDxfVertex.
constexpr uint8_t DXF_KIND_FIRST = 0;           // starts an element
constexpr uint8_t DXF_KIND_CONTINUE = 1;        // segment from the previous record
constexpr uint8_t DXF_KIND_POINT = 2;
constexpr uint8_t DXF_KIND_TEXT = 3;
constexpr uint8_t DXF_KIND_BLOCK_END = 254;     // block store only
constexpr uint8_t DXF_KIND_BLOCK_HEAD = 255;

struct stDxfVertex {
    uint8_t kind;
    uint8_t selected;
    double X, Y, Z;           // survey position after the georeference
    double textHeight;
    double textAngle;         // degrees
    double origX, origY;      // position as read
    int32_t colour;           // DXF colour number; negative on a hidden layer
    int32_t layer;            // number of the layer
    char text[DXF_TEXT_BYTES];
};
static_assert(sizeof(stDxfVertex) == DXF_VERTEX_BYTES);

struct stDxfLayer {
    char name[DXF_LAYER_NAME_BYTES];
    int32_t number;
    int32_t colour;           // negative when the layer is switched off
};
static_assert(sizeof(stDxfLayer) == 136);

// The georeference of the background drawing. Pairs marked (Y, X) hold the easting
// first; control point k is index k - 1.
struct stDxfGeoref {
    double currentY, currentX;
    double survey[DXF_CONTROL_POINTS][2];    // (Y, X)
    double picked[DXF_CONTROL_POINTS][2];    // (Y, X)
    double drawing[DXF_CONTROL_POINTS][2];   // (x, y) of the drawing
    double a, b;              // similarity coefficients (identity 1, 0)
    double tx, ty;
    double rotationDeg;
    double scale;
    int32_t clickX, clickY;
    int32_t pointFlag[DXF_CONTROL_POINTS];   // 0 unset, 1 set; point 1: 1 similarity, 2 corner form
    int32_t activePoint;
    int32_t inForce;          // 1 while a georeference applies
    int32_t dxfLoaded;        // 1 once a DXF file has been read into the store
    int32_t projective;       // -1 while the corner form applies
    double corners[DXF_CONTROL_POINTS][2];   // (Y, X) of NW, NE, SW, SE
};

extern stDxfGeoref g_DxfGeoref;

constexpr int DXF_PICK_TEXT_BYTES = 32;

// What the DXF tools picked last: the position shown, the click, the record and
// the range of records drawn highlighted (the offset point tool highlights the
// vertex or segment it snapped to here).
struct stDxfPickState {
    double x, y, z;           // coordinates shown for the last pick (X northing)
    double spare;             // used by the vector tools
    char text[DXF_PICK_TEXT_BYTES];
    int32_t clickX, clickY;   // screen position of the last click; first point of a drag
    int32_t dragX, dragY;     // second point of a drag
    int32_t record;           // picked record (1-based), 0 none
    int32_t first, last;      // selected range, 0 none
    int32_t spare2;
    int32_t searchOnLine;     // 1 "線上点", 0 "端点"
    int32_t spare3[2];
    uint8_t selectAll;
    int32_t multiSelColor;    // COLORREF of checked multi-selected polylines
};

extern stDxfPickState g_DxfPick;
extern int32_t g_ShowBackDxf;   // non-zero: the background drawing is shown
extern int32_t g_DxfElementCount;  // elements of the background drawing

// Index of the first record of the most recent file read; its path (the
// vector file name too) and the spline density of the read options.
extern int32_t g_DxfFirstOfFile;
extern char g_DxfFilePath[MAX_PATH];
extern char g_VectorFileName[MAX_PATH];
extern int32_t g_DxfSplineDensity;
