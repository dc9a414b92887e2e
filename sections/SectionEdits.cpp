/*
 * Edits points of the current station in place, in the global blocks of the cross sections and of
 * their shift copy. One set of templates serves both kinds of station, with BlockOf supplying the
 * block, its counters and the row access; the exported functions pick the kind and report
 * cross-section edits through SectionsChanged. An insertion runs Reserve first, because that may
 * move stations to other records, and only then locks the block and looks up the current station.
 * Rows count from 1 on each side, and a selection is -row on the left, +row on the right and 0 for
 * the centre.
 */
#include "sections/SectionEdits.h"

#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "sections/SectionRecords.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Added on top of the records needed now, so that the block need not grow again at each further
// insertion.
constexpr int32_t RESERVE_SPARE_RECORDS = 100;

// The block, its counters and layout for one kind of station record.
template <class S>
struct BlockOf;
// Both specialisations offer the same names, so Reserve, Move, Insert and Delete compile for
// either kind. The counters are returned by reference because Reserve writes the capacity and the
// extra records through them.
template <>
struct BlockOf<stOdnStation> {
    static HGLOBAL& Mem() { return g_OdnBlockMem; }
    static int32_t& Capacity() { return g_OdnCapacity; }
    static int32_t& Count() { return g_OdnCount; }
    static int32_t& Extra() { return g_OdnExtraRecords; }
    static constexpr size_t RECORD = ODN_RECORD_BYTES;
    static int Resize() { return ResizeOdnBlocks(); }
    static stOdnStation* Get(void* block, int32_t n) { return GetOdnRecord(block, n); }
    static stOdnPoint* Row(stOdnStation* s, int32_t r) { return OdnRow(s, r); }
    static int32_t Held(const stOdnStation* s, int32_t n) { return OdnRowsHeld(s, n); }
    static void Extents() { CalcOdnExtents(); }
};
template <>
struct BlockOf<stOdnSftStation> {
    static HGLOBAL& Mem() { return g_OdnSftBlockMem; }
    static int32_t& Capacity() { return g_OdnSftCapacity; }
    static int32_t& Count() { return g_OdnSftCount; }
    static int32_t& Extra() { return g_OdnSftExtra; }
    static constexpr size_t RECORD = ODN_SFT_RECORD_BYTES;
    static int Resize() { return ResizeOdnSftBlocks(); }
    static stOdnSftStation* Get(void* block, int32_t n) { return GetOdnSftRecord(block, n); }
    static stOdnSftPoint* Row(stOdnSftStation* s, int32_t r) { return OdnSftRow(s, r); }
    static int32_t Held(const stOdnSftStation* s, int32_t n)
    {
        return OdnSftRowsHeld(s, n);
    }
    static void Extents() { CalcOdnSftExtents(); }
};

// Works in two passes: the first notes where each station starts and whether it breaks the room
// rule, the second opens the gaps. With 254 points on its fuller side a station fits one record
// (256 is not below 256); with 255 it needs a second (256 < 257). One call adds at most one record
// to a station.
template <class S>
bool Reserve()
{
    using B = BlockOf<S>;
    // Kept as record numbers, not pointers, so that they still hold after Resize, when the block
    // may lie elsewhere.
    std::vector<int64_t> start;   // first record of station i
    std::vector<uint8_t> breaks;
    int32_t breakers = 0;
    int64_t extra = 0;
    {
        COdnBlockLock lock(B::Mem());
        auto* base = static_cast<uint8_t*>(lock.Block());
        if (!base) return false;
        const int32_t n = B::Count();
        start.assign(static_cast<size_t>(n) + 2, 0);
        breaks.assign(static_cast<size_t>(n) + 2, 0);
        int64_t record = 1;
        for (int32_t i = 1; i <= n; ++i) {
            if (record + 1 > B::Capacity()) return false;   // stations beyond the block: leave them alone
            const S* s = reinterpret_cast<const S*>(base + record * B::RECORD);
            // A wrong number of continuation records would lead the walk off the block, so the
            // reservation stops here, before anything has changed.
            if (s->extraRecords < 0 || record + 1 + s->extraRecords > B::Capacity()) return false;
            start[i] = record;
            breaks[i] = OdnStationNeedsRoom(s->leftCount, s->rightCount, s->extraRecords);
            breakers += breaks[i];
            extra += s->extraRecords;
            record += 1 + s->extraRecords;
        }
        // One past the last record in use: the end of the range that moves.
        start[n + 1] = record;
    }
    // The total is counted anew from the station headers, even when no station needs room.
    B::Extra() = static_cast<int32_t>(extra);
    if (breakers == 0) return true;
    // The stations, their continuation records, the new ones, and record 0, which holds no
    // station.
    const int64_t needed = B::Count() + extra + breakers + 1;
    if (B::Capacity() < B::Count() + extra + 10 || B::Capacity() < needed) {
        const int32_t before = B::Capacity();
        // With 50 stations, no continuation records, one station short of room and a capacity of
        // 55, needed is 52, but 55 is below 50 + 0 + 10, so the capacity becomes 55 + 1 + 100 =
        // 156.
        B::Capacity() = static_cast<int32_t>(std::max<int64_t>(before + breakers + RESERVE_SPARE_RECORDS, needed));
        if (B::Resize() != 0 || !B::Mem()) return false;
    }
    COdnBlockLock lock(B::Mem());
    auto* base = static_cast<uint8_t*>(lock.Block());
    if (!base) return false;
    const int32_t n = B::Count();
    int64_t end = start[n + 1];
    // From the last station back, so that the starts noted for earlier stations stay right while
    // later ones move. With stations at records 1, 2 and 3 and station 2 short of room, record 3
    // moves to 4 and the freed record 3 becomes station 2's continuation.
    for (int32_t j = n; j >= 1; --j) {
        if (!breaks[j]) continue;
        S* s = reinterpret_cast<S*>(base + start[j] * B::RECORD);
        const int64_t next = start[j] + 1 + s->extraRecords;
        // Source and destination can overlap, which memcpy would not allow. For the last station
        // the length is 0.
        std::memmove(base + (next + 1) * B::RECORD, base + next * B::RECORD,
                     static_cast<size_t>(end - next) * B::RECORD);
        ++end;
        ++s->extraRecords;
        ++B::Extra();
    }
    return true;
}

