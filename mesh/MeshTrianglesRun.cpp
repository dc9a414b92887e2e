// The mesh elevation run from the TIN on the document's arrays: the checks, the
// progress window with its Q key, the node loop in batches of rows, the closing
// steps and messages.

#include "mesh/MeshElevationRun.h"

#include "alignment/JdnInfo.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/TextHelpers.h"
#include "mesh/MeshRun.h"
#include "mesh/MeshRunSteps.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "tin/TinOrder.h"
#include "tin/TriMeshSearch.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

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
// The grid's walk table costs about as much to make as a node query or two per TIN
// line save (more on several threads, which share the queries but not the
// making): only grids of at least this many nodes per line use it.
constexpr int64_t WALK_NODES_PER_LINE = 2;
// The grid's corner copy costs about as much to make as a node query on a TIN
// numbered at random saves for every eight lines: grids of at least one node for
// every four lines whose queries go to the grid use it on such a TIN.
constexpr int64_t CORNER_LINES_PER_NODE = 4;
// Rows computed between two looks at the progress and the Q key: whole rows of
// about this many nodes, a few milliseconds of work.
constexpr int32_t NODES_PER_BATCH = 16384;

} // namespace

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
    // Enough nodes for the walk to pay for its table; without memory for it the
    // grid answers alone.
    const bool walk = int64_t{layout.count} >= WALK_NODES_PER_LINE * g_TriLineCount && grid.BuildWalk();
    // A numbering that scatters neighbours over the point records: the grid's
    // queries read a copy of the corners in the grid's order (without memory for
    // it, the records).
    if (!walk && CORNER_LINES_PER_NODE * int64_t{layout.count} >= g_TriLineCount &&
        !StoredOrderIsLocal(g_TriLines, g_TriLineCount, g_RndCount))
        grid.BuildCornerCopy();
    // A current run writes the nodes in place: the mesh before is kept so that
    // a cancel puts it back (a plan run stores its values only when done).
    stMeshBeforeNodes before;
    if (!toPlan) {
        before = KeepMeshBeforeNodes(layout.count);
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
    job.walk = walk;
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
            mapper.StorePlanValues(cells, planValues.data());
        }
    }
    grid.Release();
    if (cancelled && before.kept) {
        RestoreMeshBeforeNodes(before);
        info.Close();
        busy.reset();
        return MESH_ELEV_NOT_DONE;
    }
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
