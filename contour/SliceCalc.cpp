/*
 * Calculates, for the rows of the slice level table, the contours cut from the TIN and the areas
 * they enclose. RunSliceAreaCalculation asks for the method, raises a temporary wall round the TIN
 * outline, runs CalcSliceContours and takes the wall down again; the order matters because the
 * wall is written into the document's own point and line arrays. CalcSliceContours gives the wall
 * its heights and prepares the buffers, then TraceSliceRows traces the rows in batches. Each trace
 * is split into polylines, which are closed where possible, judged ground or storage, smoothed,
 * measured and stored. The wall's extent is shared through g_WallFirstPoint, g_WallLineCount and
 * s_wall.
 */
#include "contour/SliceCalc.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/DocumentFiles.h"
#include "app/GroundResults.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "contour/ContDlg.h"
#include "contour/ContourProgress.h"
#include "contour/ContourRun.h"
#include "contour/ContourSpline.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "contour/SliceContours.h"
#include "platform/res/Resources.h"
#include "render/Scene.h"
#include "tin/Tin.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/NumSpinEdit.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace {

constexpr UINT IDS_NO_TIN = 5563;             // "三角網作成が終了していません。"
constexpr UINT IDS_BLOCK_NO_MEMORY = 5704;    // "等高線データ用のメモリ確保に失敗しました。"
constexpr UINT IDS_SPLINE_LIMIT = 5711;       // "等高線ライン数が制限に達しました。\n..."
constexpr UINT IDS_NO_LEVELS = 5716;          // "等高線標高を入力してください。"
constexpr UINT IDS_OPEN_CONTOUR = 5771;       // "閉合していない等高線がありました。標高値［%8sm]\n X1:..."
constexpr UINT IDS_STOP_QUESTION = 5777;      // "面積計算を中止してよろしいですか"
constexpr UINT IDS_FINISHED = 5778;           // "面積計算終了"
constexpr UINT IDS_RUNNING = 5779;            // "面積計算中"
constexpr const char* RUN_STOPPED = "面積計算を中止しました。\n中止までに計算した標高の面積は残っています。";
constexpr const char* LEVELS_SKIPPED = "次の標高の等高線は計算できなかったため、面積は 0 のままです。";
constexpr UINT CLOSING_STYLE = MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL;

constexpr int32_t WALL_MIN_FREE_POINTS = 1500;   // the point array keeps this much room beyond the copies
constexpr int32_t WALL_LINES_PER_COPY = 10;      // line room per copy...
constexpr int32_t WALL_LINES_EXTRA = 50;         // ...and beyond
constexpr size_t LEVELS_AT_ONCE = 16;            // levels traced at once, on several threads

constexpr double SAME_POINT = 1e-6;              // points this close in X and in Y are one
constexpr int32_t MIN_TRACED_POINTS = 5;
constexpr int32_t MIN_KEPT_POINTS = 4;
constexpr int32_t MIN_AREA_POINTS = 4;
// The vote ends with the sixth crossing for one side.
constexpr int32_t VOTE_ENOUGH = 5;               // the vote stops once a side has more
constexpr int32_t MIN_SMOOTHED_SEGMENTS = 3;
constexpr size_t LOOP_SCAN_DIRECT = 256;         // longer polylines look for their loop by cells
constexpr double CELL_COORD_LIMIT = 1e12;        // coordinates beyond this are scanned directly

// ---- The wall's bookkeeping ----------------------------------------------------------------

// What the wall changes and RemoveTinBoundaryWall gives back.
struct stWallSaved {
    bool raised = false;
    int32_t triFlag = 0;
    int32_t lineCount = 0;                                  // lines the saves cover
    std::vector<std::pair<int32_t, int32_t>> flags;         // lines whose flag was not 0
    std::vector<std::pair<int32_t, uint8_t>> negated;       // lines with negated fields: bit k of start, end, left, right
};
// One wall at a time: raised tells RemoveTinBoundaryWall whether there is anything to give back.
stWallSaved s_wall;

// Fixes which field belongs to which mask bit. Saving and giving back both go through it, so the
// order can change only in this one place.
int32_t* LineField(stTriLine& l, int k)
{
    int32_t* fields[4] = {&l.start, &l.end, &l.left, &l.right};
    return fields[k];
}

// The hole marks read as they are, every flag 0; what was there is saved.
void SaveAndOpenHoles(stTriLine* lines, int32_t count)
{
    for (int32_t i = 1; i <= count; ++i) {
        stTriLine& l = lines[i];
        if (l.flag) s_wall.flags.emplace_back(i, l.flag);
        l.flag = 0;
        uint8_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            int32_t* v = LineField(l, k);
            // TRI_NO_SIDE is a value of its own and not a negated number; it has to stay, because
            // AddTinBoundaryWall finds the outline lines by it. A line with start -7 and left -3
            // becomes 7 and 3 with mask 1 + 4 = 5.
            if (*v < 0 && *v != TRI_NO_SIDE) {
                *v = -*v;
                mask = static_cast<uint8_t>(mask | (1u << k));
            }
        }
        if (mask) s_wall.negated.emplace_back(i, mask);
    }
}

