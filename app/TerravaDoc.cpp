#include "app/TerravaDoc.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/RouteSettings.h"
#include "app/AlignmentSet.h"
#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "background/BackImage.h"
#include "background/ImageCommands.h"
#include "background/Placement.h"
#include "background/VectorRecords.h"
#include "contour/CdfFile.h"
#include "contour/ContourState.h"
#include "contour/SliceContours.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfGeoref.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReadCommand.h"
#include "dxf/DxfStore.h"
#include "exchange/PointImport.h"
#include "frame/BirdsEye.h"
#include "frame/MainFrm.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshModel.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "app/PickLists.h"
#include "points/BlockDelete.h"
#include "points/BlockDeleteDlg.h"
#include "points/BlockSelect.h"
#include "platform/base/CString.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/res/Resources.h"
#include "platform/text/Cp932.h"
#include "render/DataExtents.h"
#include "render/ElevColorTable.h"
#include "render/Scene.h"
#include "render/ViewHistory.h"
#include "render/ViewState.h"
#include "sections/QdnSection.h"
#include "sections/SectionStore.h"
#include "sections/ShiftWindow.h"
#include "tin/TinOrder.h"
#include "tools/TextFlagDlg.h"
#include "tools/TextFlags.h"
#include "app/ViewRequests.h"
#include "ui/ElevLegends.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

CTerravaDoc* g_MainDoc = nullptr;
int32_t g_DataSetLoading = 0;

namespace {

constexpr UINT IDS_RND_FILTER = 5401;
constexpr UINT IDS_RND_OPEN_TITLE = 5402;
constexpr UINT IDS_RND_SAVE_TITLE = 5403;
constexpr UINT IDS_DISTRIBUTION_TITLE = 5728;
constexpr UINT IDS_TITLE_PREFIX = 5816;
constexpr UINT IDS_ALG_FILTER = 5798;
constexpr UINT IDS_ALG_TITLE = 5800;
constexpr int TITLE_PREFIX_MAX = 511;
constexpr char NO_NAME[] = "No_Name";
constexpr char DISTRIBUTION_NAME[] = "DATA1";
constexpr double START_ELEVATION = -0.2;     // the 3D tilt a newly loaded data set is seen at
// The companions a save of a point file writes, by extension.
// How many times an open reads a set that another program's save keeps changing.
constexpr int DATA_SET_READS = 3;

constexpr const char* RND_COMPANIONS[] = {".TRI", ".BND", ".CT1", ".CT2", ".HLT", ".CT3", ".MPI"};

// The file's extension in upper case, dot included; empty without one.
CString UpperExtension(const char* path)
{
    char ext[_MAX_EXT];
    _splitpath(path, nullptr, nullptr, nullptr, ext);
    CString upper(ext);
    upper.MakeUpper();
    return upper;
}

// Drive, folder and name of path: the base every companion name extends.
CString DataBase(const char* path)
{
    char base[MAX_PATH];
    CompanionPath(path, "", base);
    return base;
}

CString ProgramFolderFile(const char* name) { return JoinFolderPath(g_ProgramFolder, name); }

bool FileOpensForReading(const CString& path)
{
    FILE* fp = kfopen(path, "rb");
    if (!fp) return false;
    std::fclose(fp);
    return true;
}

// Extensions of the background image kinds 1 to 4.
constexpr const char* IMAGE_EXTENSIONS[] = {"", ".TIF", ".BMP", ".PNG", ".JPG"};

// The kind of the image beside a data file: looked for only with an ".MPI"
// placement or a world-file image; the first of TIF, BMP, PNG, JPG; 0 none.
int32_t ImageKindBeside(const char* dataPath)
{
    const CString base = DataBase(dataPath);
    if (!FileOpensForReading(base + ".MPI") && !HasWorldFileImage(dataPath)) return 0;
    for (int32_t kind = 1; kind <= 4; ++kind)
        if (FileOpensForReading(base + IMAGE_EXTENSIONS[kind])) return kind;
    return 0;
}

// The colour buffer built with the colouring switched on for the time of the build.
void BuildColoringWith(int32_t keptSwitch)
{
    g_ShowElevColor = 1;
    BuildElevationColorBuffer();
    g_ShowElevColor = keptSwitch;
}

void EndModesOfView()
{
    if (CEventModeParent* holder = MainModeHolder()) holder->ResetModes();
}

// What belongs to the points held and goes before a new document or another
// data set replaces them: the windows working on them, the contours and slice
// contours traced on them with the contour work files (the slice level table
// keeps its levels, not the areas and volumes found on the old ground), the
// TIN's memory order and the picks.
void ForgetWorkOnHeldPoints()
{
    CloseWindowsOfHeldPoints();
    CloseModelessWindows();
    DropContoursOfHeldPoints();
    ForgetDocumentTinOrder();
    ResetSelection();
}

// The points, TIN and outline a read left emptied, with what was found on them.
void EmptyReadPoints()
{
    ForgetWorkOnHeldPoints();
    g_RndCount = 0;
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, 0);
    g_RndValid = 0;
    g_TriValid = 0;
    g_TriLineCount = 0;
    g_ContourValid = 0;
    g_SliceContourValid = 0;
    if (g_BndList) std::fill(g_BndList, g_BndList + BND_LIST_ENTRIES, 0);
    g_DataFilePath[0] = '\0';
}

