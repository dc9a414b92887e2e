// The option dialogs of the section calculations along the alignment.

#include "sections/SectionCalcDlgs.h"

#include "alignment/RouteSettings.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/TerravaView.h"
#include "sections/LineProfile.h"
#include "sections/SectionState.h"
#include "ui/ColorSwatches.h"

#include <algorithm>

namespace {

// Handles three option dialogs and a test for a closed outline. CJDN_RND_OUT starts from fixed
// choices each time it opens and keeps them in members, to be read after it closes. CJodn_calc and
// CQodnParan show global settings and write each change back at once, so leaving them by cancel
// does not undo what was changed. Typed numbers are taken when their edit loses the focus, and
// once more when the dialog is accepted. Choices that depend on another one are enabled, disabled
// or cleared by the handler of the choice that rules them.
constexpr int IDC_NORMAL = 1586, IDC_SAMPLED = 1567, IDC_PITCH = 1598;
constexpr int IDC_LINEAR = 1539, IDC_CURVE = 1284;
constexpr int IDC_CROSS_CALC = 1501, IDC_FOLLOW = 1076, IDC_PLAN_ONLY = 1133;
constexpr int IDC_START = 2177, IDC_QUICK = 2198;
constexpr UINT ICON_START = 372, ICON_CANCEL = 373;
constexpr int ICON_UNITS = 16;
constexpr char PITCH_FORMAT[] = "%10.3f";

// 1076 is also IDC_FOLLOW of the calculation dialog. The two do not clash, because an id is looked
// up only within its own dialog.
constexpr int IDC_WIDTH = 1314, IDC_ORDER_BY_DISTANCE = 1076, IDC_CONNECT_ALL = 1090;
constexpr double WIDTH_MIN = 0.001, WIDTH_MAX = 999999.0, WIDTH_STEP = 0.1;
constexpr int WIDTH_DIGITS = 3;
constexpr int LEFT_MARGIN = 10;   // where a dialog that would start left of the screen starts

void SetChecked(CWnd* dialog, int id, bool on) { dialog->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }
// A box in the indeterminate state counts as not ticked.
bool IsChecked(const CWnd* dialog, int id) { return dialog->IsDlgButtonChecked(id) == BST_CHECKED; }
void Enable(CWnd* dialog, int id, bool on) { ::EnableWindow(::GetDlgItem(dialog->m_hWnd, id), on); }

} // namespace

// ---- 縦横断ランダム出力 --------------------------------------------------------------------------

namespace {
constexpr int IDC_LONGITUDINAL_ONLY = 1125, IDC_WITH_CROSSINGS = 1124, IDC_SKIP_OUTSIDE = 1131;
constexpr int IDC_RND_START = 1793, IDC_RND_STOP = 1878;
} // namespace

BEGIN_MESSAGE_MAP(CJDN_RND_OUT, CDialogEx)
    ON_BN_CLICKED(IDC_LONGITUDINAL_ONLY, OnLongitudinalOnly)
    ON_BN_CLICKED(IDC_WITH_CROSSINGS, OnWithCrossings)
    ON_BN_CLICKED(IDC_SKIP_OUTSIDE, OnSkipOutside)
    ON_BN_CLICKED(IDC_RND_START, OnOK)
    ON_BN_CLICKED(IDC_RND_STOP, OnStop)
END_MESSAGE_MAP()

bool IsOutlineClosed()
{
    // Entry 0 holds the count n, entries 1 to n the points, and entry n + 1 must repeat entry 1.
    // With n = 4 the points are entries 1 to 4 and entry 5 equals entry 1. The upper limit on n
    // keeps the index n + 1 inside the list, so it has to be tested before that entry is read.
    if (!g_BndList) return false;
    const int32_t n = g_BndList[0];
    return n >= 3 && n < BND_LIST_ENTRIES - 1 && g_BndList[n + 1] == g_BndList[1];
}

BOOL CJDN_RND_OUT::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_LongitudinalOnly = 0;
    m_WithCrossings = 1;
    m_SkipOutside = 0;
    SetChecked(this, IDC_LONGITUDINAL_ONLY, false);
    SetChecked(this, IDC_WITH_CROSSINGS, true);
    SetChecked(this, IDC_SKIP_OUTSIDE, false);
    // Skipping what lies outside needs a closed outline; without one the box stays off and cannot
    // be ticked.
    Enable(this, IDC_SKIP_OUTSIDE, IsOutlineClosed());
    return TRUE;
}

void CJDN_RND_OUT::OnLongitudinalOnly() { m_LongitudinalOnly = IsChecked(this, IDC_LONGITUDINAL_ONLY) ? 1 : 0; }
void CJDN_RND_OUT::OnWithCrossings() { m_WithCrossings = IsChecked(this, IDC_WITH_CROSSINGS) ? 1 : 0; }
void CJDN_RND_OUT::OnSkipOutside() { m_SkipOutside = IsChecked(this, IDC_SKIP_OUTSIDE) ? 1 : 0; }

