// Mapping between ground positions and fractions of a placed image: the corner
// (parallelogram) mapping, the projective mapping of a general quadrilateral with
// its guards near the vanishing line, and the bilinear mapping of the control
// quadrilateral that the fits use.
//
// Coefficients inside the record (mapCoeffs):
//   [0..8]   ground -> (u, v) homography, scaled so that w > 0 inside the image
//   [9..17]  (u, v) -> ground homography, scaled so that w > 0 inside the image
//   [18..20] the vanishing line a x + b y + c = 0 of [0..8], (a, b) a unit vector,
//            positive inside the image

#include "BackImage.h"
#include "Homography.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double SIDE_RATIO_TOL = 1e-8;
constexpr double PARALLEL_DOT_TOL = 1e-12;
constexpr double TRAPEZOID_MIN_W = 1e-8;    // guard of a denominator that would be negative
constexpr double REFLECT_FACTOR = 1.000001;  // how far a point beyond the vanishing line is brought back
constexpr double INVERSE_MIN_W = 1e-6;
constexpr int COEFF_FORWARD = 0;
constexpr int COEFF_INVERSE = 9;
constexpr int COEFF_LINE = 18;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Unit directions of a-b and c-d point the same way.
bool SidesParallel(const double* a, const double* b, const double* c, const double* d)
{
    const double ux = b[0] - a[0], uy = b[1] - a[1], vx = d[0] - c[0], vy = d[1] - c[1];
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu == 0 || lv == 0) return true;
    return std::fabs((ux * vx + uy * vy) / (lu * lv) - 1.0) <= PARALLEL_DOT_TOL;
}

void ScaleToPositive(double* h, double x, double y)
{
    if (HomographyW(h, x, y) < 0)
        for (int i = 0; i < 9; ++i) h[i] = -h[i];
}

bool IsProjective(const stBackImage& r) { return r.mapKind >= 1 && r.mapKind <= 4; }

} // namespace

// ---- Preparing ----------------------------------------------------------------------------

