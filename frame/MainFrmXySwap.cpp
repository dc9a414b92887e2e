// The frame's X/Y swap (点編集 > XY反転): the chosen data sets get their X and
// Y exchanged in place; what was derived from the old coordinates goes.

#include "frame/MainFrm.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/XyChangeDlg.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "background/BackImage.h"
#include "contour/ContourState.h"
#include "dxf/DxfStore.h"
#include "frame/DerivedData.h"
#include "mesh/MeshModel.h"
#include "render/ViewHistory.h"
#include "sections/SectionRecords.h"
#include "sections/SectionStore.h"
#include "tools/WaterRun.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <utility>

namespace {

bool Ticked(int32_t state) { return (state & XY_BOX_TICKED) != 0; }

// Points, and each TIN line reversed: the mirror turns the triangle on the
// left of a line to its right, so the reversed line keeps its apexes valid.
void SwapPoints()
{
    if (g_RndPoints)
        for (int32_t i = 1; i <= g_RndCount; ++i) std::swap(g_RndPoints[i].X, g_RndPoints[i].Y);
    if (g_TriLines)
        for (int32_t i = 1; i <= g_TriLineCount; ++i) std::swap(g_TriLines[i].start, g_TriLines[i].end);
    // The water-run tool's traced TIN (its seed grid) holds the old positions.
    ForgetFlowTin();
}

void SwapStations(stRsnStation* stations, int32_t count, int32_t capacity)
{
    if (!stations) return;
    for (int32_t i = 1; i <= std::min(count, capacity); ++i) {
        stRsnStation& s = stations[i];
        std::swap(s.x, s.y);
        std::swap(s.leftX, s.leftY);
        std::swap(s.rightX, s.rightY);
    }
}

// The IP points, the stations and the cross sections with the rows they hold.
void SwapAlignment()
{
    for (int32_t i = 1; i <= std::min(g_IpCount, IP_TABLE_SIZE); ++i) std::swap(g_IpPoints[i].x, g_IpPoints[i].y);
    SwapStations(g_RsnStations, g_RsnStationCount, g_RsnStationCapacity);
    if (!g_OdnBlockMem) return;
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return;
    const COdnIndex index(lock.Block(), g_OdnCount);
    for (int32_t i = 1; i <= g_OdnCount; ++i) {
        stOdnStation* s = index.Station(i);
        if (!s) continue;
        std::swap(s->centreX, s->centreY);
        const int32_t left = OdnRowsHeld(s, s->leftCount), right = OdnRowsHeld(s, s->rightCount);
        for (int32_t r = 1; r <= std::max(left, right); ++r) {
            stOdnPoint* row = OdnRow(s, r);
            if (r <= left) std::swap(row->leftX, row->leftY);
            if (r <= right) std::swap(row->rightX, row->rightY);
        }
    }
}

void SwapDrawing()
{
    if (!g_DxfVertices) return;
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return;
    const int64_t held = static_cast<int64_t>(GlobalSize(g_DxfVertices) / sizeof(stDxfVertex)) - 1;
    for (int32_t i = 1; i <= std::min<int64_t>(g_DxfVertexCount, held); ++i) std::swap(v[i].X, v[i].Y);
    GlobalUnlock(g_DxfVertices);
}

} // namespace

void CMainFrame::OnXySwap()
{
    CXY_chg dialog(this);
    dialog.m_Random = g_RndCount != 0 ? XY_BOX_ENABLED : 0;
    dialog.m_Route = g_IpCount != 0 || g_RsnStationCount != 0 ? XY_BOX_ENABLED : 0;
    dialog.m_Dxf = g_DxfVertexCount != 0 || g_DxfElementCount != 0 ? XY_BOX_ENABLED : 0;
    if (dialog.DoModal() != IDOK) return;

    // A box counts only while it was offered.
    const auto chosen = [](int32_t state) { return Ticked(state) && (state & XY_BOX_ENABLED); };
    uint32_t swapped = 0;
    if (chosen(dialog.m_Random)) {
        // Its TIN lines are reversed with the points.
        swapped |= DATA_PART_POINTS | (g_TriLines && g_TriLineCount > 0 ? DATA_PART_TIN : 0);
        SwapPoints();
    }
    if (chosen(dialog.m_Route)) {
        SwapAlignment();
        swapped |= DATA_PARTS_ALIGNMENT_SET;
    }
    if (chosen(dialog.m_Dxf)) {
        SwapDrawing();
        swapped |= DATA_PART_DRAWINGS;
    }
    if (!swapped) return;

    MarkModified(swapped);
    // What was computed from the old coordinates no longer fits.
    if (g_MainImage.source != 0) ClearBackgroundImage();
    // The contours held are of the points before the swap. The contour files
    // saved with the data set still fit its saved points: the next save over
    // the set removes them, nothing goes before.
    if (swapped & DATA_PART_POINTS) ForgetContoursOfOldGround();
    if (g_MeshValid) ClearMeshData();
    ResetViewToExtents();
    RedrawMainViewFull();
}
