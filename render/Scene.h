#pragma once
// The picture of the main view: which layers to draw into g_RenderTarget and in
// what order, decided by the redraw word, the display switches and the mouse.
//
// Order of a full rebuild: background, map tiles and images, coordinate grid,
// the TIN surface (colouring, shading, edges and points with depth, water), the
// TIN edges, the outline and pick chains, points and labels, text flags, the
// alignment and mesh layers, contours and slope lines, 3D sections and marks,
// and last the background drawing. While a mouse button is held the heavy
// layers are left out; the idle handler repaints in full afterwards.

#include "ElevColorTable.h"

#include "platform/gdi/GdiTypes.h"

#include <cstdint>

// The redraw word g_RedrawFlags (app/StartValues.h).
constexpr int32_t REDRAW_ALL = -1;        // rebuild everything
constexpr int32_t REDRAW_KEEP = 0;        // keep the last picture
constexpr int32_t REDRAW_CHAINS = 0x01;   // the outline and pick chains; the value 1 alone draws only them on top
constexpr int32_t REDRAW_EDGES = 0x04;    // the TIN edges
constexpr int32_t REDRAW_LABELS = 0x08;   // the labels; the value 8 alone draws only them on top
constexpr int32_t REDRAW_LINE_LAYERS = 0x10;  // contours traced on the TIN, slope lines, contour files

// Non-zero: the redraw asked for moves only the view (a wheel notch, a drag of
// the picture) over data that have not changed since the last frame, so the
// frame may use what earlier frames kept of the data. Every other frame draws
// from the data alone and keeps anew. Each frame clears it.
extern int32_t g_RedrawViewMoveOnly;
extern int32_t g_LineLayersDrawn;     // -1: the last rebuild drew the line layers; 0: left out (drag)
extern int32_t g_PointsDrawn3D;       // -1: this rebuild drew the points with depth
extern stTextureDesc g_MainImageTexture;  // the main image as texture while a frame is drawn

class ProgressFeedback;

// The first frame of newly read data, drawn ahead under a progress bar of its
// own, when the scene as it is set up draws the TIN's surface or slope lines:
// what it makes and keeps (the TIN's owner bytes, the frame arrays) the view's
// own frame then finds made. A frame of the view shows no progress.
void PrepareSceneForNewData();
// The frame drawn ahead waits for the view's next full frame, which the reader
// asks for at once; after that frame (or when none came) it lets it go.
bool PreparedFrameKept();
void ForgetPreparedFrame();

// Set while a frame is drawn under progress: its long steps move it from 0 to
// FRAME_PROGRESS_STEPS (thread 0 ticks; first + span * done / total for a step
// that spans span of them). Null for the frames of the view.
extern ProgressFeedback* g_FrameProgress;
constexpr uint64_t FRAME_PROGRESS_STEPS = 100;
constexpr uint64_t FRAME_PROGRESS_OWNERS = 0, FRAME_PROGRESS_OWNERS_SPAN = 40;
constexpr uint64_t FRAME_PROGRESS_POINTS = 40, FRAME_PROGRESS_POINTS_SPAN = 15;
constexpr uint64_t FRAME_PROGRESS_LISTS = 55, FRAME_PROGRESS_LISTS_SPAN = 15;
constexpr uint64_t FRAME_PROGRESS_BANDS = 70, FRAME_PROGRESS_BANDS_SPAN = 30;
void TickFrameProgress(uint64_t first, uint64_t span, int64_t done, int64_t total);

// Draws the scene for the view window hwnd and its device context hdc (either
// may be null). 0 when nothing is loaded (the window is filled white and the
// target with the background colour), else 1.
int DrawScene(HWND hwnd, HDC hdc);
