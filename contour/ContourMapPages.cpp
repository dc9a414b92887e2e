// The gradient, bird's-eye and slope pages of the colour map.

#include "contour/ContourMapPages.h"

#include "app/StartValues.h"
#include "contour/ColorMapRefresh.h"
#include "contour/ElevColorParams.h"
#include "contour/ElevColorRules.h"
#include "render/ElevColorTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Edits the colours, light direction, inclined plane and slope limits of g_ElevColorParams through
// three child pages on a common base. The base handles a click: it finds the light dial or a
// swatch, writes the new value into the record and calls LightChanged or ColorChanged, where the
// page decides what must be redrawn. Pages name their colours through SwatchColor, which painting
// and clicking share. Typed values are taken when an edit loses the focus, and only if the text
// differs from what was last shown, so rounding in the display does not alter the stored value.
constexpr int IDC_DIAL = 1538;
// The message map covers the plane edits as one range from 1314 to 1326. A renumbered edit must
// stay inside it; ids between them that are no plane edit end in the default branch of
// OnPlaneEdited.
constexpr int IDC_PLANE_X = 1314, IDC_PLANE_Y = 1320, IDC_PLANE_H = 1321;
constexpr int IDC_PLANE_DIRECTION = 1324, IDC_PLANE_SLOPE = 1325, IDC_PLANE_PERCENT = 1326;
constexpr int IDC_MOUSE_TARGET = 1076;
constexpr int PLANE_EDITS[] = {IDC_PLANE_X, IDC_PLANE_Y, IDC_PLANE_H, IDC_PLANE_DIRECTION, IDC_PLANE_SLOPE, IDC_PLANE_PERCENT};
constexpr int IDC_MAX_SLOPE = 1429, IDC_TWO_COLOR = 1097, IDC_SLOPE_LINES = 1169;
constexpr int IDC_STEEP = 1451, IDC_GENTLE = 1450;
// Entry k - 1 is the label for the end of slope class k, so 1880 belongs to class 1 and 1881 to
// class 10.
constexpr int CLASS_LABELS[10] = {1880, 1891, 1893, 1894, 1895, 1896, 1897, 1898, 1899, 1881};

// Light dial colours (COLORREF).
constexpr COLORREF DIAL_OUTER = 0x80FF00, DIAL_MIDDLE = 0x008000, DIAL_INNER = 0x808080;
constexpr COLORREF WHITE = 0xFFFFFF, BLACK = 0x000000;

void Circle(CDC* dc, int cx, int cy, int r) { dc->Ellipse(cx - r, cy - r, cx + r, cy + r); }

} // namespace

