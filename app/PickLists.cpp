/*
 * The pick chains and the outline list share one layout, and the state bytes of the points mirror
 * who is in them, so the functions here change list and bits together. The clearing functions wipe
 * whole lists and then sweep the points; the step back takes off one entry and touches one point.
 * The ring functions first check that every entry names a point, then copy the coordinates into
 * closed work arrays for the geometry tests. The global lists and modes are used without any
 * locking.
 */
#include "app/PickLists.h"
#include "app/PickChains.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "points/VisiblePoints.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

int32_t g_PickList[PICK_LIST_ENTRIES] = {};
int32_t g_PickList2[PICK_LIST2_ENTRIES] = {};

namespace {

constexpr uint8_t CLIP_INSIDE = 0;
constexpr uint8_t CLIP_OUTSIDE = 1;
// One of these places is needed for the closing coordinate, which repeats the first.
constexpr int RING_EXTRA = 16;                  // spare doubles behind a ring's coordinates

// Records 1 up to the end mark (the first clip code with its top bit set),
// never past the array.
template <typename Fn>
void ForEachPoint(Fn fn)
{
    if (!g_RndPoints) return;
    // Point numbers start at 1, so record 0 is skipped. The capacity bound ends the walk even when
    // no end mark is met.
    for (int32_t k = 1; k < g_RndCapacity && !(g_RndPoints[k].clipCode & 0x80); ++k) fn(g_RndPoints[k]);
}

void ClearStateBits(uint8_t bits)
{
    ForEachPoint([bits](stRndPoint& p) { p.state = static_cast<uint8_t>(p.state & ~bits); });
}

// Whether list[1..n] names existing points only.
bool NamesPoints(const int32_t* list, int32_t n)
{
    for (int32_t i = 1; i <= n; ++i)
        if (list[i] < 1 || list[i] > g_RndCount) return false;
    return true;
}

// X and Y of the ring list[1..n] closed by list[1] (n + 1 coordinates); null when
// the arrays cannot be had.
bool RingCoordinates(const int32_t* list, int32_t n, std::unique_ptr<double[]>& xs, std::unique_ptr<double[]>& ys)
{
    xs.reset(new (std::nothrow) double[static_cast<size_t>(n) + RING_EXTRA]);
    ys.reset(new (std::nothrow) double[static_cast<size_t>(n) + RING_EXTRA]);
    if (!xs || !ys) return false;
    // The last pass wraps to the first entry: for points 5, 8, 9 the coordinates are those of 5,
    // 8, 9, 5.
    for (int32_t i = 0; i <= n; ++i) {
        const stRndPoint& p = g_RndPoints[list[i < n ? i + 1 : 1]];
        xs[i] = p.X;
        ys[i] = p.Y;
    }
    return true;
}

} // namespace

void ClearOutline()
{
    // The list is emptied even when there are no points; only the sweep over the points depends on
    // their count.
    if (g_BndList) std::memset(g_BndList, 0, sizeof(int32_t) * BND_LIST_ENTRIES);
    if (g_RndCount > 0) ForEachPoint([](stRndPoint& p) {
        p.flag2 = 0;
        p.state = 0;
    });
}

void ClearPointSelection()
{
    // The two picks are forgotten before the count is tested, so they go even when the chain is
    // left as it is.
    g_PickPointA = 0;
    g_PickPointB = 0;
    if (g_RndCount < 2) return;
    std::memset(g_PickList, 0, sizeof(g_PickList));
    ClearStateBits(RND_STATE_PICK1);
}

void ClearPickedPolyline()
{
    if (g_RndCount < 2) return;
    std::memset(g_PickList2, 0, sizeof(g_PickList2));
    ClearStateBits(RND_STATE_PICK2);
}

void ResetSelection()
{
    g_PickPointA = 0;
    g_PickPointB = 0;
    if (g_RndCount < 2) return;
    std::memset(g_PickList, 0, sizeof(g_PickList));
    std::memset(g_PickList2, 0, sizeof(g_PickList2));
    ClearStateBits(RND_STATE_PICK1 | RND_STATE_PICK2);
}

bool PickListInUse()
{
    return g_EditOp != 0 && (g_PickList[0] || g_PickList[1] || g_PickList[2] || g_PickList[3]);
}

namespace {

bool IsAnyOf(int32_t v, const int32_t* first, const int32_t* last) { return std::find(first, last, v) != last; }

// Drops the last entry of a chain and its membership bit; returns the new last
// entry, 0 when the chain is (or was) empty.
int32_t DropLastPick(int32_t* list, uint8_t bit)
{
    // Takes {3, 5, 8, 9, 5} to {2, 5, 8, 0, 0} and returns 8. Clearing entry n + 1 as well removes
    // the closing copy, so a closed chain opens and loses its last point in one step, unlike the
    // outline.
    const int32_t n = list[0];
    if (n < 1) return 0;
    const int32_t last = list[n];
    if (last >= 1 && last <= g_RndCount && g_RndPoints) g_RndPoints[last].state &= static_cast<uint8_t>(~bit);
    list[n] = 0;
    list[n + 1] = 0;
    list[0] = n - 1;
    return n > 1 ? list[n - 1] : 0;
}

int32_t StepBackChain(int32_t* list, uint8_t bit)
{
    if (list[0] < 1) return 0;
    const int32_t last = DropLastPick(list, bit);
    // Pick A goes only when this step emptied the chain; a chain that was already empty returned
    // above and leaves it alone.
    if (last == 0) g_PickPointA = 0;
    return last;
}

// A closed outline takes two steps to lose a point: {3, 5, 8, 9, 5} first becomes {3, 5, 8, 9, 0}
// and returns 0, then {2, 5, 8, 0, 0} and returns 8.
int32_t StepBackOutline()
{
    if (!g_BndList || g_BndList[0] < 1) return 0;
    const int32_t n = g_BndList[0];
    if (g_BndList[n + 1] != 0) {
        g_BndList[n + 1] = 0;   // the ring is open again
        return 0;
    }
    const int32_t last = g_BndList[n];
    // The whole state byte is zeroed here, not a single bit as for the chains, so the point's
    // chain bits go too.
    if (last >= 1 && last <= g_RndCount && g_RndPoints) g_RndPoints[last].state = 0;
    g_BndList[n] = 0;
    g_BndList[0] = n - 1;
    return n > 1 ? g_BndList[n - 1] : 0;
}

} // namespace

