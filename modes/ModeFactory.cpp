// The table of mode numbers: class names and makers.

#include "modes/ModeFactory.h"

#include "background/BackImageModes.h"
#include "contour/ColorMapModes.h"
#include "contour/ContDlg.h"
#include "contour/SliceAreaInfo.h"
#include "dxf/DxfInfoDlg.h"
#include "dxf/DxfPosSetDlg.h"
#include "mesh/VolCalcDlg.h"
#include "modes/HeatMapModes.h"
#include "modes/HoleModes.h"
#include "modes/IpModes.h"
#include "modes/MeshModes.h"
#include "modes/ModeBase.h"
#include "modes/OutlineModes.h"
#include "modes/PointModes.h"
#include "modes/RegionModes.h"
#include "modes/RndMassChange.h"
#include "modes/SolarPanelMode.h"
#include "modes/StationModes.h"
#include "modes/TextFlagMode.h"
#include "background/AreaMapDlg.h"
#include "background/RasVecDlg.h"
#include "background/VecCreate.h"
#include "modes/CrossOdnMode.h"
#include "modes/QuickOdnMode.h"
#include "modes/TinCrossMode.h"
#include "modes/TinEditModes.h"
#include "modes/TraceMasterMode.h"
#include "modes/TunnelMode.h"
#include "modes/ViewModes.h"
#include "modes/TowerMode.h"
#include "modes/WaterModes.h"
#include "points/RndList.h"
#include "points/LineEditDlg.h"

#include <algorithm>
#include <iterator>