void GiveBackHoles(stTriLine* lines, int32_t count)
{
    // Clears the flags the wall has set before the saved ones return; the saved list holds only
    // those that were not 0.
    for (int32_t i = 1; i <= count; ++i) lines[i].flag = 0;
    for (const auto& [i, flag] : s_wall.flags)
        if (i <= count) lines[i].flag = flag;
    // Outline lines have no bit for their left side, which was TRI_NO_SIDE when the masks were
    // made, so this does not disturb the sides RemoveTinBoundaryWall has just restored.
    for (const auto& [i, mask] : s_wall.negated) {
        if (i > count) continue;
        for (int k = 0; k < 4; ++k)
            if (mask & (1u << k)) *LineField(lines[i], k) = -*LineField(lines[i], k);
    }
}

// ---- One level -----------------------------------------------------------------------------

bool Near(double x1, double y1, double x2, double y2)
{
    // Compares X and Y separately, limits included: points 0.9e-6 apart in both still count as
    // one, though their distance is about 1.27e-6.
    return std::fabs(x1 - x2) <= SAME_POINT && std::fabs(y1 - y2) <= SAME_POINT;
}

// Four parallel arrays: point i of the contour lies on the TIN line between points from[i] and
// to[i]. They must keep the same length, so points are added through Push and PushKept.
struct stPolyline {
    std::vector<double> x, y;
    std::vector<int32_t> from, to;
    size_t Size() const { return x.size(); }
    void Push(double px, double py, int32_t f, int32_t t)
    {
        x.push_back(px);
        y.push_back(py);
        from.push_back(f);
        to.push_back(t);
    }
    // Appends unless the point repeats the last one kept.
    void PushKept(double px, double py, int32_t f, int32_t t)
    {
        // Measured from the last point kept, not the last one offered, so small steps add up: of X
        // values 0, 0.6e-6 and 1.2e-6 the first and the third are kept.
        if (!x.empty() && Near(x.back(), y.back(), px, py)) return;
        Push(px, py, f, t);
    }
    void Keep(size_t first, size_t last)
    {
        for (std::vector<double>* v : {&x, &y}) v->assign(v->begin() + first, v->begin() + last + 1);
        for (std::vector<int32_t>* v : {&from, &to}) v->assign(v->begin() + first, v->begin() + last + 1);
    }
};

// The first loop: the smallest k, then the smallest l > k, whose points lie
// within SAME_POINT. Long polylines find it through cells of that size.
bool FindFirstLoop(const std::vector<double>& x, const std::vector<double>& y, size_t* first, size_t* last)
{
    const size_t n = x.size();
    // Comparing all pairs is quick enough for short polylines; longer ones take the sorted cells
    // and give the same pair.
    bool direct = n <= LOOP_SCAN_DIRECT;
    // Dividing a larger coordinate by SAME_POINT could leave the range of int64_t. The negated
    // test also sends NaN to the direct scan.
    for (size_t i = 0; !direct && i < n; ++i)
        direct = !(std::fabs(x[i]) < CELL_COORD_LIMIT && std::fabs(y[i]) < CELL_COORD_LIMIT);
    if (direct) {
        for (size_t k = 0; k < n; ++k)
            for (size_t l = k + 1; l < n; ++l)
                if (Near(x[k], y[k], x[l], y[l])) {
                    *first = k;
                    *last = l;
                    return true;
                }
        return false;
    }
    using Cell = std::tuple<int64_t, int64_t, size_t>;
    auto cellOf = [](double v) { return static_cast<int64_t>(std::floor(v / SAME_POINT)); };
    std::vector<Cell> cells(n);
    // Sorted by cell and then by point number, so the points of one cell stand together in
    // ascending order.
    for (size_t i = 0; i < n; ++i) cells[i] = {cellOf(x[i]), cellOf(y[i]), i};
    std::sort(cells.begin(), cells.end());
    for (size_t k = 0; k < n; ++k) {
        const int64_t cx = cellOf(x[k]), cy = cellOf(y[k]);
        size_t best = n;
        // Two points that count as one may lie in neighbouring cells: 1.9e-6 falls into cell 1 and
        // 2.1e-6 into cell 2. Hence the nine cells round the point.
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                // Starting at number k + 1 leaves out the point itself and those before it.
                auto it = std::lower_bound(cells.begin(), cells.end(), Cell{cx + dx, cy + dy, k + 1});
                for (; it != cells.end() && std::get<0>(*it) == cx + dx && std::get<1>(*it) == cy + dy; ++it) {
                    const size_t l = std::get<2>(*it);
                    // Numbers ascend within a cell, so nothing further in this cell can beat the
                    // best one found.
                    if (l >= best) break;
                    if (Near(x[k], y[k], x[l], y[l])) {
                        best = l;
                        break;
                    }
                }
            }
        }
        // k ascends, so the first k with a partner is the smallest, and best is its smallest
        // partner.
        if (best < n) {
            *first = k;
            *last = best;
            return true;
        }
    }
    return false;
}

// False for 0 and for the wall's copies, which are numbered from wallFirst on. A contour point
// belongs to the terrain itself when this holds for both ends of its line.
bool IsDataPoint(int32_t v, int32_t wallFirst)
{
    const int32_t p = TriPoint(v);
    return p >= 1 && p < wallFirst;
}

