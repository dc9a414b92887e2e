/*
 * Runs two modal dialogs, one for the interval of the simple contours and one for the slope-line
 * thresholds, and the two commands that switch these displays. A command turns its display off
 * without asking when it is on, otherwise it opens the dialog, and then it requests a full redraw.
 * Results go straight into shared globals and g_ElevColorParams, some of them as soon as an edit
 * loses the focus. The slope dialog keeps each threshold in degrees and in per cent, with
 * m_UnitPercent telling which pair leads, while the record takes degrees only.
 */
#include "contour/QuickSet.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "contour/ElevColorParams.h"
#include "app/ViewRequests.h"
#include "ui/Progress.h"

#include <cmath>
#include <numbers>

namespace {

constexpr UINT IDD_SIMPLE_CONTOURS = 2078, IDD_SLOPE_LINES = 2079;
constexpr int IDC_SIMPLE_INTERVAL = 1314;
constexpr int IDC_DEGREES = 1633, IDC_PERCENT = 1636, IDC_LABELS = 1167;
constexpr int IDC_DIGITS = 1452, IDC_STEEP = 1451, IDC_GENTLE = 1450;
constexpr int IDC_STEEP_UNIT = 2455, IDC_GENTLE_UNIT = 2456;

constexpr double SIMPLE_INTERVAL_MIN = 0.001;
constexpr double SIMPLE_INTERVAL_MAX = 8.988465674311579e307;
constexpr double MAX_DEGREES = 89.0;
constexpr double MAX_PERCENT = 9999.9;
constexpr int32_t MAX_DIGITS = 5;
constexpr const char* DEGREES_LABEL = "度 以上";
constexpr const char* PERCENT_LABEL = "% 以上";

void SetUpEdit(CNumSpinEdit& edit, int digits, double low, double high)
{
    edit.m_nDigits = digits;
    edit.m_dMin = low;
    edit.m_dMax = high;
    edit.m_dStep = 1.0;
}

// Moves the dialog up or down so that its bottom edge lies on the bottom edge of
// the main view's client area.
void PlaceOnViewBottom(CWnd& dialog)
{
    // Without a live main view the dialog stays where it was created.
    if (!g_MainView || !::IsWindow(g_MainView->m_hWnd)) return;
    CRect client, rect;
    g_MainView->GetClientRect(&client);
    g_MainView->ClientToScreen(&client);
    dialog.GetWindowRect(&rect);
    // The left edge is kept and the two zero sizes are ignored because of SWP_NOSIZE. With the
    // client bottom at 900 and a dialog 200 high, its top goes to 700.
    dialog.SetWindowPos(nullptr, rect.left, client.bottom - rect.Height(), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

double SlopePercentOfDegrees(double degrees) { return 100.0 * std::tan(degrees * std::numbers::pi / 180.0); }
double SlopeDegreesOfPercent(double percent) { return std::atan(percent / 100.0) * 180.0 / std::numbers::pi; }

double SimpleContourIndexFor(double interval)
{
    // The index interval is five times the contour interval but at least 1: an interval of 2 gives
    // 10, and 0.1 gives 0.5, raised to 1.
    const double index = 5.0 * interval;
    return index < 1.0 ? 1.0 : index;
}

// ---- Simple contours ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQuickSet, CDialogEx)
    ON_EN_KILLFOCUS(IDC_SIMPLE_INTERVAL, OnIntervalDone)
END_MESSAGE_MAP()

CQuickSet::CQuickSet(CWnd* parent) : CDialogEx(IDD_SIMPLE_CONTOURS, parent) {}

void CQuickSet::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_SIMPLE_INTERVAL, m_Interval);
}

BOOL CQuickSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (g_SimpleContourInterval <= 0.0) g_SimpleContourInterval = 0.0;
    SetUpEdit(m_Interval, 3, SIMPLE_INTERVAL_MIN, SIMPLE_INTERVAL_MAX);
    m_Interval.SetValue(g_SimpleContourInterval);
    PlaceOnViewBottom(*this);
    return TRUE;
}

// The typed value counts even when OK is reached without leaving the field.
void CQuickSet::OnOK()
{
    OnIntervalDone();
    CDialogEx::OnOK();
}

void CQuickSet::OnIntervalDone()
{
    // The limits are applied before the value is read, so the stored interval and the index
    // derived from it rest on the same number. Both globals change at once, before the dialog
    // closes.
    m_Interval.ApplyLimits();
    g_SimpleContourInterval = m_Interval.GetValue();
    g_SimpleContourIndex = SimpleContourIndexFor(g_SimpleContourInterval);
}

