// Mesh node elevations from the contour work file: the crossings of every row
// line with the contours (pass 1, staged in the scratch file by row), then each
// row's nodes interpolated between the crossings around them (pass 2); and the
// row operations of pass 2.

#include "mesh/MeshElevation.h"

#include "alignment/JdnInfo.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/TextHelpers.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "frame/MainFrm.h"
#include "mesh/MeshOutline.h"
#include "mesh/MeshRun.h"
#include "mesh/MeshRunSteps.h"
#include "mesh/MeshScratch.h"
#include "platform/afx/Afx.h"
#include "platform/fs/TempFiles.h"
#include "platform/res/Resources.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr UINT IDS_NO_CONTOUR_FILE = 5703;    // "等高線データファイルが見つかりません。"
constexpr UINT IDS_CROSSING_LINE = 5705;      // "等高線とメッシュの交点計算中[Qキー：中止]"
constexpr UINT IDS_LEVEL_LINE = 5752;         // "標高値[%10.3lf]"
constexpr UINT IDS_ABORT_QUESTION = 5375;     // "メッシュ標高計算を中止してよろしいですか"
constexpr UINT IDS_NODES_LINE = 5508;         // "交点データをメッシュデータに変換中"
constexpr UINT IDS_NO_CROSSINGS = 5359;       // "メッシュと等高線の交点が見つかっていません。"
constexpr UINT IDS_NO_ROW_MEMORY = 5350;      // "メッシュデータ作業用メモリ２が確保できませんでした。"
constexpr UINT IDS_FINISHED = 5708;           // "等高線メッシュ標高計算終了。"
constexpr UINT IDS_FINISHED_SAVE = 5709;      // "等高線メッシュ標高計算終了。\n計算結果を保存しますか？"

constexpr double ROW_REACH = 1000.0;           // row lines reach this many pitches beyond the frame along L
constexpr double LEVEL_STEP_MIN = 0.00001;     // smaller steps between contour levels are no interval
constexpr double FLAT_PAIR = 0.00001;          // bracketing levels closer than this make no straight line
constexpr double ROW_SEARCH_MARGIN = 0.01;     // metres around a segment's span across the rows

// The row lines of pass 1: u of each row (accumulated pitch by pitch) and the
// ends of both halves along L.
struct stRowLines {
    stMeshAxes axes;
    std::vector<double> u;     // 1-based
    double forwardV = 0.0;     // g_MeshLength + ROW_REACH pitches
    double backwardV = 0.0;    // -ROW_REACH pitches
};

// u of rows 1..rows and, accumulated in the same way, v of columns 1..cols.
std::vector<double> Accumulated(int32_t n, double pitch)
{
    std::vector<double> at(static_cast<size_t>(n) + 1, 0.0);
    double d = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        at[static_cast<size_t>(i)] = d;
        d += pitch;
    }
    return at;
}

// Pass 1 for one segment: its crossings with the two halves of every row line
// near it, +distance from the row's start on the forward half, -distance on the
// backward half.
bool CrossRows(const stRowLines& rows, double x1, double y1, double x2, double y2, double level,
               CRowCrossingScratch& scratch)
{
    double u1, v1, u2, v2;
    MeshFrameCoords(rows.axes, x1, y1, &u1, &v1);
    MeshFrameCoords(rows.axes, x2, y2, &u2, &v2);
    const double lo = std::min(u1, u2) - ROW_SEARCH_MARGIN, hi = std::max(u1, u2) + ROW_SEARCH_MARGIN;
    if (!(lo <= hi)) return true;   // a point that is no number crosses nothing
    auto it = std::lower_bound(rows.u.begin() + 1, rows.u.end(), lo);
    for (; it != rows.u.end() && *it <= hi; ++it) {
        const auto r = static_cast<int32_t>(it - rows.u.begin());
        double sx, sy, fx, fy, bx, by, cx, cy;
        MeshFramePoint(rows.axes, *it, 0.0, &sx, &sy);
        MeshFramePoint(rows.axes, *it, rows.forwardV, &fx, &fy);
        MeshFramePoint(rows.axes, *it, rows.backwardV, &bx, &by);
        if (CrossMeshSegment(x1, y1, x2, y2, sx, sy, fx, fy, MESH_CONTOUR_TOLS, &cx, &cy) &&
            !scratch.Add(r, std::hypot(cx - sx, cy - sy), level))
            return false;
        if (CrossMeshSegment(x1, y1, x2, y2, sx, sy, bx, by, MESH_CONTOUR_TOLS, &cx, &cy) &&
            !scratch.Add(r, -std::hypot(cx - sx, cy - sy), level))
            return false;
    }
    return true;
}

