// The water-level simulation window; see WaterSimDlg.h.

#include "tools/WaterSimDlg.h"
#include "tools/WaterSimIds.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/ProgramKind.h"
#include "app/StartValues.h"
#include "app/WindowHelpers.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "contour/ElevColorRules.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "render/ElevColorTable.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// Animates a water level over the terrain and edits its settings, all held in the shared
// g_ElevColorParams that the window reads and writes directly. Opening the window turns WaterMode
// on and fills in missing values; a timer then shows a level, redraws the main view and advances
// by one step until the end is passed. Leaving a field stores its value, and closing sets
// WaterMode back to 0. The window object owns itself: it is created in its constructor and deleted
// in PostNcDestroy. One class serves two programs, whose control numbers and timer differ.
constexpr stWaterSimIds MAIN = WATER_SIM_IDS, VIEWER = VIEWER_WATER_SIM_IDS;
constexpr double NEAR_ZERO = 0.001;
// Half the largest double, so that the distance between the lower and upper limit is still finite.
constexpr double LEVEL_LIMIT = DBL_MAX / 2;
constexpr int LEVEL_FONT_POINTS = 160;   // tenths of a point
constexpr COLORREF LEVEL_INK = RGB(255, 0, 0);
constexpr UINT_PTR VIEWER_SIM_TIMER = 111;    // the viewer's animation tick
constexpr UINT_PTR WHEEL_REDRAW_TIMER = 1136;
constexpr UINT WHEEL_REDRAW_MS = 200;

UINT_PTR AnimationTimer() { return g_ViewerProgram ? VIEWER_SIM_TIMER : WATER_SIM_TIMER; }
// The control numbers of this program's form of the window.
const stWaterSimIds& Ids() { return g_ViewerProgram ? VIEWER : MAIN; }

stElevColorParams& Params() { return g_ElevColorParams; }

} // namespace

// ---- The animation's arithmetic -------------------------------------------------------------

void ProposeWaterLevels(double low, double high, double* start, double* end, double* level)
{
    // The negated comparison also catches NaN, and low above high is what a scan without usable
    // points leaves. Otherwise 12.7 and 48.3 give start 12, end 48 and level 30.5; truncation goes
    // towards zero, so -3.7 gives -3.
    if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) {
        *start = *end = *level = 0.0;   // no usable point: nothing to propose from
        return;
    }
    *start = std::trunc(low);
    *end = std::trunc(high);
    *level = (low + high) / 2;
}

bool NextWaterLevel(double start, double end, double step, double* level)
{
    // Direction comes from the two ends, not from the step's sign. From 0 to 10 by 3 the level
    // takes 0, 3, 6 and 9; 12 would pass the end, so it stays at 9 and the run is over. Equal ends
    // count as falling, and a positive step then ends the run at once.
    const double next = end > start ? *level + step : *level - step;
    if (end > start ? next > end : next < end) return false;
    *level = next;
    return true;
}

// ---- The window -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWaterSM, CDialogEx)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_MOUSEWHEEL()
    ON_WM_LBUTTONUP()
    ON_BN_CLICKED(MAIN.startEnd, OnStartEnd)
    ON_BN_CLICKED(MAIN.reverse, OnReverse)
    ON_BN_CLICKED(MAIN.seeThrough, OnSeeThrough)
    ON_BN_CLICKED(MAIN.holesOnly, OnHolesOnly)
    ON_BN_CLICKED(MAIN.close, OnClose)
    ON_CONTROL_RANGE(EN_KILLFOCUS, MAIN.level, MAIN.level, OnSettingLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, MAIN.end, MAIN.end, OnSettingLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, MAIN.start, MAIN.start, OnSettingLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, MAIN.step, MAIN.step, OnSettingLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, MAIN.seconds, MAIN.seconds, OnSettingLeft)
    ON_BN_CLICKED(VIEWER.startEnd, OnStartEnd)
    ON_BN_CLICKED(VIEWER.reverse, OnReverse)
    ON_BN_CLICKED(VIEWER.seeThrough, OnSeeThrough)
    ON_BN_CLICKED(VIEWER.holesOnly, OnHolesOnly)
    ON_BN_CLICKED(VIEWER.close, OnClose)
    ON_CONTROL_RANGE(EN_KILLFOCUS, VIEWER.level, VIEWER.seconds, OnSettingLeft)
