/*
 * Carries out the region editor's changes on the document's point array, whose records count from
 * 1. Selection, protection and range marks are bits in a point's state byte. Deleting and hiding
 * both fill a keep table and pass it to ReorderPoints, which moves whole records while TIN,
 * outline, range and window numbers follow. PlaceEndMarks then rewrites the marks showing how far
 * the points in play reach. MarkPointsInUse must run before the keep table is filled, since its
 * result is read from the work slot.
 */
#include "points/RegionEdit.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "app/StoreEdits.h"
#include "app/UnsavedParts.h"
#include "points/RegionRange.h"
#include "points/RegionSelect.h"
#include "points/VisiblePoints.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int32_t SHRINK_MARGIN = 100000;      // more free records than this after a deletion: shrink
constexpr int32_t SHRINK_TO_SPARE = 1000;      // to the old count plus this
// Sixteen above SHRINK_TO_SPARE: indices start at 1, so a record at index g_RndCapacity needs at
// least g_RndCapacity + 1 records.
constexpr int32_t SHRINK_ALLOC_SPARE = 1016;   // records the shrunk array holds beyond the old count
constexpr uint8_t RELEASE_BITS = RND_STATE_SELECT_BITS | RND_STATE_PICK2 | RND_STATE_OUT_OF_RANGE | RND_STATE_PROTECTED;

// Scratch space with two successive uses: the in-use mark while a keep table is filled, then the
// new number inside ReorderPoints, which leaves it 0.
int32_t& Slot(stRndPoint& p) { return p.work[RND_WORK_RENUMBER]; }

void ClearBits(int32_t n, uint8_t bits)
{
    for (int32_t i = 1; i <= n; ++i) g_RndPoints[i].state &= static_cast<uint8_t>(~bits);
}

void CopyPosition(int32_t i, double* out)
{
    out[0] = g_RndPoints[i].X;
    out[1] = g_RndPoints[i].Y;
    out[2] = g_RndPoints[i].Z;
}

// Single-byte katakana, 0xA1 to 0xDF, lie between the two lead ranges and so do not count as
// leads.
bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Kept points (keep[i]) first in their order, the others behind in theirs;
// TIN lines, outline, range points and the numbers in held follow. Returns the
// number kept.
int32_t ReorderPoints(const std::vector<uint8_t>& keep, int32_t n, const std::vector<int32_t*>& held = {})
{
    // Maps old number to new. With n = 5 and points 1, 3 and 4 kept, entries 1 to 5 become 1, 4,
    // 2, 3, 5 and kept is 3.
    std::vector<int32_t> to(static_cast<size_t>(n) + 1, 0);
    int32_t kept = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (keep[static_cast<size_t>(i)]) to[static_cast<size_t>(i)] = ++kept;
    for (int32_t i = 1, behind = kept; i <= n; ++i)
        if (!keep[static_cast<size_t>(i)]) to[static_cast<size_t>(i)] = ++behind;

    // The new numbers go into the slots while the records still stand at their old places, because
    // a stored old number has to find its successor there.
    for (int32_t i = 1; i <= n; ++i) Slot(g_RndPoints[i]) = to[static_cast<size_t>(i)];
    RenumberTinAndOutline(n);
    // The bounds leave 0 (none) and RANGE_POS_ONLY as they are.
    for (int32_t* r : {&g_RangePointA, &g_RangePointB, &g_RangePointC})
        if (*r > 0 && *r <= n) *r = to[static_cast<size_t>(*r)];
    // An address listed twice in held would be mapped twice, so each may appear once.
    for (int32_t* r : held)
        if (r && *r > 0 && *r <= n) *r = to[static_cast<size_t>(*r)];

    // The permutation in place, cycle by cycle; a done entry is negated.
    for (int32_t i = 1; i <= n; ++i) {
        if (to[static_cast<size_t>(i)] <= 0) continue;
        // For the map 1, 4, 2, 3, 5 the cycle from 2 puts old 2 at 4, old 4 at 3 and old 3 at 2,
        // giving the order 1, 3, 4, 2, 5. Only one record is held aside at a time.
        stRndPoint carry = g_RndPoints[i];
        for (int32_t j = i;;) {
            const int32_t d = to[static_cast<size_t>(j)];
            to[static_cast<size_t>(j)] = -d;
            if (d == i) {
                g_RndPoints[i] = carry;
                break;
            }
            std::swap(carry, g_RndPoints[d]);
            j = d;
        }
    }
    for (int32_t i = 1; i <= n; ++i) Slot(g_RndPoints[i]) = 0;
    return kept;
}

