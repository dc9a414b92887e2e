// Deleting random points, and the TIN lines and the outline renumbered to the
// points that stay.

#include "app/StoreEdits.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/Feedback.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Returns a reference, so one call both reads and writes the slot. Its meaning changes during a
// deletion: MarkPointsInUse leaves -1 or 0 in it, while RenumberTinAndOutline expects new point
// numbers there.
int32_t& Renumber(stRndPoint& p) { return p.work[RND_WORK_RENUMBER]; }

// Outline entries 1..n and the closing entry when it repeats the first.
int32_t OutlineEntries(bool* closed)
{
    // Entry 0 holds the count. Clamping it keeps a bad count from driving the loops beyond the
    // list, and a missing list counts as empty.
    const int32_t n = g_BndList ? std::clamp(g_BndList[0], 0, BND_LIST_MAX_POINTS) : 0;
    *closed = n > 0 && g_BndList[n + 1] != 0 && g_BndList[n + 1] == g_BndList[1];
    return n;
}

bool IsPoint(int32_t v, int32_t count) { return v >= 1 && v <= count; }

// A field through the new numbers, keeping its sign; TRI_NO_SIDE and fields
// that name no old point stay.
void RenumberField(int32_t& v, int32_t count)
{
    // A marker and not a signed point number, so it is sorted out before TriPoint takes the
    // magnitude.
    if (v == TRI_NO_SIDE) return;
    const int32_t p = TriPoint(v);
    if (!IsPoint(p, count)) return;
    const int32_t n = Renumber(g_RndPoints[p]);
    // With old point 7 now numbered 5, a field of -7 becomes -5. A point that goes has the number
    // 0, which carries no sign.
    v = v < 0 ? -n : n;
}

} // namespace

// Looks each new number up under the old one, so it has to run while the records still stand at
// their old places, and once only: a second run would take new numbers for old ones.
void RenumberTinAndOutline(int32_t count)
{
    for (int32_t i = 1; i <= g_TriLineCount && g_TriLines; ++i) {
        stTriLine& l = g_TriLines[i];
        RenumberField(l.start, count);
        RenumberField(l.end, count);
        RenumberField(l.right, count);
        RenumberField(l.left, count);
    }
    bool closed;
    const int32_t n = OutlineEntries(&closed);
    // The closing entry moves with the first. With n = 3 and entries 4, 7, 9, 4, leaving out the
    // fourth would open the ring as soon as point 4 gets another number.
    for (int32_t i = 1; i <= n + (closed ? 1 : 0); ++i)
        if (IsPoint(g_BndList[i], count)) g_BndList[i] = Renumber(g_RndPoints[g_BndList[i]]);
}

void MarkPointsInUse(int32_t count)
{
    for (int32_t k = 1; k <= count; ++k) Renumber(g_RndPoints[k]) = 0;
    for (int32_t i = 1; i <= g_TriLineCount && g_TriLines; ++i) {
        const int32_t s = TriPoint(g_TriLines[i].start), e = TriPoint(g_TriLines[i].end);
        if (IsPoint(s, count)) Renumber(g_RndPoints[s]) = RND_RENUMBER_USED;
        if (IsPoint(e, count)) Renumber(g_RndPoints[e]) = RND_RENUMBER_USED;
    }
    bool closed;
    const int32_t n = OutlineEntries(&closed);
    for (int32_t i = 1; i <= n; ++i)
        if (IsPoint(g_BndList[i], count)) Renumber(g_RndPoints[g_BndList[i]]) = RND_RENUMBER_USED;
}

void DeleteRandomPointAt(int32_t i)
{
    if (i < 1 || i > g_RndCount || g_ProgressHwnd || !g_RndPoints) return;
    // The blocks overlap, hence memmove. With 10 points and i = 4, the 7 records 5 to 11 move
    // down, record 11 being the end mark.
    std::memmove(&g_RndPoints[i], &g_RndPoints[i + 1], sizeof(stRndPoint) * static_cast<size_t>(g_RndCount + 1 - i));
    g_RndCount -= 1;
}

int32_t DeleteRandomPoints(const std::vector<int32_t>& sorted)
{
    if (g_ProgressHwnd || !g_RndPoints) return 0;
    // Skips numbers below 1. Points before the first deleted one need no copying, so kept starts
    // just below it.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), 1);
    int32_t kept = it == sorted.end() ? g_RndCount : std::min(*it - 1, g_RndCount);
    for (int32_t i = kept + 1; i <= g_RndCount; ++i) {
        // Both sequences climb together. A repeated number would hold the iterator back: with 3,
        // 3, 5 it would stay on the second 3, and point 5 would be kept.
        if (it != sorted.end() && *it == i) {
            ++it;
            continue;
        }
        g_RndPoints[++kept] = g_RndPoints[i];
    }
    const int32_t removed = g_RndCount - kept;
    if (removed > 0) {
        // Copied before the count changes, because the old count locates the mark. Deleting 3 and
        // 5 of 6 points leaves kept = 4, and record 7 goes to place 5.
        g_RndPoints[kept + 1] = g_RndPoints[g_RndCount + 1];   // the end record
        g_RndCount = kept;
    }
    return removed;
}

void TakeBackAppendedPoints(int32_t countBefore)
{
    // The picks and chains name points by number and may name those taken back:
    // they go first, while every record they mark is still there.
    ClearPickedPoints();
    ResetSelection();
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    g_RndCount = std::clamp(countBefore, 0, std::max(g_RndCount, 0));
    if (g_RndCount == 0) g_RndValid = 0;
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    MarkModified(DATA_PART_POINTS);
}

// ---- Point numbers held by open windows ------------------------------------------------------------

namespace {

// Holds addresses of the window's own variables, so that a deletion can write to them; the window
// must let go before they cease to exist.
struct stHeldNumbers {
    const void* window;
    std::vector<int32_t*> numbers;
};

std::vector<stHeldNumbers>& HeldByWindows()
{
    static std::vector<stHeldNumbers> held;
    return held;
}

} // namespace

void HoldPointNumbers(const void* window, const std::vector<int32_t*>& numbers)
{
    // Makes a second call for the same window replace its earlier numbers.
    ReleasePointNumbers(window);
    HeldByWindows().push_back({window, numbers});
}

void ReleasePointNumbers(const void* window)
{
    std::vector<stHeldNumbers>& all = HeldByWindows();
    all.erase(std::remove_if(all.begin(), all.end(), [window](const stHeldNumbers& h) { return h.window == window; }),
              all.end());
}

std::vector<int32_t*> WithWindowsPointNumbers(std::vector<int32_t*> held, const std::vector<int32_t*>& skip)
{
    for (const stHeldNumbers& h : HeldByWindows())
        for (int32_t* number : h.numbers) held.push_back(number);
    std::vector<int32_t*> once;
    for (int32_t* number : held) {
        // Each address may be listed once only: a number renumbered twice would go from 7 to 5 and
        // then on to whatever old point 5 became.
        const bool seen = std::find(once.begin(), once.end(), number) != once.end();
        const bool skipped = std::find(skip.begin(), skip.end(), number) != skip.end();
        if (number && !seen && !skipped) once.push_back(number);
    }
    return once;
}
