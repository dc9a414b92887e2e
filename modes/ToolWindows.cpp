/*
 * Ties each dialog id to the global pointer of its window and to a function that makes that
 * window. Lookup, creation and the test hook share one search of the table, so they agree on which
 * ids are known. Creation goes from the id to the row and its maker, then reads the row's pointer
 * back to learn whether a window came into being.
 */
#include "modes/ToolWindows.h"

#include "alignment/ReverseStakeDlg.h"
#include "background/AreaMapDlg.h"
#include "background/RasVecDlg.h"
#include "background/VecCreate.h"
#include "alignment/RouteWindows.h"
#include "contour/ContDlg.h"
#include "dxf/DxfPosSetDlg.h"
#include "exchange/SimaOutDlg.h"
#include "mesh/VolCalcDlg.h"
#include "points/MoveRotateDlg.h"
#include "points/RndList.h"
#include "points/LineEditDlg.h"
#include "sections/CrossOdnDlg.h"
#include "sections/QuickSectionWindow.h"
#include "sections/ShiftWindow.h"
#include "tin/BreakLineDlg.h"
#include "tools/FlowDlg.h"
#include "tools/SolarPanelDlg.h"
#include "tools/TextFlagDlg.h"
#include "tools/TowerDlg.h"
#include "tools/TunnelDlg.h"
#include "tools/WaterSimDlg.h"
#include "ui/AllViewDlg.h"

#include <algorithm>
#include <iterator>

// g_OudanDlg, g_ContourMapDlg and g_DxfoutHwnd have no row in the table below, so no dialog id
// leads to them through it.
CWnd* g_RasVecDlg = nullptr;
CWnd* g_RndListDlg = nullptr;
CWnd* g_QuickOdnDlg = nullptr;
CWnd* g_QodnParan2Dlg = nullptr;
CWnd* g_VecCreateDlg = nullptr;
CWnd* g_ContDlg = nullptr;
CWnd* g_TextFlagDlg = nullptr;
CWnd* g_WaterSimDlg = nullptr;
CWnd* g_TunnelDlg = nullptr;
CWnd* g_SolarPanelDlg = nullptr;
CWnd* g_MainPointList = nullptr;
CWnd* g_ReverseStakeDlg = nullptr;
CWnd* g_OdnSftDlg = nullptr;
CWnd* g_OudanDlg = nullptr;
CWnd* g_AllViewDlg = nullptr;
CWnd* g_ContourMapDlg = nullptr;
CWnd* g_MoveRotateDlg = nullptr;
CWnd* g_CrossOdnDlg = nullptr;
CWnd* g_BreakLineDlg = nullptr;
HWND g_DxfoutHwnd = nullptr;
CWnd* g_TowerDlg = nullptr;
CWnd* g_DxfPosSetDlg = nullptr;
CWnd* g_LineEditDlg = nullptr;
CWnd* g_VolCalcDlg = nullptr;
CWnd* g_FlowDlg = nullptr;
CWnd* g_SimaOutDlg = nullptr;
CWnd* g_SunmapOutDlg = nullptr;