// Ground or storage by the TIN lines between data points the polygon crosses:
// the numbers of inside-higher and inside-lower crossings.
void VoteGroundOrStorage(const stPolyline& p, const stRndPoint* points, int32_t wallFirst, double level, int* higher,
                         int* lower)
{
    *higher = *lower = 0;
    // Each contour point names the TIN line it lies on. When one end of that line is inside the
    // polygon and the other outside, their heights tell which way the ground goes: at level 10, 12
    // inside and 8 outside votes higher, the reverse lower.
    const int n = static_cast<int>(p.Size());
    for (int i = 0; i < n && *higher <= VOTE_ENOUGH && *lower <= VOTE_ENOUGH; ++i) {
        if (!IsDataPoint(p.from[static_cast<size_t>(i)], wallFirst) || !IsDataPoint(p.to[static_cast<size_t>(i)], wallFirst))
            continue;
        const stRndPoint& a = points[TriPoint(p.from[static_cast<size_t>(i)])];
        const stRndPoint& b = points[TriPoint(p.to[static_cast<size_t>(i)])];
        const int sideA = TestPointInPolygon(p.x.data(), p.y.data(), n, a.X, a.Y, 0);
        const int sideB = TestPointInPolygon(p.x.data(), p.y.data(), n, b.X, b.Y, 0);
        double zin = 0, zout = 0;
        if (sideA == POLY_INSIDE && sideB == POLY_OUTSIDE) {
            zin = a.Z;
            zout = b.Z;
        } else if (sideB == POLY_INSIDE && sideA == POLY_OUTSIDE) {
            zin = b.Z;
            zout = a.Z;
        } else {
            // Both ends on the same side, or one not clearly inside or outside, says nothing about
            // the slope.
            continue;
        }
        // When both heights equal the level, the first condition holds and the vote goes to
        // higher.
        if (zin >= level && level >= zout) ++*higher;
        else if (zout >= level && level >= zin) ++*lower;
    }
}

// Replaces the runs of points on data lines (more than 2 segments) by spline
// samples; wall crossings stay. True when a spline reached its output limit.
bool SmoothRuns(stPolyline& p, bool closed, const stSliceLevelParams& params)
{
    // Without the spline buffers the polyline stays as traced.
    if (!g_SplineOutX || !g_SplineOutY || !g_SliceSplineInX || !g_SliceSplineInY) return false;
    const size_t room = static_cast<size_t>(SPLINE_OUTPUT_PER_CAPACITY) * static_cast<size_t>(std::max<int64_t>(params.capacity, 0)) + 20;
    const size_t n = p.Size();
    bool limit = false;
    stPolyline out;
    for (size_t i = 0; i < n;) {
        if (!IsDataPoint(p.from[i], params.wallFirstPoint) || !IsDataPoint(p.to[i], params.wallFirstPoint)) {
            out.PushKept(p.x[i], p.y[i], p.from[i], p.to[i]);
            ++i;
            continue;
        }
        size_t j = i;
        // Extends the run as far as the points lie on lines between data points; i and j are its
        // first and last point.
        while (j + 1 < n && IsDataPoint(p.from[j + 1], params.wallFirstPoint) && IsDataPoint(p.to[j + 1], params.wallFirstPoint))
            ++j;
        const int32_t segments = static_cast<int32_t>(j - i);
        int32_t count = 0;
        // A run of fewer than 3 segments, or one too long for the input arrays, leaves count at 0
        // and is copied unsmoothed further down.
        if (segments >= MIN_SMOOTHED_SEGMENTS && j - i + 2 <= room) {
            for (size_t k = i; k <= j; ++k) {
                // The spline arrays count from 1, so the run's first point goes to index 1 and its
                // last to 1 + segments.
                g_SliceSplineInX[k - i + 1] = p.x[k];
                g_SliceSplineInY[k - i + 1] = p.y[k];
            }
            // The spline may close on itself only when the run is the whole closed polyline. A
            // contour that partly follows the wall is smoothed in open pieces.
            const int32_t closedRun = closed && i == 0 && j == n - 1 ? 1 : 0;
            const double length = PolylineLength(g_SliceSplineInX, g_SliceSplineInY, 1, 1 + segments);
            if (params.method == CONTOUR_METHOD_THROUGH_POINTS) {
                const int32_t perSpan = ThroughPointsSamplesPerSpan(length, params.smoothness, segments);
                if (!SliceSplineThroughPoints(1, 1 + segments, closedRun, length, perSpan, &count)) limit = true;
            } else {
                count = SmoothingSampleCount(length, params.smoothness, segments, 2 * std::max<int64_t>(params.capacity, 1));
                BuildSplineKnots(segments, closedRun);
                EvalSliceSmoothingSpline(segments, 1, closedRun, count);
            }
        }
        if (count >= 2) {
            // The samples take over the line of the run's first point. After smoothing, from and
            // to no longer tell where a single point lies, so a vote by TIN lines has to come
            // before.
            for (int32_t s = 1; s <= count; ++s) out.PushKept(g_SplineOutX[s], g_SplineOutY[s], p.from[i], p.to[i]);
        } else {
            for (size_t k = i; k <= j; ++k) out.PushKept(p.x[k], p.y[k], p.from[k], p.to[k]);
        }
        i = j + 1;
    }
    // A closed polyline ends on its first point again.
    if (closed && out.Size() > 1) {
        if (Near(out.x.back(), out.y.back(), out.x[0], out.y[0])) {
            // Made exactly equal, not just near, so that an exact comparison of the two ends also
            // finds the polyline closed.
            out.x.back() = out.x[0];
            out.y.back() = out.y[0];
        } else {
            out.Push(out.x[0], out.y[0], out.from[0], out.to[0]);
        }
    }
    p = std::move(out);
    return limit;
}

