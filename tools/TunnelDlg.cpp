// The tunnel window and mode 52's pieces; see TunnelDlg.h.

#include "tools/TunnelDlg.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/PointHeight.h"
#include "app/ProgramKind.h"
#include "app/StartValues.h"
#include "app/StoreEdits.h"
#include "app/TerravaView.h"
#include "app/WindowHelpers.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/PressMode.h"
#include "modes/ToolWindows.h"
#include "platform/fs/Path.h"
#include "platform/kernel/Clock.h"
#include "points/BlockDelete.h"
#include "points/BlockDeleteDlg.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "tools/DupInvalidate.h"
#include "tools/TunnelAxis.h"
#include "ui/AlphaMessage.h"
#include "ui/ColorSwatches.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The message map and CheckRadioButton use some of these ids as ranges: the two method buttons,
// the two keep buttons, and IDC_HEIGHT with IDC_DUP_DISTANCE. Each pair must keep its order, and
// no other control should get a number in between.
constexpr int IDC_TWO_POINTS = 1633, IDC_CONTINUOUS = 1636, IDC_ROUTE = 1052;
constexpr int IDC_REGISTER1 = 1170, IDC_REGISTER2 = 1171, IDC_INFO1 = 1880, IDC_INFO2 = 1891;
constexpr int IDC_HEIGHT_LABEL = 1901, IDC_HEIGHT = 1320, IDC_WIDTH = 1314;
constexpr int IDC_CYLINDER = 1938, IDC_SPHERE = 1942, IDC_RESTORE = 1939, IDC_FLIP = 1076;
constexpr int IDC_DUP_RUN = 1940, IDC_DUP_RELEASE = 1941, IDC_DUP_DISTANCE = 1321;
constexpr int IDC_KEEP_HIGHEST = 1640, IDC_KEEP_LOWEST = 1641, IDC_STATUS = 1869, IDC_DOUBLE_SIDE = 1950;

constexpr const char* TEXT_BASE_NEEDS_HEIGHT = "\nトンネルの基準点には標高のある点を指定してください。";
constexpr double WIDTH_MIN = 0.1, WIDTH_MAX = 1000;
constexpr double DUP_DISTANCE_MIN = 0.0001, DUP_DISTANCE_DEFAULT = 0.001;
constexpr double SPHERE_SCALE = 0.2;               // of the data size
constexpr int32_t BASE_PICK_RADIUS2 = 4800;
constexpr int AXIS_PICK_REACH = 10;                // pixels, x plus y distance
// Distances below this count as this, so points 0 and 1 pixels from the click tie at 2 and their
// height decides.
constexpr int AXIS_PICK_FLOOR = 2;
constexpr int AXIS_PICK_HIGHER = 3;                // within this, a nearer candidate must also be higher
constexpr uint32_t PROGRESS_MS = 100;
constexpr int MARKER = 8;
constexpr int GUIDE_STEPS = 36;
constexpr COLORREF LINE_COLOR = RGB(255, 64, 64);
constexpr COLORREF GUIDE_COLOR = RGB(192, 192, 64);
constexpr COLORREF FIRST_COLOR = RGB(255, 0, 0);
constexpr COLORREF MARK_FILL = RGB(255, 255, 0);
constexpr char ROUTE_FILTER[] = "ルートファイル(*.RUT)|*.RUT|すべてのファイル|*.*||";
constexpr char BEGIN_NAME[] = "@BGN", END_NAME[] = "@END";

// Null when no window is open, or when g_TunnelDlg holds some other class, so callers test the
// result before using it.
CTunnelDlg* Window() { return dynamic_cast<CTunnelDlg*>(g_TunnelDlg); }

// Points are numbered from 1 to g_RndCount inclusive, so 0 can stand for no point in the base and
// pick fields.
bool ValidPoint(int32_t i) { return g_RndPoints && i >= 1 && i <= g_RndCount; }

// Client pixel of a world point in the main view; true when it lies inside.
bool Screen(double X, double Y, double Z, POINT* p)
{
    const double w[3] = {X, Y, Z};
    return ProjectPoint(&g_ViewProj, w, p) == 0;
}

