/*
 * Runs the main frame window from class registration to the release of its resources, and maps
 * menu, toolbar and status-bar commands to their handlers. OnCreate builds the bars first, then
 * the shared memory, the work folder and the file paths, and last the backup timer and the watch
 * for a session end. When the program is ended from outside, EndFromOutside writes unsaved data to
 * a backup with companion files and leaves a note; the next OnCreate reads that note, tells the
 * user and deletes it. The menu helpers find items by text or command id.
 */
#include "frame/MainFrm.h"
#include "frame/WindowRequests.h"
#include "alignment/IpPoints.h"
#include "app/AlignmentSet.h"
#include "app/DocFileShared.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshModel.h"

#include "alignment/RouteSettings.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "background/MapTiles.h"
#include "contour/ContourState.h"
#include "app/BackupSettings.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileMapping.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/Path.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/Module.h"
#include "background/VectorRecords.h"
#include "platform/user/SessionEnd.h"
#include "sections/SectionShift.h"
#include "sections/SectionSiblings.h"
#include "tools/TextFlags.h"
#include "sections/SectionStore.h"
#include "app/ViewRequests.h"
#include "ui/BackupMsg.h"
#include "ui/FileDialogs.h"
#include "ui/PrefParamForm.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// Set by the constructor and cleared by the destructor. It is set before the window exists, so
// code that needs the window has to test m_hWnd as well, as ToggleSideBarByIndex does.
CMainFrame* g_MainFrame = nullptr;
// Stays null until OnCreate has made the status bar and its panes, and is null again once the
// frame is destroyed, so users must test it.
CStatusBar* g_StatusBar = nullptr;

namespace {

// PreCreateWindow looks up, registers and requests the window class by this one name; a program
// that finds the frame by its class depends on it too.
constexpr const char* kFrameClass = "KEZ_VISTOLA";
// Name of the shared memory made in OnCreate. Another process can open the memory only by the same
// name, so a change here cuts the link to the 3D viewing program.
constexpr const char* kBirdsEyeShared = "R5MOX_PARAMFILE";
// The position in this array is the pane index. OnSize relies on it: it treats entry 0 as the
// message pane and walks indexes 1 to 7 for the rest, so a pane added here also needs the loop
// bound and the width share there changed.
constexpr UINT kStatusPanes[] = {ID_SEPARATOR, ID_PANE_X, ID_PANE_Y, ID_PANE_DISTANCE, ID_PANE_DIRECTION,
                                  ID_PANE_WIDTH, ID_PANE_HEIGHT, ID_PANE_POINTS};

// Menu items this build does not offer (deleted by id).
constexpr UINT kUnusedCommands[] = {ID_GSI_DEM_FILE_IMPORT, 2398, ID_LANDXML_EXPORT};

// Strings of the status-bar tip.
constexpr UINT IDS_TIP_WIDTH = 5414;
// Like the width string, a format that receives one double: the view's size divided by the view
// scale.
constexpr UINT IDS_TIP_HEIGHT = 5587;
// A format too, but for an integer, the point count; a floating-point placeholder in this string
// would misread the argument.
constexpr UINT IDS_TIP_POINTS = 5111;
constexpr const char* kVersion = "5.18AA";


// Skips a path that was never set. The result of DeleteFile is ignored, so a work file that was
// never written does no harm.
void DeleteIfPresent(const char* path)
{
    if (path && *path) DeleteFile(path);
}

} // namespace

