/*
 * Lets the user pick points in the main view by click, rectangle or lasso, then change their
 * validity, check them for duplicates, delete the invalid ones or turn the whole point set about a
 * chosen axis. OnBlockDeleteMouse marks the selection in the state bits of g_RndPoints and counts
 * it in m_SelectedCount, from which UpdateControls enables the check buttons. The axis is held
 * twice, as tilt and direction and as m_AxisFrame: typed numbers rebuild the frame, and handle
 * drags read the numbers back from it. ComputeGizmo settles the centre and has to run before a
 * check, a turn, a hit test or a drawing uses it.
 */
#include "points/BlockDeleteDlg.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/ModeBase.h"
#include "modes/ModeHolder.h"
#include "app/StoreEdits.h"
#include "app/UnsavedParts.h"
#include "platform/kernel/Clock.h"
#include "points/BlockDelete.h"
#include "points/BlockSelect.h"
#include "points/Lasso.h"
#include "points/PosInputDlg.h"
#include "points/RegionRange.h"
#include "points/RegionPick.h"
#include "points/VisiblePoints.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tools/DupInvalidate.h"
#include "ui/AlphaMessage.h"
#include "ui/DlgNumbers.h"
#include "ui/DlgTips.h"
#include "ui/OwnerDrawButtons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

CBlockDelete* g_BlockDeleteDlg = nullptr;

namespace {


constexpr UINT DLG_BLOCK_DELETE = 1990;
constexpr int IDC_KEEP_LOWEST = 1636, IDC_KEEP_HIGHEST = 1633, IDC_JUDGE = 1314, IDC_CLEAR = 1052;
constexpr int IDC_VALID = 1054, IDC_INVALID = 1055, IDC_CHECK_VERTICAL = 1048, IDC_CHECK_AXIS = 1057;
constexpr int IDC_RECT = 1640, IDC_LASSO = 1641, IDC_SHOW_INVALID = 1076, IDC_ROTATION_SETTING = 1085;
constexpr int IDC_ROTATE = 1056, IDC_DELETE_INVALID = 1053, IDC_PROGRESS = 1880, IDC_BY_COORDS = 1089;
constexpr int IDC_CENTRE_LIST = 1545, IDC_TYPE_CENTRE = 2468, IDC_PICK_CENTRE = 1578;
constexpr int IDC_TILT_LABEL = 1891, IDC_TILT = 1320, IDC_DIRECTION_LABEL = 1893, IDC_DIRECTION = 1321;
// Both limits are the largest values below 180 and 360 that the two decimals of the fields can
// show.
constexpr double TILT_LIMIT = 179.99, DIRECTION_MAX = 359.99;
constexpr int BOTTOM_MARGIN = 6;
constexpr int VK_D = 'D';
constexpr COLORREF LASSO_PEN = RGB(255, 0, 192);
constexpr COLORREF GIZMO_PEN = RGB(255, 128, 192);
constexpr COLORREF GIZMO_PEN_AWAY = RGB(128, 128, 192);
constexpr COLORREF AXIS_PEN = RGB(255, 32, 32);

const char* const TEXT_PICK_CENTRE = "回転中心となる点をクリックしてください。";
const char* const TEXT_ENCLOSE = "計算エリアをマウスで囲ってください。";
const char* const TEXT_CENTRE_TITLE = "回転中心座標を入力";
const char* const CENTRE_ROWS[3] = {"中心 X 座標", "中心 Y 座標", "中心 Z 座標"};

// x sits in the low 32 bits and y in the high 32; the cast gives x its sign back.
// 0x00000002FFFFFFFF unpacks to (-1, 2).
POINT Unpack(int64_t p) { return {static_cast<int32_t>(p & 0xFFFFFFFF), static_cast<int32_t>(p >> 32)}; }

void Repaint()
{
    g_RedrawFlags = -1;
    RedrawMainViewFull();
}

// Points are numbered from 1, and without a point array the loop does not run. The cast is there
// because ~ widens the byte to int.
void ClearBits(uint8_t bits)
{
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i) g_RndPoints[i].state &= static_cast<uint8_t>(~bits);
}

bool PlanView() { return g_View3D == 0; }

// (E, U, N) components to a world X, Y, Z point: c + k v.
void Along(const double* c, double k, const double* v, double* out)
{
    // Vectors are ordered E, U, N but points X (north), Y (east), Z (up), hence the shifted
    // indices. The upright axis (0, 1, 0) with k = 5 raises Z by 5 and leaves X and Y alone.
    out[0] = c[0] + k * v[2];
    out[1] = c[1] + k * v[0];
    out[2] = c[2] + k * v[1];
}

// Element (1, 2) of frame x transpose(view): positive when the axis points away
// from the viewer.
double AwayComponent(const double* f, const double* view)
{
    // The dot product of the axis (frame row 1) with the third row of the view matrix, the same
    // row along which ComputeGizmo steps forward from the eye.
    return f[3] * view[6] + f[4] * view[7] + f[5] * view[8];
}