// The scratch file's name: the frame's when it has one, else a new temporary file.
std::string ScratchPath()
{
    if (g_TempPath4[0]) return g_TempPath4;
    char dir[MAX_PATH], path[MAX_PATH];
    if (GetTempPath(MAX_PATH, dir) == 0 || GetTempFileName(dir, "kez", 0, path) == 0) return {};
    return path;
}

// Lagrange polynomial at x through the crossings of slots[0..n-1]; factors of two
// equal positions are left out.
double Lagrange(const stMeshCrossing* r, const int32_t* slots, int n, double x)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const stMeshCrossing& a = r[slots[i]];
        double w = 1.0;
        for (int j = 0; j < n; ++j) {
            const stMeshCrossing& b = r[slots[j]];
            if (j != i && b.pos != a.pos) w *= (x - b.pos) / (a.pos - b.pos);
        }
        sum += a.level * w;
    }
    return sum;
}

// The distinct crossings of four slots (0 for none).
int Stencil(const int32_t (&slots)[4], int32_t* out)
{
    int n = 0;
    for (int32_t s : slots)
        if (s > 0 && std::find(out, out + n, s) == out + n) out[n++] = s;
    return n;
}

} // namespace

// ---- Rows of crossings -------------------------------------------------------------------

void SortCrossingsByPosition(stMeshCrossing* records, int32_t n)
{
    if (n > 1)
        std::stable_sort(records + 1, records + n + 1,
                         [](const stMeshCrossing& a, const stMeshCrossing& b) { return a.pos < b.pos; });
}

int32_t LastBracketingPair(const stMeshCrossing* records, int32_t n, double x)
{
    if (n < 2) return 0;
    // j: crossings at or before x.
    const stMeshCrossing* after = std::upper_bound(records + 1, records + n + 1, x,
                                                   [](double v, const stMeshCrossing& c) { return v < c.pos; });
    const auto j = static_cast<int32_t>(after - (records + 1));
    if (j == 0) return 0;
    if (j < n) return j;
    return records[n].pos == x ? n - 1 : 0;
}

bool InterpolateCrossingsLinear(const stMeshCrossing* r, int32_t n, double x, double* z)
{
    *z = 0.0;
    const int32_t k = LastBracketingPair(r, n, x);
    if (k == 0) return false;
    const double span = r[k + 1].pos - r[k].pos;
    *z = span > 0.0 ? r[k].level + (r[k + 1].level - r[k].level) * (x - r[k].pos) / span : r[k + 1].level;
    return true;
}

bool InterpolateCrossingsCurve(const stMeshCrossing* r, int32_t n, double x, double tolFloor, double* z)
{
    *z = 0.0;
    const int32_t k = LastBracketingPair(r, n, x);
    if (k == 0) return false;
    const double f = r[k].level, e = r[k + 1].level;
    if (!(r[k + 1].pos > r[k].pos)) {
        *z = e;
        return true;
    }
    const double tol = std::max(std::fabs(e - f), tolFloor > 0.0 ? tolFloor : MESH_CURVE_MIN_TOL);
    auto passes = [&](double c) { return std::isfinite(c) && std::fabs(c - f) <= tol && std::fabs(c - e) <= tol; };

    // Slots; outside 1..n they are 0, and with three crossings they take the third.
    int32_t s1 = k + 1 == n ? k - 2 : k + 2, s2 = k + 1, s3 = k, s4 = k == 1 ? 4 : k - 1;
    auto valid = [n](int32_t s) { return s >= 1 && s <= n ? s : 0; };
    s1 = valid(s1);
    s4 = valid(s4);
    if (n == 3) {
        const int32_t third = 6 - s2 - s3;
        if (!s1) s1 = third;
        if (!s4) s4 = third;
    }
    const bool flat = std::fabs(f - e) <= FLAT_PAIR;
    const int32_t tries[5][4] = {
        {s1, s2, s3, s4},
        {s1, s2, s3, 0},
        {s2, s3, s4, 0},
        {s2, s3, flat ? s4 : 0, 0},
        {s1, s2, s3, s4},
    };
    int32_t slots[4];
    double c = 0.0;
    for (const auto& t : tries) {
        c = Lagrange(r, slots, Stencil(t, slots), x);
        if (passes(c)) {
            *z = c;
            return true;
        }
    }
    for (int i = 0; i < MESH_CURVE_MAX_AVERAGING && std::isfinite(c); ++i) {
        c = (f + e + c) / 3.0;
        if (passes(c)) {
            *z = c;
            return true;
        }
    }
    *z = f + (e - f) * (x - r[k].pos) / (r[k + 1].pos - r[k].pos);
    return true;
}