void Send3DControlsTimer()
{
    if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) g_MainFrame->SendMessage(WM_TIMER, FRAME_TIMER_3D_CONTROLS);
}

// The 3D viewing program of the same user, told to end when a new data set is
// loaded.
void EndBirdsEyeProgram()
{
    if (HWND birdsEye = FindWindow(BIRDS_EYE_WINDOW_CLASS, nullptr)) {
        ::SendMessage(birdsEye, WM_TIMER, 299, 0);
        g_BirdsEyeAutoUpdate = 0;
    }
    g_Tolv3DWindow = nullptr;
}

void LoadPointFile(CArchive& ar)
{
    DropAlignmentForNewData();
    ResetLayersForNewData();

    const CString path = ar.GetFile()->GetFilePath();
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", path.GetString());
    // The reader's capacity from the file length (62 bytes a line), with room
    // behind it; a longer file grows the array while it is read.
    const ULONGLONG length = ar.GetFile()->GetLength();
    const int64_t capacity = static_cast<int64_t>(length / RND_LINE_BYTES) + 16;
    if (capacity + 32 < INT32_MAX && ResizeRndArray(static_cast<int32_t>(capacity + 32)) == 0)
        g_RndCapacity = static_cast<int32_t>(capacity);
    if (!LoadRndDocument()) {
        // Not read: the document takes no name, and the failure reaches the framework.
        ar.SetFailed();
    }
    // A display file brings its own view; without one the view is fitted to the data.
    if (LoadDataSetCompanions())
        g_RedrawFlags = -1;
    else if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd))
        g_MainFrame->PostMessage(WM_COMMAND, ID_VIEW_WHOLE);
    // The TIN's memory order and the first frame of the data set, with progress,
    // while the window stays locked.
    CDocFileBusy busy;
    if (g_TriValid) MakeDocumentTinOrder();
    PrepareSceneForNewData();
}

// What a save tells once all its files are in place (the world file's corner
// gap of the main image), collected while they are written.
std::string& NoteAfterSave()
{
    static std::string note;
    return note;
}

void StorePointFile(CArchive& ar)
{
    const int written = WriteRndFile(ar);
    if (written == 1) {
        ar.SetFailed();
        return;
    }
    if (written != -1) return;   // no points: an empty file and no companions
    const CString path = ar.GetFile()->GetFilePath();
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", path.GetString());
    // Every companion joins the save set of the points, one call each, and is
    // put in place with them or not at all.
    CSaveSet* set = ar.m_pSaveSet;
    if (!set || WriteTriFile(*set) == 1 || WriteBndFile(*set) == 1 || CopyContourFiles(g_DataFilePath, *set) == 1 ||
        WriteSliceCompanions(*set, g_DataFilePath) == 1) {
        ar.SetFailed();
        return;
    }
    // A placement the open could not read stays while the image is unplaced.
    const CString placement = DataBase(g_MainImagePath) + ".MPI";
    const bool placed = g_MainImage.placeState != BACK_IMAGE_UNPLACED;
    const CompanionSave mpi = g_MainImage.source != 0 ? ChooseCompanionSave(placement, placed) : COMPANION_LEAVE;
    if (mpi == COMPANION_STOP) {
        ar.SetFailed();
        return;
    }
    // The image's placement files are saved with the points; a failure is said.
    std::string unwritten;
    if (mpi == COMPANION_WRITE && !WriteImagePlacementFiles(nullptr, nullptr, nullptr, 0, 0, &unwritten, &NoteAfterSave()))
        ShowWriteFailed(unwritten.c_str());
    // The drawing's control points lie beside the drawing, not in the point set:
    // the points are saved either way, and a file not written is said.
    if (!WriteDxiFile()) ShowWriteFailed(DxiPathOf(g_DxfFilePath).c_str());
    char name[_MAX_FNAME];
    _splitpath(g_DataFilePath, nullptr, nullptr, name, nullptr);
    std::snprintf(g_DataName, sizeof(g_DataName), "%s", name);
    if (g_MainDoc) g_MainDoc->SetTitle(g_DataName);
}

} // namespace

// ---- What a new data set resets ------------------------------------------------------------