// Lets the document template create the frame through its runtime class, which needs a constructor
// without arguments. In the map below, ON_COMMAND_RANGE is also used with the same id at both
// ends: a range handler receives the command id, so one method such as OnModeCommand or
// OnLayerSwitch can serve ids that are not adjacent. A true range takes in every id between its
// ends, so a new resource id numbered inside one lands in that handler. An entry in the map needs
// a matching method in the class.
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_ENDSESSION, OnEndSession)
    ON_WM_MOUSEWHEEL()
    ON_NOTIFY(TTN_NEEDTEXTA, 0, OnToolTipNeedText)
    ON_COMMAND(ID_TIN_CALC, OnTinCalc)
    ON_UPDATE_COMMAND_UI(ID_TIN_CALC, OnUpdateTinCalc)
    ON_COMMAND(ID_TIN_BAD_TRIANGLES, OnBadTriangleCheck)
    ON_UPDATE_COMMAND_UI(ID_TIN_BAD_TRIANGLES, OnUpdateNeedsTin)
    ON_COMMAND(ID_TIN_RELEASE_HOLES, OnReleaseHoles)
    ON_UPDATE_COMMAND_UI(ID_TIN_RELEASE_HOLES, OnUpdateNeedsTin)
    ON_COMMAND(ID_TIN_INVERT_HOLES, OnInvertHoles)
    ON_UPDATE_COMMAND_UI(ID_TIN_INVERT_HOLES, OnUpdateNeedsTin)
    ON_COMMAND(ID_TIN_SURFACE_AREA, OnSurfaceArea)
    ON_UPDATE_COMMAND_UI(ID_TIN_SURFACE_AREA, OnUpdateNeedsTin)
    ON_COMMAND(ID_TIN_HORIZONTAL_AREA, OnHorizontalArea)
    ON_UPDATE_COMMAND_UI(ID_TIN_HORIZONTAL_AREA, OnUpdateNeedsTin)
    ON_COMMAND(ID_TIN_OUTLINE_INPUT, OnOutlineInput)
    ON_UPDATE_COMMAND_UI(ID_TIN_OUTLINE_INPUT, OnUpdateTinModeCommand)
    ON_COMMAND(ID_TIN_OUTLINE_CLEAR, OnOutlineClear)
    ON_UPDATE_COMMAND_UI(ID_TIN_OUTLINE_CLEAR, OnUpdateTinModeCommand)
    ON_COMMAND_RANGE(ID_TIN_OUTLINE_MODIFY, ID_TIN_OUTLINE_DELETE, OnTinModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TIN_OUTLINE_MODIFY, ID_TIN_OUTLINE_DELETE, OnUpdateTinModeCommand)
    ON_COMMAND_RANGE(ID_TIN_EDIT, ID_TIN_EDIT, OnTinModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TIN_EDIT, ID_TIN_EDIT, OnUpdateTinModeCommand)
    ON_COMMAND_RANGE(ID_TIN_HOLE_DELETE, ID_TIN_PARTIAL_CALC, OnTinModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TIN_HOLE_DELETE, ID_TIN_PARTIAL_CALC, OnUpdateTinModeCommand)
    ON_COMMAND(ID_TIN_AUTO_OUTLINE, OnAutoOutline)
    ON_UPDATE_COMMAND_UI(ID_TIN_AUTO_OUTLINE, OnUpdateAutoOutline)
    ON_COMMAND(ID_TIN_RIDGE_VALLEY, OnRidgeValley)
    ON_UPDATE_COMMAND_UI(ID_TIN_RIDGE_VALLEY, OnUpdateTriValid)
    ON_COMMAND(ID_TIN_DELETE_UNUSED, OnDeleteUnusedTriangles)
    ON_UPDATE_COMMAND_UI(ID_TIN_DELETE_UNUSED, OnUpdateTriValid)
    ON_COMMAND(ID_TIN_BREAKLINE, OnBreakLineTool)
    ON_UPDATE_COMMAND_UI(ID_TIN_BREAKLINE, OnUpdateBreakLineTool)
    ON_COMMAND(ID_TIN_CROSSINGS, OnTinCrossings)
    ON_UPDATE_COMMAND_UI(ID_TIN_CROSSINGS, OnUpdateTinCrossings)
    ON_COMMAND(ID_TIN_WATER_DIVIDE, OnWaterDivide)
    ON_UPDATE_COMMAND_UI(ID_TIN_WATER_DIVIDE, OnUpdateWaterDivide)
    ON_COMMAND(ID_TIN_WATER_RUN, OnWaterRun)
    ON_COMMAND(ID_TIN_VISIBLE_AREA, OnVisibleArea)
    ON_UPDATE_COMMAND_UI(ID_TIN_VISIBLE_AREA, OnUpdateVisibleArea)
    ON_UPDATE_COMMAND_UI(ID_TIN_WATER_RUN, OnUpdateWaterRun)
    ON_COMMAND(ID_TIN_TOWER, OnTower)
    ON_UPDATE_COMMAND_UI(ID_TIN_TOWER, OnUpdateTower)
    ON_COMMAND(ID_FILE_BRIDGE_MERGE, OnBridgeTunnelMerge)
    ON_UPDATE_COMMAND_UI(ID_FILE_BRIDGE_MERGE, OnUpdateDisabled)
    ON_COMMAND(ID_FILE_RND_MERGE, OnFileRndMerge)
    ON_UPDATE_COMMAND_UI(ID_FILE_RND_MERGE, OnUpdateFileRndMerge)
    ON_COMMAND(ID_VIEWER_FOLDER, OnViewerFolder)
    ON_UPDATE_COMMAND_UI(ID_VIEWER_FOLDER, OnUpdateFileRndMerge)
    ON_COMMAND(ID_OPEN_VIEWER_DATA, OnOpenViewerDataFile)
    ON_COMMAND(ID_VIEW_GRID, OnViewGrid)
    ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, OnUpdateViewGrid)
    ON_COMMAND(ID_VIEW_LIGHT, OnViewLight)
    ON_UPDATE_COMMAND_UI(ID_VIEW_LIGHT, OnUpdateViewLight)
    ON_COMMAND(ID_MAIN_COLOR_SET, OnMainColorSet)
    ON_UPDATE_COMMAND_UI(ID_MAIN_COLOR_SET, OnUpdateMainColorSet)
    ON_COMMAND(ID_BACK_DXF_DRAPE, OnBackDxfDrape)
    ON_UPDATE_COMMAND_UI(ID_BACK_DXF_DRAPE, OnUpdateBackDxfDrape)
    ON_COMMAND(ID_BACK_DXF_PICTURE, OnBackDxfPicture)
    ON_UPDATE_COMMAND_UI(ID_BACK_DXF_PICTURE, OnUpdateBackDxfPicture)
    ON_COMMAND(ID_BACK_DXF_INFO, OnBackDxfInfo)
    ON_UPDATE_COMMAND_UI(ID_BACK_DXF_INFO, OnUpdateBackDxfInfo)
    ON_COMMAND(ID_BACK_DXF_POS_SET, OnBackDxfPosSet)
    ON_UPDATE_COMMAND_UI(ID_BACK_DXF_POS_SET, OnUpdateBackDxfPosSet)
    ON_COMMAND(ID_FILE_TUNNEL_PORTALS, OnTunnelPortals)
    ON_UPDATE_COMMAND_UI(ID_FILE_TUNNEL_PORTALS, OnUpdateDisabled)
    ON_COMMAND(ID_FILE_OUTLINE_SAVE, OnOutlineSave)
    ON_UPDATE_COMMAND_UI(ID_FILE_OUTLINE_SAVE, OnUpdateOutlineSave)
    ON_COMMAND(ID_FILE_OUTLINE_READ, OnOutlineRead)
    ON_UPDATE_COMMAND_UI(ID_FILE_OUTLINE_READ, OnUpdateOutlineRead)
    ON_COMMAND(ID_FILE_HOLE_READ, OnHoleRead)
    ON_UPDATE_COMMAND_UI(ID_FILE_HOLE_READ, OnUpdateHoleFiles)
    ON_COMMAND(ID_FILE_HOLE_SAVE, OnHoleSave)
    ON_UPDATE_COMMAND_UI(ID_FILE_HOLE_SAVE, OnUpdateHoleFiles)
    ON_COMMAND(ID_VIEW_WHOLE, OnViewWhole)
    ON_COMMAND(ID_DATA_IMPORT, OnDataImport)
    ON_COMMAND(ID_LANDXML_IMPORT, OnLandXmlImport)
    ON_UPDATE_COMMAND_UI(ID_LANDXML_IMPORT, OnUpdateAlwaysEnabled)
    ON_COMMAND(ID_LAS_EXPORT, OnLasExport)
    ON_COMMAND(ID_OBJ_EXPORT, OnObjExport)
    ON_UPDATE_COMMAND_UI(ID_OBJ_EXPORT, OnUpdateSurfaceExport)
    ON_COMMAND(ID_STL_EXPORT, OnStlExport)
    ON_UPDATE_COMMAND_UI(ID_STL_EXPORT, OnUpdateSurfaceExport)
    ON_COMMAND(ID_DIRECTX_EXPORT, OnDirectXExport)
    ON_UPDATE_COMMAND_UI(ID_DIRECTX_EXPORT, OnUpdateSurfaceExport)
    ON_COMMAND(ID_LANDXML_EXPORT, OnLandXmlExport)
    ON_UPDATE_COMMAND_UI(ID_LANDXML_EXPORT, OnUpdateLandXmlExport)
    ON_COMMAND(ID_TRACE_MASTER_EXPORT, OnTraceMasterExport)
    ON_UPDATE_COMMAND_UI(ID_TRACE_MASTER_EXPORT, OnUpdateTraceMasterExport)
    ON_COMMAND(ID_DXF3D_EXPORT, OnDxf3DExport)
    ON_UPDATE_COMMAND_UI(ID_DXF3D_EXPORT, OnUpdateDxf3DExport)
    ON_COMMAND(ID_RND_TEXT_EXPORT, OnPointTextExport)
    ON_UPDATE_COMMAND_UI(ID_RND_TEXT_EXPORT, OnUpdatePointTextExport)
    ON_COMMAND(ID_SIMA_EXPORT, OnSimaExport)
    ON_UPDATE_COMMAND_UI(ID_SIMA_EXPORT, OnUpdateSimaExport)
    ON_COMMAND(ID_SUNMAP_EXPORT, OnSunmapExport)
    ON_UPDATE_COMMAND_UI(ID_SUNMAP_EXPORT, OnUpdateSunmapExport)
    ON_COMMAND(ID_TIN_TEXT_EXPORT, OnTinTextExport)
    ON_UPDATE_COMMAND_UI(ID_TIN_TEXT_EXPORT, OnUpdateTinTextExport)
    ON_COMMAND(ID_MESH_TEXT_EXPORT, OnMeshTextExport)
    ON_UPDATE_COMMAND_UI(ID_MESH_TEXT_EXPORT, OnUpdateNeedsMesh)
    ON_COMMAND(ID_VIEW_PREVIOUS, OnViewPrevious)
    ON_UPDATE_COMMAND_UI(ID_VIEW_PREVIOUS, OnUpdateViewPrevious)
    ON_UPDATE_COMMAND_UI(ID_VIEW_WHOLE, OnUpdateViewWhole)
    ON_COMMAND(ID_VIEW_ZOOM_IN, OnZoomIn)
    ON_COMMAND(ID_VIEW_ZOOM_OUT, OnZoomOut)
    ON_COMMAND(ID_VIEW_ZOOM_RECT, OnZoomRect)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_RECT, OnUpdateZoomRect)
    ON_COMMAND(ID_VIEW_3D, OnView3D)
    ON_UPDATE_COMMAND_UI(ID_VIEW_3D, OnUpdateView3D)
    ON_COMMAND_RANGE(ID_VIEW_TILT_UP, ID_VIEW_ROTATE_LEFT, OnRotateCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TILT_UP, ID_VIEW_ROTATE_LEFT, OnUpdateNeeds3D)
    ON_COMMAND_RANGE(ID_VIEW_ROTATE_RIGHT, ID_VIEW_ROTATE_RIGHT, OnRotateCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_ROTATE_RIGHT, ID_VIEW_ROTATE_RIGHT, OnUpdateNeeds3D)
    ON_COMMAND(ID_VIEW_3D_RESET, OnView3DReset)
    ON_UPDATE_COMMAND_UI(ID_VIEW_3D_RESET, OnUpdateView3DReset)
    ON_COMMAND(ID_VIEW_ROTATION_CENTRE, OnRotationCentre)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ROTATION_CENTRE, OnUpdateRotationCentre)
    ON_COMMAND(ID_VIEW_SIDE, OnSideView)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SIDE, OnUpdateSideView)
    ON_COMMAND_RANGE(ID_VIEW_TOP_BAR, ID_VIEW_TOP_BAR, OnToggleBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOP_BAR, OnUpdateToggleBar)
    ON_COMMAND_RANGE(ID_VIEW_BOTTOM_BAR, ID_VIEW_BOTTOM_BAR, OnToggleBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_BOTTOM_BAR, OnUpdateToggleBar)
    ON_COMMAND_RANGE(ID_VIEW_CATEGORY_BAR, ID_VIEW_CATEGORY_BAR, OnToggleBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_CATEGORY_BAR, OnUpdateToggleBar)
    ON_COMMAND_RANGE(ID_SIDE_BAR_GEO, ID_SIDE_BAR_GEO, OnSideBarCommand)
    ON_UPDATE_COMMAND_UI(ID_SIDE_BAR_GEO, OnUpdateSideBarCommand)
    ON_COMMAND_RANGE(ID_SIDE_BAR_MESH, ID_SIDE_BAR_MESH, OnSideBarCommand)
    ON_UPDATE_COMMAND_UI(ID_SIDE_BAR_MESH, OnUpdateSideBarCommand)
    ON_COMMAND_RANGE(ID_SIDE_BAR_SECTION, ID_SIDE_BAR_SECTION, OnSideBarCommand)
    ON_UPDATE_COMMAND_UI(ID_SIDE_BAR_SECTION, OnUpdateSideBarCommand)
    ON_COMMAND_RANGE(ID_SIDE_BAR_SLICE, ID_SIDE_BAR_SLICE, OnSideBarCommand)
    ON_UPDATE_COMMAND_UI(ID_SIDE_BAR_SLICE, OnUpdateSideBarCommand)
    ON_COMMAND_RANGE(ID_SIDE_BAR_PLAN, ID_SIDE_BAR_PLAN, OnSideBarCommand)
    ON_UPDATE_COMMAND_UI(ID_SIDE_BAR_PLAN, OnUpdateSideBarCommand)
    ON_COMMAND_RANGE(ID_SIDE_BAR_OTHER, ID_SIDE_BAR_OTHER, OnSideBarCommand)
    ON_UPDATE_COMMAND_UI(ID_SIDE_BAR_OTHER, OnUpdateSideBarCommand)
    ON_COMMAND_RANGE(ID_VIEW_ELEVATIONS, ID_VIEW_ELEVATIONS, OnLayerSwitch)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ELEVATIONS, OnUpdateLayerSwitch)
    ON_COMMAND_RANGE(ID_VIEW_CONTOURS, ID_VIEW_CONTOURS, OnLayerSwitch)
    ON_UPDATE_COMMAND_UI(ID_VIEW_CONTOURS, OnUpdateLayerSwitch)
    ON_COMMAND_RANGE(ID_VIEW_MESH, ID_VIEW_MESH, OnLayerSwitch)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MESH, OnUpdateLayerSwitch)
    ON_COMMAND_RANGE(ID_VIEW_MESH_ELEV, ID_VIEW_MESH_ELEV, OnLayerSwitch)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MESH_ELEV, OnUpdateLayerSwitch)
    ON_COMMAND_RANGE(ID_VIEW_MESH_VOLUME, ID_VIEW_MESH_VOLUME, OnLayerSwitch)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MESH_VOLUME, OnUpdateLayerSwitch)
    ON_COMMAND_RANGE(ID_VIEW_IP_NAMES, ID_VIEW_IP_NAMES, OnLayerSwitch)
    ON_UPDATE_COMMAND_UI(ID_VIEW_IP_NAMES, OnUpdateLayerSwitch)
    ON_COMMAND_RANGE(ID_VIEW_SLICE_CONTOURS, ID_VIEW_SLICE_CONTOURS, OnLayerSwitch)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SLICE_CONTOURS, OnUpdateLayerSwitch)
    ON_COMMAND_RANGE(ID_VIEW_TEXT_FLAGS, ID_VIEW_TEXT_FLAGS, OnLayerSwitch)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TEXT_FLAGS, OnUpdateLayerSwitch)
    ON_COMMAND(ID_VIEW_POINTS, OnShowPoints)
    ON_UPDATE_COMMAND_UI(ID_VIEW_POINTS, OnUpdateShowPoints)
    ON_COMMAND(ID_VIEW_POINT_NAMES, OnShowPointNames)
    ON_UPDATE_COMMAND_UI(ID_VIEW_POINT_NAMES, OnUpdateShowPointNames)
    ON_COMMAND(ID_VIEW_TRIANGLES, OnShowTriangles)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TRIANGLES, OnUpdateShowTriangles)
    ON_COMMAND(ID_VIEW_ALIGNMENT, OnShowAlignment)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ALIGNMENT, OnUpdateShowAlignment)
    ON_COMMAND(ID_VIEW_SECTIONS, OnShowSections)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SECTIONS, OnUpdateShowSections)
    ON_COMMAND(ID_VIEW_BACK_IMAGE, OnShowBackImage)
    ON_UPDATE_COMMAND_UI(ID_VIEW_BACK_IMAGE, OnUpdateShowBackImage)
    ON_COMMAND(ID_VIEW_BACK_DXF, OnShowBackDxf)
    ON_UPDATE_COMMAND_UI(ID_VIEW_BACK_DXF, OnUpdateShowBackDxf)
    ON_COMMAND(ID_VIEW_UNDO, OnUndo)
    ON_UPDATE_COMMAND_UI(ID_VIEW_UNDO, OnUpdateUndo)
    ON_COMMAND(ID_VIEW_REDO, OnRedo)
    ON_UPDATE_COMMAND_UI(ID_VIEW_REDO, OnUpdateRedo)
    ON_COMMAND(ID_VIEW_POINT_COLORS, OnPointColors)
    ON_UPDATE_COMMAND_UI(ID_VIEW_POINT_COLORS, OnUpdatePointColors)
    ON_COMMAND(ID_VIEW_POINT_INTENSITY, OnPointIntensity)
    ON_UPDATE_COMMAND_UI(ID_VIEW_POINT_INTENSITY, OnUpdatePointIntensity)
    ON_COMMAND(ID_VIEW_POINT_DEPTH_SORT, OnPointDepthSort)
    ON_UPDATE_COMMAND_UI(ID_VIEW_POINT_DEPTH_SORT, OnUpdatePointDepthSort)
    ON_COMMAND_RANGE(ID_AS_BUILT_EARTHWORK, ID_AS_BUILT_EARTHWORK, OnAsBuiltEntry)
    ON_COMMAND_RANGE(ID_AS_BUILT_PAVING, ID_AS_BUILT_DREDGING, OnAsBuiltEntry)
    ON_COMMAND_RANGE(ID_AS_BUILT_DENSITY, ID_AS_BUILT_DENSITY, OnAsBuiltEntry)
    ON_UPDATE_COMMAND_UI(ID_AS_BUILT_EARTHWORK, OnUpdateAsBuiltEntry)
    ON_UPDATE_COMMAND_UI(ID_AS_BUILT_PAVING, OnUpdateAsBuiltEntry)
    ON_UPDATE_COMMAND_UI(ID_AS_BUILT_DREDGING, OnUpdateAsBuiltEntry)
    ON_UPDATE_COMMAND_UI(ID_AS_BUILT_DENSITY, OnUpdateAsBuiltEntry)
    ON_COMMAND(ID_MESSAGE_SHOWCASE, OnMessageShowcase)
    ON_COMMAND(ID_XY_SWAP, OnXySwap)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIDEO_FIRST, ID_PLAN_DRAWING, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_TIN_PRECISE_VOLUME, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_MESH_DRAWING, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_DXF_SECTIONS, OnUpdateDisabled)
    ON_COMMAND(ID_CROSS_SECTIONS, OnCrossShapedSections)
    ON_UPDATE_COMMAND_UI(ID_CROSS_SECTIONS, OnUpdateCrossShapedSections)
    ON_COMMAND_RANGE(ID_DOT_SIZE_1, ID_DOT_SIZE_4, OnDotSize)
    ON_UPDATE_COMMAND_UI_RANGE(ID_DOT_SIZE_1, ID_DOT_SIZE_4, OnUpdateDotSize)
    ON_COMMAND_RANGE(ID_LABEL_SIZE_LARGEST, ID_LABEL_SIZE_SMALL, OnLabelSize)
    ON_UPDATE_COMMAND_UI_RANGE(ID_LABEL_SIZE_LARGEST, ID_LABEL_SIZE_SMALL, OnUpdateLabelSize)
    ON_COMMAND_RANGE(ID_DECIMALS_0, ID_DECIMALS_3, OnDecimals)
    ON_UPDATE_COMMAND_UI_RANGE(ID_DECIMALS_0, ID_DECIMALS_3, OnUpdateDecimals)
    ON_COMMAND(ID_VIEW_ELEV_COLOR, OnElevColor)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ELEV_COLOR, OnUpdateElevColor)
    ON_COMMAND(ID_FILE_SAVE_DISPLAY, OnSaveDisplayFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_DISPLAY, OnUpdateSaveDisplayFile)
    ON_COMMAND_RANGE(ID_POINT_ADD_TWO_POINTS, ID_POINT_VALIDITY, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_POINT_ADD_TWO_POINTS, ID_POINT_VALIDITY, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_POINT_ADD_PARALLEL, ID_POINT_ADD_PARALLEL, OnModeCommand)
    ON_COMMAND_RANGE(ID_BLOCK_SELECT, ID_BLOCK_DELETE, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_BLOCK_SELECT, ID_BLOCK_DELETE, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_MOVE_ROTATE, ID_MOVE_ROTATE, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_MOVE_ROTATE, ID_MOVE_ROTATE, OnUpdateModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_POINT_ADD_PARALLEL, ID_POINT_ADD_PARALLEL, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_RASTER_TRACE, ID_RASTER_TRACE, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_RASTER_TRACE, ID_RASTER_TRACE, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_POINT_LIST, ID_POINT_LIST, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_POINT_LIST, ID_POINT_LIST, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_QUICK_SECTION, ID_QUICK_SECTION, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_QUICK_SECTION, ID_QUICK_SECTION, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_VECTOR_CREATE, ID_VECTOR_CREATE, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VECTOR_CREATE, ID_VECTOR_CREATE, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_CONTOUR_TOOL, ID_CONTOUR_TOOL, OnModeCommand)
    ON_COMMAND_RANGE(ID_SLICE_AREA_LIST, ID_SLICE_AREA_LIST, OnSliceCommand)
    ON_UPDATE_COMMAND_UI(ID_SLICE_AREA_LIST, OnUpdateSliceCommand)
    ON_COMMAND_RANGE(ID_SLICE_VOLUME_CALC, ID_SLICE_VOLUME_CALC, OnSliceCommand)
    ON_UPDATE_COMMAND_UI(ID_SLICE_VOLUME_CALC, OnUpdateSliceCommand)
    ON_COMMAND_RANGE(ID_SLICE_VOLUME_LIST, ID_SLICE_VOLUME_LIST, OnSliceCommand)
    ON_UPDATE_COMMAND_UI(ID_SLICE_VOLUME_LIST, OnUpdateSliceCommand)
    ON_COMMAND_RANGE(ID_SLICE_AREA_INFO, ID_SLICE_AREA_INFO, OnSliceCommand)
    ON_UPDATE_COMMAND_UI(ID_SLICE_AREA_INFO, OnUpdateSliceCommand)
    ON_COMMAND_RANGE(ID_SLICE_AREA_CALC, ID_SLICE_AREA_CALC, OnSliceCommand)
    ON_UPDATE_COMMAND_UI(ID_SLICE_AREA_CALC, OnUpdateSliceCommand)
    ON_COMMAND_RANGE(ID_SLICE_TO_CONTOURS, ID_SLICE_TO_CONTOURS, OnSliceCommand)
    ON_UPDATE_COMMAND_UI(ID_SLICE_TO_CONTOURS, OnUpdateSliceCommand)
    ON_COMMAND_RANGE(ID_SLICE_USE, ID_SLICE_USE, OnSliceCommand)
    ON_UPDATE_COMMAND_UI(ID_SLICE_USE, OnUpdateSliceCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CONTOUR_TOOL, ID_CONTOUR_TOOL, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_TEXT_FLAGS, ID_TEXT_FLAGS, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TEXT_FLAGS, ID_TEXT_FLAGS, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_WATER_SIMULATION, ID_WATER_SIMULATION, OnModeCommand)
    ON_COMMAND_RANGE(ID_ALL_VIEW, ID_ALL_VIEW, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ALL_VIEW, ID_ALL_VIEW, OnUpdateModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_WATER_SIMULATION, ID_WATER_SIMULATION, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_TUNNEL, ID_TUNNEL, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TUNNEL, ID_TUNNEL, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_SOLAR_PANEL, ID_SOLAR_PANEL, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SOLAR_PANEL, ID_SOLAR_PANEL, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_MAIN_POINT_LIST, ID_MAIN_POINT_LIST, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_MAIN_POINT_LIST, ID_MAIN_POINT_LIST, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_REVERSE_STAKES, ID_REVERSE_STAKES, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_REVERSE_STAKES, ID_REVERSE_STAKES, OnUpdateModeCommand)
    ON_COMMAND_RANGE(ID_SECTION_SHIFT, ID_SECTION_SHIFT, OnModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SECTION_SHIFT, ID_SECTION_SHIFT, OnUpdateModeCommand)
    ON_COMMAND(ID_SHOW_AS_BUILT_BAR, OnShowAsBuiltBar)
    ON_COMMAND(ID_ROUTE_READ, OnRouteRead)
    ON_COMMAND(ID_ROUTE_READ_OTHER, OnRouteReadOther)
    ON_COMMAND(ID_ROUTE_CLEAR_OTHER, OnRouteClearOther)
    ON_UPDATE_COMMAND_UI(ID_ROUTE_CLEAR_OTHER, OnUpdateRouteClearOther)
    ON_COMMAND(ID_STATION_CALC, OnStationCalc)
    ON_UPDATE_COMMAND_UI(ID_STATION_CALC, OnUpdateStationCalc)
    ON_COMMAND(ID_STATION_LIST, OnStationList)
    ON_UPDATE_COMMAND_UI(ID_STATION_LIST, OnUpdateStationList)
    ON_COMMAND(ID_PLUS_STATIONS, OnPlusStations)
    ON_UPDATE_COMMAND_UI(ID_PLUS_STATIONS, OnUpdatePlusStations)
    ON_COMMAND(ID_IP_LIST, OnIpList)
    ON_UPDATE_COMMAND_UI(ID_IP_LIST, OnUpdateIpList)
    ON_COMMAND(ID_STATION_EDIT, OnStationEdit)
    ON_COMMAND(ID_STATION_DELETE, OnStationDelete)
    ON_UPDATE_COMMAND_UI(ID_STATION_DELETE, OnUpdateStationDelete)
    ON_COMMAND_RANGE(ID_IP_SET, ID_IP_SET, OnIpTool)
    ON_UPDATE_COMMAND_UI_RANGE(ID_IP_SET, ID_IP_SET, OnUpdateIpTool)
    ON_COMMAND_RANGE(ID_IP_INSERT, ID_IP_INSERT, OnIpTool)
    ON_UPDATE_COMMAND_UI_RANGE(ID_IP_INSERT, ID_IP_INSERT, OnUpdateIpTool)
    ON_COMMAND_RANGE(ID_IP_EDIT, ID_IP_EDIT, OnIpTool)
    ON_UPDATE_COMMAND_UI_RANGE(ID_IP_EDIT, ID_IP_EDIT, OnUpdateIpTool)
    ON_COMMAND_RANGE(ID_IP_DELETE, ID_IP_DELETE, OnIpTool)
    ON_UPDATE_COMMAND_UI_RANGE(ID_IP_DELETE, ID_IP_DELETE, OnUpdateIpTool)
    ON_COMMAND_RANGE(ID_SECTION_SET, ID_SECTION_SET, OnIpTool)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SECTION_SET, ID_SECTION_SET, OnUpdateIpTool)
    ON_COMMAND(ID_ROUTE_SIMA_READ, OnRouteSimaRead)
    ON_COMMAND(ID_ROUTE_SIMA_WRITE, OnRouteSimaWrite)
    ON_UPDATE_COMMAND_UI(ID_ROUTE_SIMA_WRITE, OnUpdateRouteSimaWrite)
    ON_COMMAND(ID_JDN_SIMA_WRITE, OnJdnSimaWrite)
    ON_UPDATE_COMMAND_UI(ID_JDN_SIMA_WRITE, OnUpdateNeedsSections)
    ON_COMMAND(ID_ODN_SIMA_WRITE, OnOdnSimaWrite)
    ON_UPDATE_COMMAND_UI(ID_ODN_SIMA_WRITE, OnUpdateNeedsSections)
    ON_COMMAND(ID_JODN_RND_WRITE, OnJodnRndWrite)
    ON_UPDATE_COMMAND_UI(ID_JODN_RND_WRITE, OnUpdateNeedsSections)
    ON_COMMAND(ID_CURVE_ELEMENT_TEXT, OnCurveElementText)
    ON_UPDATE_COMMAND_UI(ID_CURVE_ELEMENT_TEXT, OnUpdateCurveElements)
    ON_COMMAND(ID_CURVE_ELEMENT_LIST, OnCurveElementList)
    ON_UPDATE_COMMAND_UI(ID_CURVE_ELEMENT_LIST, OnUpdateCurveElements)
    ON_COMMAND(ID_STATION_TEXT, OnStationText)
    ON_UPDATE_COMMAND_UI(ID_STATION_TEXT, OnUpdateStationText)
    ON_COMMAND(ID_JODN_CALC, OnJodnCalc)
    ON_UPDATE_COMMAND_UI(ID_JODN_CALC, OnUpdateJodnCalc)
    ON_COMMAND(ID_CONTOUR_SECTIONS, OnContourSections)
    ON_UPDATE_COMMAND_UI(ID_CONTOUR_SECTIONS, OnUpdateContourSections)
    ON_COMMAND(ID_CROSS_SECTION_WINDOW, OnCrossSectionWindow)
    ON_UPDATE_COMMAND_UI(ID_CROSS_SECTION_WINDOW, OnUpdateCrossSectionWindow)
    ON_COMMAND(ID_PROFILE_WINDOW, OnProfileWindow)
    ON_UPDATE_COMMAND_UI(ID_PROFILE_WINDOW, OnUpdateProfileWindow)
    ON_COMMAND(ID_VIEW_SIMPLE_CONTOURS, OnSimpleContours)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SIMPLE_CONTOURS, OnUpdateSimpleContours)
    ON_COMMAND(ID_VIEW_SLOPE_LINES, OnSlopeLines)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SLOPE_LINES, OnUpdateSlopeLines)
    ON_COMMAND(ID_DELETE_UNUSED_POINTS, OnDeleteUnusedPoints)
    ON_UPDATE_COMMAND_UI(ID_DELETE_UNUSED_POINTS, OnUpdateNeedsPoints)
    ON_COMMAND(ID_DUPLICATE_CHECK, OnDuplicateCheck)
    ON_UPDATE_COMMAND_UI(ID_DUPLICATE_CHECK, OnUpdateDuplicateCheck)
    ON_COMMAND(ID_FLAT_POINTS, OnFlatPoints)
    ON_UPDATE_COMMAND_UI(ID_FLAT_POINTS, OnUpdateNeedsTin)
    ON_COMMAND(ID_LINE_NUMBERS, OnLineNumbers)
    ON_UPDATE_COMMAND_UI(ID_LINE_NUMBERS, OnUpdateLineNumbers)
    ON_COMMAND(ID_MESH_FILE_OPEN, OnMeshFileOpen)
    ON_COMMAND(ID_MESH_FILE_SAVE, OnMeshFileSave)
    ON_UPDATE_COMMAND_UI(ID_MESH_FILE_SAVE, OnUpdateNeedsMesh)
    ON_COMMAND(ID_MESH_VOLUME_OPEN, OnMeshVolumeOpen)
    ON_COMMAND(ID_MESH_HEIGHT_CALC, OnMeshHeightCalc)
    ON_COMMAND(ID_MESH_VOLUME_CALC, OnMeshVolumeCalc)
    ON_UPDATE_COMMAND_UI(ID_MESH_VOLUME_CALC, OnUpdateNeedsMesh)
    ON_COMMAND(ID_DORYO_CALC, OnDoryoCalc)
    ON_UPDATE_COMMAND_UI(ID_DORYO_CALC, OnUpdateAlwaysEnabled)
    ON_COMMAND(ID_DORYO_LIST, OnDoryoList)
    ON_UPDATE_COMMAND_UI(ID_DORYO_LIST, OnUpdateDoryoList)
    ON_COMMAND(ID_MESH_CLIPBOARD, OnMeshClipboard)
    ON_UPDATE_COMMAND_UI(ID_MESH_CLIPBOARD, OnUpdateNeedsMesh)
    ON_COMMAND(ID_MESH_RANDOM_POINTS, OnMeshRandomPoints)
    ON_UPDATE_COMMAND_UI(ID_MESH_RANDOM_POINTS, OnUpdateNeedsMesh)
    ON_COMMAND(ID_MESH_LATTICE_POINTS, OnMeshLatticePoints)
    ON_COMMAND(ID_MESH_FRAME_MODE, OnMeshFrameMode)
    ON_UPDATE_COMMAND_UI(ID_MESH_FRAME_MODE, OnUpdateMeshFrameMode)
    ON_COMMAND(ID_MESH_AREA_MODE, OnMeshAreaMode)
    ON_UPDATE_COMMAND_UI(ID_MESH_AREA_MODE, OnUpdateMeshAreaMode)
    ON_COMMAND(ID_MESH_NODE_MODE, OnMeshNodeMode)
    ON_UPDATE_COMMAND_UI(ID_MESH_NODE_MODE, OnUpdateMeshNodeMode)
    ON_UPDATE_COMMAND_UI(ID_MESH_LATTICE_POINTS, OnUpdateMeshLatticePoints)
    ON_COMMAND(ID_MESH_VOLUME_TABLE, OnMeshVolumeTable)
    ON_COMMAND(ID_MESH_TEXT_IMPORT, OnMeshTextImport)
    ON_COMMAND(ID_MESH_SECTIONS, OnMeshSections)
    ON_COMMAND(ID_MESH_ELEVATIONS, OnMeshElevations)
    ON_UPDATE_COMMAND_UI(ID_MESH_ELEVATIONS, OnUpdateMeshElevations)
    ON_UPDATE_COMMAND_UI(ID_MESH_SECTIONS, OnUpdateMeshSections)
    ON_COMMAND(ID_TIN_VOLUME_DATUM, OnTinVolumeDatum)
    ON_UPDATE_COMMAND_UI(ID_TIN_VOLUME_DATUM, OnUpdateNeedsTin)
    ON_COMMAND(ID_SETTINGS, OnSettings)
    ON_UPDATE_COMMAND_UI(ID_SETTINGS, OnUpdateSettings)
    ON_COMMAND(ID_SCREEN_INFO, OnScreenInfo)
    ON_UPDATE_COMMAND_UI(ID_SCREEN_INFO, OnUpdateScreenInfo)
    ON_COMMAND(ID_VIEW_LAT_LONG, OnLatLong)
    ON_UPDATE_COMMAND_UI(ID_VIEW_LAT_LONG, OnUpdateLatLong)
    ON_COMMAND(ID_BACK_IMAGE_SELECT, OnBackImageSelect)
    ON_UPDATE_COMMAND_UI(ID_BACK_IMAGE_SELECT, OnUpdateBackImageSelect)
    ON_COMMAND(ID_BACK_IMAGE_PLACE, OnBackImagePlace)
    ON_COMMAND(ID_POINT_COLOR_IMAGE, OnPointColorImage)
    ON_UPDATE_COMMAND_UI(ID_BACK_IMAGE_PLACE, OnUpdateBackImageSave)
    ON_COMMAND(ID_BACK_DXF_SELECT, OnBackDxfSelect)
    ON_COMMAND(ID_HTF_IMPORT, OnHtfImport)
    ON_COMMAND(ID_GSI_XML_IMPORT, OnGsiXmlImport)
    ON_COMMAND(ID_GSI_DEM_IMPORT, OnGsiDemImport)
    ON_COMMAND(ID_GSI_DEM_FILE_IMPORT, OnGsiDemFileImport)
    ON_COMMAND(ID_ROAD_GM_IMPORT, OnRoadGmImport)
    ON_COMMAND(ID_TS_AS_BUILT_IMPORT, OnTsAsBuiltImport)
    ON_COMMAND(ID_NUMERIC_MAP_READ, OnNumericMapRead)
    ON_COMMAND(ID_BACK_IMAGE_SAVE, OnBackImageSave)
    ON_COMMAND(ID_MAP_TILES_SHOW, OnMapTilesShow)
    ON_UPDATE_COMMAND_UI(ID_MAP_TILES_SHOW, OnUpdateMapTilesShow)
    ON_COMMAND(ID_MAP_TILES_RESET, OnMapTilesReset)
    ON_UPDATE_COMMAND_UI(ID_MAP_TILES_RESET, OnUpdateMapTilesReset)
    ON_COMMAND(ID_MAP_TILES_TO_IMAGE, OnMapTilesToImage)
    ON_UPDATE_COMMAND_UI(ID_MAP_TILES_TO_IMAGE, OnUpdateMapTilesToImage)
    ON_MESSAGE(WM_MAP_TILES_READY, OnMapTilesReady)
    ON_UPDATE_COMMAND_UI(ID_BACK_IMAGE_SAVE, OnUpdateBackImageSave)
    ON_COMMAND(ID_SELECT_WORK_FOLDER, OnSelectWorkFolder)
    ON_UPDATE_COMMAND_UI(ID_SELECT_WORK_FOLDER, OnUpdateSelectWorkFolder)
    ON_COMMAND(ID_FILE_CLEAR_DATA, OnClearData)
    ON_COMMAND(ID_FILE_SAVE_PICTURE, OnSavePicture)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_PICTURE, OnUpdateSavePicture)
    ON_COMMAND(ID_BIRDS_EYE_START, OnBirdsEyeStartStop)
    ON_UPDATE_COMMAND_UI(ID_BIRDS_EYE_START, OnUpdateBirdsEyeStartStop)
    ON_COMMAND(ID_BIRDS_EYE_AUTO, OnBirdsEyeAutoUpdate)
    ON_UPDATE_COMMAND_UI(ID_BIRDS_EYE_AUTO, OnUpdateBirdsEyeAutoUpdate)
    ON_COMMAND(ID_CONTOUR_PLOT, OnContourPlot)
    ON_UPDATE_COMMAND_UI(ID_CONTOUR_PLOT, OnUpdateContourPlot)
    ON_COMMAND_RANGE(ID_SECTION_TEXT_EDIT, ID_SECTION_TEXT_EDIT, OnSiblingCommand)
    ON_UPDATE_COMMAND_UI(ID_SECTION_TEXT_EDIT, OnUpdateAlwaysEnabled)
    ON_COMMAND_RANGE(ID_DRAW_LONG_SECTION, ID_DRAW_LONG_SECTION, OnSiblingCommand)
    ON_UPDATE_COMMAND_UI(ID_DRAW_LONG_SECTION, OnUpdateAlwaysEnabled)
    ON_COMMAND(ID_DRAW_CROSS_SECTION, OnDrawCrossSection)
    ON_COMMAND(ID_MESH_DRAWING, OnMeshDrawing)
    ON_COMMAND(ID_MESH_GRAPH, OnMeshGraph)
    ON_COMMAND_RANGE(ID_EDIT_UNDO, ID_EDIT_UNDO, OnTraceKeyCommand)
    ON_COMMAND_RANGE(ID_EDIT_CUT, ID_EDIT_CUT, OnTraceKeyCommand)
    ON_COMMAND_RANGE(ID_EDIT_COPY, ID_EDIT_COPY, OnTraceKeyCommand)
    ON_COMMAND_RANGE(ID_EDIT_PASTE, ID_EDIT_PASTE, OnTraceKeyCommand)
    ON_UPDATE_COMMAND_UI(ID_DRAW_CROSS_SECTION, OnUpdateAlwaysEnabled)
    ON_COMMAND_RANGE(ID_PLAN_LONGITUDINAL, ID_PLAN_LONGITUDINAL, OnSiblingCommand)
    ON_UPDATE_COMMAND_UI(ID_PLAN_LONGITUDINAL, OnUpdateDisabled)
    ON_COMMAND_RANGE(ID_PLAN_WIDENING, ID_PLAN_WIDENING, OnSiblingCommand)
    ON_UPDATE_COMMAND_UI(ID_PLAN_WIDENING, OnUpdateDisabled)
    ON_COMMAND_RANGE(ID_PLAN_TEMPLATES, ID_PLAN_TEMPLATES, OnSiblingCommand)
    ON_UPDATE_COMMAND_UI(ID_PLAN_TEMPLATES, OnUpdateDisabled)
    ON_COMMAND_RANGE(ID_PLAN_CROSS_SECTION, ID_PLAN_CROSS_SECTION, OnSiblingCommand)
    ON_UPDATE_COMMAND_UI(ID_PLAN_CROSS_SECTION, OnUpdateDisabled)
    ON_COMMAND_RANGE(ID_TOOL_COORD_CONVERT, ID_TOOL_COORD_CONVERT, OnSiblingCommand)
    ON_COMMAND_RANGE(ID_TOOL_CHANGE_OUTPUT, ID_TOOL_CHANGE_OUTPUT, OnSiblingCommand)
    ON_COMMAND(ID_TOOL_TIN_CONVERT, OnToolTinConvert)
    ON_UPDATE_COMMAND_UI(ID_TOOL_TIN_CONVERT, OnUpdateToolTinConvert)
    ON_COMMAND(ID_TOOL_DATA_CLEANER, OnToolDataCleaner)
    ON_UPDATE_COMMAND_UI(ID_TOOL_DATA_CLEANER, OnUpdateToolDataCleaner)
    ON_COMMAND(ID_TOOL_XYZ_MESH, OnToolXyzMesh)
    ON_UPDATE_COMMAND_UI(ID_TOOL_XYZ_MESH, OnUpdateToolXyzMesh)
    ON_UPDATE_COMMAND_UI(ID_PANE_X, OnUpdatePaneX)
    ON_UPDATE_COMMAND_UI(ID_PANE_Y, OnUpdatePaneY)
    ON_UPDATE_COMMAND_UI(ID_PANE_DISTANCE, OnUpdatePaneDistance)
    ON_UPDATE_COMMAND_UI(ID_PANE_DIRECTION, OnUpdatePaneDirection)
    ON_UPDATE_COMMAND_UI(ID_PANE_WIDTH, OnUpdatePaneWidth)
    ON_UPDATE_COMMAND_UI(ID_PANE_HEIGHT, OnUpdatePaneHeight)
    ON_UPDATE_COMMAND_UI(ID_PANE_POINTS, OnUpdatePanePoints)
