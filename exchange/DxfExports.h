#pragma once
// DXF files made from the document's data through the DXF writer: the vector
// store (background drawing, traced and created vectors) as entities, and the
// 3D DXF export of the TIN, the contour lines and the outline, and the TIN's
// triangles of a slope range.

#include "platform/base/Win32Types.h"

#include <cstdint>

struct stDxfVertex;
struct stRndPoint;

// ---- Vector store ---------------------------------------------------------------

// Writes records 1..count of a 1-based vertex array as an ENTITIES-only DXF:
// elements of three or more vertices as POLYLINE/VERTEX/SEQEND (3D with
// elevations), two-vertex elements as one LINE, points as POINT, non-empty texts
// as TEXT, each on its layer (by name where the layer list has one) in its colour
// (absolute value). Without elevations every Z is 0; with centimetre rounding
// each coordinate is rounded half away from zero to 0.01. When the georeference
// applies, text heights are scaled by it and its rotation is taken off the text
// angles. Afterwards the georeference file "<base>.DXI" beside the output is
// deleted: the new file is already in survey coordinates. The records are only
// read. Returns 0 when written, -1 when the file could not be created or written
// (nothing is left of it and the ".DXI" file stays).
int WriteVectorVerticesDxf(const char* path, int32_t withZ, uint8_t roundCm, const stDxfVertex* vertices,
                           int32_t count);
// The same for the document's store g_DxfVertices.
int WriteVectorDataDxf(const char* path, int32_t withZ, uint8_t roundCm);

// ---- 3D DXF export --------------------------------------------------------------

// The export settings, in the order of the table the export dialog edits. The
// sixteen layer and colour numbers are kept in "TERRAVA.DXP".
struct stDxfExportSettings {
    int32_t contoursOn = 1;
    int32_t tinOn = 1;
    int32_t tinAsFace = 1;            // 0 LINE per TIN line, 1 3DFACE per triangle
    int32_t mainContourLayer = 1, mainContourColour = 1;
    int32_t indexContourLayer = 2, indexContourColour = 2;
    int32_t existingLayer = 3, existingColour = 3;
    int32_t planLayer = 4, planColour = 4;
    int32_t slopeLayer = 5, slopeColour = 5;
    int32_t waterLayer = 6, waterColour = 6;
    int32_t buildingLayer = 7, buildingColour = 7;
    int32_t outlineOn = 1;
    int32_t outlineLayer = 8, outlineColour = 8;
};
constexpr int DXF_SETTINGS_STORED = 16;
// The stored numbers in file order (layer and colour of main, index, existing,
// plan, slope, water, building, outline).
int32_t* DxfStoredSetting(stDxfExportSettings& s, int line);

extern stDxfExportSettings g_DxfExportSettings;
constexpr int32_t DXF_CONTOUR_LINE = 0, DXF_CONTOUR_POLYLINE = 1, DXF_CONTOUR_LWPOLYLINE = 2;
extern int32_t g_DxfContourEntity;
extern int32_t g_DxfDrawingCoords;     // 1: coordinates shifted to the drawing origin
extern int32_t g_Dxf2D;                // 1: every elevation written as 0
extern int32_t g_DxfLayerPerLevel;     // 1: one contour layer per elevation
extern int32_t g_DxfLevelInMm;         // unit of those layer numbers: 0 m, 1 mm
extern char g_DxfOutPath[MAX_PATH];

// Name kinds of the special point names ("_C", "_F", "_N", "_W", "_H"); any
// other name is existing ground.
constexpr int NAME_KIND_GROUND = 0, NAME_KIND_ROAD_CENTRE = 1, NAME_KIND_ROAD = 2, NAME_KIND_SLOPE = 3,
              NAME_KIND_WATER = 4, NAME_KIND_STRUCTURE = 5;
int PointNameKind(const char* name);
// Layer and colour of a TIN triangle from its corners' name kinds.
void TriangleLayer(const stDxfExportSettings& s, int k1, int k2, int k3, int32_t* layer, int32_t* colour);
// Layer of a contour polyline of the given level when each level has its layer.
int32_t LevelLayer(double level, bool inMm);

constexpr int DXF_EXPORT_WRITTEN = 0;
constexpr int DXF_EXPORT_FAILED = -1;
// Writes g_DxfOutPath from the settings and the document's points, TIN, outline
// and contour work file. Returns 0 when written, -1 when nothing was selected or
// the file could not be created or written (no file is left then). When the
// contour work file cannot be read, the TIN and the outline are still written
// and *contoursLeftOut is set (null allowed); with nothing else to write the
// result is -1.
int WriteTinContourDxf(bool* contoursLeftOut = nullptr);

// ---- Triangles of a slope range -------------------------------------------------

// Slope in degrees of the TIN triangle P1 (start), P2 (end), P3 (right apex) of
// its owning line. The normal n = (P3 - P1) x (P2 - P1) points up for a triangle
// as the TIN keeps it (apex on the side s < 0 of the line). A level triangle
// (nx^2 + ny^2 at most 1e-8) has slope 0, an upright one 90. False when the
// normal points down (nz < 0): such a triangle faces down and has no slope here.
bool TriangleSlopeDegrees(const stRndPoint& p1, const stRndPoint& p2, const stRndPoint& p3, double* degrees);

constexpr int SLOPE_DXF_WRITTEN = 0;
constexpr int SLOPE_DXF_NOT_WRITTEN = -1;   // the file could not be created or written: no file
constexpr int SLOPE_DXF_NO_MEMORY = -2;     // no work memory for the triangle owners: no file
// Writes every triangle of the document's TIN whose slope lies in [minDeg,
// maxDeg), as the map's slope classes take it (maxDeg itself too when it is 90
// or equals minDeg), as a 3DFACE (P1, P2, P3 and P1 again) in the colour and on
// the layer given, into an ENTITIES-only DXF. A triangle facing down is never written;
// minDeg > maxDeg gives a file without faces.
int WriteSlopeTrianglesDxf(const char* path, double minDeg, double maxDeg, int32_t layer, int32_t colour);
