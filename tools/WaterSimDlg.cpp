// The water-level simulation window; see WaterSimDlg.h.

#include "tools/WaterSimDlg.h"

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
#include "ui/AlphaMessage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

constexpr int IDC_LEVEL_BOX = 1562, IDC_HOLES_ONLY = 1160, IDC_SEE_THROUGH = 1158, IDC_LEVEL = 1406;
constexpr int IDC_START = 1430, IDC_END = 1363, IDC_SWATCH = 1560, IDC_REVERSE = 1075, IDC_STEP = 1432;
constexpr int IDC_SECONDS = 1436, IDC_START_END = 1793, IDC_CLOSE = 1453;
constexpr double NEAR_ZERO = 0.001;
constexpr double LEVEL_LIMIT = DBL_MAX / 2;
constexpr int LEVEL_FONT_POINTS = 160;   // tenths of a point
constexpr COLORREF LEVEL_INK = RGB(255, 0, 0);
constexpr UINT_PTR VIEWER_SIM_TIMER = 111;    // the viewer's animation tick
constexpr UINT_PTR WHEEL_REDRAW_TIMER = 1136;
constexpr UINT WHEEL_REDRAW_MS = 200;

UINT_PTR AnimationTimer() { return g_ViewerProgram ? VIEWER_SIM_TIMER : WATER_SIM_TIMER; }

stElevColorParams& Params() { return g_ElevColorParams; }

} // namespace

// ---- The animation's arithmetic -------------------------------------------------------------

void ProposeWaterLevels(double low, double high, double* start, double* end, double* level)
{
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
    ON_BN_CLICKED(IDC_START_END, OnStartEnd)
    ON_BN_CLICKED(IDC_REVERSE, OnReverse)
    ON_BN_CLICKED(IDC_SEE_THROUGH, OnSeeThrough)
    ON_BN_CLICKED(IDC_HOLES_ONLY, OnHolesOnly)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_LEVEL, IDC_LEVEL, OnSettingLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_END, IDC_END, OnSettingLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_START, IDC_START, OnSettingLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_STEP, IDC_STEP, OnSettingLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_SECONDS, IDC_SECONDS, OnSettingLeft)
END_MESSAGE_MAP()

CWaterSM::CWaterSM() : CDialogEx(IDD)
{
    g_WaterSimDlg = this;
    Create(IDD, nullptr);
}

CWaterSM::~CWaterSM()
{
    if (g_WaterSimDlg == this) g_WaterSimDlg = nullptr;
}

void CWaterSM::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LEVEL, m_Level);
}

BOOL CWaterSM::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    stElevColorParams& p = Params();
    double low = DBL_MAX, high = -DBL_MAX;
    for (int32_t i = 1; i <= g_RndCount && g_RndPoints; ++i) {
        const stRndPoint& pt = g_RndPoints[i];
        if (pt.flag1 != 0 || pt.flag2 != 0) continue;
        low = std::min(low, pt.Z);
        high = std::max(high, pt.Z);
    }
    g_RndZMin = low;
    g_RndZMax = high;
    if (std::fabs(p.SimStartLevel) < NEAR_ZERO && std::fabs(p.SimEndLevel) < NEAR_ZERO)
        ProposeWaterLevels(low, high, &p.SimStartLevel, &p.SimEndLevel, &p.WaterLevel);
    if (p.WaterMode == 0 || !g_ShowElevColor || p.ColorScheme == 0) {
        if (!g_ShowBackImage) g_ShowElevColor = 1;
        p.WaterMode = 1;
        BuildElevationColorBuffer();
    }
    if (std::fabs(p.SimLevelStep) < NEAR_ZERO) p.SimLevelStep = 1;
    if (std::fabs(p.SimSwitchSeconds) < NEAR_ZERO) p.SimSwitchSeconds = 1;
    CheckDlgButton(IDC_HOLES_ONLY, p.WaterMode < 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SEE_THROUGH, p.WaterTransparent ? BST_CHECKED : BST_UNCHECKED);
    m_Level.m_nDigits = 3;
    m_Level.m_dMin = -LEVEL_LIMIT;
    m_Level.m_dMax = LEVEL_LIMIT;
    m_Level.m_dStep = 1.0;
    m_Level.SetValue(p.WaterLevel);
    ShowSetting(IDC_START, p.SimStartLevel);
    ShowSetting(IDC_END, p.SimEndLevel);
    ShowSetting(IDC_STEP, p.SimLevelStep);
    ShowSetting(IDC_SECONDS, p.SimSwitchSeconds);
    m_Swatch.Take(this, {IDC_SWATCH});
    m_Running = false;
    SetDlgItemText(IDC_START_END, "Start");
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

