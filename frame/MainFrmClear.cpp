// The frame's clear-data command (ファイル > データクリアー): the user ticks
// the kinds of loaded data to throw away, and each ticked kind is emptied.

#include "frame/MainFrm.h"
#include "frame/DerivedData.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "background/BackImage.h"
#include "contour/ContourState.h"
#include "contour/SliceContours.h"
#include "dxf/DxfLayers.h"
#include "mesh/MeshModel.h"
#include "modes/ModeHolder.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/Path.h"
#include "platform/text/Cp932.h"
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
#include <string>
#include <vector>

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
    // The points stay: their next save takes the TIN file away.
    if (g_RndCount > 0) MarkModified(DATA_PART_TIN);
}

// The points go, and with them everything computed from them; the document
// becomes an unnamed one in the work folder.
void ClearPoints()
{
    CloseWindowsOfHeldPoints();
    ResetSelection();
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
        MarkUnmodified(DATA_PARTS_POINT_SET);
        g_MainDoc->SetTitle(NO_NAME);
        CString path;
        path.Format("%s%s", g_WorkFolder, NO_NAME);
        g_MainDoc->SetMadeUpPathName(path);
    }
    g_DataFilePath[0] = '\0';
    // The point set is no longer held here: its lock goes.
    ReleaseDataSet(DATA_SET_POINTS);
}

} // namespace

void ClearMeshData()
{
    g_MeshValid = 0;
    g_MeshElevValid = 0;
    MarkUnmodified(DATA_PART_MESH);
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
    // The alignment files are a set of their own: nothing held is left to write
    // to them, and the set is no longer held here (its lock goes).
    MarkUnmodified(DATA_PARTS_ALIGNMENT_SET);
    ReleaseDataSet(DATA_SET_ALIGNMENT);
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

namespace {

// The files of the contours (".ct1", ".ct2") and of the slice contours (".ct3",
// ".hlt") saved beside the data file at dataPath that exist, as the disk spells them.
std::vector<std::string> SavedContourFiles(const std::string& dataPath, bool contours, bool slices)
{
    std::vector<std::string> files;
    if (dataPath.size() <= DATA_PATH_MIN) return files;
    const std::string base = PathWithoutExtension(dataPath.c_str());
    std::vector<const char*> extensions;
    if (contours) extensions.insert(extensions.end(), {".ct1", ".ct2"});
    if (slices) extensions.insert(extensions.end(), {".ct3", ".hlt"});
    for (const char* ext : extensions) {
        const std::string native = ResolveExistingPath((base + ext).c_str());
        if (!native.empty()) files.push_back(Utf8ToCp932(native));
    }
    return files;
}

// "Delete these saved files?" naming them: IDYES deletes them, IDNO (the default)
// keeps them and clears only what is held, IDCANCEL clears nothing.
int AskDeleteSavedFiles(const std::vector<std::string>& files)
{
    CString text = "次の保存済みのファイルもディスクから削除しますか？\n";
    for (const std::string& f : files) text += CString("\n") + f.c_str();
    text += "\n\n（いいえ: ファイルは残し、読み込んでいるデータだけを消去します）";
    return AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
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
    DropHeldContours();
}

const char* SavedDataPath() { return g_MainDoc && g_MainDoc->PathIsMadeUp() ? "" : g_DataFilePath; }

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

    // Clearing the points empties the data path; the contour files beside the
    // data set are still the ones asked about when their kinds are ticked too.
    const std::string dataPath = SavedDataPath();
    // The contour files saved with the data set go only when the user says so;
    // the work files go with the contours held in any case.
    bool deleteSaved = false;
    const std::vector<std::string> saved =
        SavedContourFiles(dataPath, Chosen(dialog, CLEAR_CONTOUR_FILES), Chosen(dialog, CLEAR_SLICE_CONTOURS));
    if (!saved.empty() && IsDataSetReadOnly(dataPath.c_str())) {
        // A set opened read-only is another program's to change: its files stay.
        CString text;
        text.Format("%s\nは読み取り専用で開いているため、保存済みのファイルは削除しません。\n"
                    "読み込んでいるデータだけを消去します。",
                    dataPath.c_str());
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    } else if (!saved.empty()) {
        const int answer = AskDeleteSavedFiles(saved);
        if (answer == IDCANCEL) return;
        deleteSaved = answer == IDYES;
    }
    const char* contourPath = deleteSaved ? dataPath.c_str() : "";

    if (g_MainView) g_MainView->m_Modes.ResetModes();

    if (Chosen(dialog, CLEAR_TIN)) ClearTin();
    if (Chosen(dialog, CLEAR_POINTS)) ClearPoints();
    if (Chosen(dialog, CLEAR_MESH)) ClearMeshData();
    if (Chosen(dialog, CLEAR_ROUTE)) ClearAlignment();
    if (Chosen(dialog, CLEAR_IMAGE)) ClearBackgroundImage();
    if (Chosen(dialog, CLEAR_DXF)) ClearBackgroundDrawing();
    if (Chosen(dialog, CLEAR_CONTOUR_FILES)) ClearContourData(contourPath);
    if (Chosen(dialog, CLEAR_SLICE_CONTOURS)) ClearSliceContourData(contourPath);
    // Contours no longer held leave nothing to write: the files on disk are left by a save.
    if (!g_ContourValid && !g_SliceContourValid) MarkUnmodified(DATA_PART_CONTOURS);
    // The 3D program follows the view only while there is a TIN to show.
    if (g_TriLineCount <= 2) g_BirdsEyeAutoUpdate = 0;
    // The panes of a cursor over data that is gone would keep their last values.
    if (!DataPresent(true)) ClearCursorPanes();

    if (g_MainView) RedrawMainViewFull();
}
