// The grid interval dialog and the light direction window; see HouganSet.h.

#include "ui/HouganSet.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "contour/ElevColorParams.h"
#include "ui/AlphaMessage.h"
#include "ui/ColorSwatches.h"

#include <algorithm>
#include <cmath>

CLightSet* g_LightSetDialog = nullptr;

namespace {

constexpr int IDC_INTERVAL = 1314;
constexpr int IDC_PICTURE = 1538;
constexpr int INTERVAL_DIGITS = 3;
constexpr double INTERVAL_WHEEL_STEP = 5.0;
constexpr double FULL_ELEVATION = 90.0;
constexpr COLORREF DISC_OUTER = RGB(0, 255, 128), DISC_MIDDLE = RGB(0, 128, 0), DISC_INNER = RGB(128, 128, 128);

// The old brush goes back before the local one is destroyed, since GDI does not delete an object
// that is still selected.
void Disc(CDC* dc, int cx, int cy, int r, COLORREF fill)
{
    CBrush brush(fill);
    CBrush* old = dc->SelectObject(&brush);
    dc->Ellipse(cx - r, cy - r, cx + r, cy + r);
    dc->SelectObject(old);
}

} // namespace

// ---- Grid interval ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CHouganSet, CDialogEx)
    ON_EN_KILLFOCUS(IDC_INTERVAL, OnIntervalKillFocus)
END_MESSAGE_MAP()

CHouganSet::CHouganSet(CWnd* parent) : CDialogEx(IDD, parent) {}

void CHouganSet::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_INTERVAL, m_Interval);
}

BOOL CHouganSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Interval.m_dMin = GRID_INTERVAL_MIN;
    m_Interval.m_dMax = GRID_INTERVAL_MAX;
    m_Interval.m_dStep = INTERVAL_WHEEL_STEP;
    m_Interval.m_nDigits = INTERVAL_DIGITS;
    m_Interval.m_nTrimZeros = 0;
    ShowSpinValue(m_Shown, m_Interval, g_GridInterval);
    // The bottom edge on the bottom edge of the main view.
    if (g_MainView && g_MainView->GetSafeHwnd()) {
        CRect view, self;
        g_MainView->GetWindowRect(&view);
        GetWindowRect(&self);
        // Only the top edge moves: a view ending at 900 and a dialog 200 high give 700. SWP_NOSIZE
        // makes the two zeros ignored.
        SetWindowPos(nullptr, self.left, view.bottom - self.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    return TRUE;
}

// An interval left as shown keeps its value: the text has three decimals.
void CHouganSet::Store() { TakeSpinValue(m_Shown, m_Interval, &g_GridInterval); }

void CHouganSet::OnIntervalKillFocus() { Store(); }

void CHouganSet::OnOK()
{
    // Enter can end the dialog while the edit still has the focus, before OnIntervalKillFocus has
    // run.
    Store();
    EndDialog(IDOK);
}

// Stores nothing itself, but an interval already taken when the edit lost the focus stays in
// g_GridInterval.
void CHouganSet::OnCancel() { EndDialog(GRID_DIALOG_ESCAPED); }

void ToggleCoordinateGrid()
{
    if (g_ShowGrid) {
        g_ShowGrid = 0;
    } else {
        CHouganSet dlg;
        if (dlg.DoModal() == IDOK) g_ShowGrid = -1;
    }
    RedrawMainViewFull();
}

// ---- Light direction -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLightSet, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CLightSet::CLightSet(CWnd* parent) : CDialogEx(IDD, parent) {}

BOOL CLightSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Picture.Take(this, {IDC_PICTURE});
    return TRUE;
}

CRect CLightSet::Picture() const { return m_Picture.Rect(0); }