// ---- Shared ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColorMapPage, CDialogEx)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CColorMapPage::PreTranslateMessage(MSG* msg)
{
    TurnEnterIntoTab(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

bool CColorMapPage::CreateOver(CWnd* parent, const CRect& rect)
{
    // m_nIDHelp holds the template id given to the dialog's constructor, so this one function can
    // create any of the derived pages.
    if (!Create(m_nIDHelp, parent)) return false;
    // The page is only placed here; whether it is visible is left to ShowSchemePage.
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void CColorMapPage::PaintSwatches(CDC* dc)
{
    // A null from SwatchColor means that the page has no colour for this index, and the swatch is
    // passed over.
    for (int i = 0; i < m_Swatches.Count(); ++i)
        if (const uint32_t* color = SwatchColor(i)) m_Swatches.Fill(dc, i, SwapRedBlue(*color));
}

void CColorMapPage::PaintLightDial(CDC* dc)
{
    // The slope page never fills m_Dial, so a page without a dial leaves here.
    if (m_Dial.Count() == 0 || m_Dial.Rect(0).IsRectEmpty()) return;
    const CRect& r = m_Dial.Rect(0);
    dc->FillSolidRect(&r, WHITE);
    // The radius is nine tenths of half the shorter side: 100 pixels give 45. It is stored because
    // ClickLightDial must measure with the radius that was painted.
    m_DialRadius = std::min(r.Width(), r.Height()) * 9 / 20;
    const int cx = r.CenterPoint().x, cy = r.CenterPoint().y;
    CPen black(PS_SOLID, 1, BLACK);
    CPen* oldPen = dc->SelectObject(&black);
    CBrush outer(DIAL_OUTER), middle(DIAL_MIDDLE), inner(DIAL_INNER), marker(WHITE);
    CBrush* oldBrush = dc->SelectObject(&outer);
    // The discs go from large to small, as each covers the middle of the one before. A radius of
    // 45 gives discs of 45, 30 and 15.
    Circle(dc, cx, cy, m_DialRadius);
    dc->SelectObject(&middle);
    Circle(dc, cx, cy, m_DialRadius * 2 / 3);
    dc->SelectObject(&inner);
    Circle(dc, cx, cy, m_DialRadius / 3);
    dc->MoveTo(r.left, cy);
    dc->LineTo(r.right, cy);
    dc->MoveTo(cx, r.top);
    dc->LineTo(cx, r.bottom);
    int mx, my;
    LightDialMarker(g_ElevColorParams.LightAzimuth, g_ElevColorParams.LightAltitude, m_DialRadius, &mx, &my);
    dc->SelectObject(&marker);
    // The marker's size follows the system's icon width: 32 pixels give a radius of 3.
    Circle(dc, cx + mx, cy + my, GetSystemMetrics(SM_CXICON) * 3 / 32);
    // The former brush and pen are selected back before the local ones are destroyed, since GDI
    // does not delete an object that is still selected into a device context.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

bool CColorMapPage::ClickLightDial(CPoint point)
{
    // There is one dial, at index 0; another result is a miss and lets OnLButtonUp go on to the
    // swatches.
    if (m_Dial.HitTest(point) != 0) return false;
    const CRect& r = m_Dial.Rect(0);
    // Before the first painting no radius is stored, so it is worked out by the same formula as in
    // PaintLightDial.
    if (m_DialRadius <= 0) m_DialRadius = std::min(r.Width(), r.Height()) * 9 / 20;
    stElevColorParams& p = g_ElevColorParams;
    // The vertical difference is reversed because window coordinates grow downwards: a click 10
    // pixels above the centre is passed as +10.
    LightDialClick(point.x - r.CenterPoint().x, r.CenterPoint().y - point.y, m_DialRadius, &p.LightAzimuth,
                   &p.LightAltitude);
    LightChanged();
    RepaintMainView(true);
    return true;
}

void CColorMapPage::OnLButtonUp(UINT, CPoint point)
{
    if (ClickLightDial(point)) return;
    const int i = m_Swatches.HitTest(point);
    // A miss and an index without a colour both end as null, so one test covers them. Otherwise
    // the pointer leads into the record itself, and the chosen colour is already stored there when
    // ColorChanged runs.
    uint32_t* color = i >= 0 ? SwatchColor(i) : nullptr;
    if (!color) return;
    COLORREF chosen = SwapRedBlue(*color);
    if (!ChooseSwatchColor(this, &chosen)) return;
    *color = SwapRedBlue(chosen);
    Invalidate(FALSE);
    ColorChanged();
}

// ---- Gradient page --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPage51, CColorMapPage)
    ON_WM_PAINT()
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PLANE_X, IDC_PLANE_PERCENT, OnPlaneEdited)
    ON_BN_CLICKED(IDC_MOUSE_TARGET, OnMouseTarget)
END_MESSAGE_MAP()

BOOL CPage51::OnInitDialog()
{
    CColorMapPage::OnInitDialog();
    // The order of the ids is the order of GradientColors, as the swatch index is used for both.
    m_Swatches.Take(this, {1253, 1264, 1266, 1267});
    m_Dial.Take(this, {IDC_DIAL});
    if (!g_ElevColorParams.InclinedReference) EnablePlanePage(false);
    ShowPlaneValues();
    return TRUE;
}

uint32_t* CPage51::SwatchColor(int i)
{
    return i >= 0 && i < ELEV_GRADIENT_COLORS ? &g_ElevColorParams.GradientColors[i] : nullptr;
}

void CPage51::ColorChanged() { RefreshColorMap(1); }

void CPage51::LightChanged()
{
    // Only the dial's rectangle needs painting again; ClickLightDial repaints the view itself.
    if (m_Dial.Count()) InvalidateRect(&m_Dial.Rect(0), FALSE);
}

void CPage51::OnPaint()
{
    CPaintScope paint(this);
    if (!paint.Dc()) return;
    PaintSwatches(paint.Dc());
    PaintLightDial(paint.Dc());
}

void CPage51::ShowPlaneValues()
{
    const stElevColorParams& p = g_ElevColorParams;
    m_Shown.Show(this, IDC_PLANE_X, " %10.3f", p.PlaneX);
    m_Shown.Show(this, IDC_PLANE_Y, " %10.3f", p.PlaneY);
    m_Shown.Show(this, IDC_PLANE_H, "%8.3f", p.PlaneH);
    m_Shown.Show(this, IDC_PLANE_DIRECTION, "%7.3f", WrapDegrees(p.PlaneDirection));
    m_Shown.Show(this, IDC_PLANE_SLOPE, "%7.3f", p.PlaneSlope);
    // The per cent has no field of its own and is derived from the slope, so after an edit of
    // either one this call brings the other into line.
    m_Shown.Show(this, IDC_PLANE_PERCENT, "%7.3f", SlopePercent(p.PlaneSlope));
}

void CPage51::EnablePlanePage(bool inclined)
{
    for (int id : PLANE_EDITS)
        if (CWnd* edit = GetDlgItem(id)) edit->EnableWindow(inclined);
    if (CWnd* target = GetDlgItem(IDC_MOUSE_TARGET)) target->EnableWindow(inclined);
    if (!inclined) {
        // The flag must be cleared along with the box, because the flag is what the plane tool is
        // given for drawing and for mouse events.
        m_MouseTarget = 0;
        CheckDlgButton(IDC_MOUSE_TARGET, BST_UNCHECKED);
    }
}

void CPage51::OnPlaneEdited(UINT id)
{
    // A field left as shown keeps its value: the slope and its per cent show the
    // same plane, and the one not typed in would undo the other.
    if (!m_Shown.Changed(this, static_cast<int>(id))) return;
    stElevColorParams& p = g_ElevColorParams;
    double v = 0.0;
    if (GetDlgItemNumber(this, static_cast<int>(id), &v)) {
        double* field = nullptr;
        switch (id) {
        case IDC_PLANE_X: field = &p.PlaneX; break;
        case IDC_PLANE_Y: field = &p.PlaneY; break;
        case IDC_PLANE_H: field = &p.PlaneH; break;
        // The direction is wrapped before it is compared and stored, matching the wrapped form in
        // which ShowPlaneValues shows it.
        case IDC_PLANE_DIRECTION: field = &p.PlaneDirection; v = WrapDegrees(v); break;
        case IDC_PLANE_SLOPE: field = &p.PlaneSlope; break;
        case IDC_PLANE_PERCENT: p.PlaneSlope = PercentToSlope(v); break;
        default: return;
        }
        // A number equal to the stored one, such as the same value typed with fewer digits, causes
        // no refresh of the colour map.
        if (field && *field != v) {
            *field = v;
            RefreshColorMap(0);
        }
    }
    // This also runs when the text gave no number, and then puts the stored value back into the
    // field.
    ShowPlaneValues();
    RepaintMainView(false);
}

void CPage51::OnMouseTarget() { m_MouseTarget = IsDlgButtonChecked(IDC_MOUSE_TARGET) ? 1 : 0; }

// ---- Bird's-eye page ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPage52, CColorMapPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CPage52::OnInitDialog()
{
    CColorMapPage::OnInitDialog();
    // The five ids stand in the order of the BirdsEyeColors entries they show.
    m_Swatches.Take(this, {1253, 1264, 1266, 1267, 1268});
    m_Dial.Take(this, {IDC_DIAL});
    return TRUE;
}

uint32_t* CPage52::SwatchColor(int i)
{
    return i >= 0 && i < ELEV_BIRDSEYE_USED ? &g_ElevColorParams.BirdsEyeColors[i] : nullptr;
}

// The surface-kind colours are taken per triangle while drawing: no table to rebuild.
void CPage52::ColorChanged() { RepaintMainView(true); }

void CPage52::LightChanged() { Invalidate(FALSE); }

void CPage52::OnPaint()
{
    CPaintScope paint(this);
    if (!paint.Dc()) return;
    PaintSwatches(paint.Dc());
    PaintLightDial(paint.Dc());
}

// ---- Slope page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPage53, CColorMapPage)
    ON_WM_PAINT()
    ON_EN_KILLFOCUS(IDC_MAX_SLOPE, OnMaxSlopeEdited)
    ON_BN_CLICKED(IDC_TWO_COLOR, OnTwoColor)
    ON_BN_CLICKED(IDC_SLOPE_LINES, OnSlopeLines)
    ON_EN_KILLFOCUS(IDC_STEEP, OnSteepEdited)
    ON_EN_KILLFOCUS(IDC_GENTLE, OnGentleEdited)
END_MESSAGE_MAP()

BOOL CPage53::OnInitDialog()
{
    CColorMapPage::OnInitDialog();
    m_Swatches.Take(this, {1253, 1264, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1254, 1255, 1256});
    const stElevColorParams& p = g_ElevColorParams;
    CheckDlgButton(IDC_TWO_COLOR, p.TwoColorSlope ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SLOPE_LINES, p.SlopeLineFlags ? BST_CHECKED : BST_UNCHECKED);
    m_Shown.Show(this, IDC_MAX_SLOPE, " %5.1f", p.MaxSlopeAngle);
    m_Shown.Show(this, IDC_STEEP, "%4.2f", p.SteepSlopeAngle);
    m_Shown.Show(this, IDC_GENTLE, "%4.2f", p.GentleSlopeAngle);
    return TRUE;
}

uint32_t* CPage53::SwatchColor(int i)
{
    // The cast gives the base class a uint32_t pointer straight into SlopeColors, so painting and
    // clicking need no copy of the colours.
    return i >= 0 && i < ELEV_SLOPE_COLORS ? reinterpret_cast<uint32_t*>(&g_ElevColorParams.SlopeColors[i]) : nullptr;
}

void CPage53::ColorChanged() { RefreshColorMap(1); }

void CPage53::OnPaint()
{
    CPaintScope paint(this);
    if (!paint.Dc()) return;
    PaintSwatches(paint.Dc());
    // The class ends are written at each painting, so a handler that changes them only has to
    // invalidate the page. Classes count from 1 and labels from 0.
    for (int k = 1; k <= 10; ++k) SetDlgItemNumber(this, CLASS_LABELS[k - 1], " %5.1f", SlopeClassEnd(k, g_ElevColorParams));
}

void CPage53::OnMaxSlopeEdited()
{
    if (!m_Shown.Changed(this, IDC_MAX_SLOPE)) return;
    stElevColorParams& p = g_ElevColorParams;
    double v = 0.0;
    if (GetDlgItemNumber(this, IDC_MAX_SLOPE, &v)) {
        v = ClampMaxSlopeAngle(v);
        if (v != p.MaxSlopeAngle) p.MaxSlopeAngle = v;
        // The field is written again because clamping may have changed the number; the user then
        // sees the value that is in force.
        m_Shown.Show(this, IDC_MAX_SLOPE, " %5.1f", p.MaxSlopeAngle);
        RepaintMainView(true);
    }
    // Invalidating brings the ten class ends up to date, since OnPaint computes them from the
    // maximum slope.
    Invalidate(FALSE);
}

void CPage53::OnTwoColor()
{
    g_ElevColorParams.TwoColorSlope = IsDlgButtonChecked(IDC_TWO_COLOR) ? 1 : 0;
    // The choice of two colours goes into the colour buffer, so it is rebuilt before the colouring
    // is switched on and drawn. The slope lines below get by with a repaint.
    BuildElevationColorBuffer();
    g_ShowElevColor = 1;
    RepaintMainView(true);
}

void CPage53::OnSlopeLines()
{
    g_ElevColorParams.SlopeLineFlags = IsDlgButtonChecked(IDC_SLOPE_LINES) ? 1 : 0;
    RepaintMainView(true);
}

void CPage53::OnSteepEdited()
{
    if (!m_Shown.Changed(this, IDC_STEEP)) return;
    double v = 0.0;
    GetDlgItemNumber(this, IDC_STEEP, &v);
    g_ElevColorParams.SteepSlopeAngle = ClampSlopeLineAngle(v);
    // The stored angle is shown again after clamping, so the field and the record agree, and this
    // text becomes the one the next edit is compared with.
    m_Shown.Show(this, IDC_STEEP, "%4.2f", g_ElevColorParams.SteepSlopeAngle);
}

void CPage53::OnGentleEdited()
{
    if (!m_Shown.Changed(this, IDC_GENTLE)) return;
    double v = 0.0;
    GetDlgItemNumber(this, IDC_GENTLE, &v);
    // The gentle angle passes through the same clamp as the steep one, so both are held to the
    // same limits.
    g_ElevColorParams.GentleSlopeAngle = ClampSlopeLineAngle(v);
    m_Shown.Show(this, IDC_GENTLE, "%4.2f", g_ElevColorParams.GentleSlopeAngle);
}