namespace {

struct stToolWindow {
    int dialogId;
    // The address of the global, not its value, so a read through it sees the window of that
    // moment, or null once it is gone.
    CWnd** slot;
    ToolWindowMaker make;   // null only while a test has taken it away
};

// The makers can drop the result of new because the constructor stores the window in its slot. The
// lambdas capture nothing, which is what lets them convert to the plain function pointer
// ToolWindowMaker.
stToolWindow g_ToolWindows[] = {
    {DLG_RASTER_TRACE, &g_RasVecDlg, [](CWnd*) { new CRasVecdlg; }},
    {DLG_RND_LIST, &g_RndListDlg, [](CWnd*) { new CRndList; }},
    {DLG_QUICK_SECTION, &g_QuickOdnDlg, [](CWnd*) { new CQuickOdnDlg; }},
    {DLG_EXTRACTION_WIDTH, &g_QodnParan2Dlg, [](CWnd*) { new CQodnParan2; }},
    {DLG_VECTOR_CREATE, &g_VecCreateDlg, [](CWnd*) { new CVecCreate; }},
    {DLG_CONTOUR, &g_ContDlg, [](CWnd*) { new CContDlg; }},
    {DLG_TEXT_FLAG, &g_TextFlagDlg, [](CWnd*) { new CTextFlg; }},
    {DLG_WATER_SIM, &g_WaterSimDlg, [](CWnd*) { new CWaterSM; }},
    {DLG_TUNNEL, &g_TunnelDlg, [](CWnd*) { new CTunnelDlg; }},
    {DLG_SOLAR_PANEL, &g_SolarPanelDlg, [](CWnd*) { new CSolarPanel; }},
    {DLG_MAIN_POINT_LIST, &g_MainPointList, [](CWnd* parent) { new CIpList2(parent); }},
    {DLG_REVERSE_STAKE, &g_ReverseStakeDlg, [](CWnd*) { new CHaba_Gyaku; }},
    {DLG_SECTION_SHIFT, &g_OdnSftDlg, [](CWnd* parent) { new CODN_SFT(parent); }},
    {DLG_BREAK_LINE, &g_BreakLineDlg, [](CWnd* parent) { new CBreakLineDlg(parent); }},
    {DLG_LINE_EDIT, &g_LineEditDlg, [](CWnd* parent) { new CLineEditDlg(parent); }},
    {DLG_VOL_CALC, &g_VolCalcDlg, [](CWnd*) { new CVolCalc2; }},
    {DLG_MOVE_ROTATE, &g_MoveRotateDlg, [](CWnd*) { new CMoveRotate; }},
    {DLG_ALL_VIEW, &g_AllViewDlg, [](CWnd*) { new CAllViewDlg; }},
    {DLG_FLOW, &g_FlowDlg, [](CWnd*) { new CFlowDlg; }},
    {DLG_DXF_POS_SET, &g_DxfPosSetDlg, [](CWnd*) { new CDxfPosSet; }},
    {DLG_TOWER, &g_TowerDlg, [](CWnd*) { new CTowerDlg(1.0); }},
    {DLG_SIMA_OUT, &g_SimaOutDlg, [](CWnd*) { new CSimaOut; }},
    {DLG_SUNMAP_OUT, &g_SunmapOutDlg, [](CWnd*) { new CSunmapOut; }},
    {DLG_CROSS_ODN, &g_CrossOdnDlg, [](CWnd*) { new CCrossOdn; }},
    {DLG_AREA_MAP, &g_AreaMapDlg, [](CWnd*) { new CAreaMap; }},
};

// Returns the table's own row, not a copy, so a maker written through it stays in force for later
// calls. With a repeated id the first row wins.
stToolWindow* Find(int dialogId)
{
    auto it = std::find_if(std::begin(g_ToolWindows), std::end(g_ToolWindows),
                           [dialogId](const stToolWindow& w) { return w.dialogId == dialogId; });
    return it == std::end(g_ToolWindows) ? nullptr : it;
}

} // namespace

CWnd** ToolWindowSlot(int dialogId)
{
    stToolWindow* w = Find(dialogId);
    // Null means an unknown id; a known id whose window is closed gives a valid address that holds
    // null.
    return w ? w->slot : nullptr;
}

bool MakeToolWindow(int dialogId, CWnd* parent)
{
    stToolWindow* w = Find(dialogId);
    if (!w || !w->make) return false;
    w->make(parent);
    // The maker returns nothing, so success is read from the slot. The slot is not looked at
    // before the maker runs.
    return *w->slot != nullptr;
}

ToolWindowMaker SetToolWindowMakerForTesting(int dialogId, ToolWindowMaker make)
{
    stToolWindow* w = Find(dialogId);
    if (!w) return nullptr;
    const ToolWindowMaker old = w->make;
    w->make = make;
    // Passing this value back in restores the row. Null can mean an unknown id or a row whose
    // maker was already taken away.
    return old;
}