// ---- Slope lines -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQuickSet2, CDialogEx)
    ON_BN_CLICKED(IDC_DEGREES, OnDegrees)
    ON_BN_CLICKED(IDC_PERCENT, OnPercent)
    ON_EN_KILLFOCUS(IDC_GENTLE, OnGentleDone)
    ON_EN_KILLFOCUS(IDC_STEEP, OnSteepDone)
    ON_EN_KILLFOCUS(IDC_DIGITS, OnDigitsDone)
END_MESSAGE_MAP()

CQuickSet2::CQuickSet2(CWnd* parent) : CDialogEx(IDD_SLOPE_LINES, parent) {}

void CQuickSet2::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_GENTLE, m_Gentle);
    DDX_Control(dx, IDC_STEEP, m_Steep);
    DDX_Control(dx, IDC_DIGITS, m_Digits);
}

BOOL CQuickSet2::PreTranslateMessage(MSG* msg)
{
    // Enter moves on to the next control instead of pressing OK. Leaving an edit that way fires
    // its focus handler, which brings the typed value into the members.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
    return CDialogEx::PreTranslateMessage(msg);
}

BOOL CQuickSet2::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    stElevColorParams& p = g_ElevColorParams;
    CheckRadioButton(IDC_DEGREES, IDC_PERCENT, (p.SlopeLineFlags & SLOPE_PERCENT_BIT) ? IDC_PERCENT : IDC_DEGREES);
    CheckDlgButton(IDC_LABELS, (p.SlopeLineFlags & (SLOPE_LABELS_DEGREES | SLOPE_LABELS_PERCENT)) ? BST_CHECKED
                                                                                                : BST_UNCHECKED);
    if (g_SimpleContourInterval <= 0.0) g_SimpleContourInterval = 0.0;
    // The dialog starts in degrees, the unit of the record, and derives the per cent pair from it.
    // OnPercent further down needs this flag at 0 and the degrees loaded, or it would skip the
    // conversion.
    m_UnitPercent = 0;
    m_GentleDegrees = p.GentleSlopeAngle;
    m_SteepDegrees = p.SteepSlopeAngle;
    m_GentlePercent = SlopePercentOfDegrees(m_GentleDegrees);
    m_SteepPercent = SlopePercentOfDegrees(m_SteepDegrees);
    SetUpEdit(m_Gentle, 2, 0.0, MAX_DEGREES);
    SetUpEdit(m_Steep, 2, 0.0, MAX_DEGREES);
    SetUpEdit(m_Digits, 0, 0.0, MAX_DIGITS);
    m_Gentle.SetValue(m_GentleDegrees);
    m_Steep.SetValue(m_SteepDegrees);
    m_Digits.SetValue(p.SlopeLineDigits);
    // The unit chosen last time is the one the thresholds are shown and typed in:
    // with "%" checked, a typed 100 is 45 degrees, not 100 clamped to 89.
    if (p.SlopeLineFlags & SLOPE_PERCENT_BIT) OnPercent();
    // Kept for OnCancel, which writes them back to the record.
    m_SavedGentle = p.GentleSlopeAngle;
    m_SavedSteep = p.SteepSlopeAngle;
    PlaceOnViewBottom(*this);
    return TRUE;
}

void CQuickSet2::ShowUnit(const char* label, double low, double high, double gentle, double steep)
{
    // Choosing a unit also ticks the labels box; OnOK records the unit only together with the
    // labels.
    CheckDlgButton(IDC_LABELS, BST_CHECKED);
    SetDlgItemText(IDC_STEEP_UNIT, label);
    SetDlgItemText(IDC_GENTLE_UNIT, label);
    // The limits change before the values are set, so a per cent value never meets the degrees
    // limits: 60 degrees is shown as 173.21, far above 89.
    for (CNumSpinEdit* edit : {&m_Gentle, &m_Steep}) {
        edit->m_dMin = low;
        edit->m_dMax = high;
    }
    m_Gentle.SetValue(gentle);
    m_Steep.SetValue(steep);
}

void CQuickSet2::OnDegrees()
{
    // Clicking the button of the current unit again must not convert, since the degrees already
    // lead. A click on the other button first takes the focus from an edit, so its typed value has
    // reached the per cent pair by now.
    if (m_UnitPercent) {
        m_GentleDegrees = SlopeDegreesOfPercent(m_GentlePercent);
        m_SteepDegrees = SlopeDegreesOfPercent(m_SteepPercent);
        m_UnitPercent = 0;
    }
    ShowUnit(DEGREES_LABEL, 0.0, MAX_DEGREES, m_GentleDegrees, m_SteepDegrees);
}

