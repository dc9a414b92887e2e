// The placement window of the main image: control points picked on the
// picture, their ground coordinates typed or clicked, and the fit.

#include "BmpPosSet.h"

#include "Placement.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "dxf/DxfStore.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "platform/gdi/AfxGdi.h"
#include "platform/res/Resources.h"
#include "render/DataExtents.h"
#include "render/ViewHistory.h"
#include "render/ViewProjection.h"
#include "app/ViewRequests.h"
#include "ui/ColorSwatches.h"
#include "ui/DlgNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Places the main image on the ground from up to four pairs of image point and ground coordinate.
// Ticking a point box starts a pair, a click in the view fixes the image point, and a typed
// coordinate or a second click completes it. The steps share g_EditOp, the record's editIndex and
// editPoint, and m_PickedIndex; RefreshControls derives the controls from these. OnOK picks a
// shift, a fit or a projective mapping by which points are set, while OnCancel puts back the
// record saved at opening.
CWnd* g_BmpPosDlg = nullptr;

namespace {

constexpr int IDC_INSTRUCTION = 1314;
constexpr int IDC_POINT1 = 1174;           // 1174..1177 points 1 to 4
constexpr int IDC_SIZE = 1043;
constexpr int IDC_PIXEL = 1042;
constexpr int IDC_TAB = 1916;
constexpr int TAB_NUMERIC = 0, TAB_MOUSE = 1;
constexpr int IDC_NORTHING = 1341;
constexpr int IDC_EASTING = 1339;
constexpr int IDC_NORTHING_SHOWN = 1978;
constexpr int IDC_EASTING_SHOWN = 1976;
constexpr int IDC_REGISTER_TYPED = 1593;
constexpr int IDC_MOUSE_START = 1161;
constexpr int IDC_LEAST_SQUARES = 1085;
constexpr int IDC_RESET = 1723;

constexpr UINT IDS_SIZE = 5168;            // "%d × %d"
constexpr UINT IDS_GIVE_POINTS = 5436;
// RefreshControls adds the point number to this id, so the four texts must keep consecutive ids.
// The ground texts have gaps between theirs and need a table.
constexpr UINT IDS_PICK_IMAGE_POINT = 5724;   // 5724..5727
constexpr UINT IDS_PICK_GROUND_POINT[4] = {5204, 5208, 5211, 5213};
constexpr UINT IDS_NO_CORNERS = 5435;
constexpr UINT IDS_NO_PLACEMENT = 5530;

constexpr const char* NO_FIT_TEXT =
    "基準点が同じ位置にあるか一直線に並んでいるため、画像の位置を決められません。\n基準点を指定し直してください。";

// Half of the picture's longer side as a share of the view, so OnReset lets the picture fill at
// most 90 percent of it.
constexpr double RESET_SHARE = 0.45;
constexpr int CONTROL_POINTS = 4;

constexpr char COORDINATE_FORMAT[] = "%10.3f";
constexpr char MIRRORED_POINTS[] = "基準点の並びが画像上と地上とで逆回り（裏返し）のため、\n"
                                   "最小二乗法（相似変換）では配置できません。\n"
                                   "配置は変更しません。基準点を確認してください。";

} // namespace

BEGIN_MESSAGE_MAP(CBmpPosSet, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_POINT1, IDC_POINT1 + 3, OnPointBox)
    ON_BN_CLICKED(IDC_MOUSE_START, OnMousePickStart)
    ON_BN_CLICKED(IDC_REGISTER_TYPED, OnRegisterTyped)
    ON_BN_CLICKED(IDC_RESET, OnReset)
    ON_NOTIFY(TCN_SELCHANGE, IDC_TAB, OnTabChange)
    ON_EN_KILLFOCUS(IDC_EASTING, OnEastingLeft)
    ON_EN_KILLFOCUS(IDC_NORTHING, OnNorthingLeft)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CBmpPosSet::CBmpPosSet(CWnd* parent) : CDialog(IDD, parent)
{
    // Set before Create, which runs OnInitDialog. ToggleBmpPosSet takes a null pointer after
    // construction as failure.
    g_BmpPosDlg = this;
    if (Create(IDD, parent))
        ShowWindow(SW_SHOW);
    else if (g_BmpPosDlg == this)
        g_BmpPosDlg = nullptr;
}

