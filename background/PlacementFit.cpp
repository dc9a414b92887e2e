// Fits of the main image's corners to its control points: a parallelogram
// from three points, the least-squares similarity from four, and the
// projective fit from four points in order.

#include "PlacementFit.h"

#include "Homography.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double COINCIDENT = 1e-16;
constexpr double IN_LINE = 1e-16;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Below this share of the coordinates' size two control points are one point
// (survey coordinates of 4e6 metres keep some 1e-9 m).
constexpr double ONE_PLACE_SHARE = 1e-12;
// Below this sine two sides from one control point lie in a line.
constexpr double SIDES_IN_LINE_SINE = 1e-12;

// Sides u and v from point a span a parallelogram: neither has no length at the
// size of a's coordinates, and they are not in one line.
bool SidesSpan(const double a[2], double ux, double uy, double vx, double vy)
{
    const double size = std::max({1.0, std::fabs(a[0]), std::fabs(a[1])});
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    return lu > ONE_PLACE_SHARE * size && lv > ONE_PLACE_SHARE * size &&
           std::fabs(Cross(ux, uy, vx, vy)) > SIDES_IN_LINE_SINE * lu * lv;
}

} // namespace

double* ImageCorner(stBackImage& r, int i)
{
    double* c[4] = {r.cornerNW, r.cornerNE, r.cornerSW, r.cornerSE};
    return c[i];
}

void SetSidesFromCorners(stBackImage& r)
{
    r.sideTop = std::hypot(r.cornerNE[0] - r.cornerNW[0], r.cornerNE[1] - r.cornerNW[1]);
    r.sideBottom = std::hypot(r.cornerSE[0] - r.cornerSW[0], r.cornerSE[1] - r.cornerSW[1]);
    r.sideLeft = std::hypot(r.cornerSW[0] - r.cornerNW[0], r.cornerSW[1] - r.cornerNW[1]);
    r.sideRight = std::hypot(r.cornerSE[0] - r.cornerNE[0], r.cornerSE[1] - r.cornerNE[1]);
}

// ---- Fits -----------------------------------------------------------------------------------

void ControlQuadUV(const double q[4][2], double px, double py, double* s, double* t)
{
    const double cx = (q[0][0] + q[1][0] + q[2][0] + q[3][0]) / 4, cy = (q[0][1] + q[1][1] + q[2][1] + q[3][1]) / 4;
    // Signed distance of (px, py) from line a-b, positive on the side of the centroid.
    auto dist = [&](int a, int b) {
        const double dx = q[b][0] - q[a][0], dy = q[b][1] - q[a][1];
        const double len = std::hypot(dx, dy);
        if (len == 0) return 0.0;
        const double sign = Cross(dx, dy, cx - q[a][0], cy - q[a][1]) < 0 ? -1.0 : 1.0;
        return sign * Cross(dx, dy, px - q[a][0], py - q[a][1]) / len;
    };
    const double left = dist(0, 2), right = dist(1, 3), top = dist(0, 1), bottom = dist(2, 3);
    *s = left / (left + right);
    *t = bottom / (top + bottom);
}

