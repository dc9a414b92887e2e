// The mesh elevation run from the contour work file on the document's arrays:
// the checks, the scratch file, the progress window with its Q key over both
// passes, the closing steps and messages.

#include "mesh/MeshElevationRun.h"

#include "alignment/JdnInfo.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/ShellState.h"
#include "app/TextHelpers.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "mesh/MeshOutline.h"
#include "mesh/MeshRun.h"
#include "mesh/MeshRunSteps.h"
#include "mesh/MeshScratch.h"
#include "platform/afx/Afx.h"
#include "platform/fs/TempFiles.h"
#include "platform/res/Resources.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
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

// The scratch file's name: the frame's when it has one, else a new temporary file.
std::string ScratchPath()
{
    if (g_TempPath4[0]) return g_TempPath4;
    char dir[MAX_PATH], path[MAX_PATH];
    if (GetTempPath(MAX_PATH, dir) == 0 || GetTempFileName(dir, "kez", 0, path) == 0) return {};
    return path;
}

} // namespace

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
    std::optional<CMeshContourPasses> passes;
    std::optional<CRowCrossingScratch> scratch;
    try {
        passes.emplace(MeshAxes(), layout, g_MeshPitchL, g_MeshPitchW, g_MeshLength);
        scratch.emplace(layout.rows);
    } catch (const std::bad_alloc&) {
        ShowMeshWorkMemoryMessage();
        return MESH_ELEV_NOT_DONE;
    }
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
    std::vector<double> xs, ys;
    double level = 0.0;
    for (int64_t part = 1; reader.Next(&level, xs, ys); ++part) {
        std::snprintf(g_JdnInfoLine2, sizeof(g_JdnInfoLine2), LoadStringOrEmpty(IDS_LEVEL_LINE),
                      NoNegativeZero(level, 3));
        pace.Tick(static_cast<uint64_t>(part));
        if (pace.AbortKey('Q') &&
            AfxMessageBox(LoadStringOrEmpty(IDS_ABORT_QUESTION), MB_YESNO | MB_ICONQUESTION) != IDNO) {
            cancelled = true;
            break;
        }
        if (!passes->CrossPart(part, level, xs, ys, *scratch)) break;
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
        // Nothing of the mesh has been touched yet: a cancel here leaves it as it was.
        scratch->Remove();
        info.Close();
        busy.reset();
        if (!damage.Sound()) ShowFileRefused(g_ContourTempPath1, damage);
        else if (!cancelled && !written) ShowWriteFailed(scratchPath.c_str());
        else if (stop) AfxMessageBox(stop, MB_OK);
        return MESH_ELEV_NOT_DONE;
    }

    // Pass 2: the nodes row by row.
    const stMeshBeforeNodes before = KeepMeshBeforeNodes(layout.count);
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
            if (!passes->MapRow(r, method, toPlan != 0, area, *scratch, row.data(), cells, &range)) readFailed = true;
        }
        if (!toPlan) FillMissingNodes(cells, lock.Held(), layout.count, missingRule, givenElev, range);
    }
    scratch->Remove();
    if (readFailed) {
        // Nodes from a scratch file read part way are not elevations: the mesh
        // before comes back, or, when it could not be kept, the run ends as a
        // cancelled one (current elevations not computed, no plan entry).
        if (before.kept) {
            RestoreMeshBeforeNodes(before);
            info.Close();
        } else {
            end.cancelled = true;
            FinishMeshRun(end, info);
        }
        busy.reset();
        ShowFileRefused(scratchPath.c_str(), stFileCheck{FILE_READ_ERROR, 0});
        return MESH_ELEV_NOT_DONE;
    }
    FinishMeshRun(end, info);
    busy.reset();
    ShowMeshRunEnd(end);
    return MESH_ELEV_DONE;
}
