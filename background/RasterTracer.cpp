// The corner transform: the affine form of a parallelogram, and otherwise the
// projective mapping of the image placement (one homography core for both).

#include "background/RasterTracer.h"

#include <algorithm>
#include <cmath>

RasterTracer g_RasterTracer;

namespace {

// Relative area below which four corners count as lying in a line.
constexpr double DEGENERATE_AREA = 1e-12;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

bool RasterTracer::SetCorners(double nwFirst, double nwSecond, double neFirst, double neSecond, double swFirst,
                              double swSecond, double seFirst, double seSecond)
{
    stBackImage& r = m_rec;
    r = stBackImage{};
    r.cornerNW[0] = nwFirst, r.cornerNW[1] = nwSecond;
    r.cornerNE[0] = neFirst, r.cornerNE[1] = neSecond;
    r.cornerSW[0] = swFirst, r.cornerSW[1] = swSecond;
    r.cornerSE[0] = seFirst, r.cornerSE[1] = seSecond;
    r.sideTop = std::hypot(neFirst - nwFirst, neSecond - nwSecond);
    r.sideBottom = std::hypot(seFirst - swFirst, seSecond - swSecond);
    r.sideLeft = std::hypot(swFirst - nwFirst, swSecond - nwSecond);
    r.sideRight = std::hypot(seFirst - neFirst, seSecond - neSecond);
    // Both triangles of the quadrilateral must have an area, or no side may be divided by.
    const double scale = std::max({r.sideTop, r.sideBottom, r.sideLeft, r.sideRight});
    const double a1 = Cross(seFirst - swFirst, seSecond - swSecond, nwFirst - swFirst, nwSecond - swSecond);
    const double a2 = Cross(nwFirst - neFirst, nwSecond - neSecond, seFirst - neFirst, seSecond - neSecond);
    m_usable = scale > 0 && std::fabs(a1) > DEGENERATE_AREA * scale * scale &&
               std::fabs(a2) > DEGENERATE_AREA * scale * scale && r.sideTop > 0 && r.sideBottom > 0 &&
               r.sideLeft > 0 && r.sideRight > 0;
    if (!m_usable) return false;
    r.placeState = BACK_IMAGE_PLACED;
    PrepareImageMapping(&r);
    return true;
}

void RasterTracer::MapToGround(double u, double v, double* first, double* second) const
{
    const stBackImage& r = m_rec;
    if (m_usable && Projective()) {
        ImageUVToWorld(r, u, v, first, second);
        return;
    }
    *first = r.cornerSW[0];
    *second = r.cornerSW[1];
    if (!m_usable) return;
    *first += u * (r.cornerSE[0] - r.cornerSW[0]) + v * (r.cornerNW[0] - r.cornerSW[0]);
    *second += u * (r.cornerSE[1] - r.cornerSW[1]) + v * (r.cornerNW[1] - r.cornerSW[1]);
}

void RasterTracer::MapFromGround(double first, double second, double* u, double* v) const
{
    *u = *v = 0;
    if (!m_usable) return;
    double ou = 0, ov = 0;
    WorldToImageUV(m_rec, first, second, &ou, &ov);
    // The affine inverse divides by sums of side distances; they vanish only for a
    // shape that is not a parallelogram though its opposite sides are equally long.
    if (std::isfinite(ou) && std::isfinite(ov)) *u = ou, *v = ov;
}
