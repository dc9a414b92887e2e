#pragma once
// The overview map: the whole data set in plan with the part the main view
// shows drawn as a frame, and the steering of the main view from a click or a
// dragged rectangle in it.

#include "platform/base/Win32Types.h"

extern double g_OverviewScale;   // pixels per metre of the last overview paint

// Paints the overview into hdc (the client area of hwnd): white without points;
// else TIN lines, points, stations and IPs whose ends lie inside, and the main
// view's frame.
void DrawOverviewMap(HWND hwnd, HDC hdc);
// Moves the main view's centre to the middle of the overview rectangle (l, t, r,
// b) of a client of width x height pixels; a rectangle whose larger side
// exceeds 2 pixels also sets the scale so that this side fills the main view's
// larger side. Returns -1.
int CenterViewFromOverview(const RECT* rect, int width, int height);