int Manhattan(POINT a, POINT b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// A segment of the 3D view, clipped; nothing when it is out of sight.
void Segment3D(CDC* dc, const double* a, const double* b)
{
    POINT p{}, q{};
    if (ClipProjectSegment3DPts(&g_ViewProj, a, b, &p, &q) == SEGMENT_OUTSIDE_3D) return;
    dc->MoveTo(p);
    dc->LineTo(q);
}

// The guide of the width about A towards B: the circle of the development
// (radius width / pi, in the vertical plane across the plan direction) and the
// strip it unrolls to, width either side of a line that high above A -> B.
void DrawGuide(CDC* dc, const stTunnelAxisEntry& A, const stTunnelAxisEntry& B, double width)
{
    const double dx = B.x - A.x, dy = B.y - A.y, plan = std::hypot(dx, dy);
    // With B straight above or below A, or equal to it, there is no plan direction to stand across
    // and the division below would be by zero.
    if (plan <= 0) return;
    // Unit vector in plan at a right angle to A -> B: dx = 10, dy = 0 gives (0, 1).
    const double side[2] = {-dy / plan, dx / plan};
    // The circumference 2 * pi * r then equals 2 * width, the full breadth of the strip. A width
    // of 5 gives r of about 1.59, a circle 10 around and a strip 10 across.
    const double r = width / M_PI;
    // The walk starts at the top of the circle, where t = 0 would put it, and goes on in steps of
    // 10 degrees until step 36 closes it.
    double last[3] = {A.x, A.y, A.z + r};
    for (int i = 1; i <= GUIDE_STEPS; ++i) {
        const double t = 2 * M_PI * i / GUIDE_STEPS;
        const double next[3] = {A.x + r * std::sin(t) * side[0], A.y + r * std::sin(t) * side[1], A.z + r * std::cos(t)};
        Segment3D(dc, last, next);
        std::copy(next, next + 3, last);
    }
    // The corners lie at A.z + r and B.z + r, so the strip touches the circle at its top, where
    // the unrolled surface is laid flat.
    const double a1[3] = {A.x + width * side[0], A.y + width * side[1], A.z + r};
    const double a2[3] = {A.x - width * side[0], A.y - width * side[1], A.z + r};
    const double b1[3] = {B.x + width * side[0], B.y + width * side[1], B.z + r};
    const double b2[3] = {B.x - width * side[0], B.y - width * side[1], B.z + r};
    Segment3D(dc, a1, a2);
    Segment3D(dc, b1, b2);
    Segment3D(dc, a1, b1);
    Segment3D(dc, a2, b2);
}

stTunnelAxisEntry EntryOfPoint(int32_t i)
{
    stTunnelAxisEntry e{};
    e.x = g_RndPoints[i].X, e.y = g_RndPoints[i].Y, e.z = g_RndPoints[i].Z;
    return e;
}

} // namespace

// ---- Mode 52 ---------------------------------------------------------------------------------

int TunnelModeClick(UINT flags, CPoint point)
{
    CTunnelDlg* w = Window();
    return w ? w->ModeClick(flags, point) : 0;
}

int TunnelModeKey(UINT key)
{
    CTunnelDlg* w = Window();
    return w ? w->ModeKey(key) : 0;
}

void DrawTunnelAxis(CDC* dc)
{
    if (CTunnelDlg* w = Window(); w && dc) w->DrawAxis(dc);
}

// ---- The window ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTunnelDlg, CDialogEx)
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_WM_ACTIVATE()
    ON_WM_MOUSEWHEEL()
    ON_BN_CLICKED(IDC_TWO_POINTS, OnTwoPointMethod)
    ON_BN_CLICKED(IDC_CONTINUOUS, OnContinuousMethod)
    ON_BN_CLICKED(IDC_REGISTER1, OnRegister1)
    ON_BN_CLICKED(IDC_REGISTER2, OnRegister2)
    ON_BN_CLICKED(IDC_ROUTE, OnRouteImport)
    ON_BN_CLICKED(IDC_CYLINDER, OnCylinder)
    ON_BN_CLICKED(IDC_SPHERE, OnSphere)
    ON_BN_CLICKED(IDC_RESTORE, OnRestore)
    ON_BN_CLICKED(IDC_DUP_RUN, OnDupRun)
    ON_BN_CLICKED(IDC_DUP_RELEASE, OnDupRelease)
    ON_BN_CLICKED(IDC_DOUBLE_SIDE, OnDoubleSide)
    ON_BN_CLICKED(IDC_FLIP, OnFlip)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_KEEP_HIGHEST, IDC_KEEP_LOWEST, OnDupRule)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_WIDTH, IDC_WIDTH, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_HEIGHT, IDC_DUP_DISTANCE, OnEditLeft)
END_MESSAGE_MAP()

CTunnelDlg::CTunnelDlg() : CDialogEx(IDD)
{
    // Set before Create, because OnInitDialog runs inside Create and may redraw the view, whose
    // overlay looks the window up through g_TunnelDlg.
    g_TunnelDlg = this;
    // The base points and the last pick follow their points when other windows
    // delete points while this one is open.
    HoldPointNumbers(this, {&m_Base1, &m_Base2, &m_LastPicked});
    Create(IDD, nullptr);
}

CTunnelDlg::~CTunnelDlg()
{
    // HoldPointNumbers was given the addresses of members, so they have to be withdrawn before the
    // object's memory goes.
    ReleasePointNumbers(this);
    // Cleared only when it still names this object, so that another window registered meanwhile is
    // not lost.
    if (g_TunnelDlg == this) g_TunnelDlg = nullptr;
}

void CTunnelDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_WIDTH, m_WidthEdit);
}