// Azimuth runs clockwise from the top of the picture, elevation falls evenly from 90 at the centre
// to 0 at the rim. With centre (100, 100) and radius 90, a release at (145, 100) gives azimuth 90
// and, at half the radius, elevation 45.
void CLightSet::LightFromPoint(int x, int y, int cx, int cy, int radius, double* azimuth, double* elevation)
{
    if (x == cx && y == cy) {
        *elevation = FULL_ELEVATION;
        return;
    }
    // Screen y grows downwards, so dy is reversed to point up.
    const double dx = x - cx, dy = cy - y;
    // The arguments are swapped against the usual order so that the angle starts at the vertical
    // axis.
    double a = std::atan2(dx, dy) * 180.0 / M_PI;
    // Left of the centre atan2 is negative: -90 becomes 270. A tiny negative angle can round to
    // 360 in the sum, hence the cap at 359 below.
    if (a < 0) a += 360.0;
    *azimuth = std::min(std::trunc(a), 359.0);
    // Points outside the disc, or a radius of 0, count as the rim and give elevation 0.
    const double d = radius > 0 ? std::clamp(std::hypot(dx, dy) / radius, 0.0, 1.0) : 1.0;
    *elevation = std::floor((1.0 - d) * FULL_ELEVATION);
}

void CLightSet::OnPaint()
{
    CPaintScope paint(this);
    CDC* dc = paint.Dc();
    if (!dc) return;
    const CRect r = Picture();
    if (r.IsRectEmpty()) return;
    dc->FillSolidRect(&r, RGB(255, 255, 255));
    const int cx = r.CenterPoint().x, cy = r.CenterPoint().y;
    // The disc spans nine tenths of the shorter side: 200 pixels give a radius of 90. OnLButtonUp
    // uses this radius, so clicks match what is drawn.
    m_Radius = std::min(r.Width(), r.Height()) * 9 / 20;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    // Largest first, or the outer disc would cover the others. Their edges lie at elevations 30
    // and 60.
    Disc(dc, cx, cy, m_Radius, DISC_OUTER);
    Disc(dc, cx, cy, 2 * m_Radius / 3, DISC_MIDDLE);
    Disc(dc, cx, cy, m_Radius / 3, DISC_INNER);
    dc->MoveTo(r.left, cy);
    dc->LineTo(r.right, cy);
    dc->MoveTo(cx, r.top);
    dc->LineTo(cx, r.bottom);
    const double a = g_ElevColorParams.LightAzimuth * M_PI / 180.0;
    const double k = 1.0 - std::fabs(g_ElevColorParams.LightAltitude) / FULL_ELEVATION;
    // The reverse of LightFromPoint: azimuth 90 and altitude 45 with radius 90 put the marker 45
    // pixels right of the centre. A negative altitude is drawn at the distance of its positive
    // value.
    const int mx = cx + static_cast<int>(std::sin(a) * m_Radius * k);
    const int my = cy - static_cast<int>(std::cos(a) * m_Radius * k);
    Disc(dc, mx, my, GetSystemMetrics(SM_CXICON) * 3 / 32, RGB(255, 255, 255));
    dc->SelectObject(oldPen);
}

void CLightSet::OnLButtonUp(UINT flags, CPoint point)
{
    CDialogEx::OnLButtonUp(flags, point);
    const CRect r = Picture();
    if (!r.PtInRect(point)) return;
    // m_Radius is 0 until the first paint; the same formula stands in.
    const int radius = m_Radius > 0 ? m_Radius : std::min(r.Width(), r.Height()) * 9 / 20;
    LightFromPoint(point.x, point.y, r.CenterPoint().x, r.CenterPoint().y, radius, &g_ElevColorParams.LightAzimuth,
                   &g_ElevColorParams.LightAltitude);
    RedrawMainViewFull();
    // No background erase is needed, as OnPaint fills the whole picture.
    InvalidateRect(&r, FALSE);
}

// The window is modeless: EndDialog, which the base would call, only hides such a window.
void CLightSet::OnCancel() { DestroyWindow(); }

void CLightSet::PostNcDestroy()
{
    if (g_LightSetDialog == this) g_LightSetDialog = nullptr;
    // The object owns itself once its window exists, so it must come from new and not be touched
    // after DestroyWindow.
    delete this;
}

void ToggleLightWindow(CWnd* parent)
{
    if (g_LightSetDialog) {
        // PostNcDestroy clears g_LightSetDialog during this call, so the next command opens a new
        // window.
        g_LightSetDialog->DestroyWindow();
        return;
    }
    auto* dlg = new CLightSet(parent);
    if (!dlg->Create(CLightSet::IDD, parent)) {
        delete dlg;
        return;
    }
    g_LightSetDialog = dlg;
    dlg->ShowWindow(SW_SHOW);
}