// The background drawing emptied; the label, grid and image switches off; the
// main image unplaced and its pixels freed.
void ResetDrawingAndSwitches()
{
    DiscardDxfStore();
    g_FitRange = 0;
    g_ShowElevations = 0;
    g_ShowGrid = 0;
    g_ShowPointNames = 0;
    g_ShowSimpleContours = 0;
    g_MainImage.placeState = BACK_IMAGE_UNPLACED;
    g_MainImage.source = 0;
    g_ShowBackImage = 0;
    if (g_MainImageBits) {
        GlobalFree(g_MainImageBits);
        g_MainImageBits = nullptr;
    }
}

// The data extents with a fitted view, the start tilt and an empty history.
void RefitView()
{
    CalcDataExtents(0);
    g_ViewElevation = START_ELEVATION;
    ClearViewHistory();
}

void SetColoringStartKeys()
{
    g_ElevColorImage.placeState = BACK_IMAGE_UNPLACED;
    g_ElevColorImage.source = 0;
    g_ShowElevColor = 0;
    g_ElevColorParams.BandTextColor = 0;
    g_ElevColorParams.Shading = 1;
    g_ElevColorParams.ColorScheme = 0;
    g_ElevColorParams.InclinedReference = 0;
}

void DropAlignmentForNewData()
{
    g_IpCount = 0;
    g_RsnStationCount = 0;
    ClearSectionData();
    // The quick sections cut the ground replaced along the alignment dropped.
    g_QdnCount = 0;
    if (g_QdnTempPath[0]) DeleteFile(g_QdnTempPath);
}

void CloseWindowsOfHeldPoints()
{
    // The tunnel window's OK puts the points back before it closes; the region
    // editors put theirs back as they are destroyed.
    if (g_TunnelDlg && IsWindow(g_TunnelDlg->m_hWnd)) g_TunnelDlg->SendMessage(WM_COMMAND, IDOK);
    if (g_TunnelDlg && IsWindow(g_TunnelDlg->m_hWnd)) g_TunnelDlg->DestroyWindow();
    if (g_BlockDeleteDlg && IsWindow(g_BlockDeleteDlg->m_hWnd)) g_BlockDeleteDlg->DestroyWindow();
    if (g_BlockSelectDlg && IsWindow(g_BlockSelectDlg->m_hWnd)) g_BlockSelectDlg->DestroyWindow();
}

// ---- Companion files -------------------------------------------------------------------------

bool HasWorldFileImage(const char* dataPath)
{
    const CString base = DataBase(dataPath);
    for (const char* ext : {".tif", ".jpg", ".bmp", ".png"}) {
        CString worldFile;
        if (FindWorldFileForImage(base + ext, worldFile) != IMAGE_KIND_NONE) return true;
    }
    return false;
}

void ProbeCompanionFiles(int32_t* imageKind, int32_t* dxf, int32_t* contours, int32_t* display)
{
    const CString base = DataBase(g_DataFilePath);
    *imageKind = ImageKindBeside(g_DataFilePath);
    *dxf = FileOpensForReading(base + ".DXF") ? 1 : 0;
    *contours = FileOpensForReading(base + ".CT1") ? 1 : 0;
    *display = FileOpensForReading(base + ".CDF") ? 1 : 0;
}

void ResetLayersForNewData()
{
    CloseElevColorLegends();
    ForgetWorkOnHeldPoints();
    CloseSectionWindows();
    ResetDrawingAndSwitches();
    g_ShowTextFlags = 0;
    SetColoringStartKeys();
}

bool LoadDataSetCompanions()
{
    g_ContourValid = 0;
    g_ShowContours = 0;
    ClearSliceContourFlags();   // the block is emptied, the level table kept
    NoteSliceLevelsOfOpenedSet(g_DataFilePath);
    g_SliceContourValid = 0;
    g_ShowSliceContours = 0;
    g_ShowRnd = 1;

    CReadFile found;
    ProbeCompanionFiles(&found.m_ImageKind, &found.m_Dxf, &found.m_Contours, &found.m_DisplayFile);
    LoadProbedCompanions(found);
    // An image whose placement file was there but not read is shown unplaced;
    // the next save keeps the file instead of removing it.
    if (g_MainImage.source != 0 && g_MainImage.placeState == BACK_IMAGE_UNPLACED)
        NoteUnreadIfPresent(DataBase(g_MainImagePath) + ".MPI");
    RefitView();

    if (g_RndValid) {
        if (g_MainDoc) g_MainDoc->SetTitle(g_DataName);
        EndBirdsEyeProgram();
    }
    const bool displayRead = ApplyDisplayFileAfterLoad(DataBase(g_DataFilePath) + ".CDF");
    if (g_ShowElevColor) OpenElevColorLegends(g_MainFrame, true);
    return displayRead;
}

