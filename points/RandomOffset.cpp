/*
 * Makes new random points from the base point g_PickPointA: one at a direction angle and distance,
 * or a ring of a circle or square with an optional second ring. The choices live in the members of
 * one static dialog; ShowValues writes them to the controls, and leaving a field reads it back.
 * OnCompute checks the angle where it matters and hands over to one of two methods. The single
 * point is staged behind the last point and left to the edit dialog that DoModal opens afterwards.
 * The ring is stored point by point and cut off again when the user declines it.
 */
#include "points/RandomOffset.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "modes/AppendPoint.h"
#include "app/EditPoint.h"
#include "modes/ModeBase.h"
#include "points/RandomSet.h"
#include "render/ViewProjection.h"
#include "tin/TinHeight.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/DlgNumbers.h"
#include "ui/PointInputSettings.h"
#include "ui/TypedText.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>

// The open dialog, or null. OnInitDialog sets it once the choices are in range; cancelling,
// finishing a ring, WM_DESTROY and the destructor clear it.
CRandomOffset* g_RandomOffsetDlg = nullptr;

namespace {

constexpr int IDC_ONE_POINT = 1672, IDC_POLYGON = 1673;
// The range 1633 to 1638 also spans 1634 and 1635, which OnZMethod ignores through its default
// case.
constexpr int IDC_Z_DIFFERENCE = 1633, IDC_Z_GRADIENT = 1636, IDC_Z_GIVEN = 1637, IDC_Z_TIN = 1638;
constexpr int IDC_ANGLE = 1328, IDC_DISTANCE = 1329, IDC_Z_VALUE = 1330, IDC_NAME = 1333;
// The second-ring buttons 1662 and 1663 lie between these two ids, so the message map gives square
// and circle a range of one id each instead of a common one.
constexpr int IDC_CIRCLE = 1664, IDC_SQUARE = 1661;
constexpr int IDC_DIAMETER = 1348, IDC_CIRCLE_DIVISIONS = 1350, IDC_SIDE_DIVISIONS = 1351;
constexpr int IDC_RING2_MAKE = 1663, IDC_RING2_SKIP = 1662;
// The ids do not follow the order of the rules: gradient has the highest, so difference to
// gradient is the range that covers all four.
constexpr int IDC_RING2_Z_DIFFERENCE = 1675, IDC_RING2_Z_GRADIENT = 1678, IDC_RING2_Z_GIVEN = 1676,
              IDC_RING2_Z_TIN = 1677;
// IDC_MOVE is also the upper end of the kill-focus range that starts at IDC_ANGLE; a new edit
// field needs an id inside it to be read back.
constexpr int IDC_RING2_Z_VALUE = 1417, IDC_MOVE = 1421, IDC_BASE_UNUSED = 1106;
constexpr int IDC_TAKE_ELEVATION = 2687, IDC_TAKE_DIFFERENCE = 2686, IDC_TAKE_GRADIENT = 2688;
constexpr int IDC_COMPUTE = 1719, IDC_CANCEL_BUTTON = 1073, IDC_RING2_GROUP = 1863;
constexpr int BASE_LABELS[4] = {1602, 1603, 1604, 1601};             // X, Y, elevation, name
// In the order ShowValues fills them: X, Y, elevation, name, height difference and gradient of the
// direction point.
constexpr int DIRECTION_LABELS[6] = {1605, 1606, 1607, 1608, 1609, 1610};
// The controls only the polygon method uses.
constexpr int POLYGON_CONTROLS[19] = {1862, 1664, 1661, 1350, 1351, 1852, 1348, 1863, 1663, 1662,
                                      1861, 1421, 1857, 1675, 1678, 1676, 1677, 1417, 1106};

constexpr UINT IDS_CONFIRM_KEEP = 5390;          // "よろしいですか"
constexpr UINT IDS_NO_POINT_MEMORY = 5394;       // "ランダムデータのメモリ確保に失敗しました。"
constexpr UINT IDS_ENTER_DISTANCE = 5476;        // "距離を入力してください。"
constexpr UINT IDS_ENTER_MOVE = 5658;            // "多角形底部移動量を入力してください。"
constexpr UINT IDS_ENTER_RADIUS = 5733;          // "半径（矩形幅）を入力してください。"
constexpr UINT IDS_ENTER_DIVISIONS = 5762;       // "分割数を入力してください。"

// Lengths below this count as not entered. Exactly 0.001 is still refused as a distance but
// accepted as a diameter or a move.
constexpr double MIN_LENGTH = 0.001;
constexpr int LAYOUT_MARGIN = 10;                // pixels below the last control shown
constexpr int NAME_KEPT_BYTES = RND_NAME_CHARS;   // what the point file's name columns hold
constexpr double DEG = 3.14159265358979323846 / 180.0;

// Half away from zero at 3 decimals, with 0.500000001 added before the cut.
double Round3(double v)
{
    // Binary fractions can leave a product just under the half, and the extra 0.000000001 lifts it
    // over. 1.2345 gives 1234.5 + 0.500000001, cut to 1235, so 1.235.
    const double scaled = std::fabs(v) * 1000.0 + 0.500000001;
    // The cut is made on the magnitude and the sign put back, so -1.2345 becomes -1.235 just as
    // the positive value becomes 1.235.
    return std::copysign(std::floor(scaled) / 1000.0, v);
}

// The format must take exactly one double. Text beyond 63 characters is cut, not written past the
// buffer.
void Show(CWnd* dialog, int id, const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, v);
    dialog->SetDlgItemText(id, text);
}