int FitImageSimilarityLsq()
{
    stBackImage& r = g_MainImage;
    double mx = 0, my = 0, mX = 0, mY = 0;
    for (int i = 0; i < 4; ++i) {
        mx += r.imageCtl[i][0] / 4; my += r.imageCtl[i][1] / 4;
        mX += r.groundCtl[i][0] / 4; mY += r.groundCtl[i][1] / 4;
    }
    double S = 0, G = 0, sa = 0, sb = 0, ma = 0, mb = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = r.imageCtl[i][0] - mx, y = r.imageCtl[i][1] - my;
        const double X = r.groundCtl[i][0] - mX, Y = r.groundCtl[i][1] - mY;
        S += x * x + y * y;
        G += X * X + Y * Y;
        sa += x * X + y * Y;
        sb += x * Y - y * X;
        ma += x * X - y * Y;   // the same sums for the image seen from the back
        mb += x * Y + y * X;
    }
    // All image points or all ground points in one place: no scale to fit.
    auto spread = [](double sum, double cx, double cy) {
        return std::sqrt(sum / 4) > ONE_PLACE_SHARE * std::max({1.0, std::fabs(cx), std::fabs(cy)});
    };
    if (r.width <= 0 || r.height <= 0 || !spread(S, mx, my) || !spread(G, mX, mY)) return -1;
    // A mirror image that matches better than any turn: the best turn would
    // shrink the image towards the points' centre and turn it half round.
    if (ma * ma + mb * mb > (sa * sa + sb * sb) * (1 + 1e-9)) return FIT_MIRRORED;
    const double a = sa / S, b = sb / S;
    // A similarity that explains none of the ground spread would shrink the image to a point.
    if (!((a * a + b * b) * S > ONE_PLACE_SHARE * ONE_PLACE_SHARE * G)) return -1;
    const double TX = mX - a * mx + b * my, TY = mY - b * mx - a * my;
    const double px[4][2] = {{0, double(r.height)}, {double(r.width), double(r.height)}, {0, 0}, {double(r.width), 0}};
    for (int i = 0; i < 4; ++i) {
        double* c = ImageCorner(r, i);
        c[0] = a * px[i][0] - b * px[i][1] + TX;
        c[1] = b * px[i][0] + a * px[i][1] + TY;
    }
    r.placeState = BACK_IMAGE_PLACED;
    return 0;
}

int FitImagePlacement()
{
    stBackImage& r = g_MainImage;
    if (r.ctlSet[3]) return FitImageSimilarityLsq();
    if (r.width <= 0 || r.height <= 0) return -1;
    double(*im)[2] = r.imageCtl;
    double(*gr)[2] = r.groundCtl;
    double im2[2] = {im[2][0], im[2][1]}, gr2[2] = {gr[2][0], gr[2][1]};
    if (!r.ctlSet[2]) {
        const double ratio = static_cast<double>(r.height) / r.width;
        const double dx = im[1][0] - im[0][0], dy = im[1][1] - im[0][1];
        const double DX = gr[1][0] - gr[0][0], DY = gr[1][1] - gr[0][1];
        im2[0] = im[0][0] + ratio * dy; im2[1] = im[0][1] - ratio * dx;
        gr2[0] = gr[0][0] + ratio * DY; gr2[1] = gr[0][1] - ratio * DX;
    }
    // Points at one place or in a line fix no placement: refused before anything changes.
    if (!SidesSpan(im[0], im[1][0] - im[0][0], im[1][1] - im[0][1], im2[0] - im[0][0], im2[1] - im[0][1]) ||
        !SidesSpan(gr[0], gr[1][0] - gr[0][0], gr[1][1] - gr[0][1], gr2[0] - gr[0][0], gr2[1] - gr[0][1]))
        return -1;
    r.mapKind = 0;
    std::memcpy(im[2], im2, sizeof(im2));
    std::memcpy(gr[2], gr2, sizeof(gr2));
    for (int k = 0; k < 2; ++k) {
        im[3][k] = im[2][k] + im[1][k] - im[0][k];
        gr[3][k] = gr[2][k] + gr[1][k] - gr[0][k];
    }
    r.ctlSet[2] = r.ctlSet[3] = 1;
    // The outer pixel edges, as the other fits place them.
    const double px[4][2] = {{0, double(r.height)}, {double(r.width), double(r.height)}, {0, 0}, {double(r.width), 0}};
    for (int i = 0; i < 4; ++i) {
        double s = 0, t = 0;
        ControlQuadUV(im, px[i][0], px[i][1], &s, &t);
        double* c = ImageCorner(r, i);
        MainImageUVToWorld(s, t, &c[0], &c[1]);
    }
    r.placeState = BACK_IMAGE_PLACED;
    return 0;
}