// A segment of world points, clipped and projected for the current view; false
// when nothing of it shows.
bool ProjectSegment(const double* a, const double* b, POINT* pa, POINT* pb)
{
    // The two clippers report differently: in 3D everything except SEGMENT_OUTSIDE_3D leaves
    // something to draw, in 2D only 0 does.
    if (g_ViewProj.is3D) return ClipProjectSegment3DPts(&g_ViewProj, a, b, pa, pb) != SEGMENT_OUTSIDE_3D;
    return ClipProjectSegment2D(&g_ViewProj, a, b, pa, pb) == 0;
}

// The one point nearest the click, unless it is an outline point or already
// selected.
int32_t PickOnePoint(POINT at)
{
    const int32_t p = PickBlockSelectPoint(at.x, at.y, BLOCK_CLICK_RADIUS);
    // The test for p <= 0 comes first so that a miss never indexes the array. Returning 0 for a
    // point already selected keeps the caller from counting it twice.
    if (p <= 0 || (g_RndPoints[p].state & (RND_STATE_OUTLINE | RND_STATE_SELECTED))) return 0;
    g_RndPoints[p].state |= RND_STATE_SELECT_BITS;
    return p;
}

// Every point but the outline's inside the client rectangle: bits 0x12. The
// count, and the one point found when it is the only one.
int32_t SelectInRect(POINT a, POINT b, int32_t* only)
{
    // The corners are sorted, so the drag may run in any direction: a press at (200, 50) and a
    // release at (80, 120) give left 80, top 50, right 200, bottom 120.
    const RECT clip{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // With the rectangle as the clip area the projection itself does the inside test:
    // ProjectPointXY returns non-zero for a point that falls outside it.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
    int32_t count = 0, last = 0;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        stRndPoint& p = g_RndPoints[i];
        if (p.state & RND_STATE_OUTLINE) continue;
        const double w[3] = {p.X, p.Y, p.Z};
        int sx = 0, sy = 0;
        if (ProjectPointXY(&g_ViewProj, w, &sx, &sy) != 0) continue;
        p.state |= RND_STATE_SELECT_BITS;
        ++count;
        last = i;
    }
    // g_ViewProj is shared, so the clip has to be taken off again before anything else projects
    // with it.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    *only = count == 1 ? last : 0;
    return count;
}

} // namespace

// The ranges with equal ends are there because ON_CONTROL_RANGE hands the control id to the
// handler. The keep buttons need one each, since 1633 to 1636 would take in ids between them; the
// select buttons (1640, 1641) and the angle edits (1320, 1321) share a range and must stay
// adjacent.
BEGIN_MESSAGE_MAP(CBlockDelete, CDialogEx)
    ON_BN_CLICKED(IDC_CLEAR, OnClearSelection)
    ON_BN_CLICKED(IDC_VALID, OnMakeValid)
    ON_BN_CLICKED(IDC_INVALID, OnMakeInvalid)
    ON_BN_CLICKED(IDC_CHECK_VERTICAL, OnVerticalCheck)
    ON_BN_CLICKED(IDC_CHECK_AXIS, OnAxisCheck)
    ON_BN_CLICKED(IDC_ROTATE, OnRotate)
    ON_BN_CLICKED(IDC_DELETE_INVALID, OnDeleteInvalid)
    ON_BN_CLICKED(IDC_SHOW_INVALID, OnShowInvalid)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_KEEP_HIGHEST, IDC_KEEP_HIGHEST, OnKeep)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_KEEP_LOWEST, IDC_KEEP_LOWEST, OnKeep)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_RECT, IDC_LASSO, OnSelectMethod)
    ON_BN_CLICKED(IDC_ROTATION_SETTING, OnRotationSetting)
    ON_BN_CLICKED(IDC_BY_COORDS, OnCentreByCoords)
    ON_BN_CLICKED(IDC_PICK_CENTRE, OnPickCentre)
    ON_BN_CLICKED(IDC_TYPE_CENTRE, OnTypeCentre)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_JUDGE, IDC_JUDGE, OnNumberLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_TILT, IDC_DIRECTION, OnNumberLeft)
    ON_WM_ACTIVATE()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CBlockDelete::CBlockDelete() : CDialogEx(DLG_BLOCK_DELETE)
{
    // Set before Create, which runs OnInitDialog before it returns, so that code reached from
    // there already finds the dialog.
    g_BlockDeleteDlg = this;
    Create(DLG_BLOCK_DELETE, nullptr);
}

CBlockDelete::~CBlockDelete()
{
    // Cleared only if it still names this object; a dialog opened since then keeps its entry.
    if (g_BlockDeleteDlg == this) g_BlockDeleteDlg = nullptr;
    g_BlockDeleteActivatedAt = 0;
    if (CEventModeParent* modes = MainModeHolder()) {
        HideAlphaMessage();
        if (modes->HasMode(MODE_BLOCK_DELETE_ID)) modes->RemoveMode(MODE_BLOCK_DELETE_ID);
    }
    RedrawMainViewFull();
}

void CBlockDelete::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_CENTRE_LIST, m_CentreList);
}