// A point's elevation, empty for a point without a height.
void ShowHeight(CWnd* dialog, int id, const char* format, const stRndPoint& p)
{
    // The decimals given to NoNegativeZero have to match those of the format, here 3; the base
    // coordinates use 4 with "%12.4f" for the same reason.
    if (RndPointWithoutHeight(p)) dialog->SetDlgItemText(id, "");
    else Show(dialog, id, format, NoNegativeZero(p.Z, 3));
}

// A direction value with three decimals; NaN (no such value) as "---".
void ShowOrDashes(CWnd* dialog, int id, double v)
{
    if (std::isfinite(v)) Show(dialog, id, "%.3f", NoNegativeZero(v, 3));
    else dialog->SetDlgItemText(id, "---");
}

void ShowInt(CWnd* dialog, int id, int v)
{
    char text[32];
    std::snprintf(text, sizeof(text), " %d", v);
    dialog->SetDlgItemText(id, text);
}

// A control that does not exist reads as an empty text.
CString Text(CWnd* dialog, int id)
{
    CString s;
    if (CWnd* c = dialog->GetDlgItem(id)) c->GetWindowText(s);
    return s;
}

// Elevation by a rule from the base elevation zb, a value v and the plan
// distance d; the TIN rule keeps `staged` outside the TIN. NaN stands for no
// height: a base without one gives NaN as zb, and a rule that finds none
// returns NaN.
double RuleZ(int32_t rule, double zb, double v, double d, double X, double Y, double staged)
{
    switch (rule) {
    // The gradient is in percent: base 10.0, v 5 and d 20 give 10.0 + 5 * 0.01 * 20 = 11.0.
    case OFFSET_Z_GRADIENT: return zb + v * 0.01 * d;
    case OFFSET_Z_GIVEN: return v;
    case OFFSET_Z_TIN: {
        // The search starts from the fallback, so a place where no triangle sets z returns
        // `staged` unchanged. The two callers differ here: the single point passes the base
        // height, the ring passes NaN.
        double z = staged;
        TinFindTriangleZ(X, Y, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr);
        return z;
    }
    // Difference is handled here, as is a rule value outside the known ones. A NaN base stays NaN
    // through the sum, as it does through the gradient.
    default: return zb + v;
    }
}

// The base's height for the rules; NaN for a base without one.
double BaseHeight(const stRndPoint& b)
{
    return RndPointWithoutHeight(b) ? std::numeric_limits<double>::quiet_NaN() : b.Z;
}

// A height by difference or gradient needs the base's height: without one the
// computation is refused with a message naming the base. True when refused.
bool RefusedWithoutBaseHeight(int32_t base, std::initializer_list<int32_t> rules)
{
    // The base is used as an index unchecked; both callers test it against 1 .. g_RndCount first.
    const stRndPoint& b = g_RndPoints[base];
    if (!RndPointWithoutHeight(b)) return false;
    // The given and TIN rules can do without the base's height, so a base without one passes when
    // no rule in the list builds on it.
    if (std::none_of(rules.begin(), rules.end(),
                     [](int32_t r) { return r == OFFSET_Z_DIFFERENCE || r == OFFSET_Z_GRADIENT; }))
        return false;
    AfxMessageBox(NoHeightToBuildOnText("基準", base, "標高(m) か 自動").c_str(), MB_OK | MB_ICONINFORMATION);
    return true;
}

