// The stripe and slope legends of the elevation colouring.

#include "ui/ElevLegends.h"

#include "app/DocFileShared.h"
#include "app/TextHelpers.h"
#include "app/TerravaView.h"
#include "app/WindowHelpers.h"
#include "contour/ElevColorParams.h"
#include "contour/ElevColorRules.h"
#include "exchange/TextExports.h"
#include "exchange/DxfExports.h"
#include "render/ElevColorTable.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CStripeDisp* g_StripeDisp = nullptr;
CSlopeDisp* g_SlopeDisp = nullptr;

namespace {

// Stripe legend: band swatches 1-20 and the water entry (not in the dialog).
const std::vector<int> STRIPE_BAND_SWATCHES = {1253, 1264, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1254, 1255,
                                               1256, 1257, 1258, 1259, 1260, 1261, 1262, 1263, 1265, 1560};
constexpr int IDC_ABOVE = 1273, IDC_BELOW = 1274;
// Boundary labels 1-19, bottom to top, and the range's ends.
constexpr int STRIPE_LABELS[STRIPE_BOUNDARIES] = {1880, 1891, 1893, 1894, 1895, 1896, 1897, 1898, 1899, 1881,
                                                  1882, 1883, 1884, 1885, 1886, 1887, 1888, 1889, 1890};
constexpr int IDC_TOP_LABEL = 1892, IDC_BOTTOM_LABEL = 1900;

// Slope legend: the class swatches (the list runs on to 1255 and 1256, which
// the dialog lacks) and the labels of the class ends.
constexpr int SLOPE_SWATCHES[12] = {1253, 1264, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1254, 1255, 1256};
constexpr int SLOPE_LABELS[10] = {1880, 1891, 1893, 1894, 1895, 1896, 1897, 1898, 1899, 1881};
constexpr int IDC_FOLD = 1116, IDC_MIN_ANGLE = 1408, IDC_MAX_ANGLE = 1407, IDC_LAYER = 1386, IDC_COLOR = 1356;
constexpr int IDC_EXPORT = 1309;
constexpr UINT IDS_DXF_FILTER = 5233;      // "DXFファイル (*.DXF)|*.DXF|すべてのファイル|*.*||"
constexpr UINT IDS_DXF_TITLE = 5234;       // "DXFファイル出力"
constexpr int FOLD_MARGIN = 10;            // pixels below the last control shown
constexpr double ANGLE_MAX = 90.0;

// The bottom of the main view's client area, in screen coordinates.
bool MainViewClientBottom(int* bottom)
{
    if (!g_MainView || !IsWindow(g_MainView->m_hWnd)) return false;
    CRect r;
    g_MainView->GetClientRect(&r);
    g_MainView->ClientToScreen(&r);
    *bottom = r.bottom;
    return true;
}

} // namespace

// ---- Stripe legend -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStripeDisp, CDialogEx)
    ON_WM_PAINT()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CStripeDisp::CStripeDisp(CWnd* parent) : CDialogEx(IDD, parent)
{
    g_StripeDisp = this;
    Create(IDD, parent);
}

CStripeDisp::~CStripeDisp()
{
    if (g_StripeDisp == this) g_StripeDisp = nullptr;
}

BOOL CStripeDisp::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Bands.Take(this, STRIPE_BAND_SWATCHES);
    m_Outside.Take(this, {IDC_ABOVE, IDC_BELOW});
    int bottom = 0;
    if (MainViewClientBottom(&bottom)) {
        CRect me;
        GetWindowRect(&me);
        SetWindowPos(nullptr, me.left, bottom - me.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (g_MainView->IsWindowEnabled() && IsWindowEnabled()) PlaceDialogOnView(this, 2, 8);
    }
    return TRUE;
}

void CStripeDisp::PostNcDestroy()
{
    if (g_StripeDisp == this) g_StripeDisp = nullptr;
    delete this;
}

void CStripeDisp::OnPaint()
{
    CPaintScope paint(this);
    const stElevColorParams& p = g_ElevColorParams;
    if (!paint.Dc() || p.ColorScheme != ELEV_SCHEME_STRIPES) return;
    for (int i = 0; i < m_Bands.Count(); ++i)
        if (m_Bands.Rect(i).left > 0) m_Bands.Fill(paint.Dc(), i, SwapRedBlue(static_cast<uint32_t>(p.StripeColors[i])));
    // Against an inclined plane the values are heights over it, shown as the
    // colour settings show them: offsets from the middle value.
    const bool inclined = p.InclinedReference != 0;
    for (int i = 1; i <= STRIPE_BOUNDARIES; ++i)
        SetDlgItemNumber(this, STRIPE_LABELS[i - 1], "%4.3f", StripeBoundary(i, p, inclined));
    m_Outside.Fill(paint.Dc(), 0, SwapRedBlue(static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_ABOVE])));
    m_Outside.Fill(paint.Dc(), 1, SwapRedBlue(static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_BELOW])));
    SetDlgItemNumber(this, IDC_TOP_LABEL, "%4.3f", ShownHighElev(p));
    SetDlgItemNumber(this, IDC_BOTTOM_LABEL, "%4.3f", ShownLowElev(p));
}

