/*
 * Checks and repairs TIN line records by two kinds of evidence: triangle counts per line and the
 * sign of each triangle on coordinates. RepairTinOrientation and MarkBadTriangles take the counts
 * from BuildLineTriangleIndex and change g_TriLines in place, so counts hold only until the next
 * reversal or compaction. When the repair uses up its passes, it hands over to MarkBadTriangles.
 * The FindTurnedTriangles overloads only read, and share one template that differs by where
 * coordinates and line numbers come from.
 */
#include "tin/TinCheck.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/Feedback.h"
#include "app/StartValues.h"
#include "app/ViewRequests.h"
#include "platform/res/Resources.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinMessages.h"
#include "tin/TinPredicates.h"
#include "tin/WorkBlock.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr UINT IDS_TIN_PROBLEM = 5568;          // "三角網発生に問題があります\n再計算が必要です"
constexpr int REPAIR_PASSES = 5;
// Lines are numbered from 1, so the count arrays need at least one entry more than there are
// lines.
constexpr int32_t COUNT_SPARE = 8;              // count entries beyond the lines
constexpr int PROGRESS_BAR_PERCENT = 40;

// A right count above 1 means another line also owns the right triangle, so reversing this one
// gives the left triangle an owner without leaving the right one bare. Counts of left 3, right 2
// qualify; left 3, right 1 does not.
bool IsWronglyOriented(int32_t leftCount, int32_t rightCount) { return leftCount > 2 && rightCount > 1; }

// The line the other way round: its triangles keep their sides.
void ReverseLine(stTriLine& l)
{
    // The copy is needed because start is overwritten before it is read for end. Start 4, end 7,
    // left 9, right 2 becomes start 7, end 4, left 2, right 9.
    const stTriLine old = l;
    l.start = std::abs(old.end);
    l.end = std::abs(old.start);
    l.left = TriPoint(old.right);
    l.right = TriPoint(old.left);
}

// FindTurnedTriangles on the plane coordinates at(k, &x, &y) of point k, over
// the line numbers count of which lineAt(j) gives the j-th.
template <class PointAt, class LineAt>
stTurnedTriangles FindTurnedTrianglesAt(const PointAt& at, int32_t pointCount, const stTriLine* lines,
                                        int32_t count, const LineAt& lineAt)
{
    stTurnedTriangles found;
    std::vector<std::array<int32_t, 3>> turned;   // corners sorted, to count each triangle once
    const auto known = [pointCount](int32_t p) { return p > 0 && p <= pointCount; };
    for (int32_t j = 0; j < count; ++j) {
        const stTriLine& l = lines[lineAt(j)];
        const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
        if (!known(s) || !known(e)) continue;
        double sx, sy, ex, ey;
        at(s, &sx, &sy);
        at(e, &ex, &ey);
        for (const bool right : {true, false}) {
            // A line of a merged surface without a left triangle has its right apex on both sides.
            const int32_t apex = TriPoint(right ? l.right : l.left);
            if (!known(apex) || (!right && apex == TriPoint(l.right))) continue;
            double ax, ay;
            at(apex, &ax, &ay);
            // For start (0, 0) and end (10, 0), a right apex at (5, -3) gives a negative side and
            // passes. Zero passes neither test, so a triangle without area counts as turned.
            const double side = TinOrient(sx, sy, ex, ey, ax, ay);
            if (right ? side < 0 : side > 0) continue;
            if (turned.empty()) {
                found.first[0] = s;
                found.first[1] = e;
                found.first[2] = apex;
            }
            // Up to three lines report the same triangle with its corners in different order; 5,
            // 2, 9 and 9, 5, 2 both become 2, 5, 9.
            std::array<int32_t, 3> corners = {s, e, apex};
            std::sort(corners.begin(), corners.end());
            turned.push_back(corners);
        }
    }
    // unique drops only neighbouring duplicates, so the list has to be sorted first.
    std::sort(turned.begin(), turned.end());
    found.count = static_cast<int32_t>(std::unique(turned.begin(), turned.end()) - turned.begin());
    return found;
}

} // namespace

stTurnedTriangles FindTurnedTriangles(const stRndPoint* points, int32_t pointCount, const stTriLine* lines,
                                      int32_t lineCount)
{
    const auto at = [points](int32_t k, double* x, double* y) {
        *x = points[k].X;
        *y = points[k].Y;
    };
    return FindTurnedTrianglesAt(at, pointCount, lines, lineCount, [](int32_t j) { return j + 1; });
}

// The numbers in only index lines without a range check, so each must name an existing record.
stTurnedTriangles FindTurnedTriangles(const stRndPoint* points, int32_t pointCount, const stTriLine* lines,
                                      const std::vector<int32_t>& only)
{
    const auto at = [points](int32_t k, double* x, double* y) {
        *x = points[k].X;
        *y = points[k].Y;
    };
    return FindTurnedTrianglesAt(at, pointCount, lines, static_cast<int32_t>(only.size()),
                                 [&only](int32_t j) { return only[static_cast<size_t>(j)]; });
}