namespace {

// The holder asks for membership here through IsHeatMapMode: starting one of these modes leaves
// only the as-built bar enabled, and removing it enables all the bars again. A new heat-map mode
// needs its number in this list as well as a row in the table.
constexpr int MODE_HEAT_MAPS[] = {MODE_HMAP_LIST, MODE_HMAP_LIST_HOSOU, MODE_HMAP_LIST_SYUN, MODE_HMAP_LIST_PMITUDO};

// One row of the table. The id is the search key, and the maker is the field that
// SetModeMakerForTesting replaces at run time, which is why the table is not const.
struct stModeRow {
    int id;
    const char* className;
    ModeMaker make;   // null only while a test has taken it away
};

// Every number 1..71 but 63, in order.
stModeRow g_ModeTable[] = {
    {MODE_SAMPLE, "CEModeSample", MakeMode<CEModeSample>},
    {MODE_OUTLINE_MOUSE, "CEModeOutlineMouse", MakeMode<CEModeOutlineMouse>},
    {MODE_OUTLINE_DELETE, "CEModeOutlineDelete", MakeMode<CEModeOutlineDelete>},
    {MODE_OUTLINE_MODIFY, "CEModeOutlineModify", MakeMode<CEModeOutlineModify>},
    {MODE_TRI_CALC, "CEModeTriCalc", MakeMode<CEModeTriCalc>},
    {MODE_TRI_EDIT, "CEModeTriEdit", MakeMode<CEModeTriEdit>},
    {MODE_TRI_PARTIAL_CALC, "CEModeTriPartialCalc", MakeMode<CEModeTriPartialCalc>},
    {MODE_HOLE_SET, "CEModeHoleSet", MakeMode<CEModeHoleSet>},
    {MODE_HOLE_DEL, "CEModeHoleDel", MakeMode<CEModeHoleDel>},
    {MODE_CALC_CONTOUR, "CEModeCalcContour", MakeMode<CEModeCalcContour>},
    {MODE_RND_EDIT, "CEModeRndEdit", MakeMode<CEModeRndEdit>},
    {MODE_RND_MOUSE, "CEModeRndMouse", MakeMode<CEModeRndMouse>},
    {MODE_RND_2P, "CEModeRnd2p", MakeMode<CEModeRnd2p>},
    {MODE_RND_OFFSET, "CEModeRndOffset", MakeMode<CEModeRndOffset>},
    {MODE_RND_4P, "CEModeRnd4p", MakeMode<CEModeRnd4p>},
    {MODE_RND_PARALLEL, "CEModeRndParallel", MakeMode<CEModeRndParallel>},
    {MODE_RND_ON_OFF, "CEModeRndOnOff", MakeMode<CEModeRndOnOff>},
    {MODE_RND_MASS_CHANGE, "CEModeRndMassChange", MakeMode<CEModeRndMassChange>},
    {MODE_TRACE_RASTER, "CEModeTraceRaster", MakeMode<CEModeTraceRaster>},
    {MODE_RND_LIST, "CEModeRndList", MakeMode<CEModeRndList>},
    {MODE_QUICK_ODN, "CEModeQuickOdn", MakeMode<CEModeQuickOdn>},
    {MODE_VEC_CREATE, "CEModeVecCreate", MakeMode<CEModeVecCreate>},
    {MODE_MESH_SET, "CEModeMeshSet", MakeMode<CEModeMeshSet>},
    {MODE_MESH_AREA, "CEModeMeshArea", MakeMode<CEModeMeshArea>},
    {MODE_MESH_HEIGHT_EDIT, "CEModeMeshHeightEdit", MakeMode<CEModeMeshHeightEdit>},
    {MODE_IP_SET, "CEModeIPSet", MakeMode<CEModeIPSet>},
    {MODE_IP_INSERT, "CEModeIPInsert", MakeMode<CEModeIPInsert>},
    {MODE_IP_EDIT, "CEModeIPEdit", MakeMode<CEModeIPEdit>},
    {MODE_IP_DELETE, "CEModeIPDelete", MakeMode<CEModeIPDelete>},
    {MODE_RSN_EDIT, "CEModeRsnEdit", MakeMode<CEModeRsnEdit>},
    {MODE_RSN_SET, "CEModeRsnSet", MakeMode<CEModeRsnSet>},
    {MODE_RSN_DELETE, "CEModeRsnDelete", MakeMode<CEModeRsnDelete>},
    {MODE_CONT_USE, "CEModeContUse", MakeMode<CEModeContUse>},
    {MODE_CONT_INFO, "CEModeContInfo", MakeMode<CEModeContInfo>},
    {MODE_ALL_VIEW, "CEModeAllView", MakeMode<CEModeAllView>},
    {MODE_RECT_ZOOM, "CEModeRectZoom", MakeMode<CEModeRectZoom>},
    {MODE_RND_COLOR, "CEModeRndColor", MakeMode<CEModeRndColor>},
    {MODE_CONT_MAP, "CEModeContMap", MakeMode<CEModeContMap>},
    {MODE_BMP_POS_SET, "CEModeBmpPosSet", MakeMode<CEModeBmpPosSet>},
    {MODE_BACK_BMP_LIST, "CEModeBackBmpList", MakeMode<CEModeBackBmpList>},
    {MODE_DXF_POS_SET, "CEModeDxfPosSet", MakeMode<CEModeDxfPosSet>},
    {MODE_DXF_INFO, "CEModeDxfInfo", MakeMode<CEModeDxfInfo>},
    {MODE_TEXT_FLG, "CEModeTextFlg", MakeMode<CEModeTextFlg>},
    {MODE_WATER_SIMULATE, "CEModeWaterSimulate", MakeMode<CEModeWaterSimulate>},
    {MODE_VOL_CALC, "CEModeVolCalc", MakeMode<CEModeVolCalc>},
    {MODE_TOWER, "CEModeTower", MakeMode<CEModeTower>},
    {MODE_WATER_DIVIDE, "CEModeWaterDivide", MakeMode<CEModeWaterDivide>},
    {MODE_WATER_RUN, "CEModeWaterRun", MakeMode<CEModeWaterRun>},
    {MODE_BLOCK_SELECT, "CEModeBlockSelect", MakeMode<CEModeBlockSelect>},
    {MODE_BLOCK_DELETE, "CEModeBlockDelete", MakeMode<CEModeBlockDelete>},
    {MODE_VISIBLE_AREA_CALC, "CEModeVisibleAreaCalc", MakeMode<CEModeVisibleAreaCalc>},
    {MODE_TURN_TUNNEL, "CEModeTurnTunnel", MakeMode<CEModeTurnTunnel>},
    {MODE_MOVE_ROTATE, "CEModeMoveRotate", MakeMode<CEModeMoveRotate>},
    {MODE_LINE_NUMBER, "CEModeLineNumber", MakeMode<CEModeLineNumber>},
    {MODE_TRI_CROSS, "CEModeTriCross", MakeMode<CEModeTriCross>},
    {MODE_SIMA_OUT, "CEModeSimaOut", MakeMode<CEModeSimaOut>},
    {MODE_SUNMAP_OUT, "CEModeSunmapOut", MakeMode<CEModeSunmapOut>},
    {MODE_MAIN_COLOR_SET, "CEModeMainColorSet", MakeMode<CEModeMainColorSet>},
    {MODE_SETTING, "CEModeSetting", MakeMode<CEModeSetting>},
    {MODE_CROSS_ODN, "CEModeCrossOdn", MakeMode<CEModeCrossOdn>},
    {MODE_TRACE_MASTER, "CEModeTraceMaster", MakeMode<CEModeTraceMaster>},
    {MODE_SOLAR_PANEL, "CEModeSolarPanel", MakeMode<CEModeSolarPanel>},
    {MODE_FIX_ROTATION, "CEModeFixRotation", MakeMode<CEModeFixRotation>},
    {MODE_HMAP_LIST, "CEModeHmapList", MakeMode<CEModeHmapList>},
    {MODE_IP_BASE_P, "CEModeIpBaseP", MakeMode<CEModeIpBaseP>},
    {MODE_BREAK_LINE, "CEModeBreakLine", MakeMode<CEModeBreakLine>},
    {MODE_HMAP_LIST_HOSOU, "CEModeHmapList_hosou", MakeMode<CEModeHmapList_hosou>},
    {MODE_HMAP_LIST_SYUN, "CEModeHmapList_syun", MakeMode<CEModeHmapList_syun>},
    {MODE_HMAP_LIST_PMITUDO, "CEModeHmapList_pmitudo", MakeMode<CEModeHmapList_pmitudo>},
    {MODE_HABA_GYAKU, "CEModeHabaGyaku", MakeMode<CEModeHabaGyaku>},
};

// Finds the row by its id and not by its position, because the gap at 63 shifts the later rows: 62
// sits at index 61, but 64 at index 62. The result points into the table itself, so a write
// through it changes what later calls make. Null means that no row has this number.
stModeRow* Row(int id)
{
    // A linear search stops at the first match, so ids must stay unique: a second row with the
    // same number would never be reached.
    auto it = std::find_if(std::begin(g_ModeTable), std::end(g_ModeTable), [id](const stModeRow& r) { return r.id == id; });
    return it == std::end(g_ModeTable) ? nullptr : it;
}

} // namespace

