// The frame's clear-data command (ファイル > データクリアー): the user ticks
// the kinds of loaded data to throw away, and each ticked kind is emptied.

#include "frame/MainFrm.h"
#include "frame/DerivedData.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "background/BackImage.h"
#include "contour/ContourState.h"
#include "contour/SliceContours.h"
#include "dxf/DxfLayers.h"
#include "mesh/MeshModel.h"
#include "modes/ModeHolder.h"
#include "platform/fs/FileApi.h"
#include "render/ElevColorTable.h"
#include "sections/QdnSection.h"
#include "tin/TinOrder.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "app/ViewRequests.h"
#include "ui/DataClear.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr char NO_NAME[] = "No_Name";
// Data paths this short name no file beside which companions could lie.
constexpr size_t DATA_PATH_MIN = 5;

bool Chosen(const CDataClear& dialog, DataClearKind kind) { return (dialog.m_Options[kind] & DATA_CHOSEN) != 0; }

void ClearElevationColoring()
{
    FreeElevationColorBuffer();
    g_ShowElevColor = 0;
}

void ClearTin()
{
    g_TriLineCount = 0;
    g_TriValid = 0;
    ClearElevationColoring();
}

// The points go, and with them everything computed from them; the document
// becomes an unnamed one in the work folder.
void ClearPoints()
{
    ClearUndoHistoryOfMainView();
    if (g_RndPoints)
        for (int32_t k = 1; k <= g_RndCount; ++k) ClearRndPoint(&g_RndPoints[k]);
    ClearElevationColoring();
    g_SliceContourValid = 0;
    g_ContourValid = 0;
    g_TriValid = 0;
    g_RndValid = 0;
    g_TriLineCount = 0;
    g_RndCount = 0;
    ForgetDocumentTinOrder();
    if (g_BndList) std::fill(g_BndList, g_BndList + BND_LIST_ENTRIES, 0);
    if (g_MainDoc) {
        g_MainDoc->SetModifiedFlag(FALSE);
        g_DataModified = 0;
        g_MainDoc->SetTitle(NO_NAME);
        CString path;
        path.Format("%s%s", g_WorkFolder, NO_NAME);
        g_MainDoc->SetPathName(path, FALSE);
    }
    g_DataFilePath[0] = '\0';
}

} // namespace

void ClearMeshData()
{
    g_MeshValid = 0;
    g_MeshElevValid = 0;
}

namespace {

void ClearAlignment()
{
    std::fill(g_IpPoints + 1, g_IpPoints + 1 + std::clamp(g_IpCount, 0, IP_TABLE_SIZE), stIpPoint{});
    std::fill(g_OtherIpPoints + 1, g_OtherIpPoints + 1 + std::clamp(g_OtherIpCount, 0, IP_TABLE_SIZE), stIpPoint{});
    if (g_RsnStations)
        std::fill(g_RsnStations + 1, g_RsnStations + 1 + std::clamp(g_RsnStationCount, 0, g_RsnStationCapacity),
                  stRsnStation{});
    if (g_OtherRsnStations)
        std::fill(g_OtherRsnStations + 1,
                  g_OtherRsnStations + 1 + std::clamp(g_OtherRsnStationCount, 0, g_OtherRsnStationCapacity),
                  stRsnStation{});
    g_IpCount = 0;
    g_RsnStationCount = 0;
    g_OtherRsnStationCount = 0;
    g_PlusStationCount = 0;
    g_OtherIpCount = 0;
    ClearSectionData();
    CloseSectionWindows();
    g_OdnCount = 0;
    g_QdnCount = 0;
    g_SectionsComputed = 0;
    if (g_QdnTempPath[0]) DeleteFile(g_QdnTempPath);
}

} // namespace

void ClearBackgroundImage()
{
    ClearElevationColoring();
    FreeBackgroundImages();
    if (g_MainImageBits) GlobalFree(g_MainImageBits);
    g_MainImageBits = nullptr;
    g_MainImage = stBackImage{};   // neither placed nor loaded
    g_ShowBackImage = 0;
}

namespace {

void ClearBackgroundDrawing()
{
    DiscardDxfStore();
    ResizeDxfVertexArray(0);
    ResizeDxfBlockArray(0);
}

} // namespace

void ClearContourData(const char* dataPath)
{
    if (std::strlen(dataPath) > DATA_PATH_MIN) {
        char path[MAX_PATH];
        for (const char* ext : {".ct1", ".ct2"}) {
            CompanionPath(dataPath, ext, path);
            DeleteFile(path);
        }
    }
    if (g_ContourTempPath1[0]) DeleteFile(g_ContourTempPath1);
    if (g_ContourTempPath2[0]) DeleteFile(g_ContourTempPath2);
    g_ContourValid = 0;
    g_ShowContours = 0;
}

void CMainFrame::OnClearData()
{
    CDataClear dialog(this);
    const auto mark = [&dialog](DataClearKind kind, bool present) {
        dialog.m_Options[kind] = present ? DATA_PRESENT : 0;
    };
    mark(CLEAR_TIN, g_TriLineCount != 0);
    mark(CLEAR_POINTS, g_RndCount != 0);
    mark(CLEAR_MESH, g_MeshValid != 0);
    mark(CLEAR_ROUTE, g_IpCount != 0 || g_RsnStationCount != 0 || g_OtherRsnStationCount > 0);
    mark(CLEAR_IMAGE, g_MainImage.source != 0);
    mark(CLEAR_DXF, g_DxfVertexCount != 0 || g_DxfBlockCount != 0);
    mark(CLEAR_CONTOUR_FILES, g_ContourValid != 0);
    mark(CLEAR_SLICE_CONTOURS, g_SliceContourValid != 0);
    if (dialog.DoModal() != IDOK) return;

    if (g_MainView) g_MainView->m_Modes.ResetModes();
    // Clearing the points empties the data path; the contour files beside the
    // data set are still the ones to delete when their kinds are ticked too.
    char dataPath[MAX_PATH];
    std::snprintf(dataPath, sizeof(dataPath), "%s", g_DataFilePath);

    if (Chosen(dialog, CLEAR_TIN)) ClearTin();
    if (Chosen(dialog, CLEAR_POINTS)) ClearPoints();
    if (Chosen(dialog, CLEAR_MESH)) ClearMeshData();
    if (Chosen(dialog, CLEAR_ROUTE)) ClearAlignment();
    if (Chosen(dialog, CLEAR_IMAGE)) ClearBackgroundImage();
    if (Chosen(dialog, CLEAR_DXF)) ClearBackgroundDrawing();
    if (Chosen(dialog, CLEAR_CONTOUR_FILES)) ClearContourData(dataPath);
    if (Chosen(dialog, CLEAR_SLICE_CONTOURS)) ClearSliceContourData(dataPath);
    // The 3D program follows the view only while there is a TIN to show.
    if (g_TriLineCount <= 2) g_BirdsEyeAutoUpdate = 0;
    // The panes of a cursor over data that is gone would keep their last values.
    if (!DataPresent(true)) ClearCursorPanes();

    if (g_MainView) RedrawMainViewFull();
}
