#pragma once
// Small drawing steps the line and label layers share: a world segment clipped,
// projected and drawn into g_RenderTarget, a world point's pixel and marker
// size, and the number labels of the stroke font. All follow g_ViewProj as the
// layer set it up (screen mode), plan or 3D by its is3D.

#include <cstdint>

struct stViewProj;

// Clips, projects and draws (X1, Y1, Z1)-(X2, Y2, Z2); the plan view ignores
// the elevations. False when nothing of it is visible.
bool DrawWorldSegment(const stViewProj* vp, double X1, double Y1, double Z1, double X2, double Y2, double Z2,
                      uint32_t color);

// Screen pixel and marker size of a world point: the perspective size in 3D,
// the projection's markerSize in the plan view. False when the point is
// outside the clip rectangle or not in front of the eye.
bool ProjectWorldPoint(const stViewProj* vp, double X, double Y, double Z, int* x, int* y, int* size);

// A value with 3 decimals as a single-byte stroke label of height s and width
// 3s/4, centred across the screen pixel (x, y) and raised by dy pixels (y up);
// nothing when s <= 4.
void DrawValueLabel(const stViewProj* vp, double value, int x, int y, int s, int dy, uint32_t color);

// Palette entry of a station by its kind: interval stations 43, plus stations
// 45, main points and the rest 44.
int StationColorEntry(int32_t kind);