void PrepareImageMapping(stBackImage* rec)
{
    rec->mapKind = 0;
    rec->mapVariant = 1;
    std::memset(rec->mapCoeffs, 0, sizeof(rec->mapCoeffs));
    rec->mapCoeffs[COEFF_FORWARD + 0] = rec->mapCoeffs[COEFF_FORWARD + 4] = rec->mapCoeffs[COEFF_FORWARD + 8] = 1;
    rec->mapCoeffs[COEFF_INVERSE + 0] = rec->mapCoeffs[COEFF_INVERSE + 4] = rec->mapCoeffs[COEFF_INVERSE + 8] = 1;
    if (rec->placeState == BACK_IMAGE_UNPLACED) return;
    rec->placeState = BACK_IMAGE_PLACED;
    const bool sidesDiffer = (rec->sideTop != 0 && std::fabs(1.0 - rec->sideBottom / rec->sideTop) > SIDE_RATIO_TOL) ||
                             (rec->sideRight != 0 && std::fabs(1.0 - rec->sideLeft / rec->sideRight) > SIDE_RATIO_TOL);
    if (!sidesDiffer) return;
    const bool topBottomParallel = SidesParallel(rec->cornerNW, rec->cornerNE, rec->cornerSW, rec->cornerSE);
    const bool leftRightParallel = SidesParallel(rec->cornerNW, rec->cornerSW, rec->cornerNE, rec->cornerSE);
    if (topBottomParallel && leftRightParallel) return;

    const double ground[4][2] = {{rec->cornerNW[0], rec->cornerNW[1]}, {rec->cornerNE[0], rec->cornerNE[1]},
                                 {rec->cornerSW[0], rec->cornerSW[1]}, {rec->cornerSE[0], rec->cornerSE[1]}};
    const double unit[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    double* fwd = rec->mapCoeffs + COEFF_FORWARD;
    double* inv = rec->mapCoeffs + COEFF_INVERSE;
    if (!SolveHomography(ground, unit, fwd) || !SolveHomography(unit, ground, inv)) {
        std::memset(rec->mapCoeffs, 0, sizeof(rec->mapCoeffs));
        fwd[0] = fwd[4] = fwd[8] = inv[0] = inv[4] = inv[8] = 1;
        return;   // degenerate corners: the corner mapping stays
    }
    const double cx = (ground[0][0] + ground[1][0] + ground[2][0] + ground[3][0]) / 4;
    const double cy = (ground[0][1] + ground[1][1] + ground[2][1] + ground[3][1]) / 4;
    ScaleToPositive(fwd, cx, cy);
    ScaleToPositive(inv, 0.5, 0.5);
    const double n = std::hypot(fwd[6], fwd[7]);
    double* line = rec->mapCoeffs + COEFF_LINE;
    if (n > 0) {
        line[0] = fwd[6] / n; line[1] = fwd[7] / n; line[2] = fwd[8] / n;
    }
    // The kind tells which side of each pair is the shorter and the sense of the corners.
    const double orient = Cross(ground[1][0] - ground[0][0], ground[1][1] - ground[0][1],
                                ground[2][0] - ground[0][0], ground[2][1] - ground[0][1]);
    rec->mapKind = 1 + (rec->sideTop <= rec->sideBottom ? 0 : 1) + (orient <= 0 ? 0 : 2);
    rec->mapVariant = (topBottomParallel || leftRightParallel) ? 1 : 0;
    rec->placeState = BACK_IMAGE_PROJECTIVE;
}

// ---- Ground to image ----------------------------------------------------------------------

void WorldToImageUV(const stBackImage& rec, double x, double y, double* u, double* v)
{
    if (!IsProjective(rec)) {
        const double *nw = rec.cornerNW, *ne = rec.cornerNE, *sw = rec.cornerSW, *se = rec.cornerSE;
        const double dL = Cross(nw[0] - x, nw[1] - y, sw[0] - x, sw[1] - y);
        const double dR = Cross(se[0] - x, se[1] - y, ne[0] - x, ne[1] - y);
        const double dB = Cross(sw[0] - x, sw[1] - y, se[0] - x, se[1] - y);
        const double dT = Cross(ne[0] - x, ne[1] - y, nw[0] - x, nw[1] - y);
        *u = dL / (dL + dR);
        *v = dB / (dB + dT);
        return;
    }
    const double* h = rec.mapCoeffs + COEFF_FORWARD;
    double w = HomographyW(h, x, y);
    if (rec.mapVariant == 1) {
        if (w < 0) w = TRAPEZOID_MIN_W;
    } else if (w <= 0) {
        // Reflected across the vanishing line to just inside it.
        const double* line = rec.mapCoeffs + COEFF_LINE;
        const double d = line[0] * x + line[1] * y + line[2];
        x -= (1.0 + REFLECT_FACTOR) * d * line[0];
        y -= (1.0 + REFLECT_FACTOR) * d * line[1];
        w = HomographyW(h, x, y);
        if (w <= 0) w = TRAPEZOID_MIN_W;
    }
    *u = (h[0] * x + h[1] * y + h[2]) / w;
    *v = (h[3] * x + h[4] * y + h[5]) / w;
}

// ---- Image to ground ----------------------------------------------------------------------

void ImageUVToWorld(const stBackImage& rec, double u, double v, double* x, double* y)
{
    if (IsProjective(rec)) {
        const double* h = rec.mapCoeffs + COEFF_INVERSE;
        double w = HomographyW(h, u, v);
        if (w <= 0) w = INVERSE_MIN_W;
        *x = (h[0] * u + h[1] * v + h[2]) / w;
        *y = (h[3] * u + h[4] * v + h[5]) / w;
        return;
    }
    // Fractions of the control quadrilateral: point 1 at (0, 1), 2 at (1, 1), 3 at (0, 0), 4 at (1, 0).
    const double(*g)[2] = rec.groundCtl;
    const double lx = g[2][0] + v * (g[0][0] - g[2][0]), ly = g[2][1] + v * (g[0][1] - g[2][1]);
    const double rx = g[3][0] + v * (g[1][0] - g[3][0]), ry = g[3][1] + v * (g[1][1] - g[3][1]);
    const double tx = g[0][0] + u * (g[1][0] - g[0][0]), ty = g[0][1] + u * (g[1][1] - g[0][1]);
    const double bx = g[2][0] + u * (g[3][0] - g[2][0]), by = g[2][1] + u * (g[3][1] - g[2][1]);
    const double det = Cross(rx - lx, ry - ly, tx - bx, ty - by);
    if (det == 0) return;
    const double t = Cross(bx - lx, by - ly, tx - bx, ty - by) / det;
    *x = lx + t * (rx - lx);
    *y = ly + t * (ry - ly);
}

void MainImageUVToWorld(double u, double v, double* x, double* y)
{
    ImageUVToWorld(g_MainImage, u, v, x, y);
}
