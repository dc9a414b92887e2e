// Placing the background drawing by control points.

#include "dxf/DxfPosSetDlg.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "dxf/DxfGeoref.h"
#include "dxf/DxfStore.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/res/Resources.h"
#include "render/DxfSnap.h"
#include "render/Picking.h"
#include "render/ViewHistory.h"
#include "render/ViewState.h"
#include "ui/AlphaMessage.h"
#include "ui/ColorSwatches.h"
#include "ui/DlgNumbers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

stDxfGeoref g_DxfGeorefSaved{};

namespace {

constexpr UINT IDC_GUIDE = 1314, IDC_VERTEX_FIRST = 1174, IDC_VERTEX_LAST = 1177, IDC_SNAP_VERTEX = 1311,
               IDC_SNAP_MIDPOINT = 1307, IDC_SNAP_CROSSING = 2434, IDC_DRAWING_POINT = 1042, IDC_X = 1341,
               IDC_Y = 1339, IDC_MOUSE = 1161, IDC_NEAREST_POINT = 1707, IDC_NUMBERS = 1593, IDC_PROJECTIVE = 1614,
               IDC_RESET = 1723;
constexpr UINT IDS_OPENING = 5230, IDS_PICK_FIRST = 5238, IDS_GIVE_PAIRS = 5437;
constexpr int32_t SNAP_RADIUS2 = 4800;
constexpr int FRAME_MARGIN = 3;

stDxfGeoref& G() { return g_DxfGeoref; }

constexpr char COORDINATE_FORMAT[] = "%10.3f";
constexpr const char* NO_TRANSFORM_TEXT =
    "図面の基準点か測量座標の基準点がすべて同じ位置にあるため、座標変換を決められません。\n基準点を指定し直してください。";

void EnableItem(CWnd* dialog, UINT id, bool on)
{
    if (CWnd* w = dialog->GetDlgItem(id)) w->EnableWindow(on);
}

} // namespace

BEGIN_MESSAGE_MAP(CDxfPosSet, CDialogEx)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_CONTROL_RANGE(BN_CLICKED, IDC_VERTEX_FIRST, IDC_VERTEX_LAST, OnVertex)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SNAP_MIDPOINT, IDC_SNAP_MIDPOINT, OnSnap)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SNAP_VERTEX, IDC_SNAP_VERTEX, OnSnap)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SNAP_CROSSING, IDC_SNAP_CROSSING, OnSnap)
    ON_BN_CLICKED(IDC_MOUSE, OnMouse)
    ON_BN_CLICKED(IDC_NUMBERS, OnNumbers)
    ON_BN_CLICKED(IDC_RESET, OnReset)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_Y, IDC_Y, OnCoordinateLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_X, IDC_X, OnCoordinateLeft)
END_MESSAGE_MAP()

CDxfPosSet::CDxfPosSet() : CDialogEx(IDD) { Create(IDD, nullptr); }

CDxfPosSet::~CDxfPosSet()
{
    if (g_DxfPosSetDlg == this) g_DxfPosSetDlg = nullptr;
    HideAlphaMessage();
    if (CEventModeParent* modes = MainModeHolder())
        if (modes->HasMode(MODE_DXF_POS_SET_ID)) modes->RemoveMode(MODE_DXF_POS_SET_ID);
}

BOOL CDxfPosSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    g_DxfPosSetDlg = this;
    g_DxfGeorefSaved = G();
    G().activePoint = 0;
    G().inForce = 0;
    for (int32_t& f : G().pointFlag) f = 0;
    SetDlgItemText(IDC_GUIDE, LoadStringOrEmpty(IDS_OPENING));
    EnableItem(this, IDOK, false);
    EnableItem(this, IDC_PROJECTIVE, false);
    return TRUE;
}

void CDxfPosSet::PostNcDestroy()
{
    // Closed by its command or by another tool: the placement found at opening comes back.
    if (!m_Finished) {
        G() = g_DxfGeorefSaved;
        G().activePoint = 0;
        ApplyDxfTransform(0);
        RedrawMainViewFull();
    }
    g_EditOp = 0;
    if (g_DxfPosSetDlg == this) g_DxfPosSetDlg = nullptr;
    delete this;
}