BOOL CBlockDelete::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_CentreList to its control; the grid
    // cannot be set up before that.
    CDialogEx::OnInitDialog();
    if (m_CentreList.ResetGrid(3, 2)) {
        for (int row = 0; row < 3; ++row) {
            m_CentreList.SetItemText(row, 0, CENTRE_ROWS[row]);
            m_CentreList.SetItemText(row, 1, "-----------");
        }
        m_CentreList.SetColumnWidth(0, 80);
        // On the last column this width setting takes up the rest of the list.
        m_CentreList.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
        m_CentreList.MarkItem(0);
    }
    m_JudgeDistance = JUDGE_DISTANCE_MIN;
    m_KeepLowest = 1;
    m_SelectedCount = 0;
    m_RotationSetting = 1;
    CheckDlgButton(IDC_ROTATION_SETTING, BST_CHECKED);
    m_Tilt = m_Direction = 0;
    BuildAxisFrame(m_Tilt, m_Direction, m_AxisFrame);
    // These two are globals and outlive the dialog, so each opening sets them afresh.
    g_HideInvalidPoints = 0;
    g_RegionLassoMode = 0;
    CheckDlgButton(IDC_RECT, BST_CHECKED);
    EnableCentreControls(false);
    SetDlgItemIcons(this, {{IDC_RECT, IDI_RECT_SELECT}, {IDC_LASSO, IDI_FREE_SELECT}, {IDC_PICK_CENTRE, IDI_CENTRE_FROM_POINT}},
                    SELECT_ICON_UNITS);
    AddDlgTips(m_Tips, this, {{IDC_RECT, "矩形選択"}, {IDC_LASSO, "自由選択"}, {IDC_PICK_CENTRE, "中心座標をランダム点から選択"}});
    UpdateControls();
    return TRUE;
}

void CBlockDelete::PostNcDestroy()
{
    // Closing while turned puts the points back; a changed count is said here too.
    RestorePointSetWithMessage();
    // Points hidden by the switch show again once the dialog is gone, as nothing would be left to
    // switch them back on.
    g_HideInvalidPoints = 0;
    // Has to be read before the count is zeroed below.
    if (m_SelectedCount) g_RedrawFlags = -1;
    ClearBits(RND_STATE_SELECT_BITS);
    m_SelectedCount = 0;
    // Cleared before the redraw, so that DrawBlockDeleteRegion finds no dialog and does not work
    // on a destroyed window.
    if (g_BlockDeleteDlg == this) g_BlockDeleteDlg = nullptr;
    RedrawMainViewFull();
    // The dialog owns itself: it must be created with new, and no member may be touched after this
    // line.
    delete this;
}

// A modeless dialog is destroyed rather than ended; PostNcDestroy then does the cleaning up.
void CBlockDelete::OnClose() { DestroyWindow(); }

BOOL CBlockDelete::PreTranslateMessage(MSG* msg)
{
    if (m_Tips.m_hWnd) m_Tips.RelayEvent(msg);
    if (msg->message == WM_KEYDOWN) {
        // Enter becomes Tab: the focus moves on, the edit loses it, and OnNumberLeft takes the
        // typed value, where Enter would otherwise press the default button.
        if (msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
        // Delete and D are caught before the focused control sees them, so they act on the points
        // even while a number edit has the focus.
        if (msg->wParam == VK_DELETE) {
            OnMakeInvalid();
            return TRUE;
        }
        if (msg->wParam == VK_D) {
            OnDeleteInvalid();
            return TRUE;
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

double CBlockDelete::Number(int id) const { return DlgItemNumber(this, id); }

void CBlockDelete::ShowNumber(int id, double v, int digits)
{
    SetDlgItemNumber(this, id, v, digits == 3 ? "%.3f" : "%.2f");
}

// Brings every control into line with the members and globals. The number edits are rewritten too,
// so a typed value must have reached its member before this is called or it is lost.
void CBlockDelete::UpdateControls()
{
    const bool turned = g_PointRotation.active;
    SetDlgItemText(IDC_ROTATE, turned ? "復元" : "回転");
    CheckDlgButton(IDC_KEEP_LOWEST, m_KeepLowest ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_KEEP_HIGHEST, m_KeepLowest ? BST_UNCHECKED : BST_CHECKED);
    ShowNumber(IDC_JUDGE, m_JudgeDistance, 3);
    GetDlgItem(IDC_CHECK_VERTICAL)->EnableWindow(m_SelectedCount >= 2);
    // Needs the points unturned as well, because the axis frame describes them in their original
    // position. The vertical check stays available while they are turned.
    GetDlgItem(IDC_CHECK_AXIS)->EnableWindow(m_SelectedCount >= 2 && !turned);
    // The box says "show" while the global says "hide", so the two are opposites.
    CheckDlgButton(IDC_SHOW_INVALID, g_HideInvalidPoints == 0 ? BST_CHECKED : BST_UNCHECKED);
    ShowNumber(IDC_TILT, m_Tilt, 2);
    ShowNumber(IDC_DIRECTION, m_Direction, 2);
}

void CBlockDelete::ShowCentre()
{
    // Drawing calls this as well, so it must do nothing when the list has no window or its rows
    // are not there.
    if (!m_CentreList.m_hWnd || m_CentreList.GetItemCount() < 3) return;
    for (int row = 0; row < 3; ++row) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.3f", m_CentreXYZ[row]);
        m_CentreList.SetItemText(row, 1, text);
    }
}

void CBlockDelete::EnableCentreControls(bool on)
{
    m_CentreList.EnableWindow(on);
    GetDlgItem(IDC_PICK_CENTRE)->EnableWindow(on);
    GetDlgItem(IDC_TYPE_CENTRE)->EnableWindow(on);
}

// ---- What is done to the selection -----------------------------------------------------------

void CBlockDelete::OnClearSelection()
{
    // With no centre point the gizmo falls back to the view's own centre, unless coordinates are
    // in use.
    m_LastPicked = m_CentrePoint = 0;
    // Clearing goes in two steps. If some point still carries the mark of the last gesture, only
    // those points are released; otherwise all are. After clicks on A, B and C the first call
    // releases C and the second releases A and B.
    bool lastGesture = false;
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i)
        if (g_RndPoints[i].state & RND_STATE_BATCH) lastGesture = true;
    int32_t left = 0;
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i) {
        stRndPoint& p = g_RndPoints[i];
        if (!lastGesture || (p.state & RND_STATE_BATCH)) p.state &= static_cast<uint8_t>(~RND_STATE_SELECT_BITS);
        // Counted afresh after the clearing, so the total rests on the state bits and not on a
        // subtraction.
        if (p.state & RND_STATE_SELECTED) ++left;
    }
    m_SelectedCount = left;
    UpdateControls();
    Repaint();
}

void CBlockDelete::SetValidity(int16_t flag)
{
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i) {
        stRndPoint& p = g_RndPoints[i];
        // Protected points and outline points keep their flags even when they are selected.
        if (!(p.state & RND_STATE_SELECTED) || (p.state & (RND_STATE_PROTECTED | RND_STATE_OUTLINE))) continue;
        p.flag1 = flag;
        // Making a point valid resets the second flag too; making it invalid leaves that flag as
        // it was.
        if (flag == 0) p.flag2 = 0;
        p.state &= static_cast<uint8_t>(~RND_STATE_SELECT_BITS);
        MarkModified(DATA_PART_POINTS, 1);
    }
    m_SelectedCount = 0;
    UpdateControls();
    Repaint();
}