END_MESSAGE_MAP()

// ---- Construction and creation -----------------------------------------------------

CMainFrame::CMainFrame()
{
    InstallWindowRequests();
    InitRouteSectionSettings();
    // Both sets of blocks are sized before they are cleared; keep the two steps in this order.
    // FreeOdnBlocks in the destructor is the counterpart.
    ResizeOdnBlocks();
    ResizeOdnSftBlocks();
    ClearOdnBlocks();
    ClearOdnSftBlocks();
    m_PlanLock = 0;
    m_CurrentSideBar = 0;
    // Other code can reach the frame from here on, although its window and bars do not exist
    // before OnCreate.
    g_MainFrame = this;
    // Paired with UnloadTileLibrary, the first call of the destructor.
    LoadTileLibrary();
}

// Registers the frame's own window class on first use and requests it for the window about to be
// made. The base runs first, since it fills in defaults, and the class name is set after it so
// that the frame's own choice stands. Returning FALSE stops the creation of the window.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    WNDCLASS existing;
    // The framework can call this method more than once while it creates one frame. Registering an
    // existing class fails, so the class is registered only when the lookup does not find it.
    if (!GetClassInfo(cs.hInstance, kFrameClass, &existing)) {
        WNDCLASS wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        // The default procedure is enough for the class, because the framework puts its own window
        // procedure in place when the window is created. The fields not set here stay zero, so the
        // class has no background brush and erases nothing by itself.
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = cs.hInstance;
        wc.hIcon = ::LoadIcon(cs.hInstance, MAKEINTRESOURCE(128));
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kFrameClass;
        if (!RegisterClass(&wc)) return FALSE;
    }
    cs.dwExStyle |= WS_EX_ACCEPTFILES;   // files dropped from the desktop open as documents
    cs.lpszClass = kFrameClass;
    return TRUE;
}