int OrderControlPoints()
{
    stBackImage& r = g_MainImage;
    struct Widest { double cosMin = 2, cosMax = -2; int i = 0, j = 1, k = 2; };
    auto scan = [](const double p[4][2], Widest* w) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) {
                    if (i == j || j == k || i == k) continue;
                    const double ax = p[j][0] - p[i][0], ay = p[j][1] - p[i][1];
                    const double bx = p[k][0] - p[i][0], by = p[k][1] - p[i][1];
                    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
                    if (la < COINCIDENT || lb < COINCIDENT) return false;
                    const double c = (ax * bx + ay * by) / (la * lb);
                    if (c < w->cosMin) { w->cosMin = c; w->i = i; w->j = j; w->k = k; }
                    w->cosMax = std::max(w->cosMax, c);
                }
        return true;
    };
    Widest g, m;
    if (!scan(r.groundCtl, &g) || !scan(r.imageCtl, &m)) return CTL_COINCIDENT;
    if (g.cosMin <= -1 + IN_LINE || g.cosMax >= 1 - IN_LINE) return CTL_GROUND_IN_LINE;
    if (m.cosMin <= -1 + IN_LINE || m.cosMax >= 1 - IN_LINE) return CTL_IMAGE_IN_LINE;
    const int i0 = g.i, j0 = g.j, k0 = g.k, o = 6 - i0 - j0 - k0;
    auto opposite = [&](const double p[4][2]) {
        const double dx = p[k0][0] - p[j0][0], dy = p[k0][1] - p[j0][1];
        const double a = Cross(dx, dy, p[i0][0] - p[j0][0], p[i0][1] - p[j0][1]);
        const double b = Cross(dx, dy, p[o][0] - p[j0][0], p[o][1] - p[j0][1]);
        return a * b < 0;
    };
    const bool groundOpposite = opposite(r.groundCtl), imageOpposite = opposite(r.imageCtl);
    if (groundOpposite != imageOpposite) return CTL_QUADS_DISAGREE;
    if (!groundOpposite) return CTL_KEPT;
    const int order[4] = {j0, i0, k0, o};
    double gr[4][2], im[4][2];
    for (int n = 0; n < 4; ++n)
        for (int c = 0; c < 2; ++c) { gr[n][c] = r.groundCtl[order[n]][c]; im[n][c] = r.imageCtl[order[n]][c]; }
    std::memcpy(r.groundCtl, gr, sizeof(gr));
    std::memcpy(r.imageCtl, im, sizeof(im));
    return CTL_RENUMBERED;
}

int FitImagePlacementProjective()
{
    const int order = OrderControlPoints();
    if (order < 0) return order;
    stBackImage& r = g_MainImage;
    if (r.width <= 0 || r.height <= 0) return CTL_COINCIDENT;
    double frac[4][2];
    double minCol = 1e300, maxCol = -1e300, minRow = 1e300, maxRow = -1e300;
    for (int i = 0; i < 4; ++i) {
        frac[i][0] = r.imageCtl[i][0] / r.width;
        frac[i][1] = r.imageCtl[i][1] / r.height;
        minCol = std::min(minCol, r.imageCtl[i][0]); maxCol = std::max(maxCol, r.imageCtl[i][0]);
        minRow = std::min(minRow, r.imageCtl[i][1]); maxRow = std::max(maxRow, r.imageCtl[i][1]);
    }
    if (minCol == maxCol || minRow == maxRow) return CTL_COINCIDENT;
    double h[9];
    if (!SolveHomography(frac, r.groundCtl, h)) return FIT_PARALLEL;
    // Every image corner must lie on the control points' side of the vanishing line.
    const double side = HomographyW(h, frac[0][0], frac[0][1]);
    const double unit[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    bool found = true;
    for (int i = 0; i < 4; ++i) {
        if (HomographyW(h, unit[i][0], unit[i][1]) * side <= 0) { found = false; continue; }
        double* c = ImageCorner(r, i);
        ApplyHomography(h, unit[i][0], unit[i][1], &c[0], &c[1]);
    }
    if (!found) {
        r.mapKind = 0;
        r.placeState = BACK_IMAGE_UNPLACED;
        return FIT_NO_CORNER;
    }
    r.placeState = BACK_IMAGE_PROJECTIVE;
    SetSidesFromCorners(r);
    return FIT_DONE;
}
