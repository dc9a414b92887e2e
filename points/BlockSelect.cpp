/*
 * Runs a modeless window and the view's mouse and keys for picking points with a rectangle, lasso,
 * sphere or cone, then making the selected ones valid or invalid, protecting, renaming or deleting
 * them. View messages enter through OnBlockSelectMouse, which first offers them to the three-click
 * band picking and then treats them as a handle drag, a range pick or a selection. The window's
 * members and the g_Range* globals hold the state; handlers change them, call ApplyProcessingRange
 * when a range is affected, and let UpdateControls write the result back to the controls. The
 * g_Range* values outlive the window, so they are partly reset when it opens. Points are numbered
 * from 1 and 0 means no point, and operations that renumber points are given the addresses of the
 * numbers still held.
 */
#include "points/BlockSelect.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PointHeight.h"
#include "app/TextHelpers.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "frame/MainFrm.h"
#include "modes/ModeHolder.h"
#include "platform/kernel/Clock.h"
#include "points/BlockDelete.h"
#include "points/BlockDeleteDlg.h"
#include "points/Lasso.h"
#include "points/RegionRange.h"
#include "points/VisiblePoints.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "tin/TinMessages.h"
#include "ui/AlphaMessage.h"
#include "ui/DlgNumbers.h"
#include "ui/DlgTips.h"
#include "ui/OwnerDrawButtons.h"
#include "ui/TypedText.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The one open window, or null. It is set in the constructor and cleared on destruction, and
// OnBlockSelectMouse ignores messages while it is null.
CBlockSelect* g_BlockSelectDlg = nullptr;
// Compared with m_ActivatedAt in OnBlockSelectMouse: while this time is the later one, the mouse
// is left alone here.
uint32_t g_BlockDeleteActivatedAt = 0;

namespace {

constexpr UINT DLG_BLOCK_SELECT = 2076;
constexpr int IDC_SPHERE = 1076, IDC_LOWEST = 1091, IDC_CONE = 1085, IDC_SCREEN_UP = 1092;
constexpr int IDC_RADIUS = 1314, IDC_OFFSET = 1322, IDC_ANGLE = 1320, IDC_NAME = 1321;
constexpr int IDC_FREE = 1078, IDC_RECT = 1084, IDC_CLEAR = 1048, IDC_INVERT = 1055, IDC_APPLY = 1052;
constexpr int IDC_APPLY2 = 1053;
constexpr int IDC_VALID = 1086, IDC_INVALID = 1087, IDC_RENAME = 1088, IDC_PROTECT = 1089, IDC_UNPROTECT = 1090;
constexpr int IDC_SHOW_PROTECTED = 2432, IDC_CIRCLE = 1079, IDC_BAND = 1077;
constexpr int IDC_HORZ = 1324, IDC_VERT = 1325, IDC_LEFT = 1083, IDC_RIGHT = 1082, IDC_READOUT = 1880;
constexpr int IDC_ABOVE = 1080, IDC_BELOW = 1081, IDC_DELETE = 1054, IDC_RANGE_GROUP = 1879;
constexpr double CONE_MIN = 0.01, CONE_MAX = 89.0;   // the stored angle; the edit allows up to 89.99
constexpr double RADIUS_MIN = 0.001;
constexpr int CIRCLE_PICK_DRAG = 10;          // a circle centre is picked by a release after less drag
constexpr int BAND_PICK_DRAG = 5;
constexpr int LASSO_MIN_DRAG = 7;             // a lasso or rectangle needs a longer path
constexpr double BAND_END_SHIFT = 0.4;        // of the data size over the scale: the second end of a one-click band
constexpr double BAND_WIDTH_SHARE = 0.2;
constexpr int VK_D = 'D';

// The numeric edits in m_Numbers order: digits, range and wheel step.
struct stNumberEdit {
    int id;
    int digits;
    double minimum, maximum, step;
};
// Half of DBL_MAX, so that even the width of the range from -HUGE_VALUE to HUGE_VALUE is still a
// finite double.
constexpr double HUGE_VALUE = DBL_MAX / 2;
// Row k describes m_Numbers[k]. DoDataExchange, OnInitDialog and NumberEdit all pair the two by
// index, so a new row needs a matching element in m_Numbers.
constexpr stNumberEdit NUMBER_EDITS[] = {
    {IDC_RADIUS, 3, RADIUS_MIN, HUGE_VALUE, 1.0},  {IDC_OFFSET, 2, -HUGE_VALUE, HUGE_VALUE, 0.01},
    {IDC_ANGLE, 2, CONE_MIN, 89.99, 1.0},          {IDC_HORZ, 3, RADIUS_MIN, HUGE_VALUE, 0.1},
    {IDC_VERT, 2, -HUGE_VALUE, HUGE_VALUE, 0.01},
};

const char* const TEXT_DELETE_QUESTION = "未使用点を削除します。";

// Going through int32_t keeps the sign of coordinates left of or above the view: low bits
// 0xFFFFFFFF come back as x = -1, not 4294967295.
POINT Unpack(int64_t p) { return {static_cast<int32_t>(p & 0xFFFFFFFF), static_cast<int32_t>(p >> 32)}; }

void Repaint()
{
    // -1 sets every flag bit, so nothing drawn earlier is reused on the strength of a cleared
    // flag.
    g_RedrawFlags = -1;
    RedrawMainViewFull();
}

void ClearSelectionBits()
{
    // Points are 1-based, so the loop includes g_RndCount itself. The null test covers the case
    // where no points are loaded.
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i)
        g_RndPoints[i].state &= static_cast<uint8_t>(~RND_STATE_SELECT_BITS);
}

// Insert and Delete in the view: validity of the selected points.
void SetSelectedValidity(int16_t flag)
{
    // flag 0 makes points valid and 1 makes them invalid, unlike m_Validity, which uses 1 and -1.
    MarkModified(DATA_PART_POINTS, 1);
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i) {
        stRndPoint& p = g_RndPoints[i];
        // Outline, out-of-range and protected points keep their validity even when selected. Their
        // selection bits are still cleared below, together with those of the points that were
        // changed.
        if ((p.state & RND_STATE_SELECTED) && !(p.state & (RND_STATE_OUTLINE | RND_STATE_OUT_OF_RANGE | RND_STATE_PROTECTED)))
            p.flag1 = flag;
    }
    ClearSelectionBits();
}

void CopyPosition(int32_t i, double* out)
{
    // i must be a real point number from 1 to g_RndCount. Callers rule out 0 and the negative
    // markers the range globals can hold, because nothing is checked here.
    out[0] = g_RndPoints[i].X;
    out[1] = g_RndPoints[i].Y;
    out[2] = g_RndPoints[i].Z;
}

// held and the points the duplicate-point editor holds while it is open (its
// centre and its last pick): a reordering here renumbers them too.
std::vector<int32_t*> WithOtherWindowsPoints(std::vector<int32_t*> held)
{
    // Addresses are collected, not values, so the callee can write new numbers straight into the
    // other window. They hold only while that window exists, so the list is built afresh for each
    // call.
    if (g_BlockDeleteDlg) {
        held.push_back(&g_BlockDeleteDlg->m_CentrePoint);
        held.push_back(&g_BlockDeleteDlg->m_LastPicked);
    }
    return held;
}

} // namespace