CBmpPosSet::~CBmpPosSet()
{
    if (g_BmpPosDlg == this) g_BmpPosDlg = nullptr;
}

BOOL CBmpPosSet::OnInitDialog()
{
    CDialog::OnInitDialog();
    g_BmpPosDlg = this;
    // Must come before the fields below are reset, since OnCancel writes this copy back whole.
    m_Opened = g_MainImage;
    stBackImage& r = g_MainImage;
    r.editPoint[0] = r.editPoint[1] = 0.0;
    r.editIndex = 0;
    m_PickedIndex = 0;
    std::fill(std::begin(r.ctlSet), std::end(r.ctlSet), 0);
    const double* s = r.sourceRect;
    // Both tables list the corners in the same order, so row i of each forms one pair. A 640 by
    // 480 image gives the image points (0, 479), (639, 479), (0, 0) and (639, 0). They are only
    // starting values: the ctlSet flags stay 0 until the user registers a point.
    const double ground[CONTROL_POINTS][2] = {{s[0], s[1]}, {s[2], s[1]}, {s[0], s[3]}, {s[2], s[3]}};
    const double image[CONTROL_POINTS][2] = {{0, r.height - 1.0}, {r.width - 1.0, r.height - 1.0}, {0, 0}, {r.width - 1.0, 0}};
    std::memcpy(r.groundCtl, ground, sizeof(ground));
    std::memcpy(r.imageCtl, image, sizeof(image));
    for (const int id : {IDC_EASTING, IDC_NORTHING, IDC_EASTING_SHOWN, IDC_NORTHING_SHOWN}) SetDlgItemText(id, "");
    m_Tab.DeleteAllItems();
    m_Tab.InsertItem(TAB_NUMERIC, "数値入力");
    m_Tab.InsertItem(TAB_MOUSE, "マウス指定");
    m_Tab.SetCurSel(TAB_NUMERIC);
    GotoDlgCtrl(GetDlgItem(IDCANCEL));
    RefreshControls();
    // FALSE keeps the focus that GotoDlgCtrl has just set; TRUE would let the dialog move it to
    // its first control.
    return FALSE;
}

// Counts as the numeric tab while the tab control isn't attached or has no selection.
int CBmpPosSet::Tab() const
{
    return m_Tab.GetSafeHwnd() && m_Tab.GetCurSel() == TAB_MOUSE ? 1 : 0;
}

// Works from the current state alone, so handlers set editIndex, g_EditOp, m_PickedIndex and the
// flags first and call this last.
void CBmpPosSet::RefreshControls()
{
    const stBackImage& r = g_MainImage;
    char text[96];
    const int k = r.editIndex;
    // The editable fields are filled through m_Shown, so that its Changed can later tell a typed
    // text from the rounded value shown here.
    if (Tab() == 0) {
        m_Shown.Show(this, IDC_EASTING, COORDINATE_FORMAT, r.editPoint[0]);
        m_Shown.Show(this, IDC_NORTHING, COORDINATE_FORMAT, r.editPoint[1]);
    }
    SetDlgItemText(IDC_EASTING_SHOWN, StringPrintf(COORDINATE_FORMAT, r.editPoint[0]).c_str());
    SetDlgItemText(IDC_NORTHING_SHOWN, StringPrintf(COORDINATE_FORMAT, r.editPoint[1]).c_str());
    std::snprintf(text, sizeof(text), LoadStringOrEmpty(IDS_SIZE), r.width, r.height);
    SetDlgItemText(IDC_SIZE, text);
    text[0] = '\0';
    if (g_EditOp == EDIT_OP_IMAGE_POINT && k >= 1 && k <= CONTROL_POINTS)
        std::snprintf(text, sizeof(text), "(%d , %d)", static_cast<int>(r.imageCtl[k - 1][0]),
                      static_cast<int>(r.imageCtl[k - 1][1]));
    SetDlgItemText(IDC_PIXEL, text);
    // The general text also returns once the image point is picked, until the ground pick starts.
    UINT instruction = IDS_GIVE_POINTS;
    if (k >= 1 && k <= CONTROL_POINTS && g_EditOp == EDIT_OP_IMAGE_POINT && m_PickedIndex == 0)
        instruction = IDS_PICK_IMAGE_POINT + static_cast<UINT>(k - 1);
    else if (k >= 1 && k <= CONTROL_POINTS && g_EditOp == EDIT_OP_GROUND_POINT)
        instruction = IDS_PICK_GROUND_POINT[k - 1];
    SetDlgItemText(IDC_INSTRUCTION, LoadStringOrEmpty(instruction));
    // One point is enough for OK, as it allows a shift. The least-squares box matters only with
    // point 4 set, because that is where OnOK has two methods to choose from.
    GetDlgItem(IDOK)->EnableWindow(r.ctlSet[0] != 0);
    GetDlgItem(IDC_LEAST_SQUARES)->EnableWindow(r.ctlSet[3] != 0);
    const bool numeric = Tab() == 0;
    GetDlgItem(IDC_EASTING)->ShowWindow(numeric ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_NORTHING)->ShowWindow(numeric ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_EASTING_SHOWN)->ShowWindow(numeric ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_NORTHING_SHOWN)->ShowWindow(numeric ? SW_HIDE : SW_SHOW);
    // Both ways of giving the ground coordinate wait for a picked image point; the tab decides
    // which one is offered.
    GetDlgItem(IDC_REGISTER_TYPED)->ShowWindow(numeric && m_PickedIndex != 0 ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_MOUSE_START)->ShowWindow(!numeric && m_PickedIndex != 0 ? SW_SHOW : SW_HIDE);
    Invalidate();
}