// One side's fields of a row.
template <class P>
struct SideRef {
    // These point into the locked block and hold only while the lock does.
    double* height;
    double* offset;
    double* x;
    double* y;
    P* row;
    int side;
};
template <class P>
SideRef<P> SideOf(P* row, int side)
{
    if (side == 0) return {&row->leftHeight, &row->leftOffset, &row->leftX, &row->leftY, row, 0};
    return {&row->rightHeight, &row->rightOffset, &row->rightX, &row->rightY, row, 1};
}

// Copies side fields of row from to row to (with the name for cross sections).
template <class P>
void CopySide(P* to, const P* from, int side)
{
    // b is only read, so the const row stays unchanged. The other half of the row is left alone,
    // since it belongs to a point of the other side.
    const SideRef<P> a = SideOf(to, side), b = SideOf(const_cast<P*>(from), side);
    *a.height = *b.height;
    *a.offset = *b.offset;
    *a.x = *b.x;
    *a.y = *b.y;
    if constexpr (std::is_same_v<P, stOdnPoint>) {
        if (side == 0) {
            to->leftNamed = from->leftNamed;
            std::memcpy(to->leftName, from->leftName, sizeof to->leftName);
        } else {
            to->rightNamed = from->rightNamed;
            std::memcpy(to->rightName, from->rightName, sizeof to->rightName);
        }
    }
}

// Does nothing for shift rows, which have no name fields.
template <class P>
void ClearName(P* row, int side)
{
    if constexpr (std::is_same_v<P, stOdnPoint>) {
        (side == 0 ? row->leftNamed : row->rightNamed) = 0;
        std::memset(side == 0 ? row->leftName : row->rightName, 0, ODN_NAME_BYTES);
    }
}

// distance must not be negative: the side's unit vector already points outward, so a left point at
// offset -3 is passed as 3. Shift rows keep their x and y as they are.
template <class S>
void PlanPosition(const S* s, int side, double distance, double* x, double* y)
{
    if constexpr (std::is_same_v<S, stOdnStation>) {
        *x = s->centreX + distance * (side == 0 ? s->leftUnitX : s->rightUnitX);
        *y = s->centreY + distance * (side == 0 ? s->leftUnitY : s->rightUnitY);
    }
}

// The current station of a locked block; null when out of range.
template <class S>
S* Current(void* block)
{
    // One current station number serves both blocks.
    if (!block || g_OdnCurrent < 1) return nullptr;
    return BlockOf<S>::Get(block, g_OdnCurrent);
}

// False when there was no point to move.
template <class S>
bool Move(double offset, double height)
{
    using B = BlockOf<S>;
    {
        COdnBlockLock lock(B::Mem());
        S* s = Current<S>(lock.Block());
        if (!s) return false;
        const int32_t sel = g_OdnSelPoint;
        int side = -1;
        // The sign of the offset must agree with the selected side, so a point cannot be moved
        // across the centre; an offset of 0 suits either side. The rows are not sorted again after
        // a move.
        if (sel < 0 && offset <= 0.0 && -sel <= s->leftCount) side = 0;
        if (sel > 0 && offset >= 0.0 && sel <= s->rightCount) side = 1;
        if (side < 0) return false;
        const SideRef r = SideOf(B::Row(s, sel < 0 ? -sel : sel), side);
        *r.offset = offset;
        *r.height = height;
        PlanPosition(s, side, std::fabs(offset), r.x, r.y);
    }
    B::Extents();
    return true;
}

