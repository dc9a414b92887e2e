/*
 * Lets the user set the contour levels, intervals, method and smoothness, and starts the contour
 * calculation with them. The parameters live in globals, not in the dialog: OnInitDialog copies
 * them to m_Opened, fills in those still 0 and shows them, and the field handlers write them back
 * as the focus leaves a field. OnCalculate runs the calculation, puts the copy back when the run
 * was cancelled or its files failed, and closes the window. Closing the window also deletes the
 * object, so nothing may touch it after DestroyWindow.
 */
#include "contour/ContDlg.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "contour/ContourRun.h"
#include "contour/ContourState.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/res/Resources.h"
#include "app/ViewRequests.h"
#include "ui/NumSpinEdit.h"
#include "ui/Progress.h"

#include <cmath>

namespace {

constexpr UINT IDD_CONTOUR = 1995;
constexpr int IDC_METHOD_LINES = 1250, IDC_METHOD_SMOOTHING = 1251, IDC_METHOD_THROUGH_POINTS = 1252;
constexpr int IDC_POINTS_LOWEST = 1933, IDC_LOWEST = 1575, IDC_POINTS_HIGHEST = 1932, IDC_HIGHEST = 1564;
constexpr int IDC_INTERVAL = 1784, IDC_INDEX_INTERVAL = 1526, IDC_SMOOTHNESS = 1781, IDC_TOLERANCE = 1468;
constexpr int IDC_CALCULATE = 1793, IDC_END = 1188;
constexpr UINT IDI_CALCULATE = 372, IDI_END = 373;
constexpr double ICON_UNITS = 16;

constexpr UINT IDS_NOT_MULTIPLE = 5535;      // "最低標高が主曲線間隔の倍数でありません"
constexpr const char* LEVEL_FORMAT = "%8.3f";
constexpr const char* RANGE_FORMAT = "(%8.3f)m";
// Six decimals, because a tolerance such as 0.0001 would show as 0.000 in the level format.
constexpr const char* TOLERANCE_FORMAT = "%9.6f";
constexpr double MULTIPLE_TOLERANCE = 1e-6;
constexpr double FINE_RANGE = 50.0, MEDIUM_RANGE = 100.0;    // metres of range for intervals 1 and 2
constexpr double DIAGONAL_PARTS = 500.0;
constexpr double INDEX_FACTOR = 5.0;

} // namespace

int32_t g_ContourBusy = 0;

stPointExtent PointsInUseExtent()
{
    stPointExtent e;
    // Points are numbered from 1, and an end mark stops the walk even before g_RndCount; a null
    // table leaves any false.
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount && g_RndPoints[i].clipCode != RND_END_MARK; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        if (p.flag1 != 0 || p.flag2 != 0) continue;
        // The first point in use sets all six bounds, so the zeros the extent starts with never
        // count as a minimum or maximum.
        if (!e.any) {
            e = {true, p.Z, p.Z, p.X, p.X, p.Y, p.Y};
            continue;
        }
        e.zmin = std::min(e.zmin, p.Z);
        e.zmax = std::max(e.zmax, p.Z);
        e.xmin = std::min(e.xmin, p.X);
        e.xmax = std::max(e.xmax, p.X);
        e.ymin = std::min(e.ymin, p.Y);
        e.ymax = std::max(e.ymax, p.Y);
    }
    return e;
}

CEModeCalcContour::CEModeCalcContour() { ClearEditState(); }