// A dashed orange line between two points of the plan view on the main view.
void DrawPlanRubberLine(const stRndPoint& a, const stRndPoint& b)
{
    if (!g_MainView || !IsWindow(g_MainView->m_hWnd) || g_View3D) return;
    CRect view;
    g_MainView->GetClientRect(&view);
    // The right and bottom of a client rectangle lie one pixel outside it, hence the 1 taken off.
    const RECT clip{0, 0, view.right - 1, view.bottom - 1};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
    const double wa[3] = {a.X, a.Y, a.Z}, wb[3] = {b.X, b.Y, b.Z};
    POINT pa, pb;
    const bool inside = ProjectPoint(&g_ViewProj, wa, &pa) == 0 && ProjectPoint(&g_ViewProj, wb, &pb) == 0;
    // The projection is shared, so it goes back to centred before either way out, also when an end
    // point could not be projected.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
    // When the first projection fails the second is not tried and pb stays unset, so nothing may
    // be drawn from here on.
    if (!inside) return;
    CPen pen;
    CBrush brush;
    InitRubberBandPenBrush(&pen, &brush);
    CDC* dc = g_MainView->GetDC();
    if (!dc) return;
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(pa.x, pa.y);
    dc->LineTo(pb.x, pb.y);
    // The pen must be out of the device context before its destructor deletes it at the end of the
    // function.
    dc->SelectObject(old);
    g_MainView->ReleaseDC(dc);
}

} // namespace

// One object made at the first call and kept until the program ends, so the choices of one opening
// are there at the next.
CRandomOffset& ConstructRandomOffsetDialog()
{
    static CRandomOffset dialog;
    return dialog;
}

BEGIN_MESSAGE_MAP(CRandomOffset, CDialogEx)
    ON_COMMAND_RANGE(IDC_ONE_POINT, IDC_POLYGON, OnMethod)
    ON_COMMAND_RANGE(IDC_Z_DIFFERENCE, IDC_Z_TIN, OnZMethod)
    ON_COMMAND_RANGE(IDC_SQUARE, IDC_SQUARE, OnKind)
    ON_COMMAND_RANGE(IDC_CIRCLE, IDC_CIRCLE, OnKind)
    ON_COMMAND_RANGE(IDC_RING2_SKIP, IDC_RING2_MAKE, OnRing2)
    ON_COMMAND_RANGE(IDC_RING2_Z_DIFFERENCE, IDC_RING2_Z_GRADIENT, OnRing2ZMethod)
    ON_BN_CLICKED(IDC_BASE_UNUSED, OnBaseUnused)
    ON_BN_CLICKED(IDC_TAKE_ELEVATION, OnTakeElevation)
    ON_BN_CLICKED(IDC_TAKE_DIFFERENCE, OnTakeDifference)
    ON_BN_CLICKED(IDC_TAKE_GRADIENT, OnTakeGradient)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_ANGLE, IDC_MOVE, OnEditKillFocus)
    ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
    ON_BN_CLICKED(IDC_CANCEL_BUTTON, OnCancel)
    ON_WM_RBUTTONUP()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CRandomOffset::CRandomOffset() : CDialogEx(DLG_RANDOM_OFFSET) {}

CRandomOffset::~CRandomOffset()
{
    if (g_RandomOffsetDlg == this) g_RandomOffsetDlg = nullptr;
}

// Runs the dialog, then the point edit for a single computed point. The edit opens after this
// window has gone, and its own result is dropped: the caller gets the result of this dialog.
INT_PTR CRandomOffset::DoModal()
{
    // The object outlives its window, so the flag must be cleared before each run; otherwise a
    // cancelled run could open the edit dialog.
    m_OpenEditAfter = false;
    const INT_PTR result = CDialogEx::DoModal();
    if (m_OpenEditAfter) {
        m_OpenEditAfter = false;
        CRandomSet edit;
        edit.DoModal();
    }
    return result;
}