// ---- 縦横断計算 --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CJodn_calc, CDialogEx)
    ON_BN_CLICKED(IDC_NORMAL, OnNormal)
    ON_BN_CLICKED(IDC_SAMPLED, OnSampled)
    ON_BN_CLICKED(IDC_LINEAR, OnLinear)
    ON_BN_CLICKED(IDC_CURVE, OnCurve)
    ON_BN_CLICKED(IDC_CROSS_CALC, OnCrossCalc)
    ON_BN_CLICKED(IDC_FOLLOW, OnFollowSurface)
    ON_BN_CLICKED(IDC_PLAN_ONLY, OnPlanOnly)
    ON_EN_KILLFOCUS(IDC_PITCH, OnPitchDone)
    ON_BN_CLICKED(IDC_START, OnStart)
    ON_BN_CLICKED(IDC_QUICK, OnQuickSections)
END_MESSAGE_MAP()

void CJodn_calc::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_START, m_StartButton);
    DDX_Control(dx, IDCANCEL, m_CancelButton);
}

BOOL CJodn_calc::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the button members, so it must come before
    // their SetIcon calls.
    CDialogEx::OnInitDialog();
    m_Shown.Show(this, IDC_PITCH, PITCH_FORMAT, g_StationPitch[1]);
    SetChecked(this, IDC_CURVE, g_OdnInterpolation == 1);
    // Any value other than 1 shows as linear, so exactly one of the pair is ticked. The source
    // pair below works the same way.
    SetChecked(this, IDC_LINEAR, g_OdnInterpolation != 1);
    SetChecked(this, IDC_SAMPLED, g_OdnSource == 1);
    SetChecked(this, IDC_NORMAL, g_OdnSource != 1);
    SetChecked(this, IDC_CROSS_CALC, g_JdnCrossCalc == 1);
    SetChecked(this, IDC_FOLLOW, g_OdnFollowSurface != 0);
    SetChecked(this, IDC_PLAN_ONLY, g_OdnPlanOnly == 1);
    if (m_HideFlag)
        for (int id : {IDC_FOLLOW, IDC_PLAN_ONLY, IDC_QUICK}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
    m_StartButton.SetIcon(ICON_START, ICON_UNITS, ICON_UNITS);
    m_CancelButton.SetIcon(ICON_CANCEL, ICON_UNITS, ICON_UNITS);
    // Run last to bring the enabled state of the dependent controls in line with the stored
    // source.
    if (g_OdnSource == 1) OnSampled();
    else OnNormal();
    return TRUE;
}

BOOL CJodn_calc::PreTranslateMessage(MSG* msg)
{
    // Enter acts as Tab, so it leaves the interval edit, which takes the number through
    // OnPitchDone, instead of pressing the default button.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
    return CDialogEx::PreTranslateMessage(msg);
}

void CJodn_calc::OnNormal()
{
    g_OdnSource = 0;
    // Both boxes are set here because OnInitDialog also calls this method, and a click on the
    // source already chosen must leave it chosen.
    SetChecked(this, IDC_NORMAL, true);
    SetChecked(this, IDC_SAMPLED, false);
    for (int id : {IDC_PITCH, IDC_LINEAR, IDC_CURVE}) Enable(this, id, false);
    // With m_HideFlag the control is hidden, and it stays disabled too.
    Enable(this, IDC_FOLLOW, !m_HideFlag);
}

void CJodn_calc::OnSampled()
{
    g_OdnSource = 1;
    SetChecked(this, IDC_SAMPLED, true);
    SetChecked(this, IDC_NORMAL, false);
    for (int id : {IDC_PITCH, IDC_LINEAR, IDC_CURVE}) Enable(this, id, true);
    Enable(this, IDC_FOLLOW, false);
}

void CJodn_calc::OnLinear()
{
    g_OdnInterpolation = 0;
    SetChecked(this, IDC_LINEAR, true);
    SetChecked(this, IDC_CURVE, false);
}

void CJodn_calc::OnCurve()
{
    g_OdnInterpolation = 1;
    SetChecked(this, IDC_CURVE, true);
    SetChecked(this, IDC_LINEAR, false);
}

void CJodn_calc::OnCrossCalc() { g_JdnCrossCalc = IsChecked(this, IDC_CROSS_CALC) ? 1 : 0; }

// 面に沿わせる and 計画面のみ exclude each other.
void CJodn_calc::OnFollowSurface()
{
    if (!IsChecked(this, IDC_FOLLOW)) {
        g_OdnFollowSurface = 0;
        return;
    }
    g_OdnFollowSurface = 1;
    // The other setting is cleared together with its box, so the screen and the globals agree.
    g_OdnPlanOnly = 0;
    SetChecked(this, IDC_PLAN_ONLY, false);
}

