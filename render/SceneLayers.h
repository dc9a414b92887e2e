#pragma once
// Layers of the scene that live apart from the scene's own drawing: background
// images and map tiles, texts lying on the ground, the layers over the surface.

#include "platform/base/Win32Types.h"

#include <cstdint>

struct stBackImage;

// ---- Background images and map tiles --------------------------------------------------
void DrawMapTiles(int mode);
void DrawMapTileGrid();
void DrawBackgroundImages();
// 3D only: the main image draped as a textured grid.
void DrawBackgroundImage3D(HGLOBAL bits, const stBackImage* image);

// ---- Texts lying on the ground ------------------------------------------------------------
// Plan view; angle in degrees from the easting axis; align: the part of the text
// before the anchor (0 starts there, 0.5 centres). 0 when the text ends.
int DrawWorldText(const char* text, uint32_t color, double easting, double northing, double height, double spacing,
                  double angleDeg, double align);
void DrawWorldText3D(const char* text, uint32_t color, double easting, double northing, double elevation,
                     double height, double spacing, double angleDeg);

// ---- Layers over the surface ----------------------------------------------------------------
void DrawCoordinateGrid(int elevationLabels);
// Points one by one with their names and elevations; labelsOnly when the depth
// pass drew the points and left their visibility in the clip-code bytes.
void DrawPointsAndLabels(int labelsOnly);
// 3D depth pass of the text flags: non-zero when it decided their visibility.
int DrawTextFlags3D();
void DrawTextFlags(int visibilityKnown);       // render/TextFlagLayer.cpp
// Copies the text drawn on dc (whose bitmap's pixels are bits, 1024 pixels a
// row) into the render target with its bottom row on y, at least 14 pixels
// high, in color. 0.
int BlitTextToFrame(HDC dc, const char* text, int x, int y, int height, uint32_t color, int length,
                    const uint32_t* bits);
int DrawAlignmentLayer(uint8_t dragging);
void DrawMeshLayer();                 // render/MeshLayer.cpp
// owners: one byte per TIN line, lines with 0 skipped; null takes every line.
void DrawSlopeArrows(const uint8_t* owners);     // render/SlopeArrows.cpp
// Label of a slope s (tangent): percent with flag 0x04 (and "%" with 0x08),
// else degrees; digits 0..6 decimals. out holds FORMAT_DECIMAL_MAX_BYTES + 2.
void FormatSlopeLabel(double s, uint32_t flags, int digits, char* out);
int DrawContourFileLines();
// render/ViewMarkLayers.cpp: the computed cross sections as 3D lines with
// their centre line and, with IP names shown, their names (3D view only); the
// orientation symbol in the lower-left corner; the 13 x 13 mark of the fixed
// rotation centre, or in 3D of the view centre.
void DrawSections3D();
void DrawOrientationGizmo();
void DrawViewMarks();
// A label at a 3D point, at least 6 pixels high, left of it by 4 pixels a byte.
void DrawSectionLabel3D(double X, double Y, double Z, const char* text, uint32_t color);
// One world segment clipped, projected in 3D and drawn into the target.
void DrawSegment3D(uint32_t color, double X1, double Y1, double Z1, double X2, double Y2, double Z2);
void DrawBackgroundDxf();