BOOL CTunnelDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_WidthEdit to its control; the SetValue
    // further down depends on that.
    CDialogEx::OnInitDialog();
    g_EditOp = 0;
    m_Base1 = m_Base2 = 0;
    if (g_RndPoints) {
        // Points whose names begin with @BGN and @END become the base points. Only four characters
        // are compared, so a longer name with that beginning matches too, and of several matches
        // the highest number wins.
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            if (std::strncmp(g_RndPoints[i].name, BEGIN_NAME, 4) == 0) m_Base1 = i;
            if (std::strncmp(g_RndPoints[i].name, END_NAME, 4) == 0) m_Base2 = i;
        }
    }
    // The two names count only as a pair: with one of them missing, both base points stay unset.
    if (!m_Base1 || !m_Base2) m_Base1 = m_Base2 = 0;
    m_Axis.clear();
    // The window opens in the continuous method even when named base points were found. They are
    // drawn, and they stay registered if the user changes to the two-point method, which does not
    // clear them.
    m_Method = TUNNEL_CONTINUOUS;
    CheckRadioButton(IDC_TWO_POINTS, IDC_CONTINUOUS, IDC_CONTINUOUS);
    CheckRadioButton(IDC_KEEP_HIGHEST, IDC_KEEP_LOWEST, IDC_KEEP_HIGHEST);
    SetDlgItemText(IDC_REGISTER1, "基点登録 1");
    SetDlgItemText(IDC_REGISTER2, "基点登録 2");
    if (CWnd* info2 = GetDlgItem(IDC_INFO2)) info2->ShowWindow(SW_HIDE);
    EnableItem(IDC_RESTORE, false);
    EnableItem(IDC_SPHERE, false);
    m_WidthEdit.m_dMin = WIDTH_MIN;
    m_WidthEdit.m_dMax = WIDTH_MAX;
    m_WidthEdit.m_dStep = 1.0;
    m_WidthEdit.m_nDigits = 1;
    m_WidthEdit.SetValue(m_Width);
    UpdateAxisInfo();
    PlaceDialogOnView(this, 0, 0);
    if (m_Base1) RedrawMainViewFull();
    return TRUE;
}