void CBlockDelete::OnDeleteInvalid()
{
    // The saved coordinates are kept by point and can be given back exactly only while the count
    // is unchanged, so nothing may be deleted while the points are turned.
    if (!CheckDataRestored()) return;
    ClearBits(RND_STATE_SELECT_BITS);
    m_SelectedCount = 0;
    // The centre and the last pick name points: they follow them to their new
    // numbers. So does the range of the region editor when it is open, whose
    // points stay as that window's own deletion keeps them.
    std::vector<int32_t*> range;
    if (g_BlockSelectDlg) range = {&g_RangePointA, &g_RangePointB, &g_RangePointC};
    std::vector<int32_t*> held{&m_CentrePoint, &m_LastPicked};
    if (g_BlockSelectDlg) held.push_back(&g_BlockSelectDlg->m_ShownPoint);
    DeleteUnusedPoints(held, range);
    // The numbers held by the other window may just have been rewritten, so its display is
    // refreshed.
    if (g_BlockSelectDlg) g_BlockSelectDlg->UpdateControls();
    MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN, 1);
    UpdateControls();
    Repaint();
}

void CBlockDelete::RunCheck(bool alongAxis)
{
    // The button is disabled in this case too; the test here holds for every other way in.
    if (alongAxis && g_PointRotation.active) return;
    // Brings m_Centre up to date, since the check measures in the axis frame about that point.
    ComputeGizmo();
    for (int id : {IDC_TILT_LABEL, IDC_DIRECTION_LABEL, IDC_TILT, IDC_DIRECTION}) GetDlgItem(id)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_PROGRESS)->ShowWindow(SW_SHOW);
    if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
    RunRegionDuplicateCheck(alongAxis, m_KeepLowest != 0, m_JudgeDistance, m_AxisFrame, m_Centre,
                            [](bool keepLowest, double distance, int mark) {
                                RunDuplicatePointCheck(nullptr, keepLowest, distance, mark);
                            });
    if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
    GetDlgItem(IDC_PROGRESS)->ShowWindow(SW_HIDE);
    for (int id : {IDC_TILT_LABEL, IDC_DIRECTION_LABEL, IDC_TILT, IDC_DIRECTION}) GetDlgItem(id)->ShowWindow(SW_SHOW);
    m_SelectedCount = 0;
    UpdateControls();
    Repaint();
}

void CBlockDelete::OnRotate()
{
    // Points unfolded by the tunnel tool are already out of place; a turn on top would save those
    // positions as the originals.
    if (g_TunnelUnfolded) return;
    // One button does both: it gives the coordinates back when the points are turned and turns
    // them when they are not.
    if (g_PointRotation.active) {
        RestorePointSetWithMessage();
        // The centre controls come back only if the centre by coordinates is switched on, as they
        // were before the turn.
        EnableCentreControls(m_CentreByCoords != 0);
        CheckDlgButton(IDC_PICK_CENTRE, BST_UNCHECKED);
        m_PickCentreMode = 0;
        GetDlgItem(IDC_BY_COORDS)->EnableWindow(TRUE);
    } else {
        // The turn uses m_Centre, which may be out of date if the view or the centre point has
        // changed since the last drawing.
        ComputeGizmo();
        RotatePointSet(g_PointRotation, m_Tilt, m_Direction, m_Centre);
        ShowModePrompt(TEXT_ENCLOSE, true);
        EnableCentreControls(false);
        CheckDlgButton(IDC_PICK_CENTRE, BST_UNCHECKED);
        m_PickCentreMode = 0;
        GetDlgItem(IDC_BY_COORDS)->EnableWindow(FALSE);
    }
    UpdateControls();
    Repaint();
}