BOOL CRandomOffset::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Holds at the first opening: the second ring is then on. Later openings keep the user's
    // choice.
    if (m_Initialised != RANDOM_OFFSET_READY) {
        m_Initialised = RANDOM_OFFSET_READY;
        m_Ring2 = 1;
    }
    if (m_Method != 1) m_Method = 0;
    CheckRadioButton(IDC_ONE_POINT, IDC_POLYGON, m_Method ? IDC_POLYGON : IDC_ONE_POINT);
    ApplyLayout();
    // The rule serves as an index into zRadios below, so it must be in range first, and the array
    // must keep the order of the rule constants.
    if (m_ZMethod < OFFSET_Z_GRADIENT || m_ZMethod > OFFSET_Z_TIN) m_ZMethod = OFFSET_Z_DIFFERENCE;
    const int zRadios[] = {IDC_Z_DIFFERENCE, IDC_Z_GRADIENT, IDC_Z_GIVEN, IDC_Z_TIN};
    CheckDlgButton(zRadios[m_ZMethod], BST_CHECKED);
    if (m_Kind != 1) m_Kind = 0;
    CheckDlgButton(m_Kind ? IDC_SQUARE : IDC_CIRCLE, BST_CHECKED);
    if (m_Ring2) m_Ring2 = 1;
    CheckDlgButton(m_Ring2 ? IDC_RING2_MAKE : IDC_RING2_SKIP, BST_CHECKED);
    if (m_Ring2ZMethod < OFFSET_Z_GRADIENT || m_Ring2ZMethod > OFFSET_Z_TIN) m_Ring2ZMethod = OFFSET_Z_DIFFERENCE;
    const int ring2Radios[] = {IDC_RING2_Z_DIFFERENCE, IDC_RING2_Z_GRADIENT, IDC_RING2_Z_GIVEN, IDC_RING2_Z_TIN};
    CheckDlgButton(ring2Radios[m_Ring2ZMethod], BST_CHECKED);
    if (m_BaseUnused != 1) m_BaseUnused = 0;
    CheckDlgButton(IDC_BASE_UNUSED, m_BaseUnused ? BST_CHECKED : BST_UNCHECKED);

    if (m_CircleDivisions < 2) m_CircleDivisions = 6;
    if (m_SideDivisions < 0) m_SideDivisions = 0;
    // A side division of 0 can be typed and computed with, giving corners alone, but it comes back
    // as 1 at the next opening.
    if (m_SideDivisions < 1) m_SideDivisions = 1;
    // A negative move puts the second ring inside the first: with the defaults the radii are 0.2 /
    // 2 = 0.1 and 0.1 - 0.01 = 0.09.
    if (std::fabs(m_Move) < MIN_LENGTH) m_Move = -0.01;
    if (m_Diameter < MIN_LENGTH) m_Diameter = 0.2;

    const bool direction = m_DirectionPoint >= 1 && m_DirectionPoint <= g_RndCount;
    for (int id : {IDC_TAKE_ELEVATION, IDC_TAKE_DIFFERENCE, IDC_TAKE_GRADIENT})
        if (CWnd* b = GetDlgItem(id)) b->EnableWindow(direction);
    g_RandomOffsetDlg = this;
    std::memset(m_Name, 0, sizeof(m_Name));
    // Copies one byte less than the smaller buffer, so the zeroed last byte stays as the
    // terminator.
    std::memcpy(m_Name, g_NewPointName, std::min(sizeof(m_Name), sizeof(g_NewPointName)) - 1);
    ShowValues();
    return TRUE;
}

