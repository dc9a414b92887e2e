// The snap window; see SnapRefDlg.h.
#include "alignment/SnapRefDlg.h"

#include "alignment/RouteSettings.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "mesh/MeshModel.h"
#include "modes/ModeHolder.h"
#include "ui/SideDlgBars.h"

// Runs a modeless snap window whose radio buttons set g_SnapMode and whose section check sets
// g_SampleOnIpInput. The constructor creates the window at once, and OnInitDialog runs inside that
// call to size it, place it and set its buttons from the globals. g_SnapRefDlg holds the open
// window and is cleared when the window is destroyed. The object deletes itself after its window
// is gone, so it must be made with new and closed through DestroyWindow.
int32_t g_SnapMode = SNAP_FREE;
CInputDlg* g_SnapRefDlg = nullptr;

namespace {

constexpr UINT IDC_FREE = 1633, IDC_VERTEX = 1636, IDC_LINE = 1637, IDC_INTERSECTION = 1638, IDC_POINT = 1639;
constexpr UINT IDC_SECTION = 1076;
constexpr int MODE_IP_PLACING = 26;

// The button numbers do not follow the snap values: random point is 3 but has the last button,
// 1639, while intersection is 4 and has 1638. Any unknown value gives the free button.
UINT ButtonOf(int32_t snap)
{
    switch (snap) {
    case SNAP_DXF_VERTEX: return IDC_VERTEX;
    case SNAP_DXF_LINE: return IDC_LINE;
    case SNAP_DXF_INTERSECTION: return IDC_INTERSECTION;
    case SNAP_RANDOM_POINT: return IDC_POINT;
    default: return IDC_FREE;
    }
}

bool PointsShown() { return g_RndValid != 0 && g_RndCount > 0; }

} // namespace

BEGIN_MESSAGE_MAP(CInputDlg, CDialogEx)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_FREE, IDC_FREE, OnSnap)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_VERTEX, IDC_POINT, OnSnap)
    ON_BN_CLICKED(IDC_SECTION, OnSection)
    ON_WM_SHOWWINDOW()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CInputDlg::CInputDlg() : CDialogEx(IDD)
{
    g_SnapRefDlg = this;
    Create(IDD, nullptr);
}

CInputDlg::~CInputDlg()
{
    if (g_SnapRefDlg == this) g_SnapRefDlg = nullptr;
}

void CInputDlg::PostNcDestroy()
{
    if (g_SnapRefDlg == this) g_SnapRefDlg = nullptr;
    // The object ends here, after the last window message, so nothing may touch a member after
    // this line.
    delete this;
}

void CInputDlg::OnDestroy()
{
    if (g_SnapRefDlg == this) g_SnapRefDlg = nullptr;
    CDialogEx::OnDestroy();
}

BOOL CInputDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    g_SnapRefDlg = this;
    CheckDlgButton(IDC_SECTION, g_SampleOnIpInput ? BST_CHECKED : BST_UNCHECKED);
    CEventModeParent* modes = MainModeHolder();
    // The height must be settled before PlaceBesideView, which centres the window by its own
    // height. A front mode id of 0 counts as no mode.
    ShowSectionButton(modes && modes->FrontModeId() ? modes->FrontModeId() : SNAP_NO_MODE);
    PlaceBesideView();
    RefreshButtons();
    return TRUE;
}