// ---- Switches and fields ---------------------------------------------------------------------

void CBlockDelete::OnShowInvalid()
{
    g_HideInvalidPoints = Checked(IDC_SHOW_INVALID) ? 0 : 1;
    Repaint();
}

void CBlockDelete::OnKeep(UINT id) { m_KeepLowest = id == IDC_KEEP_LOWEST ? 1 : 0; UpdateControls(); }

void CBlockDelete::OnSelectMethod(UINT id)
{
    g_RegionLassoMode = id == IDC_LASSO ? 1 : 0;
    CheckDlgButton(IDC_RECT, g_RegionLassoMode ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_LASSO, g_RegionLassoMode ? BST_CHECKED : BST_UNCHECKED);
}

void CBlockDelete::FitBottomTo(int id)
{
    CWnd* control = GetDlgItem(id);
    if (!control || !control->m_hWnd) return;
    CRect item, window;
    control->GetWindowRect(&item);
    GetWindowRect(&window);
    // Both rectangles are in screen coordinates, so the height is a plain difference: a window top
    // of 100 and a control bottom of 420 give 420 + 6 - 100 = 326. Width and position stay.
    SetWindowPos(nullptr, 0, 0, window.Width(), item.bottom + BOTTOM_MARGIN - window.top, SWP_NOMOVE | SWP_NOZORDER);
}

void CBlockDelete::OnRotationSetting()
{
    CheckDlgButton(IDC_PICK_CENTRE, BST_UNCHECKED);
    m_PickCentreMode = 0;
    if (Checked(IDC_ROTATION_SETTING)) {
        m_RotationSetting = 1;
        // Opening the section makes the last single pick the turning centre; 0 means there is
        // none, and ComputeGizmo then uses its fallback.
        m_CentrePoint = m_LastPicked;
        FitBottomTo(IDC_DIRECTION);
    } else {
        m_RotationSetting = 0;
        // The window shrinks to just below the switch itself, which stays within reach to open the
        // section again.
        FitBottomTo(IDC_ROTATION_SETTING);
    }
    RedrawMainViewFull();
}

void CBlockDelete::OnCentreByCoords()
{
    m_CentreByCoords = Checked(IDC_BY_COORDS) ? 1 : 0;
    EnableCentreControls(m_CentreByCoords != 0);
    CheckDlgButton(IDC_PICK_CENTRE, BST_UNCHECKED);
    m_PickCentreMode = 0;
    RedrawMainViewFull();
}

void CBlockDelete::OnPickCentre()
{
    // Switched off first, so that the early return leaves the mode off; only a ticked button sets
    // it again.
    m_PickCentreMode = 0;
    if (!Checked(IDC_PICK_CENTRE)) {
        GetDlgItem(IDC_TYPE_CENTRE)->EnableWindow(TRUE);
        return;
    }
    // Typing is blocked while a pick is awaited. Releasing the button or a successful
    // PickBlockDeleteCenter enables it again.
    GetDlgItem(IDC_TYPE_CENTRE)->EnableWindow(FALSE);
    ShowModePrompt(TEXT_PICK_CENTRE, true);
    m_PickCentreMode = 1;
}

void CBlockDelete::OnTypeCentre()
{
    CPosInputDlg dialog(TEXT_CENTRE_TITLE, m_CentreXYZ[0], m_CentreXYZ[1], m_CentreXYZ[2], this);
    if (dialog.DoModal() != IDOK) return;
    m_CentreXYZ[0] = dialog.m_X;
    m_CentreXYZ[1] = dialog.m_Y;
    m_CentreXYZ[2] = dialog.m_Z;
    ShowCentre();
    RedrawMainViewFull();
}

// Takes a typed value when its edit loses the focus, forced into range: a tilt of -200 becomes
// -179.99, and a direction of 360 becomes 359.99, not 0. UpdateControls then shows the value
// really used.
void CBlockDelete::OnNumberLeft(UINT id)
{
    const double v = Number(static_cast<int>(id));
    switch (id) {
    case IDC_JUDGE: m_JudgeDistance = std::max(v, JUDGE_DISTANCE_MIN); break;
    case IDC_TILT: m_Tilt = std::clamp(v, -TILT_LIMIT, TILT_LIMIT); break;
    case IDC_DIRECTION: m_Direction = std::clamp(v, 0.0, DIRECTION_MAX); break;
    default: return;
    }
    // The judge distance has no part in the axis, so it needs neither a new frame nor a redraw.
    if (id != IDC_JUDGE) BuildAxisFrame(m_Tilt, m_Direction, m_AxisFrame);
    UpdateControls();
    if (id != IDC_JUDGE) RedrawMainViewFull();
}

