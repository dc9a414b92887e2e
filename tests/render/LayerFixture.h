#pragma once
// Small scenes for the layer tests: a plan view of scale 1 on the origin over
// a target filled with a colour no layer uses, and pixel searches that say
// where a layer drew a given colour.

#include "render/RenderTarget.h"
#include "render/ViewProjection.h"

#include <cstdint>

constexpr int LAYER_W = 320, LAYER_H = 240;
constexpr uint32_t LAYER_EMPTY = 0x00ABCDEF;

// Scene state reset, the target made and filled, the plan view set.
void ResetLayerScene();
void FillLayerTarget();
// Plan view centred on (X, Y) at scale pixels per metre.
void LayerPlanView(double X, double Y, double scale);

// Perspective view on (0, 0) at the elevation angle, looking at elevation 0,
// with the main projection set up in screen mode.
void LayerView3D(double elevation);

uint32_t LayerPixel(int x, int y);
uint32_t PalColor(int entry);
// Plan pixel of (X, Y) under the plan view of LayerPlanView.
POINT LayerPlanPixel(double X, double Y);
// Pixel of a world point in the current view (plan or 3D) through a
// screen-mode copy of the projection; false when it does not project.
bool LayerViewPixel(double X, double Y, double Z, POINT* p);
// True when color appears within radius pixels of (x, y).
bool ColorNear(int x, int y, uint32_t color, int radius = 1);
// Pixels of color in the whole target, and their bounding box.
int CountColor(uint32_t color, RECT* box = nullptr);
// True when color lies within a pixel of the points 0.3, 0.5 and 0.7 along
// (X1, Y1)-(X2, Y2) in the plan view.
bool SegmentHasColor(double X1, double Y1, double X2, double Y2, uint32_t color);