// One polyline of traced points first..last (1-based) as a contour to store,
// or nothing.
void AddPolyline(const stSliceTrace& t, int32_t first, int32_t last, const stRndPoint* points,
                 const stSliceLevelParams& params, stSliceLevelResult& result)
{
    if (last - first + 1 < MIN_TRACED_POINTS) return;
    // Exact comparison on purpose of the branch below: ends that are merely near count as open at
    // first and are then closed by the loop search.
    bool closed = t.x[first] == t.x[last] && t.y[first] == t.y[last];
    stPolyline p;
    for (int32_t i = first; i <= last; ++i) p.PushKept(t.x[i], t.y[i], t.from[i], t.to[i]);
    if (p.Size() < static_cast<size_t>(MIN_KEPT_POINTS)) return;
    if (!closed) {
        size_t k = 0, l = 0;
        // An open trace may still contain a loop, for example with a tail leading into it. The
        // first loop is taken as the contour; without one, the two ends are reported, except in
        // the closed-only mode, where open contours are expected.
        if (FindFirstLoop(p.x, p.y, &k, &l)) {
            p.Keep(k, l);
            closed = true;
        } else if (params.mode != SLICE_MODE_CLOSED_ONLY) {
            result.open.push_back({p.x.front(), p.y.front(), p.x.back(), p.y.back()});
        }
    }
    int higher = 0, lower = 0;
    // Has to run before SmoothRuns, which gives up the TIN line of the single points.
    if (closed) VoteGroundOrStorage(p, points, params.wallFirstPoint, params.level, &higher, &lower);
    if (params.method != CONTOUR_METHOD_LINES && SmoothRuns(p, closed, params)) result.splineLimit = true;

    const int n = static_cast<int>(p.Size());
    double area = 0.0;
    bool reverse = false;
    if (closed && n >= MIN_AREA_POINTS) {
        int notPositive = 1;
        // Y is passed as the first axis and X as the second. notPositive decides the direction in
        // which the points are stored below, so that closed contours run the same way round.
        SumTrapezoidArea(p.y.data(), p.x.data(), n, &area, &notPositive);
        reverse = notPositive != 0;
    }
    // Rounded before the comparison, so the tolerance is applied to the value that is kept: 0.0014
    // at three decimals becomes 0.001 and is within a tolerance of 0.001.
    area = RoundAsPrinted(area, params.areaDecimals);
    if (std::fabs(area) <= params.areaTolerance) {
        area = 0.0;
        // Open polylines have area 0 and go here as well; their ends are already noted in
        // result.open.
        if (params.erase) return;
    }

    stSliceContourData c;
    c.level = params.level;
    c.levelFlag = params.levelFlag;
    c.area = area;
    // What the shape shows comes before the mode: an open contour is undecided, votes decide next,
    // and the mode answers only for a closed contour without votes. Equal votes, such as 2 to 2,
    // give ground.
    if (!closed) {
        c.attribute = SLICE_ATTR_UNDECIDED;
        c.quantityUse = SLICE_USE_INVALID;
    } else if (higher || lower) {
        c.attribute = lower > higher ? SLICE_ATTR_STORAGE : SLICE_ATTR_GROUND;
        c.quantityUse = SLICE_USE_VALID;
    } else if (params.mode == SLICE_MODE_GROUND || params.mode == SLICE_MODE_STORAGE) {
        c.attribute = params.mode == SLICE_MODE_GROUND ? SLICE_ATTR_GROUND : SLICE_ATTR_STORAGE;
        c.quantityUse = SLICE_USE_VALID;
    } else {
        c.attribute = SLICE_ATTR_UNDECIDED;
        c.quantityUse = SLICE_USE_INVALID;
    }
    // Comes last, so a contour of zero area does not count whatever attribute it was given.
    if (area == 0.0) c.quantityUse = SLICE_USE_INVALID;
    c.points.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const size_t from = static_cast<size_t>(reverse ? n - 1 - i : i);
        c.points[static_cast<size_t>(i)] = {p.x[from], p.y[from]};
    }
    // Ground adds and storage subtracts: a ground area of 100 and a storage area of 30 give 70.
    // TraceSliceLevel sums by the same rule and must stay in step.
    if (c.quantityUse == SLICE_USE_VALID) {
        if (c.attribute == SLICE_ATTR_GROUND) result.totalArea += area;
        else if (c.attribute == SLICE_ATTR_STORAGE) result.totalArea -= area;
    }
    result.contours.push_back(std::move(c));
}

} // namespace

// Method and smoothness keep the last answers of the dialog for the next run.
int32_t g_SliceMethod = 0;
double g_SliceSmoothness = 0.0;
// The number of the first copy; with no copies made it is one past the last point, so the
// terrain's points still pass IsDataPoint.
int32_t g_WallFirstPoint = 0;
// The line count before the wall, to which RemoveTinBoundaryWall cuts the array back.
int32_t g_WallLineCount = 0;

// ---- The wall -------------------------------------------------------------------------------

