#pragma once
// The main window of the program: the frame with the menu, the command bars
// and the status bar. Creating it prepares what every other part takes for
// granted (global arrays, work folder, temporary file names, parameter and
// backup files, the shared memory of the 3D program, the save reminder);
// destroying it releases all of that again.

#include "app/Geodesy.h"
#include "app/ShellState.h"
#include "resources/CommandIds.h"
#include "tin/TinReports.h"
#include "platform/afx/Afx.h"
#include "ui/SideDlgBars.h"
#include "ui/TopDlgBar.h"
#include "ui/UnderDlgBar.h"

#include <cstdint>
#include <string>

// Frame timer ids: messages with these ids are commands, whether a timer or
// another window sent them.
constexpr UINT_PTR FRAME_TIMER_REARM_BACKUP = 96;
constexpr UINT_PTR FRAME_TIMER_SAVE_AS = 97;
constexpr UINT_PTR FRAME_TIMER_SAVE = 98;
constexpr UINT_PTR FRAME_TIMER_BACKUP = 99;
constexpr UINT_PTR FRAME_TIMER_TIN = 100;
constexpr UINT_PTR FRAME_TIMER_3D_CONTROLS = 353;
constexpr UINT_PTR FRAME_TIMER_REDRAW = 3811;
constexpr UINT_PTR FRAME_TIMER_SESSION_END = 3812;   // the program ended from outside, tried again
// The file in the per-user folder that names the backup written as the program
// was ended from outside, for the next start to say where it is.
constexpr char ENDED_SESSION_FILE_NAME[] = "Terrava_ended";

constexpr char VIEWER_DATA_FILTER[] = "Vistola File(*.VEW)|*.VEW|All Files|*.*||";
constexpr char VIEWER_DATA_TITLE[] = "Vistola Files";
inline constexpr char kRotationCentreHelp[] = "3D回転中心を指定";
constexpr int32_t SIDE_BAR_AS_BUILT = 6;          // m_CurrentSideBar of the as-built bar

