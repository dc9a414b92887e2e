#pragma once
// Whether a stored point holds a height, and the note of an export that left
// out points without one.

#include "app/DataStore.h"

#include <cstdint>
#include <string>

// A point read without a height (a blank Z, a position without elevation) is
// stored at Z 0 with the first flag, as a point kept out of the TIN is; its
// Z is no height to show or write. A kept-out point measured at exactly 0
// looks the same and is taken so too: written without Z it reads back as it
// was (Z 0, out of the TIN).
inline bool RndPointWithoutHeight(const stRndPoint& p) { return p.flag1 != 0 && p.Z == 0; }

// The paragraph added to an export's closing message when count points
// without a height were left out, because the file has no way to hold a point
// without one; empty when count is 0.
std::string PointsWithoutHeightLeftOutNote(int32_t count);