// The WORD casts keep a negative value inside its own half of the packed argument: a delta of -120
// travels as 0xFF88. The point stays in the screen coordinates a wheel message carries.
void PassWheelToMainView(UINT flags, short delta, CPoint point)
{
    if (!g_MainViewHwnd) return;
    ::PostMessage(g_MainViewHwnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(delta)),
                  MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

// A notch steps the edit with the focus (0.1 m, or 1 degree) and its value is
// taken as it stands; with no edit focused the view gets the wheel.
BOOL CBlockDelete::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    HWND focus = ::GetFocus();
    // Only a direct child of this dialog counts; any other focus gives 0, which sends the wheel to
    // the view.
    const int id = focus && ::GetParent(focus) == m_hWnd ? ::GetDlgCtrlID(focus) : 0;
    if (id != IDC_JUDGE && id != IDC_TILT && id != IDC_DIRECTION) {
        PassWheelToMainView(flags, delta, point);
        return TRUE;
    }
    // Only the direction of the wheel counts, not its amount: a delta of -240 takes a tilt of 10
    // to 9, just as -120 does.
    const double sign = delta > 0 ? 1.0 : delta < 0 ? -1.0 : 0.0;
    const double v = Number(id) + sign * (id == IDC_JUDGE ? 0.1 : 1.0);
    if (id == IDC_JUDGE) {
        m_JudgeDistance = v;
    } else {
        (id == IDC_TILT ? m_Tilt : m_Direction) = v;
        BuildAxisFrame(m_Tilt, m_Direction, m_AxisFrame);
        RedrawMainViewFull();
    }
    UpdateControls();
    return TRUE;
}

// ---- Activation ------------------------------------------------------------------------------

void CBlockDelete::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        // OnBlockDeleteMouse compares this time with the other region window's; the one activated
        // later gets the view's mouse.
        m_ActivatedAt = timeGetTime();
        g_BlockDeleteActivatedAt = m_ActivatedAt;
    }
    CDialogEx::OnActivate(state, other, minimized);
}

void CBlockDelete::OnSetFocus(CWnd* old)
{
    CDialogEx::OnSetFocus(old);
    // The method is a global that may have changed while this window was without the focus, so the
    // buttons are set from it again.
    CheckDlgButton(IDC_RECT, g_RegionLassoMode ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_LASSO, g_RegionLassoMode ? BST_CHECKED : BST_UNCHECKED);
    RestartModeOnFocus(MODE_BLOCK_DELETE_ID, nullptr);
}

// ---- The view's state and the gizmo ----------------------------------------------------------

void CBlockDelete::CopyViewState()
{
    // Keeps a copy of the view for ComputeGizmo and the handle drag, which read these members and
    // not the projection; it has to be taken again whenever the view changes.
    std::copy(g_ViewProj.rotMatrix, g_ViewProj.rotMatrix + 9, m_ViewMatrix);
    m_Eye[0] = g_ViewProj.eyeX;
    m_Eye[1] = g_ViewProj.eyeY;
    m_Eye[2] = g_ViewProj.eyeZ;
    // The view's width in world units: 800 pixels at a scale of 20 give 40. The fallback of 1.0
    // avoids a division by zero.
    m_ViewWidthWorld = g_ViewScale > 0 ? g_ViewWidth / g_ViewScale : 1.0;
}

// Settles the centre in rising order of priority: the view's centre, then the chosen point, then
// the coordinates. After that it places the axis end and projects it for drawing and hit tests.
void CBlockDelete::ComputeGizmo()
{
    double c[3];
    if (PlanView()) {
        c[0] = g_ViewCenterX;
        c[1] = g_ViewCenterY;
        c[2] = g_ViewCenterZ;
    } else {
        // In 3D the default centre lies one view width in front of the eye. The indices 8, 6, 7
        // turn the (E, U, N) row into X, Y, Z.
        c[0] = m_Eye[0] + m_ViewWidthWorld * m_ViewMatrix[8];
        c[1] = m_Eye[1] + m_ViewWidthWorld * m_ViewMatrix[6];
        c[2] = m_Eye[2] + m_ViewWidthWorld * m_ViewMatrix[7];
    }
    // 0 means no point, and a number beyond the present count is ignored.
    if (m_CentrePoint >= 1 && m_CentrePoint <= g_RndCount) {
        c[0] = g_RndPoints[m_CentrePoint].X;
        c[1] = g_RndPoints[m_CentrePoint].Y;
        c[2] = g_RndPoints[m_CentrePoint].Z;
    }
    // Without the coordinate switch the list follows the computed centre, so switching it on later
    // starts from the centre last used.
    if (m_CentreByCoords) std::copy(m_CentreXYZ, m_CentreXYZ + 3, c);
    else std::copy(c, c + 3, m_CentreXYZ);
    std::copy(c, c + 3, m_Centre);
    Along(m_Centre, GIZMO_SHARE * m_ViewWidthWorld, m_AxisFrame + 3, m_AxisEnd);
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    m_AxisEndVisible = ProjectPoint(&g_ViewProj, m_AxisEnd, &m_AxisEndScreen) == 0;
}

