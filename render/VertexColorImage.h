#pragma once
// A background image from the colours of the random points: every coloured
// point is plotted into a W x H raster over the plan extent of the colour-named
// points, the gaps are filled by neighbour passes, and the raster becomes the
// main background image placed on that extent.

#include "platform/base/Win32Types.h"

#include <cstdint>

constexpr int VERTEX_IMAGE_DONE = 0;
constexpr int VERTEX_IMAGE_NO_POINTS = 1;   // no "#" points, or their extent is a line
constexpr int VERTEX_IMAGE_NO_MEMORY = 9;   // the old main image stays

constexpr uint32_t VERTEX_IMAGE_PLOTTED = 0x80000000u;   // pixel bit: holds a point's colour

// width, height: pixels of the image; passes: fill passes (0 keeps single
// pixels); simple: non-zero grows each coloured region by one pixel a pass, 0
// blends weighted neighbours; validOnly: points with a non-zero first flag take
// no part; background: 0x00RRGGBB of the empty pixels. Escape held before a pass
// ends the passes (the image so far is installed). progressText, when given,
// shows the stage. threads: 0 for all. Returns VERTEX_IMAGE_ codes.
int PlotVertexColorImage(int32_t width, int32_t height, int32_t passes, int32_t simple, int32_t validOnly,
                         uint32_t background, HWND progressText = nullptr, int threads = 0);

// The fill passes alone over pixels (rows of width, bit VERTEX_IMAGE_PLOTTED on
// plotted pixels) and weights (1 on plotted pixels; null with simple). Each
// pass reads only values from before it. false when a pass's work rows cannot
// be had.
bool FillVertexColorPasses(uint32_t* pixels, float* weights, int32_t width, int32_t height, int32_t passes,
                           bool simple, HWND progressText, int threads);
