// The background-drawing information panel and its view mode.

#include "dxf/DxfInfoDlg.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/TerravaView.h"
#include "app/UndoHistory.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "app/WindowHelpers.h"
#include "background/VectorRecords.h"
#include "dxf/DxfContourListDlg.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfPanelEdits.h"
#include "dxf/DxfPointMatch.h"
#include "frame/MainFrm.h"
#include "modes/ModeHolder.h"
#include "platform/res/Resources.h"
#include "render/DxfSnap.h"
#include "render/ViewState.h"
#include "ui/AlphaMessage.h"
#include "ui/ColorSwatches.h"
#include "ui/FileDialogs.h"
#include "ui/PointInputSettings.h"
#include "ui/Progress.h"
#include "ui/TypedText.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Runs the background-drawing panel and the view mode that feeds it. The mode turns each release
// of the left button into coordinates in g_DxfPick and sends the panel a WM_TIMER whose id tells
// click, Shift click or drag. OnTimer hands it to Click, ShiftClick or Drag, which leave their
// result in g_DxfPick, g_DxfEditList, g_DxfCrossPoints and the selected bytes of the records. The
// buttons then delete, save, add points or mark points from that shared state, so a gesture must
// come before them. ToggleDxfInfo opens panel and mode together, and the panel's destructor ends
// the mode.
CWnd* g_DxfInfoDlg = nullptr;
// The pick as the last click that hit something left it. ShiftClick takes its range as the first
// of the two lines to cross.
stDxfPickState g_DxfPickPrev{};
// The settings from here down outlive the panel: OnInitDialog fills the controls from them, and
// the handlers or the destructor write them back.
int32_t g_DxfPointsMethod = DXF_POINTS_VERTICES;
double g_DxfPointsInterval = 5.0;
double g_DxfMatchTolerance = 0.1;
double g_DxfContourInterval = 1.0;
int32_t g_DxfSearchOnLine = 0;

namespace {

constexpr UINT IDC_LIST = 1545, IDC_TEXT = 1920, IDC_HIDE_TWO_BYTE = 1101, IDC_ENDPOINT = 1628, IDC_ON_LINE = 1539,
               IDC_SAME_LAYER = 1763, IDC_SAME_COLOUR = 1762, IDC_SELECT_ALL = 2473, IDC_DELETE = 1754,
               IDC_DELETE_OUTSIDE = 1755, IDC_METHOD_VERTICES = 1918, IDC_METHOD_INTERVAL = 1619,
               IDC_METHOD_BOTH = 1044, IDC_METHOD_TEXT = 1930, IDC_INTERVAL = 1420, IDC_POINT_NAME = 2480,
               IDC_LAYER_NAMES = 1086, IDC_ELEVATION_INPUT = 1120, IDC_ELEVATION = 1379, IDC_ADD = 1703,
               IDC_UNDO = 1708, IDC_OUTLINE = 2656, IDC_SIMPLE = 1631, IDC_TOLERANCE = 1354, IDC_UNUSED = 1705,
               IDC_USED = 1709, IDC_RENAME = 1704, IDC_NEW_NAME = 1418, IDC_HOLE = 2657;
// The index in this table is the method number held in g_DxfPointsMethod, so the order must agree
// with the DXF_POINTS_ values. The ids are not consecutive, so the number can't be had by
// subtracting the first id.
constexpr UINT METHOD_RADIOS[] = {IDC_METHOD_VERTICES, IDC_METHOD_INTERVAL, IDC_METHOD_BOTH, IDC_METHOD_TEXT};
constexpr UINT IDI_ADD = 383, IDI_UNDO = 385;
constexpr UINT IDS_BAD_RECORD = 5648, IDS_NO_RANGE = 5647, IDS_SURE = 5391, IDS_DELETE_OUTSIDE = 5506,
               IDS_OUTLINE_FILTER = 5442, IDS_OUTLINE_TITLE = 5444, IDS_HOLE_FILTER = 5672, IDS_HOLE_TITLE = 5674,
               IDS_SEARCH_MODE = 5718, IDS_NO_MEMORY = 5380;
constexpr char PICK_POLYLINE[] = "折れ線要素を指定してください";
constexpr char PICK_ONE_POLYLINE[] = "折れ線要素を１個指定してください";
constexpr char MULTI_SELECTION[] = "複数選択状態では処理できません";
constexpr char DELETE_ALL[] = "全要素を削除しようとしています。\nよろしいですか ?";
constexpr char ADD_MANY[] = "%s 点 近くが作成されようとしています。\nよろしいですか ? \n(この処理には非常に時間がかかる場合があります。)";
constexpr char ADD_PROGRESS[] = "点追加中... ";
constexpr char UNDO_TIP[] = "取消";
constexpr char UNDO_STEP_NAME[] = "追加";
constexpr char DRAG_PROMPT[] = "マウスドラッグ : 複数選択";
constexpr char ROW_NAMES[3][3] = {"X ", "Y ", "Z "};
// Compared with dx * dx + dy * dy, so no root is needed; the radius is about 69 pixels.
constexpr double SNAP_RADIUS2 = 4800;   // squared pixels
constexpr double CROSSING_TOL = 0.00001;
constexpr uint32_t PUMP_EVERY_MS = 110;
constexpr int PROGRESS_BAR_PERCENT = 40;

// The store's records while a handler works on them (1-based; null without a store).
class CDxfRecords {
public:
    // GlobalLock counts its locks, so a function called while this object lives may lock and
    // unlock the same block again without ending this lock.
    CDxfRecords() : m_V(g_DxfVertices ? static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices)) : nullptr) {}
    // Unlocks the handle the global holds at this moment, not one remembered from the constructor.
    // The store must therefore not be freed or given another handle while an object of this class
    // lives.
    ~CDxfRecords()
    {
        if (m_V) GlobalUnlock(g_DxfVertices);
    }
    // A copy would unlock the block a second time while the other object still uses its pointer.
    CDxfRecords(const CDxfRecords&) = delete;
    CDxfRecords& operator=(const CDxfRecords&) = delete;
    stDxfVertex* Get() const { return m_V; }

