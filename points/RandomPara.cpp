/*
 * Lets the user change the settings for new points while a point-adding tool runs. OnInitDialog
 * loads the controls from the shared globals, and from then on each handler writes its own global
 * at once, so there is no apply step. The elevation is the exception in timing: it is taken when
 * its edit loses focus or the wheel turns over it, both through TakeElevation. Changes that no
 * longer suit the point chain being entered also call ClearPointSelection.
 */
#include "points/RandomPara.h"

#include "app/TerravaView.h"
#include "app/PickLists.h"

#include <algorithm>
#include <cmath>

CRandomPara* g_RandomParaDlg = nullptr;

namespace {

constexpr int IDC_METHOD_GIVEN_Z = 1721, IDC_METHOD_ONE_BY_ONE = 1007, IDC_METHOD_TIN_Z = 1722;
constexpr int IDC_ELEVATION = 1367;
constexpr int IDC_CLOSE = 1793;
constexpr double Z_CHANGE_SLACK = 1e-9;   // 10.001 - 10.000 is 0.00099999... in binary
constexpr int ELEVATION_DIGITS = 3;

} // namespace

BEGIN_MESSAGE_MAP(CRandomPara, CPointNameSnapDlg)
    ON_BN_CLICKED(IDC_POINT_VALID, OnValid)
    ON_BN_CLICKED(IDC_POINT_INVALID, OnInvalid)
    ON_COMMAND_RANGE(IDC_PLOT_BOTH, IDC_PLOT_NONE, OnPlot)
    ON_BN_CLICKED(IDC_METHOD_GIVEN_Z, OnMethodGivenZ)
    ON_BN_CLICKED(IDC_METHOD_ONE_BY_ONE, OnMethodOneByOne)
    ON_BN_CLICKED(IDC_METHOD_TIN_Z, OnMethodTinZ)
    ON_EN_KILLFOCUS(IDC_ELEVATION, OnElevationKillFocus)
    ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
    ON_WM_MOUSEWHEEL()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CRandomPara::CRandomPara() : CPointNameSnapDlg(DLG_RANDOM_PARA)
{
    g_RandomParaDlg = this;
    // Create sends WM_INITDIALOG before it returns, so OnInitDialog has already run when the
    // constructor ends.
    Create(DLG_RANDOM_PARA, nullptr);
}

CRandomPara::~CRandomPara()
{
    // The comparison keeps a pointer that already belongs to another window object.
    if (g_RandomParaDlg == this) g_RandomParaDlg = nullptr;
}

void CRandomPara::DoDataExchange(CDataExchange* dx)
{
    CPointNameSnapDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_ELEVATION, m_ElevationEdit);
}