// With ordered set the point is placed by its offset without testing the side; otherwise the test
// decides between the place by offset and the nearest point. The result is a signed row in the
// form g_OdnSelPoint uses.
template <class S>
int32_t Insert(double offset, double height, bool ordered)
{
    using B = BlockOf<S>;
    if (!Reserve<S>()) return 0;
    int32_t result = 0;
    {
        COdnBlockLock lock(B::Mem());
        S* s = Current<S>(lock.Block());
        if (!s) return 0;
        const int side = offset >= 0.0 ? 1 : 0;
        int32_t& count = side == 0 ? s->leftCount : s->rightCount;
        // Row count + 1 is written below and must lie in the station's own records. A station
        // short by more than one record can still fail here after Reserve.
        if (count < 0 || B::Held(s, count + 1) < count + 1) return 0;   // no room: refused
        auto off = [&](int32_t r) { return *SideOf(B::Row(s, r), side).offset; };
        auto hgt = [&](int32_t r) { return *SideOf(B::Row(s, r), side).height; };
        // In order means never coming back towards the centre: rising or equal offsets on the
        // right, falling or equal on the left.
        bool inOrder = true;
        for (int32_t r = 2; r <= count && !ordered; ++r)
            if (side == 1 ? off(r) < off(r - 1) : off(r) > off(r - 1)) inOrder = false;
        int32_t at = count + 1;
        if (ordered || inOrder) {
            // The first row at or beyond the new offset gives way, so an equal offset goes before
            // the existing point: 5 into 2, 5, 8 becomes row 2. Without such a row the point goes
            // to the end.
            for (int32_t r = 1; r <= count; ++r) {
                if (side == 1 ? off(r) >= offset : off(r) <= offset) {
                    at = r;
                    break;
                }
            }
        } else {
            // Squared distances are enough to find the nearest point; of equally near ones the
            // first wins.
            double best = 0.0;
            for (int32_t r = 1; r <= count; ++r) {
                const double d = (off(r) - offset) * (off(r) - offset) + (hgt(r) - height) * (hgt(r) - height);
                if (r == 1 || d < best) {
                    best = d;
                    at = r;
                }
            }
            // The direction is that of the line into the nearest point or, at row 1, of the line
            // out of it. Inserting (3.2, 3) into (1, 0), (4, 0), (3, 2) finds row 3 nearest with
            // direction (-1, 2); the product 0.2 * -1 + 1 * 2 = 1.8 is positive, so the point
            // becomes row 4.
            const int32_t a = at == 1 ? 1 : at - 1, b = at == 1 ? 2 : at;
            if (b <= count) {
                const double dx = off(b) - off(a), dy = hgt(b) - hgt(a);
                if ((offset - off(at)) * dx + (height - hgt(at)) * dy > 0.0) ++at;
            }
        }
        // From the outermost row inward, so that each row is copied before it is overwritten.
        for (int32_t r = count; r >= at; --r) CopySide(B::Row(s, r + 1), B::Row(s, r), side);
        const SideRef row = SideOf(B::Row(s, at), side);
        *row.offset = offset;
        *row.height = height;
        PlanPosition(s, side, std::fabs(offset), row.x, row.y);
        // The row may still hold the name of the point just moved up or of one deleted earlier.
        ClearName(row.row, side);
        ++count;
        result = side == 1 ? at : -at;
    }
    B::Extents();
    return result;
}

// False when there was no point to delete.
template <class S>
bool Delete()
{
    using B = BlockOf<S>;
    COdnBlockLock lock(B::Mem());
    S* s = Current<S>(lock.Block());
    if (!s || g_OdnSelPoint == 0) return false;
    const int side = g_OdnSelPoint > 0 ? 1 : 0;
    const int32_t n = g_OdnSelPoint > 0 ? g_OdnSelPoint : -g_OdnSelPoint;
    int32_t& count = side == 0 ? s->leftCount : s->rightCount;
    if (n > count) return false;
    // Closes the gap outward: deleting row 2 of 5 copies 3 to 2, 4 to 3 and 5 to 4. Row 5 keeps
    // its bytes but now lies beyond the count.
    for (int32_t r = n; r < count; ++r) CopySide(B::Row(s, r), B::Row(s, r + 1), side);
    --count;
    int32_t& picked = side == 0 ? g_OdnSelLeft : g_OdnSelRight;
    if (picked > count) picked = count;
    return true;
}