// For every outline line L = (d, e), with the copies d', e' and the point c
// before d on the outline, L gets the wall on its left (left apex e') and four
// lines follow (start, end, left apex, right apex):
//   e  -> d   |right apex of L|, e'      L the other way, with both triangles
//   d' -> e'  none, d                    the foot of the wall
//   d  -> e'  d', e                      the wall's diagonal
//   d  -> d'  c, e'                      the upright at d
// The diagonal is listed once: further listings of it (the same line with the
// same two triangles) gave every level more crossings to list and walk, and
// their walks ended at once on the crossings traced before them, too short to
// keep: the contours come out the same without them.
//       d'----e'
//       |  \   |        triangles (d, e, e') and (d, e', d')
//       d-----e
void AddTinBoundaryWall()
{
    // Opens the holes, copies the outline points and appends the wall's lines behind the existing
    // ones. It may return early without a wall, when there is no outline or no memory; what was
    // changed until then is still given back by RemoveTinBoundaryWall.
    s_wall = stWallSaved{};
    // Set before anything is changed, so that an early return can be undone too.
    s_wall.raised = true;
    s_wall.triFlag = g_TriFlag;
    const int32_t points = g_RndCount, lines = g_TriLineCount;
    s_wall.lineCount = lines;
    g_WallFirstPoint = points + 1;
    g_WallLineCount = lines;
    if (!g_TriLines || !g_RndPoints || lines < 1) {
        g_TriFlag = 0;
        return;
    }
    SaveAndOpenHoles(g_TriLines, lines);
    g_TriFlag = 0;

    auto isPoint = [points](int32_t v) { return v >= 1 && v <= points; };
    std::vector<int32_t> next(static_cast<size_t>(points) + 1, 0), prev(static_cast<size_t>(points) + 1, 0);
    std::vector<uint8_t> boundary(static_cast<size_t>(points) + 1, 0);
    for (int32_t i = 1; i <= lines; ++i) {
        const stTriLine& l = g_TriLines[i];
        // A line without a left triangle lies on the outline.
        if (l.left != TRI_NO_SIDE || !isPoint(l.start) || !isPoint(l.end)) continue;
        boundary[static_cast<size_t>(l.start)] = boundary[static_cast<size_t>(l.end)] = 1;
        next[static_cast<size_t>(l.start)] = l.end;
        prev[static_cast<size_t>(l.end)] = l.start;
    }
    const int32_t copies = static_cast<int32_t>(std::count(boundary.begin(), boundary.end(), 1));
    if (copies == 0) return;
    // The capacity variable is raised only after the array has grown, so it does not promise room
    // that is not there.
    if (static_cast<int64_t>(g_RndCapacity) - points - copies < WALL_MIN_FREE_POINTS) {
        const int64_t capacity = static_cast<int64_t>(points) + copies + WALL_MIN_FREE_POINTS;
        if (capacity > INT32_MAX || ResizeRndArray(static_cast<int32_t>(capacity)) != 0) return;
        g_RndCapacity = static_cast<int32_t>(capacity);
    }
    // The wall appends 4 lines for an outline line, and a simple outline has as many lines as
    // points. For 10 copies the room is 10 * 10 + 50 = 150 beyond the present lines.
    const int64_t lineRoom = static_cast<int64_t>(lines) + static_cast<int64_t>(WALL_LINES_PER_COPY) * copies + WALL_LINES_EXTRA;
    if (lineRoom > INT32_MAX) return;
    if (g_TriLineCapacity < lineRoom) {
        if (ResizeTriLineArray(static_cast<int32_t>(lineRoom)) != 0) return;
        g_TriLineCapacity = static_cast<int32_t>(lineRoom);
    }

    std::vector<int32_t> copyOf(static_cast<size_t>(points) + 1, 0);
    // Fetched after the resize, which may have moved the array.
    stRndPoint* pts = g_RndPoints;
    int32_t count = points;
    // With 100 points and the outline points 3, 7 and 9 the copies become 101, 102 and 103, named
    // "3", "7" and "9".
    for (int32_t i = 1; i <= points; ++i) {
        if (!boundary[static_cast<size_t>(i)]) continue;
        stRndPoint& c = pts[++count];
        ClearRndPoint(&c);
        c.X = pts[i].X;
        c.Y = pts[i].Y;
        c.Z = pts[i].Z;
        // The name is the link back to the source point: CalcSliceContours reads the number from
        // it in the closed-only mode.
        std::snprintf(c.name, sizeof(c.name), "%d", i);
        copyOf[static_cast<size_t>(i)] = count;
    }
    WriteRndEndRecord(pts, count);
    g_RndCount = count;

    stTriLine* L = g_TriLines;
    int32_t n = lines;
    // Runs to the old count, not to n: the foot lines appended here have no left side either and
    // must not get a wall of their own.
    for (int32_t i = 1; i <= lines; ++i) {
        stTriLine& l = L[i];
        if (l.left != TRI_NO_SIDE || !isPoint(l.start) || !isPoint(l.end)) continue;
        const int32_t d = l.start, e = l.end;
        const int32_t dc = copyOf[static_cast<size_t>(d)], ec = copyOf[static_cast<size_t>(e)];
        const int32_t c = prev[static_cast<size_t>(d)] ? prev[static_cast<size_t>(d)] : TRI_NO_SIDE;
        // The flag marks the lines whose left side was replaced; RemoveTinBoundaryWall puts
        // TRI_NO_SIDE back by it.
        l.flag = 1;
        l.left = ec;
        const int32_t r = TriPoint(l.right);
        L[++n] = {e, d, r, ec, 0};
        L[++n] = {dc, ec, TRI_NO_SIDE, d, 0};
        L[++n] = {d, ec, dc, e, 0};
        L[++n] = {d, dc, c, ec, 0};
    }
    WriteTriLineEndRecord(L, n);
    g_TriLineCount = n;
}