private:
    stDxfVertex* m_V;
};

stDxfRange PickRange() { return {g_DxfPick.record, g_DxfPick.first, g_DxfPick.last}; }
void SetPickRange(const stDxfRange& r)
{
    g_DxfPick.record = r.record;
    g_DxfPick.first = r.first;
    g_DxfPick.last = r.last;
}

// Null while no panel is open, so callers test the result before using it.
CDxfInfo* Panel() { return static_cast<CDxfInfo*>(g_DxfInfoDlg); }
CDxfContourList* HeightList() { return static_cast<CDxfContourList*>(g_DxfContourListDlg); }
void CloseHeightList()
{
    if (g_DxfContourListDlg) g_DxfContourListDlg->DestroyWindow();
}

int FrameBox(const char* text, UINT type) { return AfxMessageBox(text, type); }

// A comma goes in wherever the digits still to come are a multiple of three. For 1234567 that is
// at i = 1 (six left) and i = 4 (three left), which gives "1,234,567"; the test i > 0 keeps 123
// from becoming ",123".
std::string WithThousands(int64_t n)
{
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

constexpr char TEXT_CROSSINGS_DROPPED[] = "交点から追加した点のうち %d 点は、その後に取り消されたか番号が変わったため対象外です。";

// Keeps the crossing points whose number still names a point at the place
// 追加 made it (places[k] for points[k]); a number beyond the points, or now
// naming another point (taken back, renumbered by a deletion), goes with its
// place. Returns the number dropped.
int32_t KeepCrossingPointsInPlace(std::vector<int32_t>& points, std::vector<std::pair<double, double>>& places)
{
    // The next place to write: both lists are packed in place and in step, and kept can't pass k,
    // so no unread entry is overwritten. With points {5, 8, 9} and 8 no longer in place, the lists
    // end as the entries for 5 and 9 and the result is 1.
    size_t kept = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const int32_t i = points[k];
        // The bounds are tested before either array is indexed. Comparing doubles exactly works
        // because OnAdd copied the places from these same fields; a point moved by the smallest
        // amount no longer matches.
        const bool there = k < places.size() && g_RndPoints && i >= 1 && i <= g_RndCount &&
                           g_RndPoints[i].X == places[k].first && g_RndPoints[i].Y == places[k].second;
        if (!there) continue;
        points[kept] = i;
        places[kept] = places[k];
        ++kept;
    }
    const auto dropped = static_cast<int32_t>(points.size() - kept);
    points.resize(kept);
    places.resize(kept);
    return dropped;
}

} // namespace

BEGIN_MESSAGE_MAP(CDxfInfo, CDialogEx)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_SETFOCUS()
    ON_WM_MOUSEWHEEL()
    ON_NOTIFY(TTN_NEEDTEXTA, 0, OnToolTipText)
    ON_BN_CLICKED(IDC_SELECT_ALL, OnSelectAllButton)
    ON_BN_CLICKED(IDC_DELETE, OnDeleteSelection)
    ON_BN_CLICKED(IDC_DELETE_OUTSIDE, OnDeleteOutside)
    ON_BN_CLICKED(IDC_OUTLINE, OnSaveOutline)
    ON_BN_CLICKED(IDC_HOLE, OnSaveHole)
    ON_BN_CLICKED(IDC_ADD, OnAdd)
    ON_BN_CLICKED(IDC_UNDO, OnUndoAdd)
    ON_BN_CLICKED(IDC_UNUSED, OnMarkUnused)
    ON_BN_CLICKED(IDC_USED, OnMarkUsed)
    ON_BN_CLICKED(IDC_RENAME, OnRename)
    ON_BN_CLICKED(IDC_METHOD_VERTICES, OnMethod)
    ON_BN_CLICKED(IDC_METHOD_INTERVAL, OnMethod)
    ON_BN_CLICKED(IDC_METHOD_BOTH, OnMethod)
    ON_BN_CLICKED(IDC_METHOD_TEXT, OnMethod)
    ON_BN_CLICKED(IDC_ENDPOINT, OnSearchMethod)
    ON_BN_CLICKED(IDC_ON_LINE, OnSearchMethod)
    ON_BN_CLICKED(IDC_SAME_LAYER, OnSwitches)
    ON_BN_CLICKED(IDC_SAME_COLOUR, OnSwitches)
    ON_BN_CLICKED(IDC_SIMPLE, OnSwitches)
    ON_BN_CLICKED(IDC_LAYER_NAMES, OnLayerNames)
    ON_BN_CLICKED(IDC_ELEVATION_INPUT, OnElevationInput)
    ON_BN_CLICKED(IDC_HIDE_TWO_BYTE, OnHideTwoByte)
    ON_EN_KILLFOCUS(IDC_INTERVAL, OnNumberLeft)
    ON_EN_KILLFOCUS(IDC_ELEVATION, OnNumberLeft)
    ON_EN_KILLFOCUS(IDC_TOLERANCE, OnNumberLeft)
    ON_EN_KILLFOCUS(IDC_POINT_NAME, OnNameLeft)
    ON_EN_KILLFOCUS(IDC_NEW_NAME, OnNewNameLeft)
END_MESSAGE_MAP()

CDxfInfo::CDxfInfo() : CDialogEx(IDD)
{
    // Set before Create, because OnInitDialog runs inside that call and whatever it reaches can
    // then already find the panel.
    g_DxfInfoDlg = this;
    Create(IDD, nullptr);
}

CDxfInfo::~CDxfInfo()
{
    g_DxfPick.selectAll = 0;
    // PostNcDestroy has usually cleared the pointer already. The comparison keeps a pointer to
    // some other panel from being wiped.
    if (g_DxfInfoDlg == this) g_DxfInfoDlg = nullptr;
    // Keeps the height list's interval for the next panel, whose OnInitDialog reads it back.
    g_DxfContourInterval = m_ListInterval;
    g_DxfEditList.clear();
    g_DxfCrossPoints.clear();
    RedrawMainViewFull();
    if (CEventModeParent* modes = MainModeHolder()) {
        HideAlphaMessage();
        // The mode must not outlast the panel its gestures are sent to. HasMode is asked first
        // because the mode may have been removed already.
        if (modes->HasMode(MODE_DXF_INFO_ID)) modes->RemoveMode(MODE_DXF_INFO_ID);
    }
}