// Returning -1 makes the window creation fail, and only the base class and the top, under and
// status bars can cause that. Later steps have fallbacks instead: a missing shared memory, work
// folder or backup path leaves the program running without it.
int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_wndTopBar.Create(this, IDD_TOP_BAR, WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_ALIGN_TOP | CBRS_FLYBY |
                                                   CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC,
                            IDD_TOP_BAR))
        return -1;
    // Created without WS_VISIBLE, unlike the top bar, so it starts hidden.
    if (!m_wndUnderBar.Create(this, IDD_UNDER_BAR, WS_CHILD | CBRS_GRIPPER | CBRS_ALIGN_BOTTOM | CBRS_TOOLTIPS,
                              IDD_UNDER_BAR))
        return -1;
    // The rotation centre's button has no string-table entry: its help is the
    // frame's, which its update rule changes while a centre is in use.
    SetBarHelpText(&m_wndTopBar, stBarHelpText{static_cast<int>(ID_VIEW_ROTATION_CENTRE), kRotationCentreHelp});
    // SetIndicators needs the bar's window, so the short-circuit order of the two calls matters:
    // the panes are set only after Create has succeeded.
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kStatusPanes, static_cast<int>(std::size(kStatusPanes))))
        return -1;
    m_wndStatusBar.SetPaneText(0, LoadStringOrEmpty(AFX_IDS_IDLEMESSAGE));
    // The whole status bar is one tool of the tip. Its text is made on demand in
    // OnToolTipNeedText, and PreTranslateMessage feeds it the bar's messages.
    if (m_StatusTip.Create(this)) m_StatusTip.AddWindowTool(this, &m_wndStatusBar);
    g_StatusBar = &m_wndStatusBar;
    // The side bars are constructed but never created: docking takes the bars that exist.
    for (CControlBar* bar : std::initializer_list<CControlBar*>{&m_wndTopBar, &m_wndCategoryBar, &m_wndGeoBar,
                                                                 &m_wndMeshBar, &m_wndSectionBar, &m_wndSliceBar,
                                                                 &m_wndPlanBar, &m_wndOtherBar, &m_wndAsBuiltBar,
                                                                 &m_wndUnderBar})
        if (bar->m_hWnd) DockControlBar(bar);
    HideSideBars();
    g_AppInstance = cs->hInstance;
    g_MainFrameHwnd = m_hWnd;

    // The size must not be less than BIRDS_EYE_BLOCK_SIZE, also 1024, because PublishBirdsEyeView
    // maps that many bytes. If the call fails the handle is null, and publishing then skips the
    // write.
    g_BirdsEyeMapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1024, kBirdsEyeShared);
    InitDocumentData();

    // The program folder: the executable's drive and folder (read from only).
    std::snprintf(g_ProgramFolder, MAX_PATH, "%s", GetProgramFolder());

    LoadFileDialogInitialDir();
    // An unset work folder and one that has since disappeared are treated alike: the user's
    // documents folder takes its place. If that folder cannot be found either, g_WorkFolder keeps
    // its value.
    if (!g_WorkFolder[0] || !PathFileExists(g_WorkFolder)) {
        char documents[MAX_PATH];
        if (SHGetFolderPath(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents) == S_OK) {
            // The work folder is kept with a slash at its end, so a documents folder of
            // "/home/u/Documents" is stored as "/home/u/Documents/".
            std::snprintf(g_WorkFolder, MAX_PATH, "%s/", documents);
            // The user is told only when the new choice could be stored. If storing fails, the
            // folder still applies to this run, without a message.
            if (WriteWorkFolderFile()) {
                CString msg;
                msg.Format("%s\n%s", "前回の作業フォルダが存在しないので以下が設定されます。", g_WorkFolder);
                ::MessageBox(m_hWnd, msg, "", MB_OK);
            }
        }
    }
    // From here on relative file names resolve against the work folder, so this has to follow the
    // choice of the fallback above.
    SetCurrentDirectory(g_WorkFolder);

    // These five paths belong to the running program: the destructor deletes the files behind
    // them. A further work file needs its path added to the list there, or it stays on the disk.
    MakeTempFileName("kez$1", g_ContourTempPath1);
    MakeTempFileName("kez$2", g_ContourTempPath2);
    MakeTempFileName("kez$4", g_TempPath4);
    MakeTempFileName("kez$5", g_TempPath5);
    MakeTempFileName("kez$6", g_QdnTempPath);
    // The program folder may not be written: the parameter and backup files
    // live in the per-user data folder.
    const std::string userFolder = DefaultBackupFolder();
    // An empty path stands for "no backup file". It is set explicitly on failure so that no partly
    // composed path is left behind.
    if (!ComposeBackupFilePath(userFolder.c_str(), BACKUP_FILE_NAME, g_BackupFilePath)) g_BackupFilePath[0] = '\0';
    // A folder that leaves no room for the name gives no parameter file: never
    // the name cut to fit, another file of that folder.
    const std::string paramFile = userFolder + "Terrava_para";
    // Emptied first, so that a path that is too long leaves no parameter file. The test is "less
    // than" to keep a byte for the terminator: with a MAX_PATH of 260, a path of 259 characters is
    // copied as 260 bytes, and one of 260 characters is refused.
    g_ParamFilePath[0] = '\0';
    if (paramFile.size() < static_cast<size_t>(MAX_PATH))
        std::memcpy(g_ParamFilePath, paramFile.c_str(), paramFile.size() + 1);

    ClearOutline();
    ResetSelection();
    g_DataSize = 20.0;
    g_ViewCenterX = g_ViewCenterY = 0.0;
    // The scale is a divisor wherever the size of the view on the ground is worked out, so it must
    // start above zero. With 25.6, a g_ViewWidth of 1280 stands for 1280 / 25.6 = 50 across.
    g_ViewScale = 25.6;

    RemovePrototypeMenu();
    RemoveUnusedMenuCommands();
    ReadBackupSettings();
    // The interval is in minutes and SetTimer wants milliseconds: the initial value of 60 gives 60
    // * 60000 = 3600000, one hour. The settings must have been read before this line, because both
    // the switch and the interval come from them.
    if (g_BackupPrompt) SetTimer(FRAME_TIMER_BACKUP, static_cast<UINT>(g_BackupInterval) * 60000u);
    // A logout, `kill` or the terminal's end reaches the frame as a message of its
    // loop (one that comes while the message below is open waits for it).
    WatchSessionEnd(m_hWnd, WM_ENDSESSION);
    // Comes last because its message box runs a message loop of its own. The frame can receive
    // paints and timers while the box is open, and what they use has been set up by then.
    SayBackupOfEndedSession();
    return 0;
}