void CBmpPosSet::UncheckPointBoxes()
{
    for (int i = 0; i < CONTROL_POINTS; ++i) CheckDlgButton(IDC_POINT1 + i, BST_UNCHECKED);
    CheckDlgButton(IDC_MOUSE_START, BST_UNCHECKED);
}

// The boxes behave like radio buttons that may also all be off. Unticking the current box ends the
// editing of its point.
void CBmpPosSet::OnPointBox(UINT id)
{
    stBackImage& r = g_MainImage;
    const int k = static_cast<int>(id) - IDC_POINT1 + 1;
    m_PickedIndex = 0;
    for (int i = 0; i < CONTROL_POINTS; ++i)
        if (i != k - 1) CheckDlgButton(IDC_POINT1 + i, BST_UNCHECKED);
    // Point k needs point k - 1 first: box 3 looks at ctlSet[1]. A refused box is unticked here
    // and so falls into the branch below that ends editing.
    if (k > 1 && !r.ctlSet[k - 2]) CheckDlgButton(id, BST_UNCHECKED);
    if (IsDlgButtonChecked(id) == BST_CHECKED) {
        CheckDlgButton(IDC_MOUSE_START, BST_UNCHECKED);
        r.editIndex = k;
        g_EditOp = EDIT_OP_IMAGE_POINT;
        // The coordinate fields start from the point's stored ground position.
        r.editPoint[0] = r.groundCtl[k - 1][0];
        r.editPoint[1] = r.groundCtl[k - 1][1];
    } else {
        r.editIndex = 0;
        g_EditOp = 0;
    }
    RefreshControls();
    RedrawMainView();
}

// Works as a toggle: releasing the button stops the pick but leaves the point selected. With no
// point selected the button springs back.
void CBmpPosSet::OnMousePickStart()
{
    if (IsDlgButtonChecked(IDC_MOUSE_START) != BST_CHECKED) {
        g_EditOp = 0;
    } else if (g_MainImage.editIndex != 0) {
        g_EditOp = EDIT_OP_GROUND_POINT;
    } else {
        CheckDlgButton(IDC_MOUSE_START, BST_UNCHECKED);
    }
    RefreshControls();
}