END_MESSAGE_MAP()

CWaterSM::CWaterSM() : CDialogEx(Ids().dialog), m_Ids(Ids())
{
    // Set before Create, because OnInitDialog runs inside that call.
    g_WaterSimDlg = this;
    Create(m_Ids.dialog, nullptr);
}

CWaterSM::~CWaterSM()
{
    if (g_WaterSimDlg == this) g_WaterSimDlg = nullptr;
}

void CWaterSM::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, m_Ids.level, m_Level);
}

BOOL CWaterSM::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    stElevColorParams& p = Params();
    // Reversed extremes, so the first usable point replaces both. Points with either flag set are
    // left out.
    double low = DBL_MAX, high = -DBL_MAX;
    for (int32_t i = 1; i <= g_RndCount && g_RndPoints; ++i) {
        const stRndPoint& pt = g_RndPoints[i];
        if (pt.flag1 != 0 || pt.flag2 != 0) continue;
        low = std::min(low, pt.Z);
        high = std::max(high, pt.Z);
    }
    g_RndZMin = low;
    g_RndZMax = high;
    // Both ends near zero mean that no range has been set; any other range survives closing and
    // reopening the window.
    if (std::fabs(p.SimStartLevel) < NEAR_ZERO && std::fabs(p.SimEndLevel) < NEAR_ZERO)
        ProposeWaterLevels(low, high, &p.SimStartLevel, &p.SimEndLevel, &p.WaterLevel);
    if (p.WaterMode == 0 || !g_ShowElevColor || p.ColorScheme == 0) {
        if (!g_ShowBackImage) g_ShowElevColor = 1;
        p.WaterMode = 1;
        BuildElevationColorBuffer();
    }
    // A zero step would never pass the end, so the run could not finish.
    if (std::fabs(p.SimLevelStep) < NEAR_ZERO) p.SimLevelStep = 1;
    if (std::fabs(p.SimSwitchSeconds) < NEAR_ZERO) p.SimSwitchSeconds = 1;
    // The sign of WaterMode carries the holes-only choice and its magnitude the mode itself.
    CheckDlgButton(m_Ids.holesOnly, p.WaterMode < 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_Ids.seeThrough, p.WaterTransparent ? BST_CHECKED : BST_UNCHECKED);
    m_Level.m_nDigits = 3;
    m_Level.m_dMin = -LEVEL_LIMIT;
    m_Level.m_dMax = LEVEL_LIMIT;
    m_Level.m_dStep = 1.0;
    ShowSpinValue(m_Shown, m_Level, p.WaterLevel);
    ShowSetting(m_Ids.start, p.SimStartLevel);
    ShowSetting(m_Ids.end, p.SimEndLevel);
    ShowSetting(m_Ids.step, p.SimLevelStep);
    ShowSetting(m_Ids.seconds, p.SimSwitchSeconds);
    m_Swatch.Take(this, {m_Ids.swatch});
    m_Running = false;
    SetDlgItemText(m_Ids.startEnd, "Start");
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