namespace {

// Path of the note that EndFromOutside leaves for the next start, or an empty string when there is
// no backup folder. The name is appended directly, so DefaultBackupFolder has to return the folder
// with its separator at the end. The writer and the reader both take the path from here, which
// keeps them on the same file.
std::string EndedSessionFile()
{
    const std::string folder = DefaultBackupFolder();
    return folder.empty() ? std::string() : folder + ENDED_SESSION_FILE_NAME;
}

// The file's lines: the backup's path, then the names of the unsaved parts
// the backup could not hold. Empty when there is no file.
std::vector<std::string> ReadEndedSessionFile(const std::string& path)
{
    // Reads character by character, so a line can have any length and a long path is not cut.
    // Empty lines are kept, because the position of a line carries its meaning: "a", an empty line
    // and "c" come back as three entries, with the empty one at index 1.
    std::vector<std::string> lines;
    FILE* fp = path.empty() ? nullptr : kfopen(path.c_str(), "rt");
    if (!fp) return lines;
    std::string line;
    for (int c; (c = std::fgetc(fp)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    // Takes a last line that has no newline. A file that ends in a newline adds no empty entry
    // here.
    if (!line.empty()) lines.push_back(line);
    std::fclose(fp);
    return lines;
}

// The unsaved parts the snapshot cannot hold that hold data, each written
// beside the backup (its name with the part's extension) as the part's own
// save writes it: the alignment (".ALG" with ".YSO" and ".RSN"), the mesh
// (".MSH" with its area ".MBO") and the drawing (".DXF"). The parts written are
// added to *written, and a line "part: file" for each to *files. False when a
// part could not be written (its writer said why).
bool WritePartsBesideBackup(const char* backup, uint32_t unsaved, uint32_t* written, std::string* files)
{
    // One row for each part that the snapshot leaves out. The "holds" column is worked out when
    // the table is built, from the counts at that moment. The lambdas bring writers with other
    // parameter lists to the one signature that the loop calls.
    const struct {
        uint32_t part;
        const char* ext;
        bool holds;
        bool (*write)(const char* path);
    } parts[] = {
        {DATA_PART_ALIGNMENT, ".ALG", g_IpCount > 0 || g_RsnStationCount > 0, WriteAlignmentFiles},
        {DATA_PART_MESH, ".MSH", g_MeshValid != 0, [](const char* path) { return WriteMeshFile(path); }},
        {DATA_PART_DRAWINGS, ".DXF", g_DxfVertexCount > 0,
         [](const char* path) { return WriteVectorDataFile(path, 0); }},
    };
    for (const auto& p : parts) {
        // A part is written only when it is both unsaved and not empty, so an emptied mesh does
        // not produce a file. Such a part is not added to *written either.
        if (!(unsaved & p.part) || !p.holds) continue;
        const std::string path = CompanionOf(backup, p.ext);
        // An empty result means that no companion path could be made from the backup's name. That
        // counts as a failed write, and the user is shown the name that was meant.
        if (path.empty()) {
            ShowWriteFailed((std::string(backup) + p.ext).c_str());
            return false;
        }
        // Stops at the first failure. Files of earlier rows stay on the disk, and their parts are
        // already entered in *written and *files.
        if (!p.write(path.c_str())) return false;
        *written |= p.part;
        *files += ModifiedPartNames(p.part) + ": " + path + "\n";
    }
    return true;
}

} // namespace

// Tells the user, at the start, what EndFromOutside saved in the run before. It depends on the
// order of lines written there: index 0 is the backup path, index 1 the names of the parts that
// were lost, and index 2 onwards one line for each file written beside the backup.
void CMainFrame::SayBackupOfEndedSession()
{
    const std::string file = EndedSessionFile();
    const std::vector<std::string> lines = ReadEndedSessionFile(file);
    // Said once: the note goes as it is told.
    if (!file.empty()) DeleteFile(file.c_str());
    // Without a note, or with one that names no backup, the start goes on silently. The note has
    // been deleted by now in either case, so an unusable one does not come back at the next start.
    if (lines.empty() || lines[0].empty()) return;
    CString msg;
    msg.Format("%s\n%s\n%s", "前回プログラムが外から終了されたとき (ログアウトなど)、保存されていないデータが"
               "あったため、点、外周と三角網を以下のバックアップファイルに書き出しました。",
               lines[0].c_str(), "設定のバックアップの「一時ファイル読込」で読み込めます。");
    // The parts written beside the backup, a line "part: file" each.
    if (lines.size() > 2) {
        msg += "\n\nバックアップに含まれないデータは、それぞれの保存と同じ形で次のファイルに書き出しました。";
        for (size_t i = 2; i < lines.size(); ++i) msg += CString("\n") + lines[i].c_str();
    }
    if (lines.size() > 1 && !lines[1].empty())
        msg += CString("\n\nバックアップに含まれず、失われたデータ: ") + lines[1].c_str();
    ::MessageBox(m_hWnd, msg, "", MB_OK | MB_ICONINFORMATION);
}

// The message alone is not enough to end the program: TakeSessionEndSignal has to confirm that a
// signal is pending. Otherwise the message is answered with 0 and nothing happens.
LRESULT CMainFrame::OnEndSession(WPARAM, LPARAM)
{
    if (TakeSessionEndSignal()) EndFromOutside();
    return 0;
}

// Ends the program without asking anything. It runs in up to three stages: wait until the window
// is free, save what is unsaved, then close the document and the frame. It is entered from
// OnEndSession and again from the FRAME_TIMER_SESSION_END timer, so each step before the saving
// has to bear being repeated.
void CMainFrame::EndFromOutside()
{
    // Timers repeat until they are killed. Stopping it first means that a failed backup below
    // leaves no retry running; the end is then tried again only after another signal.
    KillTimer(FRAME_TIMER_SESSION_END);
    // A dialog or a computation has the window: the end waits until it lets go.
    if (!IsWindowEnabled()) {
        // Looks again in half a second. A modal dialog disables the frame, so closing the document
        // now would pull the data away from under it.
        SetTimer(FRAME_TIMER_SESSION_END, 500);
        return;
    }
    CDocument* doc = GetActiveDocument();
    // Both this set and the document's own flag count. A document marked as modified is backed up
    // even when no single part is reported as unsaved.
    const uint32_t unsaved = doc ? UnsavedParts() : 0;
    if (doc && (doc->IsModified() || unsaved)) {
        // What is unsaved goes to the backup, never over the data set's files;
        // a backup not written (the user was told why) keeps the program open,
        // so that nothing is lost.
        if (!WriteReminderBackup()) return;
        // The snapshot holds the points, the outline and the TIN; the alignment,
        // the mesh and the drawing go beside it, or the program stays open.
        uint32_t beside = 0;
        std::string files;
        // The bits returned in "beside" are needed below to work out what was lost. On failure the
        // method returns before anything is closed, so the data remains in memory.
        if (!WritePartsBesideBackup(g_BackupFilePath, unsaved, &beside, &files)) return;
        // The next start says where it is (a path that is no one line cannot be noted).
        const std::string file = EndedSessionFile();
        const bool oneLine = !std::strpbrk(g_BackupFilePath, "\r\n");
        // The note is a help for the next start, not a condition for ending: if the file cannot be
        // opened, the program still closes and the backup stays where it is.
        if (FILE* fp = file.empty() || !oneLine ? nullptr : kfopen(file.c_str(), "wt")) {
            // What remains after removing the parts in the snapshot and those written beside it.
            // For example, if points, mesh and drawing are unsaved and only the mesh was written
            // beside, the points bit goes with the snapshot, the mesh bit with "beside", and only
            // the drawing is named as lost.
            const uint32_t lost = unsaved & ~(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN | beside);
            // The second line is written even when it is empty, since the reader finds the parts
            // by line number. Each entry of "files" ends in its own newline.
            std::fprintf(fp, "%s\n%s\n%s", g_BackupFilePath, ModifiedPartNames(lost).c_str(), files.c_str());
            std::fclose(fp);
        }
    }
    // The end asks nothing: what the windows of the drawing, the text flags and
    // the shifted sections would ask about is let go, as No lets it go.
    g_VectorDataUnsaved = 0;
    g_TextFlagsModified = false;
    g_OdnSftUnsaved = false;
    // Then as the quit ends once its questions are answered: the document
    // closes (its locks go), the frame with it (its work files go).
    const HWND self = m_hWnd;
    // Closing the document normally closes its frame too, and that can delete this object. The
    // window handle was therefore copied beforehand.
    if (doc) doc->OnCloseDocument();
    // Decides from the saved handle, without touching a member, whether the frame is still there.
    // IsWindow alone would not do, since a handle can be given to a new window; the permanent map
    // must still lead to this very object.
    if (IsWindow(self) && CWnd::FromHandlePermanent(self) == this) DestroyWindow();
}

// Passes the end on to the 3D program's and the plotter's windows if they are open. The base call
// has to stay last: CFrameWnd deletes the frame object in it, so no member may be used afterwards.
void CMainFrame::PostNcDestroy()
{
    if (HWND viewer3D = ::FindWindow("TOLV8_95", nullptr)) ::SendMessage(viewer3D, WM_TIMER, 299, 0);
    if (HWND plotter = ::FindWindow("WEX_DARN", nullptr)) ::SendMessage(plotter, WM_COMMAND, ID_APP_EXIT, 0);
    CFrameWnd::PostNcDestroy();
}

// Undoes what the constructor and OnCreate set up. It also has to work for a frame whose creation
// failed half way, which is why the mapping handle and the work file paths are tested before use.
CMainFrame::~CMainFrame()
{
    UnloadTileLibrary();
    g_MainFrame = nullptr;
    g_StatusBar = nullptr;
    g_MainFrameHwnd = nullptr;
    // Closing the handle gives up only this program's hold. The system keeps the memory for as
    // long as another process still has it open.
    if (g_BirdsEyeMapping) CloseHandle(g_BirdsEyeMapping);
    g_BirdsEyeMapping = nullptr;
    FreeDocumentArrays();
    FreeOdnBlocks();
    // The same five paths that OnCreate filled. They are empty if creation stopped before that
    // point, and empty paths are skipped.
    for (const char* p : {g_ContourTempPath1, g_ContourTempPath2, g_TempPath4, g_TempPath5, g_QdnTempPath})
        DeleteIfPresent(p);
    NotifySectionSiblings();
    StopWatchingSessionEnd();
}

// ---- Side bars ---------------------------------------------------------------------

void CMainFrame::HideSideBars()
{
    // Bars without a window are passed over, since ShowControlBar needs one. The last argument
    // delays the new layout, so hiding several bars leads to one recalculation rather than one for
    // each bar.
    for (CControlBar* bar : std::initializer_list<CControlBar*>{&m_wndGeoBar, &m_wndMeshBar, &m_wndSectionBar,
                                                                 &m_wndSliceBar, &m_wndPlanBar, &m_wndOtherBar,
                                                                 &m_wndAsBuiltBar})
        if (bar->m_hWnd) ShowControlBar(bar, FALSE, TRUE);
}

// Turns a bar number, counted from 1, into the menu command for that bar, so that the command's
// own handler does the switching. Index 2 picks commands[1], ID_SIDE_BAR_MESH, and index 6 picks
// ID_SHOW_AS_BUILT_BAR. Numbers below 1 or above 7 do nothing, nor does a call before the window
// exists. The order of the table is therefore part of the interface.
void CMainFrame::ToggleSideBarByIndex(int32_t index)
{
    static constexpr UINT commands[] = {ID_SIDE_BAR_GEO,   ID_SIDE_BAR_MESH,     ID_SIDE_BAR_SECTION, ID_SIDE_BAR_SLICE,
                                        ID_SIDE_BAR_PLAN, ID_SHOW_AS_BUILT_BAR, ID_SIDE_BAR_OTHER};
    if (index < 1 || index > static_cast<int32_t>(std::size(commands)) || !m_hWnd) return;
    // SendMessage returns only after the handler has run, so the caller sees the new state of the
    // bars.
    SendMessage(WM_COMMAND, commands[index - 1]);
}

// Refreshes the controls of the side bars that are on screen; hidden ones are left out to save
// work. TRUE asks for controls whose command has no handler to be disabled.
void CMainFrame::UpdateSideBarsCmdUI()
{
    for (CControlBar* bar : std::initializer_list<CControlBar*>{&m_wndGeoBar, &m_wndMeshBar, &m_wndSectionBar,
                                                                 &m_wndSliceBar, &m_wndPlanBar, &m_wndOtherBar,
                                                                 &m_wndAsBuiltBar})
        if (bar->m_hWnd && bar->IsVisible()) bar->OnUpdateCmdUI(this, TRUE);
}

// ---- Menu helpers -------------------------------------------------------------------

CMenu* FindSubMenuByText(CMenu* menu, int* position, const char* text)
{
    // The position is the real sign of success: it is -1 until a match is found. The returned
    // pointer cannot serve for that, because an item with the right text but no submenu gives a
    // null pointer. The search goes depth first, and the position counts within the menu that
    // directly holds the item.
    if (position) *position = -1;
    if (!menu || !menu->m_hMenu) return nullptr;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        CString item;
        menu->GetMenuString(static_cast<UINT>(i), item, MF_BYPOSITION);
        CMenu* sub = menu->GetSubMenu(i);
        // The whole text is compared, so a mnemonic mark or a shortcut text in the menu resource
        // makes the item differ from the name looked for.
        if (item == text) {
            if (position) *position = i;
            return sub;
        }
        if (sub) {
            int inner = -1;
            CMenu* found = FindSubMenuByText(sub, &inner, text);
            // Tests the inner position and not the pointer, for the same reason. The first match
            // ends the search, so later items with the same text are not seen.
            if (inner >= 0) {
                if (position) *position = inner;
                return found;
            }
        }
    }
    return nullptr;
}

void FindMenuTextByCommand(CMenu* menu, UINT id, CString& text)
{
    // Leaves text as it was when no item has the id, so the caller should set it to something
    // recognisable beforehand.
    if (!menu || !menu->m_hMenu) return;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        // An item that opens a submenu reports the id -1 and so does not match a command. The
        // break ends only the scan of this level.
        if (menu->GetMenuItemID(i) == id) {
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            break;
        }
    }
    // The submenus are searched even after a match at this level. If the same id occurs again
    // deeper or further on, the last one found decides the text.
    for (int i = 0; i < count; ++i)
        if (CMenu* sub = menu->GetSubMenu(i)) FindMenuTextByCommand(sub, id, text);
}