void CInputDlg::PlaceBesideView()
{
    if (!g_MainView || !IsWindow(g_MainView->m_hWnd)) return;
    CRect view, own;
    g_MainView->GetClientRect(&view);
    g_MainView->ClientToScreen(&view);
    GetWindowRect(&own);
    int top = view.top + view.Height() / 2 - own.Height() / 2;
    // Opened from the section bar's button of its tool: level with the button
    // (below it for IP input, whose window grows by the section check).
    const struct {
        int command;
        bool below;
    } buttons[] = {{ID_IP_SET, true}, {ID_IP_EDIT, false}, {ID_SECTION_SET, false}};
    CSideDanmenDlgBar* bar = g_MainFrame && IsWindow(g_MainFrame->m_hWnd) ? &g_MainFrame->m_wndSectionBar : nullptr;
    POINT cursor{};
    // The cursor tells whether the window was opened from a button of the bar: it then still
    // stands on that button.
    if (bar && bar->IsVisible() && GetCursorPos(&cursor)) {
        for (const auto& b : buttons) {
            RECT r{};
            if (!bar->GetButtonRect(b.command, &r) || !PtInRect(&r, cursor)) continue;
            const int middle = (r.top + r.bottom) / 2;
            // With the button's middle at 400 and a window 200 high, the top goes to 500 for IP
            // input and to 300 for the other two tools.
            top = b.below ? middle + own.Height() / 2 : middle - own.Height() / 2;
            break;
        }
    }
    SetWindowPos(nullptr, view.right - 1 - own.Width(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CInputDlg::ShowSectionButton(int modeId)
{
    m_SectionShown = modeId == MODE_IP_PLACING && g_View3D == 0;
    CWnd* check = GetDlgItem(IDC_SECTION);
    if (!check) return;
    check->EnableWindow(m_SectionShown);
    check->ShowWindow(m_SectionShown ? SW_SHOW : SW_HIDE);
    CRect own, box;
    GetWindowRect(&own);
    check->GetWindowRect(&box);
    // The bottom edge moves only when it cuts the check off or leaves room for a hidden one, so a
    // second call with the same mode changes nothing.
    if (m_SectionShown && own.bottom < box.bottom)
        own.bottom = box.bottom + GetSystemMetrics(SM_CYHSCROLL);
    else if (!m_SectionShown && own.bottom > box.top)
        own.bottom = box.top;
    else
        return;
    SetWindowPos(nullptr, 0, 0, own.Width(), own.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CInputDlg::RefreshButtons()
{
    const bool dxf = g_DxfVertexCount > 0;
    for (UINT id : {IDC_VERTEX, IDC_LINE, IDC_INTERSECTION}) GetDlgItem(id)->EnableWindow(dxf);
    GetDlgItem(IDC_POINT)->EnableWindow(PointsShown());
    // The fallback changes g_SnapMode itself and not just the button shown, so clicks stop
    // snapping to data that is gone.
    if (!dxf && (g_SnapMode == SNAP_DXF_VERTEX || g_SnapMode == SNAP_DXF_LINE || g_SnapMode == SNAP_DXF_INTERSECTION))
        g_SnapMode = SNAP_FREE;
    if (!PointsShown() && g_SnapMode == SNAP_RANDOM_POINT) g_SnapMode = SNAP_FREE;
    if (g_SnapMode < SNAP_FREE || g_SnapMode > SNAP_DXF_INTERSECTION) g_SnapMode = SNAP_FREE;
    CheckRadioButton(IDC_FREE, IDC_POINT, ButtonOf(g_SnapMode));
}

void CInputDlg::OnSnap(UINT)
{
    // The choice is read from the buttons and not from the id passed in. RefreshButtons then drops
    // a choice that has no data.
    if (IsDlgButtonChecked(IDC_VERTEX)) g_SnapMode = SNAP_DXF_VERTEX;
    else if (IsDlgButtonChecked(IDC_LINE)) g_SnapMode = SNAP_DXF_LINE;
    else if (IsDlgButtonChecked(IDC_INTERSECTION)) g_SnapMode = SNAP_DXF_INTERSECTION;
    else if (IsDlgButtonChecked(IDC_POINT)) g_SnapMode = SNAP_RANDOM_POINT;
    else g_SnapMode = SNAP_FREE;
    RefreshButtons();
}

void CInputDlg::OnSection() { g_SampleOnIpInput = IsDlgButtonChecked(IDC_SECTION) ? 1 : 0; }

void CInputDlg::OnShowWindow(BOOL show, UINT status)
{
    CDialogEx::OnShowWindow(show, status);
    CEventModeParent* modes = MainModeHolder();
    // The mode may have changed while the window was hidden, so the check and the height are
    // settled again here.
    ShowSectionButton(modes && modes->FrontModeId() ? modes->FrontModeId() : SNAP_NO_MODE);
}

void OpenSnapWindow()
{
    // A mesh alone is enough to open the window, though only the free choice is then enabled.
    if (!g_SnapRefDlg && (g_RndValid != 0 || g_DxfVertexCount > 0 || g_MeshValid != 0)) new CInputDlg;
    if (g_SnapRefDlg && IsWindow(g_SnapRefDlg->m_hWnd)) g_SnapRefDlg->ShowWindow(SW_SHOW);
}

void CloseSnapWindow()
{
    // DestroyWindow leads to PostNcDestroy, which deletes the object, so the pointer must not be
    // used afterwards.
    if (g_SnapRefDlg && IsWindow(g_SnapRefDlg->m_hWnd)) g_SnapRefDlg->DestroyWindow();
    g_SnapRefDlg = nullptr;
}

namespace {

// The side bar brings the window back over its tool's button.
const bool g_SideBarHooks = [] {
    // The hooks are set while the program's static objects are initialised. Unlike OpenSnapWindow,
    // this one opens the window without asking for any data to snap to.
    g_ShowSnapInputWindow = [] {
        if (!g_SnapRefDlg) new CInputDlg;
        if (g_SnapRefDlg && IsWindow(g_SnapRefDlg->m_hWnd)) g_SnapRefDlg->ShowWindow(SW_SHOW);
    };
    g_SnapInputWindowOpen = [] { return g_SnapRefDlg != nullptr; };
    return true;
}();

} // namespace
