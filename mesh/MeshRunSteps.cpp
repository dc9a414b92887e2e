/*
 * Frames a mesh elevation run: PrepareMeshLayout decides whether it may start and makes room,
 * KeepMeshBeforeNodes copies what the node pass will overwrite, and RestoreMeshBeforeNodes puts it
 * back. After the nodes, FinishMeshRun settles outline, plan list and flags, and ShowMeshRunEnd
 * speaks to the user last. Both closing steps take the same stMeshRunEnd, so they agree on whether
 * the run was cancelled.
 */
#include "mesh/MeshRunSteps.h"

#include "alignment/JdnInfo.h"
#include "app/DataStore.h"
#include "app/GroundResults.h"
#include "app/UnsavedParts.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshOutline.h"
#include "mesh/MeshRun.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "viewer/SilentRun.h"

#include <algorithm>
#include <new>

namespace {

constexpr UINT IDS_NO_MEMORY = 5354;            // "メッシュデータ用メモリが確保できませんでした。"
constexpr UINT IDS_NO_WORK_MEMORY = 5351;       // "メッシュデータ作業用メモリが確保できませんでした。"
constexpr UINT IDS_OUTLINE_LINE1 = 5358;        // "メッシュと外周との"
constexpr UINT IDS_OUTLINE_LINE2 = 5510;        // "交点の計算中です。"
constexpr UINT IDS_COUNTS_DIFFER = 5368;        // "メッシュ測点数が一致していません"
constexpr const char* BAD_PITCH = "無効な値です。(メッシュピッチ)";

} // namespace

bool PrepareMeshLayout(bool toPlan, bool staggered, stMeshLayout* layout)
{
    // The result is kept because only a bad pitch is reported at once; another failure waits for
    // the last check, after the plan list has been tested.
    const int r = CalcMeshLayout(g_MeshLength, g_MeshWidth, g_MeshPitchL, g_MeshPitchW, staggered, layout);
    if (r == MESH_LAYOUT_BAD_PITCH) {
        AfxMessageBox(BAD_PITCH, MB_OK);
        return false;
    }
    if (toPlan && g_MeshPlanListCount >= MESH_PLAN_LIST_SIZE) {
        AfxMessageBox(MESH_PLAN_LIST_FULL_TEXT, MB_OK | MB_ICONERROR);
        return false;
    }
    // Plan elevations go beside the current ones node by node: current elevations
    // of another layout (computed staggered, or read from a file whose frame gave
    // other counts) would be taken for the nodes of this one.
    if (r == MESH_LAYOUT_OK && toPlan && g_MeshElevValid &&
        (layout->rows != g_MeshRows || layout->cols != g_MeshCols)) {
        AfxMessageBox(LoadStringOrEmpty(IDS_COUNTS_DIFFER), MB_OK | MB_ICONERROR);
        return false;
    }
    // The order matters: after a failed layout its count is not used to size the node array.
    if (r != MESH_LAYOUT_OK || !EnsureMeshCellRoom(MeshRecordsFor(layout->count))) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void ShowMeshWorkMemoryMessage() { AfxMessageBox(LoadStringOrEmpty(IDS_NO_WORK_MEMORY), MB_OK | MB_ICONERROR); }

void FinishMeshRun(const stMeshRunEnd& end, CJdnInfoScope& info)
{
    // Done even after a cancel, so crossings of the earlier mesh do not stay beside a current
    // computation's nodes.
    if (!end.toPlan) g_MeshOutlineCount = 0;
    if (!end.cancelled) {
        if (end.withOutline) {
            SetJdnInfoLines(LoadStringOrEmpty(IDS_OUTLINE_LINE1), LoadStringOrEmpty(IDS_OUTLINE_LINE2));
            // Outline crossings of a plan computation make its plan list entry.
            if (CalcMeshOutlineCrossings(end.toPlan ? 1 : 0) == MESH_OUTLINE_TOO_FEW && end.toPlan)
                AppendMeshPlanEntry();
        } else if (end.toPlan) {
            // Without the outline step nothing else in this function adds the plan entry, so it is
            // added here.
            AppendMeshPlanEntry();
        }
    }

    // Closed on a cancel as well, and before any flag changes.
    info.Close();
    if (end.cancelled) {
        // A cancelled plan run leaves through here with its flags untouched.
        if (!end.toPlan) g_MeshElevValid = 0;
        return;
    }
    if (end.toPlan) {
        g_MeshPlanValid = 1;
    } else {
        g_MeshElevValid = 1;
        NoteResultMadeOnGround(GROUND_RESULT_MESH_HEIGHTS);
        MarkModified(DATA_PART_MESH);
    }
    g_ShowMesh = -1;
    g_ShowMeshElev = 0;
    g_ShowMeshVolume = 0;
    // Volumes worked out before this run no longer match the elevations, so they lose their valid
    // flag along with their display.
    g_MeshVolumeValid = 0;
}

void ShowMeshRunEnd(const stMeshRunEnd& end)
{
    if (end.cancelled || g_SilentRun) return;
    if (end.toPlan) {
        AfxMessageBox(LoadStringOrEmpty(end.finishedText), MB_OK | MB_ICONINFORMATION);
    } else if (AfxMessageBox(LoadStringOrEmpty(end.askSaveText), MB_YESNO | MB_ICONINFORMATION) == IDYES) {
        SaveMeshFileDialog();
    }
}

// ---- The mesh before a node pass ----------------------------------------------------------

stMeshBeforeNodes KeepMeshBeforeNodes(int32_t newCount)
{
    stMeshBeforeNodes b;
    b.rows = g_MeshRows;
    b.cols = g_MeshCols;
    b.count = g_MeshCellCount;
    b.planListCount = g_MeshPlanListCount;
    b.planOutlineCount = g_MeshPlanOutlineCount;
    b.planValid = g_MeshPlanValid;
    CMeshCellLock lock(g_MeshCellsMem);
    const stMeshCell* cells = lock.Get();
    // Covers the larger of the old and new grids, limited to the records held: going from 20 to 35
    // nodes keeps the records of all 35 when they exist. Without a node array it is 0, and the
    // copy still counts as kept, with no cells.
    const int64_t last =
        cells ? std::min(MeshRecordsFor(std::max(b.count, newCount)) - 1, lock.Held() - 1) : 0;
    try {
        if (last > 0) b.cells.assign(cells + 1, cells + 1 + last);
        b.plans.assign(g_MeshPlanList, g_MeshPlanList + MESH_PLAN_LIST_SIZE + 1);
    } catch (const std::bad_alloc&) {
        return b;
    }
    // Set only after both lists are copied. The caller has to test it, since
    // RestoreMeshBeforeNodes does not and would put the old counts beside new records.
    b.kept = true;
    return b;
}

void RestoreMeshBeforeNodes(const stMeshBeforeNodes& b)
{
    g_MeshRows = b.rows;
    g_MeshCols = b.cols;
    g_MeshCellCount = b.count;
    g_MeshPlanListCount = b.planListCount;
    g_MeshPlanOutlineCount = b.planOutlineCount;
    g_MeshPlanValid = b.planValid;
    std::copy(b.plans.begin(), b.plans.end(), g_MeshPlanList);
    CMeshCellLock lock(g_MeshCellsMem);
    // Relies on the node array not having shrunk since the copy; the number of records comes from
    // the copy alone.
    if (stMeshCell* cells = lock.Get()) std::copy(b.cells.begin(), b.cells.end(), cells + 1);
}
