#pragma once
// The interactive marks drawn with GDI over the copied picture of the main
// view: picked points, the point-list selection, the mesh node under edit, the
// selected IP and station, the current cross section, the mesh frame and
// calculation area, the drawing-placement control points, the numbers of the
// picked drawing elements, and the quick-section or tower line.

#include "platform/base/Win32Types.h"

// view: the main view (its client rectangle bounds the frame handles; null
// takes g_ViewWidth x g_ViewHeight). dc: the paint device context, whose brush,
// font and text colours the marks and numbers use. Sets g_ViewProj up in screen
// mode.
void DrawViewOverlays(HWND view, HDC dc);
