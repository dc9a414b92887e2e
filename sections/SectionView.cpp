#include "sections/SectionView.h"

#include "app/TextHelpers.h"

#include "platform/base/WinConst.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int LABEL_STEPS[] = {1, 2, 5, 10, 20, 50};
constexpr double KEY_PAN_SHARE = 0.1;       // of the rectangle's height per key
constexpr int ZOOM_CLICK_PIXELS = 4;        // |dx| + |dy| up to this: a click
constexpr int EXAGGERATION_DECIMALS = 1;    // the exaggeration boxes show one decimal
constexpr double EXAGGERATION_STATED_MIN = 0.1;   // the least such a box can state above zero

} // namespace

// ---- Mapping ------------------------------------------------------------------------

POINT stSectionView::ToScreen(double d, double h) const
{
    // The nearest pixel: ToWorld reads a pixel as its centre, so a drawn point
    // reads back within half a pixel, and each pixel covers one pixel of ground.
    const double x = std::round((d - originX) * pixelsPerMetre);
    const double y = std::round((h - originY) * pixelsPerMetre * exaggeration);
    // Far-off points are held at a distance the drawing calls take without overflow.
    constexpr double FAR = 1e7;
    return POINT{CentreX() + static_cast<LONG>(std::clamp(x, -FAR, FAR)),
                 CentreY() - static_cast<LONG>(std::clamp(y, -FAR, FAR))};
}

void stSectionView::ToWorld(int x, int y, double* d, double* h) const
{
    *d = (x - CentreX()) / pixelsPerMetre + originX;
    *h = (CentreY() - y) / (pixelsPerMetre * exaggeration) + originY;
}

bool stSectionView::Contains(POINT p) const
{
    return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

void stSectionNavigation::PanByMouse(const stSectionView& view, POINT last, POINT now)
{
    panX += (last.x - now.x) / view.pixelsPerMetre;
    panY += (now.y - last.y) / (view.pixelsPerMetre * view.exaggeration);
}

void stSectionNavigation::ZoomAbout(const stSectionView& view, POINT at, double factor)
{
    const double before = zoom;
    zoom = std::max(zoom * factor, SECTION_ZOOM_MIN);
    const double f = zoom / before;
    const double a = (at.x - view.CentreX()) / view.pixelsPerMetre;
    const double b = (view.CentreY() - at.y) / (view.pixelsPerMetre * view.exaggeration);
    panX += a - a / f;
    panY += b - b / f;
}

void stSectionNavigation::ZoomToBand(const stSectionView& view, POINT a, POINT b)
{
    panX += ((a.x + b.x) / 2 - view.CentreX()) / view.pixelsPerMetre;
    panY -= ((a.y + b.y) / 2 - view.CentreY()) / (view.pixelsPerMetre * view.exaggeration);
    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    if (dx + dy <= ZOOM_CLICK_PIXELS)
        zoom *= SECTION_ZOOM_STEP;
    else
        zoom *= std::min(static_cast<double>(view.Width()) / (dx + 1), static_cast<double>(view.Height()) / (dy + 1));
    zoom = std::clamp(zoom, SECTION_ZOOM_MIN, SECTION_ZOOM_MAX);
}

bool stSectionNavigation::PanByKey(const stSectionView& view, UINT vk)
{
    const double step = KEY_PAN_SHARE * view.Height() * view.MetresPerPixel();
    switch (vk) {
    case VK_UP: panY += step / view.exaggeration; return true;
    case VK_DOWN: panY -= step / view.exaggeration; return true;
    case VK_RIGHT: panX += step; return true;
    case VK_LEFT: panX -= step; return true;
    default: return false;
    }
}

// ---- Labels, grid edit, readout -----------------------------------------------------

double SectionLabelSpacing(double visible, double interval)
{
    if (!(interval >= SECTION_GRID_MIN) || !std::isfinite(visible)) return 0.0;
    for (int k : LABEL_STEPS) {
        const double spacing = interval * k;
        if (std::trunc(visible / spacing) < SECTION_LABEL_ROWS) return spacing;
    }
    return 0.0;
}

CString FormatGridInterval(double interval)
{
    CString text;
    text.Format("%.3f", interval);
    if (text.Find('.') >= 0) {
        text.TrimRight('0');
        text.TrimRight('.');
    }
    return text;
}

double StatedExaggeration(double typed, double lo, double hi)
{
    if (std::isnan(typed)) return 1.0;
    const double stated = RoundAsPrinted(std::clamp(typed, lo, hi), EXAGGERATION_DECIMALS);
    return std::clamp(stated, std::max(lo, EXAGGERATION_STATED_MIN), hi);
}

CString SectionReadoutText(const stSectionView& view, POINT p)
{
    double d, h;
    view.ToWorld(p.x, p.y, &d, &h);
    CString text;
    text.Format("D:%+7.3f H:%7.3f  ", NoNegativeZero(d, 3), NoNegativeZero(h, 3));
    return text;
}

CString SectionRubberReadoutText(const stSectionView& view, POINT down, POINT p)
{
    double d, h, d0, h0;
    view.ToWorld(p.x, p.y, &d, &h);
    view.ToWorld(down.x, down.y, &d0, &h0);
    const double run = std::fabs(d - d0), v = h - h0, r = std::hypot(run, v);
    const CString grade = GradeText(v, run);
    CString text;
    text.Format("D:%+7.3f H:%7.3f R:%.3fm P:%s%% V:%.3fm", NoNegativeZero(d, 3), NoNegativeZero(h, 3), r,
                grade.GetString(), NoNegativeZero(v, 3));
    return text;
}
