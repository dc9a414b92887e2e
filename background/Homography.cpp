// Four-pair homographies solved as an 8 x 8 linear system by Gaussian elimination
// with partial pivoting, and their inverses by the adjugate.

#include "Homography.h"

#include <cmath>
#include <utility>

namespace {
constexpr double SINGULAR_PIVOT = 1e-12;   // relative to the largest entry of the system
constexpr double IN_LINE_SINE = 1e-12;

// Some three of the four points lie in one line (or two coincide).
bool ThreeInLine(const double p[4][2])
{
    for (int i = 0; i < 4; ++i) {
        const double* a = p[(i + 1) % 4];
        const double* b = p[(i + 2) % 4];
        const double* c = p[(i + 3) % 4];
        const double ux = b[0] - a[0], uy = b[1] - a[1], vx = c[0] - a[0], vy = c[1] - a[1];
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu == 0 || lv == 0 || std::fabs(ux * vy - uy * vx) <= IN_LINE_SINE * lu * lv) return true;
    }
    return false;
}
}

bool SolveHomography(const double src[4][2], const double dst[4][2], double h[9])
{
    // Rows: x' (h6 x + h7 y + 1) = h0 x + h1 y + h2, and the same for y'. The
    // points are shifted to their centroids and scaled first, which keeps survey
    // coordinates of 1e5 metres from swamping the system.
    if (ThreeInLine(src) || ThreeInLine(dst)) return false;
    double sc[2] = {0, 0}, dc[2] = {0, 0};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) { sc[k] += src[i][k] / 4; dc[k] += dst[i][k] / 4; }
    double ss = 0, ds = 0;
    for (int i = 0; i < 4; ++i) {
        ss += std::hypot(src[i][0] - sc[0], src[i][1] - sc[1]) / 4;
        ds += std::hypot(dst[i][0] - dc[0], dst[i][1] - dc[1]) / 4;
    }
    if (!(ss > 0) || !(ds > 0)) return false;
    double a[8][9] = {};
    double largest = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = (src[i][0] - sc[0]) / ss, y = (src[i][1] - sc[1]) / ss;
        const double X = (dst[i][0] - dc[0]) / ds, Y = (dst[i][1] - dc[1]) / ds;
        double* r = a[2 * i];
        r[0] = x; r[1] = y; r[2] = 1; r[6] = -X * x; r[7] = -X * y; r[8] = X;
        r = a[2 * i + 1];
        r[3] = x; r[4] = y; r[5] = 1; r[6] = -Y * x; r[7] = -Y * y; r[8] = Y;
    }
    for (auto& row : a)
        for (int c = 0; c < 8; ++c) largest = std::fmax(largest, std::fabs(row[c]));
    for (int c = 0; c < 8; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 8; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (std::fabs(a[pivot][c]) <= SINGULAR_PIVOT * largest) return false;
        if (pivot != c) std::swap(a[pivot], a[c]);
        for (int r = 0; r < 8; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            if (f == 0) continue;
            for (int k = c; k < 9; ++k) a[r][k] -= f * a[c][k];
        }
    }
    double n[9];
    for (int c = 0; c < 8; ++c) n[c] = a[c][8] / a[c][c];
    n[8] = 1;
    // Undo the normalisation: h = D^-1 * n * S with S = scale-and-shift of src, D of dst.
    const double S[9] = {1 / ss, 0, -sc[0] / ss, 0, 1 / ss, -sc[1] / ss, 0, 0, 1};
    const double Dinv[9] = {ds, 0, dc[0], 0, ds, dc[1], 0, 0, 1};
    double t[9], r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            t[3 * i + j] = 0;
            for (int k = 0; k < 3; ++k) t[3 * i + j] += n[3 * i + k] * S[3 * k + j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[3 * i + j] = 0;
            for (int k = 0; k < 3; ++k) r[3 * i + j] += Dinv[3 * i + k] * t[3 * k + j];
        }
    if (r[8] == 0 || !std::isfinite(r[8])) return false;
    for (int i = 0; i < 9; ++i) h[i] = r[i] / r[8];
    return true;
}

bool InvertHomography(const double h[9], double inv[9])
{
    const double c[9] = {
        h[4] * h[8] - h[5] * h[7], h[2] * h[7] - h[1] * h[8], h[1] * h[5] - h[2] * h[4],
        h[5] * h[6] - h[3] * h[8], h[0] * h[8] - h[2] * h[6], h[2] * h[3] - h[0] * h[5],
        h[3] * h[7] - h[4] * h[6], h[1] * h[6] - h[0] * h[7], h[0] * h[4] - h[1] * h[3]};
    const double det = h[0] * c[0] + h[1] * c[3] + h[2] * c[6];
    if (det == 0 || !std::isfinite(det)) return false;
    const double scale = c[8] != 0 ? c[8] : det;
    for (int i = 0; i < 9; ++i) inv[i] = c[i] / scale;
    return true;
}

double HomographyW(const double h[9], double x, double y)
{
    return h[6] * x + h[7] * y + h[8];
}

bool ApplyHomography(const double h[9], double x, double y, double* ox, double* oy)
{
    const double w = HomographyW(h, x, y);
    if (w == 0) return false;
    *ox = (h[0] * x + h[1] * y + h[2]) / w;
    *oy = (h[3] * x + h[4] * y + h[5]) / w;
    return true;
}