bool GetMenuItemTextIfId(CMenu* menu, int position, UINT id, CString& text)
{
    // GetMenuItemID gives -1 for a submenu and for a position out of range, so neither is taken
    // for a command. The text is written only when the id fits.
    if (!menu || menu->GetMenuItemID(position) != id) return false;
    menu->GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
    return true;
}

void SetBarHelpText(CKEZDialogBar* bar, const stBarHelpText& entry)
{
    // An entry with the same id gets the new text in place and a new entry is added only when
    // there was none. Repeated calls for one command, as when its help changes with its state, do
    // not make the table grow.
    bool found = false;
    for (stBarHelpText& e : bar->m_HelpTable)
        if (e.nID == entry.nID) {
            e.text = entry.text;
            found = true;
        }
    if (!found) bar->m_HelpTable.push_back(entry);
}

void CMainFrame::RemovePrototypeMenu()
{
    CMenu* menu = GetMenu();
    int position = -1;
    FindSubMenuByText(menu, &position, "プロトタイプ");
    // DeleteMenu also destroys the popup menu that the item opens, so a pointer or handle to it
    // kept elsewhere is no longer valid.
    if (position >= 0 && menu) menu->DeleteMenu(static_cast<UINT>(position), MF_BYPOSITION);
    DrawMenuBar();
}