// CEModeBmpPosSet sends this message after a click in the view, with the clicked ground position
// already in editPoint. The first click of a pair finds the image point and a click after the
// mouse start button gives its ground position; g_EditOp tells them apart.
void CBmpPosSet::OnTimer(UINT_PTR id)
{
    if (id != BMP_POS_CLICK_TIMER) return;
    stBackImage& r = g_MainImage;
    const int k = r.editIndex;
    if (k < 1 || k > CONTROL_POINTS) return;
    if (g_EditOp == EDIT_OP_IMAGE_POINT) {
        m_PickedIndex = k;
        double a = 0.0, b = 0.0;
        // The current placement turns the clicked ground position into shares of the picture,
        // which are then scaled to pixels: a share of 0.25 in a width of 640 gives 160.
        WorldToImageUV(r, r.editPoint[0], r.editPoint[1], &a, &b);
        r.imageCtl[k - 1][0] = a * r.width;
        r.imageCtl[k - 1][1] = b * r.height;
        // A newly picked image point has no matching ground coordinate yet, so the pair no longer
        // counts until one is registered.
        r.ctlSet[k - 1] = 0;
        // The clicked ground position of point 1 serves the one-point shift.
        if (k == 1) std::memcpy(r.groundCtl[1], r.editPoint, sizeof(r.editPoint));
        RefreshControls();
    } else if (g_EditOp == EDIT_OP_GROUND_POINT) {
        // The pair is complete. Clearing the selection and g_EditOp makes further clicks do
        // nothing until another box is ticked.
        m_PickedIndex = 0;
        std::memcpy(r.groundCtl[k - 1], r.editPoint, sizeof(r.editPoint));
        r.ctlSet[k - 1] = 1;
        r.editIndex = 0;
        g_EditOp = 0;
        UncheckPointBoxes();
        RefreshControls();
    }
    RedrawMainView();
}

void CBmpPosSet::OnRegisterTyped()
{
    stBackImage& r = g_MainImage;
    // The typed pair is registered as it stands: a text that is no number registers nothing.
    // A field still showing its value (rounded) registers that value as held.
    double typed[2] = {r.editPoint[0], r.editPoint[1]};
    if ((m_Shown.Changed(this, IDC_EASTING) && !TakeTypedNumber(this, IDC_EASTING, &typed[0])) ||
        (m_Shown.Changed(this, IDC_NORTHING) && !TakeTypedNumber(this, IDC_NORTHING, &typed[1])))
        return;
    // Both texts have passed by now, so a bad northing leaves the easting in editPoint unchanged
    // as well.
    std::memcpy(r.editPoint, typed, sizeof(typed));
    const int k = r.editIndex;
    if (g_EditOp != EDIT_OP_IMAGE_POINT || k < 1 || k > CONTROL_POINTS) return;
    std::memcpy(r.groundCtl[k - 1], r.editPoint, sizeof(r.editPoint));
    r.ctlSet[k - 1] = 1;
    r.editIndex = 0;
    g_EditOp = 0;
    m_PickedIndex = 0;
    UncheckPointBoxes();
    RefreshControls();
    RedrawMainView();
}

// Enter is swallowed wherever the focus is, so it can't press OK by accident. Escape goes on to
// the dialog, which cancels the window.
BOOL CBmpPosSet::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        const HWND focus = ::GetFocus();
        const bool edit = focus == GetDlgItem(IDC_EASTING)->m_hWnd || focus == GetDlgItem(IDC_NORTHING)->m_hWnd;
        if (msg->wParam == VK_ESCAPE) {
            if (edit) m_EscapePressed = true;   // the coordinate typed is dropped; then the window closes
            return CDialog::PreTranslateMessage(msg);
        }
        if (edit) {
            // Set before NextDlgCtrl, because moving the focus fires the kill-focus handlers and
            // CoordinateEdited has to find the flag already up.
            m_EnterPressed = true;
            NextDlgCtrl();
        }
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// Axis 0 is the easting and 1 the northing, as in editPoint. An untouched field keeps its full
// value: 1234.56789 is shown as 1234.568, and leaving the field doesn't round it.
void CBmpPosSet::CoordinateEdited(int axis)
{
    stBackImage& r = g_MainImage;
    const int id = axis == 0 ? IDC_EASTING : IDC_NORTHING;
    if (!m_EscapePressed && m_Shown.Changed(this, id)) {
        CString text;
        GetDlgItemText(id, text);
        r.editPoint[axis] = TypedNumber(text);
    }
    m_Shown.Show(this, id, COORDINATE_FORMAT, r.editPoint[axis]);
    const int k = r.editIndex;
    // Enter stores this axis at once and marks the point as given; the other axis keeps what
    // groundCtl held. Unlike OnRegisterTyped, the point stays selected, so the second coordinate
    // can follow.
    if (m_EnterPressed && !m_EscapePressed && g_EditOp == EDIT_OP_IMAGE_POINT && k >= 1 && k <= CONTROL_POINTS) {
        r.groundCtl[k - 1][axis] = r.editPoint[axis];
        r.ctlSet[k - 1] = 1;
        RedrawMainView();
        GetDlgItem(IDOK)->EnableWindow(r.ctlSet[0] != 0);
        Invalidate();
    }
    // Both flags serve one field exit only. Left standing, they would make the next plain exit
    // store or drop a value.
    m_EnterPressed = m_EscapePressed = false;
}

