#pragma once
// Services of other subsystems that the modes and their commands call and that
// are not written yet. Each does what the service does while its subsystem
// holds nothing (no cross-section window, no text flag, no sibling program), so
// the modes run complete without them.
// The work that builds a service moves it to its subsystem and removes it here.

#include "platform/afx/Afx.h"

#include <cstdint>

// Cross sections: makes the station nearest (x, y) the section of the open
// cross-section window and repaints it.
void SelectOudanSectionAtClick(int x, int y);
// Sections: non-zero (the user told) while a section sibling program runs.
int CheckSectionSiblingRunning();
// Text flags: selects the flag nearest the click (g_TextFlagPick) and repaints.
void PickTextFlagAt(UINT flags, CPoint point);
// Text flags: the file linked to flag index (1-based); "" when none.
const char* TextFlagLinkedFile(int32_t index);

// Background-DXF snaps of the point tools (client pixels sx, sy). Each returns
// 0 (outputs 0) while the drawing holds no vertex, which is always the case
// until the DXF reader exists.
// The record nearest the pixel within 4800 squared pixels, its X, Y and pixel.
int32_t SnapToDxfVertex(int sx, int sy, double* X, double* Y, int* px, int* py);
// The nearest point on a segment: X, Y, Z and its pixel; the index of the
// segment's second record.
int32_t SnapToDxfLine(int sx, int sy, double* X, double* Y, double* Z, int* px, int* py);
// The segment near the pixel that the line through records i1 and i2 crosses:
// the index of its second record.
int32_t SnapToDxfCrossing(int sx, int sy, int32_t i1, int32_t i2);
// The crossing of two drawing segments nearest the pixel: 1 with X, Y and the
// two segments' elevations there.
int32_t SnapToDxfIntersection(POINT at, double* XY, double* Z12);

// Breaklines: whether the breakline window is making breaklines (its busy flag),
// and its buttons enabled by the chain picked so far (tin/BreakLineDlg.cpp).
bool BreakLineWindowBusy();
void UpdateBreakLineButtons();