// The map is searched from the top and IDC_NAME (1321) lies inside the IDC_RADIUS to IDC_VERT
// range (1314 to 1325). Its own EN_KILLFOCUS entry must therefore stay above the range entry, or
// leaving the name field would go to OnNumberLeft.
BEGIN_MESSAGE_MAP(CBlockSelect, CDialogEx)
    ON_BN_CLICKED(IDC_PROTECT, OnProtect)
    ON_BN_CLICKED(IDC_UNPROTECT, OnUnprotect)
    ON_BN_CLICKED(IDC_VALID, OnMakeValid)
    ON_BN_CLICKED(IDC_INVALID, OnMakeInvalid)
    ON_BN_CLICKED(IDC_RENAME, OnRenameSwitch)
    ON_EN_KILLFOCUS(IDC_NAME, OnNameLeft)
    ON_BN_CLICKED(IDC_APPLY, OnApply)
    ON_BN_CLICKED(IDC_APPLY2, OnApply)
    ON_BN_CLICKED(IDC_CLEAR, OnClearSelection)
    ON_BN_CLICKED(IDC_INVERT, OnInvert)
    ON_BN_CLICKED(IDC_DELETE, OnDeleteInvalid)
    ON_BN_CLICKED(IDC_SHOW_PROTECTED, OnShowProtected)
    ON_BN_CLICKED(IDC_FREE, OnFreeSelect)
    ON_BN_CLICKED(IDC_RECT, OnRectSelect)
    ON_BN_CLICKED(IDC_SPHERE, OnShapeSwitch)
    ON_BN_CLICKED(IDC_CONE, OnShapeSwitch)
    ON_BN_CLICKED(IDC_LOWEST, OnShapeSwitch)
    ON_BN_CLICKED(IDC_SCREEN_UP, OnScreenUp)
    ON_BN_CLICKED(IDC_CIRCLE, OnCircleRange)
    ON_BN_CLICKED(IDC_BAND, OnBandRange)
    ON_BN_CLICKED(IDC_ABOVE, OnVerticalLimit)
    ON_BN_CLICKED(IDC_BELOW, OnVerticalLimit)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_RIGHT, IDC_LEFT, OnSide)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_RADIUS, IDC_VERT, OnNumberLeft)
    ON_WM_ACTIVATE()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CBlockSelect::CBlockSelect() : CDialogEx(DLG_BLOCK_SELECT)
{
    // Set before Create, because Create runs OnInitDialog before it returns.
    g_BlockSelectDlg = this;
    // Each opening starts from this radius; OnCircleRange copies it into the horizontal distance
    // when the circle is switched on.
    g_RangeCircleRadius = 2.0;
    Create(DLG_BLOCK_SELECT, nullptr);
    // The side bar gives the view its room while the window is open.
    if (g_MainFrame && g_MainFrame->m_hWnd) {
        // Remembered before hiding, because the destructor needs it to bring the same side bar
        // back.
        m_SideBarAtOpen = g_MainFrame->m_CurrentSideBar;
        g_MainFrame->HideSideBars();
    }
}

CBlockSelect::~CBlockSelect()
{
    if (g_BlockSelectDlg == this) g_BlockSelectDlg = nullptr;
    // The side bar comes back only if the frame still names the one seen at opening. If another
    // has become current in the meantime, it is left as it is.
    if (g_MainFrame && g_MainFrame->m_hWnd && g_MainFrame->m_CurrentSideBar == m_SideBarAtOpen)
        g_MainFrame->ToggleSideBarByIndex(m_SideBarAtOpen);
    if (CEventModeParent* modes = MainModeHolder()) {
        HideAlphaMessage();
        // The mode may already have gone by another route, so it is removed only if the holder
        // still has it.
        if (modes->HasMode(MODE_BLOCK_SELECT_ID)) modes->RemoveMode(MODE_BLOCK_SELECT_ID);
    }
}

BOOL CBlockSelect::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the edits to m_Numbers. The set-up below
    // and NumberEdit depend on that.
    CDialogEx::OnInitDialog();
    for (size_t k = 0; k < std::size(NUMBER_EDITS); ++k) {
        CNumSpinEdit& e = m_Numbers[k];
        e.m_nDigits = NUMBER_EDITS[k].digits;
        e.m_nTrimZeros = 0;
        e.m_dMin = NUMBER_EDITS[k].minimum;
        e.m_dMax = NUMBER_EDITS[k].maximum;
        e.m_dStep = NUMBER_EDITS[k].step;
    }
    CheckDlgButton(IDC_SHOW_PROTECTED, BST_CHECKED);
    g_VisiblePointCount = 0;
    // Picks from an earlier opening are dropped, since the points may have been renumbered since
    // then.
    g_RangePointA = g_RangePointB = g_RangePointC = 0;
    g_RangeActive = 0;
    m_ShownPoint = 0;
    // State 0 means the range was never set up, so distances and vertical limits start at zero.
    // With any other state the values of the last opening are kept and shown again.
    if (g_RangeState == 0) {
        g_RangeVertMode = 0;
        g_RangeState = RANGE_STATE_INITIAL;
        g_RangeHorzDist = g_RangeVertDist = 0;
    }
    g_RangeCircleMode = g_RangeBandMode = 0;
    g_RegionLassoMode = 0;
    CheckDlgButton(IDC_RECT, BST_CHECKED);
    CheckDlgButton(IDC_INVALID, BST_CHECKED);
    SetDlgItemIcons(this, {{IDC_RECT, IDI_RECT_SELECT}, {IDC_FREE, IDI_FREE_SELECT}, {IDC_INVERT, IDI_INVERT_SELECTION}},
                    SELECT_ICON_UNITS);
    AddDlgTips(m_Tips, this, {{IDC_INVERT, "選択領域と非選択領域を反転"}, {IDC_FREE, "自由選択"}, {IDC_RECT, "矩形選択"}});
    // Runs last because it derives the ticks for validity, shape and rectangle from the members
    // and globals set above.
    UpdateControls();
    return TRUE;
}

void CBlockSelect::PostNcDestroy()
{
    // The modes are off and the global is null before Repaint, so the redraw no longer finds this
    // window. delete this must stay last: it runs the destructor, and it requires the object to
    // have been created with new.
    ReleaseRegionEditorPoints();
    g_RangeCircleMode = g_RangeBandMode = 0;
    if (g_BlockSelectDlg == this) g_BlockSelectDlg = nullptr;
    Repaint();
    delete this;
}

void CBlockSelect::OnClose() { DestroyWindow(); }