// Compares the number with the list only. It does not look at the table, so the answer stays the
// same when a test has emptied the row.
bool IsHeatMapMode(int id)
{
    return std::find(std::begin(MODE_HEAT_MAPS), std::end(MODE_HEAT_MAPS), id) != std::end(MODE_HEAT_MAPS);
}

// Looks the maker up and calls it, which runs the constructor of the mode at once, with whatever
// that shows or repaints. The caller owns the result. The holder puts it into its list and deletes
// it after the mode has ended; the object is not activated here.
CEventModeBase* MakeModeObject(int id)
{
    const stModeRow* row = Row(id);
    // Both tests are needed: an unknown number has no row, and a row can have an empty maker. The
    // maker itself can still return null, since it allocates with nothrow new.
    return row && row->make ? row->make() : nullptr;
}

// Answers without constructing anything, so it can be asked without side effects. True means that
// a maker is present, not that an allocation will succeed.
bool IsModeAvailable(int id)
{
    const stModeRow* row = Row(id);
    return row && row->make;
}

// The name comes from a string literal in the row, so the pointer stays valid for the whole run
// and must not be freed. It is found even while the row has no maker, and it is never null.
const char* ModeClassName(int id)
{
    const stModeRow* row = Row(id);
    return row ? row->className : "";
}

// Swaps the maker of one row and hands back the previous one. To restore the row, pass the
// returned maker in a second call: the change is global and lasts until then. A null result is
// ambiguous, as it comes both from an unknown number and from a row that was already empty.
ModeMaker SetModeMakerForTesting(int id, ModeMaker make)
{
    stModeRow* row = Row(id);
    if (!row) return nullptr;
    const ModeMaker old = row->make;
    row->make = make;
    return old;
}