BOOL CRandomPara::OnInitDialog()
{
    // The base call comes first because it runs DoDataExchange, which attaches m_ElevationEdit to
    // its control before it is used below.
    CPointNameSnapDlg::OnInitDialog();
    // The right edge on the right edge of the main view's client area.
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) {
        CRect view, own;
        g_MainView->GetClientRect(&view);
        g_MainView->ClientToScreen(&view);
        GetWindowRect(&own);
        // Only the left edge changes: with the view's right edge at 1600 and a window 300 wide, it
        // lands at 1300.
        SetWindowPos(nullptr, view.right - own.Width(), own.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CheckPointFlagRadios(this, g_NewPointFlag1, g_NewPointFlag3);
    // Any method value other than the two named here counts as a given elevation, matching the
    // radio chosen below.
    const bool givenZ = g_PointInputMethod != POINT_INPUT_ONE_BY_ONE && g_PointInputMethod != POINT_INPUT_TIN_Z;
    CheckDlgButton(g_PointInputMethod == POINT_INPUT_ONE_BY_ONE ? IDC_METHOD_ONE_BY_ONE
                   : g_PointInputMethod == POINT_INPUT_TIN_Z    ? IDC_METHOD_TIN_Z
                                                                : IDC_METHOD_GIVEN_Z,
                   BST_CHECKED);
    m_ElevationEdit.EnableWindow(givenZ);
    m_ElevationEdit.m_nDigits = ELEVATION_DIGITS;
    m_ElevationEdit.m_nTrimZeros = 0;
    m_ElevationEdit.m_dStep = 1.0;
    m_ElevationEdit.m_dMin = -NEW_POINT_Z_LIMIT;
    m_ElevationEdit.m_dMax = NEW_POINT_Z_LIMIT;
    m_ElevationEdit.SetValue(g_NewPointZ);
    ShowNameAndSnap();
    return TRUE;
}

void CRandomPara::PostNcDestroy()
{
    if (g_RandomParaDlg == this) g_RandomParaDlg = nullptr;
    // The object must come from new, and nothing may touch its members after this.
    delete this;
}

// Enter moves on like Tab unless the focus is on "閉じる": the window never closes by it.
BOOL CRandomPara::PreTranslateMessage(MSG* msg)
{
    // Rewriting the key before the base class sees it moves the focus, and leaving the elevation
    // edit that way also takes its value.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && ::GetFocus() != ::GetDlgItem(m_hWnd, IDC_CLOSE))
        msg->wParam = VK_TAB;
    return CPointNameSnapDlg::PreTranslateMessage(msg);
}

void CRandomPara::OnPlot(UINT id)
{
    const int16_t labels = PlotLabelsOfRadio(id);
    // A negative result stands for no label setting, so the current one stays.
    if (labels >= 0) g_NewPointFlag3 = labels;
}

void CRandomPara::OnMethodGivenZ()
{
    // Unlike the other two methods, this one keeps the point chain, and g_NewPointZ holds the
    // elevation last taken.
    g_PointInputMethod = POINT_INPUT_GIVEN_Z;
    m_ElevationEdit.EnableWindow(TRUE);
}

void CRandomPara::OnMethodOneByOne()
{
    g_PointInputMethod = POINT_INPUT_ONE_BY_ONE;
    ClearPointSelection();
    m_ElevationEdit.EnableWindow(FALSE);
}

void CRandomPara::OnMethodTinZ()
{
    g_PointInputMethod = POINT_INPUT_TIN_Z;
    ClearPointSelection();
    m_ElevationEdit.EnableWindow(FALSE);
}

// The chain is judged by the value as typed; the elevation kept is the one
// shown (three decimals), so 10.0005 after 10.000 keeps the chain and stores
// 10.001.
void CRandomPara::TakeElevation()
{
    // Both the old elevation and the typed value must be read before the lines below overwrite
    // them.
    const double old = g_NewPointZ;
    const double typed = std::clamp(m_ElevationEdit.GetValue(), -NEW_POINT_Z_LIMIT, NEW_POINT_Z_LIMIT);
    m_ElevationEdit.ApplyLimits();
    g_NewPointZ = m_ElevationEdit.GetValue();
    // The limit works out at 0.000999999, so going from 10.000 to 10.001 clears the chain while
    // 10.0009 does not.
    if (std::fabs(typed - old) >= NEW_POINT_Z_CHANGE - Z_CHANGE_SLACK) ClearPointSelection();
}

void CRandomPara::OnElevationKillFocus() { TakeElevation(); }

// The wheel reaches the window after the elevation edit took its step: the
// stepped value is the new elevation.
BOOL CRandomPara::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (::GetFocus() == m_ElevationEdit.m_hWnd) TakeElevation();
    return CPointNameSnapDlg::OnMouseWheel(flags, delta, point);
}

void EnableRandomParaControls()
{
    // Tools may call this with no settings window open; it then does nothing.
    if (!g_RandomParaDlg || !IsWindow(g_RandomParaDlg->m_hWnd)) return;
    for (int id : {IDC_PLOT_NONE, IDC_PLOT_NAME, IDC_PLOT_ELEVATION, IDC_PLOT_BOTH, IDC_POINT_VALID, IDC_POINT_INVALID,
                   IDC_METHOD_ONE_BY_ONE, IDC_METHOD_GIVEN_Z, IDC_ELEVATION, IDC_NEW_POINT_NAME})
        if (CWnd* c = g_RandomParaDlg->GetDlgItem(id)) c->EnableWindow(TRUE);
}