int32_t DropLastPickOfTool()
{
    using std::begin;
    using std::end;
    // The order of the tests is the priority: outline input comes first, and g_RndEditMode counts
    // only when g_TriEditMode names neither the outline input nor a g_PickList tool.
    if (g_TriEditMode == TRI_EDIT_OUTLINE_INPUT) {
        // Tested here because StepBackOutline returns 0 both for an empty outline and for one just
        // opened, and the caller must tell them apart.
        if (!g_BndList || g_BndList[0] < 1) return PICK_STEP_NONE;
        return StepBackOutline();
    }
    if (IsAnyOf(g_TriEditMode, begin(TRI_EDIT_PICK1_CHAINS), end(TRI_EDIT_PICK1_CHAINS)))
        return StepBackChain(g_PickList, RND_STATE_PICK1);
    if (IsAnyOf(g_TriEditMode, begin(TRI_EDIT_PICK2_CHAINS), end(TRI_EDIT_PICK2_CHAINS)) ||
        IsAnyOf(g_RndEditMode, begin(RND_EDIT_PICK2_CHAINS), end(RND_EDIT_PICK2_CHAINS)))
        return StepBackChain(g_PickList2, RND_STATE_PICK2);
    return 0;
}

void MarkSelectedLinesAsHole(int unmark)
{
    if (!g_TriLines || !g_RndPoints) return;
    auto marked = [](int32_t v) {
        const int32_t p = TriPoint(v);
        return v != TRI_NO_SIDE && p >= 1 && p <= g_RndCount && (g_RndPoints[p].state & RND_STATE_MARKED);
    };
    auto sign = [unmark](int32_t& v) {
        // The sign is set from the bare point number, not flipped, so marking a line twice leaves
        // it a hole line.
        if (v != TRI_NO_SIDE) v = unmark ? TriPoint(v) : -TriPoint(v);
    };
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        // Only the two ends decide. The side points then change sign with them, whether or not
        // they are marked themselves.
        if (!marked(l.start) || !marked(l.end)) continue;
        sign(l.start);
        sign(l.end);
        sign(l.left);
        sign(l.right);
    }
}

void OrientPolygonCcw(int32_t* list)
{
    const int32_t n = list[0];
    if (n < 1 || n > BND_LIST_MAX_POINTS || !g_RndPoints || !NamesPoints(list, n)) return;
    std::unique_ptr<double[]> xs, ys;
    if (!RingCoordinates(list, n, xs, ys)) return;
    double sum = 0;
    int notPositive = 1;
    SumTrapezoidArea(xs.get(), ys.get(), n + 1, &sum, &notPositive);
    // Only the flag is used, not the sum. It starts at 1, so the ring counts as not positive
    // unless SumTrapezoidArea clears it.
    if (n >= 3 && notPositive == 0) return;
    // {3, 5, 8, 9, 5} becomes {3, 9, 8, 5, 9}. The closing entry is written even if the ring was
    // open, so the list needs room for n + 1 entries after the count.
    std::reverse(list + 1, list + n + 1);
    list[n + 1] = list[1];
}

void MarkPointsInPolygon(const int32_t* list, int mode)
{
    const int32_t n = list[0];
    if (n < 3 || n > BND_LIST_MAX_POINTS || !g_RndPoints || !NamesPoints(list, n)) return;
    std::unique_ptr<double[]> xs, ys;
    // Without the work arrays no point is touched, and the marks of an earlier call stay.
    if (!RingCoordinates(list, n, xs, ys)) return;
    const double minX = *std::min_element(xs.get(), xs.get() + n), maxX = *std::max_element(xs.get(), xs.get() + n);
    const double minY = *std::min_element(ys.get(), ys.get() + n), maxY = *std::max_element(ys.get(), ys.get() + n);
    // A visible count of 0, or one not below g_RndCount, sets no limit and all points are marked.
    const int32_t last = (g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount) ? g_VisiblePointCount : g_RndCount;
    for (int32_t k = 1; k <= last; ++k) {
        // The box test comes first, so the costlier polygon test runs only for points strictly
        // within the box.
        stRndPoint& p = g_RndPoints[k];
        const bool inside = p.X > minX && p.X < maxX && p.Y > minY && p.Y < maxY &&
                            TestPointInPolygon(xs.get(), ys.get(), n + 1, p.X, p.Y, 0) == POLY_INSIDE;
        // In TIN mode an outline point gets 0 wherever it lies, since a point on the ring would
        // otherwise count as outside. Each mode writes its own field and leaves the other's alone.
        if (mode == MARK_POLYGON_TIN) p.flag2 = (!inside && !(p.state & RND_STATE_OUTLINE)) ? 1 : 0;
        else p.clipCode = inside ? CLIP_INSIDE : CLIP_OUTSIDE;
    }
}