// End marks only in the clip-code byte: the records behind keep their data.
void PlaceEndMarks(int32_t count, int32_t visible)
{
    // Old marks go first, or a stale one would end the points too early. With count 10 and visible
    // 7 the marks land on records 8 and 11; a count that fills the capacity gets no final mark.
    for (int32_t i = 1; i <= count + 1 && i <= g_RndCapacity; ++i) g_RndPoints[i].clipCode = 0;
    if (visible > 0 && visible < count) g_RndPoints[visible + 1].clipCode = RND_END_MARK;
    if (count + 1 <= g_RndCapacity) g_RndPoints[count + 1].clipCode = RND_END_MARK;
}

}  // namespace

// ---- Apply, clear, invert ------------------------------------------------------------

void CutRegionName(char* name)
{
    auto* b = reinterpret_cast<uint8_t*>(name);
    const size_t len = std::strlen(name);
    if (len < REGION_NAME_STORED) return;
    if (IsLead(b[7]) && IsTrail(b[8])) {
        name[7] = '\0';
        return;
    }
    name[REGION_NAME_STORED] = '\0';
    if (IsLead(b[6]) && !IsTrail(b[7])) name[6] = '\0';
    else if (IsLead(b[7])) name[7] = '\0';
}

int32_t ApplyRegionEdit(const stRegionApply& what, stKeptWithoutHeight* kept)
{
    if (!g_RndPoints) return 0;
    const int32_t n = g_RndCount;
    char name[REGION_NAME_BUFFER] = {};
    // The last byte of the zeroed buffer is never written, so the copy is terminated even when the
    // given name is longer.
    std::strncpy(name, what.name ? what.name : "", REGION_NAME_BUFFER - 1);
    CutRegionName(name);
    MarkModified(DATA_PART_POINTS, 1);
    int32_t changed = 0;
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        if (!(p.state & RND_STATE_SELECTED)) continue;
        // A protection change excludes the rest: validity and name are ignored, and outline points
        // are included.
        if (what.protect != 0) {
            if (p.state & RND_STATE_OUT_OF_RANGE) continue;
            p.state = what.protect > 0 ? static_cast<uint8_t>(p.state | RND_STATE_PROTECTED)
                                       : static_cast<uint8_t>(p.state & ~RND_STATE_PROTECTED);
            ++changed;
            continue;
        }
        if (p.state & (RND_STATE_OUTLINE | RND_STATE_OUT_OF_RANGE | RND_STATE_PROTECTED)) continue;
        // TakeIntoTin stands before the test of kept because it must run even when no list is
        // given. A point it turns down still takes the new name and is counted.
        if (what.validity > 0 && !TakeIntoTin(p) && kept) kept->Note(i);
        else if (what.validity < 0) p.flag1 = 1;
        if (what.rename) {
            // The whole field is zeroed so that no tail of a longer old name remains.
            std::memset(p.name, 0, sizeof p.name);
            std::memcpy(p.name, name, std::strlen(name));
        }
        ++changed;
    }
    ClearBits(n, RND_STATE_SELECT_BITS);
    return changed;
}

int32_t ClearRegionSelection()
{
    const int32_t n = RegionPlayCount();
    int32_t batch = 0;
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        // Both bits go, so a second call without a new selection in between finds no batch and
        // clears everything selected among the points in play.
        if (p.state & RND_STATE_BATCH) {
            p.state &= static_cast<uint8_t>(~RND_STATE_SELECT_BITS);
            ++batch;
        }
    }
    if (batch == 0) ClearBits(n, RND_STATE_SELECTED);
    return batch;
}

int32_t InvertRegionSelection()
{
    const int32_t n = RegionPlayCount();
    int32_t now = 0;
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        if (p.state & RND_STATE_SELECT_BITS) {
            p.state &= static_cast<uint8_t>(~RND_STATE_SELECT_BITS);
        } else {
            // Setting the batch bit too makes the inverted selection one step that
            // ClearRegionSelection can take back. Points out of range are selected as well;
            // ApplyRegionEdit passes them by.
            p.state |= RND_STATE_SELECT_BITS;
            ++now;
        }
    }
    return now;
}

// ---- Deleting invalid points -------------------------------------------------------