class CTorikomiDlg;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // The point import command around a given import dialog: the question before
    // adding to loaded points, the dialog run modally (never twice at once), the
    // redraw after it.
    void RunDataImport(CTorikomiDlg* dialog);

    uint8_t m_PlanLock = 0;             // 1 while the polygon selection shape forbids the plan/3D switch
    CSideCategoryDlgBar m_wndCategoryBar;
    CSideGeoDlgBar m_wndGeoBar;
    CSideDanmenDlgBar m_wndSectionBar;
    CUnderDlgBar m_wndUnderBar;
    CTopDlgBar m_wndTopBar;
    CStatusBar m_wndStatusBar;
    CToolTipCtrl m_StatusTip;           // the view's extents and the point count over the status bar
    CSideMeshDlgBar m_wndMeshBar;
    CSideSliceDlgBar m_wndSliceBar;
    CSidePlanDlgBar m_wndPlanBar;
    CSideOtherDlgBar m_wndOtherBar;
    CSideDekigataDlgBar m_wndAsBuiltBar;
    int32_t m_CurrentSideBar = 0;       // 0 none, 1 geo, 2 mesh, 3 section, 4 slice, 5 plan, 6 as-built, 7 other

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    void HideSideBars();
    // Runs the show/hide command of side bar 1-7 (m_CurrentSideBar numbering); other numbers do nothing.
    void ToggleSideBarByIndex(int32_t index);
    // Shows side bar number (1 geo .. 7 other) alone and makes it the current one.
    void ShowSideBar(int32_t number);
    void UpdateSideBarsCmdUI();
    void RemovePrototypeMenu();
    void RemoveAsBuiltMenu();
    void RemoveUnusedMenuCommands();

    // Latitude and longitude of the cursor in the zone g_PlaneZone on the
    // ellipsoid of g_DatumChoice (the datum of the data, which an import may
    // change after the panes were switched on); false while they are not shown
    // (switch off, no zone).
    bool CursorLatLong(double* latitude, double* longitude) const;

    // Replaces the data by the viewer snapshot at path with its companions,
    // fits the view and chooses the colouring. False (message shown, the data
    // as they were) when the snapshot cannot be read.
    bool OpenViewerData(const char* path);

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    LRESULT OnEndSession(WPARAM wParam, LPARAM lParam);
    void EndFromOutside();
    void SayBackupOfEndedSession();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnToolTipNeedText(NMHDR* nm, LRESULT* result);
    void Show3DControls();

    // TIN menu (MainFrmTin.cpp)
    void OnTinCalc();
    void OnUpdateTinCalc(CCmdUI* ui);
    void OnBadTriangleCheck();
    void OnUpdateNeedsTin(CCmdUI* ui);
    void OnReleaseHoles();
    void OnInvertHoles();
    void OnSurfaceArea();
    void OnHorizontalArea();
    void OnOutlineInput();
    void OnOutlineClear();
    void OnTinModeCommand(UINT id);
    void OnUpdateTinModeCommand(CCmdUI* ui);
    // Outline and hole files (MainFrmOutlineFiles.cpp)
    void OnOutlineSave();
    void OnUpdateOutlineSave(CCmdUI* ui);
    void OnOutlineRead();
    void OnUpdateOutlineRead(CCmdUI* ui);
    void OnHoleRead();
    void OnHoleSave();
    void OnUpdateHoleFiles(CCmdUI* ui);
    // TIN tools (MainFrmTinTools.cpp)
    void OnAutoOutline();
    void OnUpdateAutoOutline(CCmdUI* ui);
    void OnUpdateTriValid(CCmdUI* ui);
    void OnRidgeValley();
    void OnDeleteUnusedTriangles();
    void OnBridgeTunnelMerge();
    void OnTunnelPortals();
    void OnUpdateDisabled(CCmdUI* ui);
    void OnTinCrossings();
    void OnBreakLineTool();
    void OnUpdateBreakLineTool(CCmdUI* ui);
    void OnUpdateTinCrossings(CCmdUI* ui);
    void OnWaterDivide();
    void OnUpdateWaterDivide(CCmdUI* ui);
    void OnWaterRun();
    void OnVisibleArea();
    void OnUpdateVisibleArea(CCmdUI* ui);
    void OnUpdateWaterRun(CCmdUI* ui);
    void OnTower();
    void OnUpdateTower(CCmdUI* ui);

    // Point import (MainFrmImport.cpp)
    void OnDataImport();
    void OnLandXmlImport();
    void OnLasExport();

    // Surface exports (MainFrmExport.cpp)
    void OnObjExport();
    void OnStlExport();
    void OnDirectXExport();
    void OnUpdateSurfaceExport(CCmdUI* ui);
    void OnLandXmlExport();
    void OnUpdateLandXmlExport(CCmdUI* ui);
    void OnTraceMasterExport();
    void OnUpdateTraceMasterExport(CCmdUI* ui);
    void OnDxf3DExport();
    void OnUpdateDxf3DExport(CCmdUI* ui);
    void OnPointTextExport();
    void OnUpdatePointTextExport(CCmdUI* ui);
    void OnSimaExport();
    void OnUpdateSimaExport(CCmdUI* ui);
    void OnSunmapExport();
    void OnUpdateSunmapExport(CCmdUI* ui);
    void OnTinTextExport();
    void OnUpdateTinTextExport(CCmdUI* ui);
    void OnMeshTextExport();

    // View menu (MainFrmData.cpp)
    void OnViewWhole();
    void OnViewPrevious();
    // View and display commands (MainFrmView.cpp)
    void OnUpdateViewWhole(CCmdUI* ui);
    void OnUpdateViewPrevious(CCmdUI* ui);
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomRect();
    void OnUpdateZoomRect(CCmdUI* ui);
    bool View3DAvailable() const;
    void OnView3D();
    void OnUpdateView3D(CCmdUI* ui);
    void OnRotateCommand(UINT id);
    void OnUpdateNeeds3D(CCmdUI* ui);
    void OnView3DReset();
    void OnUpdateView3DReset(CCmdUI* ui);
    void OnRotationCentre();
    void OnUpdateRotationCentre(CCmdUI* ui);
    void OnSideView();
    void OnUpdateSideView(CCmdUI* ui);
    CControlBar* ToggledBar(UINT id);
    void OnToggleBar(UINT id);
    void OnUpdateToggleBar(CCmdUI* ui);
    CControlBar* SideBar(int32_t number);
    void OnSideBarCommand(UINT id);
    void OnUpdateSideBarCommand(CCmdUI* ui);
    void OnLayerSwitch(UINT id);
    void OnUpdateLayerSwitch(CCmdUI* ui);
    void OnShowPoints();
    void OnUpdateShowPoints(CCmdUI* ui);
    void OnShowPointNames();
    void OnUpdateShowPointNames(CCmdUI* ui);
    void OnShowTriangles();
    void OnUpdateShowTriangles(CCmdUI* ui);
    void OnShowAlignment();
    void OnUpdateShowAlignment(CCmdUI* ui);
    void OnShowSections();
    void OnUpdateShowSections(CCmdUI* ui);
    void OnShowBackImage();
    void OnUpdateShowBackImage(CCmdUI* ui);
    void OnShowBackDxf();
    void OnUpdateShowBackDxf(CCmdUI* ui);
    void OnUndo();
    void OnUpdateUndo(CCmdUI* ui);
    void OnRedo();
    void OnUpdateRedo(CCmdUI* ui);
    void OnPointColors();
    void OnUpdatePointColors(CCmdUI* ui);
    void OnPointIntensity();
    void OnUpdatePointIntensity(CCmdUI* ui);
    void OnPointDepthSort();
    // X/Y swap (MainFrmXySwap.cpp)
    void OnXySwap();
    void OnUpdatePointDepthSort(CCmdUI* ui);
    void OnAsBuiltEntry(UINT id);
    void OnUpdateAsBuiltEntry(CCmdUI* ui);
    void OnMessageShowcase();
    // Drop-down menus of the bottom bar (MainFrmDropDowns.cpp)
    void OnDotSize(UINT id);
    void OnUpdateDotSize(CCmdUI* ui);
    void OnLabelSize(UINT id);
    void OnUpdateLabelSize(CCmdUI* ui);
    void OnDecimals(UINT id);
    void OnUpdateDecimals(CCmdUI* ui);

    // Elevation colouring (MainFrmColor.cpp)
    void OnElevColor();
    void OnUpdateElevColor(CCmdUI* ui);
    void OnSaveDisplayFile();
    void OnUpdateSaveDisplayFile(CCmdUI* ui);
    // Mode and tool-window commands, the as-built bar (MainFrmModes.cpp)
    void OnModeCommand(UINT id);
    void OnUpdateModeCommand(CCmdUI* ui);
    void OnShowAsBuiltBar();
    // Alignment files (MainFrmRoute.cpp)
    void OnRouteRead();
    void OnRouteReadOther();
    void OnRouteClearOther();
    void OnUpdateRouteClearOther(CCmdUI* ui);
    void OnStationCalc();
    void OnUpdateStationCalc(CCmdUI* ui);
    void OnStationList();
    void OnUpdateStationList(CCmdUI* ui);
    void OnPlusStations();
    void OnUpdatePlusStations(CCmdUI* ui);
    void OnIpList();
    void OnUpdateIpList(CCmdUI* ui);
    void OnStationEdit();
    void OnStationDelete();
    void OnUpdateStationDelete(CCmdUI* ui);
    void OnIpTool(UINT id);
    void OnUpdateIpTool(CCmdUI* ui);
    void OnRouteSimaRead();
    void OnRouteSimaWrite();
    void OnUpdateRouteSimaWrite(CCmdUI* ui);
    void OnJdnSimaWrite();
    void OnOdnSimaWrite();
    void OnJodnRndWrite();
    void OnUpdateNeedsSections(CCmdUI* ui);
    void OnCurveElementText();
    void OnCurveElementList();
    void OnUpdateCurveElements(CCmdUI* ui);
    void OnStationText();
    void OnUpdateStationText(CCmdUI* ui);
    // Section calculations (MainFrmSections.cpp)
    void OnJodnCalc();
    void OnUpdateJodnCalc(CCmdUI* ui);
    void OnContourSections();
    void OnUpdateContourSections(CCmdUI* ui);
    void OnCrossSectionWindow();
    void OnCrossShapedSections();
    void OnUpdateCrossShapedSections(CCmdUI* ui);
    void OnUpdateCrossSectionWindow(CCmdUI* ui);
    void OnProfileWindow();
    void OnUpdateProfileWindow(CCmdUI* ui);
    // Contour display switches (MainFrmContour.cpp)
    void OnSimpleContours();
    void OnUpdateSimpleContours(CCmdUI* ui);
    void OnSlopeLines();
    void OnUpdateSlopeLines(CCmdUI* ui);
    // Point filters and line numbers (MainFrmFilters.cpp)
    void OnDuplicateCheck();
    void OnUpdateDuplicateCheck(CCmdUI* ui);
    void OnFlatPoints();
    void OnLineNumbers();
    void OnUpdateLineNumbers(CCmdUI* ui);
    // Slice quantities (MainFrmSlices.cpp)
    void OnSliceCommand(UINT id);
    void OnUpdateSliceCommand(CCmdUI* ui);
    // Point edit menu (MainFrmPoints.cpp)
    void OnDeleteUnusedPoints();
    void OnUpdateNeedsPoints(CCmdUI* ui);
    // Mesh files (MainFrmMesh.cpp)
    void OnMeshFileOpen();
    void OnMeshFileSave();
    void OnUpdateNeedsMesh(CCmdUI* ui);
    void OnMeshVolumeOpen();
    void OnMeshHeightCalc();
    void OnMeshVolumeCalc();
    void OnDoryoCalc();
    void OnDoryoList();
    void OnUpdateDoryoList(CCmdUI* ui);
    void OnMeshClipboard();
    void OnMeshRandomPoints();
    void OnMeshLatticePoints();
    void OnMeshFrameMode();
    void OnUpdateMeshFrameMode(CCmdUI* ui);
    void OnMeshAreaMode();
    void OnUpdateMeshAreaMode(CCmdUI* ui);
    void OnMeshNodeMode();
    void OnUpdateMeshNodeMode(CCmdUI* ui);
    void OnUpdateMeshLatticePoints(CCmdUI* ui);
    void OnMeshVolumeTable();
    void OnMeshTextImport();
    void OnMeshSections();
    void OnMeshElevations();
    void OnUpdateMeshElevations(CCmdUI* ui);
    void OnUpdateMeshSections(CCmdUI* ui);
    void OnTinVolumeDatum();
    // Settings (MainFrmSettings.cpp)
    void OnSettings();
    void OnUpdateSettings(CCmdUI* ui);
    void OnScreenInfo();
    void OnUpdateScreenInfo(CCmdUI* ui);
    void OnLatLong();
    void OnUpdateLatLong(CCmdUI* ui);
    // Background images (MainFrmImage.cpp)
    void OnBackImageSelect();
    void OnUpdateBackImageSelect(CCmdUI* ui);
    void OnBackImagePlace();
    void OnPointColorImage();
    // Background drawing (MainFrmDxf.cpp)
    void OnBackDxfSelect();
    // Map imports (MainFrmMapImport.cpp)
    void OnHtfImport();
    void OnGsiXmlImport();
    void OnGsiDemImport();
    void OnGsiDemFileImport();
    void OnRoadGmImport();
    void OnTsAsBuiltImport();
    void OnNumericMapRead();
    void OnBackDxfDrape();
    void OnUpdateBackDxfDrape(CCmdUI* ui);
    void OnBackDxfPicture();
    void OnUpdateBackDxfPicture(CCmdUI* ui);
    void OnBackDxfInfo();
    void OnUpdateBackDxfInfo(CCmdUI* ui);
    void OnBackDxfPosSet();
    void OnUpdateBackDxfPosSet(CCmdUI* ui);
    // Grid and light (MainFrmDisplayData.cpp)
    void OnViewGrid();
    void OnUpdateViewGrid(CCmdUI* ui);
    void OnViewLight();
    void OnUpdateViewLight(CCmdUI* ui);
    void OnMainColorSet();
    void OnUpdateMainColorSet(CCmdUI* ui);
    // Random-data merge (MainFrmDisplayData.cpp)
    void OnFileRndMerge();
    void OnViewerFolder();
    void OnOpenViewerDataFile();
    void OnUpdateFileRndMerge(CCmdUI* ui);
    void OnBackImageSave();
    void OnMapTilesShow();
    void OnUpdateMapTilesShow(CCmdUI* ui);
    void OnMapTilesReset();
    void OnUpdateMapTilesReset(CCmdUI* ui);
    void OnMapTilesToImage();
    void OnUpdateMapTilesToImage(CCmdUI* ui);
    LRESULT OnMapTilesReady(WPARAM, LPARAM);
    void OnUpdateBackImageSave(CCmdUI* ui);
    // Work folder (MainFrmFile.cpp)
    void OnSelectWorkFolder();
    void OnUpdateSelectWorkFolder(CCmdUI* ui);
    // Clear data (MainFrmClear.cpp)
    void OnClearData();
    // Picture of the view (MainFrmPicture.cpp)
    void OnSavePicture();
    void OnUpdateSavePicture(CCmdUI* ui);
    // The 3D program and the contour plot (MainFrmBirdsEye.cpp)
    void StartOrStopBirdsEye();
    void OnBirdsEyeStartStop();
    void OnUpdateBirdsEyeStartStop(CCmdUI* ui);
    void OnBirdsEyeAutoUpdate();
    void OnUpdateBirdsEyeAutoUpdate(CCmdUI* ui);
    void OnContourPlot();
    void OnUpdateContourPlot(CCmdUI* ui);
    // Sibling programs (MainFrmTools.cpp)
    void OnSiblingCommand(UINT id);
    void OnDrawCrossSection();
    void OnMeshDrawing();
    void OnTraceKeyCommand(UINT id);
    void OnMeshGraph();
    void OnUpdateAlwaysEnabled(CCmdUI* ui);
    void OnToolTinConvert();
    void OnUpdateToolTinConvert(CCmdUI* ui);
    void OnToolDataCleaner();
    void OnUpdateToolDataCleaner(CCmdUI* ui);
    void OnToolXyzMesh();
    void OnUpdateToolXyzMesh(CCmdUI* ui);
    // Status-bar panes (MainFrmStatus.cpp)
    void OnUpdatePaneX(CCmdUI* ui);
    void OnUpdatePaneY(CCmdUI* ui);
    void OnUpdatePaneDistance(CCmdUI* ui);
    void OnUpdatePaneDirection(CCmdUI* ui);
    void OnUpdatePaneWidth(CCmdUI* ui);
    void OnUpdatePaneHeight(CCmdUI* ui);
    void OnUpdatePanePoints(CCmdUI* ui);
    // Empties the panes that follow the cursor once nothing is left to point at
    // (their handlers leave them as they were while the cursor is unknown).
    void ClearCursorPanes();
    DECLARE_MESSAGE_MAP()
};