BOOL CWaterSM::PreTranslateMessage(MSG* msg)
{
    // Must come before the base class, which would treat Enter as the OK button, and OnOK closes
    // this window.
    TurnEnterIntoTab(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CWaterSM::ShowSetting(int id, double v) { m_Shown.Show(this, id, "%.3f", v); }

// ---- Animation --------------------------------------------------------------------------------

void CWaterSM::OnStartEnd()
{
    if (m_Running) {
        FinishRun();
        return;
    }
    stElevColorParams& p = Params();
    p.WaterLevel = p.SimStartLevel;
    m_Running = true;
    SetDlgItemText(m_Ids.startEnd, "End");
    // 0.5 seconds gives 500 ms, and a negative value is raised to 0. The first level is drawn only
    // after one full interval.
    SetTimer(AnimationTimer(), static_cast<UINT>(std::max(0.0, p.SimSwitchSeconds * 1000.0)));
    m_Level.EnableWindow(FALSE);
}

void CWaterSM::Stop()
{
    if (m_Running) KillTimer(AnimationTimer());
    m_Running = false;
}

void CWaterSM::FinishRun()
{
    // Stopped before the message box, which runs its own message loop: a live timer would go on
    // ticking behind it and could open further boxes.
    Stop();
    AfxMessageBox(ProgramText("シミュレーション終了", "Simulation complete"), MB_OK | MB_ICONINFORMATION);
    SetDlgItemText(m_Ids.startEnd, "Start");
    m_Level.EnableWindow(TRUE);
}

void CWaterSM::OnTimer(UINT_PTR id)
{
    if (id == WHEEL_REDRAW_TIMER) {
        KillTimer(WHEEL_REDRAW_TIMER);
        RedrawMainViewFull();
        return;
    }
    // KillTimer does not remove a tick that is already queued, so m_Running is tested too.
    if (id != AnimationTimer() || !m_Running) return;
    stElevColorParams& p = Params();
    Invalidate(FALSE);
    if (!g_ViewerProgram) ShowSpinValue(m_Shown, m_Level, p.WaterLevel);
    RedrawMainViewFull();
    // The level is advanced after it has been shown, so the start level gets its own tick and the
    // run ends on the tick that showed the last level.
    if (!NextWaterLevel(p.SimStartLevel, p.SimEndLevel, p.SimLevelStep, &p.WaterLevel)) FinishRun();
}

BOOL CWaterSM::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // The level edit has stepped its value: the view follows once the wheel rests.
    if (!g_ViewerProgram && GetFocus() == &m_Level) {
        TakeSpinValue(m_Shown, m_Level, &Params().WaterLevel);
        // Setting the same timer again restarts its wait, so a burst of wheel steps costs one
        // redraw.
        SetTimer(WHEEL_REDRAW_TIMER, WHEEL_REDRAW_MS);
        return TRUE;
    }
    return CDialogEx::OnMouseWheel(flags, delta, point);
}

// ---- Settings ---------------------------------------------------------------------------------

void CWaterSM::OnSettingLeft(UINT id)
{
    // A field left as shown keeps its value: the text has three decimals.
    stElevColorParams& p = Params();
    if (id == m_Ids.level) {
        if (TakeSpinValue(m_Shown, m_Level, &p.WaterLevel)) RedrawMainViewFull();
        return;
    }
    // A stored 1.23456 is shown as 1.235; reading the untouched text back would lose the remaining
    // digits.
    if (!m_Shown.Changed(this, static_cast<int>(id))) return;
    double v = 0;
    if (!GetDlgItemNumber(this, static_cast<int>(id), &v)) return;
    double* field = id == m_Ids.start ? &p.SimStartLevel
                    : id == m_Ids.end ? &p.SimEndLevel
                    : id == m_Ids.step ? &p.SimLevelStep
                                     : &p.SimSwitchSeconds;
    // Refused because it would leave the animation without a usable interval.
    if (id == m_Ids.seconds && std::fabs(v) <= NEAR_ZERO) return;
    if (v == *field) return;
    *field = v;
    ShowSetting(static_cast<int>(id), v);
}

void CWaterSM::OnReverse()
{
    stElevColorParams& p = Params();
    // During a run this turns the direction at the next tick, since NextWaterLevel compares the
    // ends each time.
    std::swap(p.SimStartLevel, p.SimEndLevel);
    ShowSetting(m_Ids.start, p.SimStartLevel);
    ShowSetting(m_Ids.end, p.SimEndLevel);
}

void CWaterSM::OnSeeThrough()
{
    Params().WaterTransparent = IsDlgButtonChecked(m_Ids.seeThrough) == BST_CHECKED ? 1 : 0;
    RedrawMainViewFull();
}

void CWaterSM::OnHolesOnly()
{
    stElevColorParams& p = Params();
    // The sign is removed before it is set, so repeated clicks cannot flip it: 2 becomes -2 when
    // checked and 2 again when unchecked. Zero has no sign to carry the choice, so the box is
    // cleared.
    p.WaterMode = std::abs(p.WaterMode);
    if (IsDlgButtonChecked(m_Ids.holesOnly) == BST_CHECKED) p.WaterMode = -p.WaterMode;
    if (p.WaterMode == 0) CheckDlgButton(m_Ids.holesOnly, BST_UNCHECKED);
    RedrawMainViewFull();
}

void CWaterSM::OnLButtonUp(UINT flags, CPoint point)
{
    CDialogEx::OnLButtonUp(flags, point);
    if (m_Swatch.HitTest(point) != 0) return;
    int32_t& water = Params().StripeColors[ELEV_STRIPE_WATER];
    // The stored colour and COLORREF have red and blue exchanged, so it is swapped for the chooser
    // and swapped back on storing.
    COLORREF color = SwapRedBlue(static_cast<uint32_t>(water) & 0xFFFFFFu);
    if (ChooseSwatchColor(this, &color)) {
        water = static_cast<int32_t>(SwapRedBlue(color));
        Invalidate(FALSE);
    }
    RedrawMainViewFull();
}

void CWaterSM::OnPaint()
{
    CPaintScope paint(this);
    CDC* dc = paint.Dc();
    if (!dc) return;
    const uint32_t water = static_cast<uint32_t>(Params().StripeColors[ELEV_STRIPE_WATER]) & 0xFFFFFFu;
    m_Swatch.Fill(dc, 0, SwapRedBlue(water));
    CRect box = DialogItemRect(this, m_Ids.levelBox);
    if (IsRectEmpty(&box)) return;
    dc->FillSolidRect(&box, RGB(0, 0, 0));
    char text[64];
    // A level near the edit's limit has hundreds of digits; snprintf cuts it to the buffer.
    std::snprintf(text, sizeof(text), g_ViewerProgram ? "%10.3fm" : "%.3fm", Params().WaterLevel);
    CFont font;
    font.CreatePointFont(LEVEL_FONT_POINTS, "Arial", dc);
    CFont* old = dc->SelectObject(&font);
    dc->SetTextColor(LEVEL_INK);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, -1, &box, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    // The font is released from the dc before its destructor deletes it.
    dc->SelectObject(old);
}

// ---- Closing ----------------------------------------------------------------------------------

void CWaterSM::OnClose()
{
    Stop();
    if (Params().WaterMode != 0) {
        Params().WaterMode = 0;   // the water goes with the window
        RedrawMainViewFull();
    }
    DestroyWindow();
}

// The base version calls EndDialog, which hides a modeless dialog without destroying it, so both
// OK and Cancel go through OnClose.
void CWaterSM::OnOK() { OnClose(); }

void CWaterSM::OnCancel() { OnClose(); }

void CWaterSM::PostNcDestroy()
{
    // The timers went with the window, so only the flag is reset. The water is switched off here
    // again for a window destroyed by another way than OnClose.
    m_Running = false;
    if (g_WaterSimDlg == this) g_WaterSimDlg = nullptr;
    if (Params().WaterMode != 0) {
        Params().WaterMode = 0;
        RedrawMainViewFull();
    }
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_WATER_SIMULATE))
        modes->RemoveMode(MODE_WATER_SIMULATE);
    // Must stay last, as no member may be touched afterwards; it also requires the object to have
    // been made with new.
    delete this;
}
