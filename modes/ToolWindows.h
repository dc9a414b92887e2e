#pragma once
// The modeless tool windows that modes and frame commands open. Each keeps its
// one instance in a global pointer: its constructor sets it when it creates the
// window, its destruction clears it. The mode holder binds the addresses of
// these pointers, never the windows, so a window that went away is unbound at
// once. They are CWnd pointers so that the holder can bind any of them; a
// window's own code casts to its class.
//
// The frame makes a window through the table below by its dialog id. How to add
// one: write the class, and in ToolWindows.cpp give it a row with its maker (a
// function that news the class with the given parent).

#include "platform/afx/Afx.h"

extern CWnd* g_RasVecDlg;         // CRasVecdlg, 2089 raster tracing
extern CWnd* g_RndListDlg;        // CRndList, 2094 random-point list
extern CWnd* g_QuickOdnDlg;       // CQuickOdnDlg, 2081 quick section
extern CWnd* g_QodnParan2Dlg;     // CQodnParan2, 2540 extraction width
extern CWnd* g_VecCreateDlg;      // CVecCreate, 2116 vector creation
extern CWnd* g_ContDlg;           // CContDlg, 1995 contour parameters
extern CWnd* g_TextFlagDlg;       // CTextFlg, 2111 text flags
extern CWnd* g_WaterSimDlg;       // CWaterSM, 2120 water-level simulation
extern CWnd* g_TunnelDlg;         // CTunnelDlg, 2115 tunnel development
extern CWnd* g_SolarPanelDlg;     // CSolarPanel, 125 solar-panel layout
extern CWnd* g_MainPointList;     // CIpList2, 172 main-point list
extern CWnd* g_ReverseStakeDlg;   // CHaba_Gyaku, 174 reverse width stakes
extern CWnd* g_OdnSftDlg;         // CODN_SFT, 2066 cross-section shift
extern CWnd* g_OudanDlg;          // COudanDlg, 2062 cross sections
extern CWnd* g_AllViewDlg;        // CAllViewDlg, 112 overview
extern CWnd* g_ContourMapDlg;     // CContourMap, elevation colour map
extern CWnd* g_MoveRotateDlg;     // CMoveRotate, move and rotate
extern CWnd* g_CrossOdnDlg;       // CCrossOdn, cross-shaped section
extern CWnd* g_BreakLineDlg;      // CBreakLineDlg, 408 breaklines
extern HWND g_DxfoutHwnd;         // CDxfout, the 3D-DXF export dialog
extern CWnd* g_TowerDlg;          // CTowerDlg, 2112 tower window
extern CWnd* g_DxfPosSetDlg;      // CDxfPosSet, 2028 drawing placement by control points
extern CWnd* g_LineEditDlg;       // CLineEditDlg, 2046 white-line numbering
extern CWnd* g_VolCalcDlg;        // CVolCalc2, 2118 volume against a datum level
extern CWnd* g_FlowDlg;           // CFlowDlg, 2030 water-run settings
extern CWnd* g_SimaOutDlg;        // CSimaOut, 115 SIMA export
extern CWnd* g_SunmapOutDlg;      // CSunmapOut, 116 SUNMAP export

constexpr int DLG_RASTER_TRACE = 2089;
constexpr int DLG_RND_LIST = 2094;
constexpr int DLG_QUICK_SECTION = 2081;
constexpr int DLG_EXTRACTION_WIDTH = 2540;
constexpr int DLG_VECTOR_CREATE = 2116;
constexpr int DLG_CONTOUR = 1995;
constexpr int DLG_TEXT_FLAG = 2111;
constexpr int DLG_WATER_SIM = 2120;
constexpr int DLG_TUNNEL = 2115;
constexpr int DLG_SOLAR_PANEL = 125;
constexpr int DLG_MAIN_POINT_LIST = 172;
constexpr int DLG_REVERSE_STAKE = 174;
constexpr int DLG_SECTION_SHIFT = 2066;
constexpr int DLG_BREAK_LINE = 408;
constexpr int DLG_LINE_EDIT = 2046;
constexpr int DLG_VOL_CALC = 2118;
constexpr int DLG_ALL_VIEW = 112;
constexpr int DLG_FLOW = 2030;
constexpr int DLG_DXF_POS_SET = 2028;
constexpr int DLG_TOWER = 2112;
constexpr int DLG_SIMA_OUT = 115;
constexpr int DLG_SUNMAP_OUT = 116;
constexpr int DLG_CROSS_ODN = 2004;
constexpr int DLG_AREA_MAP = 1984;   // CAreaMap, visible-area maps (g_AreaMapDlg in background/AreaMapDlg.h)

// Creates the window (its constructor fills its global pointer); parent is the
// main frame.
using ToolWindowMaker = void (*)(CWnd* parent);

// The global pointer of the window with this dialog id; null for an id not in
// the table.
CWnd** ToolWindowSlot(int dialogId);
// Makes the window; true when its pointer holds a window afterwards.
bool MakeToolWindow(int dialogId, CWnd* parent);
// Tests put a window of their own into a row; returns the maker that was there.
ToolWindowMaker SetToolWindowMakerForTesting(int dialogId, ToolWindowMaker make);