BOOL CBlockSelect::PreTranslateMessage(MSG* msg)
{
    if (m_Tips.m_hWnd) m_Tips.RelayEvent(msg);
    if (msg->message == WM_KEYDOWN) {
        // Enter becomes Tab, so the focus leaves the edit and its kill-focus handler takes the
        // value. Left as Enter, it would press the dialog's default button.
        if (msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
        const bool inName = ::GetFocus() == ::GetDlgItem(m_hWnd, IDC_NAME);
        // In the name field Delete and the letter D are ordinary typing. Elsewhere in the window
        // they take the same route as keys pressed in the view, and returning TRUE keeps them from
        // also reaching the focused control.
        if ((msg->wParam == VK_DELETE || msg->wParam == VK_D) && !inName) {
            OnBlockSelectMouse(WM_KEYDOWN, 0, static_cast<int64_t>(msg->wParam));
            return TRUE;
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CBlockSelect::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    for (size_t k = 0; k < std::size(NUMBER_EDITS); ++k) DDX_Control(dx, NUMBER_EDITS[k].id, m_Numbers[k]);
}

CNumSpinEdit* CBlockSelect::NumberEdit(int id)
{
    // Gives null for an id outside NUMBER_EDITS and for an edit not yet attached, so callers must
    // test the result.
    for (size_t k = 0; k < std::size(NUMBER_EDITS); ++k)
        if (NUMBER_EDITS[k].id == id && m_Numbers[k].m_hWnd) return &m_Numbers[k];
    return nullptr;
}

// The edit's value kept inside its range (written back when it was outside).
double CBlockSelect::Number(int id)
{
    CNumSpinEdit* edit = NumberEdit(id);
    if (!edit) return DlgItemNumber(this, id);
    // The value is read again after ApplyLimits, so the caller gets the corrected number and not
    // the typed one. An angle of 95, for example, is above the edit's 89.99 and is corrected
    // first.
    const double v = edit->GetValue();
    if (v < edit->m_dMin || v > edit->m_dMax) edit->ApplyLimits();
    return edit->GetValue();
}

void CBlockSelect::ShowNumber(int id, double v)
{
    if (CNumSpinEdit* edit = NumberEdit(id)) edit->SetValue(v);
}

void CBlockSelect::UpdateControls()
{
    // Settings that depend on others are corrected here before they are shown: the lowest-point
    // option needs a sphere or cone, and the screen-up option further down needs a cone. Handlers
    // may therefore change one switch and leave the consequences to this call.
    if (!m_Shape.sphere && !m_Shape.cone) m_Shape.lowest = 0;
    GetDlgItem(IDC_LOWEST)->EnableWindow(m_Shape.sphere || m_Shape.cone);
    for (int id : {IDC_VALID, IDC_INVALID, IDC_RENAME, IDC_NAME}) GetDlgItem(id)->EnableWindow(m_Protect == 0);
    GetDlgItem(IDC_OFFSET)->ShowWindow(m_Shape.lowest ? SW_SHOW : SW_HIDE);
    // The stored limit is tighter than the edit's: 89.5 is accepted when typed but is stored and
    // shown as 89.0, which keeps the tangent used for the cone finite.
    m_Shape.coneAngle = m_Shape.coneAngle <= CONE_MIN ? CONE_MIN : m_Shape.coneAngle > CONE_MAX ? CONE_MAX : m_Shape.coneAngle;
    ShowNumber(IDC_RADIUS, m_Shape.radius);
    ShowNumber(IDC_ANGLE, m_Shape.coneAngle);
    ShowNumber(IDC_OFFSET, m_Shape.lowestOffset);
    SetDlgItemText(IDC_NAME, m_Name);
    ShowNumber(IDC_HORZ, g_RangeHorzDist);
    ShowNumber(IDC_VERT, g_RangeVertDist);
    CheckDlgButton(IDC_SPHERE, m_Shape.sphere ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CONE, m_Shape.cone ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_VALID, m_Validity > 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_INVALID, m_Validity < 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_LOWEST, m_Shape.lowest ? BST_CHECKED : BST_UNCHECKED);
    if (!m_Shape.cone) m_Shape.screenUp = 0;
    CheckDlgButton(IDC_SCREEN_UP, m_Shape.screenUp ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_SCREEN_UP)->EnableWindow(m_Shape.cone != 0);
    char text[32];
    // The readout has an order of precedence: the slope once a third range point exists, otherwise
    // the number of the shown point, otherwise the text for no selection.
    if (g_RangePointC > 0) FormatRangeSlope(text, sizeof text, g_RangeSlope);
    else if (m_ShownPoint > 0) std::snprintf(text, sizeof text, "P %d", m_ShownPoint);
    else std::snprintf(text, sizeof text, "No Sellect");
    SetDlgItemText(IDC_READOUT, text);
    CheckDlgButton(IDC_ABOVE, (g_RangeVertMode & RANGE_AT_OR_ABOVE) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_BELOW, (g_RangeVertMode & RANGE_AT_OR_BELOW) ? BST_CHECKED : BST_UNCHECKED);
    // The test is for non-zero, not positive, because B may be RANGE_POS_ONLY: an end with a
    // position but no point still gives a line with two sides.
    GetDlgItem(IDC_RIGHT)->EnableWindow(g_RangePointB != 0);
    GetDlgItem(IDC_LEFT)->EnableWindow(g_RangePointB != 0);
    CheckDlgButton(IDC_RIGHT, g_RangeSide == RANGE_RIGHT_SIDE ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_LEFT, g_RangeSide == RANGE_LEFT_SIDE ? BST_CHECKED : BST_UNCHECKED);
    // The rectangle is what remains when no lasso, sphere, cone or free selection is on, so its
    // tick is derived and not stored.
    const bool shape = g_RegionLassoMode || m_Shape.sphere || m_Shape.cone || Checked(IDC_FREE);
    CheckDlgButton(IDC_RECT, shape ? BST_UNCHECKED : BST_CHECKED);
    if (!shape) g_RegionLassoMode = 0;
}

// ---- What is done to the selection ----------------------------------------------------------

void CBlockSelect::OnProtect()
{
    // m_Protect is 1 to protect, -1 to unprotect and 0 for neither. The two boxes exclude each
    // other, and while either is ticked UpdateControls disables validity and renaming.
    m_Protect = Checked(IDC_PROTECT) ? 1 : 0;
    CheckDlgButton(IDC_UNPROTECT, BST_UNCHECKED);
    UpdateControls();
}

void CBlockSelect::OnUnprotect()
{
    m_Protect = Checked(IDC_UNPROTECT) ? -1 : 0;
    CheckDlgButton(IDC_PROTECT, BST_UNCHECKED);
    UpdateControls();
}

void CBlockSelect::OnMakeValid()
{
    // m_Validity is 1 for valid, -1 for invalid and 0 when neither box is ticked. Unticking the
    // chosen box is thus a way to apply other changes without asking for a validity.
    m_Validity = Checked(IDC_VALID) ? 1 : 0;
    CheckDlgButton(IDC_INVALID, BST_UNCHECKED);
}

void CBlockSelect::OnMakeInvalid()
{
    m_Validity = Checked(IDC_INVALID) ? -1 : 0;
    CheckDlgButton(IDC_VALID, BST_UNCHECKED);
}

void CBlockSelect::OnRenameSwitch()
{
    m_Rename = Checked(IDC_RENAME) ? 1 : 0;
    GetDlgItem(IDC_NAME)->EnableWindow(m_Rename != 0);
}

void CBlockSelect::OnNameLeft()
{
    // A name with characters the program's text lacks is refused: the name before is shown again.
    if (!RefuseTextNotHeld(GetDlgItem(IDC_NAME)->m_hWnd, "点名")) {
        CString text;
        GetDlgItemText(IDC_NAME, text);
        // Control characters dropped, as every point name field drops them; at most 19 bytes.
        const std::string name = TypedPointName(text.GetString(), REGION_NAME_BUFFER - 1);
        // memcpy brings no terminator. Zeroing the whole buffer and capping the name one byte
        // short of it guarantees that m_Name ends with a zero.
        std::memset(m_Name, 0, sizeof(m_Name));
        std::memcpy(m_Name, name.data(), name.size());
    }
    UpdateControls();
}

void CBlockSelect::OnApply()
{
    MarkModified(DATA_PART_POINTS, 1);
    // Clearing shown takes the cone handles out of HitTestRegionHandle, so a cone that has been
    // applied can't be grabbed afterwards.
    m_Shape.shown = m_Shape.anchor = 0;
    stRegionApply what;
    what.validity = m_Validity;
    what.protect = m_Protect;
    what.rename = m_Rename != 0;
    what.name = m_Name;
    stKeptWithoutHeight kept;
    ApplyRegionEdit(what, &kept);
    if (kept.count > 0) AfxMessageBox(PointsKeptWithoutHeightText(kept).c_str(), MB_ICONINFORMATION);
    // With protected points hidden, points protected just now must disappear too; unprotecting
    // creates none to hide. Hiding reorders the points, so m_ShownPoint is passed by address and
    // UpdateControls then shows its new number.
    if (!Checked(IDC_SHOW_PROTECTED) && m_Protect > 0) {
        HideProtectedPoints(WithOtherWindowsPoints({&m_ShownPoint}));
        UpdateControls();
    }
    m_Selected = 0;
    Repaint();
}

void CBlockSelect::OnClearSelection()
{
    // Shift with the button inverts instead of clearing. Escape also arrives here, but
    // OnBlockSelectMouse turns away keys pressed with Shift, so Escape clears.
    if (GetAsyncKeyState(VK_SHIFT) < 0) {
        OnInvert();
        return;
    }
    m_Shape.shown = m_Shape.anchor = 0;
    m_Selected = ClearRegionSelection();
    Repaint();
}

void CBlockSelect::OnInvert()
{
    m_Selected = InvertRegionSelection();
    Repaint();
}

void CBlockSelect::OnDeleteInvalid()
{
    if (!CheckDataRestored()) return;
    if (AfxMessageBox(TEXT_DELETE_QUESTION, MB_YESNO | MB_ICONWARNING) != IDYES) return;
    m_Shape.shown = m_Shape.anchor = 0;
    // m_ShownPoint is not in the list to be renumbered because it is taken from A afterwards. If A
    // was 12 and is 9 after the deletion, 9 is shown; if A was deleted, 0 is shown.
    const int32_t heldA = g_RangePointA;
    DeleteInvalidRegionPoints(WithOtherWindowsPoints({}));
    m_ShownPoint = g_RangePointA > 0 || heldA == 0 ? g_RangePointA : 0;
    m_Selected = 0;
    UpdateControls();
    Repaint();
}

void CBlockSelect::OnShowProtected()
{
    if (Checked(IDC_SHOW_PROTECTED)) {
        ShowHiddenPoints();
    } else if (!CheckDataRestored()) {
        // The click has already removed the tick. It is put back because the protected points stay
        // visible when the data check fails.
        CheckDlgButton(IDC_SHOW_PROTECTED, BST_CHECKED);
        return;
    } else {
        HideProtectedPoints(WithOtherWindowsPoints({&m_ShownPoint}));
        UpdateControls();
    }
    Repaint();
}

// ---- How points are selected ----------------------------------------------------------------

void CBlockSelect::OnFreeSelect()
{
    // Serves both buttons, since OnRectSelect unticks the free box and calls this. Either way
    // sphere, cone and lowest are dropped; only the lasso flag and the enabled state of the shape
    // controls differ.
    const bool free = Checked(IDC_FREE);
    m_Shape.sphere = m_Shape.cone = m_Shape.lowest = 0;
    m_Shape.shown = m_Shape.anchor = 0;
    for (int id : {IDC_SPHERE, IDC_CONE, IDC_RADIUS, IDC_ANGLE, IDC_OFFSET}) GetDlgItem(id)->EnableWindow(!free);
    CheckDlgButton(IDC_RECT, free ? BST_UNCHECKED : BST_CHECKED);
    g_RegionLassoMode = free ? 1 : 0;
    UpdateControls();
}

void CBlockSelect::OnRectSelect()
{
    CheckDlgButton(IDC_FREE, BST_UNCHECKED);
    // CheckDlgButton sends no click message, so the handler has to be called directly.
    OnFreeSelect();
}

void CBlockSelect::OnShapeSwitch()
{
    m_Shape.sphere = Checked(IDC_SPHERE);
    const int32_t cone = Checked(IDC_CONE);
    // Switching the cone on or off discards a tilted axis, so a new cone starts upright. Toggling
    // only the sphere or the lowest option keeps the frame.
    if (cone != m_Shape.cone) m_Shape.frameSet = m_Shape.screenUp = 0;
    m_Shape.cone = cone;
    m_Shape.lowest = Checked(IDC_LOWEST);
    m_Shape.shown = m_Shape.anchor = 0;
    UpdateControls();
    Repaint();
}

// In the 3D view the cone's frame becomes the camera's: its axis points up the
// screen. Otherwise, or unticked, the frame is upright again.
void CBlockSelect::OnScreenUp()
{
    m_Shape.screenUp = m_Shape.cone && Checked(IDC_SCREEN_UP) ? 1 : 0;
    m_Shape.shown = m_Shape.anchor = m_Shape.frameSet = 0;
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // In plan view the tick stays but the frame is the identity. In 3D the camera matrix is
    // copied, so the cone keeps the direction of this moment when the view is turned later.
    const bool camera = g_View3D && m_Shape.screenUp;
    std::copy_n(camera ? g_ViewProj.rotMatrix : identity, 9, m_Shape.frame);
    m_Shape.frameSet = camera ? 1 : 0;
    UpdateControls();
    Repaint();
}

void CBlockSelect::OnNumberLeft(UINT id)
{
    // Also called directly for wheel steps and by ResetVerticalLimits, so the value comes from the
    // edit and not from the notification.
    const double v = Number(static_cast<int>(id));
    switch (id) {
    case IDC_RADIUS: m_Shape.radius = v < RADIUS_MIN ? RADIUS_MIN : v; break;
    case IDC_ANGLE:
        m_Shape.coneAngle = v;
        // UpdateControls comes first because it clamps the angle the sweep then uses: 89.5 becomes
        // 89.0 before any point is tested. Handle 0 says that no handle was dragged.
        UpdateControls();
        SelectSweptCone(m_Shape, 0, m_Current);
        break;
    case IDC_OFFSET: m_Shape.lowestOffset = v; break;
    case IDC_HORZ:
        g_RangeHorzDist = v < RADIUS_MIN ? RADIUS_MIN : v;
        // The circle remembers its own radius. After 5 is typed in circle mode, a band may use
        // another distance, and switching the circle on again brings 5 back.
        if (g_RangeCircleMode) g_RangeCircleRadius = g_RangeHorzDist;
        // A circle can be held by a centre that is not a point, so a zero A alone does not mean
        // there is no range to recompute.
        if (g_RangePointA != 0 || (g_RangeCircleMode && g_RangeCentreHeld)) ApplyProcessingRange();
        break;
    case IDC_VERT:
        g_RangeVertDist = v;
        if (g_RangePointA != 0) ApplyProcessingRange();
        break;
    // The message range also covers ids without a number of interest here; they leave without a
    // redraw.
    default: return;
    }
    UpdateControls();
    Repaint();
}

// A notch over a numeric edit has stepped it already; one that reaches the
// window otherwise steps the focused edit. Either way its value is taken as if
// the edit had been left. With no such edit focused the view gets the wheel.
BOOL CBlockSelect::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    HWND focus = ::GetFocus();
    CNumSpinEdit* edit = focus && ::GetParent(focus) == m_hWnd ? NumberEdit(::GetDlgCtrlID(focus)) : nullptr;
    if (!edit) {
        PassWheelToMainView(flags, delta, point);
        return TRUE;
    }
    // m_bWheelChanged says the edit has already moved for this notch; stepping again would double
    // it. The flag is reset so that the next notch is judged afresh.
    if (!edit->m_bWheelChanged) edit->SetValue(edit->WheelValue(edit->GetValue(), delta, (flags & MK_SHIFT) != 0));
    edit->m_bWheelChanged = false;
    OnNumberLeft(static_cast<UINT>(::GetDlgCtrlID(focus)));
    return TRUE;
}

// A right double click on the range group sets both distances to 0; the range
// itself is recomputed at its next change.
void CBlockSelect::OnRButtonDblClk(UINT flags, CPoint point)
{
    if (CWnd* group = GetDlgItem(IDC_RANGE_GROUP)) {
        CRect r;
        group->GetWindowRect(&r);
        ScreenToClient(&r);
        if (r.PtInRect(point)) {
            // Set directly, so the 0.001 floor of OnNumberLeft does not apply. A horizontal
            // distance of exactly 0 in RANGE_STATE_INITIAL is what makes a one-click band choose
            // its own width.
            g_RangeHorzDist = g_RangeVertDist = 0;
            UpdateControls();
            Repaint();
        }
    }
    CDialogEx::OnRButtonDblClk(flags, point);
}

// ---- The processing range -------------------------------------------------------------------

void CBlockSelect::ClearRangeChoice()
{
    // A, the distances and the mode flags are left to the caller. Callers must note whether a
    // range existed before this call, because g_RangeCentreHeld is part of that test.
    g_RangeCentreHeld = 0;
    g_RangeSide = 0;
    g_RangeVertMode = 0;
    m_ShownPoint = 0;
    g_RangePointB = g_RangePointC = 0;
    g_RangeActive = 0;
}

void CBlockSelect::OnCircleRange()
{
    const bool had = g_RangePointA != 0;
    ClearRangeChoice();
    g_RangeCircleMode = Checked(IDC_CIRCLE);
    // A is zero before ResetVerticalLimits runs, so the handlers it calls do not recompute. If
    // there was a range, a single ApplyProcessingRange afterwards takes it away.
    g_RangePointA = 0;
    if (g_RangeCircleMode) {
        g_RangeBandMode = 0;
        CheckDlgButton(IDC_BAND, BST_UNCHECKED);
        // OnBlockSelectMouse ignores the mouse while g_EditOp is set, so the click for the centre
        // would not arrive without this.
        g_EditOp = 0;
        g_RangeHorzDist = g_RangeCircleRadius;
        ResetVerticalLimits();
        if (had) ApplyProcessingRange();
    } else {
        ApplyProcessingRange();
    }
    UpdateControls();
    Repaint();
}

void CBlockSelect::OnBandRange()
{
    // Must be worked out before ClearRangeChoice, which resets g_RangeCentreHeld. Unlike the
    // circle, the band leaves the horizontal distance as it is.
    const bool had = g_RangePointA != 0 || (g_RangeCircleMode && g_RangeCentreHeld);
    ClearRangeChoice();
    g_RangeBandMode = Checked(IDC_BAND);
    g_RangePointA = 0;
    if (g_RangeBandMode) {
        g_RangeCircleMode = 0;
        CheckDlgButton(IDC_CIRCLE, BST_UNCHECKED);
        ResetVerticalLimits();
    }
    if (had || !g_RangeBandMode) ApplyProcessingRange();
    UpdateControls();
    Repaint();
}

// A new range type starts with no vertical limit: both limit boxes unticked and
// V back to 0, taken as if typed.
void CBlockSelect::ResetVerticalLimits()
{
    if (Checked(IDC_ABOVE) || Checked(IDC_BELOW)) {
        CheckDlgButton(IDC_ABOVE, BST_UNCHECKED);
        CheckDlgButton(IDC_BELOW, BST_UNCHECKED);
        // OnVerticalLimit reads the boxes, so they are unticked first; CheckDlgButton alone would
        // not change g_RangeVertMode.
        OnVerticalLimit();
    }
    SetDlgItemText(IDC_VERT, "0.0");
    OnNumberLeft(IDC_VERT);
}

void CBlockSelect::OnVerticalLimit()
{
    // The two limits are separate bits, so both can be on at once.
    g_RangeVertMode = (Checked(IDC_ABOVE) ? RANGE_AT_OR_ABOVE : 0) | (Checked(IDC_BELOW) ? RANGE_AT_OR_BELOW : 0);
    if (g_RangePointA != 0) ApplyProcessingRange();
    Repaint();
}

void CBlockSelect::OnSide(UINT id)
{
    const bool on = Checked(static_cast<int>(id));
    // Unticking the chosen side gives 0, no side. The other button is brought into line by
    // UpdateControls, which derives both ticks from g_RangeSide.
    g_RangeSide = !on ? 0 : id == IDC_RIGHT ? RANGE_RIGHT_SIDE : RANGE_LEFT_SIDE;
    // A side has meaning only relative to the line from A to B, so both ends are needed.
    if (g_RangePointA != 0 && g_RangePointB != 0) ApplyProcessingRange();
    UpdateControls();
    Repaint();
}

// ---- Activation -----------------------------------------------------------------------------

void CBlockSelect::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    // This time decides which region window gets the view's mouse, so it is renewed at each
    // activation and not just at opening.
    if (state == WA_ACTIVE || state == WA_CLICKACTIVE) m_ActivatedAt = timeGetTime();
    CDialogEx::OnActivate(state, other, minimized);
}

void CBlockSelect::OnSetFocus(CWnd* old)
{
    CDialogEx::OnSetFocus(old);
    CheckDlgButton(g_RegionLassoMode ? IDC_FREE : IDC_RECT, BST_CHECKED);
    RestartModeOnFocus(MODE_BLOCK_SELECT_ID, nullptr);
}

// ---- The view's mouse and keys --------------------------------------------------------------

// ---- The three-click band --------------------------------------------------------------------

namespace {

constexpr int BAND_PICK_RADIUS = 30;
constexpr double BAND_SIDE_BAND = 0.0001;

// The preview lines (pairs of screen points) inverted onto the view: drawn
// twice they are gone.
void InvertLines(const std::vector<POINT>& lines)
{
    if (!g_MainViewHwnd || !::IsWindow(g_MainViewHwnd)) return;
    HDC dc = ::GetDC(g_MainViewHwnd);
    if (!dc) return;
    const int oldRop = SetROP2(dc, R2_NOT);
    // Points are taken in pairs: an empty list draws nothing and a last point without a partner is
    // skipped.
    for (size_t k = 0; k + 1 < lines.size(); k += 2) {
        MoveToEx(dc, lines[k].x, lines[k].y, nullptr);
        LineTo(dc, lines[k + 1].x, lines[k + 1].y);
    }
    SetROP2(dc, oldRop);
    ::ReleaseDC(g_MainViewHwnd, dc);
}

// Uses g_ViewProj as it stands, so SetupViewProjection must have run for the current view. On a
// button press HitTestRegionHandle has done that.
POINT Screen(const double* world)
{
    POINT p{0, 0};
    ProjectPoint(&g_ViewProj, world, &p);
    return p;
}

void ShowPreview(CBlockSelect* dlg, std::vector<POINT> lines)
{
    // Inverting the old lines again removes them. If a redraw has already wiped them, doing so
    // would draw them anew, hence the flag.
    if (!dlg->m_PreviewErased) InvertLines(dlg->m_Preview);
    InvertLines(lines);
    dlg->m_Preview = std::move(lines);
    dlg->m_PreviewErased = false;
}

} // namespace

void CalcBandPickTick(POINT cursor, int32_t first, int32_t candidate, POINT* a, POINT* b)
{
    const stRndPoint& f = g_RndPoints[first];
    const stRndPoint& c = g_RndPoints[candidate];
    // The tick is perpendicular to the line from first to candidate and as long as their distance.
    // With first at (0, 0) and candidate at (4, 0), its ends are (4, 2) and (4, -2), a length of
    // 4.
    const double dX = c.X - f.X, dY = c.Y - f.Y;
    const double q1[3] = {c.X - dY / 2, c.Y + dX / 2, f.Z}, q2[3] = {c.X + dY / 2, c.Y - dX / 2, f.Z};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    *a = Screen(q1);
    *b = Screen(q2);
    // Moves the tick so that its middle is at the cursor. Ends at x = 100 and 140 with the cursor
    // at 125 shift by 5, to 105 and 145.
    const int sx = cursor.x - (a->x + b->x) / 2, sy = cursor.y - (a->y + b->y) / 2;
    a->x += sx;
    a->y += sy;
    b->x += sx;
    b->y += sy;
}

bool TrackBandPicks(CBlockSelect* dlg, UINT message, UINT flags, POINT point)
{
    // True means the message is used up and OnBlockSelectMouse stops there. Once a range is active
    // the picks are over and messages pass through; the flag keeps the old preview from being
    // inverted later.
    if (!g_RangeBandMode || g_RangeActive) {
        dlg->m_PreviewErased = true;
        return false;
    }
    std::vector<int32_t>& picks = dlg->m_BandPicks;
    if (message == WM_RBUTTONDBLCLK) {
        picks.clear();
        dlg->m_PreviewErased = true;
        Repaint();
        return true;
    }
    if (message == WM_LBUTTONUP) {
        if (picks.size() >= 3) picks.clear();
        const int32_t p = PickBlockSelectPoint(point.x, point.y, BAND_PICK_RADIUS);
        // A second click on a point already picked adds nothing, since the three picks must
        // differ.
        if (p > 0 && std::find(picks.begin(), picks.end(), p) == picks.end()) picks.push_back(p);
        dlg->m_PreviewErased = true;
        if (picks.size() == 2) RedrawMainViewFull();
        if (picks.size() < 3) return true;
        const stRndPoint &p1 = g_RndPoints[picks[0]], &p2 = g_RndPoints[picks[1]], &p3 = g_RndPoints[picks[2]];
        int side = SIDE_ON;
        // The third point gives the band its width, so it must lie off the line through the first
        // two by more than the tolerance.
        if (ClassifyPointSide(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, BAND_SIDE_BAND, &side) != GEO_DONE ||
            side == SIDE_ON) {
            picks.pop_back();   // on the line: the click takes the one-click band instead
            return false;
        }
        double dist = 0, fx = 0, fy = 0;
        int where = 0;
        DistPointToSegment(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, BAND_SIDE_BAND, &dist, &fx, &fy, &where);
        dlg->m_ShownPoint = picks[0];
        CopyPosition(picks[0], g_RangePosA);
        CopyPosition(picks[1], g_RangePosB);
        g_RangePointA = picks[0];
        g_RangePointB = picks[1];
        g_RndDepthSort = 1;
        // The width of the last preview box is preferred; the distance of the third point from the
        // segment serves when no preview has set one.
        g_RangeHorzDist = dlg->m_BandWidth > 0 ? dlg->m_BandWidth : dist;
        g_RangeActive = 1;
        g_RangeState = RANGE_STATE_WIDTH_SET;
        g_RangeSide = 0;
        dlg->UpdateControls();
        ApplyProcessingRange();
        RedrawMainViewFull();
        // The press that began this click set m_PressState. The normal release code is skipped
        // after returning true, so it is reset here.
        dlg->m_PressState = 0;
        picks.clear();
        return true;
    }
    if (message != WM_MOUSEMOVE) return false;
    // A drag with the left button is swallowed, so no rectangle or lasso starts while the band is
    // being picked.
    if (flags & MK_LBUTTON) return true;
    if (flags & MK_RBUTTON) {
        // Marked as gone, so that the next ShowPreview does not invert stale lines.
        dlg->m_PreviewErased = true;
        return true;
    }
    if (picks.empty() || picks.size() >= 3) return true;
    const int32_t c = PickBlockSelectPoint(point.x, point.y, BAND_PICK_RADIUS);
    if (c <= 0) return false;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    double w1[3];
    CopyPosition(picks[0], w1);
    const POINT s1 = Screen(w1);
    if (picks.size() == 1) {
        POINT a, b;
        CalcBandPickTick(point, picks[0], c, &a, &b);
        ShowPreview(dlg, {s1, point, a, b});
        return true;
    }
    const stRndPoint &p1 = g_RndPoints[picks[0]], &p2 = g_RndPoints[picks[1]], &pc = g_RndPoints[c];
    double w = 0, fx = 0, fy = 0;
    int where = 0;
    if (DistPointToSegment(p1.X, p1.Y, p2.X, p2.Y, pc.X, pc.Y, BAND_SIDE_BAND, &w, &fx, &fy, &where) != GEO_DONE)
        return false;
    int side = SIDE_ON;
    ClassifyPointSide(p1.X, p1.Y, p2.X, p2.Y, pc.X, pc.Y, BAND_SIDE_BAND, &side);
    if (side == SIDE_ON) return true;
    // The offset o is the unit normal of the line times the width w. A zero length has no normal
    // and must not reach the division.
    const double dX = p2.X - p1.X, dY = p2.Y - p1.Y, len = std::sqrt(dX * dX + dY * dY);
    if (len <= 0) return true;
    double nX = -dY / len, nY = dX / len;
    if (side == SIDE_LEFT) {
        nX = -nX;
        nY = -nY;
    }
    const double o[2] = {nX * w, nY * w};
    const double a1[3] = {p1.X + o[0], p1.Y + o[1], p1.Z}, a2[3] = {p2.X + o[0], p2.Y + o[1], p2.Z};
    double w2[3];
    CopyPosition(picks[1], w2);
    const POINT s2 = Screen(w2), q1 = Screen(a1), q2 = Screen(a2);
    // The box covers both sides of the line: m1 and m2 are the screen mirrors of q1 and q2 about
    // the line's ends. With s1.x = 100 and q1.x = 130, m1.x is 70.
    const POINT m1{2 * s1.x - q1.x, 2 * s1.y - q1.y}, m2{2 * s2.x - q2.x, 2 * s2.y - q2.y};
    ShowPreview(dlg, {m1, m2, m2, q2, q2, q1, q1, m1});
    // Kept for the third click, which uses this width for the band.
    dlg->m_BandWidth = w;
    return true;
}

// ---- Handles ---------------------------------------------------------------------------------

namespace {

constexpr int HANDLE_PIXELS = 6;
// Above the largest possible sum of 6 + 6 = 12 pixels, so the first handle within reach is
// accepted.
constexpr int HANDLE_BEST_START = 100;
constexpr int HANDLE_DROP_RADIUS = 20;
constexpr int HANDLE_MOVED = 3;
constexpr double CONE_LENGTH_SHARE = 0.15;
constexpr double WIDEN_STEP = 0.01;

void WorldAlong(const double* c, double k, const double* row, double* out)
{
    // A frame row is stored in the order Y, Z, X. The identity's second row (0, 1, 0) with k = 5
    // therefore raises Z by 5, which makes the upright axis vertical.
    out[0] = c[0] + k * row[2];
    out[1] = c[1] + k * row[0];
    out[2] = c[2] + k * row[1];
}

// A view width of 1000 at scale 10 gives 100. The fallback avoids a division by zero before a
// scale is set.
double ViewWidthWorld() { return g_ViewScale > 0 ? g_ViewWidth / g_ViewScale : 1.0; }

// The six cone handles: tip, +first, -first, +third, -third, centre.
void ConeHandles(const stRegionShape& s, double out[6][3])
{
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double* f = s.frameSet ? s.frame : identity;
    // The cone length is a share of the view width, so the handles keep their size on screen at
    // any zoom. For a width of 100, t is 15; at 45 degrees u is also 15, or 17 with a sphere of
    // radius 2.
    const double t = CONE_LENGTH_SHARE * ViewWidthWorld();
    const double u = std::tan(s.coneAngle * 3.14159265358979323846 / 180.0) * t + (s.sphere ? s.radius : 0.0);
    WorldAlong(s.centre, t, f + 3, out[0]);
    WorldAlong(out[0], u, f, out[1]);
    WorldAlong(out[0], -u, f, out[2]);
    WorldAlong(out[0], u, f + 6, out[3]);
    WorldAlong(out[0], -u, f + 6, out[4]);
    for (int j = 0; j < 3; ++j) out[5][j] = s.centre[j];
}

// The point a range handle was dropped on becomes A, B or C.
void DropRangeHandle(CBlockSelect* dlg, int handle, POINT at)
{
    // With no point near the drop the range stays as it was.
    const int32_t p = PickBlockSelectPoint(at.x, at.y, HANDLE_DROP_RADIUS);
    if (p == 0) return;
    g_RangePointC = 0;
    if (handle == 31) {
        // The middle handle needs more than 3 pixels of movement to set C. A mere click on it
        // leaves C cleared, which removes the third point.
        if (dlg->m_HandleDragLength > HANDLE_MOVED) g_RangePointC = p;
    } else if (handle == 21) {
        g_RangePointB = p;
        dlg->m_ShownPoint = g_RangePointA;
    } else {
        dlg->m_ShownPoint = p;
        // Moving A when there is no B turns the old A into B, so a single point grows into a line.
        // A circle has only a centre, so B is cleared again for it.
        if (g_RangePointB == 0) g_RangePointB = g_RangePointA;
        g_RangePointA = p;
        if (g_RangeCircleMode) g_RangePointB = 0;
    }
    if (g_RangePointB > 0) CopyPosition(g_RangePointB, g_RangePosB);
    // The branches for both ends have set m_ShownPoint to A, so its position is the one to store
    // for A.
    if (dlg->m_ShownPoint > 0) CopyPosition(dlg->m_ShownPoint, g_RangePosA);
    ApplyProcessingRange();
    g_RedrawFlags = -1;
    dlg->UpdateControls();
}

} // namespace

int32_t HitTestRegionHandle(const CBlockSelect* dlg, int x, int y, POINT* at)
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    // The result is 0 for none, 1 to 6 for the cone handles, and 11, 21 or 31 for A, B or the
    // middle. at is written only when something is found.
    int32_t found = 0;
    int best = HANDLE_BEST_START;
    auto consider = [&](int32_t id, const double* w) {
        POINT p;
        if (ProjectPoint(&g_ViewProj, w, &p) != 0) return;
        const int dx = std::abs(p.x - x), dy = std::abs(p.y - y);
        // Both distances must be within 6 pixels, and the smallest sum wins. On a tie the later
        // handle replaces the earlier, so range handles take precedence over cone handles.
        if (dx > HANDLE_PIXELS || dy > HANDLE_PIXELS || dx + dy > best) return;
        best = dx + dy;
        found = id;
        *at = p;
    };
    const stRegionShape& s = dlg->m_Shape;
    if (s.cone && s.shown) {
        double h[6][3];
        ConeHandles(s, h);
        for (int k = 0; k < 6; ++k) consider(k + 1, h[k]);
    }
    if (g_RangePointA != 0 && g_RangePointA <= g_RndCount) {
        double a[3], b[3];
        // A negative A stands for a centre that is not a point; its position is in
        // g_RangeCentrePos.
        if (g_RangePointA > 0) CopyPosition(g_RangePointA, a);
        else std::copy(g_RangeCentrePos, g_RangeCentrePos + 3, a);
        consider(11, a);
        if (g_RangePointB != 0) {
            if (g_RangePointB > 0 && g_RangePointB <= g_RndCount) CopyPosition(g_RangePointB, b);
            else std::copy(g_RangePosB, g_RangePosB + 3, b);
            consider(21, b);
            // Until C exists its handle is midway between A and B, so there is something to drag
            // when choosing it.
            double c[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
            if (g_RangePointC > 0 && g_RangePointC <= g_RndCount) CopyPosition(g_RangePointC, c);
            consider(31, c);
        }
    }
    return found;
}

void DragConeHandle(CBlockSelect* dlg, POINT point)
{
    stRegionShape& s = dlg->m_Shape;
    const int dx = point.x - dlg->m_Current.x, dy = point.y - dlg->m_Current.y;
    if (dlg->m_Grabbed == 1) {
        // An unset frame may still hold old values, so the turn starts from the upright one.
        if (!s.frameSet) {
            static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            std::copy(identity, identity + 9, s.frame);
        }
        // The caller adds to m_HandleDragLength after this call, so 0 tells DragAxis3D that the
        // drag is just starting.
        if (g_View3D) DragAxis3D(s.frame, g_ViewProj.rotMatrix, dx, dy, dlg->m_HandleDragLength == 0, &dlg->m_RotationSign);
        else DragAxisPlan(s.frame, dx, dy);
        s.frameSet = 1;
    } else {
        double h[6][3];
        ConeHandles(s, h);
        POINT tip;
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        if (ProjectPoint(&g_ViewProj, h[0], &tip) != 0) return;
        double a = tip.y - dlg->m_Press.y, b = tip.x - dlg->m_Press.x;
        // A press almost on the tip would make the divisor below nearly zero; setting both parts
        // to 1 keeps it at 2.
        if (std::fabs(a) + std::fabs(b) < 2) a = b = 1;
        const double far2 = double(tip.y - point.y) * (tip.y - point.y) + double(tip.x - point.x) * (tip.x - point.x);
        const double t = std::tan(dlg->m_ConeAngleAtPress * 3.14159265358979323846 / 180.0) + WIDEN_STEP;
        // The tangent at the press, plus a small step, grows with the square of the distance from
        // the tip. Pressed 50 pixels away at 30 degrees and dragged to 100, it is (0.577 + 0.01) *
        // 4 = 2.35, about 66.9 degrees. The step lets even a very narrow cone open, and
        // UpdateControls clamps the result.
        s.coneAngle = std::atan(t * far2 / (a * a + b * b)) * 180.0 / 3.14159265358979323846;
        dlg->UpdateControls();
    }
    RedrawMainViewFull();
}

// ---- The view's mouse and keys (continued) ---------------------------------------------------

int32_t OnBlockSelectMouse(UINT message, UINT flags, int64_t packed)
{
    CBlockSelect* dlg = g_BlockSelectDlg;
    if (!dlg) return 0;
    // With Ctrl, Shift or Alt down the message is not handled here, and a gesture already begun is
    // abandoned.
    if ((flags & MK_CONTROL) || GetAsyncKeyState(VK_CONTROL) < 0 || GetAsyncKeyState(VK_SHIFT) < 0 ||
        GetAsyncKeyState(VK_MENU) < 0) {
        dlg->m_PressState = 0;
        return 0;
    }
    if (message == WM_KEYDOWN) {
        const int key = static_cast<int>(packed & 0xFFFFFFFF);
        if (key != VK_INSERT && key != VK_DELETE && key != VK_ESCAPE && key != VK_D) return 0;
        dlg->m_Shape.shown = dlg->m_Shape.anchor = 0;
        if (key == VK_INSERT || key == VK_DELETE) {
            dlg->m_Selected = 0;
            SetSelectedValidity(key == VK_INSERT ? 0 : 1);
        } else if (key == VK_ESCAPE) {
            dlg->OnClearSelection();
        } else {
            dlg->OnDeleteInvalid();
            // The selection is cleared whatever was answered to the deletion question.
            ClearSelectionBits();
        }
        RedrawMainViewFull();
        return 1;
    }
    if (g_EditOp != 0) {
        dlg->m_PressState = 0;
        return 0;
    }
    // Comes after the key handling, so the keys above work regardless of which window was
    // activated last.
    if (g_BlockDeleteActivatedAt > dlg->m_ActivatedAt) return 0;
    const POINT point = Unpack(packed);
    if (TrackBandPicks(dlg, message, flags, point)) return 0;
    switch (message) {
    case WM_LBUTTONDOWN: {
        // m_PressState is a set of bits: 1 for pressed, 2 for a rectangle currently drawn.
        dlg->m_PressState = 1;
        dlg->m_Press = dlg->m_Current = point;
        dlg->m_DragLength = dlg->m_HandleDragLength = 0;
        // DragConeHandle scales from this angle, so the result depends on where the cursor is now
        // and not on how many moves it took.
        dlg->m_ConeAngleAtPress = dlg->m_Shape.coneAngle;
        POINT at;
        dlg->m_Grabbed = HitTestRegionHandle(dlg, point.x, point.y, &at);
        dlg->m_HandleLine.clear();
        if (dlg->m_Grabbed) {
            // A grabbed handle must not also start a selection, so the press is withdrawn.
            dlg->m_PressState = 0;
            DrawViewHandleBox(at);
            // An end of the band dragged: its rubber line starts at the other end.
            if (g_RangePointA > 0 && g_RangePointB > 0 && (dlg->m_Grabbed == 11 || dlg->m_Grabbed == 21))
                dlg->m_Press = Screen(dlg->m_Grabbed == 21 ? g_RangePosA : g_RangePosB);
        }
        g_LassoPointCount = 0;
        return 1;
    }
    case WM_MOUSEMOVE:
        // The button was released where no message arrived; the unfinished gesture is dropped.
        if (!(flags & MK_LBUTTON)) {
            dlg->m_PressState = dlg->m_Grabbed = 0;
            return 0;
        }
        if (dlg->m_Grabbed) {
            if (dlg->m_Grabbed <= 5) {
                DragConeHandle(dlg, point);
            } else {
                // Inverting the old line removes it before the new one is drawn. At the first move
                // the list is empty and this draws nothing.
                InvertLines(dlg->m_HandleLine);
                dlg->m_HandleLine = {dlg->m_Press, point};
                InvertLines(dlg->m_HandleLine);
            }
            dlg->m_HandleDragLength += std::abs(point.x - dlg->m_Current.x) + std::abs(point.y - dlg->m_Current.y);
            dlg->m_Current = point;
            return 0;
        }
        if (!dlg->m_PressState) return 0;
        // The path is summed, not the net movement: 4 pixels right and 4 back make 8, which is
        // above LASSO_MIN_DRAG and counts as a drag.
        dlg->m_DragLength += std::abs(point.x - dlg->m_Current.x) + std::abs(point.y - dlg->m_Current.y);
        // The rubber line of the lasso, or the inverting box of the rectangle.
        if (g_RegionLassoMode) {
            DrawViewSegment(dlg->m_Current, point, RGB(255, 0, 192));
            // The start of each segment is stored, so the first lasso point is where the button
            // went down.
            AppendLassoPoint(dlg->m_Current.x, dlg->m_Current.y);
        } else if (!dlg->m_Shape.sphere && !dlg->m_Shape.cone) {
            // The old box is inverted away only if one was drawn, which bit 2 records.
            if (dlg->m_PressState & 2) DrawViewNotRect(dlg->m_Press, dlg->m_Current);
            DrawViewNotRect(dlg->m_Press, point);
            dlg->m_PressState |= 2;
        }
        dlg->m_Current = point;
        return 0;
    case WM_LBUTTONUP: break;
    default: return 0;
    }
    dlg->m_Current = point;
    if (const int32_t grabbed = dlg->m_Grabbed) {
        dlg->m_Grabbed = 0;
        dlg->m_HandleLine.clear();
        if (grabbed <= 6) dlg->m_Selected = SelectSweptCone(dlg->m_Shape, grabbed, point);
        else DropRangeHandle(dlg, grabbed, point);
        dlg->m_DragLength = dlg->m_PressState = 0;
        RedrawMainViewFull();
        return 0;
    }
    // A range not yet set: a click on a point places the circle, or starts a band.
    if (g_RangeCircleMode && g_RangePointA == 0 && !g_RangeActive && dlg->m_DragLength < CIRCLE_PICK_DRAG) {
        const int32_t p = PickBlockSelectPoint(point.x, point.y, REGION_CLICK_RADIUS);
        dlg->m_ShownPoint = p;
        if (p > 0) {
            g_RangePointB = 0;
            g_RangePointA = p;
            g_RangeActive = 1;
            CopyPosition(p, g_RangePosA);
            g_RangeHorzDist = g_RangeCircleRadius;
            ApplyProcessingRange();
            dlg->UpdateControls();
        }
        // Cleared even when no point was near, so a click meant for the range never selects points
        // as well.
        dlg->m_PressState = 0;
    } else if (g_RangeBandMode && g_RangePointA == 0 && !g_RangeActive && dlg->m_DragLength < BAND_PICK_DRAG) {
        const int32_t p = PickBlockSelectPoint(point.x, point.y, REGION_CLICK_RADIUS);
        dlg->m_ShownPoint = p;
        if (p > 0 && g_ViewScale > 0) {
            g_RangePointA = p;
            g_RangeActive = 1;
            CopyPosition(p, g_RangePosA);
            CopyPosition(p, g_RangePosB);
            // Scaled to the view: with a data size of 500 and scale 10, the second end lies 0.4 *
            // 500 / 10 = 20 further along Y, and the default width is 10.
            const double k = BAND_END_SHIFT * g_DataSize / g_ViewScale;
            g_RangePosB[1] += k;
            // The default width is used only while none has been set; the state change then keeps
            // later bands from replacing the user's value.
            if (g_RangeHorzDist == 0 && g_RangeState == RANGE_STATE_INITIAL) {
                g_RangeState = RANGE_STATE_WIDTH_SET;
                g_RangeHorzDist = BAND_WIDTH_SHARE * g_DataSize / g_ViewScale;
            }
            // B has no point behind it, so code using this end must read g_RangePosB and not index
            // the point array.
            g_RangePointB = RANGE_POS_ONLY;
            ApplyProcessingRange();
            dlg->UpdateControls();
        }
        dlg->m_PressState = 0;
    }
    if (dlg->m_PressState) {
        // The anchor survives only a cone gesture of at least BAND_PICK_DRAG pixels.
        if (!dlg->m_Shape.cone || dlg->m_DragLength < BAND_PICK_DRAG) dlg->m_Shape.anchor = 0;
        if (dlg->m_DragLength > LASSO_MIN_DRAG) {
            // The lasso's result is added to the count, while SelectByShape returns the new count.
            // A long drag with a sphere or cone selects nothing; these work by click.
            if (g_RegionLassoMode) dlg->m_Selected += MarkPointsInLasso(false);
            else if (!dlg->m_Shape.sphere && !dlg->m_Shape.cone)
                dlg->m_Selected = SelectByShape(dlg->m_Shape, dlg->m_Press, dlg->m_Current, dlg->m_DragLength);
        } else {
            dlg->m_Selected = SelectByShape(dlg->m_Shape, dlg->m_Press, dlg->m_Current, dlg->m_DragLength);
        }
    }
    g_LassoPointCount = 0;
    dlg->m_DragLength = dlg->m_PressState = 0;
    if (dlg->m_Selected) g_RedrawFlags = -1;
    RedrawMainViewFull();
    return 0;
}