BOOL CDxfPosSet::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        m_EnterPressed = false;
        if (msg->wParam == VK_RETURN) {
            m_EnterPressed = true;
            msg->wParam = VK_TAB;
        } else if (msg->wParam == VK_ESCAPE) {
            m_EscapePressed = true;   // the field left keeps its value; then the window closes
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CDxfPosSet::UpdateStatus()
{
    const stDxfGeoref& g = G();
    m_Shown.Show(this, IDC_Y, COORDINATE_FORMAT, g.currentY);
    m_Shown.Show(this, IDC_X, COORDINATE_FORMAT, g.currentX);
    const bool picking = g_EditOp == DXF_POS_PICK_DRAWING && g.activePoint >= 1 && g.activePoint <= DXF_CONTROL_POINTS;
    char text[128] = "";
    if (picking) {
        const double* d = g.drawing[g.activePoint - 1];
        std::snprintf(text, sizeof text, "(%.3f , %.3f)", d[0], d[1]);
    }
    SetDlgItemText(IDC_DRAWING_POINT, text);
    SetDlgItemText(IDC_GUIDE, LoadStringOrEmpty(picking ? IDS_PICK_FIRST + static_cast<UINT>(g.activePoint - 1)
                                                        : IDS_GIVE_PAIRS));
    EnableItem(this, IDC_PROJECTIVE, g.pointFlag[0] && g.pointFlag[1] && g.pointFlag[2]);
    EnableItem(this, IDOK, g.pointFlag[0] != 0);
    Invalidate();
    RedrawMainView();
}

void CDxfPosSet::ReleaseVertexButtons()
{
    for (UINT id = IDC_VERTEX_FIRST; id <= IDC_VERTEX_LAST; ++id) CheckDlgButton(id, BST_UNCHECKED);
}

// ---- Vertex, snaps, survey point ------------------------------------------------------------------

void CDxfPosSet::OnVertex(UINT id)
{
    const int n = static_cast<int>(id - IDC_VERTEX_FIRST) + 1;
    const bool pressed = IsDlgButtonChecked(id) == BST_CHECKED;
    if (pressed && n > 1 && !G().pointFlag[n - 2]) {
        CheckDlgButton(id, BST_UNCHECKED);
        return;
    }
    for (UINT other = IDC_VERTEX_FIRST; other <= IDC_VERTEX_LAST; ++other)
        if (other != id) CheckDlgButton(other, BST_UNCHECKED);
    if (pressed) {
        CheckDlgButton(IDC_MOUSE, BST_UNCHECKED);
        G().activePoint = n;
        G().currentY = G().survey[n - 1][0];
        G().currentX = G().survey[n - 1][1];
        g_EditOp = DXF_POS_PICK_DRAWING;
    } else {
        G().activePoint = 0;
        g_EditOp = 0;
    }
    UpdateStatus();
}

void CDxfPosSet::OnSnap(UINT id)
{
    if (IsDlgButtonChecked(id) != BST_CHECKED) return;
    for (UINT other : {IDC_SNAP_VERTEX, IDC_SNAP_MIDPOINT, IDC_SNAP_CROSSING})
        if (other != id) CheckDlgButton(other, BST_UNCHECKED);
}

void CDxfPosSet::OnMouse()
{
    if (IsDlgButtonChecked(IDC_MOUSE) == BST_CHECKED) {
        if (G().activePoint == 0) CheckDlgButton(IDC_MOUSE, BST_UNCHECKED);
        else g_EditOp = DXF_POS_PICK_SURVEY;
    } else {
        g_EditOp = 0;
    }
}

void CDxfPosSet::OnTimer(UINT_PTR id)
{
    if (id != DXF_POS_CLICK) {
        CDialogEx::OnTimer(id);
        return;
    }
    if (G().activePoint < 1 || G().activePoint > DXF_CONTROL_POINTS) return;
    if (g_EditOp == DXF_POS_PICK_DRAWING) PickDrawingPoint();
    else if (g_EditOp == DXF_POS_PICK_SURVEY) PickSurveyPoint();
}

void CDxfPosSet::PickDrawingPoint()
{
    stDxfGeoref& g = G();
    g.inForce = 0;
    double X = g.currentX, Y = g.currentY;   // the click's ground position
    if (IsDlgButtonChecked(IDC_SNAP_VERTEX) == BST_CHECKED && g_DxfVertexCount > 0) {
        int px = 0, py = 0;
        double sX = 0, sY = 0;
        if (SnapToDxfVertex(g.clickX, g.clickY, &sX, &sY, &px, &py) > 0) {
            const double dx = px - g.clickX, dy = py - g.clickY;
            if (dx * dx + dy * dy < SNAP_RADIUS2) X = sX, Y = sY;
        }
    } else if (IsDlgButtonChecked(IDC_SNAP_MIDPOINT) == BST_CHECKED && g_DxfVertexCount > 0) {
        double sX = 0, sY = 0;
        if (SnapToDxfSegmentMidpoint(g.clickX, g.clickY, &sX, &sY) > 0) X = sX, Y = sY;
    } else if (IsDlgButtonChecked(IDC_SNAP_CROSSING) == BST_CHECKED) {
        // Without a crossing near the click the click's own position stays.
        double xy[2] = {0, 0}, z12[2] = {0, 0};
        if (SnapToDxfIntersection(POINT{g.clickX, g.clickY}, xy, z12) == 1) X = xy[0], Y = xy[1];
    }
    g.currentX = X, g.currentY = Y;
    const int k = g.activePoint - 1;
    double x = 0, y = 0;
    SurveyToDxfPoint(Y, X, &x, &y);
    g.picked[k][0] = Y, g.picked[k][1] = X;
    g.drawing[k][0] = x, g.drawing[k][1] = y;
    UpdateStatus();
    g_RedrawFlags = 0;
    RedrawMainView();
}

void CDxfPosSet::PickSurveyPoint()
{
    stDxfGeoref& g = G();
    g.inForce = 0;
    if (IsDlgButtonChecked(IDC_NEAREST_POINT) == BST_CHECKED && g_RndPoints) {
        const int32_t p = PickNearestPoint(g.clickX, g.clickY, SNAP_RADIUS2);
        if (p >= 1 && p <= g_RndCount) g.currentX = g_RndPoints[p].X, g.currentY = g_RndPoints[p].Y;
    }
    const int k = g.activePoint - 1;
    g.survey[k][0] = g.currentY, g.survey[k][1] = g.currentX;
    g.pointFlag[k] = 1;
    g.activePoint = 0;
    g_EditOp = 0;
    ReleaseVertexButtons();
    CheckDlgButton(IDC_MOUSE, BST_UNCHECKED);
    UpdateStatus();
}

void CDxfPosSet::OnNumbers()
{
    stDxfGeoref& g = G();
    // The typed pair is registered as it stands: a text that is no number registers nothing.
    // A field still showing its value (rounded) registers that value as held.
    double y = g.currentY, x = g.currentX;
    if ((m_Shown.Changed(this, IDC_Y) && !TakeTypedNumber(this, IDC_Y, &y)) ||
        (m_Shown.Changed(this, IDC_X) && !TakeTypedNumber(this, IDC_X, &x)))
        return;
    g.currentY = y;
    g.currentX = x;
    if (g_EditOp != DXF_POS_PICK_DRAWING || g.activePoint < 1 || g.activePoint > DXF_CONTROL_POINTS) return;
    const int k = g.activePoint - 1;
    g.survey[k][0] = g.currentY, g.survey[k][1] = g.currentX;
    g.pointFlag[k] = 1;
    g.activePoint = 0;
    g.inForce = 0;
    g_EditOp = 0;
    ReleaseVertexButtons();
    CheckDlgButton(IDC_MOUSE, BST_UNCHECKED);
    UpdateStatus();
}

void CDxfPosSet::OnCoordinateLeft(UINT id)
{
    stDxfGeoref& g = G();
    double& value = id == IDC_Y ? g.currentY : g.currentX;
    const int field = static_cast<int>(id);
    if (!m_EscapePressed && m_Shown.Changed(this, field)) value = DlgItemNumber(this, field);
    m_EscapePressed = false;
    m_Shown.Show(this, field, COORDINATE_FORMAT, value);
    if (!m_EnterPressed) return;
    const int k = g.activePoint - 1;
    if (g_EditOp == DXF_POS_PICK_DRAWING && k >= 0 && k < DXF_CONTROL_POINTS) {
        g.survey[k][id == IDC_Y ? 0 : 1] = value;
        g.pointFlag[k] = 1;
    }
    if (g.pointFlag[0]) {
        EnableItem(this, IDOK, true);
        EnableItem(this, IDC_PROJECTIVE, true);
    }
}

// ---- 登録, リセット, キャンセル ---------------------------------------------------------------------

void CDxfPosSet::Finish()
{
    m_Finished = true;
    G().activePoint = 0;
    if (g_DxfPosSetDlg == this) g_DxfPosSetDlg = nullptr;
    DestroyWindow();
}

void CDxfPosSet::OnOK()
{
    if (!G().pointFlag[0]) return;
    // Points that fix no transform are said; the window stays open with them to mend.
    if (!DxfControlPointsFixATransform()) {
        AfxMessageBox(NO_TRANSFORM_TEXT, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The placement holds in the view either way; a control-point file not written is said.
    if (!RegisterDxfGeoref(IsDlgButtonChecked(IDC_PROJECTIVE) == BST_CHECKED, 1))
        ShowWriteFailed(DxiPathOf(g_DxfFilePath).c_str());
    ResetViewToExtents();
    g_RedrawFlags = -1;
    RedrawMainViewFull();
    Finish();
}

void CDxfPosSet::OnReset()
{
    stDxfGeoref& g = G();
    for (int32_t& f : g.pointFlag) f = 0;
    g.projective = 0;
    g.activePoint = 0;
    g.inForce = 0;
    g_EditOp = 0;
    ReleaseVertexButtons();
    ResetDxfTransform(0);
    ApplyDxfTransform(0);
    ResetViewToExtents();
    EnableItem(this, IDOK, false);
    EnableItem(this, IDC_PROJECTIVE, false);
    Invalidate();
    RedrawMainViewFull();
}

void CDxfPosSet::OnCancel()
{
    G() = g_DxfGeorefSaved;
    G().activePoint = 0;
    ApplyDxfTransform(0);
    RedrawMainViewFull();
    Finish();
}

void CDxfPosSet::OnClose() { OnCancel(); }

// Registered vertices show a red frame, up to the first one not yet given.
void CDxfPosSet::OnPaint()
{
    CPaintScope paint(this);
    CDC* dc = paint.Dc();
    if (!dc) return;
    for (int k = 0; k < DXF_CONTROL_POINTS && G().pointFlag[k]; ++k) {
        CRect r = DialogItemRect(this, static_cast<int>(IDC_VERTEX_FIRST) + k);
        r.InflateRect(FRAME_MARGIN, FRAME_MARGIN);
        dc->FillSolidRect(&r, RGB(255, 0, 0));
    }
}

// ---- Mode 41 ---------------------------------------------------------------------------------------

void CEModeDxfPosSet::Activate() { RedrawMainView(); }

void CEModeDxfPosSet::OnLButtonUp(UINT, CPoint point)
{
    stDxfGeoref& g = g_DxfGeoref;
    g.clickX = point.x, g.clickY = point.y;
    // The unrotated plan view: integer halves of the view's pixel size.
    g.currentY = g_ViewCenterY - (g_ViewWidth / 2 - point.x) / g_ViewScale;
    g.currentX = g_ViewCenterX + (g_ViewHeight / 2 - point.y) / g_ViewScale;
    if (g_DxfPosSetDlg && ::IsWindow(g_DxfPosSetDlg->m_hWnd)) g_DxfPosSetDlg->SendMessage(WM_TIMER, DXF_POS_CLICK);
}
