// The raster tracing window and mode 19; see RasVecDlg.h.

#include "background/RasVecDlg.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/StoreEdits.h"
#include "app/TerravaView.h"
#include "app/UndoHistory.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "background/BackImage.h"
#include "background/RasterTracer.h"
#include "background/TracePoints.h"
#include "background/VectorRecords.h"
#include "frame/TraceKeys.h"
#include "dxf/DxfLayers.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "points/MoveRotateDlg.h"
#include "platform/res/Resources.h"
#include "platform/user/UpDown.h"
#include "render/ViewHistory.h"
#include "render/ViewProjection.h"
#include "app/ViewRequests.h"
#include "ui/PointInputSettings.h"
#include "ui/TypedText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Runs the window in which a line of the main image is traced by clicks and turned into survey
// points, and the view mode that feeds it. Buttons and keys arm an action in g_EditOp; the mode
// hands a click to TraceRasterAtPoint, which locks the image bits, lets the shared tracer work and
// unlocks them again. The trace lies in slots 0 to lastIndex in ground coordinates, and lastIndex
// 0 means there is none. GeneratePoints turns it into points and, if wanted, vector records;
// UndoGeneration takes these back while the data are as it left them. The window deletes itself
// once it is destroyed.
double g_TraceElevation = 0.0;
// Its meaning follows the slope option: with none it repeats the elevation, with the difference
// option it is added to the elevation, and with the end option it is the end elevation itself.
double g_TraceEndValue = 0.0;
double g_TracePointInterval = 10.0;
double g_TraceZStep = 1.0;
int32_t g_TraceMakesVectors = 0;

namespace {

constexpr int IDC_START = 1164, IDC_ADD = 1165, IDC_CUT = 1178;
constexpr int IDC_ELEVATION = 1742, IDC_INTERVAL = 1746, IDC_GENERATE = 1741, IDC_UNDO = 1739;
constexpr int IDC_BROWSE = 1752, IDC_STEP_LABEL = 1478, IDC_STEP = 1744;
// The message map takes these two as one range for OnSwitch, from the lower number to the higher,
// so they must stay neighbours in this order.
constexpr int IDC_DETAILS = 1152, IDC_SLOPE = 1153;
constexpr int IDC_SLOPE_GROUP = 1474, IDC_SLOPE_DIFF = 1155, IDC_SLOPE_END = 1156, IDC_END_VALUE = 1743;
constexpr int IDC_STATUS = 1710, IDC_CHANGE_POINTS = 1730, IDC_JUDGE = 1335, IDC_FINE = 1740;
constexpr int IDC_CONTINUOUS = 1151, IDC_SENSITIVITY = 1778, IDC_SENSITIVITY_TEXT = 1969, IDC_PAPER = 1037;
// IDC_SHOW_BOTH is the lowest and IDC_SHOW_NONE the highest number; the message map range and
// CheckRadioButton both run from the one to the other.
constexpr int IDC_SHOW_NONE = 1625, IDC_SHOW_NAME = 1624, IDC_SHOW_Z = 1622, IDC_SHOW_BOTH = 1620;
constexpr int IDC_VALID = 1274, IDC_INVALID = 1273, IDC_NAME = 1437;
constexpr int IDC_VECTOR_GROUP = 1711, IDC_MAKE_VECTORS = 1146, IDC_LAYER = 1362;
constexpr int IDC_SAVE_2D = 1650, IDC_SAVE_3D = 1651, IDC_COLOUR = 1205, IDC_SAVE = 1457;

// Controls of the details panel: LayOut shows them while the details button is pressed and hides
// them otherwise. A control added to that panel must be listed here too.
constexpr int DETAIL_IDS[] = {1710, 1730, 1335, 1740, 1151, 1778, 1969, 1037, 1473, 1625, 1624, 1622, 1620,
                              1274, 1273, 1437, 1711, 1146, 1362, 1650, 1651, 1205, 1457,
                              2170, 2171, 2172, 2173, 2174, 2175};
constexpr int SLOPE_IDS[] = {IDC_SLOPE_GROUP, IDC_SLOPE_DIFF, IDC_SLOPE_END, IDC_END_VALUE};
// The index in this table is the value OnPlot stores in m_Plot and GeneratePoints hands to
// AppendTracePoints, so the order carries meaning: 0 nothing, 1 name, 2 height, 3 both.
constexpr int PLOT_IDS[] = {IDC_SHOW_NONE, IDC_SHOW_NAME, IDC_SHOW_Z, IDC_SHOW_BOTH};

// Slider position and tracer threshold add up to this number. The slider runs from 0 to 100, so
// the threshold runs from 102 down to 2; position 70 gives threshold 32.
constexpr int SENSITIVITY_BASE = 102;
constexpr int BOTTOM_MARGIN_DU = 10;
constexpr double PI = 3.14159265358979323846;
// Half the size of a trace mark in pixels: the marks are 8 pixels across.
constexpr int MARK = 4;
// A squared distance in pixels, which spares the square root: 400 is a radius of 20 pixels.
constexpr int CUT_PICK_RADIUS2 = 400;

constexpr const char* NO_LINE = "線が見つかりません";
constexpr const char* TRACING = "ベクトル検出中・・・";
constexpr const char* ASK_DIRECTION = "方向を指示してください";
constexpr const char* GENERATE_STEP_NAME = "点発生";
constexpr UINT IDS_NO_3D_POSITION = 5783;   // "立体表示中は座標を決定できません。"

// The renderer's colours of the two bit values of a one-bit image (display
// palette entries 80 and 240).
constexpr COLORREF MONO_ZERO = RGB(80, 80, 80), MONO_ONE = RGB(240, 240, 240);

RasterTracer& Tracer() { return g_RasterTracer; }

// Empties the trace and the start found for it. A direction of -1 means that no start is waiting:
// DrawRasterTrace then draws no start mark, and a direction click traces nothing.
void ClearTraceState()
{
    RasterTracer& t = Tracer();
    t.ClearTrace();
    t.direction = -1;
    t.junction = 0;
}

} // namespace

// Gives null when no window is open or when the pointer holds a window of another class, so
// callers test the result before use.
CRasVecdlg* RasterTraceWindow()
{
    return dynamic_cast<CRasVecdlg*>(g_RasVecDlg);
}