// The point count in pane 7 ("%d 点" with separators), shown at once.
void ShowPointCountPane(CMainFrame* frame);
// Degrees as whole degrees, whole minutes and seconds into a format of
// "%d %d %f": the magnitude split with its seconds rounded to the decimals the
// format prints (a carry goes into the minutes and degrees, so "60" never
// shows), then the sign put on every part.
CString FormatDms(const char* format, double degrees);

// After a command: the note for the results made on a ground that a command
// changed since (a height edited, a line flipped, an undo), each named once.
void TellResultsOfEarlierGround();

// The main frame while it exists.
extern CMainFrame* g_MainFrame;
// The frame's status bar once it has a window; pane 0 shows prompts.
extern CStatusBar* g_StatusBar;

// Depth-first search of a menu for an item with this text: its sub-menu, with
// *position set to the item's position in the menu that holds it; null (and -1)
// when there is none, null when the item has no sub-menu.
CMenu* FindSubMenuByText(CMenu* menu, int* position, const char* text);
// The text of the first item with this command id, searched level by level.
void FindMenuTextByCommand(CMenu* menu, UINT id, CString& text);
bool GetMenuItemTextIfId(CMenu* menu, int position, UINT id, CString& text);
// Replaces the hover text of a bar button (or adds it).
void SetBarHelpText(CKEZDialogBar* bar, const stBarHelpText& entry);