void CMainFrame::RemoveAsBuiltMenu()
{
    CMenu* menu = GetMenu();
    int position = -1;
    FindSubMenuByText(menu, &position, "出来形");
    // Nothing is deleted when the title is not found, so a second call does no harm.
    if (position >= 0 && menu) menu->DeleteMenu(static_cast<UINT>(position), MF_BYPOSITION);
    DrawMenuBar();
}

void CMainFrame::RemoveUnusedMenuCommands()
{
    CMenu* menu = GetMenu();
    if (!menu) return;
    // Deletion by command looks through the submenus too, so these items may sit at any depth. An
    // id that is not in the menu makes the call fail, which is ignored.
    for (UINT id : kUnusedCommands) menu->DeleteMenu(id, MF_BYCOMMAND);
    // A changed menu of a visible window is not repainted by itself; the bar has to be drawn
    // again.
    DrawMenuBar();
}

// ---- Timers, keys, wheel ---------------------------------------------------------------

void CMainFrame::Show3DControls()
{
    // Shows the vertical-exaggeration field and its label in 3D and hides them otherwise. Only the
    // value 1 counts as 3D here. The controls are disabled as well as hidden, and
    // PreTranslateMessage checks both before it takes an Enter.
    CTopDlgBar& bar = m_wndTopBar;
    if (!bar.m_hWnd) return;
    const bool on = (g_View3D == 1);
    for (CWnd* w : std::initializer_list<CWnd*>{&bar.m_HeightScaleEdit, &bar.m_HeightScaleLabel}) {
        if (!w->m_hWnd) continue;
        w->EnableWindow(on);
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    }
    // The field is refilled in plan view too, so it already shows the current factor when it
    // appears again.
    if (bar.m_HeightScaleEdit.m_hWnd) bar.m_HeightScaleEdit.SetValue(g_HeightScale);
}

