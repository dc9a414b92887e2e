#pragma once
// Cursors of the programs by resource id, drawn procedurally until artwork
// exists: a crosshair with the hot spot in its middle and, at its lower right,
// a small badge whose shape and colour tell the tools apart (a magnifier for
// the zoom, a ring for holes, a triangle for the TIN, ...). Every id gets a
// picture of its own; ids without a badge of their own get a pattern of dots.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <vector>

constexpr int PROGRAM_CURSOR_SIZE = 32;

// Pixels (0xAARRGGBB, row by row, PROGRAM_CURSOR_SIZE square; alpha 0 is
// transparent) and the hot spot of cursor id.
void RenderProgramCursor(UINT id, std::vector<uint32_t>* argb, POINT* hotSpot);