// ---- Window ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRasVecdlg, CDialogEx)
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDOWN()
    ON_WM_ACTIVATE()
    ON_WM_HSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_CONTROL_RANGE(BN_CLICKED, IDC_START, IDC_START, OnArm)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_ADD, IDC_ADD, OnArm)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_CUT, IDC_CUT, OnArm)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_ELEVATION, IDC_ELEVATION, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_INTERVAL, IDC_INTERVAL, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_STEP, IDC_STEP, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_END_VALUE, IDC_END_VALUE, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_JUDGE, IDC_JUDGE, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_NAME, IDC_NAME, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_LAYER, IDC_LAYER, OnEditLeft)
    ON_STN_CLICKED(IDC_STEP_LABEL, OnStepLabel)
    ON_CONTROL(STN_DBLCLK, IDC_STEP_LABEL, OnStepLabel)
    ON_BN_CLICKED(IDC_GENERATE, GeneratePoints)
    ON_BN_CLICKED(IDC_UNDO, UndoGeneration)
    ON_BN_CLICKED(IDC_SAVE, OnSave)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_DETAILS, IDC_SLOPE, OnSwitch)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_CONTINUOUS, IDC_CONTINUOUS, OnSwitch)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_CHANGE_POINTS, IDC_CHANGE_POINTS, OnSwitch)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_FINE, IDC_FINE, OnSwitch)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_MAKE_VECTORS, IDC_MAKE_VECTORS, OnSwitch)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SLOPE_DIFF, IDC_SLOPE_END, OnSlope)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SHOW_BOTH, IDC_SHOW_NONE, OnPlot)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_INVALID, IDC_VALID, OnValid)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SAVE_2D, IDC_SAVE_3D, OnSaveKind)
    ON_CBN_SELCHANGE(IDC_COLOUR, OnColourChosen)
    ON_NOTIFY(UDN_DELTAPOS, IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CRasVecdlg::CRasVecdlg() : CDialogEx(IDD)
{
    // Must come before Create, because OnInitDialog runs inside that call and fills the elevation
    // fields from these values.
    g_TraceElevation = g_TraceEndValue = g_TraceElevationSaved;
    Create(IDD, nullptr);
}

// The pointer is cleared only when it still names this window, so that a window that has taken its
// place stays registered.
CRasVecdlg::~CRasVecdlg()
{
    if (g_RasVecDlg == this) g_RasVecDlg = nullptr;
}

void CRasVecdlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_ELEVATION, m_Elevation);
    DDX_Control(dx, IDC_INTERVAL, m_Interval);
    DDX_Control(dx, IDC_STEP, m_ZStep);
    DDX_Control(dx, IDC_END_VALUE, m_EndValue);
    DDX_Control(dx, IDC_LAYER, m_Layer);
    DDX_Control(dx, IDC_COLOUR, m_Colours);
    DDX_Control(dx, IDC_SENSITIVITY, m_Sensitivity);
}

BOOL CRasVecdlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the number fields, the colour list and the
    // slider to their members; none of them can be used before it.
    CDialogEx::OnInitDialog();
    // One tracing window at a time. The earlier one goes first because its PostNcDestroy clears
    // the trace, the key handler and the mode, which would otherwise undo what is set up below.
    if (g_RasVecDlg && g_RasVecDlg != this && IsWindow(g_RasVecDlg->GetSafeHwnd())) g_RasVecDlg->DestroyWindow();
    g_RasVecDlg = this;

    ClearTraceState();
    // Fine tracing starts switched on, and with it a start click asks for a direction before
    // anything is traced.
    m_Fine = 1;
    CheckDlgButton(IDC_FINE, BST_CHECKED);
    CheckRadioButton(IDC_SHOW_BOTH, IDC_SHOW_NONE, IDC_SHOW_NONE);
    CheckRadioButton(IDC_INVALID, IDC_VALID, IDC_VALID);

    CopyTracePointName(m_Name, g_NewPointName);
    SetDlgItemText(IDC_NAME, m_Name);

    const auto setup = [](CNumSpinEdit& e, int digits, double lo, double hi, double step) {
        e.m_nDigits = digits;
        e.m_nTrimZeros = 0;
        e.m_dMin = lo;
        e.m_dMax = hi;
        e.m_dStep = step;
    };
    setup(m_Elevation, 3, -1e6, 1e6, 1.0);
    setup(m_EndValue, 3, -1e6, 1e6, 1.0);
    setup(m_Interval, 3, 0.001, 1e6, 1.0);
    setup(m_ZStep, 1, 1.0, 1e6, 1.0);
    setup(m_Layer, 0, 0, 2147483647.0, 1.0);
    m_Elevation.SetValue(g_TraceElevation);
    // The end value starts equal to the elevation and stays read-only until OnSlope chooses a
    // slope option.
    m_EndValue.SetValue(g_TraceElevation);
    m_EndValue.SetReadOnly(TRUE);
    m_Interval.SetValue(g_TracePointInterval);
    m_ZStep.SetValue(g_TraceZStep);
    char text[64];
    std::snprintf(text, sizeof text, "標高増減値 %3.1f", g_TraceZStep);
    SetDlgItemText(IDC_STEP_LABEL, text);
    m_Layer.SetValue(g_TraceVectorLayer);
    CheckDlgButton(IDC_MAKE_VECTORS, g_TraceMakesVectors ? BST_CHECKED : BST_UNCHECKED);
    // Any other stored value becomes 0, so that the flag agrees with the one radio button checked
    // below.
    if (g_VectorSave3D != 1) g_VectorSave3D = 0;
    CheckRadioButton(IDC_SAVE_2D, IDC_SAVE_3D, g_VectorSave3D == 1 ? IDC_SAVE_3D : IDC_SAVE_2D);
    m_Colours.FillColorsSelect(std::clamp(g_TraceVectorColour, 0, 15));

    m_Sensitivity.SetRange(0, 100);
    m_Sensitivity.SetPos(SENSITIVITY_BASE - Tracer().threshold);
    std::snprintf(text, sizeof text, " %d", SENSITIVITY_BASE - Tracer().threshold);
    SetDlgItemText(IDC_SENSITIVITY_TEXT, text);
    std::snprintf(text, sizeof text, " %2.0f", m_JudgeAngle);
    SetDlgItemText(IDC_JUDGE, text);

    // The line colour: the minority bit of a one-bit image, else everything
    // unlike the paper, the colour of the first stored pixel.
    RasterTracer& t = Tracer();
    if (g_MainImage.is1Bit) {
        t.lineBit = IsMonoImageMostlySet(g_MainImage) ? 0 : 1;
    } else if (UsableImageHandle(g_MainImageBits)) {
        if (const auto* bits = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits))) {
            uint32_t rgb = 0;
            // An 8-bit pixel is an index into the palette. Otherwise the bytes lie in the order
            // blue, green, red: 0x10, 0x20, 0x30 become 0x302010.
            if (g_MainImage.is8Bit) rgb = g_MainImagePalette[bits[0]];
            else rgb = (uint32_t(bits[2]) << 16) | (uint32_t(bits[1]) << 8) | bits[0];
            t.paperRed = (rgb >> 16) & 0xFF;
            t.paperGreen = (rgb >> 8) & 0xFF;
            t.paperBlue = rgb & 0xFF;
            GlobalUnlock(g_MainImageBits);
        }
    }
    ResetVectorGeorefWhenEmpty();
    // The handler keeps no pointer to this window but looks it up at each key, so a key that comes
    // when no window is registered does nothing.
    SetTraceKeyHandler([](char key) {
        if (CRasVecdlg* dlg = RasterTraceWindow()) dlg->OnTraceKey(static_cast<unsigned char>(key));
    });
    m_Swatch.Take(this, {IDC_PAPER});
    // LayOut returns at once until this is set, so it has to stand before the first call.
    m_Ready = true;
    LayOut();
    UpdateControls();
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

