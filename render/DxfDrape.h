#pragma once
// Heights of the background DXF from the TIN: every vertex of the drawing gets
// the elevation of the TIN under it, so that the drawing lies on the terrain in
// the 3D view and is exported with heights.

#include "platform/base/Win32Types.h"

#include <cstdint>

struct stDxfVertex;
struct stRndPoint;
struct stTriLine;

// Sets the elevation of vertices[1..count] from the TIN lines[1..lineCount] over
// points[1..pointCount]; vertices off the TIN keep their own elevation. step,
// when given, is called after each vertex with its number (false stops).
// Returns the vertices draped; -1 when the search grid cannot be built.
int32_t DrapeVerticesOnTin(stDxfVertex* vertices, int32_t count, const stRndPoint* points, int32_t pointCount,
                           const stTriLine* lines, int32_t lineCount, bool (*step)(void*, int32_t) = nullptr,
                           void* context = nullptr);

// The command: drapes g_DxfVertices on the current TIN with a status-bar
// progress bar (the main frame disabled, commands waiting until the end) and
// puts "完了" into status (may be null). Nothing without three TIN lines;
// without memory for the search grid, the shortage is told and status stays.
void DrapeDxfOnTin(HWND status);