void CBmpPosSet::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TAB, m_Tab);
}

void CBmpPosSet::OnTabChange(NMHDR*, LRESULT* result)
{
    RefreshControls();
    *result = 0;
}

// Lays the picture upright in the middle of the view with its proportions kept, and forgets the
// points given so far.
void CBmpPosSet::OnReset()
{
    stBackImage& r = g_MainImage;
    r.mapKind = 0;
    std::fill(std::begin(r.ctlSet), std::end(r.ctlSet), 0);
    const double scale = g_ViewScale > 0.0 ? g_ViewScale : 1.0;
    double w = g_ViewWidth / scale;
    const double h = g_ViewHeight / scale;
    const double a = static_cast<double>(r.width) / std::max(r.height, 1);
    const double fx = RESET_SHARE * std::min(1.0, a), fy = RESET_SHARE * std::min(1.0, 1.0 / a);
    // The shares assume that the width sets the size; if the height would overflow, it takes over.
    // An 800 by 400 image in a 1000 by 400 view has fx = 0.45 and fy = 0.225; 225 exceeds 180, so
    // w becomes 400 and the picture covers 360 by 180.
    if (w * fy > h * fx) w = h;
    const double ex = w * fx, ey = w * fy;
    const double cx = g_ViewCenterY, cy = g_ViewCenterX;   // easting, northing
    const double nw[2] = {cx - ex, cy + ey}, ne[2] = {cx + ex, cy + ey}, sw[2] = {cx - ex, cy - ey},
                 se[2] = {cx + ex, cy - ey};
    std::memcpy(r.cornerNW, nw, sizeof(nw));
    std::memcpy(r.cornerNE, ne, sizeof(ne));
    std::memcpy(r.cornerSW, sw, sizeof(sw));
    std::memcpy(r.cornerSE, se, sizeof(se));
    r.sideBottom = r.sideTop = 2 * ex;
    r.sideLeft = r.sideRight = 2 * ey;
    r.placeState = -1;   // provisional: drawn there, never written
    g_RedrawFlags = -1;
    RedrawMainView();
    RefreshControls();
}