// The window was made with Create and is modeless, so it must be destroyed; the base version would
// call EndDialog, which only hides such a window.
void CRasVecdlg::OnCancel()
{
    DestroyWindow();
}

void CRasVecdlg::OnClose()
{
    OnCancel();
}

void CRasVecdlg::PostNcDestroy()
{
    // Closing drops the trace and the armed action.
    ClearTraceState();
    // The armed action is dropped only when this bit is set; any other value in g_EditOp stays as
    // it is.
    if (g_EditOp & 0x800) g_EditOp = 0;
    // From here RasterTraceWindow no longer finds this window, so a click, a key or a redraw
    // during the calls below cannot reach an object whose window is already gone.
    if (g_RasVecDlg == this) g_RasVecDlg = nullptr;
    SetTraceKeyHandler(nullptr);
    OfferVectorSave(nullptr, false);
    // The mode goes with the window, since without it clicks would lead nowhere. The holder may be
    // missing, or another mode may have taken over already.
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_TRACE_RASTER))
        modes->RemoveMode(MODE_TRACE_RASTER);
    RedrawMainViewFull();
    // The object must have been made with new. No member may be touched after this line.
    delete this;
}

// Sorts key presses before the dialog uses them: Enter and Escape first, then keys that belong to
// the focused field, then the trace keys, and last the arrows for the view. The order matters,
// because a test moved up would take keys away from the fields.
BOOL CRasVecdlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        m_Enter = false;
        const UINT key = static_cast<UINT>(msg->wParam);
        if (key == VK_RETURN) {
            m_Enter = true;
            // Enter is turned into Tab: the field loses the focus, so OnEditLeft takes its value,
            // and no default button is pressed.
            msg->wParam = VK_TAB;
            return CDialogEx::PreTranslateMessage(msg);
        }
        if (key == VK_ESCAPE) {
            m_Escape = true;   // the field left keeps its value; then the window closes
            return CDialogEx::PreTranslateMessage(msg);
        }
        CWnd* focus = GetFocus();
        // Stays 0 when the focus is outside this window or on a window that is not its direct
        // child; none of the ids below is 0.
        const int focusId = focus && focus->GetParent() == this ? focus->GetDlgCtrlID() : 0;
        // While one of these has the focus, keys such as Home, Delete or Ctrl+C keep their usual
        // meaning for editing and do not change the trace.
        for (const int id : {IDC_JUDGE, IDC_NAME, IDC_ELEVATION, IDC_END_VALUE, IDC_STEP, IDC_INTERVAL, IDC_LAYER,
                             IDC_SENSITIVITY})
            if (focusId == id) return CDialogEx::PreTranslateMessage(msg);
        if (GetKeyState(VK_CONTROL) < 0) {
            // Ctrl with Z, X, C or V stands for Home, End, Delete or Insert. Ctrl+Z thus arms the
            // start or the adding of a line, and Ctrl+C drops the last trace point.
            const UINT mapped = key == 'Z' ? VK_HOME : key == 'X' ? VK_END : key == 'C' ? VK_DELETE
                              : key == 'V' ? VK_INSERT : 0;
            if (mapped) {
                OnTraceKey(mapped);
                return TRUE;
            }
        }
        if (key == VK_HOME || key == VK_END || key == VK_DELETE || key == VK_INSERT) {
            OnTraceKey(key);
            return TRUE;
        }
        // The dialog would use the arrows to move between its controls, so they are posted to the
        // main view instead.
        if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && g_MainView) {
            g_MainView->PostMessage(WM_KEYDOWN, key, msg->lParam);
            return TRUE;
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CRasVecdlg::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialogEx::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE) return;
    // When another mode has taken the view meanwhile, coming back to this window starts the trace
    // mode again. If the mode is still there nothing is done, which spares a full redraw at each
    // activation.
    CEventModeParent* modes = MainModeHolder();
    if (!modes || modes->HasMode(MODE_TRACE_RASTER)) return;
    RestartModeOnFocus(MODE_TRACE_RASTER, nullptr);
    RedrawMainViewFull();
}

void CRasVecdlg::SetStatus(const char* text)
{
    if (!GetSafeHwnd()) return;
    SetDlgItemText(IDC_STATUS, text);
    // Tracing runs in this same thread and would hold back painting until it ends, so the text is
    // painted at once.
    if (CWnd* w = GetDlgItem(IDC_STATUS)) w->UpdateWindow();
}

// The number shown is lastIndex, which counts the steps and not the points: slots 0 to 4 show 4.
void CRasVecdlg::ShowFoundCount()
{
    char text[48];
    std::snprintf(text, sizeof text, "%5d ベクトル検出", Tracer().lastIndex);
    SetStatus(text);
}

// ---- Arming ----------------------------------------------------------------------------------

void CRasVecdlg::OnArm(UINT id)
{
    Arm(static_cast<int>(id), IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED);
}

// Sets what the next click in the view does and keeps the three buttons exclusive. Arming the
// start drops a trace that exists. Adding and cutting need a trace; without one the button springs
// back and nothing is armed.
void CRasVecdlg::Arm(int id, bool on)
{
    RasterTracer& t = Tracer();
    for (const int other : {IDC_START, IDC_ADD, IDC_CUT})
        CheckDlgButton(other, other == id && on ? BST_CHECKED : BST_UNCHECKED);
    m_Browse = 0;
    if (!on) {
        SetStatus("");
        g_EditOp = 0;
        return;
    }
    if (id == IDC_START) {
        SetStatus("ベクトル検出開始位置を指定");
        t.direction = -1;
        // Clearing slot 1 as well keeps the Insert key from bringing back points of the dropped
        // trace, since it takes a slot with a zero coordinate as empty.
        t.traceX[0] = t.traceY[0] = t.traceX[1] = t.traceY[1] = 0;
        g_EditOp = TRACE_OP_START;
        if (t.lastIndex > 0) {
            t.lastIndex = 0;
            RedrawMainViewFull();
        }
    } else if (t.lastIndex > 0) {
        SetStatus(id == IDC_ADD ? "追加ベクトル検出位置を指定" : "ベクトル切断位置を指定");
        t.direction = -1;
        g_EditOp = id == IDC_ADD ? TRACE_OP_ADD : TRACE_OP_CUT;
    } else {
        CheckDlgButton(id, BST_UNCHECKED);
        SetStatus("");
        g_EditOp = 0;
    }
    UpdateControls();
}