void CJodn_calc::OnPlanOnly()
{
    if (!IsChecked(this, IDC_PLAN_ONLY)) {
        g_OdnPlanOnly = 0;
        return;
    }
    g_OdnPlanOnly = 1;
    g_OdnFollowSurface = 0;
    SetChecked(this, IDC_FOLLOW, false);
}

// An interval above 0 is taken; anything else shows the old one again. An
// interval left as shown keeps its value: the text has three decimals.
void CJodn_calc::OnPitchDone()
{
    // An interval of 1.23456 shows as 1.235; leaving the edit untouched returns here and keeps
    // 1.23456 instead of storing the rounded text.
    if (!m_Shown.Changed(this, IDC_PITCH)) return;
    double v = 0.0;
    if (GetDlgItemNumber(this, IDC_PITCH, &v) && v > 0.0) g_StationPitch[1] = v;
    m_Shown.Show(this, IDC_PITCH, PITCH_FORMAT, g_StationPitch[1]);
}

void CJodn_calc::OnStart()
{
    // The interval typed last counts even when the edit kept the focus.
    OnPitchDone();
    // Sampled sections use neither of the two settings, so ticks left from the other source are
    // dropped here, not when the source is switched. Switching back before the start therefore
    // still finds them.
    if (g_OdnSource == 1) g_OdnFollowSurface = g_OdnPlanOnly = 0;
    EndDialog(IDOK);
}

// Closes with the same result as a cancel; the settings changed so far stay in the globals.
void CJodn_calc::OnQuickSections() { EndDialog(IDCANCEL); }

// ---- ランダム点断面設定 ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQodnParan, CDialogEx)
    ON_BN_CLICKED(IDC_ORDER_BY_DISTANCE, OnOrderByDistance)
    ON_BN_CLICKED(IDC_CONNECT_ALL, OnConnectAll)
    ON_EN_KILLFOCUS(IDC_WIDTH, OnWidthDone)
END_MESSAGE_MAP()

void CQodnParan::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_WIDTH, m_Width);
}

BOOL CQodnParan::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    PlaceAtCursor();
    // Digits, limits and step are set before Refresh puts the first value into the control.
    m_Width.m_nDigits = WIDTH_DIGITS;
    m_Width.m_dMin = WIDTH_MIN;
    m_Width.m_dMax = WIDTH_MAX;
    m_Width.m_dStep = WIDTH_STEP;
    EnsureRndProfileDefaults();
    Refresh();
    return TRUE;
}

void CQodnParan::PlaceAtCursor()
{
    CRect own;
    GetWindowRect(&own);
    POINT cursor;
    GetCursorPos(&cursor);
    // Starts to the left of the cursor, centred on its height. When the main view exists, the
    // height is replaced so that the dialog's lower edge meets the bottom of the view's client
    // area.
    int x = cursor.x - own.Width();
    int y = cursor.y - own.Height() / 2;
    if (g_MainViewHwnd && ::IsWindow(g_MainViewHwnd)) {
        RECT client;
        ::GetClientRect(g_MainViewHwnd, &client);
        POINT bottom{0, client.bottom};
        ::ClientToScreen(g_MainViewHwnd, &bottom);
        y = bottom.y - own.Height();
    }
    // With the cursor at 300 and a dialog 400 wide, x would be -100 and becomes 10.
    if (x < 0) x = LEFT_MARGIN;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CQodnParan::Refresh()
{
    // The box is the inverse of the global: ticked means g_RndProfileUseHeight is 0. Connecting
    // all can be chosen only while that global is 1.
    SetChecked(this, IDC_ORDER_BY_DISTANCE, g_RndProfileUseHeight == 0);
    SetChecked(this, IDC_CONNECT_ALL, g_RndProfileConnectAll != 0);
    Enable(this, IDC_CONNECT_ALL, g_RndProfileUseHeight == 1);
    RefreshWidth();
}

void CQodnParan::RefreshWidth()
{
    // The global itself is limited, not just the number shown: a width of 0 becomes 0.001 for
    // later users as well.
    g_ExtractWidth = std::clamp(g_ExtractWidth, WIDTH_MIN, WIDTH_MAX);
    m_Width.SetValue(g_ExtractWidth);
}

void CQodnParan::OnOrderByDistance()
{
    g_RndProfileUseHeight = IsChecked(this, IDC_ORDER_BY_DISTANCE) ? 0 : 1;
    Enable(this, IDC_CONNECT_ALL, g_RndProfileUseHeight == 1);
}

void CQodnParan::OnConnectAll() { g_RndProfileConnectAll = IsChecked(this, IDC_CONNECT_ALL) ? 1 : 0; }

void CQodnParan::OnWidthDone()
{
    g_ExtractWidth = m_Width.GetValue();
    RefreshWidth();
}

void CQodnParan::OnOK()
{
    // Enter can accept the dialog while the edit still has the focus, with no focus loss to store
    // the width. It is read here, before the base call closes the dialog.
    OnWidthDone();
    CDialogEx::OnOK();
}