void LoadProbedCompanions(const CReadFile& found)
{
    const CString base = DataBase(g_DataFilePath);
    ClearTextFlags();   // the flags of the data set replaced go with it
    ReadTextFlagFile(base + ".TFG", 0);
    if (found.m_ImageKind) LoadBackgroundImage(g_DataFilePath);
    if (found.m_Contours) LoadContFiles();
    if (found.m_Dxf) ReadBackgroundDxf(base + ".DXF", DefaultDxfReadOptions(), false);
    SetColoringStartKeys();
}

bool ApplyDisplayFileAfterLoad(const char* path)
{
    uint32_t mask = 0;
    const bool read = ReadCdfFile(path, CDF_READ_ALL, &mask) != 0;
    ChooseColouringAfterLoad(read, mask);
    Send3DControlsTimer();
    return read;
}

void ChooseColouringAfterLoad(bool displayFileRead, uint32_t viewMask)
{
    if (viewMask == 0) {
        g_ShowTri = 0;
        g_View3D = 1;
        g_ShowRnd = 0;
    }
    const bool imageLoaded = g_MainImageBits != nullptr && g_MainImage.source != 0;
    if (imageLoaded || g_TriValid) {
        int32_t kept = g_ShowElevColor;
        if (!displayFileRead) {
            g_ElevColorParams.ColorScheme = 2;
            g_ElevColorParams.PlannedOnly = (imageLoaded && !g_MainImage.is1Bit) ? 1 : 0;
            kept = 1;
        }
        BuildColoringWith(kept);
        if (!g_TriValid) g_ShowRnd = 1;
    } else {
        g_ShowRnd = 1;
    }
}

BOOL PromptRndSaveName(CString& path)
{
    CString proposed;
    proposed.Format("%s.RND", NO_NAME);
    CKEZFileDialog dlg(FALSE, "RND", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LoadStringOrEmpty(IDS_RND_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_RND_SAVE_TITLE);
    if (dlg.DoModal() != IDOK) return FALSE;
    path = dlg.GetPathName();
    return TRUE;
}

// ---- The document -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTerravaDoc, CDocument)

BEGIN_MESSAGE_MAP(CTerravaDoc, CDocument)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileSave)
    ON_COMMAND(ID_FILE_SAVE_ALG, OnFileSaveAlg)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_ALG, OnUpdateFileSaveAlg)
END_MESSAGE_MAP()

CTerravaDoc::CTerravaDoc()
{
    g_MainDoc = this;
    InstallReplacePartsQuestion([](uint32_t parts) { return !g_MainDoc || g_MainDoc->SaveModifiedParts(parts) != FALSE; });
}

CTerravaDoc::~CTerravaDoc()
{
    if (g_MainDoc != this) return;
    g_MainDoc = nullptr;
    InstallReplacePartsQuestion(nullptr);
    ReleaseDataSets();
}

void CTerravaDoc::SetTitle(LPCSTR title)
{
    CString prefix = LoadStringOrEmpty(IDS_TITLE_PREFIX);
    if (prefix.GetLength() > TITLE_PREFIX_MAX) prefix = prefix.Left(TITLE_PREFIX_MAX);
    CDocument::SetTitle(prefix + title);
}

BOOL CTerravaDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument()) return FALSE;
    // The point set held before is closed: its lock goes. The alignment stays,
    // and its set with it, read-only or locked as it was opened.
    ReleasePointSet();
    m_madeUpPath.Empty();
    g_ContourFilesStale = 0;
    NoteSliceLevelsOfOpenedSet(nullptr);
    EndModesOfView();
    SetTitle(NO_NAME);
    ForgetWorkOnHeldPoints();

    // The distribution data set of the program folder, when it has one.
    ReadVewFile(ProgramFolderFile("DATA1.VEW"));
    ClearTextFlags();
    ReadTextFlagFile(ProgramFolderFile("DATA1.TFG"), 0);
    ResetDrawingAndSwitches();
    const CString data1 = ProgramFolderFile(DISTRIBUTION_NAME);
    if (ImageKindBeside(data1 + ".RND")) LoadBackgroundImage(data1 + ".RND");
    SetColoringStartKeys();
    RefitView();
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) g_MainView->InvalidateRect(nullptr, FALSE);

    g_View3D = 1;
    if (g_TriValid) {
        g_ShowRnd = 0;
        g_ShowTri = 0;
        g_ElevColorParams.ColorScheme = 2;
        g_ShowElevColor = 1;
        BuildElevationColorBuffer();
    }
    if (ReadCdfFile(ProgramFolderFile("DATA1.CDF"), CDF_READ_ALL)) BuildColoringWith(g_ShowElevColor);
    SetTitle(LoadStringOrEmpty(IDS_DISTRIBUTION_TITLE));
    // The distribution data replaced the point set; an alignment and a mesh stay as they were.
    MarkUnmodified(DATA_PARTS_POINT_SET);
    return TRUE;
}