BOOL CWaterSM::PreTranslateMessage(MSG* msg)
{
    if (TabOnEnterSwallowEscape(msg)) return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

void CWaterSM::ShowSetting(int id, double v) { SetDlgItemNumber(this, id, "%.3f", v); }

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
    SetDlgItemText(IDC_START_END, "End");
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
    Stop();
    AfxMessageBox(ProgramText("シミュレーション終了", "Simulation complete"), MB_OK | MB_ICONINFORMATION);
    SetDlgItemText(IDC_START_END, "Start");
    m_Level.EnableWindow(TRUE);
}

void CWaterSM::OnTimer(UINT_PTR id)
{
    if (id == WHEEL_REDRAW_TIMER) {
        KillTimer(WHEEL_REDRAW_TIMER);
        RedrawMainViewFull();
        return;
    }
    if (id != AnimationTimer() || !m_Running) return;
    stElevColorParams& p = Params();
    Invalidate(FALSE);
    if (!g_ViewerProgram) m_Level.SetValue(p.WaterLevel);
    RedrawMainViewFull();
    if (!NextWaterLevel(p.SimStartLevel, p.SimEndLevel, p.SimLevelStep, &p.WaterLevel)) FinishRun();
}

BOOL CWaterSM::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // The level edit has stepped its value: the view follows once the wheel rests.
    if (!g_ViewerProgram && GetFocus() == &m_Level) {
        Params().WaterLevel = m_Level.GetValue();
        SetTimer(WHEEL_REDRAW_TIMER, WHEEL_REDRAW_MS);
        return TRUE;
    }
    return CDialogEx::OnMouseWheel(flags, delta, point);
}

// ---- Settings ---------------------------------------------------------------------------------

void CWaterSM::OnSettingLeft(UINT id)
{
    stElevColorParams& p = Params();
    if (id == IDC_LEVEL) {
        m_Level.ApplyLimits();
        p.WaterLevel = m_Level.GetValue();
        RedrawMainViewFull();
        return;
    }
    double v = 0;
    if (!GetDlgItemNumber(this, static_cast<int>(id), &v)) return;
    double* field = id == IDC_START ? &p.SimStartLevel
                    : id == IDC_END ? &p.SimEndLevel
                    : id == IDC_STEP ? &p.SimLevelStep
                                     : &p.SimSwitchSeconds;
    if (id == IDC_SECONDS && std::fabs(v) <= NEAR_ZERO) return;
    if (v == *field) return;
    *field = v;
    ShowSetting(static_cast<int>(id), v);
}

void CWaterSM::OnReverse()
{
    stElevColorParams& p = Params();
    std::swap(p.SimStartLevel, p.SimEndLevel);
    ShowSetting(IDC_START, p.SimStartLevel);
    ShowSetting(IDC_END, p.SimEndLevel);
}

void CWaterSM::OnSeeThrough()
{
    Params().WaterTransparent = IsDlgButtonChecked(IDC_SEE_THROUGH) == BST_CHECKED ? 1 : 0;
    RedrawMainViewFull();
}

void CWaterSM::OnHolesOnly()
{
    stElevColorParams& p = Params();
    p.WaterMode = std::abs(p.WaterMode);
    if (IsDlgButtonChecked(IDC_HOLES_ONLY) == BST_CHECKED) p.WaterMode = -p.WaterMode;
    if (p.WaterMode == 0) CheckDlgButton(IDC_HOLES_ONLY, BST_UNCHECKED);
    RedrawMainViewFull();
}

void CWaterSM::OnLButtonUp(UINT flags, CPoint point)
{
    CDialogEx::OnLButtonUp(flags, point);
    if (m_Swatch.HitTest(point) != 0) return;
    int32_t& water = Params().StripeColors[ELEV_STRIPE_WATER];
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
    CRect box = DialogItemRect(this, IDC_LEVEL_BOX);
    if (IsRectEmpty(&box)) return;
    dc->FillSolidRect(&box, RGB(0, 0, 0));
    char text[64];
    std::snprintf(text, sizeof(text), g_ViewerProgram ? "%10.3fm" : "%.3fm", Params().WaterLevel);
    CFont font;
    font.CreatePointFont(LEVEL_FONT_POINTS, "Arial", dc);
    CFont* old = dc->SelectObject(&font);
    dc->SetTextColor(LEVEL_INK);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, -1, &box, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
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

void CWaterSM::OnOK() { OnClose(); }

void CWaterSM::OnCancel() { OnClose(); }

void CWaterSM::PostNcDestroy()
{
    m_Running = false;
    if (g_WaterSimDlg == this) g_WaterSimDlg = nullptr;
    if (Params().WaterMode != 0) {
        Params().WaterMode = 0;
        RedrawMainViewFull();
    }
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_WATER_SIMULATE))
        modes->RemoveMode(MODE_WATER_SIMULATE);
    delete this;
}
