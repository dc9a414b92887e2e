#include "mesh/MeshRun.h"

#include "alignment/JdnInfo.h"
#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshOutline.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "viewer/SilentRun.h"

#include <algorithm>

namespace {

constexpr UINT IDS_NO_MEMORY = 5354;            // "メッシュデータ用メモリが確保できませんでした。"
constexpr UINT IDS_NO_WORK_MEMORY = 5351;       // "メッシュデータ作業用メモリが確保できませんでした。"
constexpr UINT IDS_OUTLINE_LINE1 = 5358;        // "メッシュと外周との"
constexpr UINT IDS_OUTLINE_LINE2 = 5510;        // "交点の計算中です。"
constexpr const char* BAD_PITCH = "無効な値です。(メッシュピッチ)";

} // namespace

bool PrepareMeshLayout(bool toPlan, bool staggered, stMeshLayout* layout)
{
    const int r = CalcMeshLayout(g_MeshLength, g_MeshWidth, g_MeshPitchL, g_MeshPitchW, staggered, layout);
    if (r == MESH_LAYOUT_BAD_PITCH) {
        AfxMessageBox(BAD_PITCH, MB_OK);
        return false;
    }
    if (toPlan && g_MeshPlanListCount >= MESH_PLAN_LIST_SIZE) {
        AfxMessageBox(MESH_PLAN_LIST_FULL_TEXT, MB_OK | MB_ICONERROR);
        return false;
    }
    if (r != MESH_LAYOUT_OK || !EnsureMeshCellRoom(MeshRecordsFor(layout->count))) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void SetMeshLayoutGlobals(const stMeshLayout& layout)
{
    g_MeshRows = layout.rows;
    g_MeshCols = layout.cols;
    g_MeshCellCount = layout.count;
}

void ShowMeshWorkMemoryMessage() { AfxMessageBox(LoadStringOrEmpty(IDS_NO_WORK_MEMORY), MB_OK | MB_ICONERROR); }

stMeshAreaCopy CopyMeshArea()
{
    stMeshAreaCopy a;
    a.count = std::clamp(g_MeshAreaPolyCount, 0, MESH_AREA_MAX_POINTS);
    for (int32_t i = 0; i < a.count; ++i) {
        a.x[i] = g_MeshAreaPoly[i + 1].x;
        a.y[i] = g_MeshAreaPoly[i + 1].y;
    }
    return a;
}

bool OutsideMeshArea(const stMeshAreaCopy& area, double x, double y)
{
    return area.count > 0 && TestPointInPolygon(area.x, area.y, area.count, x, y, 0) == POLY_OUTSIDE;
}

void FillMissingNodes(stMeshCell* cells, int64_t held, int32_t count, int32_t missingRule, double givenElev,
                      const stMeshElevRange& range)
{
    double fill = givenElev;
    if (range.set && missingRule == MESH_MISSING_LOWEST) fill = range.min;
    if (range.set && missingRule == MESH_MISSING_HIGHEST) fill = range.max;
    const int64_t last = std::min<int64_t>(count, held - 1);
    for (int64_t i = 1; i <= last; ++i) {
        if (cells[i].ZFlag == 0) cells[i].Z = fill;
        cells[i].PlanZ = cells[i].Z;
    }
}

void FinishMeshRun(const stMeshRunEnd& end, CJdnInfoScope& info)
{
    if (!end.toPlan) g_MeshOutlineCount = 0;
    if (!end.cancelled) {
        if (end.withOutline) {
            SetJdnInfoLines(LoadStringOrEmpty(IDS_OUTLINE_LINE1), LoadStringOrEmpty(IDS_OUTLINE_LINE2));
            // Outline crossings of a plan computation make its plan list entry.
            if (CalcMeshOutlineCrossings(end.toPlan ? 1 : 0) == MESH_OUTLINE_TOO_FEW && end.toPlan)
                AppendMeshPlanEntry();
        } else if (end.toPlan) {
            AppendMeshPlanEntry();
        }
    }

    info.Close();
    if (end.cancelled) {
        if (!end.toPlan) g_MeshElevValid = 0;
        return;
    }
    if (end.toPlan) g_MeshPlanValid = 1;
    else g_MeshElevValid = 1;
    g_ShowMesh = -1;
    g_ShowMeshElev = 0;
    g_ShowMeshVolume = 0;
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