BOOL CTunnelDlg::PreTranslateMessage(MSG* msg)
{
    // Delete, Backspace and D reach the view too (the mode takes the last
    // coordinate off), except while an edit box takes them as text.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_BACK || msg->wParam == VK_DELETE || msg->wParam == 'D') &&
        g_MainView && IsWindow(SafeHwnd(g_MainView))) {
        CWnd* focus = GetFocus();
        const bool inEdit = focus && (focus == GetDlgItem(IDC_WIDTH) || focus == GetDlgItem(IDC_HEIGHT) ||
                                      focus == GetDlgItem(IDC_DUP_DISTANCE));
        if (!inEdit) g_MainView->SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
    }
    TurnEnterIntoTab(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CTunnelDlg::EnableItem(int id, bool enable)
{
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
}

void CTunnelDlg::ShowHeightDiff(bool show)
{
    for (int id : {IDC_HEIGHT_LABEL, IDC_HEIGHT})
        if (CWnd* item = GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CTunnelDlg::Status(const char* text)
{
    SetDlgItemText(IDC_STATUS, text);
    // UpdateWindow paints the text at once instead of waiting for the message loop, so progress
    // can be seen during a long development.
    if (CWnd* status = GetDlgItem(IDC_STATUS)) status->UpdateWindow();
}

// Keeps the number and the two check boxes in step. g_EditOp is not touched here; callers that
// also end the edit operation set it to 0 themselves.
void CTunnelDlg::ClearRegistration()
{
    m_Registration = 0;
    CheckDlgButton(IDC_REGISTER1, BST_UNCHECKED);
    CheckDlgButton(IDC_REGISTER2, BST_UNCHECKED);
}

void CTunnelDlg::UpdateAxisInfo()
{
    char text[64] = {};
    // Two points: each field shows its own point number, or nothing while the number is 0.
    // Otherwise one field shows the length of the chain and the height of its end, so three
    // coordinates ending at 35.42 read "[3] 35.4m".
    if (m_Method == TUNNEL_TWO_POINTS) {
        if (m_Base1) std::snprintf(text, sizeof(text), "NO %d", static_cast<int>(m_Base1));
        SetDlgItemText(IDC_INFO1, text);
        // Emptied again so that the first point's number does not appear in the second field when
        // base point 2 is unset.
        text[0] = 0;
        if (m_Base2) std::snprintf(text, sizeof(text), "NO %d", static_cast<int>(m_Base2));
        SetDlgItemText(IDC_INFO2, text);
    } else {
        if (!m_Axis.empty())
            std::snprintf(text, sizeof(text), "[%d] %3.1fm", static_cast<int>(m_Axis.size()), m_Axis.back().z);
        SetDlgItemText(IDC_INFO1, text);
        SetDlgItemText(IDC_INFO2, "");
    }
    // An edit being typed in keeps its text until it is left.
    CWnd* focus = GetFocus();
    if (focus != &m_WidthEdit) m_WidthEdit.SetValue(m_Width);
    if (focus != GetDlgItem(IDC_HEIGHT)) SetDlgItemNumber(this, IDC_HEIGHT, " %3.1f", m_HeightDiff);
    if (focus != GetDlgItem(IDC_DUP_DISTANCE)) SetDlgItemNumber(this, IDC_DUP_DISTANCE, " %5.3f", m_DupDistance);
    if (m_Registration == 0) ClearRegistration();
}

void CTunnelDlg::OnPaint()
{
    CPaintScope paint(this);
    UpdateAxisInfo();
}

void CTunnelDlg::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialogEx::OnActivate(state, other, minimized);
    if (state != WA_ACTIVE && state != WA_CLICKACTIVE) return;
    CEventModeParent* modes = MainModeHolder();
    // If the mode is already running there is nothing to restart, and the full redraw is spared
    // each time the window regains focus.
    if (!modes || modes->HasMode(MODE_TURN_TUNNEL)) return;
    HideAlphaMessage();
    RestartModeOnFocus(MODE_TURN_TUNNEL, nullptr);
    RedrawMainViewFull();
}

BOOL CTunnelDlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // A wheel step in the width box takes effect at once, without waiting for the box to lose the
    // focus, so the guide in the view follows the wheel.
    if (GetFocus() == &m_WidthEdit && m_WidthEdit.m_bWheelChanged) {
        m_Width = std::clamp(m_WidthEdit.GetValue(), WIDTH_MIN, WIDTH_MAX);
        RedrawMainViewFull();
        return TRUE;
    }
    return CDialogEx::OnMouseWheel(flags, delta, point);
}

// ---- Method and registration -----------------------------------------------------------------

void CTunnelDlg::OnTwoPointMethod()
{
    m_Method = TUNNEL_TWO_POINTS;
    g_EditOp = 0;
    m_Registration = 0;
    SetDlgItemText(IDC_REGISTER1, "基点 1");
    SetDlgItemText(IDC_REGISTER2, "基点 2");
    if (CWnd* info2 = GetDlgItem(IDC_INFO2)) info2->ShowWindow(SW_SHOW);
    ShowHeightDiff(false);
    EnableItem(IDC_ROUTE, false);
    m_Axis.clear();
    ClearRegistration();
    // The sphere is offered only in this method, and only while no development is waiting to be
    // restored.
    EnableItem(IDC_SPHERE, !TunnelBackupHeld());
    Status("２点のランダム点を軸に展開します");
    UpdateAxisInfo();
    RedrawMainViewFull();
}

void CTunnelDlg::OnContinuousMethod()
{
    g_EditOp = 0;
    m_Registration = 0;
    // The base points belong to the other method. m_Axis is left alone, so pressing this button
    // again while already in the continuous method does not lose the chain.
    m_Base1 = m_Base2 = 0;
    m_Method = TUNNEL_CONTINUOUS;
    SetDlgItemText(IDC_REGISTER1, "基点登録 1");
    SetDlgItemText(IDC_REGISTER2, "基点登録 2");
    if (CWnd* info2 = GetDlgItem(IDC_INFO2)) info2->ShowWindow(SW_HIDE);
    ShowHeightDiff(true);
    EnableItem(IDC_ROUTE, true);
    ClearRegistration();
    EnableItem(IDC_SPHERE, false);
    Status("指定座標間を軸に展開します");
    UpdateAxisInfo();
    RedrawMainViewFull();
}

void CTunnelDlg::OnRegister1() { Register(1); }

void CTunnelDlg::OnRegister2() { Register(2); }

// A registration check box: which is 1 or 2; the other box is cleared.
void CTunnelDlg::Register(int which)
{
    const bool first = which == 1;
    if (first) ShowHeightDiff(false);
    // Ticking a box starts its registration and unticking it ends it; with 0 the clicks in the
    // view change nothing in the axis.
    m_Registration = IsDlgButtonChecked(first ? IDC_REGISTER1 : IDC_REGISTER2) == BST_CHECKED ? which : 0;
    CheckDlgButton(first ? IDC_REGISTER2 : IDC_REGISTER1, BST_UNCHECKED);
    if (m_Registration) {
        // Marks the edit operation as axis registration for as long as a box is ticked; the other
        // branch takes it back.
        g_EditOp = EDIT_OP_TUNNEL_AXIS;
        g_EditSubOp = 0;
        if (m_Method == TUNNEL_CONTINUOUS)
            Status(first ? "高度値を路盤と天盤から計算します" : "高度値を近傍ランダム点標高－高度差とします");
        else
            Status(first ? "基点側ランダム点を指定します" : "終点側ランダム点を指定します");
    } else {
        g_EditOp = 0;
        Status("");
    }
    // Handling box 2 brings the height difference back in the continuous method, since
    // SettleElevation subtracts it under registration 2 only. The two-point method has no use for
    // the field.
    if (!first) ShowHeightDiff(m_Registration != 1 && m_Method == TUNNEL_CONTINUOUS);
}

// ---- Clicks and keys of mode 52 --------------------------------------------------------------

int CTunnelDlg::ModeClick(UINT flags, CPoint point)
{
    // The texts are refreshed even when 0 comes back, because PickBasePoint can end a registration
    // without changing a base point.
    const int changed = m_Method == TUNNEL_TWO_POINTS ? PickBasePoint(flags, point) : PickAxisPoint(flags, point);
    UpdateAxisInfo();
    return changed;
}

int CTunnelDlg::PickBasePoint(UINT flags, CPoint point)
{
    if ((flags & (MK_SHIFT | MK_CONTROL)) || AltHeld() || m_Registration == 0) return 0;
    // Reset before the search, so a click that finds nothing does not leave the previous pick
    // standing.
    m_LastPicked = 0;
    // g_ViewProj is shared, so it is set up afresh before anything is projected or picked through
    // it.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const int32_t i = PickNearestPoint(point.x, point.y, BASE_PICK_RADIUS2);
    if (!ValidPoint(i)) return 0;
    // The axis runs through the base points' heights: one without a height has none to give.
    if (RndPointWithoutHeight(g_RndPoints[i])) {
        AfxMessageBox((NoHeightAtPointText(i) + TEXT_BASE_NEEDS_HEIGHT).c_str(), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // A point already in use is not taken again, which keeps the two base points different.
    // Clicking the point that already holds the slot being registered just ends the registration;
    // clicking the other slot's point is ignored and the registration goes on.
    if (i == m_Base1 || i == m_Base2) {
        if ((m_Registration == 1 && i == m_Base1) || (m_Registration == 2 && i == m_Base2)) ClearRegistration();
        return 0;
    }
    (m_Registration == 1 ? m_Base1 : m_Base2) = i;
    // One tick registers one base point. The continuous method differs: there the box stays ticked
    // and each click goes on editing the chain.
    ClearRegistration();
    m_LastPicked = i;
    return i;
}

// Turns the height found at a click into the axis height. Registration 2 subtracts the height
// difference: 12.0 with a difference of 5.0 gives 7.0. Registration 1 tries the estimate from roof
// and bed first, and only when that fails adjusts z to the nearby points.
double CTunnelDlg::SettleElevation(double X, double Y, double z) const
{
    if (m_Registration == 2) return z - m_HeightDiff;
    if (m_Registration == 1 && !EstimateRoofBedHeight(X, Y, m_Width, &z)) AdjustHeightToNearbyPoints(X, Y, m_Width, &z);
    return z;
}

// Works in three stages: a drawn coordinate under the click is removed; otherwise a place is
// worked out from the click; that place is tested against the chain once more and only then
// inserted.
int CTunnelDlg::PickAxisPoint(UINT flags, CPoint point)
{
    if ((flags & (MK_SHIFT | MK_CONTROL)) || AltHeld() || m_Registration == 0) return 0;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    // The nearest drawn coordinate within reach of pixel p (none: -1).
    const auto nearestEntry = [&](POINT p, int reach) {
        int32_t hit = -1;
        // The comparison below is strict, so a reach of 10 accepts distances up to 9, and of
        // equally near coordinates the earliest in the chain is taken.
        int best = reach;
        for (size_t k = 0; k < m_Axis.size(); ++k) {
            POINT q{};
            if (!Screen(m_Axis[k].x, m_Axis[k].y, m_Axis[k].z, &q)) continue;
            const int d = Manhattan(p, q);
            if (d < best) best = d, hit = static_cast<int32_t>(k);
        }
        return hit;
    };
    // Existing coordinates are tried first, so a click on one removes it even when a random point
    // lies nearer.
    int32_t hit = nearestEntry(point, AXIS_PICK_REACH);
    double pos[3] = {};
    if (hit < 0) {
        // The random point nearest the click on the screen; close ones are weighed by their height.
        // A point without a height has none to give.
        int best = AXIS_PICK_REACH;
        int32_t found = 0;
        for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i) {
            POINT q{};
            if (RndPointWithoutHeight(g_RndPoints[i])) continue;
            if (!Screen(g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z, &q)) continue;
            // Example: a point at 0 pixels with height 3 and one at 1 pixel with height 8 both
            // count as 2, so the higher one wins. With the best at 8 pixels, a point at 5 is taken
            // whatever its height.
            const int d = std::max(Manhattan(point, q), AXIS_PICK_FLOOR);
            // Unlike the search above, a distance of exactly 10 is accepted, and beyond
            // AXIS_PICK_HIGHER a later point at the same distance replaces the earlier one.
            if (d > best) continue;
            if (found && best <= AXIS_PICK_HIGHER && g_RndPoints[i].Z <= g_RndPoints[found].Z) continue;
            best = d, found = i;
        }
        m_LastPicked = found;
        if (!g_View3D) {
            // In plan a click has no height of its own, so without a random point nearby there is
            // nothing to register.
            if (!found) return 0;
            // A scale that is zero or negative would break the divisions below, so 1 takes its
            // place.
            const double scale = g_ViewScale > 0 ? g_ViewScale : 1.0;
            // X grows up the screen and Y to the right. At 2 pixels per unit with the view centred
            // on (100, 200), a click 40 pixels above and 20 right of the middle gives X = 120, Y =
            // 210. The plan position is the click itself; only the height comes from the random
            // point.
            pos[0] = g_ViewCenterX + (g_ViewProj.screenCenterY - point.y) / scale;
            pos[1] = g_ViewCenterY + (point.x - g_ViewProj.screenCenterX) / scale;
            // In 3D the TIN surface under the click gives all three values and no random point is
            // needed. The pick takes offsets from the middle of the view with y upwards. Only when
            // there is no surface there does the random point supply its own position.
            pos[2] = g_RndPoints[found].Z;
        } else if (!(g_TriValid && PickTinSurface3D(point.x - g_ViewWidth / 2, g_ViewHeight / 2 - point.y, &pos[0],
                                                     &pos[1], &pos[2]) != 0)) {
            if (!found) return 0;
            pos[0] = g_RndPoints[found].X, pos[1] = g_RndPoints[found].Y, pos[2] = g_RndPoints[found].Z;
        }
        POINT at{};
        // Looks again from where the new coordinate would be drawn. A random point exactly 10
        // pixels away is accepted although a coordinate on the same pixel was missed by the first
        // search; it is found here and removed instead of doubled. The reach shrinks to the random
        // point's distance when there is one.
        if (Screen(pos[0], pos[1], pos[2], &at)) hit = nearestEntry(at, found ? best : AXIS_PICK_REACH);
    }
    if (hit >= 0) {
        m_Axis.erase(m_Axis.begin() + hit);
        return -1;
    }
    // Settled only after the search above, which must compare the place as picked; a changed
    // height would move its pixel in 3D.
    pos[2] = SettleElevation(pos[0], pos[1], pos[2]);
    if (static_cast<int32_t>(m_Axis.size()) >= TUNNEL_AXIS_MAX) return -1;
    stTunnelAxisEntry e{};
    e.x = pos[0], e.y = pos[1], e.z = pos[2];
    // The place in the chain comes from the position, not from the order of the clicks. It has to
    // lie between 0 and the size of the chain for the insert to be valid.
    const int32_t place = TunnelAxisInsertPlace(m_Axis, pos);
    m_Axis.insert(m_Axis.begin() + place, e);
    return -1;
}

int CTunnelDlg::ModeKey(UINT key)
{
    if (key != VK_DELETE && key != VK_BACK) return 0;
    const int removed = RemoveLast();
    if (removed) UpdateAxisInfo();
    return removed;
}

int CTunnelDlg::RemoveLast()
{
    if (m_Method == TUNNEL_CONTINUOUS) {
        if (m_Axis.empty()) return 0;
        // Takes the end of the chain, which need not be the coordinate clicked last, since new
        // ones may be inserted further forward.
        m_Axis.pop_back();
        return 1;
    }
    // Base point 2 goes before base point 1, so pressing the key twice clears both.
    if (m_Base2) {
        m_Base2 = 0;
        return 1;
    }
    if (m_Base1) {
        m_Base1 = 0;
        return 1;
    }
    return 0;
}

// ---- Drawing ---------------------------------------------------------------------------------

void CTunnelDlg::DrawAxis(CDC* dc)
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    CPen line(PS_SOLID, 1, LINE_COLOR), guide(PS_DOT, 1, GUIDE_COLOR);
    CBrush fill(MARK_FILL);
    CPen* oldPen = dc->SelectObject(&line);
    CBrush* oldBrush = dc->SelectObject(&fill);
    const auto mark = [&](POINT p, bool first) {
        if (first)
            dc->FillSolidRect(p.x - MARKER / 2, p.y - MARKER / 2, MARKER, MARKER, FIRST_COLOR);
        else
            dc->Ellipse(p.x - MARKER / 2, p.y - MARKER / 2, p.x + MARKER / 2, p.y + MARKER / 2);
    };
    // A chain of coordinates: the first marked by a square, the others by
    // circles, consecutive visible ones joined.
    const auto chain = [&](const std::vector<stTunnelAxisEntry>& entries) {
        bool lastVisible = false;
        POINT last{};
        for (size_t k = 0; k < entries.size(); ++k) {
            POINT p{};
            const bool visible = Screen(entries[k].x, entries[k].y, entries[k].z, &p);
            if (visible) {
                // A line needs both of its ends in view; a hidden coordinate leaves a gap, and the
                // chain is not joined across it.
                if (lastVisible) {
                    dc->MoveTo(last);
                    dc->LineTo(p);
                }
                mark(p, k == 0);
            }
            lastVisible = visible, last = p;
        }
    };
    std::vector<stTunnelAxisEntry> bases;
    if (ValidPoint(m_Base1)) bases.push_back(EntryOfPoint(m_Base1));
    if (ValidPoint(m_Base2)) {
        if (bases.empty()) {   // base point 2 alone keeps its circle
            POINT p{};
            const stTunnelAxisEntry e = EntryOfPoint(m_Base2);
            if (Screen(e.x, e.y, e.z, &p)) mark(p, false);
        } else {
            bases.push_back(EntryOfPoint(m_Base2));
        }
    }
    // Both are drawn whatever the method, so base points found by name show up while the
    // continuous method is active.
    chain(bases);
    chain(m_Axis);
    if (g_View3D) {
        dc->SelectObject(&guide);
        // Drawn once from each end, so that both base points get their circle and the strip lies
        // at the height of each.
        if (bases.size() == 2) {
            DrawGuide(dc, bases[0], bases[1], m_Width);
            DrawGuide(dc, bases[1], bases[0], m_Width);
        }
        if (m_Axis.size() >= 2) DrawGuide(dc, m_Axis[1], m_Axis[0], m_Width);
        for (size_t j = 1; j < m_Axis.size(); ++j) DrawGuide(dc, m_Axis[j], m_Axis[j - 1], m_Width);
    }
    // The old brush and pen go back before the local ones are destroyed, as GDI objects must not
    // be deleted while selected into a device context.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// ---- Developments ----------------------------------------------------------------------------

void CTunnelDlg::Progress(int32_t done, int32_t total, void* context)
{
    auto* w = static_cast<CTunnelDlg*>(context);
    const uint32_t now = timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps: from 4294967280 to 20
    // it gives 36, which is still below the limit.
    if (now - w->m_LastProgress < PROGRESS_MS) return;
    w->m_LastProgress = now;
    char text[64];
    std::snprintf(text, sizeof(text), "%6d/% d", static_cast<int>(done), static_cast<int>(total));
    w->Status(text);
}

// Builds the request from the present method and runs it if the axis is complete. In every outcome
// past the first test the registration ends and the view is redrawn.
void CTunnelDlg::Develop(int kind)
{
    if (g_BlockDeleteDlg && g_PointRotation.active) return;
    ClearRegistration();
    g_EditOp = 0;
    stTunnelRequest r;
    r.kind = kind;
    r.width = m_Width;
    r.flip = m_Flip;
    r.sphereScale = SPHERE_SCALE * g_DataSize;
    bool ready = false;
    if (m_Method == TUNNEL_TWO_POINTS) {
        // Checked again here because point numbers may have changed or been cleared since they
        // were registered.
        ready = ValidPoint(m_Base1) && ValidPoint(m_Base2) && kind != TUNNEL_ALONG_AXIS;
        if (ready) {
            const stRndPoint &a = g_RndPoints[m_Base1], &b = g_RndPoints[m_Base2];
            r.p1[0] = a.X, r.p1[1] = a.Y, r.p1[2] = a.Z;
            r.p2[0] = b.X, r.p2[1] = b.Y, r.p2[2] = b.Z;
        }
    } else {
        ready = kind == TUNNEL_ALONG_AXIS && m_Axis.size() >= 2;
        // The request borrows the vector's buffer, so m_Axis must not change until
        // DevelopTunnelPoints has returned.
        r.axis = m_Axis.data();
        r.axisCount = static_cast<int32_t>(m_Axis.size());
    }
    // A held backup blocks another development until it is restored, so points already developed
    // are not developed a second time.
    if (ready && !TunnelBackupHeld()) {
        // Starting the clock here keeps the first text on display for at least 100 ms before a
        // progress figure replaces it.
        m_LastProgress = timeGetTime();
        if (kind == TUNNEL_ALONG_AXIS) Status("基点群を直線化しています...");
        if (DevelopTunnelPoints(r, &CTunnelDlg::Progress, this) == TUNNEL_DONE)
            Status(ProgramText("展開完了", "Transform complete"));
    }
    // The buttons follow the backup and not the result of the run: if none is held afterwards,
    // developing stays possible.
    if (TunnelBackupHeld()) {
        EnableItem(IDC_RESTORE, true);
        EnableItem(IDC_CYLINDER, false);
        EnableItem(IDC_SPHERE, false);
    }
    UpdateAxisInfo();
    RedrawMainViewFull();
    SetFocus();
}

// One button serves both methods: a cylinder about the two base points, or the straightening along
// the chain.
void CTunnelDlg::OnCylinder() { Develop(m_Method == TUNNEL_TWO_POINTS ? TUNNEL_CYLINDER : TUNNEL_ALONG_AXIS); }

void CTunnelDlg::OnSphere()
{
    if (m_Method == TUNNEL_TWO_POINTS) Develop(TUNNEL_SPHERE);
}

void CTunnelDlg::Restore()
{
    // With nothing developed this returns at once, so the closing handlers can call it without
    // asking first.
    if (!TunnelBackupHeld()) return;
    Status("復元");
    // Read before the restore, as the number of points at development time is needed afterwards
    // for the comparison and the message. With 1000 then and 3 added since, the text names No.1001
    // - 1003.
    const int32_t before = TunnelBackupCount();
    const int32_t added = RestoreTunnelBackup();
    if (g_RndCount < before) {
        AfxMessageBox("ランダム点数が変化したので\n復元できません", MB_OK);
        Status("復元失敗");
    } else if (added > 0) {
        // The points added while developed have no coordinates to go back to.
        char text[256];
        std::snprintf(text, sizeof(text),
                      "展開中に追加された %d 点（No.%d - %d）は\n展開後の座標のままです", static_cast<int>(added),
                      static_cast<int>(before + 1), static_cast<int>(g_RndCount));
        AfxMessageBox(text, MB_OK);
    }
    EnableItem(IDC_RESTORE, false);
    EnableItem(IDC_CYLINDER, true);
    EnableItem(IDC_SPHERE, m_Method == TUNNEL_TWO_POINTS);
    RedrawMainViewFull();
    if (IsWindow(m_hWnd)) SetFocus();
}

void CTunnelDlg::OnRestore() { Restore(); }

void CTunnelDlg::OnDupRun()
{
    CWinApp* app = AfxGetApp();
    if (app) app->BeginWaitCursor();
    CWnd* status = GetDlgItem(IDC_STATUS);
    // The points found are given TUNNEL_INVALID_MARK, which lets OnDupRelease and OnClose tell
    // them from points flagged elsewhere.
    RunDuplicatePointCheck(status ? status->GetSafeHwnd() : nullptr, m_DupKeep == 1, m_DupDistance,
                           TUNNEL_INVALID_MARK);
    if (app) app->EndWaitCursor();
    RedrawMainViewFull();
}

void CTunnelDlg::OnDupRelease()
{
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i)
        if (g_RndPoints[i].flag1 == TUNNEL_INVALID_MARK) g_RndPoints[i].flag1 = 0;
    RedrawMainViewFull();
}

void CTunnelDlg::OnDoubleSide()
{
    switch (DoubleSideTinLines()) {
    case DOUBLE_SIDE_DONE: Status("両面化完了"); break;
    case DOUBLE_SIDE_ALREADY: Status("既に両面化されています"); break;
    // Any other result leaves the status text unchanged.
    default: break;
    }
    RedrawMainViewFull();
}

// Only remembered here; the next development reads it.
void CTunnelDlg::OnFlip() { m_Flip = IsDlgButtonChecked(IDC_FLIP) == BST_CHECKED; }

void CTunnelDlg::OnDupRule(UINT id) { m_DupKeep = id == IDC_KEEP_LOWEST ? 1 : 0; }

void CTunnelDlg::OnEditLeft(UINT id)
{
    bool empty = false;
    switch (id) {
    case IDC_WIDTH:
        // Out of range input is pulled to the nearest limit, 0.05 to 0.1 and 5000 to 1000, and
        // written back so that the box shows the width in force.
        m_Width = std::clamp(GetWindowDouble(&m_WidthEdit), WIDTH_MIN, WIDTH_MAX);
        m_WidthEdit.SetValue(m_Width);
        UpdateAxisInfo();
        RedrawMainViewFull();
        return;
    // An empty edit keeps the value; a text that is no number is refused, the value kept.
    case IDC_HEIGHT:
        if (!TakeTypedNumber(this, IDC_HEIGHT, &m_HeightDiff, &empty)) return;
        break;
    case IDC_DUP_DISTANCE:
        if (!TakeTypedNumber(this, IDC_DUP_DISTANCE, &m_DupDistance, &empty)) return;
        // A distance that is too small goes to the default, not to the minimum: 0.00005 becomes
        // 0.001. The negated test also catches a value that is not a number.
        if (!(m_DupDistance >= DUP_DISTANCE_MIN)) m_DupDistance = DUP_DISTANCE_DEFAULT;
        break;
    default: return;
    }
    // Rewrites the field in its own format after an accepted or empty edit, so an emptied box
    // shows the kept value again.
    UpdateAxisInfo();
}

// ---- Route import ----------------------------------------------------------------------------

void CTunnelDlg::OnRouteImport()
{
    char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
    _splitpath(g_DataFilePath, drive, dir, nullptr, nullptr);
    // Must outlive DoModal, because lpstrInitialDir points into this string. It is the folder of
    // the current data file.
    const std::string folder = std::string(drive) + dir;
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, ROUTE_FILTER, this);
    dlg.m_ofn.lpstrTitle = "ルートファイルの選択";
    if (!folder.empty()) dlg.m_ofn.lpstrInitialDir = folder.c_str();
    if (dlg.DoModal() != IDOK) return;
    // The route goes straight into m_Axis, with the height difference as it stands now; changing
    // the difference later does not alter coordinates already read.
    const stTunnelRouteResult r = ReadTunnelRouteFile(dlg.GetPathName(), m_HeightDiff, &m_Axis);
    if (r.status == TUNNEL_ROUTE_DAMAGED) ShowFileRefused(dlg.GetPathName(), r.check);
    if (r.status == TUNNEL_ROUTE_READ) {
        char text[96];
        if (r.full)
            std::snprintf(text, sizeof(text), "%d 点以降の路線データは\n読み込めません", TUNNEL_AXIS_MAX);
        else
            std::snprintf(text, sizeof(text), "%d 点の路線データを取込", static_cast<int>(r.count));
        Status(text);
    }
    UpdateAxisInfo();
    RedrawMainViewFull();
}

