// The volume methods run on the document's mesh: under the progress window,
// then the cell centres and the totals report.

#include "mesh/MeshVolumeRun.h"

#include "alignment/JdnInfo.h"
#include "app/DataStore.h"
#include "app/TextHelpers.h"
#include "mesh/MeshModel.h"
#include "mesh/MeshVolume.h"
#include "mesh/MeshVolumeReport.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT IDS_FOUR_POINT_RUNNING = 5764;   // first line of the progress window

stMeshVolumeSettings DocumentVolumeSettings()
{
    stMeshVolumeSettings settings;
    settings.elevDecimals = g_MeshElevDecimals;
    settings.volumeDecimals = g_MeshVolumeDecimals;
    settings.zeroTol = g_MeshVolumeZeroTol;
    return settings;
}

void ShowVolumeRow(int32_t r)
{
    std::snprintf(g_JdnInfoLine2, sizeof(g_JdnInfoLine2), "[%6ld]/[%6ld]", static_cast<long>(r),
                  static_cast<long>(g_MeshRows - 1));
    SetJdnInfoLines(nullptr, nullptr);
}

// Runs a method on the locked node block under the progress window, then the cell
// centres and the report; nodeVolumes says the method gives one volume per node,
// areas that it gives cell areas in the place of fill volumes (the area run).
// Nothing without a lockable block holding the grid.
template <typename Method>
int32_t RunOnDocument(bool nodeVolumes, bool areas, Method method)
{
    stMeshVolumeTotals total;
    bool overlap = true;
    {
        CMeshCellLock lock(g_MeshCellsMem);
        stMeshCell* cells = lock.Get();
        if (!cells || g_MeshCols < 2 || g_MeshRows < 2 ||
            lock.Held() <= static_cast<int64_t>(g_MeshCols) * g_MeshRows)
            return 0;
        CJdnInfoScope info(LoadStringOrEmpty(IDS_FOUR_POINT_RUNNING), "");
        total = method(cells);
        overlap = MeshSurfacesOverlap(cells, g_MeshCols, g_MeshRows);
        info.Close();
    }
    g_MeshVolumeNodes = nodeVolumes ? 1 : 0;
    g_MeshVolumeAreas = areas ? 1 : 0;
    CalcMeshCellCentres();
    ReportMeshVolumeTotals(total.cut, total.fill, areas, !areas && !overlap && total.cut == 0.0 && total.fill == 0.0);
    return 0;
}

}   // namespace

int32_t CalcMeshVolumeFourPointAverage(int32_t dialogResult, int32_t partialMode)
{
    return RunOnDocument(false, dialogResult == 1, [&](stMeshCell* cells) {
        CMeshOutlineLock outline(g_MeshOutlineMem), planline(g_MeshPlanOutlineMem);
        const int32_t outlineCount =
            static_cast<int32_t>(std::min<int64_t>(g_MeshOutlineCount, std::max<int64_t>(outline.Held() - 1, 0)));
        const int32_t planCount =
            static_cast<int32_t>(std::min<int64_t>(g_MeshPlanOutlineCount, std::max<int64_t>(planline.Held() - 1, 0)));
        const CMeshPartialCells current(cells, g_MeshCols, g_MeshRows, outline.Get(), outlineCount,
                                        MeshOutlineRings(), false);
        const CMeshPartialCells plan(cells, g_MeshCols, g_MeshRows, planline.Get(), planCount,
                                     MeshPlanOutlineRings(), true);
        const CMeshPlanPointLookup planPoints(planline.Get(), planCount);
        stMeshVolumeSettings settings = DocumentVolumeSettings();
        settings.partialMode = partialMode;
        settings.areaRun = dialogResult == 1;
        return MeshFourPointAverage(cells, g_MeshCols, g_MeshRows, g_MeshPitchL, g_MeshPitchW, current, &plan,
                                    &planPoints, settings, ShowVolumeRow);
    });
}

int32_t CalcMeshVolumeOnePoint()
{
    return RunOnDocument(true, false, [](stMeshCell* cells) {
        return MeshOnePoint(cells, g_MeshCols, g_MeshRows, g_MeshPitchL, g_MeshPitchW, DocumentVolumeSettings());
    });
}

int32_t CalcMeshVolumeFourPointPrism()
{
    return RunOnDocument(false, false, [](stMeshCell* cells) {
        return MeshFourPointPrism(cells, g_MeshCols, g_MeshRows, g_MeshPitchL, g_MeshPitchW, DocumentVolumeSettings());
    });
}
