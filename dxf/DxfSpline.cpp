// SPLINE entities of the background drawing as polylines.

#include "dxf/DxfSpline.h"

#include <cmath>

stSplineSampling DxfSplineSampling(int d)
{
    if (d < 20) return {6, 80};
    if (d < 40) return {13, 40};
    if (d < 60) return {25, 20};
    if (d < 80) return {50, 10};
    if (d < 100) return {100, 5};
    return {200, 1};
}

namespace {

constexpr double PI = 3.14159265358979323846;

// de Boor's algorithm in homogeneous coordinates on span j (t[j] <= u <= t[j+1]).
stDxfPoint DeBoor(int p, int j, double u, const std::vector<stDxfPoint>& P, const std::vector<double>& w,
                  const std::vector<double>& t)
{
    double d[12][4];
    for (int r = 0; r <= p; ++r) {
        const int i = j - p + r;
        const double wi = w.empty() ? 1.0 : w[size_t(i)];
        d[r][0] = P[size_t(i)].x * wi, d[r][1] = P[size_t(i)].y * wi, d[r][2] = P[size_t(i)].z * wi, d[r][3] = wi;
    }
    for (int r = 1; r <= p; ++r) {
        for (int q = p; q >= r; --q) {
            const int i = j - p + q;
            const double den = t[size_t(i + p - r + 1)] - t[size_t(i)];
            const double a = den == 0 ? 0 : (u - t[size_t(i)]) / den;
            for (int c = 0; c < 4; ++c) d[q][c] = (1 - a) * d[q - 1][c] + a * d[q][c];
        }
    }
    const double h = d[p][3] == 0 ? 1 : d[p][3];
    return {d[p][0] / h, d[p][1] / h, d[p][2] / h};
}

// Appends p, or lets it replace the last point when the direction hardly turns.
void AddThinned(std::vector<stDxfPoint>& out, size_t first, const stDxfPoint& p, int thresholdTenths)
{
    const size_t n = out.size() - first;
    if (n >= 2) {
        const stDxfPoint& a = out[out.size() - 2];
        const stDxfPoint& b = out.back();
        const double alpha = std::atan2(b.y - a.y, b.x - a.x) * 180 / PI;
        const double beta = std::atan2(p.y - b.y, p.x - b.x) * 180 / PI;
        double turn = std::fabs(alpha - beta);
        if (turn > 180) turn = 360 - turn;
        if (int(turn * 10) <= thresholdTenths) {
            out.back() = p;
            return;
        }
    }
    out.push_back(p);
}

}  // namespace

int EvaluateDxfBSpline(const std::vector<stDxfPoint>& control, const std::vector<double>& weights,
                       const std::vector<double>& knots, int density, std::vector<stDxfPoint>& out)
{
    const int n = int(control.size());
    const int m = int(knots.size());
    const int k = m - n;   // order
    if (n < 2 || k < 2 || k > 11) return -1;
    if (!weights.empty() && int(weights.size()) != n) return -1;
    for (int i = 1; i < m; ++i)
        if (knots[size_t(i)] < knots[size_t(i - 1)] || !std::isfinite(knots[size_t(i)])) return -1;
    const int p = k - 1;
    if (!(knots[size_t(p)] < knots[size_t(n)])) return -1;
    const stSplineSampling s = DxfSplineSampling(density);
    const size_t first = out.size();
    out.push_back(DeBoor(p, p, knots[size_t(p)], control, weights, knots));
    int lastSpan = p;
    for (int j = p; j < n; ++j) {
        const double t0 = knots[size_t(j)], t1 = knots[size_t(j + 1)];
        if (t0 == t1) continue;
        lastSpan = j;
        for (int i = 1; i < s.samplesPerSpan; ++i)
            AddThinned(out, first, DeBoor(p, j, t0 + (t1 - t0) * i / s.samplesPerSpan, control, weights, knots),
                       s.thinningTenths);
        if (j + 1 < n)
            AddThinned(out, first, DeBoor(p, j, t1, control, weights, knots), s.thinningTenths);
    }
    // The end of the domain is always kept.
    out.push_back(DeBoor(p, lastSpan, knots[size_t(n)], control, weights, knots));
    return int(out.size() - first);
}