// ---- The click ----------------------------------------------------------------------------------

bool CRasVecdlg::LoadTracer()
{
    // On true the image bits stay locked and the caller must call UnloadTracer, as the pointer
    // holds only for that time. On false nothing is left locked.
    if (!g_MainImage.source || !UsableImageHandle(g_MainImageBits)) return false;
    RasterTracer& t = Tracer();
    t.bits = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
    if (!t.bits) return false;
    t.width = g_MainImage.width;
    t.height = g_MainImage.height;
    t.bitsPerPixel = g_MainImage.is1Bit ? 1 : g_MainImage.is8Bit ? 8 : 32;
    t.stride = ImageStride(t.width, t.bitsPerPixel);
    t.palette = g_MainImagePalette;
    const stBackImage& r = g_MainImage;
    // Element 0 of a corner is the northing, so the tracer's first ground coordinate, and with it
    // traceX, is a northing. Code that works in the view's order has to swap the two.
    t.SetCorners(r.cornerNW[0], r.cornerNW[1], r.cornerNE[0], r.cornerNE[1], r.cornerSW[0], r.cornerSW[1],
                 r.cornerSE[0], r.cornerSE[1]);
    return true;
}

void CRasVecdlg::UnloadTracer()
{
    // The bits pointer also tells whether a lock is held; clearing it afterwards makes a second
    // call do nothing.
    if (Tracer().bits) GlobalUnlock(g_MainImageBits);
    Tracer().bits = nullptr;
}

// Closes a tracing step: with a trace it marks the end, shows the count and redraws; without one
// it clears the status text.
void CRasVecdlg::ResultStatus()
{
    RasterTracer& t = Tracer();
    if (t.lastIndex > 0) {
        // A zero slot behind the last point ends the trace for the Insert key, which could
        // otherwise take up points of an earlier, longer trace. With lastIndex 40, slot 41 is
        // cleared; a full array has no such slot.
        if (t.lastIndex + 1 < TRACE_SLOTS) t.traceX[t.lastIndex + 1] = t.traceY[t.lastIndex + 1] = 0;
        t.direction = -1;
        ShowFoundCount();
        RedrawMainViewFull();
    } else {
        SetStatus("");
    }
}

// In plan view the tracer looks for the point nearest to the ground position. In the 3D view the
// trace points are projected at the trace elevation instead, the one nearest to the click on the
// screen is chosen, and its own coordinates are passed on. A negative result means that nothing
// was cut.
int CRasVecdlg::CutTraceAtClick(double first, double second, CPoint screen)
{
    RasterTracer& t = Tracer();
    if (!g_View3D) return t.CutAtNearest(first, second);
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    int32_t nearest = -1;
    int64_t best = CUT_PICK_RADIUS2;
    for (int32_t i = 0; i <= t.lastIndex; ++i) {
        // The projection takes easting, northing and height, so the two trace coordinates change
        // places.
        const double world[3] = {t.traceY[i], t.traceX[i], g_TraceElevation};
        POINT p{};
        if (ProjectPoint(&g_ViewProj, world, &p) != 0) continue;
        const int64_t dx = p.x - screen.x, dy = p.y - screen.y;
        // A point exactly on the radius is not taken: 12 and 16 pixels away give 144 + 256 = 400,
        // which is not below 400. Of two equally near points the earlier one stays.
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = i;
        }
    }
    if (nearest < 0) return -1;
    return t.CutAtNearest(t.traceX[nearest], t.traceY[nearest]);
}

// Carries out the armed action at a click. X and Y are in the view's order, while the tracer takes
// the northing first, hence the swapped arguments below. Once LoadTracer has succeeded, each way
// out must pass UnloadTracer.
void CRasVecdlg::TraceRasterAtPoint(double X, double Y, CPoint screen)
{
    // A click ends the link to the trace of the last generation, so a later undo removes its
    // points but does not put that old trace back.
    m_GeneratedTrace = 0;
    if (!LoadTracer()) return;
    RasterTracer& t = Tracer();
    double u = 0, v = 0;
    t.MapFromGround(Y, X, &u, &v);
    // u and v are fractions of the image size: u = 0.25 in an image 800 pixels wide is column 200.
    const auto column = static_cast<int32_t>(u * t.width), row = static_cast<int32_t>(v * t.height);
    const int32_t op = g_EditOp;
    // Cutting stays possible in the 3D view because CutTraceAtClick works from the screen
    // position; the other actions need a ground position. The image is unlocked before the message
    // box opens, and the action stays armed.
    if (g_View3D && (op == TRACE_OP_START || op == TRACE_OP_DIRECTION || op == TRACE_OP_ADD)) {
        UnloadTracer();
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_3D_POSITION), MB_OK | MB_ICONERROR);
        return;
    }
    const bool fine = m_Fine != 0;
    if (op == TRACE_OP_START) {
        // The search also sets direction and junction in the tracer. When no line is found the
        // start stays armed, so the next click tries again elsewhere.
        const int32_t found = t.FindStartDirection(column, row);
        if (found < 0 || t.direction < 0) {
            SetStatus(NO_LINE);
        } else {
            t.lastIndex = 0;
            // A junction at the start, or fine tracing, leaves the way to follow open, and a
            // second click must choose it. Otherwise the line is traced at once.
            if (t.junction >= 0 || fine) {
                SetStatus(ASK_DIRECTION);
                g_EditOp = TRACE_OP_DIRECTION;
                RedrawMainViewFull();
            } else {
                SetStatus(TRACING);
                t.TraceFromStart(fine);
                g_EditOp = 0;
                ResultStatus();
                CheckDlgButton(IDC_START, BST_UNCHECKED);
            }
        }
    } else if (op == TRACE_OP_DIRECTION) {
        if (t.direction >= 0) {
            SetStatus(TRACING);
            // The angle from the start pixel to the click, with 128 for a half turn: a click
            // towards higher columns gives 0, towards higher rows 64, towards lower columns 128. A
            // click on the start pixel itself has no angle and counts as 0.
            t.direction = (column == t.currentX && row == t.currentY)
                              ? 0
                              : static_cast<int32_t>(std::atan2(double(row - t.currentY), double(column - t.currentX)) *
                                                     128.0 / PI);
            t.TraceFromStart(fine);
            g_EditOp = 0;
        }
        CheckDlgButton(IDC_START, BST_UNCHECKED);
        ResultStatus();
    } else if (op == TRACE_OP_ADD) {
        // The trace is turned to suit the click before the tracer goes on from it, so this call
        // must come first.
        t.OrientTowards(Y, X);
        if (t.lastIndex > 0) {
            SetStatus(TRACING);
            t.TraceFromPoint(column, row, fine);
            ResultStatus();
        } else {
            SetStatus("");
        }
        // In continuous work the action stays armed for the next click; otherwise one click uses
        // it up.
        if (!m_Continuous) {
            g_EditOp = 0;
            CheckDlgButton(IDC_ADD, BST_UNCHECKED);
        }
    } else if (op == TRACE_OP_CUT) {
        if (CutTraceAtClick(Y, X, screen) < 0) {
            SetStatus("");
        } else {
            ShowFoundCount();
            RedrawMainViewFull();
        }
        // Even in continuous work the cutting ends once no trace is left to cut.
        if (!(m_Continuous && t.lastIndex > 0)) {
            g_EditOp = 0;
            CheckDlgButton(IDC_CUT, BST_UNCHECKED);
        }
    }
    UnloadTracer();
    UpdateControls();
}

