#pragma once
// Point edits of the current station (g_OdnCurrent) of the cross-section block,
// the room they need.
//
// A station needs one more continuation record as soon as 256 (extra records +
// 1) < max(left count, right count) + 2: ReserveOdnRows gives every such
// station one, moving the later stations one record on. An insertion that still
// finds no room is refused; no other station's rows are ever written.

#include <cstdint>

struct stOdnPoint;

// Room rule of one station.
inline bool OdnStationNeedsRoom(int32_t left, int32_t right, int32_t extra)
{
    const int32_t most = left > right ? left : right;
    return 256LL * (extra + 1) < static_cast<int64_t>(most) + 2;
}

// Gives every station that breaks the room rule one more continuation record.
// false when the block could not grow (the stations stay as they were).
bool ReserveOdnRows();
bool ReserveOdnSftRows();

// Selected point -n (offset <= 0) or +n (offset >= 0) takes the offset, height
// and the plan position on its side; names stay. Extents recomputed.
void MoveOdnPoint(double offset, double height);
// The edit row's offset and height into the selected point (its name and named
// flag stay), or into the ground height for the centre. Extents recomputed. A
// centre row without a height (NaN: a centre without ground, nothing typed)
// changes nothing.
void ApplyOdnEditRow(const stOdnPoint& edit);
// The current station's centre: its height and the flag that says whether
// that height is ground. Taken before an edit of the centre, put back when the
// edit is cancelled (ApplyOdnEditRow cannot take a centre back to no ground).
struct stOdnCentre {
    double groundHeight = 0.0;
    int32_t centreFlag = 0;
};
// False without a current station.
bool GetOdnCentre(stOdnCentre* centre);
// The current station's centre as centre holds it. Extents recomputed.
void RestoreOdnCentre(const stOdnCentre& centre);
// A new point on the side of its offset (>= 0 right): at its place by offset
// when the side is in order, else next to the nearest point, before or after
// it by the side's local direction. +row / -row, 0 when nothing was inserted.
int32_t InsertOdnPoint(double offset, double height);
// The selected point removed, the rows after it moved down; the picked row of
// its side clamped to the new count.
void DeleteOdnPoint();
// Every point strictly inside the rectangle removed from both sides.
void DeleteOdnPointsInRect(double offsetLow, double heightLow, double offsetHigh, double heightHigh);

// The shift-section block's edits: offsets and heights only.
void MoveOdnSftPoint(double offset, double height);
int32_t InsertOdnSftPoint(double offset, double height);
void DeleteOdnSftPoint();