BOOL CTerravaDoc::OnOpenDocument(LPCSTR path)
{
    // A data set named at start-up: the window first, the read with its progress in it.
    ShowMainWindowNow();
    EndModesOfView();
    // A save of this folder that was cut short is completed (or undone) first,
    // and one of the folder a linked data file lies in.
    CleanUpSaveLeftoversBeside(path);
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(path, drive, dir, nullptr, nullptr);
    const CString ext = UpperExtension(path);
    if (ext.Left(4) == ".SIM") {
        CloseWindowsOfHeldPoints();
        if (OpenSimaPoints(path) != IMPORT_UNUSABLE) {
            ForgetWorkOnHeldPoints();
            // The point set held before is no longer open here: its lock goes.
            ReleaseDataSet(DATA_SET_POINTS);
            char name[_MAX_FNAME];
            _splitpath(path, nullptr, nullptr, name, nullptr);
            const CString madeUp = CString(drive) + dir + name + ".RND";
            SetMadeUpPathName(madeUp, TRUE);
            // The data path and name follow the document: what names or clears
            // the data set's files no longer reaches those of the set replaced.
            std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", madeUp.GetString());
            std::snprintf(g_DataName, sizeof(g_DataName), "%s", name);
            NoteSliceLevelsOfOpenedSet(g_DataFilePath);
            RedrawMainViewFull();
        }
        return FALSE;
    }
    // A point file that is not text is refused before anything is replaced.
    if (ext != ".VEW" && ext != ".ALG" && CheckRndFile(path) != 0) return FALSE;
    // The set's lock, or the user's choice when another program has it open.
    if (!BeginDataSetOpen(path)) return FALSE;
    // What a refused alignment set's reads leave is put back: its settings and
    // the name the alignment save offers are those held before.
    const stAlgSettings heldSettings = AlgSettingsFromGlobals();
    const CString heldSaveName = g_DefaultSaveName;
    ++g_DataSetLoading;
    BOOL opened = CDocument::OnOpenDocument(path);
    // Another program's save that put the set's files in place while they were
    // read may have paired its new points with the old TIN: the set is read
    // again once that save is done, and refused when it keeps changing.
    for (int read = 1; opened && DataSetChangedWhileOpening(path); ++read) {
        if (read == DATA_SET_READS) {
            // Nothing of such a read is held. An alignment set's open keeps the
            // points, drawing and text flags (it asked only about the alignment):
            // the alignment read goes alone. Another set's document is as a new one.
            if (ext == ".ALG") {
                DropAlignmentForNewData();
                g_PlusStationCount = 0;
                ApplyAlgSettings(heldSettings);
                std::snprintf(g_DefaultSaveName, sizeof(g_DefaultSaveName), "%s", heldSaveName.GetString());
                // No alignment is held: none is left to save, and no set's lock.
                MarkUnmodified(DATA_PARTS_ALIGNMENT_SET);
                ReleaseDataSet(DATA_SET_ALIGNMENT);
            } else {
                EmptyReadPoints();
                OnNewDocument();
            }
            opened = FALSE;
            CString text;
            text.Format("%s\nは、読み込んでいる間に別のプログラムが保存を続けていたため、開けませんでした。\n"
                        "保存が終わってから、もう一度開いてください。",
                        path);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        NoteDataSetOpeningAgain(path);
        opened = CDocument::OnOpenDocument(path);
    }
    --g_DataSetLoading;
    EndDataSetOpen(opened != FALSE);
    if (opened) m_madeUpPath.Empty();
    if (opened && ext != ".ALG") g_ContourFilesStale = 0;
    // The data read are the file's: what the open replaced holds nothing unsaved.
    if (opened) MarkUnmodified(ext == ".ALG" ? DATA_PARTS_ALIGNMENT_SET : DATA_PARTS_DATA_SET);
    // Whatever was read, the view draws the arrays as they are now; a frame drawn
    // ahead while reading is shown at once, before anything else can change.
    g_RedrawFlags = REDRAW_ALL;
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) {
        g_MainView->InvalidateRect(nullptr, FALSE);
        if (PreparedFrameKept()) g_MainView->UpdateWindow();
    }
    ForgetPreparedFrame();
    return opened;
}

void CTerravaDoc::Serialize(CArchive& ar)
{
    const CString path = ar.GetFile()->GetFilePath();
    const CString ext = UpperExtension(path);
    if (ar.IsLoading()) {
        if (ext == ".VEW") {
            // A refused snapshot changes nothing: the data path stays that of the data held.
            const CString held = g_DataFilePath;
            std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", path.GetString());
            if (!g_MainFrame || !g_MainFrame->OpenViewerData(g_DataFilePath)) {
                std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", held.GetString());
                ar.SetFailed();
            }
        } else if (ext == ".ALG") {
            if (!LoadAlignmentSet(path)) ar.SetFailed();
            else if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) g_MainFrame->PostMessage(WM_COMMAND, ID_VIEW_WHOLE);
        } else {
            LoadPointFile(ar);
        }
        return;
    }
    if (ext == ".ALG") {
        // The alignment file and its companions are saved together or not at all.
        if (StoreAlignmentSet(ar) != ALG_SET_WRITTEN) ar.SetFailed();
        return;
    }
    StorePointFile(ar);
}