// ---- Keys -----------------------------------------------------------------------------------------

void CRasVecdlg::CentreOn(int32_t index)
{
    const RasterTracer& t = Tracer();
    // The trace holds the northing first, so traceX becomes the view's Y centre.
    g_ViewCenterY = t.traceX[index];
    g_ViewCenterX = t.traceY[index];
    g_ViewHistoryRestoring = 1;
    RedrawMainViewFull();
}

// Home arms the start, or the adding once a trace exists; End arms the cutting; Delete takes the
// last point off and Insert puts it back. Keys from this window, from the view mode and from the
// trace key handler all end up here.
void CRasVecdlg::OnTraceKey(UINT key)
{
    RasterTracer& t = Tracer();
    // Moving the pointer one pixel and back makes the system ask for the cursor again, so the
    // shape for the newly armed action appears before the user moves the mouse.
    const auto nudgeCursor = [] {
        POINT p{};
        if (!GetCursorPos(&p)) return;
        SetCursorPos(p.x + 1, p.y);
        SetCursorPos(p.x, p.y);
    };
    // Stands before the test for an empty trace, because Insert can bring back a trace that Delete
    // has shortened to nothing.
    if (key == VK_INSERT) {
        const int32_t next = t.lastIndex + 1;
        // Delete lowers lastIndex but leaves the coordinates in their slot. From 12 it goes to 11,
        // slot 12 keeps its point, and Insert returns to 12. A zero coordinate ends this, as do
        // generated points that can still be undone.
        if (next < TRACE_SLOTS && t.traceX[next] != 0 && t.traceY[next] != 0 && m_PointsMade == 0) {
            ++t.lastIndex;
            ShowFoundCount();
            UpdateControls();
            if (m_Continuous) {
                m_Browse = t.lastIndex;
                CentreOn(t.lastIndex);
            }
            RedrawMainViewFull();
        }
        return;
    }
    if (t.lastIndex < 1) {
        if (key == VK_HOME) {
            const bool on = IsDlgButtonChecked(IDC_START) != BST_CHECKED;
            CheckDlgButton(IDC_START, on ? BST_CHECKED : BST_UNCHECKED);
            Arm(IDC_START, on);
        }
        return;
    }
    if (key == VK_DELETE) {
        --t.lastIndex;
        ShowFoundCount();
        UpdateControls();
        if (m_Continuous) {
            // Browsing goes on from the new end of the trace, which is also brought to the middle
            // of the view.
            m_Browse = t.lastIndex;
            CentreOn(t.lastIndex);
        }
        RedrawMainViewFull();
    } else if (key == VK_HOME || key == VK_END) {
        const int id = key == VK_HOME ? IDC_ADD : IDC_CUT;
        const bool on = IsDlgButtonChecked(id) != BST_CHECKED;
        // A key does not toggle the button as a click would, so its check mark is set here before
        // arming.
        CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
        Arm(id, on);
        nudgeCursor();
    }
}

void CRasVecdlg::OnBrowse(NMHDR* hdr, LRESULT* result)
{
    *result = 1;   // the control keeps no position of its own
    const auto* ud = reinterpret_cast<const NMUPDOWN*>(hdr);
    const int32_t last = Tracer().lastIndex;
    if (ud->iDelta == 0) return;
    // Steps through the trace in a ring: with last = 5, one step up from 5 leads to 0 and one step
    // down from 0 leads to 5.
    m_Browse += ud->iDelta > 0 ? 1 : -1;
    if (m_Browse < 0) m_Browse = last;
    else if (m_Browse > last) m_Browse = 0;
    if (last > 0) CentreOn(m_Browse);
}

// ---- Fields -----------------------------------------------------------------------------------

void CRasVecdlg::HideStepEdit()
{
    // The step is shown as a label that gives way to an edit field when clicked (OnStepLabel).
    // This puts the label back and does nothing when the field is already hidden.
    if (CWnd* e = GetDlgItem(IDC_STEP); e && e->IsWindowVisible()) {
        e->ShowWindow(SW_HIDE);
        if (CWnd* l = GetDlgItem(IDC_STEP_LABEL)) l->ShowWindow(SW_SHOW);
    }
}

void CRasVecdlg::OnStepLabel()
{
    if (CWnd* l = GetDlgItem(IDC_STEP_LABEL)) l->ShowWindow(SW_HIDE);
    if (CWnd* e = GetDlgItem(IDC_STEP)) {
        e->ShowWindow(SW_SHOW);
        e->SetFocus();
    }
}

void CRasVecdlg::OnLButtonDown(UINT flags, CPoint point)
{
    CDialogEx::OnLButtonDown(flags, point);
    // A click on the bare window does not take the focus from the field, so the field is put away
    // here.
    HideStepEdit();
}