void CQuickSet2::OnPercent()
{
    // The mirror of OnDegrees: 45 degrees becomes 100 per cent, and the upper limit of 89 becomes
    // about 5729, which still fits under MAX_PERCENT.
    if (!m_UnitPercent) {
        m_GentlePercent = SlopePercentOfDegrees(m_GentleDegrees);
        m_SteepPercent = SlopePercentOfDegrees(m_SteepDegrees);
        m_UnitPercent = 1;
    }
    ShowUnit(PERCENT_LABEL, 0.0, MAX_PERCENT, m_GentlePercent, m_SteepPercent);
}

// A threshold edit left: its value, kept in the limits, in the current unit, and
// the other unit's value from it.
void CQuickSet2::ApplyThreshold(CNumSpinEdit& edit, double& degrees, double& percent)
{
    edit.ApplyLimits();
    const double v = edit.GetValue();
    // The edit's number is read in the current unit and both members are refreshed, so a later
    // unit switch or OnOK finds matching pairs.
    if (m_UnitPercent) {
        percent = v;
        degrees = SlopeDegreesOfPercent(v);
    } else {
        degrees = v;
        percent = SlopePercentOfDegrees(v);
    }
}

void CQuickSet2::OnGentleDone() { ApplyThreshold(m_Gentle, m_GentleDegrees, m_GentlePercent); }
void CQuickSet2::OnSteepDone() { ApplyThreshold(m_Steep, m_SteepDegrees, m_SteepPercent); }

void CQuickSet2::OnDigitsDone()
{
    m_Digits.ApplyLimits();
    // Unlike the thresholds, which wait for OnOK, the digit count goes into the record as soon as
    // the edit is left.
    g_ElevColorParams.SlopeLineDigits = static_cast<int32_t>(std::trunc(m_Digits.GetValue()));
}

void CQuickSet2::OnOK()
{
    stElevColorParams& p = g_ElevColorParams;
    // The thresholds are taken from the members and not from the edits, so this relies on the
    // focus handlers having run. In per cent mode the degrees are derived once more from the
    // leading pair.
    if (m_UnitPercent) {
        m_GentleDegrees = SlopeDegreesOfPercent(m_GentlePercent);
        m_SteepDegrees = SlopeDegreesOfPercent(m_SteepPercent);
    }
    p.GentleSlopeAngle = m_GentleDegrees;
    p.SteepSlopeAngle = m_SteepDegrees;
    // The flags are rebuilt from the bare switch, so adding one label value cannot pile up on an
    // earlier choice. Without the labels box the chosen unit leaves no trace in them.
    p.SlopeLineFlags = SLOPE_LINES_ON;
    if (IsDlgButtonChecked(IDC_LABELS))
        p.SlopeLineFlags += IsDlgButtonChecked(IDC_PERCENT) ? SLOPE_LABELS_PERCENT : SLOPE_LABELS_DEGREES;
    EndDialog(IDOK);
}

void CQuickSet2::OnCancel()
{
    g_ElevColorParams.GentleSlopeAngle = m_SavedGentle;
    g_ElevColorParams.SteepSlopeAngle = m_SavedSteep;
    // Cancel leaves the slope lines off, whatever the flags held when the dialog opened.
    g_ElevColorParams.SlopeLineFlags = 0;
    EndDialog(IDCANCEL);
}

// ---- The two display commands --------------------------------------------------------------

void RunSimpleContourSwitch(CWnd* owner)
{
    // While a progress window exists the command does nothing at all, not even the redraw.
    if (g_ProgressHwnd) return;
    if (g_ShowSimpleContours) {
        g_ShowSimpleContours = 0;
    } else {
        CQuickSet dialog(owner);
        // The switch is -1 for on, so test it against zero and not against 1.
        g_ShowSimpleContours = dialog.DoModal() == IDOK ? -1 : 0;
    }
    RedrawMainViewFull();
}

void RunSlopeLineSwitch(CWnd* owner)
{
    if (g_ProgressHwnd) return;
    if (g_ElevColorParams.SlopeLineFlags) {
        g_ElevColorParams.SlopeLineFlags = 0;
    } else {
        CQuickSet2 dialog(owner);
        // The result is not needed, because OnOK and OnCancel have already set SlopeLineFlags to
        // on or off.
        dialog.DoModal();
    }
    RedrawMainViewFull();
}