// Refreshes the centre and its list even when no gizmo is to be drawn, because both calls come
// before the early return. Returns 1 only when the gizmo was drawn.
int32_t DrawBlockDeleteRegion(CDC* dc)
{
    CBlockDelete* dlg = g_BlockDeleteDlg;
    if (!dlg || !dc) return 0;
    dlg->ComputeGizmo();
    dlg->ShowCentre();
    if (g_PointRotation.active || !dlg->m_RotationSetting) return 0;
    const double k = GIZMO_SHARE * dlg->m_ViewWidthWorld;
    const double* f = dlg->m_AxisFrame;
    // In 3D another colour tells the user that the axis leads away from them.
    const bool away = g_ViewProj.is3D && AwayComponent(f, dlg->m_ViewMatrix) > 0;
    CPen thick(PS_SOLID, 2, away ? GIZMO_PEN_AWAY : GIZMO_PEN);
    CPen thin(PS_SOLID, 1, away ? GIZMO_PEN_AWAY : GIZMO_PEN);
    CPen* old = dc->SelectObject(&thick);
    // Each row holds the start and end of a line as multiples of frame rows 0 and 2, the plane
    // square to the axis. The first four are spokes from the centre, the last four the sides of a
    // closed square.
    static const double ends[8][4] = {{0, 0, 0, 1},  {0, 0, 1, 0},   {0, 0, 0, -1},  {0, 0, -1, 0},
                                      {1, 1, 1, -1}, {1, -1, -1, -1}, {-1, -1, -1, 1}, {-1, 1, 1, 1}};
    for (int s = 0; s < 8; ++s) {
        double v1[3], v2[3], a[3], b[3];
        for (int j = 0; j < 3; ++j) {
            v1[j] = ends[s][0] * f[j] + ends[s][1] * f[6 + j];
            v2[j] = ends[s][2] * f[j] + ends[s][3] * f[6 + j];
        }
        Along(dlg->m_Centre, k, v1, a);
        Along(dlg->m_Centre, k, v2, b);
        POINT pa, pb;
        if (s == 1) dc->SelectObject(&thin);
        if (!ProjectSegment(a, b, &pa, &pb)) continue;
        dc->MoveTo(pa.x, pa.y);
        dc->LineTo(pb.x, pb.y);
    }
    POINT centre;
    const bool centreVisible = ProjectPoint(&g_ViewProj, dlg->m_Centre, &centre) == 0;
    CPen axis(PS_SOLID, 2, AXIS_PEN);
    dc->SelectObject(&axis);
    if (centreVisible && dlg->m_AxisEndVisible) {
        dc->MoveTo(centre.x, centre.y);
        dc->LineTo(dlg->m_AxisEndScreen.x, dlg->m_AxisEndScreen.y);
    }
    if (dlg->m_AxisEndVisible) {
        const POINT h = dlg->m_AxisEndScreen;
        // The right and bottom edges are exclusive: a red square of 5 x 5 pixels with a white one
        // of 3 x 3 inside, both centred on the axis end.
        CRect outer(h.x - 2, h.y - 2, h.x + 3, h.y + 3), inner(h.x - 1, h.y - 1, h.x + 2, h.y + 2);
        dc->FillSolidRect(&outer, RGB(255, 0, 0));
        dc->FillSolidRect(&inner, RGB(255, 255, 255));
    }
    // The pens are destroyed on leaving the function and must not be selected in the device
    // context then.
    dc->SelectObject(old);
    return 1;
}

// ---- The view's mouse and keys ---------------------------------------------------------------

void PickBlockDeleteCenter(int x, int y)
{
    CBlockDelete* dlg = g_BlockDeleteDlg;
    if (!dlg) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const int32_t p = PickNearestPoint(x, y, CENTRE_PICK_RADIUS2);
    // A miss leaves the pick mode on, so the user can simply click again.
    if (p <= 0) return;
    dlg->CheckDlgButton(IDC_PICK_CENTRE, BST_UNCHECKED);
    dlg->m_PickCentreMode = 0;
    dlg->GetDlgItem(IDC_TYPE_CENTRE)->EnableWindow(TRUE);
    dlg->m_CentreXYZ[0] = g_RndPoints[p].X;
    dlg->m_CentreXYZ[1] = g_RndPoints[p].Y;
    dlg->m_CentreXYZ[2] = g_RndPoints[p].Z;
    dlg->ShowCentre();
    RedrawMainViewFull();
}

namespace {

void DragHandle(CBlockDelete* dlg, POINT point)
{
    const int dx = point.x - dlg->m_Last.x, dy = point.y - dlg->m_Last.y;
    if (PlanView()) {
        DragAxisPlan(dlg->m_AxisFrame, dx, dy);
    } else {
        // The sign is fixed on the first move of a drag and then kept, so the handle does not
        // reverse under the mouse when the axis swings past the viewing plane.
        DragAxis3D(dlg->m_AxisFrame, dlg->m_ViewMatrix, dx, dy, !dlg->m_DragStarted, &dlg->m_DragSign);
    }
    dlg->m_DragStarted = true;
    // The frame is the master during a drag; the two numbers are read back from it for the fields.
    ReadAxisFrame(dlg->m_AxisFrame, &dlg->m_Tilt, &dlg->m_Direction);
    dlg->UpdateControls();
    RedrawMainViewFull();
}

bool HitsHandle(CBlockDelete* dlg, POINT at)
{
    // A handle that is not drawn cannot be hit.
    if (g_PointRotation.active || !dlg->m_RotationSetting) return false;
    dlg->ComputeGizmo();
    return dlg->m_AxisEndVisible && std::abs(dlg->m_AxisEndScreen.x - at.x) <= AXIS_HANDLE_PIXELS &&
           std::abs(dlg->m_AxisEndScreen.y - at.y) <= AXIS_HANDLE_PIXELS;
}

} // namespace