int32_t DeleteInvalidRegionPoints(const std::vector<int32_t*>& given)
{
    if (!g_RndPoints) return 0;
    // The numbers other open windows hold follow their points too.
    const std::vector<int32_t*> held = WithWindowsPointNumbers(given);
    const int32_t n = g_RndCount;
    ClearBits(n, RND_STATE_SELECT_BITS);
    int32_t invalid = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (g_RndPoints[i].flag1 != 0) ++invalid;
    if (invalid == 0) return 0;

    MarkPointsInUse(n);
    auto keepPoint = [&](int32_t r) {
        if (r > 0 && r <= n) Slot(g_RndPoints[r]) = RND_RENUMBER_USED;
    };
    if (g_RangeCircleMode) {
        if (g_RangePointA > 0 && g_RangePointA <= n && g_RndPoints[g_RangePointA].flag1 != 0) {
            // The position must be saved before the records move. With point A at 0,
            // ApplyProcessingRange goes on with g_RangePosA as long as the held flag and circle
            // mode are set.
            CopyPosition(g_RangePointA, g_RangeCentrePos);
            CopyPosition(g_RangePointA, g_RangePosA);
            g_RangeCentreHeld = 1;
            g_RangePointA = 0;
        }
    } else if (g_RangeBandMode) {
        // Point C is not held here. If it is deleted, its number ends up above the new count and
        // ApplyProcessingRange drops it.
        keepPoint(g_RangePointA);
        keepPoint(g_RangePointB);
    } else {
        keepPoint(g_RangePointA);
        keepPoint(g_RangePointB);
        keepPoint(g_RangePointC);
    }

    std::vector<uint8_t> keep(static_cast<size_t>(n) + 1, 0);
    const int32_t visible = g_VisiblePointCount > 0 && g_VisiblePointCount < n ? g_VisiblePointCount : 0;
    int32_t keptVisible = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        const bool k = Slot(g_RndPoints[i]) == RND_RENUMBER_USED || p.flag1 == 0;
        keep[static_cast<size_t>(i)] = k;
        // Shown points come first and ReorderPoints keeps their order, so counting the survivors
        // is enough to find the new limit. From 10 points with 7 shown, losing 2 shown and 1
        // hidden leaves 7 with 5 shown.
        if (k && i <= visible) ++keptVisible;
    }
    const int32_t kept = ReorderPoints(keep, n, held);
    for (int32_t* r : held)
        if (r && *r > kept && *r <= n) *r = 0;   // the point went
    if (kept == 0) {
        g_RndCount = 0;
        g_RndValid = 0;
        g_VisiblePointCount = 0;
        PlaceEndMarks(0, 0);
    } else {
        if (g_RangePointA > 0) CopyPosition(g_RangePointA, g_RangePosA);
        if (g_RangePointB > 0) CopyPosition(g_RangePointB, g_RangePosB);
        g_VisiblePointCount = visible > 0 ? keptVisible : 0;
        g_RndCount = kept;
        PlaceEndMarks(kept, g_VisiblePointCount);
    }
    // Measured against the old count, so the deleted records behind stay inside the array. With n
    // = 50000 a capacity above 150000 shrinks to 51000; if the resize fails, the capacity stays.
    if (g_RndCapacity > n + SHRINK_MARGIN && ResizeRndArray(n + SHRINK_ALLOC_SPARE) == 0)
        g_RndCapacity = n + SHRINK_TO_SPARE;
    MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN, 1);
    return n - kept;
}

// ---- Hiding protected points -------------------------------------------------------

int32_t HideProtectedPoints(const std::vector<int32_t*>& given)
{
    const std::vector<int32_t*> held = WithWindowsPointNumbers(given);
    const int32_t n = g_RndCount;
    if (!g_RndPoints || n < 1) return 0;
    MarkPointsInUse(n);
    std::vector<uint8_t> keep(static_cast<size_t>(n) + 1, 0);
    int32_t shown = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        // The whole array is judged anew, including points hidden by an earlier call. A protected
        // point in use stays shown.
        keep[static_cast<size_t>(i)] = Slot(g_RndPoints[i]) == RND_RENUMBER_USED || !(p.state & RND_STATE_PROTECTED);
        shown += keep[static_cast<size_t>(i)];
    }
    // Hiding everything is refused, since a visible count of 0 means that all points are in play.
    if (shown == 0) return 0;
    ReorderPoints(keep, n, held);
    g_VisiblePointCount = shown;
    PlaceEndMarks(n, shown);
    // The range of the shown points in use: one out of the TIN may hold Z 0
    // for no height. Without such a point the range stays as it was.
    double low = 0.0, high = 0.0;
    if (ElevationRangeInUse(g_RndPoints, shown, &low, &high)) {
        g_RndZMin = low;
        g_RndZMax = high;
    }
    if (g_RangePointA > 0) CopyPosition(g_RangePointA, g_RangePosA);
    if (g_RangePointB > 0) CopyPosition(g_RangePointB, g_RangePosB);
    return n - shown;
}

void ShowHiddenPoints()
{
    // The order made by hiding stays; only the limit and the inner end mark go.
    if (!g_RndPoints || !(g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount)) return;
    g_VisiblePointCount = 0;
    PlaceEndMarks(g_RndCount, 0);
}

void ReleaseRegionEditorPoints()
{
    if (!g_RndPoints) return;
    ClearBits(g_RndCount, RELEASE_BITS);
    g_VisiblePointCount = 0;
    PlaceEndMarks(g_RndCount, 0);
    // Without point A, ApplyProcessingRange finds no range, unless a held circle centre still
    // stands.
    g_RangePointA = 0;
}