BOOL CTerravaDoc::IsModified() { return CDocument::IsModified() || ModifiedParts() != 0 || g_DataModified != 0; }

BOOL CTerravaDoc::SaveModified()
{
    // But for an alignment set's open the data set held gives way: the text
    // flags read with it go, and a change no part names.
    const bool setGoes = m_partsToOpenOver != DATA_PARTS_ALIGNMENT_SET;
    return SavePartsThatGo(m_partsToOpenOver, setGoes, setGoes);
}

void CTerravaDoc::NoteFileToOpen(LPCSTR path)
{
    const CString ext = path ? UpperExtension(path) : CString();
    // A SIMA file is read as points without a data set of its own: asked about as before the end.
    if (!path || ext.Left(4) == ".SIM") m_partsToOpenOver = DATA_PARTS_ALL;
    else m_partsToOpenOver = ext == ".ALG" ? DATA_PARTS_ALIGNMENT_SET : DATA_PARTS_DATA_SET;
}

void CTerravaDoc::NoteNewSetToMake()
{
    // A new data set replaces the point set and the drawing; the alignment set and the mesh stay.
    m_partsToOpenOver = DATA_PARTS_POINT_SET | DATA_PART_DRAWINGS;
}

BOOL CTerravaDoc::SaveModifiedParts(uint32_t parts)
{
    // The text flags are read with a data set: what replaces the whole set replaces them too.
    // A change no part names is saved with the point set: what replaces that replaces it too.
    return SavePartsThatGo(parts, (parts & DATA_PARTS_DATA_SET) == DATA_PARTS_DATA_SET,
                           (parts & DATA_PARTS_POINT_SET) == DATA_PARTS_POINT_SET);
}

BOOL CTerravaDoc::SavePartsThatGo(uint32_t parts, bool textFlagsGo, bool unnamedGoes)
{
    if (!AskAboutUnsavedParts(parts, unnamedGoes)) return FALSE;
    if (textFlagsGo && !TextFlagsMayGo()) return FALSE;
    // Shifted sections go with the sections they were made from.
    return !(parts & DATA_PART_SECTIONS) || ShiftSectionsMayGo();
}

BOOL CTerravaDoc::AskAboutUnsavedParts(uint32_t parts, bool unnamedGoes)
{
    // The marked parts and those whose content no longer matches their files.
    uint32_t unsaved = UnsavedParts() & parts;
    // Points held turned or unfolded go back to their measured coordinates as
    // the window holding them closes (and a save refuses them): those
    // coordinates alone are no change to save.
    if ((g_PointRotation.active || g_TunnelUnfolded) && !(ModifiedParts() & DATA_PART_POINTS))
        unsaved &= ~DATA_PART_POINTS;
    // A change no part names: the framework's flag, or the flag set without a part.
    const bool unnamed =
        unnamedGoes && (CDocument::IsModified() || (g_DataModified != 0 && ModifiedParts() == 0));
    if (!unsaved && !unnamed) return TRUE;
    CString text;
    const CString name = GetPathName().IsEmpty() ? GetTitle() : FileNameOf(GetPathName());
    text.Format("%s への変更を保存しますか?", name.GetString());
    if (unsaved) text += CString("\n\n保存されていないデータ: ") + ModifiedPartNames(unsaved).c_str();
    switch (AfxMessageBox(text, MB_YESNOCANCEL)) {
    case IDCANCEL: return FALSE;
    case IDYES: return SaveParts(unsaved | (unnamed ? DATA_PARTS_POINT_SET : 0));
    default:
        // A drawing let go here is not asked about again by the drawing and
        // trace windows as they close with what replaces it or the program's end.
        if (unsaved & DATA_PART_DRAWINGS) g_VectorDataUnsaved = 0;
        return TRUE;
    }
}