void RemoveTinBoundaryWall()
{
    // A second call finds nothing raised and does nothing.
    if (!s_wall.raised) return;
    if (g_TriLines) {
        // Uses the flags the wall has set, so it must come before GiveBackHoles, which clears
        // them.
        for (int32_t i = 1; i <= g_WallLineCount && i <= g_TriLineCount; ++i)
            if (g_TriLines[i].flag) g_TriLines[i].left = TRI_NO_SIDE;
        // The wall's lines and points stand behind the old ones, so cutting the counts removes
        // them. The arrays keep their larger capacity.
        g_TriLineCount = std::min(g_TriLineCount, g_WallLineCount);
        WriteTriLineEndRecord(g_TriLines, g_TriLineCount);
        GiveBackHoles(g_TriLines, std::min(g_TriLineCount, s_wall.lineCount));
    }
    if (g_RndPoints) {
        g_RndCount = std::min(g_RndCount, g_WallFirstPoint - 1);
        WriteRndEndRecord(g_RndPoints, g_RndCount);
    }
    g_TriFlag = s_wall.triFlag;
    s_wall = stWallSaved{};
}

// ---- One level ------------------------------------------------------------------------------

stSliceLevelResult TraceSliceLevelOn(const stSliceTrace& t, const stRndPoint* points, const stSliceLevelParams& params)
{
    // Works on the arrays and parameters handed in and leaves the contour block alone. With
    // smoothing it writes the shared spline buffers, so two such calls must not run at the same
    // time.
    stSliceLevelResult result;
    if (t.count < 1 || !t.x || !t.pen) return result;
    int32_t first = 1;
    // Goes one step past the end so that the last polyline is handed on too. With 11 points and
    // pen moves at 1 and 7 the pieces are 1 to 6 and 7 to 11.
    for (int32_t i = 2; i <= t.count + 1; ++i) {
        if (i <= t.count && t.pen[i] != CONTOUR_PEN_MOVE) continue;
        AddPolyline(t, first, i - 1, points, params, result);
        first = i;
    }
    return result;
}

// ---- The document's calculation -------------------------------------------------------------