void CDxfInfo::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
    DDX_Control(dx, IDC_INTERVAL, m_Interval);
    DDX_Control(dx, IDC_ELEVATION, m_Elevation);
    DDX_Control(dx, IDC_TOLERANCE, m_Tolerance);
    DDX_Control(dx, IDC_ADD, m_AddButton);
    DDX_Control(dx, IDC_UNDO, m_UndoButton);
}

BOOL CDxfInfo::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the member controls to their windows. The
    // list, the buttons and the number edits can't be used before it.
    CDialogEx::OnInitDialog();
    PlaceDialogOnView(this, 0, 0);
    m_AddButton.SetIconAndText(IDI_ADD, 16, 16);
    m_UndoButton.SetIconAndText(IDI_UNDO, 16, 16);
    m_List.SetBkColor(GetSysColor(COLOR_BTNFACE));
    if (m_List.ResetGrid(3, 2)) {
        for (int row = 0; row < 3; ++row) m_List.SetItemText(row, 0, ROW_NAMES[row]);
        CRect box;
        m_List.GetClientRect(&box);
        // The name column gets a quarter of the width after a small margin: with a client width of
        // 204 and icons 32 wide it is (204 - 4) / 4 = 50 pixels. The value column then takes the
        // rest.
        m_List.SetColumnWidth(0, (box.Width() - GetSystemMetrics(SM_CXICON) / 8) / 4);
        m_List.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
        m_List.MarkItem(0);
    }
    CheckRadioButton(IDC_ENDPOINT, IDC_ON_LINE, g_DxfSearchOnLine ? IDC_ON_LINE : IDC_ENDPOINT);
    g_DxfPick.searchOnLine = g_DxfSearchOnLine;
    SetPickRange({});
    // Clamped because the number indexes the four entries of METHOD_RADIOS on the next line.
    m_Points.method = std::clamp(g_DxfPointsMethod, 0, 3);
    CheckRadioButton(IDC_METHOD_VERTICES, IDC_METHOD_TEXT, METHOD_RADIOS[m_Points.method]);
    // The elevation limits are halves of DBL_MAX, so the distance between them is still a finite
    // double; between the full limits it would overflow to infinity.
    struct { CNumSpinEdit* edit; double min, max, step, value; } numbers[] = {
        {&m_Interval, DXF_MIN_POINT_INTERVAL, DBL_MAX, 0.1, g_DxfPointsInterval},
        {&m_Tolerance, 0.001, DBL_MAX, 0.1, g_DxfMatchTolerance},
        {&m_Elevation, -DBL_MAX / 2, DBL_MAX / 2, 1.0, 0.0},
    };
    for (auto& n : numbers) {
        n.edit->m_nDigits = 3;
        n.edit->m_nTrimZeros = 0;
        n.edit->m_dMin = n.min, n.edit->m_dMax = n.max, n.edit->m_dStep = n.step;
        n.edit->SetValue(n.value);
    }
    m_Points.interval = g_DxfPointsInterval;
    m_Interval.EnableWindow(m_Points.method == DXF_POINTS_INTERVAL || m_Points.method == DXF_POINTS_BOTH);
    m_UndoButton.EnableWindow(FALSE);
    m_Undo = stDxfAddUndo{};
    SetDlgItemText(IDC_POINT_NAME, g_NewPointName);
    m_Points.elevationInput = true;
    CheckDlgButton(IDC_ELEVATION_INPUT, BST_CHECKED);
    for (UINT id : {IDC_ELEVATION_INPUT, IDC_SAME_LAYER, IDC_SAME_COLOUR})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
    // The marks are kept in the store's records, not in the panel, so marks left from before would
    // show as a selection this panel doesn't know of.
    ClearSelectionBytes();
    CheckDlgButton(IDC_HIDE_TWO_BYTE, g_ShiftLabelToggle == 1 ? BST_CHECKED : BST_UNCHECKED);
    m_ListInterval = g_DxfContourInterval;
    if (m_Tips.Create(this)) m_Tips.AddWindowTool(this, &m_UndoButton);
    return TRUE;
}

void CDxfInfo::PostNcDestroy()
{
    CloseHeightList();
    ClearSelectionBytes();
    SetPickRange({});
    RedrawMainViewFull();
    if (g_DxfInfoDlg == this) g_DxfInfoDlg = nullptr;
    // ToggleDxfInfo makes the panel with new and keeps no pointer, so the object frees itself once
    // its window is gone. This has to stay the last statement, since no member may be touched
    // after it.
    delete this;
}

// The default handling of a close ends in EndDialog, which only hides a modeless dialog.
// DestroyWindow leads on to PostNcDestroy, which frees the object.
void CDxfInfo::OnClose() { DestroyWindow(); }