// With point 2 set the placement is computed anew, with point 1 alone it is shifted, and with
// neither it stays as it is. The copy taken first lets a failed fit return with the record
// untouched and the window still open.
void CBmpPosSet::OnOK()
{
    stBackImage& r = g_MainImage;
    const stBackImage before = r;
    if (r.ctlSet[1]) {
        r.placeState = 0;
        r.mapKind = 0;
        const bool leastSquares = IsDlgButtonChecked(IDC_LEAST_SQUARES) == BST_CHECKED;
        int fit = 0;
        // Fewer than four points, or the ticked box, lead to the least-squares fit; four points
        // without the tick go to the projective one.
        if (!r.ctlSet[3] || leastSquares) {
            fit = FitImagePlacement();
            if (fit == FIT_MIRRORED) {
                r = before;
                AfxMessageBox(MIRRORED_POINTS, MB_OK | MB_ICONEXCLAMATION);
                return;
            }
        } else {
            const int rc = FitImagePlacementProjective();
            // A failed projective fit isn't the end: the record is put back, the user is told, and
            // the ordinary fit below is tried with point 4 no longer set.
            if (rc != 0) {
                r = before;
                r.mapKind = 0;
                r.placeState = 0;
                AfxMessageBox(rc == 1 ? IDS_NO_CORNERS : IDS_NO_PLACEMENT, MB_OK);
            }
            r.ctlSet[3] = 0;
            if (r.placeState != BACK_IMAGE_PROJECTIVE) fit = FitImagePlacement();
        }
        if (fit != 0) {
            // The placement and the points stay as they were, the window open to mend them.
            r = before;
            AfxMessageBox(NO_FIT_TEXT, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Both methods finish here. The mapping kind is cleared so that PrepareImageMapping
        // settles it from the new corners.
        r.placeState = BACK_IMAGE_PLACED;
        r.mapKind = 0;
        PrepareImageMapping(&r);   // a general quadrilateral becomes projective
        std::fill(std::begin(r.ctlSet), std::end(r.ctlSet), 0);
        g_RedrawFlags = -1;
    } else if (r.ctlSet[0] && r.placeState != BACK_IMAGE_UNPLACED) {
        // With point 2 not set, groundCtl[1] holds the place where point 1 was clicked. Clicked at
        // easting 100 and given as 130, every corner moves 30 east; size and rotation stay.
        const double dx = r.groundCtl[0][0] - r.groundCtl[1][0], dy = r.groundCtl[0][1] - r.groundCtl[1][1];
        for (double* c : {r.cornerNW, r.cornerNE, r.cornerSW, r.cornerSE}) {
            c[0] += dx;
            c[1] += dy;
        }
        PrepareImageMapping(&r);
        g_RedrawFlags = -1;
    }
    if (g_RedrawFlags != 0) {
        // With both counts at zero the view is centred on the picture. Corner element 1 is the
        // northing and goes to the X centre, element 0 to Y. A left side 100 long gives a data
        // size of 120.
        if (g_RndCount <= 0 && g_DxfVertexCount <= 0) {
            g_ViewCenterX = g_DataCenterX = (r.cornerNW[1] + r.cornerSE[1]) / 2;
            g_ViewCenterY = g_DataCenterY = (r.cornerNW[0] + r.cornerSE[0]) / 2;
            g_ViewScale = 1.0;
            g_DataSize = 1.2 * std::hypot(r.cornerSW[0] - r.cornerNW[0], r.cornerSW[1] - r.cornerNW[1]);
            ResetViewToExtents();
        }
        RedrawMainView();
    }
    std::string failed;
    // A failed write is only reported: the window still closes and the new placement stays in
    // memory.
    if (r.placeState > 0 && std::strlen(g_MainImagePath) > 4 &&
        !WriteImagePlacementFiles(nullptr, nullptr, nullptr, 0, 0, &failed))
        ShowWriteFailed(failed.c_str());
    r.editIndex = 0;
    EndWindow();
}

// Writing back the whole record also undoes OnReset and all points given since the window opened.
void CBmpPosSet::OnCancel()
{
    g_MainImage = m_Opened;
    g_MainImage.editIndex = 0;
    g_RedrawFlags = -1;
    RedrawMainView();
    EndWindow();
}

void CBmpPosSet::EndWindow()
{
    DestroyWindow();
}

// Ending the edit operation here covers OK and Cancel alike. The object deletes itself, so nothing
// may touch a member after that.
void CBmpPosSet::PostNcDestroy()
{
    if (g_BmpPosDlg == this) g_BmpPosDlg = nullptr;
    g_EditOp = 0;
    if (CEventModeParent* modes = MainModeHolder())
        if (modes->HasMode(MODE_BMP_POS_SET)) modes->RemoveMode(MODE_BMP_POS_SET);
    RedrawMainView();
    delete this;
}

void CBmpPosSet::OnPaint()
{
    CPaintScope paint(this);
    if (!paint.Dc()) return;
    for (int i = 0; i < CONTROL_POINTS; ++i) {
        CWnd* box = GetDlgItem(IDC_POINT1 + i);
        if (!box) continue;
        CRect rc;
        box->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // The fill reaches 3 pixels beyond the box and shows as a frame around it. Points not set
        // are filled with the button colour, which wipes an earlier red frame.
        rc.InflateRect(3, 3);
        paint.Dc()->FillSolidRect(&rc, g_MainImage.ctlSet[i] ? RGB(255, 0, 0) : GetSysColor(COLOR_BTNFACE));
    }
}

BOOL CBmpPosSet::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // The view gets the wheel even while this window has the focus. The cast keeps a negative
    // delta within its 16 bits, so -120 travels as 0xFF88; the point is in screen coordinates, as
    // the message expects.
    if (g_MainView)
        g_MainView->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(delta)), MAKELPARAM(point.x, point.y));
    return TRUE;
}

