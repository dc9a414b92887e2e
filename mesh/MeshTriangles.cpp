// Mesh node elevations from the TIN: the node loop (rows in turn, the nodes of a
// row on all threads) and the computation on the document's arrays.

#include "mesh/MeshElevation.h"

#include "alignment/JdnInfo.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/PlaneGeometry.h"
#include "app/TextHelpers.h"
#include "app/WorkThreads.h"
#include "mesh/MeshRun.h"
#include "mesh/MeshRunSteps.h"
#include "mesh/MeshTinWalk.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "tin/TriMeshSearch.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr UINT IDS_ABORT_QUESTION = 5375;   // "メッシュ標高計算を中止してよろしいですか"
constexpr UINT IDS_RUNNING = 5376;          // "メッシュ標高計算中[Qキー：中止]"
constexpr UINT IDS_FINISHED = 5557;         // "三角網メッシュ標高計算終了。"
constexpr UINT IDS_FINISHED_SAVE = 5558;    // "三角網メッシュ標高計算終了。\n計算結果を保存しますか？"
constexpr const char* FIRST_LINE = "Triangle mapping...";
constexpr int PROGRESS_BAR_PERCENT = 40;
// The walk's triangles cost about as much to make as four or five grid queries per
// TIN line save (more on several threads, which share the queries but not the
// making): only grids of at least this many nodes per line use it.
constexpr int64_t WALK_NODES_PER_LINE = 8;
// Rows computed between two looks at the progress and the Q key: whole rows of
// about this many nodes, a few milliseconds of work.
constexpr int32_t NODES_PER_BATCH = 16384;
// Nodes that pay for one more thread of the node loop (a millisecond or so).
constexpr int64_t NODES_A_THREAD = 4096;

// The nodes' plan values of a plan computation go to the records only when it
// ends: position, Col, Row, and PlanZ / PlanFlag (a missing node copies Z).
void StorePlanValues(stMeshCell* cells, const stMeshNodeValue* values, const CMeshTriangleMapper::stJob& job)
{
    const stMeshLayout& l = job.layout;
    for (int32_t r = 1; r <= l.rows; ++r) {
        for (int32_t c = 1; c <= l.cols; ++c) {
            const int64_t i = c + int64_t{r - 1} * l.cols;
            stMeshCell& cell = cells[i];
            MeshNodePosition(job.axes, l, job.pitchL, job.pitchW, c, r, &cell.X, &cell.Y);
            cell.Col = c;
            cell.Row = r;
            cell.PlanFlag = values[i].found ? 1 : 0;
            cell.PlanZ = values[i].found ? values[i].z : cell.Z;
        }
    }
}

} // namespace

// ---- The node loop ------------------------------------------------------------------------

CMeshTriangleMapper::CMeshTriangleMapper(const stJob& job) : m_Job(job), m_Slots(omp_get_max_threads()) {}

bool CMeshTriangleMapper::NodeValue(double x, double y, int32_t* triangle, double* z) const
{
    const stJob& job = m_Job;
    if (job.areaCount > 0 && TestPointInPolygon(job.areaX, job.areaY, job.areaCount, x, y, 0) == POLY_OUTSIDE)
        return false;
    const int32_t t = *triangle >= 0 ? job.walk->Walk(*triangle, x, y) : -1;
    if (t >= 0) {
        *z = job.walk->Height(t, x, y);
        *triangle = t;
        return true;
    }
    if (!job.grid) return false;
    const int32_t line = job.grid->FindZ(x, y, z);
    if (job.walk) *triangle = job.walk->TriangleOfLine(line);
    return line != 0;
}

void CMeshTriangleMapper::MapRows(int32_t first, int32_t last, stMeshCell* cells, stMeshNodeValue* values,
                                  stMeshElevRange* range)
{
    const stJob& job = m_Job;
    const int32_t cols = job.layout.cols;
    const int threads = WorkThreads(int64_t{cols} * (last - first + 1), NODES_A_THREAD, static_cast<int>(m_Slots.size()));
    for (stSlot& s : m_Slots) s.range = stMeshElevRange{};
    // Pieces of one row and one block of columns, in the order block by block, row
    // by row within a block; a thread takes the rows of a block at a time, so its
    // nodes lie close together and their queries share cached cells, and takes the
    // next block when it is done, so a thread held up by the system holds up no
    // other. A narrow grid spreads over the threads by rows all the same.
    const int64_t blocks = (cols + MESH_WALK_BLOCK - 1) / MESH_WALK_BLOCK, rows = last - first + 1;
    const int64_t chunk = std::max<int64_t>(1, blocks >= threads ? rows : rows * blocks / threads);
#pragma omp parallel for schedule(dynamic, chunk) num_threads(threads)
    for (int64_t piece = 0; piece < blocks * rows; ++piece) {
        stMeshElevRange& slot = m_Slots[omp_get_thread_num()].range;
        const auto r = static_cast<int32_t>(first + piece % rows);
        const auto c0 = static_cast<int32_t>(piece / rows) * MESH_WALK_BLOCK + 1;
        const int32_t c1 = std::min(cols, c0 + MESH_WALK_BLOCK - 1);
        int32_t triangle = -1;   // of the node before in this piece, for the walk
        for (int32_t c = c0; c <= c1; ++c) {
            double x, y, z = 0.0;
            MeshNodePosition(job.axes, job.layout, job.pitchL, job.pitchW, c, r, &x, &y);
            const bool found = NodeValue(x, y, &triangle, &z);
            z = found ? RoundAsPrinted(z, MESH_NODE_DECIMALS) : 0.0;
            if (found) slot.Fold(z);
            const int64_t i = c + int64_t{r - 1} * cols;
            if (cells) {
                stMeshCell& cell = cells[i];
                cell.X = x;
                cell.Y = y;
                cell.Col = c;
                cell.Row = r;
                cell.Z = z;
                cell.ZFlag = found ? 1 : 0;
            }
            if (values) values[i] = {z, found ? 1 : 0};
        }
    }
    for (const stSlot& s : m_Slots) range->Fold(s.range);
}

