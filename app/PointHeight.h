#pragma once
// Whether a stored point holds a height, the note of an export that left out
// points without one, the line naming such a point, and new points made
// without one.

#include "app/DataStore.h"

#include <cmath>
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

// "点 k (name) には標高がありません。": the first line of a message that
// refuses the document's point k for having no height (a point without a
// name is named by its number alone).
std::string NoHeightAtPointText(int32_t k);

// Why new points cannot take a height by difference or gradient from point k,
// which has none: the line of NoHeightAtPointText after `role` ("基準" names
// it a base point), then the rules to choose instead (`instead`, as the
// dialog names them).
std::string NoHeightToBuildOnText(const char* role, int32_t k, const char* instead);

// A new point takes the height z and the first flag `flag1`; with no height
// (z NaN: the rule that makes it found none) it is stored as a point without
// one, Z 0 and kept out of the TIN. True when it got a height.
inline bool SetNewPointHeight(stRndPoint& p, double z, int16_t flag1)
{
    const bool has = !std::isnan(z);
    p.Z = has ? z : 0.0;
    p.flag1 = has ? flag1 : int16_t{1};
    return has;
}

// The line put before the question that keeps new points, when count of them
// were made without a height because the TIN gave none; empty when count is 0.
std::string MadeWithoutHeightNote(int32_t count);
