/*
 * Keeps one modeless palette in g_SelBoxPolyDlg and turns its button clicks into direct calls on
 * the main mode holder. The constructor closes an earlier palette, registers itself and creates
 * the window; OnInitDialog then places it and ticks the button of the current edit mode. A shape
 * click sets the frame's plan lock first, after which Choose ticks the button and calls OnTimer.
 * When the window goes, PostNcDestroy clears the pointer, releases the lock and deletes the
 * object.
 */
#include "ui/SelBoxPoly.h"

#include "app/StartValues.h"
#include "app/EditState.h"
#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/RndMassChange.h"
#include "ui/AlphaMessage.h"

CSel_BoxPoly* g_SelBoxPolyDlg = nullptr;

namespace {

constexpr UINT DLG_SEL_BOX_POLY = 2101;
constexpr int IDC_RECT = 1060, IDC_POLYGON = 1066, IDC_LASSO = 1067, IDC_END = 1061;
constexpr UINT IDI_END_EDITING = 373;
constexpr double END_ICON_UNITS = 16;
constexpr UINT MENU_PLAN = 1, MENU_3D = 2;
constexpr int32_t EDIT_OP_SHAPE = 2;
constexpr int32_t RND_EDIT_BATCH_RECT = 8;

void SetPlanLock(uint8_t on)
{
    if (g_MainFrame) g_MainFrame->m_PlanLock = on;
}

} // namespace

BEGIN_MESSAGE_MAP(CSel_BoxPoly, CDialogEx)
    ON_BN_CLICKED(IDC_RECT, OnRect)
    ON_BN_CLICKED(IDC_POLYGON, OnPolygon)
    ON_BN_CLICKED(IDC_LASSO, OnLasso)
    ON_BN_CLICKED(IDC_END, OnEndEditing)
END_MESSAGE_MAP()

CSel_BoxPoly::CSel_BoxPoly() : CDialogEx(DLG_SEL_BOX_POLY)
{
    // DestroyWindow runs the old palette's PostNcDestroy before it returns, so the old object is
    // gone and the lock is released before the new one registers itself.
    if (g_SelBoxPolyDlg && IsWindow(g_SelBoxPolyDlg->m_hWnd)) g_SelBoxPolyDlg->DestroyWindow();
    g_SelBoxPolyDlg = this;
    Create(DLG_SEL_BOX_POLY, nullptr);
}

CSel_BoxPoly::~CSel_BoxPoly()
{
    // After PostNcDestroy the pointer is already null, and the test fails. The comparison with
    // this also keeps a newer palette registered.
    if (g_SelBoxPolyDlg == this) g_SelBoxPolyDlg = nullptr;
    SetPlanLock(0);
}

void CSel_BoxPoly::PostNcDestroy()
{
    if (g_SelBoxPolyDlg == this) g_SelBoxPolyDlg = nullptr;
    SetPlanLock(0);
    delete this;
}

void CSel_BoxPoly::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_END, m_EndButton);
}

BOOL CSel_BoxPoly::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    PlaceByBatchEditButton();
    SetDlgItemIcons(this, {{IDC_RECT, IDI_RECT_SELECT}, {IDC_POLYGON, IDI_POLYGON_SELECT}, {IDC_LASSO, IDI_FREE_SELECT}},
                    SELECT_ICON_UNITS);
    m_EndButton.SetIcon(IDI_END_EDITING, END_ICON_UNITS, END_ICON_UNITS);
    if (g_EditOp == EDIT_OP_SHAPE) {
        if (g_RndEditMode == RND_EDIT_BATCH_RECT) CheckDlgButton(IDC_RECT, BST_CHECKED);
        // The shapes follow each other from RND_EDIT_BATCH_RECT: 8 is the rectangle, 9 the polygon
        // and 10 the lasso.
        if (g_RndEditMode == RND_EDIT_BATCH_RECT + 1) {
            CheckDlgButton(IDC_POLYGON, BST_CHECKED);
            // Closing an earlier palette released the lock, so a palette opened while the polygon
            // is active has to set it again.
            SetPlanLock(1);
        }
        if (g_RndEditMode == RND_EDIT_BATCH_RECT + 2) CheckDlgButton(IDC_LASSO, BST_CHECKED);
    }
    return TRUE;
}