// Takes over a field's value when it loses the focus, and also after a wheel turn over it. Numbers
// are first brought within the limits set in OnInitDialog.
void CRasVecdlg::OnEditLeft(UINT id)
{
    const bool escaped = m_Escape;
    char text[64];
    switch (id) {
    case IDC_ELEVATION:
        m_Elevation.ApplyLimits();
        // The saved copy is what the constructor of the next tracing window starts from.
        g_TraceElevation = g_TraceElevationSaved = m_Elevation.GetValue();
        // Without a slope option the line is level, so the end value follows the elevation.
        if (m_SlopeOption == 0) {
            g_TraceEndValue = g_TraceElevation;
            SetDlgItemNumber(this, IDC_END_VALUE, "%.3f", g_TraceEndValue);
        }
        break;
    case IDC_INTERVAL:
        m_Interval.ApplyLimits();
        g_TracePointInterval = m_Interval.GetValue();
        break;
    case IDC_END_VALUE:
        m_EndValue.ApplyLimits();
        g_TraceEndValue = m_EndValue.GetValue();
        break;
    case IDC_LAYER:
        m_Layer.ApplyLimits();
        g_TraceVectorLayer = static_cast<int32_t>(m_Layer.GetValue());
        break;
    case IDC_NAME:
        // A name with characters the program's text lacks is refused: the name before is shown again.
        if (RefuseTextNotHeld(GetDlgItem(IDC_NAME)->m_hWnd, "点名")) {
            SetDlgItemText(IDC_NAME, m_Name);
            break;
        }
        GetDlgItemText(IDC_NAME, text, sizeof text);
        CopyTracePointName(m_Name, text);
        // A name cut to what the point file holds is shown so at once.
        if (std::strcmp(text, m_Name) != 0) SetDlgItemText(IDC_NAME, m_Name);
        break;
    case IDC_STEP:
        m_ZStep.ApplyLimits();
        g_TraceZStep = m_ZStep.GetValue();
        std::snprintf(text, sizeof text, "標高増減値 %3.1f", g_TraceZStep);
        SetDlgItemText(IDC_STEP_LABEL, text);
        if (m_Elevation.m_dMin > m_Elevation.m_dMax) std::swap(m_Elevation.m_dMin, m_Elevation.m_dMax);
        // The elevation field is stepped by the amount entered here.
        m_Elevation.m_dStep = g_TraceZStep;
        HideStepEdit();
        break;
    case IDC_JUDGE: {
        double v = 0;
        if (!escaped) {
            GetDlgItemText(IDC_JUDGE, text, 31);
            // Empty, unreadable or infinite input keeps the angle before, and so does leaving with
            // Escape; a negative angle becomes 0. The value kept is then written back to the
            // field.
            if (text[0] && GetDlgItemNumber(this, IDC_JUDGE, &v) && std::isfinite(v)) m_JudgeAngle = std::max(v, 0.0);
        }
        SetDlgItemNumber(this, IDC_JUDGE, " %5.3f", m_JudgeAngle);
        m_Escape = false;
        break;
    }
    default:
        break;
    }
}

BOOL CRasVecdlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // A turn over a numeric field has already stepped it: its value is taken.
    for (CNumSpinEdit* e : {&m_Elevation, &m_Interval, &m_ZStep, &m_EndValue, &m_Layer}) {
        if (!e->m_bWheelChanged) continue;
        e->m_bWheelChanged = false;
        // The wheel stops at an interval of 1, although a typed value may go down to 0.001.
        if (e == &m_Interval && e->GetValue() < 1.0) e->SetValue(1.0);
        // A wheel turn changes just the step of the elevation field; g_TraceZStep and the label
        // follow when the step field is left.
        if (e == &m_ZStep) {
            m_Elevation.m_dStep = std::max(1.0, e->GetValue());
            return TRUE;
        }
        OnEditLeft(static_cast<UINT>(e->GetDlgCtrlID()));
        return TRUE;
    }
    // A turn that changed no field is passed to the main view, with the key flags in the low word
    // and the turn in the high word, as the message expects.
    if (g_MainView) g_MainView->PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(delta)),
                                            MAKELPARAM(point.x, point.y));
    return TRUE;
}

void CRasVecdlg::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // The bar is null when the message comes from a scroll bar of the window itself and not from a
    // control.
    if (!bar || bar->GetDlgCtrlID() != IDC_SENSITIVITY) return;
    const int pos = m_Sensitivity.GetPos();
    Tracer().threshold = SENSITIVITY_BASE - pos;
    char text[16];
    std::snprintf(text, sizeof text, "%d", pos);
    SetDlgItemText(IDC_SENSITIVITY_TEXT, text);
}

void CRasVecdlg::OnSwitch(UINT id)
{
    const bool on = IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
    switch (id) {
    case IDC_CONTINUOUS: m_Continuous = on; break;
    case IDC_CHANGE_POINTS: m_ChangePoints = on; break;
    case IDC_FINE: m_Fine = on; break;
    case IDC_MAKE_VECTORS: g_TraceMakesVectors = on ? 1 : 0; break;
    case IDC_SLOPE:
        // Opening the slope panel starts again without an option. Closing it leaves the chosen
        // option in force, and GeneratePoints still uses it.
        if (on) {
            m_SlopeOption = 0;
            CheckDlgButton(IDC_SLOPE_DIFF, BST_UNCHECKED);
            CheckDlgButton(IDC_SLOPE_END, BST_UNCHECKED);
            m_EndValue.SetReadOnly(TRUE);
        }
        LayOut();
        break;
    case IDC_DETAILS: LayOut(); break;
    default: break;
    }
}

// The two boxes exclude each other but may both be off, which means a level line.
void CRasVecdlg::OnSlope(UINT id)
{
    const bool on = IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
    CheckDlgButton(id == IDC_SLOPE_DIFF ? IDC_SLOPE_END : IDC_SLOPE_DIFF, BST_UNCHECKED);
    if (!on) {
        m_SlopeOption = 0;
        m_EndValue.SetReadOnly(TRUE);
        return;
    }
    m_SlopeOption = id == IDC_SLOPE_DIFF ? 1 : 2;
    // The starting value fits the option: a difference of 1.0, or an end elevation equal to that
    // of the start.
    g_TraceEndValue = m_SlopeOption == 1 ? 1.0 : g_TraceElevation;
    m_EndValue.SetValue(g_TraceEndValue);
    m_EndValue.SetReadOnly(FALSE);
}

void CRasVecdlg::OnPlot(UINT id)
{
    // The message range also covers numbers that are not in the table; these leave m_Plot as it
    // is.
    for (int k = 0; k < 4; ++k)
        if (PLOT_IDS[k] == static_cast<int>(id)) m_Plot = k;
}

void CRasVecdlg::OnValid(UINT id)
{
    m_Invalid = id == IDC_INVALID ? 1 : 0;
}

void CRasVecdlg::OnSaveKind(UINT id)
{
    g_VectorSave3D = id == IDC_SAVE_3D ? 1 : 0;
}

void CRasVecdlg::OnColourChosen()
{
    // With nothing selected the list gives -1, which becomes colour 0.
    g_TraceVectorColour = std::max(0, m_Colours.GetCurSel());
}

void CRasVecdlg::OnSave()
{
    SaveVectorDataAs(this, false);
}

void CRasVecdlg::LayOut()
{
    if (!m_Ready) return;
    const bool details = IsDlgButtonChecked(IDC_DETAILS) == BST_CHECKED;
    // The details panel has precedence: while it is open the slope panel stays hidden, even with
    // its button pressed.
    const bool slope = !details && IsDlgButtonChecked(IDC_SLOPE) == BST_CHECKED;
    for (const int id : DETAIL_IDS)
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(details ? SW_SHOW : SW_HIDE);
    for (const int id : SLOPE_IDS)
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(slope ? SW_SHOW : SW_HIDE);
    // The lowest control of the panel shown decides how tall the window becomes.
    const int lastId = details ? IDC_VECTOR_GROUP : slope ? IDC_SLOPE_GROUP : IDC_DETAILS;
    const CRect last = DialogItemRect(this, lastId);
    CRect margin(0, 0, 0, BOTTOM_MARGIN_DU);
    ::MapDialogRect(m_hWnd, &margin);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // SetWindowPos takes the outer height, so caption and borders are added. With the last control
    // ending at 300, a margin of 16 and a frame of 30, the window becomes 346 pixels tall.
    const int frame = window.Height() - client.Height();
    SetWindowPos(nullptr, 0, 0, window.Width(), last.bottom + margin.bottom + frame, SWP_NOMOVE | SWP_NOZORDER);
}