// ---- Slope legend --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSlopeDisp, CDialogEx)
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_FOLD, OnFold)
    ON_EN_KILLFOCUS(IDC_MIN_ANGLE, OnMinEdited)
    ON_EN_KILLFOCUS(IDC_MAX_ANGLE, OnMaxEdited)
    ON_EN_KILLFOCUS(IDC_LAYER, OnLayerEdited)
    ON_EN_KILLFOCUS(IDC_COLOR, OnColorEdited)
    ON_BN_CLICKED(IDC_EXPORT, OnExport)
END_MESSAGE_MAP()

CSlopeDisp::CSlopeDisp(CWnd* parent) : CDialogEx(IDD, parent)
{
    g_SlopeDisp = this;
    Create(IDD, parent);
}

CSlopeDisp::~CSlopeDisp()
{
    if (g_SlopeDisp == this) g_SlopeDisp = nullptr;
}

BOOL CSlopeDisp::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_MinAngle = 0.0;
    m_MaxAngle = ANGLE_MAX;
    m_Layer = m_Color = 0;
    SetDlgItemNumber(this, IDC_MIN_ANGLE, "%.1f", m_MinAngle);
    SetDlgItemNumber(this, IDC_MAX_ANGLE, "%.1f", m_MaxAngle);
    SetDlgItemInt(IDC_LAYER, 0);
    SetDlgItemInt(IDC_COLOR, 0);
    FoldBelow(IDC_FOLD);
    return TRUE;
}

void CSlopeDisp::PostNcDestroy()
{
    if (g_SlopeDisp == this) g_SlopeDisp = nullptr;
    delete this;
}

// The window ends 10 pixels below control id; the panel's controls under the
// check box show only while it is unfolded, so that Tab never lands on one
// the window cuts off.
void CSlopeDisp::FoldBelow(int id)
{
    CWnd* control = GetDlgItem(id);
    CWnd* fold = GetDlgItem(IDC_FOLD);
    if (!control || !fold) return;
    CRect me, below, box;
    GetWindowRect(&me);
    control->GetWindowRect(&below);
    fold->GetWindowRect(&box);
    const bool unfolded = id != IDC_FOLD;
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        c->GetWindowRect(&r);
        if (r.top >= box.bottom) c->ShowWindow(unfolded ? SW_SHOWNA : SW_HIDE);
    }
    SetWindowPos(nullptr, 0, 0, me.Width(), below.bottom + FOLD_MARGIN - me.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSlopeDisp::OnFold() { FoldBelow(IsDlgButtonChecked(IDC_FOLD) ? IDC_EXPORT : IDC_FOLD); }

void CSlopeDisp::ReadAngle(int id, double* angle)
{
    CString text;
    GetDlgItemText(id, text);
    // Taken as the box shows it, so the range exported is the range stated.
    *angle = RoundAsPrinted(std::clamp(TypedNumber(text), 0.0, ANGLE_MAX), 1);
    SetDlgItemNumber(this, id, "%.1f", *angle);
}

void CSlopeDisp::ReadNumber(int id, int32_t* number)
{
    CString text;
    GetDlgItemText(id, text);
    *number = TypedInteger(text);
    SetDlgItemInt(id, static_cast<UINT>(*number));
}

// The TIN's triangles of the angle range as 3DFACEs; only a failure is shown.
void CSlopeDisp::OnExport()
{
    CString path;
    if (!AskSavePath("DXF", IDS_DXF_FILTER, IDS_DXF_TITLE, &path)) return;
    const int result = WriteSlopeTrianglesDxf(path, m_MinAngle, m_MaxAngle, m_Layer, m_Color);
    if (result == SLOPE_DXF_NO_MEMORY) ShowNoMemory();
    else if (result != SLOPE_DXF_WRITTEN && !ShowDxfRefusal(path)) ShowWriteFailed(path);
}

void CSlopeDisp::OnPaint()
{
    CPaintScope paint(this);
    if (!paint.Dc()) return;
    const stElevColorParams& p = g_ElevColorParams;
    for (int i = 0; i < 12; ++i) {
        const CRect r = DialogItemRect(this, SLOPE_SWATCHES[i]);
        if (r.IsRectEmpty()) break;
        paint.Dc()->FillSolidRect(&r, SwapRedBlue(static_cast<uint32_t>(p.SlopeColors[i])));
    }
    for (int k = 1; k <= 10; ++k) {
        if (!GetDlgItem(SLOPE_LABELS[k - 1])) break;
        SetDlgItemNumber(this, SLOPE_LABELS[k - 1], " %5.1f", SlopeClassEnd(k, p));
    }
}

// ---- Opening and closing -----------------------------------------------------------------------

void OpenElevColorLegends(CWnd* parent, bool topmost)
{
    const stElevColorParams& p = g_ElevColorParams;
    CDialogEx* opened = nullptr;
    if (p.ColorScheme == ELEV_SCHEME_STRIPES && !g_StripeDisp) opened = new CStripeDisp(parent);
    if (p.ColorScheme == ELEV_SCHEME_SLOPE && !p.TwoColorSlope && !g_SlopeDisp) opened = new CSlopeDisp(parent);
    if (!opened) return;
    if (!IsWindow(opened->m_hWnd)) {
        delete opened;   // no window was made: the destructor clears the pointer
        return;
    }
    if (topmost) ::SetWindowPos(opened->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CloseElevColorLegends()
{
    if (g_StripeDisp && IsWindow(g_StripeDisp->m_hWnd)) g_StripeDisp->DestroyWindow();
    if (g_SlopeDisp && IsWindow(g_SlopeDisp->m_hWnd)) g_SlopeDisp->DestroyWindow();
}
