#pragma once
// Icons of the programs by resource id, drawn procedurally until artwork
// exists: a rounded tile whose colour and inner mark follow from the id, so
// that different commands look different. Any size; a disabled variant greys
// the tile.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <vector>

// Pixels (0x00RRGGBB) and mask (true = transparent) of icon id at size x size.
void RenderProgramIcon(UINT id, int size, bool disabled, std::vector<uint32_t>* pixels, std::vector<bool>* mask);
// Lets the drawing layer find icons (DrawState with DST_ICON); done on first use
// of LoadIcon or LoadImage.
void InstallIconLookup();