void CBmpPosSet::OnSetFocus(CWnd* old)
{
    CDialog::OnSetFocus(old);
    RestartModeOnFocus(MODE_BMP_POS_SET, &g_BmpPosDlg);
}

// Called by the view mode's overlay drawing. For each given pair it draws a line from where the
// picture now shows the point to the ground position entered, so a wrong pair stands out before
// OK.
void CBmpPosSet::DrawImageControlPoints(CDC* dc) const
{
    const stBackImage& r = g_MainImage;
    // Where the current placement puts an image point: its corners as the
    // quadrilateral the corner mapping reads (the record's own control points
    // are the pairs being given).
    stBackImage placed = r;
    const double* corners[4] = {r.cornerNW, r.cornerNE, r.cornerSW, r.cornerSE};
    for (int i = 0; i < 4; ++i) std::memcpy(placed.groundCtl[i], corners[i], sizeof(placed.groundCtl[i]));
    CPen pen(PS_SOLID, 1, RGB(0x98, 0xF5, 0xFF));
    CBrush brush(RGB(0xFF, 0x00, 0xFF));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const int W = g_ViewProj.screenWidth, H = g_ViewProj.screenHeight;
    auto project = [](double east, double north, POINT* p) {
        // World points are ordered north, east. Only a depth failure counts as not projected, so a
        // point outside the window still yields a position and its line can run in from the edge.
        const double world[3] = {north, east, 0.0};
        return ProjectPoint(&g_ViewProj, world, p) != OUT_DEPTH;
    };
    auto inside = [W, H](POINT p) { return p.x > 0 && p.y > 0 && p.x < W && p.y < H; };
    POINT p, q;
    // Marks the image point just picked while its ground coordinate is awaited.
    if (m_PickedIndex != 0 && project(r.editPoint[0], r.editPoint[1], &p) && inside(p))
        dc->Ellipse(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
    for (int k = 0; k < CONTROL_POINTS; ++k) {
        // The size test also prevents a division by zero below.
        if (!r.ctlSet[k] || r.width <= 0 || r.height <= 0) continue;
        double east = 0.0, north = 0.0;
        // Dividing by the size reverses the scaling in OnTimer: pixel 160 of 640 is share 0.25
        // again.
        ImageUVToWorld(placed, r.imageCtl[k][0] / r.width, r.imageCtl[k][1] / r.height, &east, &north);
        if (!project(east, north, &p) || !project(r.groundCtl[k][0], r.groundCtl[k][1], &q)) continue;
        if (inside(p) || inside(q)) {
            dc->MoveTo(p.x, p.y);
            dc->LineTo(q.x, q.y);
        }
        if (inside(p)) dc->Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
    }
    // Pen and brush are locals, so the old objects must be selected back before these are
    // destroyed.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// A running mode is ended, otherwise one is started, reusing a window that is already open. The
// constructor leaves g_BmpPosDlg null when creation failed, and the unused object is then deleted
// here.
void ToggleBmpPosSet(CWnd* parent)
{
    CEventModeParent* modes = MainModeHolder();
    if (!modes) return;
    if (modes->HasMode(MODE_BMP_POS_SET)) {
        modes->RemoveMode(MODE_BMP_POS_SET);
        RedrawMainView();
        return;
    }
    if (!g_BmpPosDlg) {
        auto* window = new CBmpPosSet(parent);
        if (!g_BmpPosDlg) {
            delete window;
            return;
        }
    }
    modes->StartMode(MODE_BMP_POS_SET, &g_BmpPosDlg, true);
    g_RedrawFlags = -1;
    RedrawMainViewFull();
}
