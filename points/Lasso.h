#pragma once
// The free-hand loop (lasso) of the region tools over the main view, which
// points lie inside it, and the lasso gesture of the batch-edit mode, which
// marks the points inside and opens the batch point edit.
//
// Inside means inside the loop as drawn on the screen, in plan and in 3D: the
// loop is filled by the non-zero winding rule into a one-bit mask of the
// view's size, the loop's own one-pixel outline counting as outside, and each
// point's projected pixel is looked up in it.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <vector>

constexpr int32_t LASSO_MAX_POINTS = 2000;

extern POINT g_LassoPoints[LASSO_MAX_POINTS];   // the loop's vertices in client pixels, as drawn
extern int32_t g_LassoPointCount;
// 1 free-hand selection, 0 rectangle (the region editors); the batch-edit
// gesture's "still drawing" flag.
extern int32_t g_RegionLassoMode;
// Points the last batch-edit lasso marked.
extern int32_t g_BatchEditPointCount;

// Straight onto the main view's screen (the next repaint takes them away): a
// one-pixel segment in colour, and a rectangle outline that inverts what it
// covers (drawn twice it is gone).
void DrawViewSegment(POINT from, POINT to, COLORREF colour);
void DrawViewNotRect(POINT a, POINT b);

// Appends a vertex; past LASSO_MAX_POINTS each further vertex overwrites the
// last slot (the loop then closes from it back to the first).
void AppendLassoPoint(int x, int y);

// Marks the points inside the loop: bit 0x10 of every point 1..n is cleared,
// then each point inside gets bits 0x12. Points with state bit 0x01 or 0x40
// are left out unless includeAll. n is g_RndCount, or g_VisiblePointCount
// while that limits the points. Returns the number marked; 0 for a loop of
// fewer than 3 vertices or when the mask cannot be made.
int32_t MarkPointsInLasso(bool includeAll);

// The batch-edit mode's mouse: message is WM_LBUTTONDOWN, WM_MOUSEMOVE or
// WM_LBUTTONUP, keyFlags its MK_ flags, point the client position (x in the
// low 32 bits, y in the high 32). A press starts a loop, moves with the button
// draw and record it, and a release after more than 10 pixels of path marks
// the points inside and runs the batch point edit on them. Ctrl or Alt leave
// the event to the view. Returns 1 when it used a press or a finished loop.
int32_t OnRndMassChangeMouse(int32_t message, uint32_t keyFlags, int64_t point);

// Makes the loop's mask: W = (width + 32) rounded down to 32, H = height + 1,
// rows of W / 8 bytes, most significant bit first, 1 inside. False when the
// drawing surface cannot be made. For tests and MarkPointsInLasso.
bool MakeLassoMask(const POINT* loop, int32_t count, int width, int height, std::vector<uint8_t>* mask, int* stride);