int32_t TraceSliceLevel(int32_t levelFlag, int32_t method, double smoothness, double areaTolerance, int32_t erase,
                        double* area)
{
    // Takes the level from g_ContourCurrentLevel and the points from the g_Trace arrays, so the
    // caller must have set both for this level.
    stSliceLevelParams params;
    params.level = g_ContourCurrentLevel;
    params.levelFlag = levelFlag;
    params.mode = g_SliceMode;
    params.method = method;
    params.smoothness = smoothness;
    params.areaDecimals = g_SliceAreaDecimals;
    params.areaTolerance = areaTolerance;
    params.erase = erase;
    params.wallFirstPoint = g_WallFirstPoint;
    params.capacity = g_RndCapacity;
    const stSliceTrace trace{g_TraceX, g_TraceY, g_TraceFrom, g_TraceTo, g_TracePen, g_TracePointCount};
    const stSliceLevelResult r = TraceSliceLevelOn(trace, g_RndPoints, params);

    for (const stSliceOpenLine& open : r.open) {
        CString text;
        text.Format(LoadStringOrEmpty(IDS_OPEN_CONTOUR), LevelText(params.level).c_str(), open.x1, open.y1, open.x2,
                    open.y2);
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
    // Follows what has really entered the block. If storing fails midway, the row's area then
    // matches the contours that are there, not the full total.
    double stored = 0.0;
    for (const stSliceContourData& c : r.contours) {
        if (AppendSliceContour(c) != 0) {
            AfxMessageBox(LoadStringOrEmpty(IDS_BLOCK_NO_MEMORY), MB_OK | MB_ICONERROR);
            *area = stored;
            return SLICE_TRACE_NO_MEMORY;
        }
        if (c.quantityUse == SLICE_USE_VALID) {
            if (c.attribute == SLICE_ATTR_GROUND) stored += c.area;
            else if (c.attribute == SLICE_ATTR_STORAGE) stored -= c.area;
        }
    }
    *area = r.totalArea;
    return r.splineLimit ? SLICE_TRACE_LIMIT : SLICE_TRACE_DONE;
}

stSliceRows TraceSliceRows(int32_t method, double smoothness, double areaTolerance, int32_t erase,
                           const std::function<bool(int32_t)>& stop)
{
    stSliceRows out;
    const int32_t rows = g_SliceLevelCount;
    std::vector<double> heights(static_cast<size_t>(std::max(rows, 0)));
    // The tolerance shifts the height that is traced, while the row and its contours keep the
    // plain level: 10 with a tolerance of 0.0001 is traced at 10.0001.
    for (int32_t i = 1; i <= rows; ++i) heights[static_cast<size_t>(i - 1)] = g_SliceLevels[i].level + g_ContourLevelTolerance;
    PlanContourHeights(heights.data(), rows);

    // The block was emptied: a row this run does not reach (a stop, a block that
    // cannot grow) has no contours, and no area of an earlier run either; the
    // volumes summed from the contours before go with them.
    ClearSliceLevelResults();
    std::vector<int> results;
    int32_t stoppedAt = rows + 1;           // the first row a stop left
    int32_t batchFirst = 1, batchEnd = 1;   // rows of the traced batch: [batchFirst, batchEnd)
    for (int32_t i = 1; i <= rows; ++i) {
        // Asked before each row with the number of rows done, so the first call passes 0 and a
        // stop leaves finished rows intact.
        if (stop && stop(i - 1)) {
            out.end = SliceRunEnd::Stopped;
            stoppedAt = i;
            break;
        }
        stSliceLevel& row = g_SliceLevels[i];
        g_ContourCurrentLevel = row.level;
        // With 40 rows the batches are 1 to 16, 17 to 32 and 33 to 40. The tracing is done per
        // batch, the evaluation row by row.
        if (i >= batchEnd) {
            batchFirst = i;
            batchEnd = std::min<int32_t>(rows + 1, i + static_cast<int32_t>(LEVELS_AT_ONCE));
            TraceContourLevels(heights.data() + (i - 1), batchEnd - batchFirst, results);
        }
        // The results count from the start of the batch. A row that could not be traced keeps the
        // area 0 set by ClearSliceLevelResults.
        if (results[static_cast<size_t>(i - batchFirst)] != 0) {
            out.skipped.push_back(row.level);
            continue;
        }
        // Selects this level's trace from the batch; it must come before TraceSliceLevel, which
        // reads the current trace.
        UseTracedLevel(i - batchFirst);
        double area = 0.0;
        const int32_t traced = TraceSliceLevel(row.levelFlag, method, smoothness, areaTolerance, erase, &area);
        row.area = area;
        if (traced == SLICE_TRACE_LIMIT) out.splineLimit = true;
        if (traced == SLICE_TRACE_NO_MEMORY) {
            // The row that failed is listed too, as its contours are incomplete, and so are the
            // rows after it.
            for (int32_t k = i; k <= rows; ++k) out.skipped.push_back(g_SliceLevels[k].level);
            out.end = SliceRunEnd::BlockFailed;
            break;
        }
    }
    // In table order: the rows skipped before the stop, then the rows after it.
    g_SliceLevelsNotTraced = out.skipped;
    // Adds rows only after a stop. After a failed block stoppedAt is still rows + 1, so the rows
    // already in skipped are not listed twice.
    for (int32_t k = stoppedAt; k <= rows; ++k) g_SliceLevelsNotTraced.push_back(g_SliceLevels[k].level);
    return out;
}

SliceRunEnd CalcSliceContours(HWND owner, int32_t method, double smoothness, double areaTolerance, int32_t erase)
{
    // Expects the wall to be raised and at least one row in the table. Gives back how the run
    // ended and shows the messages for it.
    if (!g_TriValid) {
        MessageBox(owner, LoadStringOrEmpty(IDS_NO_TIN), "", MB_OK | MB_ICONQUESTION);
        return SliceRunEnd::NoTin;
    }
    // The wall copies take their heights from the range.
    for (int32_t i = std::max(g_WallFirstPoint, 1); g_RndPoints && i <= g_RndCount; ++i) {
        stRndPoint& p = g_RndPoints[i];
        // At the lowest height the wall falls away from the outline, so a contour reaching the
        // edge closes round the higher ground. At the highest height it closes round the lower
        // ground instead. With the height of the source point the wall has no height at all.
        if (g_SliceMode == SLICE_MODE_GROUND) {
            p.Z = g_RndZMin;
        } else if (g_SliceMode == SLICE_MODE_STORAGE) {
            p.Z = g_RndZMax;
        } else if (g_SliceMode == SLICE_MODE_CLOSED_ONLY) {
            // A wall copy is named by the number of the point it copies.
            int32_t source = 0;
            // The length is bounded because the name may fill its field without a terminator. A
            // name outside 1 to g_WallFirstPoint - 1 leaves the copy's height as it is.
            if (ReadIntegerField(p.name, p.name + strnlen(p.name, sizeof(p.name)), 1, g_WallFirstPoint - 1, &source) ==
                NUMBER_OK)
                p.Z = g_RndPoints[source].Z;
        }
    }

    CContourRunScope scope(owner);
    if (AllocContourTraceBuffers() != 0) {
        AfxMessageBox(CONTOUR_NO_TRACE_MEMORY, MB_OK | MB_ICONWARNING);
        return SliceRunEnd::NoMemory;
    }
    if (method != CONTOUR_METHOD_LINES && AllocSplineBuffers() != 0) {
        AfxMessageBox(CONTOUR_NO_SPLINE_MEMORY, MB_OK | MB_ICONINFORMATION);
        // The run goes on with straight lines. Only the local copy changes, so the user's chosen
        // method is kept for the next run.
        method = CONTOUR_METHOD_LINES;
    }
    ClearSliceContourFlags();
    g_ContourCurrentLevel = g_SliceLevels[1].level;
    OpenContourProgressWindow(owner, IDS_RUNNING);
    scope.BeginBusy();
    CProgressPacer pace(nullptr, g_ProgressHwnd);
    pace.ShowNow();   // before the first rows are traced
    // The question is put only when Tick returns true; otherwise the second half is not evaluated
    // and the run continues.
    const stSliceRows traced = TraceSliceRows(method, smoothness, areaTolerance, erase, [&pace](int32_t done) {
        return pace.Tick(static_cast<uint64_t>(done)) && AskStopContourRun(pace, IDS_STOP_QUESTION);
    });
    const SliceRunEnd end = traced.end;
    const bool splineLimit = traced.splineLimit;
    const std::vector<double>& skipped = traced.skipped;
    scope.EndBusy();

    if (splineLimit) AfxMessageBox(LoadStringOrEmpty(IDS_SPLINE_LIMIT), MB_OK | MB_ICONINFORMATION);
    if (!skipped.empty()) ShowSkippedLevels(owner, LEVELS_SKIPPED, skipped);
    // A failed block gets no closing message here, because TraceSliceLevel has already shown one.
    if (end == SliceRunEnd::Stopped) MessageBox(owner, RUN_STOPPED, "", CLOSING_STYLE);
    else if (end == SliceRunEnd::Finished) MessageBox(owner, LoadStringOrEmpty(IDS_FINISHED), "", CLOSING_STYLE);
    return end;
}

bool RunSliceAreaCalculation(CWnd* owner, double areaTolerance, int32_t erase)
{
    const HWND hwnd = SafeHwnd(owner);
    if (g_SliceLevelCount < 1) {
        MessageBox(hwnd, LoadStringOrEmpty(IDS_NO_LEVELS), "", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // An open progress window means that a run is under way, and a second one would work on the
    // same shared buffers and wall.
    if (g_ProgressHwnd) return false;
    g_SliceLevelsOfSet = 1;   // the levels calculated on are the set's
    CContSel dialog(owner);
    dialog.m_Method = g_SliceMethod;
    dialog.m_Smoothness = g_SliceSmoothness;
    const INT_PTR answer = dialog.DoModal();
    // Taken over before the answer is checked, so the settings survive even when the dialog is
    // left without starting.
    g_SliceMethod = dialog.m_Method;
    g_SliceSmoothness = dialog.m_Smoothness;
    if (answer != IDOK) return false;

    // Nothing may return between raising and removing the wall, or the document would keep the
    // extra points and lines.
    AddTinBoundaryWall();
    const SliceRunEnd end = CalcSliceContours(hwnd, g_SliceMethod, g_SliceSmoothness, areaTolerance, erase);
    RemoveTinBoundaryWall();
    // In these two cases no level was traced. A stopped run or a failed block goes on below, since
    // the rows done before it are a usable result.
    if (end == SliceRunEnd::NoTin || end == SliceRunEnd::NoMemory) return false;
    g_ShowSliceContours = -1;
    g_SliceContourValid = -1;
    NoteResultMadeOnGround(GROUND_RESULT_SLICE_CONTOURS);
    g_LineLayersDrawn = 0;
    MarkModified(DATA_PART_CONTOURS);
    RedrawMainViewFull();
    return true;
}

// ---- Dialog 2001 ------------------------------------------------------------------------------

namespace {

constexpr UINT IDD_CONT_SEL = 2001;
constexpr int IDC_METHOD_LINES = 1250, IDC_METHOD_THROUGH_POINTS = 1252;
constexpr int IDC_SMOOTHNESS = 1781, IDC_TOLERANCE = 1468, IDC_START = 1793, IDC_STOP = 1188;
constexpr double DIAGONAL_PARTS = 500.0;

void ShowNumber(CWnd* dialog, int id, const char* format, double value)
{
    CString text;
    text.Format(format, value);
    dialog->SetDlgItemText(id, text);
}

} // namespace

BEGIN_MESSAGE_MAP(CContSel, CDialogEx)
    ON_COMMAND_RANGE(IDC_METHOD_LINES, IDC_METHOD_THROUGH_POINTS, OnMethod)
    ON_EN_KILLFOCUS(IDC_SMOOTHNESS, OnSmoothness)
    ON_EN_KILLFOCUS(IDC_TOLERANCE, OnTolerance)
    ON_BN_CLICKED(IDC_START, OnStart)
    ON_BN_CLICKED(IDC_STOP, OnStop)
END_MESSAGE_MAP()

CContSel::CContSel(CWnd* parent) : CDialogEx(IDD_CONT_SEL, parent) {}

BOOL CContSel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The method is added to the first button's id, so a value outside 0 to 2 would address
    // another control.
    m_Method = std::clamp(m_Method, 0, 2);
    CheckRadioButton(IDC_METHOD_LINES, IDC_METHOD_THROUGH_POINTS, IDC_METHOD_LINES + m_Method);
    if (CWnd* edit = GetDlgItem(IDC_SMOOTHNESS)) edit->EnableWindow(m_Method != 0);
    // 0 stands for not chosen yet. The default is a 500th of the diagonal of the points in use: an
    // extent of 300 by 400 has a diagonal of 500 and gives 1.0.
    if (m_Smoothness == 0.0) {
        const stPointExtent e = PointsInUseExtent();
        m_Smoothness = std::hypot(e.xmax - e.xmin, e.ymax - e.ymin) / DIAGONAL_PARTS;
    }
    ShowNumber(this, IDC_SMOOTHNESS, "%8.3f", m_Smoothness);
    ShowNumber(this, IDC_TOLERANCE, "%9.6f", g_ContourLevelTolerance);
    return TRUE;
}

// Enter can confirm the dialog while an edit still has the focus, so both edits are read here
// instead of waiting for their focus loss.
void CContSel::OnOK()
{
    OnSmoothness();
    OnTolerance();
    EndDialog(IDOK);
}

// The ids 1250 to 1252 give the methods 0 to 2. Smoothness has no meaning for method 0, straight
// lines, so its edit is disabled then.
void CContSel::OnMethod(UINT id)
{
    m_Method = static_cast<int32_t>(id) - IDC_METHOD_LINES;
    if (CWnd* edit = GetDlgItem(IDC_SMOOTHNESS)) edit->EnableWindow(m_Method != 0);
}

void CContSel::OnSmoothness()
{
    const double v = GetWindowDouble(GetDlgItem(IDC_SMOOTHNESS));
    // Zero or a negative number is refused and the previous value is shown again.
    if (v > 0.0) m_Smoothness = v;
    ShowNumber(this, IDC_SMOOTHNESS, "%8.3f", m_Smoothness);
}

// Writes straight into the shared tolerance that TraceSliceRows adds to the levels, so the value
// stays even if no calculation is started.
void CContSel::OnTolerance()
{
    g_ContourLevelTolerance = GetWindowDouble(GetDlgItem(IDC_TOLERANCE));
    ShowNumber(this, IDC_TOLERANCE, "%9.6f", g_ContourLevelTolerance);
}