// The numbers come out ascending and each once, so a search over them still meets its first
// triangle in line order.
std::vector<int32_t> LinesAtPoint(const stTriLine* lines, int32_t lineCount, int32_t point)
{
    std::vector<int32_t> found;
    for (int32_t i = 1; i <= lineCount; ++i) {
        const stTriLine& l = lines[i];
        if (TriPoint(l.start) == point || TriPoint(l.end) == point || TriPoint(l.left) == point ||
            TriPoint(l.right) == point)
            found.push_back(i);
    }
    return found;
}

// xy holds 2 * (pointCount + 1) values, the first two unused; point 3 is read at xy[6] and xy[7].
stTurnedTriangles FindTurnedTriangles(const double* xy, int32_t pointCount, const stTriLine* lines,
                                      int32_t lineCount)
{
    const auto at = [xy](int32_t k, double* x, double* y) {
        *x = xy[2 * static_cast<size_t>(k)];
        *y = xy[2 * static_cast<size_t>(k) + 1];
    };
    return FindTurnedTrianglesAt(at, pointCount, lines, lineCount, [](int32_t j) { return j + 1; });
}

int32_t CompactTinLines(stTriLine* lines, int32_t count)
{
    int32_t kept = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const stTriLine& l = lines[i];
        if (l.start == 0 || l.end == 0 || l.left == 0 || l.right == 0) continue;
        stTriLine& to = lines[++kept];
        to.start = l.start;
        to.end = l.end;
        to.left = l.left;
        to.right = l.right;
    }
    return kept;
}

bool RepairTinOrientation(uint8_t quiet)
{
    CWorkBlock<int32_t> right, left;
    const size_t n = static_cast<size_t>(std::max(g_TriLineCount, 0)) + COUNT_SPARE;
    if (!right.Allocate(n) || !left.Allocate(n)) return false;
    int32_t lastStart = 0, lastEnd = 0;
    // One reversal a pass, since it changes the counts of the lines around it and they must be
    // taken again.
    for (int pass = 0; pass < REPAIR_PASSES; ++pass) {
        if (!BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, right.Data(), left.Data(), nullptr))
            return false;
        int32_t found = 0;
        for (int32_t i = 1; i <= g_TriLineCount && !found; ++i)
            if (IsWronglyOriented(left[i], right[i])) found = i;
        if (!found) return true;
        lastStart = g_TriLines[found].start;
        lastEnd = g_TriLines[found].end;
        ReverseLine(g_TriLines[found]);
    }
    // Freed first because MarkBadTriangles allocates two blocks of its own.
    right.Free();
    left.Free();
    // The last reversed line is kept by its end points, not its number, which compaction may
    // shift. Both stay set through the redraw and the message, and are cleared afterwards.
    g_PickPointA = lastStart;
    g_PickPointB = lastEnd;
    MarkBadTriangles(nullptr);
    if (!quiet) {
        RedrawMainViewFull();
        TinReportMessage(LoadStringOrEmpty(IDS_TIN_PROBLEM), MB_OK | MB_ICONQUESTION);
    }
    g_PickPointA = 0;
    g_PickPointB = 0;
    return false;
}

int32_t MarkBadTriangles(int32_t* firstBad)
{
    if (firstBad) *firstBad = 0;
    const int32_t kept = CompactTinLines(g_TriLines, g_TriLineCount);
    if (kept != g_TriLineCount) {
        g_TriLineCount = kept;
        WriteTriLineEndRecord(g_TriLines, kept);
    }
    // Sized after the compaction, so the counts match the records that remain.
    const size_t n = static_cast<size_t>(g_TriLineCount) + COUNT_SPARE;
    CWorkBlock<int32_t> right, left;
    if (!right.Allocate(n) || !left.Allocate(n) ||
        !BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, right.Data(), left.Data(), nullptr))
        return -1;

    int32_t bad = 0;
    {
        const auto pace = StartBarFeedback("", PROGRESS_BAR_PERCENT, static_cast<uint64_t>(g_TriLineCount));
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            pace->Tick(static_cast<uint64_t>(i));
            if (left[i] <= 2) continue;
            stTriLine& l = g_TriLines[i];
            // Negating the magnitude keeps an already marked end negative: 4 and -4 both give -4,
            // so a second run does not undo the marks.
            l.start = -std::abs(l.start);
            l.end = -std::abs(l.end);
            // The increment stands left of the && so that lines are counted even when firstBad is
            // null.
            if (bad++ == 0 && firstBad) *firstBad = i;
        }
    }
    ShowWaitCursor(false);
    return bad;
}