// ---- The computation on the document ------------------------------------------------------

int32_t CalcMeshElevationsFromContours(int32_t method, int32_t missingRule, double givenElev, int32_t toPlan,
                                       int32_t withOutline)
{
    CContourPartReader reader;
    if (!g_ContourTempPath1[0] || !reader.Open(g_ContourTempPath1)) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_CONTOUR_FILE), MB_OK);
        return MESH_ELEV_NOT_DONE;
    }
    stMeshLayout layout;
    if (!PrepareMeshLayout(toPlan != 0, false, &layout)) return MESH_ELEV_NOT_DONE;
    const stMeshAreaCopy area = CopyMeshArea();
    const double pitchL = g_MeshPitchL, pitchW = g_MeshPitchW;
    stRowLines rows;
    rows.axes = MeshAxes();
    std::optional<CRowCrossingScratch> scratch;
    std::vector<double> columnV;
    try {
        rows.u = Accumulated(layout.rows, pitchW);
        columnV = Accumulated(layout.cols, pitchL);
        scratch.emplace(layout.rows);
    } catch (const std::bad_alloc&) {
        ShowMeshWorkMemoryMessage();
        return MESH_ELEV_NOT_DONE;
    }
    rows.forwardV = g_MeshLength + ROW_REACH * pitchL;
    rows.backwardV = -ROW_REACH * pitchL;
    const std::string scratchPath = ScratchPath();
    if (scratchPath.empty() || !scratch->Create(scratchPath.c_str())) {
        ShowWriteFailed(scratchPath.c_str());
        return MESH_ELEV_NOT_DONE;
    }

    std::optional<CDocFileBusy> busy(std::in_place);
    CJdnInfoScope info(LoadStringOrEmpty(IDS_CROSSING_LINE), "");
    CProgressPacer pace(nullptr, JdnInfoWindow());

    // Pass 1: the crossings, and the contour interval as the curve's least tolerance.
    bool cancelled = false;
    double tolFloor = 0.0, previous = 0.0;
    std::vector<double> xs, ys;
    double level = 0.0;
    for (int64_t part = 1; reader.Next(&level, xs, ys); ++part) {
        std::snprintf(g_JdnInfoLine2, sizeof(g_JdnInfoLine2), LoadStringOrEmpty(IDS_LEVEL_LINE), level);
        pace.Tick(static_cast<uint64_t>(part));
        if (pace.AbortKey('Q') &&
            AfxMessageBox(LoadStringOrEmpty(IDS_ABORT_QUESTION), MB_YESNO | MB_ICONQUESTION) != IDNO) {
            cancelled = true;
            break;
        }
        const double step = std::fabs(level - previous);
        if (part > 1 && step > LEVEL_STEP_MIN && (tolFloor == 0.0 || step < tolFloor)) tolFloor = step;
        previous = level;
        for (size_t k = 0; k + 1 < xs.size() && !scratch->Failed(); ++k)
            CrossRows(rows, xs[k], ys[k], xs[k + 1], ys[k + 1], level, *scratch);
        if (scratch->Failed()) break;
    }
    reader.Close();
    const stFileCheck damage = reader.Check();
    const bool written = !cancelled && damage.Sound() && scratch->Finish();
    stMeshRunEnd end;
    end.toPlan = toPlan != 0;
    end.withOutline = withOutline != 0;
    end.finishedText = IDS_FINISHED;
    end.askSaveText = IDS_FINISHED_SAVE;
    const char* stop = nullptr;   // a string id's text that ends the run before the nodes
    std::vector<stMeshCrossing> row;
    if (!cancelled && written) {
        if (scratch->MaxCount() < 1) stop = LoadStringOrEmpty(IDS_NO_CROSSINGS);
        else {
            try {
                row.resize(static_cast<size_t>(scratch->MaxCount()) + 2);
            } catch (const std::bad_alloc&) {
                stop = LoadStringOrEmpty(IDS_NO_ROW_MEMORY);
            }
        }
    }
    if (cancelled || !written || stop) {
        scratch->Remove();
        if (cancelled) {
            if (!toPlan) ClearPlanMesh();
            end.cancelled = true;
            FinishMeshRun(end, info);
        }
        info.Close();
        busy.reset();
        if (!damage.Sound()) ShowFileRefused(g_ContourTempPath1, damage);
        else if (!cancelled && !written) ShowWriteFailed(scratchPath.c_str());
        else if (stop) AfxMessageBox(stop, MB_OK);
        return MESH_ELEV_NOT_DONE;
    }

    // Pass 2: the nodes row by row.
    SetMeshLayoutGlobals(layout);
    if (!toPlan) ClearPlanMesh();
    SetJdnInfoLines(LoadStringOrEmpty(IDS_NODES_LINE), "");
    stMeshElevRange range;
    bool readFailed = false;
    {
        CMeshCellLock lock(g_MeshCellsMem);
        stMeshCell* cells = lock.Get();
        ClearMeshRecords(cells, lock.Held(), layout.count, !toPlan);
        for (int32_t r = 1; r <= layout.rows; ++r) {
            std::snprintf(g_JdnInfoLine2, sizeof(g_JdnInfoLine2), "[%6ld]/[%6ld]", static_cast<long>(r),
                          static_cast<long>(layout.rows));
            pace.Tick(static_cast<uint64_t>(r));
            const auto n = static_cast<int32_t>(scratch->Count(r));
            const bool interpolate = n >= 2 && scratch->ReadRow(r, row.data());
            readFailed = readFailed || (n >= 2 && !interpolate);
            if (interpolate) SortCrossingsByPosition(row.data(), n);
            for (int32_t c = 1; c <= layout.cols; ++c) {
                stMeshCell& cell = cells[c + int64_t{r - 1} * layout.cols];
                const double v = columnV[static_cast<size_t>(c)];
                MeshFramePoint(rows.axes, rows.u[static_cast<size_t>(r)], v, &cell.X, &cell.Y);
                cell.Col = c;
                cell.Row = r;
                double z = 0.0;
                bool found = interpolate && !OutsideMeshArea(area, cell.X, cell.Y);
                if (found)
                    found = method == MESH_CONTOUR_CURVE ? InterpolateCrossingsCurve(row.data(), n, v, tolFloor, &z)
                                                         : InterpolateCrossingsLinear(row.data(), n, v, &z);
                if (found) {
                    z = RoundAsPrinted(z, MESH_NODE_DECIMALS);
                    range.Fold(z);
                }
                if (toPlan) {
                    cell.PlanZ = found ? z : cell.Z;
                    cell.PlanFlag = found ? 1 : 0;
                } else {
                    cell.Z = found ? z : 0.0;
                    cell.ZFlag = found ? 1 : 0;
                }
            }
        }
        if (!toPlan) FillMissingNodes(cells, lock.Held(), layout.count, missingRule, givenElev, range);
    }
    scratch->Remove();
    FinishMeshRun(end, info);
    busy.reset();
    if (readFailed) ShowFileRefused(scratchPath.c_str(), stFileCheck{FILE_READ_ERROR, 0});
    ShowMeshRunEnd(end);
    return MESH_ELEV_DONE;
}