// ---- Paper swatch -------------------------------------------------------------------------------

COLORREF CRasVecdlg::PaperColour() const
{
    const RasterTracer& t = Tracer();
    // The paper is the bit that is not the line: with lineBit 1 the paper is bit 0 and shows as
    // the grey 80.
    if (g_MainImage.is1Bit) return t.lineBit ? MONO_ZERO : MONO_ONE;
    return RGB(t.paperRed, t.paperGreen, t.paperBlue);
}

void CRasVecdlg::OnPaint()
{
    CPaintScope paint(this);
    if (CDC* dc = paint.Dc(); dc && IsDlgButtonChecked(IDC_DETAILS) == BST_CHECKED)
        m_Swatch.Fill(dc, 0, PaperColour());
}

void CRasVecdlg::OnLButtonUp(UINT flags, CPoint point)
{
    CDialogEx::OnLButtonUp(flags, point);
    if (IsDlgButtonChecked(IDC_DETAILS) != BST_CHECKED || m_Swatch.HitTest(point) != 0) return;
    RasterTracer& t = Tracer();
    // A one-bit image has just two colours, so a click swaps line and paper. For other images a
    // colour is chosen, and cancelling keeps the old one.
    if (g_MainImage.is1Bit) {
        t.lineBit = t.lineBit ? 0 : 1;
    } else {
        COLORREF c = PaperColour();
        if (!ChooseSwatchColor(this, &c)) return;
        t.paperRed = GetRValue(c);
        t.paperGreen = GetGValue(c);
        t.paperBlue = GetBValue(c);
    }
    Invalidate(FALSE);
}

// ---- Points -------------------------------------------------------------------------------------

void CRasVecdlg::GeneratePoints()
{
    // From here the generation before can no longer be undone, even if this one makes no points.
    m_PointsMade = 0;
    m_VectorsMade = 0;
    m_VectorCountAfter = 0;
    g_EditOp = 0;
    RasterTracer& t = Tracer();
    // With elevation 50 and end value 3, no option ends at 50, the difference option at 53 and the
    // end option at 3.
    const double endZ = m_SlopeOption == 0   ? g_TraceElevation
                        : m_SlopeOption == 1 ? g_TraceElevation + g_TraceEndValue
                                             : g_TraceEndValue;
    if (t.lastIndex > 0) {
        const double length = t.LengthUpTo(t.lastIndex);
        const double interval = g_TracePointInterval;
        // An interval of 0 or less gives no steps instead of a division by zero, and the cap of
        // 1e7 keeps the estimates below within range.
        const double steps = interval > 0 ? std::min(length / interval, 1e7) : 0.0;
        bool closedDrop = false;
        std::vector<stTracePoint> plan;
        // An upper guess of the points, passed on to AppendTracePoints. A length of 250 at
        // interval 10 gives 25 steps: 2 * 25 + 10 = 60 by interval, or with 40 trace steps 40 + 25
        // + 10 = 75 by turns.
        int64_t estimate = 0;
        if (m_ChangePoints) {
            plan = PlanTracePointsByTurns(t, interval, m_JudgeAngle, g_TraceElevation, endZ, &closedDrop);
            estimate = t.lastIndex + static_cast<int64_t>(steps) + 10;
        } else {
            plan = PlanTracePointsByInterval(t, interval, g_TraceElevation, endZ);
            estimate = 2 * static_cast<int64_t>(steps) + 10;
        }
        bool vectors = g_TraceMakesVectors == 1 && !plan.empty();
        // Room for the vector records is made before any point is added. If that fails, vectors
        // are switched off and the points are still made.
        if (vectors && !GrowVectorStoreFor(static_cast<int32_t>(plan.size()) + VECTOR_FREE_MIN)) {
            AfxMessageBox(LoadStringOrEmpty(IDS_DXF_MEMORY), MB_OK | MB_ICONERROR);
            g_TraceMakesVectors = 0;
            CheckDlgButton(IDC_MAKE_VECTORS, BST_UNCHECKED);
            vectors = false;
        }
        // When the plan by turns reports a closed line, its last point is left out of the survey
        // points but stays in the plan, so the vector line still runs to it.
        std::vector<stTracePoint> points = plan;
        if (closedDrop) points.pop_back();
        const int32_t added =
            AppendTracePoints(points, static_cast<int32_t>(std::min<int64_t>(estimate + 32, INT32_MAX / 4)), m_Name,
                              static_cast<int16_t>(m_Invalid), static_cast<uint8_t>(m_Plot));
        // When no point was added, the trace stays in place and nothing is recorded for an undo.
        if (added > 0) {
            if (vectors) {
                const int32_t countBefore = g_DxfVertexCount;
                for (size_t k = 0; k < plan.size(); ++k)
                    AppendVectorRecord(k == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE, plan[k].second, plan[k].first,
                                       plan[k].z);
                g_ShowBackDxf = -1;
                // Counted from the store itself and not from the plan, so the undo removes as many
                // records as were really appended.
                m_VectorsMade = g_DxfVertexCount - countBefore;
                m_VectorCountAfter = g_DxfVertexCount;
            }
            m_PointsMade = added;
            // The count here and the print taken after the points are marked as modified let
            // UndoGeneration tell whether anything has changed since.
            m_CountAfter = g_RndCount;
            MarkModified(DATA_PART_POINTS, 1);
            m_PrintAfter = DocumentDataPrint();
            // Just the count is set to 0; the coordinates stay in their slots, so the undo can
            // bring the trace back by restoring this number.
            m_GeneratedTrace = t.lastIndex;
            t.lastIndex = 0;
            RedrawMainViewFull();
        }
    }
    UpdateControls();
    g_RndValid = g_RndCount > 0 ? -1 : 0;
    if (g_MainView) g_MainView->SetFocus();
}