BOOL CTerravaDoc::SaveParts(uint32_t parts)
{
    // Each part through its own save; a part that holds nothing has nothing to write.
    if (parts & DATA_PARTS_POINT_SET) {
        if (!g_RndValid) {
            MarkUnmodified(DATA_PARTS_POINT_SET);
            SetModifiedFlag(FALSE);
        } else if (UpperExtension(GetPathName()) != ".ALG" ? !DoFileSave() : !DoSave(g_DataFilePath, FALSE)) {
            // A document opened as an alignment set saves its points under their own name.
            return FALSE;
        }
    }
    if (parts & DATA_PARTS_ALIGNMENT_SET) {
        if (g_IpCount <= 0 && g_RsnStationCount <= 0) MarkUnmodified(DATA_PARTS_ALIGNMENT_SET);
        else if (UpperExtension(GetPathName()) == ".ALG" ? !OnSaveDocument(GetPathName()) : !SaveAlignmentAs())
            return FALSE;
    }
    if (parts & DATA_PART_MESH) {
        if (!g_MeshValid) MarkUnmodified(DATA_PART_MESH);
        else if (!SaveMeshFileDialog()) return FALSE;
    }
    if (parts & DATA_PART_DRAWINGS) {
        if (g_DxfVertexCount <= 0) MarkUnmodified(DATA_PART_DRAWINGS);
        else if (!SaveVectorDataAs(g_MainFrame, false)) return FALSE;
    }
    return TRUE;
}

namespace {

// The files an open of the points at heldPath reads beside them (the background
// image and its placement, the text flags, the display file, the drawing) and
// the slice files go with the set only under its name: a save under another name or in another
// folder leaves them where they were, and the set opened from there comes
// without them. The user is told which files stayed behind.
void SayCompanionsLeftBehind(const CString& heldPath, const char* path)
{
    const CString heldBase = DataBase(heldPath), base = DataBase(path);
    if (heldPath.IsEmpty() || heldBase.CompareNoCase(base) == 0) return;
    std::string files;
    auto note = [&files](const CString& file) { files += StringPrintf("\n%s", file.GetString()); };
    const bool imageOfTheSet = g_MainImage.source != 0 && g_MainImageBits != nullptr &&
                               DataBase(g_MainImagePath).CompareNoCase(heldBase) == 0;
    if (imageOfTheSet) {
        note(g_MainImagePath);
        if (FileOpensForReading(heldBase + ".MPI")) note(heldBase + ".MPI");
    }
    for (const char* ext : {".TFG", ".CDF", ".DXF"})
        if (FileOpensForReading(heldBase + ext)) note(heldBase + ext);
    // The slice files are written only while the set holds slice levels and
    // contours of a calculation; those not written stay behind as well.
    for (const char* ext : {".HLT", ".CT3"})
        if (FileOpensForReading(heldBase + ext) && !FileOpensForReading(base + ext)) note(heldBase + ext);
    if (files.empty()) return;
    const std::string text = StringPrintf("%s\nに保存しました。次のファイルは元の場所に残したため、"
                                          "このデータを開いても読み込まれません。"
                                          "一緒に使うときは、データと同じフォルダーに同じ名前で写してください。%s",
                                          path, files.c_str());
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

} // namespace

BOOL CTerravaDoc::OnSaveDocument(LPCSTR path)
{
    const bool alignment = UpperExtension(path) == ".ALG";
    // Turned points are no survey: the points go to a file only as measured.
    if (!alignment && !CheckDataRestored()) return FALSE;
    // Not over a set opened read-only, nor (unasked) over one another program
    // has open or changed since it was read.
    if (!BeginDataSetSave(path)) return FALSE;
    // The framework's flag stays through a save of another set than the points in ".RND".
    const bool keepModified = CDocument::IsModified() && UpperExtension(path) != ".RND";
    // A failed save leaves the data path, name and title of the files held.
    const CString heldPath = g_DataFilePath, heldName = g_DataName, heldTitle = GetTitle();
    NoteAfterSave().clear();
    const BOOL result = CDocument::OnSaveDocument(path);
    EndDataSetSave(path, result != FALSE);
    if (UpperExtension(path) == ".ALG") EndCompanionSave(path, result, ALG_COMPANIONS);
    else EndCompanionSave(path, result, RND_COMPANIONS);
    // The placement files were put in place on their own, whatever came of the rest.
    if (!NoteAfterSave().empty()) {
        const std::string note = std::move(NoteAfterSave());
        NoteAfterSave().clear();
        AfxMessageBox(note.c_str(), MB_OK | MB_ICONINFORMATION);
    }
    if (!result) {
        std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", heldPath.GetString());
        std::snprintf(g_DataName, sizeof(g_DataName), "%s", heldName.GetString());
        CDocument::SetTitle(heldTitle);
        return FALSE;
    }
    if (!alignment && g_RndCount > 0) SayCompanionsLeftBehind(heldPath, path);
    if (keepModified) SetModifiedFlag(TRUE);
    // What this save wrote matches its files now; the other parts stay as they were.
    MarkUnmodified(alignment ? DATA_PARTS_ALIGNMENT_SET : g_RndCount > 0 ? DATA_PARTS_POINT_SET : DATA_PART_POINTS);
    // The companions this save wrote or removed are those of the ground held.
    if (UpperExtension(path) == ".RND" && g_RndCount > 0) g_ContourFilesStale = 0;
    if (g_BirdsEyeAutoUpdate && FindWindow(BIRDS_EYE_WINDOW_CLASS, nullptr)) PublishBirdsEyeView();
    return TRUE;
}

bool CTerravaDoc::WriteAlignmentCopy(const char* path)
{
    // No save of the data set: neither its lock and files nor its unsaved marks
    // move to the copy, whose companions are written with it all or none.
    const BOOL modified = CDocument::IsModified();
    const stModifiedState unsaved = SaveModifiedState();
    const bool written = CDocument::OnSaveDocument(path) != FALSE;
    EndCompanionSave(path, false, ALG_COMPANIONS);   // what this write carried is no note of the set held
    CDocument::SetModifiedFlag(modified);
    RestoreModifiedState(unsaved);
    return written;
}

BOOL CTerravaDoc::DoSave(LPCSTR path, BOOL replace)
{
    CString name = path ? path : "";
    // A save writes point text: a viewer snapshot is never overwritten with it,
    // the save asks for a point-file name instead.
    if (UpperExtension(name) == ".VEW") name.Empty();
    // A point set opened read-only is saved under another name when the user wants it.
    if (!name.IsEmpty() && UpperExtension(name) != ".ALG" && IsDataSetReadOnly(name)) {
        CString text;
        text.Format("%s\nは読み取り専用で開いているため、上書き保存できません。\n名前を付けて保存しますか？",
                    name.GetString());
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
        name.Empty();
    }
    // A name the user did not choose is not written over unasked.
    if (!name.IsEmpty() && name == m_madeUpPath && PathFileExists(name)) {
        CString text;
        text.Format("%s\nは既にあります。上書きしますか？\n\n[いいえ] 名前を付けて保存します。", name.GetString());
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) name.Empty();
    }
    if (name.IsEmpty() && !PromptRndSaveName(name)) return FALSE;
    AfxGetApp()->BeginWaitCursor();
    const BOOL saved = OnSaveDocument(name);
    AfxGetApp()->EndWaitCursor();
    if (!saved) return FALSE;
    m_madeUpPath.Empty();
    if (replace) SetPathName(name);
    return TRUE;
}