// The steps build on each other: the levels give the range, the range the interval, the interval
// the index interval. With all parameters 0 and heights from 13.7 to 95.3, the levels become 13
// and 95, the range of 82 gives an interval of 2 and an index interval of 10, and the lowest level
// drops to 12.
void FillContourDefaults(double zmin, double zmax, double planDiagonal)
{
    // Only both levels at 0 count as unset; a lowest level of 0 under a highest level of 80 is
    // kept.
    if (g_ContourLow == 0.0 && g_ContourHigh == 0.0) {
        g_ContourLow = std::trunc(zmin);
        g_ContourHigh = std::trunc(zmax);
    }
    if (g_ContourInterval == 0.0) {
        const double range = std::fabs(g_ContourHigh - g_ContourLow);
        g_ContourInterval = range < FINE_RANGE ? 1.0 : range < MEDIUM_RANGE ? 2.0 : 5.0;
    }
    if (g_ContourIndexInterval == 0.0) {
        g_ContourIndexInterval = std::trunc(g_ContourInterval) * INDEX_FACTOR;
        g_ContourLow = std::trunc(g_ContourLow / g_ContourInterval) * g_ContourInterval;
    }
    // A plan extent of 300 m by 400 m has a diagonal of 500 m and gives a smoothness of 1.
    if (g_ContourSmoothness == 0.0) g_ContourSmoothness = planDiagonal / DIAGONAL_PARTS;
}

// ---- The dialog ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CContDlg, CDialogEx)
    ON_BN_CLICKED(IDC_CALCULATE, OnCalculate)
    ON_BN_CLICKED(IDC_END, OnEnd)
    ON_BN_CLICKED(IDC_METHOD_LINES, OnMethodLines)
    ON_BN_CLICKED(IDC_METHOD_SMOOTHING, OnMethodSmoothing)
    ON_BN_CLICKED(IDC_METHOD_THROUGH_POINTS, OnMethodThroughPoints)
    ON_EN_KILLFOCUS(IDC_LOWEST, OnLowest)
    ON_EN_KILLFOCUS(IDC_HIGHEST, OnHighest)
    ON_EN_KILLFOCUS(IDC_INTERVAL, OnInterval)
    ON_EN_KILLFOCUS(IDC_INDEX_INTERVAL, OnIndexInterval)
    ON_EN_KILLFOCUS(IDC_SMOOTHNESS, OnSmoothness)
    ON_EN_KILLFOCUS(IDC_TOLERANCE, OnTolerance)
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CContDlg::CContDlg() : CDialogEx(IDD_CONTOUR)
{
    // Set before Create, which runs OnInitDialog before it returns, so the global already names
    // this window by then.
    g_ContDlg = this;
    Create(IDD_CONTOUR, nullptr);
}

CContDlg::~CContDlg()
{
    // Cleared only while it still names this window, so that another instance's entry is not lost,
    // and before RemoveMode, so that code run from there does not find a half-destroyed dialog.
    if (g_ContDlg == this) g_ContDlg = nullptr;
    if (CEventModeParent* modes = MainModeHolder()) modes->RemoveMode(MODE_CALC_CONTOUR);
}

void CContDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_CALCULATE, m_Calculate);
    DDX_Control(dx, IDC_END, m_End);
}