void CRasVecdlg::UndoGeneration()
{
    RasterTracer& t = Tracer();
    // The points made are the last records only while the data are as the
    // generation left them; after other commands they would be others.
    if (m_PointsMade > 0 && (g_RndCount != m_CountAfter || DocumentDataPrint() != m_PrintAfter)) {
        // A refused undo also forgets the generation, which disables the undo button in
        // UpdateControls below.
        ReportStepRefused(GENERATE_STEP_NAME);
        m_PointsMade = 0;
        m_VectorsMade = 0;
    }
    if (m_PointsMade > 0) {
        if (m_GeneratedTrace > 0) t.lastIndex = m_GeneratedTrace;
        // The points made are the last records, so cutting the count back removes them: with 120
        // records of which 20 were made here, 100 remain.
        TakeBackAppendedPoints(g_RndCount - m_PointsMade);
        t.direction = -1;
        // The records made go only while the drawing is as the generation left it:
        // a record added or removed since would make the count point elsewhere.
        if (m_VectorsMade > 0 && g_DxfVertexCount == m_VectorCountAfter) {
            g_DxfVertexCount -= m_VectorsMade;
            if (g_DxfVertexCount <= 0) {
                g_DxfVertexCount = 0;
                ClearDxfLayerList();
            }
            // Nor are they brought back by the vector window's restore.
            g_DxfElementCount = g_DxfVertexCount;
            MarkVectorDataUnsaved();
        }
        RedrawMainViewFull();
        m_PointsMade = 0;
        m_VectorsMade = 0;
        m_VectorCountAfter = 0;
        m_CountAfter = 0;
    }
    // Runs even when there was nothing to take back, so the button also disarms any pending
    // action.
    for (const int id : {IDC_START, IDC_ADD, IDC_CUT}) CheckDlgButton(id, BST_UNCHECKED);
    SetStatus("");
    g_EditOp = 0;
    m_GeneratedTrace = 0;
    UpdateControls();
}

void CRasVecdlg::UpdateControls()
{
    if (!GetSafeHwnd()) return;
    const bool trace = Tracer().lastIndex > 0;
    const auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
    };
    enable(IDC_CUT, trace);
    enable(IDC_ADD, trace);
    enable(IDC_GENERATE, trace);
    enable(IDC_UNDO, m_PointsMade > 0);
    // g_EditOp decides and the buttons follow: one whose action is no longer armed is released. A
    // start that waits for its direction still counts as a start.
    if (g_EditOp != TRACE_OP_START && g_EditOp != TRACE_OP_DIRECTION) CheckDlgButton(IDC_START, BST_UNCHECKED);
    if (g_EditOp != TRACE_OP_ADD) CheckDlgButton(IDC_ADD, BST_UNCHECKED);
    if (g_EditOp != TRACE_OP_CUT) CheckDlgButton(IDC_CUT, BST_UNCHECKED);
    SetDlgItemText(IDC_START, trace ? "やり直し" : "開始");
}

// ---- Overlay ------------------------------------------------------------------------------------

void CRasVecdlg::DrawRasterTrace(CDC* dc)
{
    if (!dc || !g_MainImage.source) return;
    const RasterTracer& t = Tracer();
    // The projection is shared with other drawing, so it is set for the screen before any point is
    // projected.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    CBrush yellow(RGB(255, 255, 0)), red(RGB(255, 0, 0)), light(RGB(255, 255, 160));
    CBrush* oldBrush = dc->SelectObject(&yellow);
    const auto project = [](double first, double second, POINT* p) {
        const double world[3] = {second, first, g_TraceElevation};
        return ProjectPoint(&g_ViewProj, world, p) == 0;
    };
    if (t.lastIndex > 0) {
        for (int32_t i = 0; i <= t.lastIndex && i < TRACE_SLOTS; ++i) {
            POINT p{};
            if (!project(t.traceX[i], t.traceY[i], &p)) continue;
            // The start is a red square and the other points are yellow circles, so the direction
            // of the trace can be seen.
            if (i == 0) {
                dc->FillRect(CRect(p.x - MARK, p.y - MARK, p.x + MARK, p.y + MARK), &red);
            } else {
                dc->Ellipse(p.x - MARK, p.y - MARK, p.x + MARK, p.y + MARK);
            }
        }
    } else if (t.direction >= 0 && g_EditOp == TRACE_OP_DIRECTION && t.width > 0 && t.height > 0) {
        double first = 0, second = 0;
        // Adding half a pixel puts the mark in the middle of the start pixel: column 49 of 100
        // gives 0.495.
        t.MapToGround((t.currentX + 0.5) / t.width, (t.currentY + 0.5) / t.height, &first, &second);
        POINT p{};
        if (project(first, second, &p)) {
            dc->SelectObject(&light);
            dc->Ellipse(p.x - MARK, p.y - MARK, p.x + MARK, p.y + MARK);
        }
    }
    // The old brush must be back in the device context before the local brushes are destroyed at
    // the end of the method.
    dc->SelectObject(oldBrush);
}

// ---- Mode 19 ------------------------------------------------------------------------------------

CEModeTraceRaster::CEModeTraceRaster()
{
    Activate();
}

void CEModeTraceRaster::Activate()
{
    RedrawMainView();
}

void CEModeTraceRaster::OnLButtonDown(UINT, CPoint point)
{
    m_Press = point;
}

void CEModeTraceRaster::OnLButtonUp(UINT, CPoint point)
{
    CRasVecdlg* dlg = RasterTraceWindow();
    if (!dlg) return;
    // A release further than the slop from the press, along either axis, was a drag and not a
    // click, and is not passed on.
    if (std::abs(point.x - m_Press.x) > MODE_CLICK_SLOP || std::abs(point.y - m_Press.y) > MODE_CLICK_SLOP) return;
    double X = 0, Y = 0;
    ScreenToPlan(point.x, point.y, &X, &Y);
    dlg->TraceRasterAtPoint(X, Y, point);
}

int CEModeTraceRaster::OnSetCursor(CWnd*, UINT, UINT)
{
    // The cursor shows the armed action; with none armed, 0 tells the caller that no cursor was
    // set here.
    switch (g_EditOp) {
    case TRACE_OP_START: return SetModeCursor(CURSOR_TRACE_START);
    case TRACE_OP_DIRECTION: return SetModeCursor(CURSOR_TRACE_CONTINUE);
    case TRACE_OP_CUT: return SetModeCursor(CURSOR_TRACE_CUT);
    case TRACE_OP_ADD: return SetModeCursor(CURSOR_TRACE_ADD);
    default: return 0;
    }
}

void CEModeTraceRaster::DrawOverlay(CDC* dc)
{
    if (CRasVecdlg* dlg = RasterTraceWindow()) dlg->DrawRasterTrace(dc);
}

void CEModeTraceRaster::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    CRasVecdlg* dlg = RasterTraceWindow();
    if (!dlg) return;
    // Only the four trace keys are marked as handled; the others pass through this mode untouched.
    if (virtualKey == VK_HOME || virtualKey == VK_END || virtualKey == VK_DELETE || virtualKey == VK_INSERT) {
        dlg->OnTraceKey(virtualKey);
        MarkKeyHandled();
    }
}