// Turns the view's mouse and key messages into selections, handle drags and commands. m_DragState
// is 0 when idle, 1 after a press, 3 once the mouse has moved and -1 while the handle is held.
// Keys acted on and the press return 1; moves and the release return 0.
int32_t OnBlockDeleteMouse(UINT message, UINT flags, int64_t packed)
{
    CBlockDelete* dlg = g_BlockDeleteDlg;
    if (!dlg) return 0;
    if (g_BlockSelectDlg && g_BlockSelectDlg->m_ActivatedAt > dlg->m_ActivatedAt) return 0;
    // With Ctrl, Shift or Alt held the message is left to the caller, and a selection under way is
    // dropped.
    if ((flags & MK_CONTROL) || GetAsyncKeyState(VK_SHIFT) < 0 || GetAsyncKeyState(VK_MENU) < 0) {
        dlg->m_DragState = 0;
        return 0;
    }
    if (message == WM_KEYDOWN) {
        // For a key message the low 32 bits hold the key code instead of x.
        switch (static_cast<int>(packed & 0xFFFFFFFF)) {
        case VK_INSERT: dlg->OnMakeValid(); return 1;
        case VK_DELETE: dlg->OnMakeInvalid(); return 1;
        case VK_ESCAPE: dlg->OnClearSelection(); return 1;
        case VK_D: dlg->OnDeleteInvalid(); return 1;
        default: return 0;
        }
    }
    // Another edit operation is running in the view and has the mouse.
    if (g_EditOp != 0) {
        dlg->m_DragState = 0;
        return 0;
    }
    const POINT point = Unpack(packed);
    switch (message) {
    case WM_LBUTTONDOWN:
        // Forgotten at every press; the release sets it again only if exactly one point was found.
        dlg->m_LastPicked = 0;
        dlg->m_DragState = 1;
        dlg->m_Press = dlg->m_Last = point;
        dlg->m_PathLength = 0;
        dlg->m_DragStarted = false;
        dlg->m_HandleDrag = HitsHandle(dlg, point) ? 1 : 0;
        if (dlg->m_HandleDrag) dlg->m_DragState = -1;
        g_LassoPointCount = 0;
        return 1;
    case WM_MOUSEMOVE:
        if (dlg->m_HandleDrag) {
            DragHandle(dlg, point);
            dlg->m_Last = point;
            return 0;
        }
        if (!dlg->m_DragState) return 0;
        // Adds up the way travelled, not the distance from the press: 10 pixels out and 10 back
        // make 20, so such a drag is not mistaken for a click.
        dlg->m_PathLength += std::abs(point.x - dlg->m_Last.x) + std::abs(point.y - dlg->m_Last.y);
        if (g_RegionLassoMode) {
            DrawViewSegment(dlg->m_Last, point, LASSO_PEN);
            // Stores the position before the move, so the outline starts at the press; the release
            // adds the end point.
            AppendLassoPoint(dlg->m_Last.x, dlg->m_Last.y);
        } else {
            // Only in state 3 is an earlier rectangle on the screen that has to be drawn over
            // before the new one; the first move, in state 1, has none.
            if (dlg->m_DragState == 3) DrawViewNotRect(dlg->m_Press, dlg->m_Last);
            DrawViewNotRect(dlg->m_Press, point);
        }
        dlg->m_DragState |= 2;
        dlg->m_Last = point;
        return 0;
    case WM_LBUTTONUP: break;
    default: return 0;
    }
    dlg->m_Last = point;
    // A release with no press on record, as after a held modifier key, selects nothing.
    if (!dlg->m_HandleDrag && dlg->m_DragState != 0) {
        // The gesture's points are the latest step: 選択解除 takes them back first.
        ClearBits(RND_STATE_BATCH);
        if (dlg->m_PathLength <= BLOCK_CLICK_MAX_PATH) {
            // The press position counts, not the release, so a slight slip of the mouse does not
            // change the point picked.
            const int32_t p = PickOnePoint(dlg->m_Press);
            if (p) {
                ++dlg->m_SelectedCount;
                dlg->m_LastPicked = p;
            }
        } else if (g_RegionLassoMode) {
            AppendLassoPoint(point.x, point.y);
            dlg->m_SelectedCount += MarkPointsInLasso(false);
        } else {
            int32_t only = 0;
            dlg->m_SelectedCount = SelectInRect(dlg->m_Press, dlg->m_Last, &only);
            // A rectangle around a single point counts as a pick, just like a click on it.
            dlg->m_LastPicked = only;
        }
    }
    g_LassoPointCount = 0;
    dlg->m_PathLength = dlg->m_DragState = dlg->m_HandleDrag = 0;
    // Rebuilding from the two numbers drops the twist about the axis and the rounding that
    // successive drags leave in the frame, so the gizmo stands as tilt and direction alone define
    // it.
    BuildAxisFrame(dlg->m_Tilt, dlg->m_Direction, dlg->m_AxisFrame);
    dlg->UpdateControls();
    if (dlg->m_SelectedCount) g_RedrawFlags = -1;
    RedrawMainViewFull();
    return 0;
}