void CTerravaDoc::SetMadeUpPathName(LPCSTR path, BOOL addToMru)
{
    SetPathName(path, addToMru);
    m_madeUpPath = path;
}

bool CTerravaDoc::PathIsMadeUp() const { return !m_madeUpPath.IsEmpty() && GetPathName() == m_madeUpPath; }

void CTerravaDoc::OnFileOpen()
{
    EndModesOfView();
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LoadStringOrEmpty(IDS_RND_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_RND_OPEN_TITLE);
    if (dlg.DoModal() == IDOK) {
        const CString path = dlg.GetPathName();
        // The framework's open: the current data stay when the file is refused.
        if (AfxGetApp()->OpenDocumentFile(path)) {
            g_RotCenterMode = 0;
            LimitPointDisplayMode();
            RedrawMainViewFull();
        }
    }
    UpdateAllViews(nullptr);
}

void CTerravaDoc::OnFileSave() { DoFileSave(); }

void CTerravaDoc::OnFileSaveAs()
{
    char name[_MAX_FNAME];
    _splitpath(g_DataFilePath, nullptr, nullptr, name, nullptr);
    CString proposed = name;
    if (proposed.IsEmpty()) proposed = GetTitle();
    if (proposed.IsEmpty()) proposed = NO_NAME;
    proposed += ".RND";
    CKEZFileDialog dlg(FALSE, "RND", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LoadStringOrEmpty(IDS_RND_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_RND_SAVE_TITLE);
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    if (!OnSaveDocument(path)) return;
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", path.GetString());
    SetPathName(path);
}

void CTerravaDoc::OnUpdateFileSave(CCmdUI* ui) { ui->Enable(g_RndValid != 0); }

void CTerravaDoc::OnFileSaveAlg() { SaveAlignmentAs(); }

BOOL CTerravaDoc::SaveAlignmentAs()
{
    CString proposed = g_DefaultSaveName;
    CKEZFileDialog dlg(FALSE, "ALG", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(IDS_ALG_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_ALG_TITLE);
    if (dlg.DoModal() != IDOK) return FALSE;
    const CString path = dlg.GetPathName();
    char name[_MAX_FNAME];
    _splitpath(path, nullptr, nullptr, name, nullptr);
    std::snprintf(g_DefaultSaveName, sizeof(g_DefaultSaveName), "%s", name);
    return OnSaveDocument(path);
}

void CTerravaDoc::OnUpdateFileSaveAlg(CCmdUI* ui) { ui->Enable(g_IpCount > 0 || g_RsnStationCount > 0); }