// "1点ごと" hides the polygon controls and ends the window 10 pixels below
// "中止"; "多角形" shows them and ends it 10 pixels below the second-ring box.
void CRandomOffset::ApplyLayout()
{
    for (int id : POLYGON_CONTROLS)
        if (CWnd* c = GetDlgItem(id)) c->ShowWindow(m_Method ? SW_SHOW : SW_HIDE);
    CWnd* last = GetDlgItem(m_Method ? IDC_RING2_GROUP : IDC_CANCEL_BUTTON);
    if (!last) return;
    CRect own, client, below;
    GetWindowRect(&own);
    GetClientRect(&client);
    last->GetWindowRect(&below);
    ScreenToClient(&below);
    // The bottom of the control is in client coordinates but SetWindowPos takes the outer height,
    // so caption and borders are added: bottom 300, margin 10 and frame 40 give 350.
    const int frame = own.Height() - client.Height();
    SetWindowPos(nullptr, 0, 0, own.Width(), below.bottom + LAYOUT_MARGIN + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Writes the base point, the members and the direction point to the controls. It is also how a
// refused entry disappears: OnEditKillFocus leaves the member alone and calls this to show the old
// value again.
void CRandomOffset::ShowValues()
{
    if (g_PickPointA >= 1 && g_PickPointA <= g_RndCount && g_RndPoints) {
        const stRndPoint& b = g_RndPoints[g_PickPointA];
        Show(this, BASE_LABELS[0], "%12.4f", NoNegativeZero(b.X, 4));
        Show(this, BASE_LABELS[1], "%12.4f", NoNegativeZero(b.Y, 4));
        ShowHeight(this, BASE_LABELS[2], "%8.3f", b);
        // One byte longer than the stored name, which may fill its field without a terminator.
        char name[RND_NAME_BYTES + 1] = {};
        std::memcpy(name, b.name, RND_NAME_BYTES);
        SetDlgItemText(BASE_LABELS[3], name);
    }
    // The number fields keep what they showed: one left as shown keeps its value.
    // An angle shows its whole seconds, carried (45.30596 as 45.3100, never
    // 45.3060); one with 60 minutes or seconds shows as typed, to be refused.
    m_Shown.Show(this, IDC_ANGLE, " %3.04f", NoNegativeZero(IsDmsAngle(m_Angle) ? WholeSecondsDms(m_Angle) : m_Angle, 4));
    m_Shown.Show(this, IDC_DISTANCE, " %0.3f", NoNegativeZero(m_Distance, 3));
    m_Shown.Show(this, IDC_Z_VALUE, " %0.3f", NoNegativeZero(m_ZValue, 3));
    m_Shown.Show(this, IDC_DIAMETER, " %.3f", NoNegativeZero(m_Diameter, 3));
    ShowInt(this, IDC_CIRCLE_DIVISIONS, m_CircleDivisions);
    ShowInt(this, IDC_SIDE_DIVISIONS, m_SideDivisions);
    m_Shown.Show(this, IDC_RING2_Z_VALUE, " %.3f", NoNegativeZero(m_Ring2ZValue, 3));
    m_Shown.Show(this, IDC_MOVE, " %.3f", NoNegativeZero(m_Move, 3));
    SetDlgItemText(IDC_NAME, m_Name);
    if (m_DirectionPoint >= 1 && m_DirectionPoint <= g_RndCount && g_RndPoints) {
        const stRndPoint& d = g_RndPoints[m_DirectionPoint];
        Show(this, DIRECTION_LABELS[0], "%.3f", NoNegativeZero(d.X, 3));
        Show(this, DIRECTION_LABELS[1], "%.3f", NoNegativeZero(d.Y, 3));
        ShowHeight(this, DIRECTION_LABELS[2], "%.3f", d);
        char name[RND_NAME_BYTES + 1] = {};
        std::memcpy(name, d.name, RND_NAME_BYTES);
        SetDlgItemText(DIRECTION_LABELS[3], name);
        ShowOrDashes(this, DIRECTION_LABELS[4], m_DirectionDz);
        ShowOrDashes(this, DIRECTION_LABELS[5], m_DirectionGradient);
    } else {
        // Without a valid direction point the labels are emptied, so values of an earlier one do
        // not remain.
        for (int id : DIRECTION_LABELS) SetDlgItemText(id, "");
    }
}

BOOL CRandomOffset::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        const HWND focus = ::GetFocus();
        // Enter acts as Tab in the fields: the focus moves on, the kill-focus handler stores the
        // entry, and no button is pressed. On the two buttons themselves Enter keeps its meaning.
        if (focus != ::GetDlgItem(m_hWnd, IDC_COMPUTE) && focus != ::GetDlgItem(m_hWnd, IDC_CANCEL_BUTTON))
            msg->wParam = VK_TAB;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CRandomOffset::OnMethod(UINT id)
{
    m_Method = id == IDC_POLYGON ? 1 : 0;
    ApplyLayout();
}

void CRandomOffset::OnZMethod(UINT id)
{
    switch (id) {
    case IDC_Z_DIFFERENCE: m_ZMethod = OFFSET_Z_DIFFERENCE; break;
    case IDC_Z_GRADIENT: m_ZMethod = OFFSET_Z_GRADIENT; break;
    case IDC_Z_GIVEN: m_ZMethod = OFFSET_Z_GIVEN; break;
    case IDC_Z_TIN: m_ZMethod = OFFSET_Z_TIN; break;
    default: break;
    }
}

void CRandomOffset::OnKind(UINT id) { m_Kind = id == IDC_SQUARE ? 1 : 0; }
void CRandomOffset::OnRing2(UINT id) { m_Ring2 = id == IDC_RING2_MAKE ? 1 : 0; }

void CRandomOffset::OnRing2ZMethod(UINT id)
{
    // The rule cannot be had by subtracting the first id, since 1676 is the given elevation and
    // 1678 the gradient.
    switch (id) {
    case IDC_RING2_Z_DIFFERENCE: m_Ring2ZMethod = OFFSET_Z_DIFFERENCE; break;
    case IDC_RING2_Z_GRADIENT: m_Ring2ZMethod = OFFSET_Z_GRADIENT; break;
    case IDC_RING2_Z_GIVEN: m_Ring2ZMethod = OFFSET_Z_GIVEN; break;
    case IDC_RING2_Z_TIN: m_Ring2ZMethod = OFFSET_Z_TIN; break;
    default: break;
    }
}

// Stores the value in full while the field shows three decimals. As m_Shown records the shown
// text, leaving the field untouched keeps the exact value: 1.23456 shows as 1.235 and stays
// 1.23456.
void CRandomOffset::TakeDirectionValue(double v, int32_t method, int radio)
{
    m_ZValue = v;
    m_ZMethod = method;
    CheckRadioButton(IDC_Z_DIFFERENCE, IDC_Z_TIN, radio);
    m_Shown.Show(this, IDC_Z_VALUE, " %0.3f", NoNegativeZero(m_ZValue, 3));
}

void CRandomOffset::OnTakeElevation()
{
    // A direction point without a height has no elevation to take.
    if (m_DirectionPoint >= 1 && m_DirectionPoint <= g_RndCount && !RndPointWithoutHeight(g_RndPoints[m_DirectionPoint]))
        TakeDirectionValue(g_RndPoints[m_DirectionPoint].Z, OFFSET_Z_GIVEN, IDC_Z_GIVEN);
}

// A difference or gradient with no value (NaN: a point without a height, or
// for the gradient one place with the base in plan) takes nothing.
void CRandomOffset::OnTakeDifference()
{
    if (std::isfinite(m_DirectionDz)) TakeDirectionValue(m_DirectionDz, OFFSET_Z_DIFFERENCE, IDC_Z_DIFFERENCE);
}
void CRandomOffset::OnTakeGradient()
{
    if (std::isfinite(m_DirectionGradient)) TakeDirectionValue(m_DirectionGradient, OFFSET_Z_GRADIENT, IDC_Z_GRADIENT);
}

// A field left: its value taken within its limits, then shown as stored. A
// number field left as shown keeps the value it stands for.
void CRandomOffset::OnEditKillFocus(UINT id)
{
    // The name is not recorded in m_Shown, so it is taken at each loss of focus.
    if (id != IDC_NAME && !m_Shown.Changed(this, static_cast<int>(id))) return;
    const CString text = Text(this, static_cast<int>(id));
    const double v = TypedNumber(text);
    const long n = TypedInteger(text);
    switch (id) {
    case IDC_ANGLE: m_Angle = v; break;
    case IDC_DISTANCE: m_Distance = v; break;
    case IDC_Z_VALUE: m_ZValue = v; break;
    // Zero, a negative number or text that reads as 0 leaves the diameter as it was.
    case IDC_DIAMETER: if (v > 0.0) m_Diameter = v; break;
    case IDC_CIRCLE_DIVISIONS: if (n > 1 && n <= INT32_MAX) m_CircleDivisions = static_cast<int32_t>(n); break;
    case IDC_SIDE_DIVISIONS: if (n >= 0 && n <= INT32_MAX) m_SideDivisions = static_cast<int32_t>(n); break;
    case IDC_RING2_Z_VALUE: m_Ring2ZValue = v; break;
    // Negative moves are accepted, as they mean an inner second ring; only 0 is turned down.
    case IDC_MOVE: if (v != 0.0) m_Move = v; break;
    case IDC_NAME: {
        // A name with characters the program's text lacks is refused: the name before is shown again.
        if (RefuseTextNotHeld(GetDlgItem(IDC_NAME)->m_hWnd, "点名")) break;
        const std::string name = TypedPointName(text.GetString(), NAME_KEPT_BYTES);
        // Cleared first, so a shorter name leaves no tail of the longer one before it.
        std::memset(m_Name, 0, sizeof(m_Name));
        std::memcpy(m_Name, name.data(), name.size());
        break;
    }
    // The kill-focus range spans ids that are not fields of this switch; for those nothing is
    // stored or redrawn.
    default: return;
    }
    ShowValues();
}

void CRandomOffset::OnCompute()
{
    // No base point is picked, so there is nothing to compute from and the dialog just closes.
    if (g_PickPointA == 0) {
        EndDialog(IDOK);
        return;
    }
    // The angle is d.mmss as shown: 12.6000 would be taken as 13 degrees.
    const bool angleUsed = m_Method == 0 || m_Kind == 1;
    // The shown angle is checked; it is taken only when typed, as the shown
    // text has whole seconds.
    double typed = m_Angle;
    // A refused angle leaves the dialog open with nothing computed.
    if (angleUsed && !TakeTypedDms(this, IDC_ANGLE, &typed)) return;
    if (angleUsed && m_Shown.Changed(this, IDC_ANGLE)) m_Angle = typed;
    if (m_Method == 0) ComputeOnePoint();
    else ComputePolygon();
}

// The new point at the direction angle and distance from the base point,
// staged behind the last point for the point edit dialog.
void CRandomOffset::ComputeOnePoint()
{
    // The sign is free: a distance of -5 at angle 0 puts the point 5 to the other side of the
    // base.
    if (std::fabs(m_Distance) <= MIN_LENGTH) {
        AfxMessageBox(IDS_ENTER_DISTANCE, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const int32_t base = g_PickPointA;
    if (base < 1 || base > g_RndCount) {
        EndDialog(IDOK);
        return;
    }
    // Checked before the append, so a refusal leaves the point array as it was.
    if (RefusedWithoutBaseHeight(base, {m_ZMethod})) return;
    const int32_t n = AppendPointAtScreenPos(0, 0, StagePosition::CallerSets);
    if (n == 0) {
        AfxMessageBox(IDS_NO_POINT_MEMORY, MB_OK | MB_ICONERROR);
        EndDialog(IDOK);
        return;
    }
    // Taken after the append, which may grow the array and move it; a reference from before could
    // point to freed memory.
    const stRndPoint& b = g_RndPoints[base];
    // The base serves as the template, so whatever is not set below is inherited from it.
    g_EditPoint = b;
    double a = 0.0;
    ConvertDegDms(m_Angle, DMS_TO_DEGREES, &a);
    // X goes with the cosine and Y with the sine: angle 90.0000 and distance 5 leave X as it is
    // and add 5 to Y.
    g_EditPoint.X = b.X + std::cos(a * DEG) * m_Distance;
    g_EditPoint.Y = b.Y + std::sin(a * DEG) * m_Distance;
    const double zb = BaseHeight(b);
    // The base height is also the fallback of the TIN rule, so a single point outside the TIN
    // takes the height of its base.
    SetNewPointHeight(g_EditPoint, RuleZ(m_ZMethod, zb, m_ZValue, m_Distance, g_EditPoint.X, g_EditPoint.Y, zb),
                      g_NewPointFlag1);
    std::memcpy(g_EditPoint.name, m_Name, sizeof(g_EditPoint.name));
    g_EditPoint.flag3 = g_NewPointFlag3;
    g_EditPoint.flag2 = 0;
    g_EditPoint.state = 0;
    g_EditPoint.clipCode = 0;
    g_PickPointC = n;
    // The point sits in slot n, but g_RndCount is not raised here as it is for a ring.
    g_RndPoints[n] = g_EditPoint;
    if (!g_View3D && g_MainView) {
        RedrawMainViewFull();
        // Drawn after the full redraw, which would otherwise wipe it out.
        if (g_PickPointB >= 1 && g_PickPointB <= g_RndCount) DrawPlanRubberLine(g_RndPoints[g_PickPointB], g_EditPoint);
    }
    // The new point becomes the picked one. This has to come after the height and the line, which
    // still need the old picks.
    g_PickPointA = n;
    m_OpenEditAfter = true;
    EndDialog(IDOK);
}

// The ring (circle or square) around the base point, with the second ring,
// stored at once and kept or dropped after one question.
void CRandomOffset::ComputePolygon()
{
    if (std::fabs(m_Diameter) < MIN_LENGTH) {
        AfxMessageBox(IDS_ENTER_RADIUS, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (m_CircleDivisions < 2 || m_SideDivisions < 0) {
        AfxMessageBox(IDS_ENTER_DIVISIONS, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The move matters only when there is a second ring, so a value near 0 is let through without
    // one.
    if (m_Ring2 && std::fabs(m_Move) < MIN_LENGTH) {
        AfxMessageBox(IDS_ENTER_MOVE, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const int32_t base = g_PickPointA;
    if (base < 1 || base > g_RndCount) {
        EndDialog(IDOK);
        return;
    }
    // Without a second ring its rule is replaced by that of the first, so an unused choice cannot
    // cause a refusal.
    if (RefusedWithoutBaseHeight(base, {m_ZMethod, m_Ring2 ? m_Ring2ZMethod : m_ZMethod})) return;
    // A copy, not a reference: the loops below append points, and the array may move each time.
    const stRndPoint b = g_RndPoints[base];
    const double zb = BaseHeight(b), none = std::numeric_limits<double>::quiet_NaN();
    int32_t withoutHeight = 0;
    const int32_t keptCount = g_RndCount;
    const double c = m_Diameter * 0.5, m = m_Move;
    // Undoes the run by setting the count back and writing the end record behind the last old
    // point. The points before it are untouched, so this works after any number of additions.
    auto discard = [&] {
        g_RndCount = keptCount;
        WriteRndEndRecord(g_RndPoints, keptCount);
        g_RedrawFlags = -1;
    };
    // One new point; false (with the points of this run dropped) when the array cannot grow.
    auto add = [&](double X, double Y, int32_t rule, double v, double d) {
        const int32_t n = AppendPointAtScreenPos(0, 0, StagePosition::CallerSets);
        if (n == 0) {
            AfxMessageBox(IDS_NO_POINT_MEMORY, MB_OK | MB_ICONERROR);
            discard();
            return false;
        }
        stRndPoint& p = g_RndPoints[n];
        ClearRndPoint(&p);
        p.X = Round3(X);
        p.Y = Round3(Y);
        // The height is looked up at the rounded position, the one that is stored. Outside the TIN
        // the fallback is NaN, so the point has no height and is counted for the question at the
        // end.
        if (!SetNewPointHeight(p, RuleZ(rule, zb, v, d, p.X, p.Y, none), g_NewPointFlag1)) ++withoutHeight;
        std::memcpy(p.name, m_Name, sizeof(p.name));
        p.flag3 = g_NewPointFlag3;
        // Raised after each point, so the next append goes behind this one and the end record
        // follows the last.
        g_RndCount = n;
        WriteRndEndRecord(g_RndPoints, n);
        return true;
    };
    bool ok = true;
    if (m_Kind == 0) {
        const int k = m_CircleDivisions;
        for (int i = 0; i < k && ok; ++i) {
            // Even steps round the full circle: with 6 divisions, i = 1 gives 60 degrees, and
            // radius 0.1 puts the point at +0.05, +0.087 from the base.
            const double t = i * 2.0 * 3.14159265358979323846 / k;
            ok = add(b.X + c * std::cos(t), b.Y + c * std::sin(t), m_ZMethod, m_ZValue, c);
            // The second ring's point follows at the same bearing, so the points of the two rings
            // alternate in the array.
            if (ok && m_Ring2)
                ok = add(b.X + (c + m) * std::cos(t), b.Y + (c + m) * std::sin(t), m_Ring2ZMethod, m_Ring2ZValue, c + m);
        }
    } else {
        double angle = 0.0;
        ConvertDegDms(m_Angle, DMS_TO_DEGREES, &angle);
        // c is half the side, so a corner lies at c times the root of 2, 45 degrees off the angle.
        // Side 0.2 and angle 0 give a corner at +0.1, +0.1. The move is added before the root, so
        // it shifts the sides, not the corners, by that much.
        const double f = angle + 45.0, r = c * std::sqrt(2.0), e = (c + m) * std::sqrt(2.0);
        // Opposite corners are stored in pairs; `around` holds the same four in turn, with the
        // first repeated to close the fourth side.
        const double order[4] = {f, f + 180.0, f + 90.0, f + 270.0};   // the corners as stored
        const double around[5] = {f, f + 90.0, f + 180.0, f + 270.0, f};   // along the sides
        auto corners = [&](double size, int32_t rule, double v) {
            for (double az : order)
                if (ok) ok = add(b.X + size * std::cos(az * DEG), b.Y + size * std::sin(az * DEG), rule, v, size);
        };
        auto sides = [&](double size, int32_t rule, double v) {
            const int n = m_SideDivisions;
            for (int s = 0; s < 4 && ok; ++s) {
                const double x0 = b.X + size * std::cos(around[s] * DEG), y0 = b.Y + size * std::sin(around[s] * DEG);
                const double x1 = b.X + size * std::cos(around[s + 1] * DEG), y1 = b.Y + size * std::sin(around[s + 1] * DEG);
                for (int j = 1; j <= n && ok; ++j) {
                    // The n points split a side into n + 1 parts and leave out its ends, already
                    // stored as corners: n = 1 gives the middle, n = 3 gives 0.25, 0.5 and 0.75.
                    const double t = static_cast<double>(j) / (n + 1);
                    // The corner distance is passed for side points too, so the gradient rule
                    // gives a whole ring one height.
                    ok = add(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, rule, v, size);
                }
            }
        };
        // The corners of both rings come before any side point in the array.
        corners(r, m_ZMethod, m_ZValue);
        if (m_Ring2) corners(e, m_Ring2ZMethod, m_Ring2ZValue);
        if (m_SideDivisions >= 1) {
            sides(r, m_ZMethod, m_ZValue);
            if (m_Ring2) sides(e, m_Ring2ZMethod, m_Ring2ZValue);
        }
    }
    if (!ok) return;   // the message was shown and the run dropped; the dialog stays
    // The points are drawn before the question, so the user can judge what is to be kept.
    RedrawMainViewFull();
    const std::string question = MadeWithoutHeightNote(withoutHeight) + LoadStringOrEmpty(IDS_CONFIRM_KEEP);
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        discard();
        RedrawMainViewFull();
    } else {
        // The base is changed only once the ring is kept, so declining leaves it as it was. It is
        // indexed afresh, since the array may have moved.
        if (m_BaseUnused == 1) g_RndPoints[base].flag1 = 1;
        MarkModified(DATA_PART_POINTS);
    }
    // Both picks are dropped whether the ring was kept or not, so the next run needs a new base
    // point.
    g_PickPointB = g_PickPointA = 0;
    g_RandomOffsetDlg = nullptr;
    EndDialog(IDOK);
}

// Gives up the base point and closes with IDOK, as the compute paths do, so the result does not
// tell the two apart. The typed values stay for the next opening.
void CRandomOffset::OnCancel()
{
    g_PickPointA = 0;
    g_RandomOffsetDlg = nullptr;
    EndDialog(IDOK);
}

void CRandomOffset::OnRButtonUp(UINT, CPoint) { OnCancel(); }

void CRandomOffset::OnDestroy()
{
    // Catches the ways out that do not clear the pointer themselves, such as the single point.
    if (g_RandomOffsetDlg == this) g_RandomOffsetDlg = nullptr;
    CDialogEx::OnDestroy();
}
