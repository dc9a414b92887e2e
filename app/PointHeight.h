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

// Takes p into the TIN (first flag 0) unless it has no height, whose
// placeholder 0 would enter the TIN as ground: false, p unchanged, then.
inline bool TakeIntoTin(stRndPoint& p)
{
    if (RndPointWithoutHeight(p)) return false;
    p.flag1 = 0;
    return true;
}

// The points an edit kept without a height where it would have taken them
// into the TIN: how many, and the first.
struct stKeptWithoutHeight {
    int32_t count = 0;
    int32_t example = 0;
    void Note(int32_t k)
    {
        if (count++ == 0) example = k;
    }
};

// The first point of list[1..count] (point numbers of pts) without a height,
// 0 when every one has a height; numbers outside 1..pointCount are passed over.
inline int32_t FirstPointWithoutHeight(const stRndPoint* pts, int32_t pointCount, const int32_t* list, int32_t count)
{
    for (int32_t i = 1; i <= count; ++i)
        if (list[i] >= 1 && list[i] <= pointCount && RndPointWithoutHeight(pts[list[i]])) return list[i];
    return 0;
}

// The paragraph added to an export's closing message when count points
// without a height were left out, because the file has no way to hold a point
// without one; empty when count is 0.
std::string PointsWithoutHeightLeftOutNote(int32_t count);