// Handles the frame's timers by id. An id not listed here goes straight to the base class, and so
// do the listed ones after their work, except for the session end.
void CMainFrame::OnTimer(UINT_PTR id)
{
    switch (id) {
    case FRAME_TIMER_3D_CONTROLS: Show3DControls(); break;
    case FRAME_TIMER_REDRAW:
        RedrawMainViewFull();
        break;
    case FRAME_TIMER_REARM_BACKUP:
        // The old timer goes first so that changed settings take hold at once and the waiting time
        // starts afresh. With the prompt switched off, the timer simply stays stopped.
        KillTimer(FRAME_TIMER_BACKUP);
        if (g_BackupPrompt) SetTimer(FRAME_TIMER_BACKUP, static_cast<UINT>(g_BackupInterval) * 60000u);
        break;
    case FRAME_TIMER_BACKUP:
        // Opens at most one reminder: as long as g_BackupMsg is set, further ticks pass without
        // effect. An unmodified document raises no reminder either.
        if (!g_BackupMsg) {
            CDocument* doc = GetActiveDocument();
            if (doc && doc->IsModified()) new CBackupMsg(this);
        }
        break;
    case FRAME_TIMER_SAVE:
        if (CDocument* doc = GetActiveDocument()) doc->DoFileSave();
        break;
    case FRAME_TIMER_SAVE_AS:
        // Sent to the document as the menu command, so the same handler runs as when the user
        // picks Save As.
        if (CDocument* doc = GetActiveDocument()) doc->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr, nullptr);
        break;
    case FRAME_TIMER_TIN: OnTinCalc(); break;
    // Returns directly instead of reaching the base call below: the frame may have been destroyed
    // and its object deleted, and calling a member function on it would then use freed memory.
    case FRAME_TIMER_SESSION_END: EndFromOutside(); return;
    default: break;
    }
    CFrameWnd::OnTimer(id);
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg)
{
    // The tip control notices the pointer over the status bar only through the messages handed to
    // it. Relaying must come before the base call, which may consume the message.
    if (m_StatusTip.m_hWnd && msg->hwnd == m_wndStatusBar.m_hWnd) m_StatusTip.RelayEvent(msg);
    // Enter in the vertical-exaggeration field takes its value (the key goes on).
    CNumSpinEdit& edit = m_wndTopBar.m_HeightScaleEdit;
    // The key counts only while the field itself has the focus and can be used, so an Enter meant
    // for another control does not change the factor.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && edit.m_hWnd && ::GetFocus() == edit.m_hWnd &&
        edit.IsWindowVisible() && edit.IsWindowEnabled()) {
        // The field is brought within its limits before it is read, so g_HeightScale gets the
        // corrected number and not the one typed.
        edit.ApplyLimits();
        g_HeightScale = GetWindowDouble(&edit);
        RedrawMainViewFull();
    }
    return CFrameWnd::PreTranslateMessage(msg);
}

// With the focus in the exaggeration field, a turn of the wheel takes the number now in the field
// and redraws the view. The message is passed on in both cases, so the usual wheel handling still
// happens.
BOOL CMainFrame::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    CNumSpinEdit& edit = m_wndTopBar.m_HeightScaleEdit;
    if (edit.m_hWnd && ::GetFocus() == edit.m_hWnd) {
        g_HeightScale = GetWindowDouble(&edit);
        RedrawMainViewFull();
    }
    return CFrameWnd::OnMouseWheel(flags, delta, point);
}

void CMainFrame::OnToolTipNeedText(NMHDR* nm, LRESULT* result)
{
    *result = 1;
    auto* info = reinterpret_cast<NMTTDISPINFO*>(nm);
    // With TTF_IDISHWND set, idFrom is the handle of a window and not an id. Both must hold, flag
    // and status bar, before the handle is used; requests for other tools leave with the text
    // untouched.
    if (!(info->uFlags & TTF_IDISHWND) || !m_wndStatusBar.m_hWnd ||
        ::GetDlgCtrlID(reinterpret_cast<HWND>(nm->idFrom)) != m_wndStatusBar.GetDlgCtrlID())
        return;
    CString text, part;
    // Dividing by the scale turns the view's size on the screen into a size on the ground: a width
    // of 1280 at a scale of 25.6 gives 50.
    text.Format(LoadStringOrEmpty(IDS_TIP_WIDTH), g_ViewWidth / g_ViewScale);
    part.Format(LoadStringOrEmpty(IDS_TIP_HEIGHT), g_ViewHeight / g_ViewScale);
    text += "  " + part;
    if (g_RndCount > 0) {
        char buf[256];
        // The count goes through a separate buffer because the separators are inserted into the
        // text in place. The buffer must have room for them on top of the formatted string.
        std::snprintf(buf, sizeof(buf), LoadStringOrEmpty(IDS_TIP_POINTS), g_RndCount);
        InsertThousandsSeparators(buf);
        text += CString("  ") + buf;
    }
    text += CString("  [ver. ") + kVersion + "]";
    // szText holds 80 characters. strncpy adds no terminator when it copies the full 79, so the
    // next line sets the last character itself; a longer tip is cut.
    std::strncpy(info->szText, text.Left(79), 79);
    info->szText[79] = '\0';
}

// ---- Size and title -------------------------------------------------------------------

void CMainFrame::OnSize(UINT type, int cx, int cy)
{
    // The first size messages can arrive while the frame is still being created, before there is a
    // status bar, hence the test that follows.
    CFrameWnd::OnSize(type, cx, cy);
    if (!m_wndStatusBar.m_hWnd) return;
    // Each of the seven value panes gets an eighth of 70 percent of the width. For cx = 1000 that
    // is 87.5, cut to 87; the message pane then gets 1000 - 8 * 87 = 304. The panes add up to 304
    // + 7 * 87 = 913, which leaves one pane's width free at the right.
    const int w = static_cast<int>(cx * 0.7 * 0.125);
    m_wndStatusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_NOBORDERS | SBPS_STRETCH, cx - 8 * w);
    for (int i = 1; i < 8; ++i) m_wndStatusBar.SetPaneInfo(i, kStatusPanes[i], SBPS_STRETCH, w);
}

// Composes the title bar from the document's title. The framework's own title, and with it the
// addToTitle argument, is used only when there is no active document.
void CMainFrame::OnUpdateFrameTitle(BOOL addToTitle)
{
    CDocument* doc = GetActiveDocument();
    if (!doc) {
        CFrameWnd::OnUpdateFrameTitle(addToTitle);
        return;
    }
    SetWindowText(doc->GetTitle() + " - Vistola");
}