// ---- The computation on the document ------------------------------------------------------

int32_t CalcMeshElevationsByTriangles(int32_t missingRule, double givenElev, int32_t toPlan, int32_t withOutline,
                                      int32_t staggered)
{
    stMeshLayout layout;
    if (!PrepareMeshLayout(toPlan != 0, staggered != 0, &layout)) return MESH_ELEV_NOT_DONE;
    std::vector<stMeshNodeValue> planValues;
    try {
        if (toPlan) planValues.resize(static_cast<size_t>(layout.count) + 1);
    } catch (const std::bad_alloc&) {
        ShowMeshWorkMemoryMessage();
        return MESH_ELEV_NOT_DONE;
    }

    std::optional<CDocFileBusy> busy(std::in_place);
    CJdnInfoScope info(FIRST_LINE, "");
    CTriMeshSearchODN grid;
    if (grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount) != 0) {
        info.Close();
        busy.reset();
        ShowMeshWorkMemoryMessage();
        return MESH_ELEV_NOT_DONE;
    }
    // Enough nodes for the walk to pay for its triangles; without memory for them
    // the grid answers alone.
    CTinWalk walk;
    if (int64_t{layout.count} >= WALK_NODES_PER_LINE * g_TriLineCount)
        walk.Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
    if (!toPlan) {
        SetMeshLayoutGlobals(layout);
        ClearPlanMesh();
    }
    const stMeshAreaCopy area = CopyMeshArea();

    CMeshTriangleMapper::stJob job;
    job.axes = MeshAxes();
    job.layout = layout;
    job.pitchL = g_MeshPitchL;
    job.pitchW = g_MeshPitchW;
    job.areaX = area.x;
    job.areaY = area.y;
    job.areaCount = area.count;
    job.grid = &grid;
    job.walk = walk.IsBuilt() ? &walk : nullptr;
    CMeshTriangleMapper mapper(job);

    bool cancelled = false;
    stMeshElevRange range;
    {
        CMeshCellLock lock(g_MeshCellsMem);
        stMeshCell* cells = lock.Get();
        if (!toPlan) ClearMeshRecords(cells, lock.Held(), layout.count, true);
        SetJdnInfoLines(LoadStringOrEmpty(IDS_RUNNING), nullptr);
        CProgressBar bar(LoadStringOrEmpty(IDS_RUNNING), PROGRESS_BAR_PERCENT, static_cast<uint64_t>(layout.rows));
        CProgressPacer pace(&bar, JdnInfoWindow());
        char rows[THOUSANDS_MAX_BYTES];
        std::snprintf(rows, sizeof(rows), "%d", layout.rows);
        InsertThousandsSeparators(rows);
        const int32_t batch = std::max<int32_t>(1, NODES_PER_BATCH / layout.cols);
        for (int32_t r = 1; r <= layout.rows; r += batch) {
            std::snprintf(g_JdnInfoLine2, sizeof(g_JdnInfoLine2), "[ %ld ] / [ %s ]", static_cast<long>(r), rows);
            pace.Tick(static_cast<uint64_t>(r));
            if (pace.AbortKey('Q') &&
                AfxMessageBox(LoadStringOrEmpty(IDS_ABORT_QUESTION), MB_YESNO | MB_ICONQUESTION) != IDNO) {
                cancelled = true;
                break;
            }
            mapper.MapRows(r, std::min(r + batch - 1, layout.rows), toPlan ? nullptr : cells,
                           toPlan ? planValues.data() : nullptr, &range);
        }
        if (!cancelled && !toPlan) FillMissingNodes(cells, lock.Held(), layout.count, missingRule, givenElev, range);
        if (!cancelled && toPlan) {
            SetMeshLayoutGlobals(layout);
            ClearMeshRecords(cells, lock.Held(), layout.count, false);
            StorePlanValues(cells, planValues.data(), job);
        }
    }
    grid.Release();
    walk.Release();
    stMeshRunEnd end;
    end.toPlan = toPlan != 0;
    end.withOutline = withOutline != 0;
    end.cancelled = cancelled;
    end.finishedText = IDS_FINISHED;
    end.askSaveText = IDS_FINISHED_SAVE;
    FinishMeshRun(end, info);
    busy.reset();
    ShowMeshRunEnd(end);
    return cancelled ? MESH_ELEV_NOT_DONE : MESH_ELEV_DONE;
}
