#pragma once
// Every mode number of the main view and the factory that makes a mode object
// by number. The factory is one table of the numbers 1 to 71 (63 is unused):
// each row names its class and the function that makes it.
//
// How to add a mode: write the class (derived from CEventModeBase, its own
// header in modes/), include that header in ModeFactory.cpp and put
// MakeMode<CEModeXxx> into the row of its number. Nothing else changes: the
// holder, the frame's toggles and the tool windows find it through the table.

#include <new>

class CEventModeBase;

using ModeMaker = CEventModeBase* (*)();

constexpr int MODE_ID_FIRST = 1;
constexpr int MODE_ID_LAST = 71;

constexpr int MODE_SAMPLE = 1;                 // CEModeSample
constexpr int MODE_OUTLINE_MOUSE = 2;          // CEModeOutlineMouse
constexpr int MODE_OUTLINE_DELETE = 3;         // CEModeOutlineDelete
constexpr int MODE_OUTLINE_MODIFY = 4;         // CEModeOutlineModify
constexpr int MODE_TRI_CALC = 5;               // CEModeTriCalc, one-shot over the breakline mode
constexpr int MODE_TRI_EDIT = 6;               // CEModeTriEdit
constexpr int MODE_TRI_PARTIAL_CALC = 7;       // CEModeTriPartialCalc
constexpr int MODE_HOLE_SET = 8;               // CEModeHoleSet
constexpr int MODE_HOLE_DEL = 9;               // CEModeHoleDel
constexpr int MODE_CALC_CONTOUR = 10;          // CEModeCalcContour
constexpr int MODE_RND_EDIT = 11;              // CEModeRndEdit
constexpr int MODE_RND_MOUSE = 12;             // CEModeRndMouse
constexpr int MODE_RND_2P = 13;                // CEModeRnd2p
constexpr int MODE_RND_OFFSET = 14;            // CEModeRndOffset
constexpr int MODE_RND_4P = 15;                // CEModeRnd4p
constexpr int MODE_RND_PARALLEL = 16;          // CEModeRndParallel
constexpr int MODE_RND_ON_OFF = 17;            // CEModeRndOnOff
constexpr int MODE_RND_MASS_CHANGE = 18;       // CEModeRndMassChange
constexpr int MODE_TRACE_RASTER = 19;          // CEModeTraceRaster
constexpr int MODE_RND_LIST = 20;              // CEModeRndList
constexpr int MODE_QUICK_ODN = 21;             // CEModeQuickOdn
constexpr int MODE_VEC_CREATE = 22;            // CEModeVecCreate
constexpr int MODE_MESH_SET = 23;              // CEModeMeshSet
constexpr int MODE_MESH_AREA = 24;             // CEModeMeshArea
constexpr int MODE_MESH_HEIGHT_EDIT = 25;      // CEModeMeshHeightEdit
constexpr int MODE_IP_SET = 26;                // CEModeIPSet
constexpr int MODE_IP_INSERT = 27;             // CEModeIPInsert
constexpr int MODE_IP_EDIT = 28;               // CEModeIPEdit
constexpr int MODE_IP_DELETE = 29;             // CEModeIPDelete
constexpr int MODE_RSN_EDIT = 30;              // CEModeRsnEdit
constexpr int MODE_RSN_SET = 31;               // CEModeRsnSet
constexpr int MODE_RSN_DELETE = 32;            // CEModeRsnDelete
constexpr int MODE_CONT_USE = 33;              // CEModeContUse
constexpr int MODE_CONT_INFO = 34;             // CEModeContInfo
constexpr int MODE_ALL_VIEW = 35;              // CEModeAllView
constexpr int MODE_RECT_ZOOM = 36;             // CEModeRectZoom
constexpr int MODE_RND_COLOR = 37;             // CEModeRndColor
constexpr int MODE_CONT_MAP = 38;              // CEModeContMap
constexpr int MODE_BMP_POS_SET = 39;           // CEModeBmpPosSet
constexpr int MODE_BACK_BMP_LIST = 40;         // CEModeBackBmpList
constexpr int MODE_DXF_POS_SET = 41;           // CEModeDxfPosSet
constexpr int MODE_DXF_INFO = 42;              // CEModeDxfInfo
constexpr int MODE_TEXT_FLG = 43;              // CEModeTextFlg
constexpr int MODE_WATER_SIMULATE = 44;        // CEModeWaterSimulate
constexpr int MODE_VOL_CALC = 45;              // CEModeVolCalc
constexpr int MODE_TOWER = 46;                 // CEModeTower
constexpr int MODE_WATER_DIVIDE = 47;          // CEModeWaterDivide
constexpr int MODE_WATER_RUN = 48;             // CEModeWaterRun
constexpr int MODE_BLOCK_SELECT = 49;          // CEModeBlockSelect
constexpr int MODE_BLOCK_DELETE = 50;          // CEModeBlockDelete
constexpr int MODE_VISIBLE_AREA_CALC = 51;     // CEModeVisibleAreaCalc
constexpr int MODE_TURN_TUNNEL = 52;           // CEModeTurnTunnel
constexpr int MODE_MOVE_ROTATE = 53;           // CEModeMoveRotate
constexpr int MODE_LINE_NUMBER = 54;           // CEModeLineNumber
constexpr int MODE_TRI_CROSS = 55;             // CEModeTriCross
constexpr int MODE_SIMA_OUT = 56;              // CEModeSimaOut
constexpr int MODE_SUNMAP_OUT = 57;            // CEModeSunmapOut
constexpr int MODE_MAIN_COLOR_SET = 58;        // CEModeMainColorSet
constexpr int MODE_SETTING = 59;               // CEModeSetting
constexpr int MODE_CROSS_ODN = 60;             // CEModeCrossOdn
constexpr int MODE_TRACE_MASTER = 61;          // CEModeTraceMaster
constexpr int MODE_SOLAR_PANEL = 62;           // CEModeSolarPanel
constexpr int MODE_FIX_ROTATION = 64;          // CEModeFixRotation
constexpr int MODE_HMAP_LIST = 65;             // CEModeHmapList
constexpr int MODE_IP_BASE_P = 66;             // CEModeIpBaseP
constexpr int MODE_BREAK_LINE = 67;            // CEModeBreakLine
constexpr int MODE_HMAP_LIST_HOSOU = 68;       // CEModeHmapList_hosou
constexpr int MODE_HMAP_LIST_SYUN = 69;        // CEModeHmapList_syun
constexpr int MODE_HMAP_LIST_PMITUDO = 70;     // CEModeHmapList_pmitudo
constexpr int MODE_HABA_GYAKU = 71;            // CEModeHabaGyaku

// The heat-map modes: while one started by StartMode runs, the side bars other
// than the as-built bar cannot be chosen.
bool IsHeatMapMode(int id);

// A new object of mode id (nothing else happens); null for a number outside
// 1..71, for 63, for a row whose maker a test took away and when memory runs out.
CEventModeBase* MakeModeObject(int id);
// Whether the table has a maker for mode id.
bool IsModeAvailable(int id);
// The class name of mode id; "" for a number that names no mode.
const char* ModeClassName(int id);

// Makes a new T; the makers of the table.
template <typename T>
CEventModeBase* MakeMode()
{
    return new (std::nothrow) T;
}

// Tests put a class of their own into a row (null empties it); returns the
// maker that was there. Numbers outside the table are ignored.
ModeMaker SetModeMakerForTesting(int id, ModeMaker make);