BOOL CContDlg::PreTranslateMessage(MSG* msg)
{
    // Enter in a field is turned into Tab before the base class handles dialog keys: the focus
    // moves on, and the kill-focus handler stores the value. On the two buttons Enter stays Enter.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        const HWND focus = ::GetFocus();
        const int id = focus && ::IsChild(m_hWnd, focus) ? ::GetDlgCtrlID(focus) : 0;
        if (id != 0 && id != IDC_CALCULATE && id != IDC_END) msg->wParam = VK_TAB;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

// The object frees itself with its window, so it must be made with new and its pointer is dead
// once the window is destroyed.
void CContDlg::PostNcDestroy() { delete this; }

BOOL CContDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Taken before the defaults are filled in, so a restore undoes those too: a parameter that was
    // 0 is 0 again and is worked out afresh at the next opening.
    m_Opened = CurrentParameters();
    m_Calculate.SetIconAndText(IDI_CALCULATE, ICON_UNITS, ICON_UNITS);
    m_End.SetIconAndText(IDI_END, ICON_UNITS, ICON_UNITS);

    const stPointExtent e = PointsInUseExtent();
    // Without points in use the height range held so far stays, and the extent's zeros give a
    // diagonal of 0, which leaves an unset smoothness at 0.
    if (e.any) {
        g_RndZMin = e.zmin;
        g_RndZMax = e.zmax;
    }
    FillContourDefaults(g_RndZMin, g_RndZMax, std::hypot(e.ymax - e.ymin, e.xmax - e.xmin));

    ShowValue(IDC_POINTS_LOWEST, RANGE_FORMAT, g_RndZMin);
    ShowValue(IDC_LOWEST, LEVEL_FORMAT, g_ContourLow);
    ShowValue(IDC_POINTS_HIGHEST, RANGE_FORMAT, g_RndZMax);
    ShowValue(IDC_HIGHEST, LEVEL_FORMAT, g_ContourHigh);
    ShowValue(IDC_INTERVAL, LEVEL_FORMAT, g_ContourInterval);
    ShowValue(IDC_INDEX_INTERVAL, LEVEL_FORMAT, g_ContourIndexInterval);
    ShowValue(IDC_SMOOTHNESS, LEVEL_FORMAT, g_ContourSmoothness);
    ShowValue(IDC_TOLERANCE, TOLERANCE_FORMAT, g_ContourLevelTolerance);
    const int method = g_ContourMethod == 0   ? IDC_METHOD_LINES
                       : g_ContourMethod == 1 ? IDC_METHOD_SMOOTHING
                                              : IDC_METHOD_THROUGH_POINTS;
    // The three button ids must stay consecutive, 1250 to 1252: CheckRadioButton clears every
    // button in that range except the one given.
    CheckRadioButton(IDC_METHOD_LINES, IDC_METHOD_THROUGH_POINTS, method);
    ClearEditState();

    // At the view's top right corner, two frame widths inside.
    if (g_MainView && ::IsWindow(g_MainView->m_hWnd) && g_MainView->IsWindowEnabled() && IsWindowEnabled()) {
        CRect view, dialog;
        g_MainView->GetWindowRect(&view);
        GetWindowRect(&dialog);
        const int x = view.right - 2 * GetSystemMetrics(SM_CXDLGFRAME) - dialog.Width();
        const int y = view.top + 2 * GetSystemMetrics(SM_CYDLGFRAME);
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

void CContDlg::OnOK() { OnCalculate(); }

// The base version would call EndDialog, which hides a modeless window without destroying it, and
// the object would never be freed.
void CContDlg::OnCancel() { DestroyWindow(); }

void CContDlg::OnRButtonDown(UINT flags, CPoint point)
{
    // The base call has to come first, since this object no longer exists after DestroyWindow.
    CDialogEx::OnRButtonDown(flags, point);
    DestroyWindow();
}

void CContDlg::OnCalculate()
{
    // A second click, or Enter arriving through OnOK, does nothing during a run or while a
    // progress window exists.
    if (g_ContourBusy || g_ProgressHwnd) return;
    g_ContourBusy = -1;
    const stContourRunResult result = RunContourCalculation(m_hWnd);
    g_ContourBusy = 0;
    // A cancelled run changes nothing, the parameters typed in this window included;
    // nor does one whose files could not be written (the contours held stay).
    if (result.end == ContourRunEnd::Cancelled || result.end == ContourRunEnd::FileFailed) RestoreParameters(m_Opened);
    ApplyContourRunResult(result);
    DestroyWindow();
}

CContDlg::stParameters CContDlg::CurrentParameters()
{
    // The values are matched to the fields of stParameters by position; seven of them are doubles,
    // so a changed order would compile and mix them up silently.
    return {g_ContourLow,       g_ContourHigh,        g_ContourInterval,       g_ContourIndexInterval,
            g_SimpleContourIndex, g_ContourSmoothness, g_ContourLevelTolerance, g_ContourMethod};
}

void CContDlg::RestoreParameters(const stParameters& p)
{
    g_ContourLow = p.low;
    g_ContourHigh = p.high;
    g_ContourInterval = p.interval;
    g_ContourIndexInterval = p.indexInterval;
    g_SimpleContourIndex = p.simpleIndex;
    g_ContourSmoothness = p.smoothness;
    g_ContourLevelTolerance = p.tolerance;
    g_ContourMethod = p.method;
}

// ---- Fields ---------------------------------------------------------------------------------
// A field left as it was shown keeps its value: the text is rounded.

void CContDlg::ShowValue(int id, const char* format, double value) { m_Shown.Show(this, id, format, value); }

double CContDlg::FieldValue(int id) { return GetWindowDouble(GetDlgItem(id)); }

void CContDlg::OnMethodLines() { g_ContourMethod = 0; }
void CContDlg::OnMethodSmoothing() { g_ContourMethod = 1; }
void CContDlg::OnMethodThroughPoints() { g_ContourMethod = 2; }

void CContDlg::OnLowest()
{
    // Without this test, passing through a field that holds 12.3456 and shows 12.346 would store
    // the rounded number.
    if (!m_Shown.Changed(this, IDC_LOWEST)) return;
    g_ContourLow = FieldValue(IDC_LOWEST);
    ShowValue(IDC_LOWEST, LEVEL_FORMAT, g_ContourLow);
}

void CContDlg::OnHighest()
{
    if (!m_Shown.Changed(this, IDC_HIGHEST)) return;
    g_ContourHigh = FieldValue(IDC_HIGHEST);
    ShowValue(IDC_HIGHEST, LEVEL_FORMAT, g_ContourHigh);
}

// A positive interval also sets both index intervals (1 below an interval of 1,
// else 5 x the interval); a lowest level that is no multiple of it is pointed out.
void CContDlg::OnInterval()
{
    if (!m_Shown.Changed(this, IDC_INTERVAL)) return;
    const double v = FieldValue(IDC_INTERVAL);
    // The negated test refuses NaN as well as zero and negative numbers, so the division by the
    // interval below is never by zero.
    if (!(v > 0.0)) return;
    g_ContourInterval = v;
    g_ContourIndexInterval = v < 1.0 ? 1.0 : INDEX_FACTOR * v;
    g_SimpleContourIndex = g_ContourIndexInterval;
    ShowValue(IDC_INTERVAL, LEVEL_FORMAT, g_ContourInterval);
    ShowValue(IDC_INDEX_INTERVAL, LEVEL_FORMAT, g_ContourIndexInterval);
    // A fraction close to 0 or close to 1 counts as a multiple, because rounding can land just
    // under a whole number: 0.3 / 0.1 gives 2.9999999999999996, whose fraction is nearly 1. A
    // lowest level of 13 with an interval of 2 gives 0.5 and brings up the message; the level
    // itself is not changed.
    const double q = g_ContourLow / g_ContourInterval;
    const double f = q - std::floor(q);
    if (!(std::fabs(f) < MULTIPLE_TOLERANCE || std::fabs(f - 1.0) < MULTIPLE_TOLERANCE))
        ::MessageBox(m_hWnd, LoadStringOrEmpty(IDS_NOT_MULTIPLE), "", MB_OK | MB_ICONINFORMATION);
}

void CContDlg::OnIndexInterval()
{
    if (!m_Shown.Changed(this, IDC_INDEX_INTERVAL)) return;
    const double v = FieldValue(IDC_INDEX_INTERVAL);
    if (!(v > 0.0)) return;
    g_ContourIndexInterval = v;
    ShowValue(IDC_INDEX_INTERVAL, LEVEL_FORMAT, v);
}

void CContDlg::OnSmoothness()
{
    if (!m_Shown.Changed(this, IDC_SMOOTHNESS)) return;
    const double v = FieldValue(IDC_SMOOTHNESS);
    if (!(v > 0.0)) return;
    g_ContourSmoothness = v;
    ShowValue(IDC_SMOOTHNESS, LEVEL_FORMAT, v);
}

void CContDlg::OnTolerance()
{
    if (!m_Shown.Changed(this, IDC_TOLERANCE)) return;
    g_ContourLevelTolerance = FieldValue(IDC_TOLERANCE);
    ShowValue(IDC_TOLERANCE, TOLERANCE_FORMAT, g_ContourLevelTolerance);
}