BOOL CDxfInfo::PreTranslateMessage(MSG* msg)
{
    if (m_Tips.m_hWnd) m_Tips.RelayEvent(msg);
    TurnEnterIntoTab(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CDxfInfo::OnToolTipText(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMTTDISPINFO*>(nm);
    // idFrom holds a window handle only when TTF_IDISHWND is set; otherwise it is a plain id, and
    // the comparison with the button's handle would mean nothing.
    if (!(info->uFlags & TTF_IDISHWND) || reinterpret_cast<HWND>(nm->idFrom) != m_UndoButton.m_hWnd) return;
    std::snprintf(info->szText, sizeof(info->szText), "%s", UNDO_TIP);
    *result = 1;
}

// The number edits step themselves under the wheel; the panel takes the new
// value at once instead of when the edit loses the focus.
BOOL CDxfInfo::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    const HWND focus = ::GetFocus();
    if (focus && (focus == m_Interval.m_hWnd || focus == m_Tolerance.m_hWnd || focus == m_Elevation.m_hWnd))
        OnNumberLeft();
    return CDialogEx::OnMouseWheel(flags, delta, point);
}

void CDxfInfo::OnSetFocus(CWnd* old)
{
    CDialogEx::OnSetFocus(old);
    RestartModeOnFocus(MODE_DXF_INFO_ID, nullptr);
}

void CDxfInfo::ClearSelectionBytes()
{
    CDxfRecords records;
    if (stDxfVertex* v = records.Get())
        for (int32_t i = 1; i <= g_DxfVertexCount; ++i) v[i].selected = 0;
}

// ---- Painting -------------------------------------------------------------------------------

void CDxfInfo::ShowPick()
{
    // With everything selected there is no single record to show, so the coordinates and the text
    // stay blank.
    const bool shown = g_DxfPick.record != 0 && !g_DxfPick.selectAll;
    const double values[3] = {g_DxfPick.x, g_DxfPick.y, g_DxfPick.z};
    for (int row = 0; row < 3; ++row) {
        char cell[64] = "";
        if (shown) std::snprintf(cell, sizeof cell, "%.4f", values[row]);
        m_List.SetItemText(row, 1, cell);
    }
    // One byte longer than the field and zeroed, so the text still ends in a null when the pick
    // fills all its bytes.
    char text[DXF_PICK_TEXT_BYTES + 1] = {};
    if (shown) std::memcpy(text, g_DxfPick.text, DXF_PICK_TEXT_BYTES);
    SetDlgItemText(IDC_TEXT, text);
    // Goes by the record alone. SelectAll sets record 1, so the button also works for the whole
    // drawing.
    if (CWnd* w = GetDlgItem(IDC_DELETE)) w->EnableWindow(g_DxfPick.record != 0);
    CheckDlgButton(IDC_SELECT_ALL, g_DxfPick.selectAll ? BST_CHECKED : BST_UNCHECKED);
}

void CDxfInfo::OnPaint()
{
    CPaintScope paint(this);
    ShowPick();
}

// ---- Clicks and drags from the view -------------------------------------------------------------

void CDxfInfo::OnTimer(UINT_PTR id)
{
    // These three ids come from the mode through SendMessage and no timer is started for them
    // here. The gesture is therefore handled completely before the mode's OnLButtonUp returns.
    // Other ids go to the base class.
    if (id != DXF_INFO_SHIFT_CLICK && id != DXF_INFO_CLICK && id != DXF_INFO_DRAG) {
        CDialogEx::OnTimer(id);
        return;
    }
    // Every gesture starts without the crossings of the one before; otherwise OnAdd would add
    // points for both.
    g_DxfEditList.clear();
    g_DxfCrossPoints.clear();
    if (id == DXF_INFO_CLICK) CloseHeightList();
    if (id == DXF_INFO_CLICK) Click();
    else if (id == DXF_INFO_SHIFT_CLICK) ShiftClick();
    else Drag();
    ShowPick();
    Invalidate();
    RedrawMainViewFull();
}

void CDxfInfo::Click()
{
    std::memset(g_DxfPick.text, 0, sizeof g_DxfPick.text);
    double X = 0, Y = 0, Z = g_DxfPick.z;
    int px = 0, py = 0;
    int32_t found = 0;
    CDxfRecords records;
    stDxfVertex* v = records.Get();
    if (g_DxfSearchOnLine) {
        found = SnapToDxfLine(g_DxfPick.clickX, g_DxfPick.clickY, &X, &Y, &Z, &px, &py);
    } else if (v && g_DxfVertexCount > 0) {
        found = SnapToDxfVertex(g_DxfPick.clickX, g_DxfPick.clickY, &X, &Y, &px, &py);
        const double dx = px - g_DxfPick.clickX, dy = py - g_DxfPick.clickY;
        // The vertex snap's result counts only when it lies near the pointer on the screen. An
        // offset of 69 by 6 pixels gives 4797 and is kept; 70 by 0 gives 4900 and becomes a miss.
        if (found > 0 && dx * dx + dy * dy >= SNAP_RADIUS2) found = 0;
        if (found > 0) {
            // One byte less than the field is copied, so the zero that memset left at its end
            // still closes the text.
            std::memcpy(g_DxfPick.text, v[found].text, DXF_PICK_TEXT_BYTES - 1);
            Z = v[found].Z;
        }
    }
    if (found <= 0) X = Y = 0;
    g_DxfPick.x = X, g_DxfPick.y = Y, g_DxfPick.z = Z;
    if (!v) return;
    for (int32_t i = 1; i <= g_DxfVertexCount; ++i) v[i].selected = 0;
    if (found <= 0 || found > g_DxfVertexCount) return;
    if (m_SameLayer || m_SameColour) {
        // In this mode the range is just the record that was hit, and the selected bytes carry the
        // real selection. With both switches on, a record is marked when either its layer or its
        // colour matches.
        SetPickRange({found, found, found});
        const stDxfVertex& r = v[found];
        for (int32_t i = 1; i <= g_DxfVertexCount; ++i)
            v[i].selected = (m_SameLayer && v[i].layer == r.layer) || (m_SameColour && v[i].colour == r.colour);
    } else {
        SetPickRange(NextDxfPick(v, g_DxfVertexCount, PickRange(), found));
    }
    // Reached only after a hit, so a click into empty space leaves the line that a later Shift
    // click will cross.
    g_DxfPickPrev = g_DxfPick;
}

// Crosses the line under the pointer with the line of the last click that hit. The crossings wait
// in g_DxfCrossPoints until OnAdd makes points of them.
void CDxfInfo::ShiftClick()
{
    // The points added for an earlier crossing are dropped first, even when no new one is found,
    // so a later rename or mark can't reach them by way of these lists.
    m_CrossingPoints.clear();
    m_CrossingPlaces.clear();
    if (g_DxfPickPrev.first == 0 || g_DxfPickPrev.last == 0) return;
    double X = 0, Y = 0, Z = 0;
    int px = 0, py = 0;
    const int32_t found = SnapToDxfLine(g_DxfPick.clickX, g_DxfPick.clickY, &X, &Y, &Z, &px, &py);
    CDxfRecords records;
    stDxfVertex* v = records.Get();
    if (!v || found <= 0 || found > g_DxfVertexCount) return;
    const stDxfRange previous{g_DxfPickPrev.record, g_DxfPickPrev.first, g_DxfPickPrev.last};
    stDxfRange range = NextDxfPick(v, g_DxfVertexCount, PickRange(), found);
    for (int32_t i = range.first; i <= range.last; ++i) v[i].selected = 0;
    g_DxfCrossPoints = DxfRangeCrossings(v, range, previous);
    // The four records of every pair of segments tried are shown selected.
    for (int32_t i = range.first; i < range.last; ++i)
        for (int32_t j = previous.first; j < previous.last; ++j)
            if (i != j) v[i].selected = v[i + 1].selected = v[j].selected = v[j + 1].selected = 1;
    // With record 0, OnAdd adds the crossings alone and not the vertices of the second line as
    // well.
    SetPickRange({});
}

// Collects each line of the drawing that the dragged stroke crosses. Every search starts where the
// range found last ended, and the entries are then put in order and given heights. Two or more
// entries open the height list; a single one just stays in g_DxfEditList for OnAdd.
void CDxfInfo::Drag()
{
    std::memset(g_DxfPick.text, 0, sizeof g_DxfPick.text);
    // An open height list may hold a newer interval than the member, and the heights below are
    // computed from the member.
    if (HeightList()) m_ListInterval = HeightList()->Interval();
    CDxfRecords records;
    const stDxfVertex* v = records.Get();
    if (!v) return;
    for (int32_t from = 1; from <= g_DxfVertexCount;) {
        int32_t first = 0, last = 0;
        double X = 0, Y = 0, dist = 0;
        if (FindDxfCrossingOnDrag(from, g_DxfPick.clickX, g_DxfPick.clickY, g_DxfPick.dragX, g_DxfPick.dragY, &first,
                                  &last, &X, &Y, &dist) <= 0)
            break;
        stDxfEditEntry e{};
        e.x = X, e.y = Y, e.dist = dist, e.first = first, e.last = last, e.checked = 1;
        // A first height by order of finding: with an interval of 1.0 the third entry gets 2.0.
        // OrderDxfDragEntries still works on the list afterwards.
        e.z = static_cast<double>(g_DxfEditList.size()) * m_ListInterval;
        g_DxfEditList.push_back(e);
        if (last <= from) break;   // no progress: the walk would not end
        from = last;
    }
    const double typed = m_Elevation.GetValue();
    // The typed elevation is passed only while elevation input is on; null tells the function
    // there is none.
    OrderDxfDragEntries(g_DxfEditList, v, m_ListInterval, m_Points.elevationInput ? &typed : nullptr);
    g_DxfPick.x = g_DxfPick.y = 0;
    if (g_DxfEditList.size() < 2) CloseHeightList();
    if (g_DxfEditList.empty()) SetPickRange({});
    if (g_DxfEditList.size() < 2) return;
    // From two lines on, the heights come from the list, so the single elevation field is switched
    // off.
    m_Points.elevationInput = false;
    CheckDlgButton(IDC_ELEVATION_INPUT, BST_UNCHECKED);
    m_Elevation.EnableWindow(FALSE);
    // A list that is still there is filled again and shown, since OnEnd only hides it when the
    // mode ends.
    if (CDxfContourList* list = HeightList()) {
        list->Refill();
        list->ShowWindow(SW_SHOW);
        return;
    }
    auto* list = new CDxfContourList(g_DxfContourInterval);
    if (!list->Make(this)) {
        delete list;
        return;
    }
    // Beside the panel at its top: to its right while the panel stands in the left part of the screen.
    CRect panel, own;
    GetWindowRect(&panel);
    list->GetWindowRect(&own);
    // One pixel stays free on either side. A panel from 600 to 900 puts the list at 901; a panel
    // at 1000 with a list 300 wide puts it at 699, so that it ends at 999.
    const int x = panel.left < 701 ? panel.right + 1 : panel.left - own.Width() - 1;
    list->SetWindowPos(nullptr, x, panel.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDxfInfo::SelectAll(bool on)
{
    CloseHeightList();
    SetPickRange(on ? stDxfRange{1, 1, g_DxfVertexCount} : stDxfRange{});
    g_DxfPick.selectAll = on ? 1 : 0;
    g_DxfEditList.clear();
    g_DxfCrossPoints.clear();
    {
        // The inner block releases the lock before the panel and the view are redrawn.
        CDxfRecords records;
        if (stDxfVertex* v = records.Get())
            for (int32_t i = 1; i <= g_DxfVertexCount; ++i) v[i].selected = on ? 1 : 0;
    }
    ShowPick();
    Invalidate();
    RedrawMainViewFull();
}

// Goes by the state and not by the check box, which ShowPick then sets to match.
void CDxfInfo::OnSelectAllButton() { SelectAll(!g_DxfPick.selectAll); }

// ---- Deletions --------------------------------------------------------------------------------

void CDxfInfo::OnDeleteSelection()
{
    if (g_DxfPick.selectAll) {
        if (FrameBox(DELETE_ALL, MB_YESNO | MB_ICONWARNING) == IDYES) {
            // The counts drop to zero before the blocks are freed, so code that looks at the
            // counts already finds an empty store.
            g_DxfElementCount = g_DxfVertexCount = g_DxfBlockCount = 0;
            ClearDxfLayerList();
            // With no drawing loaded, WriteDxiFile returns without writing or deleting, so the
            // ".DXI" beside the drawing stays as it is.
            g_DxfGeoref.dxfLoaded = 0;
            for (HGLOBAL* block : {&g_DxfVertices, &g_DxfBlockMem}) {
                if (*block) GlobalFree(*block);
                *block = nullptr;
            }
            g_DxfVertexCapacity = g_DxfBlockCapacity = 0;
            g_DxfPick.selectAll = 0;
        }
    } else {
        const stDxfRange r = PickRange();
        // The record must exist and the range must be set before anything is asked, because the
        // range goes to the deletion as it stands.
        if (r.record < 1 || r.record > g_DxfVertexCount) {
            AfxMessageBox(IDS_BAD_RECORD, MB_OK | MB_ICONERROR);
            return;
        }
        if (r.first == 0 || r.last == 0) {
            AfxMessageBox(IDS_NO_RANGE, MB_OK | MB_ICONERROR);
            return;
        }
        if (AfxMessageBox(IDS_SURE, MB_YESNO | MB_ICONQUESTION) == IDYES &&
            DeleteDxfSelection(r.first, r.last, m_SameLayer || m_SameColour) > 0)
            MarkVectorDataUnsaved();
    }
    // The range is dropped whatever the answer was; after a deletion its numbers could name other
    // records.
    SetPickRange({});
    ShowPick();
    RedrawMainViewFull();
}

void CDxfInfo::OnDeleteOutside()
{
    if (AfxMessageBox(IDS_DELETE_OUTSIDE, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The view's rectangle on the ground (a plan view: two opposite corners suffice).
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    ViewPixelToWorld(0, 0, &X0, &Y0);
    ViewPixelToWorld(g_ViewWidth, g_ViewHeight, &X1, &Y1);
    // The two corners are sorted because ground coordinates need not grow in the same direction as
    // pixels.
    if (DeleteDxfOutside(std::min(X0, X1), std::min(Y0, Y1), std::max(X0, X1), std::max(Y0, Y1)) > 0)
        MarkVectorDataUnsaved();
    SetPickRange({});
    ShowPick();
    RedrawMainViewFull();
}

// ---- Outline and hole files -----------------------------------------------------------------------

bool CDxfInfo::CheckPolylinePick(UINT multiMessage)
{
    // The tests run in order and the first one that fails gives the message. A drag result counts
    // as a multiple selection even with one entry. The range needs at least four records: 10 to 12
    // is refused, 10 to 13 passes.
    const char* problem = nullptr;
    if (g_DxfPick.record == 0) problem = PICK_POLYLINE;
    else if (g_DxfPick.selectAll || !g_DxfEditList.empty())
        problem = multiMessage ? PICK_ONE_POLYLINE : MULTI_SELECTION;
    else if (std::abs(g_DxfPick.last - g_DxfPick.first) <= 2) problem = PICK_POLYLINE;
    if (problem) FrameBox(problem, MB_OK);
    return problem == nullptr;
}

void CDxfInfo::SavePolyline(bool hole)
{
    if (!CheckPolylinePick(hole ? 1 : 0)) return;
    CString filter = LoadStringOrEmpty(hole ? IDS_HOLE_FILTER : IDS_OUTLINE_FILTER);
    CKEZFileDialog dlg(FALSE, hole ? "HOL" : "BN2", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    // The dialog structure keeps only a pointer to the title, so the string needs a variable that
    // lives until DoModal returns.
    const CString title = LoadStringOrEmpty(hole ? IDS_HOLE_TITLE : IDS_OUTLINE_TITLE);
    dlg.m_ofn.lpstrTitle = title;
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    // Locked only after the file dialog has closed, so the block isn't held while the user chooses
    // a name.
    CDxfRecords records;
    if (const stDxfVertex* v = records.Get()) {
        // A range may run backwards, and CheckPolylinePick allows that by taking the absolute
        // difference. The writers get it in rising order.
        const int32_t first = std::min(g_DxfPick.first, g_DxfPick.last), last = std::max(g_DxfPick.first, g_DxfPick.last);
        const bool written = hole ? WriteDxfHoleFile(path, v, first, last) : WriteDxfOutlineFile(path, v, first, last);
        if (!written) ShowWriteFailed(path);
    }
}

void CDxfInfo::OnSaveOutline() { SavePolyline(false); }
void CDxfInfo::OnSaveHole() { SavePolyline(true); }

// ---- Random points from the selection ---------------------------------------------------------------

void CDxfInfo::AddWholeStore(const stDxfVertex* v, DxfPointAdder& adder)
{
    CMainFrame* frame = g_MainFrame && g_MainFrame->m_hWnd ? g_MainFrame : nullptr;
    // The frame takes no commands while the run lets messages through, and
    // this window no input: a close would free it under the run, its Add and
    // Undo-add would add or take back points in the middle of it.
    if (frame) frame->EnableWindow(FALSE);
    EnableWindow(FALSE);
    {
        // The bar belongs to the inner block, so its destructor runs before the windows take input
        // again. The maximum is at least 1 even for an empty store.
        CProgressBar bar(ADD_PROGRESS, PROGRESS_BAR_PERCENT, static_cast<uint64_t>(std::max(g_DxfVertexCount, 1)));
        uint32_t pumped = GetTickCount();
        adder.AddWholeStore(
            v, g_DxfVertexCount,
            [](int64_t n) {
                char text[512];
                std::snprintf(text, sizeof text, ADD_MANY, WithThousands(n).c_str());
                return FrameBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
            },
            [&](int32_t record) {
                // Keeps the run from pumping messages for every record. The unsigned difference
                // stays right when the tick count wraps: from 16 ms before the wrap to 100 ms
                // after it gives 116.
                if (GetTickCount() - pumped < PUMP_EVERY_MS) return;
                pumped = GetTickCount();
                if (bar.m_hWnd) bar.SetPos(static_cast<uint64_t>(record));
                else if (frame) frame->SetMessageText(ADD_PROGRESS);
                PumpPendingMessages();
            });
    }
    EnableWindow(TRUE);
    if (frame) {
        frame->SetMessageText("");
        frame->EnableWindow(TRUE);
    }
}

void CDxfInfo::OnAdd()
{
    // A negative count stands for no add to take back, the state in which the button is disabled.
    if (m_Undo.before < 0) m_UndoButton.EnableWindow(TRUE);
    const int32_t before = g_RndCount;
    const int16_t flag1 = g_NewPointFlag1, flag3 = g_NewPointFlag3;
    // The new points are made with both flags at zero. The caller's values are put back after the
    // adding, so every way through that part has to reach the restoring line.
    g_NewPointFlag1 = g_NewPointFlag3 = 0;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    m_Points.method = g_DxfPointsMethod;
    m_Points.interval = g_DxfPointsInterval;
    // Read from the edit itself, so a number still being typed counts even if the edit hasn't lost
    // the focus.
    m_Points.elevation = m_Elevation.GetValue();
    m_Points.layerNames = IsDlgButtonChecked(IDC_LAYER_NAMES) == BST_CHECKED;
    m_Points.pointName = g_NewPointName;
    DxfPointAdder adder(m_Points);
    {
        CDxfRecords records;
        const stDxfVertex* v = records.Get();
        if (g_DxfPick.selectAll && v) {
            m_CrossingPoints.clear();
            m_CrossingPlaces.clear();
            AddWholeStore(v, adder);
        } else {
            if (g_DxfEditList.empty()) {
                // At most one of the two sources normally has something: a Shift click leaves
                // record 0 and crossings, a plain click leaves a range and no crossings.
                adder.AddCrossings(g_DxfCrossPoints);
                if (v && g_DxfPick.record >= 1 && g_DxfPick.record <= g_DxfVertexCount) {
                    if (m_SameLayer || m_SameColour) adder.AddSelected(v, g_DxfVertexCount);
                    else adder.AddRange(v, g_DxfPick.first, g_DxfPick.last, g_DxfPick.record);
                }
            } else if (v) {
                // The heights shown in the list must be taken over before AddMultiSelection reads
                // g_DxfEditList.
                if (HeightList()) HeightList()->ReadBack();
                adder.AddMultiSelection(v, g_DxfEditList);
            }
            g_DxfEditList.clear();
            m_CrossingPoints = adder.CrossingIndices();
            m_CrossingPlaces.clear();
            // The coordinates are remembered with the numbers, so that ChangePoints can later tell
            // whether a number still names the same point.
            for (const int32_t i : m_CrossingPoints) m_CrossingPlaces.emplace_back(g_RndPoints[i].X, g_RndPoints[i].Y);
        }
    }
    g_NewPointFlag1 = flag1, g_NewPointFlag3 = flag3;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (adder.ShortenedNames().count > 0)
        AfxMessageBox(ShortenedNamesText(adder.ShortenedNames()).c_str(), MB_OK | MB_ICONINFORMATION);
    // Holds the point count before and after, say 100 and 112, and a print of the data as this add
    // left it. Each add replaces the one before, so only the latest can be taken back.
    m_Undo = {before, g_RndCount, DocumentDataPrint()};
    if (HeightList()) {
        m_ListInterval = g_DxfContourInterval = HeightList()->Interval();
        CloseHeightList();
    }
    // An add that made no points leaves the document unmodified.
    if (g_RndCount != before) {
        MarkModified(DATA_PART_POINTS);
        if (g_RndCount > 0) g_RndValid = -1;
    }
    RedrawMainViewFull();
}

void CDxfInfo::OnUndoAdd()
{
    if (!UndoDxfAdd(m_Undo)) ReportStepRefused(UNDO_STEP_NAME);
    // Forgotten whether the step was done or refused, so the button works once per add.
    m_Undo = stDxfAddUndo{};
    m_UndoButton.EnableWindow(FALSE);
    RedrawMainViewFull();
}

// ---- Marks and names of points on the selection -------------------------------------------------------

void CDxfInfo::ChangePoints(bool rename, int16_t flag)
{
    // The change works on the picked range, which in layer or colour mode is a single record and
    // not what is shown as selected.
    if (m_SameLayer || m_SameColour) {
        AfxMessageBox(IDS_SEARCH_MODE, MB_OK | MB_ICONINFORMATION);
        return;
    }
    stDxfPointChange change;
    change.rename = rename;
    change.flag1 = flag;
    std::memcpy(change.name, m_NewName, RND_NAME_BYTES - 1);
    const int32_t dropped = KeepCrossingPointsInPlace(m_CrossingPoints, m_CrossingPlaces);
    if (dropped > 0) {
        CString text;
        text.Format(TEXT_CROSSINGS_DROPPED, static_cast<int>(dropped));
        ShowStatusText(text);
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    int32_t changed = 0;
    {
        CDxfRecords records;
        // Without a store the count goes in as 0, so the crossing points can still be changed
        // while no record is read.
        changed = ChangePointsOnDxfPick(change, m_CrossingPoints, records.Get(), records.Get() ? g_DxfVertexCount : 0,
                                        g_DxfPick.first, g_DxfPick.last, g_DxfMatchTolerance, m_Simple);
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (changed > 0) MarkModified(DATA_PART_POINTS);
    // Names and marks this window gave keep the points its 追加 made where they are.
    if (m_Undo.before >= 0) m_Undo.print = DocumentDataPrint();
    RedrawMainViewFull();
}

void CDxfInfo::OnMarkUnused() { ChangePoints(false, 1); }
void CDxfInfo::OnMarkUsed() { ChangePoints(false, 0); }
void CDxfInfo::OnRename() { ChangePoints(true, 0); }

// ---- Settings ---------------------------------------------------------------------------------

void CDxfInfo::OnMethod()
{
    // Position k in the table is the method number itself, stored for this panel and for the next
    // one.
    for (int k = 0; k < 4; ++k)
        if (IsDlgButtonChecked(METHOD_RADIOS[k]) == BST_CHECKED) m_Points.method = g_DxfPointsMethod = k;
    m_Interval.EnableWindow(m_Points.method == DXF_POINTS_INTERVAL || m_Points.method == DXF_POINTS_BOTH);
}

void CDxfInfo::OnSearchMethod()
{
    g_DxfSearchOnLine = g_DxfPick.searchOnLine = IsDlgButtonChecked(IDC_ON_LINE) == BST_CHECKED ? 1 : 0;
}

void CDxfInfo::OnSwitches()
{
    // The switches take effect at the next click; marks already set in the records are not redone
    // here.
    m_SameLayer = IsDlgButtonChecked(IDC_SAME_LAYER) == BST_CHECKED;
    m_SameColour = IsDlgButtonChecked(IDC_SAME_COLOUR) == BST_CHECKED;
    m_Simple = IsDlgButtonChecked(IDC_SIMPLE) == BST_CHECKED;
}

void CDxfInfo::OnLayerNames()
{
    m_Points.layerNames = IsDlgButtonChecked(IDC_LAYER_NAMES) == BST_CHECKED;
    // With layer names on, the typed name isn't asked for, so its field is disabled.
    if (CWnd* w = GetDlgItem(IDC_POINT_NAME)) w->EnableWindow(!m_Points.layerNames);
}

void CDxfInfo::OnElevationInput()
{
    m_Points.elevationInput = IsDlgButtonChecked(IDC_ELEVATION_INPUT) == BST_CHECKED;
    m_Elevation.EnableWindow(m_Points.elevationInput);
}

void CDxfInfo::OnNumberLeft()
{
    // All three edits are brought within their limits before any is read, so whichever one lost
    // the focus, the stored values are in range.
    m_Interval.ApplyLimits();
    m_Tolerance.ApplyLimits();
    m_Elevation.ApplyLimits();
    m_Points.interval = g_DxfPointsInterval = m_Interval.GetValue();
    g_DxfMatchTolerance = m_Tolerance.GetValue();
    m_Points.elevation = m_Elevation.GetValue();
}

void CDxfInfo::OnNameLeft()
{
    // A name with characters the program's text lacks is refused: the name before is shown again.
    if (RefuseTextNotHeld(GetDlgItem(IDC_POINT_NAME)->m_hWnd, "追加点名")) {
        SetDlgItemText(IDC_POINT_NAME, g_NewPointName);
        return;
    }
    // Tidied as every field of the new points' name: tabs and line breaks dropped.
    CString name;
    GetDlgItemText(IDC_POINT_NAME, name);
    SetNewPointName(name);
    SetDlgItemText(IDC_POINT_NAME, g_NewPointName);
}

void CDxfInfo::OnNewNameLeft()
{
    if (RefuseTextNotHeld(GetDlgItem(IDC_NEW_NAME)->m_hWnd, "点名")) {
        SetDlgItemText(IDC_NEW_NAME, m_NewName);
        return;
    }
    CString text;
    GetDlgItemText(IDC_NEW_NAME, text);
    // Tabs and line breaks dropped; kept to what the point file's name columns hold.
    const std::string name = TypedPointName(text.GetString(), RND_NAME_CHARS);
    // Cleared first, so a shorter name leaves no tail of the old one: "XY" after "ABCDE" would
    // otherwise read "XYCDE".
    std::memset(m_NewName, 0, sizeof m_NewName);
    std::memcpy(m_NewName, name.data(), name.size());
    SetDlgItemText(IDC_NEW_NAME, m_NewName);
}

void CDxfInfo::OnHideTwoByte()
{
    g_ShiftLabelToggle = IsDlgButtonChecked(IDC_HIDE_TWO_BYTE) == BST_CHECKED ? 1 : 0;
    RedrawMainViewFull();
}

// ---- Mode 42 ------------------------------------------------------------------------------------

CEModeDxfInfo::CEModeDxfInfo() = default;

void CEModeDxfInfo::Activate() { ShowModePrompt(DRAG_PROMPT, false); }

void CEModeDxfInfo::OnLButtonDown(UINT, CPoint point)
{
    if (g_DxfPick.selectAll && Panel()) Panel()->SelectAll(false);
    // OnLButtonUp compares this point with the release to tell a click from a drag.
    m_Press = point;
}

void CEModeDxfInfo::OnLButtonUp(UINT flags, CPoint point)
{
    if (g_DxfPick.selectAll && Panel()) Panel()->SelectAll(false);
    UINT id = DXF_INFO_DRAG;
    // Only a release on the very pixel of the press is a click; a movement of one pixel already
    // makes a drag.
    if (point.x == m_Press.x && point.y == m_Press.y) {
        g_DxfPick.clickX = point.x, g_DxfPick.clickY = point.y;
        // Shift clicks in a row alternate. The first crosses the line picked before, the second
        // counts as a plain click and picks a new first line, and the third crosses again.
        id = (flags & MK_SHIFT) && m_LastSent != DXF_INFO_SHIFT_CLICK ? DXF_INFO_SHIFT_CLICK : DXF_INFO_CLICK;
    } else {
        g_DxfPick.clickX = m_Press.x, g_DxfPick.clickY = m_Press.y;
        g_DxfPick.dragX = point.x, g_DxfPick.dragY = point.y;
    }
    m_LastSent = id;
    // The coordinates must be in g_DxfPick by now, because SendMessage runs the panel's handler
    // before it returns.
    if (g_DxfInfoDlg && ::IsWindow(g_DxfInfoDlg->m_hWnd)) g_DxfInfoDlg->SendMessage(WM_TIMER, id);
}

void CEModeDxfInfo::OnKeyDown(UINT, UINT, UINT)
{
    // Any key drops the selection, the drag entries and the crossings, and closes the height list.
    if (Panel()) Panel()->SelectAll(false);
}

void CEModeDxfInfo::OnEnd()
{
    if (g_DxfContourListDlg) {
        g_DxfEditList.clear();
        // Only hidden, so that the next Drag can fill and show the same window again.
        g_DxfContourListDlg->ShowWindow(SW_HIDE);
    }
    RedrawMainViewFull();
}

// ---- The frame's command ------------------------------------------------------------------------

void ToggleDxfInfo()
{
    if (!g_MainView) return;
    CEventModeParent* modes = MainModeHolder();
    if (!modes) return;
    // Either one alone is enough to count as open, so the command also clears away a panel or a
    // mode left without its partner.
    if (modes->HasMode(MODE_DXF_INFO_ID) || g_DxfInfoDlg) {
        if (g_DxfInfoDlg) g_DxfInfoDlg->DestroyWindow();
        // Asked again because destroying the panel normally removes the mode in its destructor.
        if (modes->HasMode(MODE_DXF_INFO_ID)) modes->RemoveMode(MODE_DXF_INFO_ID);
    } else {
        // The constructor puts the panel in g_DxfInfoDlg, and the object frees itself in
        // PostNcDestroy. It comes before the mode, whose gestures need a panel to go to.
        new CDxfInfo;
        modes->StartMode(MODE_DXF_INFO_ID, nullptr, true);
    }
    RedrawMainViewFull();
}