// The sections differ from their files now (edits of the shift copy are not the sections').
void SectionsChanged() { MarkModified(DATA_PART_SECTIONS); }

}   // namespace

bool ReserveOdnRows() { return Reserve<stOdnStation>(); }
bool ReserveOdnSftRows() { return Reserve<stOdnSftStation>(); }

void MoveOdnPoint(double offset, double height)
{
    if (Move<stOdnStation>(offset, height)) SectionsChanged();
}
void MoveOdnSftPoint(double offset, double height) { Move<stOdnSftStation>(offset, height); }
int32_t InsertOdnPoint(double offset, double height)
{
    const int32_t at = Insert<stOdnStation>(offset, height, false);
    if (at != 0) SectionsChanged();
    return at;
}
// Goes by offset without the order test, so the nearest-point search is not used for shift rows.
int32_t InsertOdnSftPoint(double offset, double height) { return Insert<stOdnSftStation>(offset, height, true); }
void DeleteOdnPoint()
{
    if (Delete<stOdnStation>()) SectionsChanged();
}
void DeleteOdnSftPoint() { Delete<stOdnSftStation>(); }

// The selection decides which half of edit is read; the centre takes its height from the right
// half. A selection that matches no row returns before the extents and the modified mark.
void ApplyOdnEditRow(const stOdnPoint& edit)
{
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = Current<stOdnStation>(lock.Block());
        if (!s) return;
        const int32_t sel = g_OdnSelPoint;
        if (sel == 0) {
            if (std::isnan(edit.rightHeight)) return;   // no height typed at a centre without ground
            // Flag 1 with points on just one side already counts as ground and stays 1.
            // ODN_CENTRE_NO_GROUND, or flag 1 with both sides empty or both filled, becomes 0.
            s->groundHeight = edit.rightHeight;
            // A height typed at a centre that had none is ground from now on.
            if (!OdnCentreHasGround(*s)) s->centreFlag = 0;
        } else if (sel < 0 && -sel <= s->leftCount) {
            // The stored left offset is negative whichever sign the edit row has: 3 and -3 both
            // give -3.
            const SideRef r = SideOf(OdnRow(s, -sel), 0);
            *r.offset = -std::fabs(edit.leftOffset);
            *r.height = edit.leftHeight;
            PlanPosition(s, 0, std::fabs(edit.leftOffset), r.x, r.y);
        } else if (sel > 0 && sel <= s->rightCount) {
            const SideRef r = SideOf(OdnRow(s, sel), 1);
            *r.offset = edit.rightOffset;
            *r.height = edit.rightHeight;
            PlanPosition(s, 1, std::fabs(edit.rightOffset), r.x, r.y);
        } else {
            return;
        }
    }
    CalcOdnExtents();
    SectionsChanged();
}

bool GetOdnCentre(stOdnCentre* centre)
{
    COdnBlockLock lock(g_OdnBlockMem);
    const stOdnStation* s = Current<stOdnStation>(lock.Block());
    if (!s) return false;
    *centre = {s->groundHeight, s->centreFlag};
    return true;
}

void RestoreOdnCentre(const stOdnCentre& centre)
{
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = Current<stOdnStation>(lock.Block());
        if (!s) return;
        // Height and flag go back together, or a 0 put in place of a height could pass for ground.
        s->groundHeight = centre.groundHeight;
        s->centreFlag = centre.centreFlag;
    }
    CalcOdnExtents();
    SectionsChanged();
}

// Offsets are compared signed, as stored, so a rectangle across the centre can take points from
// both sides. The centre height is not touched.
void DeleteOdnPointsInRect(double offsetLow, double heightLow, double offsetHigh, double heightHigh)
{
    COdnBlockLock lock(g_OdnBlockMem);
    stOdnStation* s = Current<stOdnStation>(lock.Block());
    if (!s) return;
    for (const int side : {1, 0}) {
        int32_t& count = side == 0 ? s->leftCount : s->rightCount;
        // kept never passes r, so the rows close up in place: with rows 2 and 4 of 5 inside, 3
        // goes to 2, 5 goes to 3 and the count becomes 3.
        int32_t kept = 0;
        for (int32_t r = 1; r <= count; ++r) {
            const SideRef p = SideOf(OdnRow(s, r), side);
            const bool inside =
                offsetLow < *p.offset && *p.offset < offsetHigh && heightLow < *p.height && *p.height < heightHigh;
            if (inside) continue;
            ++kept;
            if (kept != r) CopySide(OdnRow(s, kept), OdnRow(s, r), side);
        }
        count = kept;
    }
    SectionsChanged();
}