// ---- Closing ---------------------------------------------------------------------------------

void CTunnelDlg::OnOK()
{
    // The restore has to come before DestroyWindow, because PostNcDestroy frees the backup and the
    // points could not go back after that.
    Restore();
    DestroyWindow();
}

void CTunnelDlg::OnClose()
{
    Restore();
    // Points still marked as duplicates at closing lose the window's own mark and get the plain
    // value 1 in its place.
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i)
        if (g_RndPoints[i].flag1 == TUNNEL_INVALID_MARK) g_RndPoints[i].flag1 = 1;
    DestroyWindow();
}

void CTunnelDlg::OnCancel() {}   // Escape does not close the window

void CTunnelDlg::PostNcDestroy()
{
    // Cleared first, so that the redraw below finds no window and draws no axis.
    if (g_TunnelDlg == this) g_TunnelDlg = nullptr;
    g_EditOp = 0;
    FreeTunnelBackup();
    HideAlphaMessage();
    // The mode goes before the redraw too, as its clicks, keys and overlay serve only this window.
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_TURN_TUNNEL))
        modes->RemoveMode(MODE_TURN_TUNNEL);
    RedrawMainViewFull();
    // The modeless window owns itself, so it has to be created with new, and nothing may touch a
    // member after this line.
    delete this;
}