// The right edge one pixel left of the view's; the middle level with the batch
// edit button of the side bar while the cursor is over the frame and the bar
// shows the button, else level with the middle of the view.
void CSel_BoxPoly::PlaceByBatchEditButton()
{
    if (!g_MainView || !IsWindow(g_MainView->m_hWnd)) return;
    CRect view, own;
    g_MainView->GetClientRect(&view);
    g_MainView->ClientToScreen(&view);
    GetWindowRect(&own);
    int middle = (view.top + view.bottom) / 2;
    if (g_MainFrame && g_MainFrame->m_hWnd && g_MainFrame->IsWindowVisible()) {
        CRect frame;
        RECT button{};
        POINT cursor{0, 0};
        g_MainFrame->GetWindowRect(&frame);
        GetCursorPos(&cursor);
        // GetButtonRect is asked only while the cursor is inside the frame. If either test fails,
        // middle keeps the centre of the view.
        if (frame.PtInRect(cursor) && g_MainFrame->m_wndGeoBar.GetButtonRect(ID_POINT_BATCH_EDIT, &button))
            middle = (button.top + button.bottom) / 2;
    }
    // With the view's right edge at 1000 and a palette 40 wide, the left edge is 1000 - 1 - 40 =
    // 959 and the right edge 999.
    SetWindowPos(nullptr, view.right - 1 - own.Width(), middle - own.Height() / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CSel_BoxPoly::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        // The key is changed to Tab so that the base class does not treat it as Escape. The
        // command is posted, not sent, so the mode is removed after this message has been dealt
        // with.
        msg->wParam = VK_TAB;
        PostMessage(WM_COMMAND, IDC_END);
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CSel_BoxPoly::Choose(int button, UINT_PTR timerId)
{
    // Sets all three buttons on each call, so exactly one stays ticked whichever was ticked
    // before.
    for (int id : {IDC_RECT, IDC_POLYGON, IDC_LASSO}) CheckDlgButton(id, id == button ? BST_CHECKED : BST_UNCHECKED);
    if (CEventModeParent* modes = MainModeHolder()) modes->OnTimer(timerId);
}

void CSel_BoxPoly::OnRect()
{
    SetPlanLock(0);
    Choose(IDC_RECT, BATCH_TIMER_RECT);
}

void CSel_BoxPoly::OnLasso()
{
    SetPlanLock(0);
    Choose(IDC_LASSO, BATCH_TIMER_LASSO);
}

void CSel_BoxPoly::OnPolygon()
{
    SetPlanLock(1);
    Choose(IDC_POLYGON, BATCH_TIMER_POLYGON);
    if (!g_MainView || !IsWindow(g_MainView->m_hWnd)) return;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING | (g_View3D ? 0 : MF_CHECKED), MENU_PLAN, "平面選択");
    AppendMenu(menu, MF_STRING | (g_View3D ? MF_CHECKED : 0), MENU_3D, "立体選択");
    POINT at{0, 0};
    GetCursorPos(&at);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command, and 0 when
    // the menu is dismissed.
    const UINT chosen = ::TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_VCENTERALIGN | TPM_RETURNCMD, at.x, at.y, 0,
                                         g_MainView->m_hWnd, nullptr);
    DestroyMenu(menu);
    // A dismissed menu matches neither id and keeps the present view, so nothing is redrawn below.
    // The polygon stays chosen and the lock stays set.
    const int32_t want = chosen == MENU_PLAN ? 0 : chosen == MENU_3D ? 1 : g_View3D;
    if (want != g_View3D) {
        g_View3D = want;
        g_RedrawFlags = -1;
        RedrawMainViewFull();
    }
}

void CSel_BoxPoly::OnEndEditing()
{
    if (CEventModeParent* modes = MainModeHolder()) modes->RemoveMode(MODE_RND_MASS_CHANGE);
}

void ShowSelectionPalette()
{
    // The result of new is not kept because the constructor stores the pointer and PostNcDestroy
    // frees the object.
    if (!g_SelBoxPolyDlg) new CSel_BoxPoly;
    if (g_SelBoxPolyDlg && IsWindow(g_SelBoxPolyDlg->m_hWnd)) g_SelBoxPolyDlg->ShowWindow(SW_SHOWNOACTIVATE);
}
