// SPLINE entities of the background drawing as polylines.

#include "dxf/DxfSpline.h"

#include <cmath>

// Turns SPLINE data into chords appended to the caller's vector, by de Boor evaluation where there
// are knots or by a cubic through the given points where there are none. Both routes take their
// samples per span and thinning threshold from this table, filter samples through AddThinned and
// return how many points they added, leaving earlier contents of the vector alone. Each limit
// belongs to the next step: density 40 gives 25 samples and 2 degrees.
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
    // Rows 0..p are used; the order limit of 11 in EvaluateDxfBSpline keeps p at 10 or less.
    double d[12][4];
    for (int r = 0; r <= p; ++r) {
        // Control points j-p to j shape span j, so j must stay within p..n-1.
        const int i = j - p + r;
        const double wi = w.empty() ? 1.0 : w[size_t(i)];
        d[r][0] = P[size_t(i)].x * wi, d[r][1] = P[size_t(i)].y * wi, d[r][2] = P[size_t(i)].z * wi, d[r][3] = wi;
    }
    for (int r = 1; r <= p; ++r) {
        // Runs downwards because d[q - 1] must still hold the previous round's value.
        for (int q = p; q >= r; --q) {
            const int i = j - p + q;
            const double den = t[size_t(i + p - r + 1)] - t[size_t(i)];
            // Repeated knots can make the denominator zero; the factor 0 then takes the previous
            // row unchanged.
            const double a = den == 0 ? 0 : (u - t[size_t(i)]) / den;
            for (int c = 0; c < 4; ++c) d[q][c] = (1 - a) * d[q - 1][c] + a * d[q][c];
        }
    }
    // Dividing by the blended weight returns to plain coordinates; a zero weight leaves them
    // undivided.
    const double h = d[p][3] == 0 ? 1 : d[p][3];
    return {d[p][0] / h, d[p][1] / h, d[p][2] / h};
}

// Appends p, or lets it replace the last point when the direction hardly turns.
void AddThinned(std::vector<stDxfPoint>& out, size_t first, const stDxfPoint& p, int thresholdTenths)
{
    // Counts this curve's points alone, so a curve already in the vector is never altered. The
    // curve's own first point is never replaced either.
    const size_t n = out.size() - first;
    if (n >= 2) {
        const stDxfPoint& a = out[out.size() - 2];
        const stDxfPoint& b = out.back();
        const double alpha = std::atan2(b.y - a.y, b.x - a.x) * 180 / PI;
        const double beta = std::atan2(p.y - b.y, p.x - b.x) * 180 / PI;
        double turn = std::fabs(alpha - beta);
        // Directions of 179 and -179 degrees differ by 358 here, which becomes the real turn of 2.
        if (turn > 180) turn = 360 - turn;
        // The turn is cut to whole tenths: with a threshold of 20, a turn of 2.05 degrees still
        // replaces the last point.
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
    // A cubic with 4 control points needs 8 knots: order 4, degree 3, domain knots[3] to knots[4].
    const int k = m - n;   // order
    if (n < 2 || k < 2 || k > 11) return -1;
    if (!weights.empty() && int(weights.size()) != n) return -1;
    for (int i = 1; i < m; ++i)
        if (knots[size_t(i)] < knots[size_t(i - 1)] || !std::isfinite(knots[size_t(i)])) return -1;
    const int p = k - 1;
    // Also refuses fewer control points than the order: n is then at most p, and sorted knots
    // cannot rise from p to n.
    if (!(knots[size_t(p)] < knots[size_t(n)])) return -1;
    const stSplineSampling s = DxfSplineSampling(density);
    const size_t first = out.size();
    out.push_back(DeBoor(p, p, knots[size_t(p)], control, weights, knots));
    // Remembers the last span of non-zero length, as the domain's end must be evaluated on a real
    // span.
    int lastSpan = p;
    for (int j = p; j < n; ++j) {
        const double t0 = knots[size_t(j)], t1 = knots[size_t(j + 1)];
        if (t0 == t1) continue;
        lastSpan = j;
        for (int i = 1; i < s.samplesPerSpan; ++i)
            AddThinned(out, first, DeBoor(p, j, t0 + (t1 - t0) * i / s.samplesPerSpan, control, weights, knots),
                       s.thinningTenths);
        // The end of the final span is left to the push after the loop, which bypasses thinning.
        if (j + 1 < n)
            AddThinned(out, first, DeBoor(p, j, t1, control, weights, knots), s.thinningTenths);
    }
    // The end of the domain is always kept.
    out.push_back(DeBoor(p, lastSpan, knots[size_t(n)], control, weights, knots));
    return int(out.size() - first);
}

namespace {

constexpr double SHORT_CHORD = 1e-4;

double PlaneDistance(const stDxfPoint& a, const stDxfPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

stDxfPoint Between(const stDxfPoint& a, const stDxfPoint& b, double t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0};
}

// Node derivatives (with respect to chord length) of one coordinate: the
// tridiagonal system of a C2 curve through the nodes, with the given end
// derivatives, solved by elimination.
std::vector<double> NodeDerivatives(const std::vector<double>& y, const std::vector<double>& h, double d0, double dn)
{
    const size_t m = y.size();
    std::vector<double> D(m, 0.0);
    D[0] = d0;
    D[m - 1] = dn;
    if (m < 3) return D;
    // Rows 1..m-2: h[k] D[k-1] + 2 (h[k-1] + h[k]) D[k] + h[k-1] D[k+1] = r[k].
    std::vector<double> c(m, 0.0), r(m, 0.0);
    // With all chords 1 long a row reads D[k-1] + 4 D[k] + D[k+1] = 3 (y[k+1] - y[k-1]). The
    // chords must not be zero, which the merging in EvaluateDxfFitSpline ensures.
    for (size_t k = 1; k + 1 < m; ++k) {
        double diag = 2 * (h[k - 1] + h[k]);
        double rhs = 3 * (h[k - 1] / h[k] * (y[k + 1] - y[k]) + h[k] / h[k - 1] * (y[k] - y[k - 1]));
        double upper = h[k - 1];
        if (k == 1) rhs -= h[k] * D[0];
        else {
            diag -= h[k] * c[k - 1];
            rhs -= h[k] * r[k - 1];
        }
        // The end derivative is known, so its term moves to the right-hand side, as D[0] does in
        // the first row.
        if (k + 2 == m) {
            rhs -= upper * D[m - 1];
            upper = 0;
        }
        c[k] = upper / diag;
        r[k] = rhs / diag;
    }
    // Back substitution from the last inner node; both end derivatives stay as given.
    for (size_t k = m - 2; k >= 1; --k) {
        D[k] = r[k] - (k + 2 < m ? c[k] * D[k + 1] : 0);
        if (k == 1) break;
    }
    return D;
}

}  // namespace

int EvaluateDxfFitSpline(const std::vector<stDxfPoint>& P, const stDxfPoint& startTangent,
                         const stDxfPoint& endTangent, int density, std::vector<stDxfPoint>& out)
{
    const size_t n = P.size();
    if (n < 2) return 0;
    const bool closed = P[n - 1].x == P[0].x && P[n - 1].y == P[0].y && P[n - 1].z == P[0].z;
    auto given = [&](const stDxfPoint& t) { return !closed && (t.x != 0 || t.y != 0 || t.z != 0); };
    double L = 0;
    for (size_t i = 1; i < n; ++i) L += PlaneDistance(P[i - 1], P[i]);
    // Half the mean chord length: a longer chord gets an extra node at its middle.
    const double Q = L / (2.0 * double(n - 1));

    // Nodes: the points, with extra nodes on long chords and beside very unequal ones.
    std::vector<stDxfPoint> nodes;
    bool leadIn = false;
    // A closed curve borrows a node from its last chord and, further down, P[1] after its end, so
    // the seam is shaped by neighbours on both sides.
    if (closed && n >= 3) {
        const double c = PlaneDistance(P[n - 2], P[n - 1]), h = PlaneDistance(P[0], P[1]);
        if (c > SHORT_CHORD && h > SHORT_CHORD && c / h > 4) nodes.push_back(Between(P[n - 1], P[n - 2], 1 + 2 * h / c));
        else nodes.push_back(c > Q ? Between(P[n - 2], P[n - 1], 0.5) : P[n - 2]);
        leadIn = true;
    }
    nodes.push_back(P[0]);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double u = PlaneDistance(P[i - 1], P[i]), v = PlaneDistance(P[i], P[i + 1]);
        const double r = u <= SHORT_CHORD || v <= SHORT_CHORD ? -1 : u / v;
        if (u > Q) nodes.push_back(Between(P[i - 1], P[i], 0.5));
        // For chords of 10 and 1 the extra node lies 2 before P[i]. The fraction stays below 0.5,
        // so it follows the midpoint and the nodes keep their order along the chord.
        if (r > 4) nodes.push_back(Between(P[i], P[i - 1], 2 * v / u));
        if (u > SHORT_CHORD) nodes.push_back(P[i]);
        if (r > SHORT_CHORD && r < 0.25) nodes.push_back(Between(P[i], P[i + 1], 2 * u / v));
    }
    const double c = PlaneDistance(P[n - 2], P[n - 1]);
    if (c > SHORT_CHORD) {
        if (c > Q) nodes.push_back(Between(P[n - 2], P[n - 1], 0.5));
        nodes.push_back(P[n - 1]);
    }
    bool leadOut = false;
    if (closed && n >= 3 && PlaneDistance(P[1], nodes.back()) > SHORT_CHORD) {
        nodes.push_back(P[1]);
        leadOut = true;
    }
    for (stDxfPoint& p : nodes) p.z = 0;

    // One system over all nodes (linear in their number); chords too short are merged away.
    std::vector<stDxfPoint> kept;
    // Guarantees chords above SHORT_CHORD, by which the derivative and cubic formulas divide.
    for (const stDxfPoint& p : nodes)
        if (kept.empty() || PlaneDistance(kept.back(), p) > SHORT_CHORD) kept.push_back(p);
    const size_t m = kept.size();
    const size_t firstOut = out.size();
    if (m < 2) return 0;
    std::vector<double> h(m - 1), xs(m), ys(m);
    for (size_t k = 0; k < m; ++k) xs[k] = kept[k].x, ys[k] = kept[k].y;
    for (size_t k = 0; k + 1 < m; ++k) h[k] = PlaneDistance(kept[k], kept[k + 1]);
    std::vector<double> Dx(m, 0.0), Dy(m, 0.0);
    // With fewer than four nodes the derivatives stay 0, which makes each span its straight chord
    // and leaves given tangents unused.
    if (m >= 4) {
        auto endSlope = [&](bool start, const stDxfPoint& tangent, const std::vector<double>& y, bool isX) {
            if (given(tangent)) {
                // Derivatives are per unit of chord length, so the tangent is normalised in plan:
                // (3, 4) gives 0.6 and 0.8.
                const double len = std::hypot(tangent.x, tangent.y);
                return len > 0 ? (isX ? tangent.x : tangent.y) / len : 0.0;
            }
            return start ? (y[1] - y[0]) / (2 * h[0]) : (y[m - 1] - y[m - 2]) / (2 * h[m - 2]);
        };
        Dx = NodeDerivatives(xs, h, endSlope(true, startTangent, xs, true), endSlope(false, endTangent, xs, true));
        Dy = NodeDerivatives(ys, h, endSlope(true, startTangent, ys, false), endSlope(false, endTangent, ys, false));
    }
    const stSplineSampling s = DxfSplineSampling(density);
    // The borrowed spans influence the derivatives but are not drawn.
    const size_t firstSeg = leadIn ? 1 : 0;
    const size_t endSeg = m - 1 - (leadOut ? 1 : 0);
    for (size_t k = firstSeg; k < endSeg; ++k) {
        const double hk = h[k];
        auto coord = [&](const std::vector<double>& y, const std::vector<double>& D, double t) {
            // Cubic coefficients that meet both node values and both node derivatives at t = 0 and
            // t = hk.
            const double c2 = 3 * (y[k + 1] - y[k]) / (hk * hk) - (2 * D[k] + D[k + 1]) / hk;
            const double c3 = (2 * (y[k] - y[k + 1]) / hk + D[k] + D[k + 1]) / (hk * hk);
            return y[k] + D[k] * t + c2 * t * t + c3 * t * t * t;
        };
        // Later spans start at 1 because their sample 0 is the end of the span before.
        for (int i = k == firstSeg ? 0 : 1; i <= s.samplesPerSpan; ++i) {
            const double t = i * hk / s.samplesPerSpan;
            const stDxfPoint p{coord(xs, Dx, t), coord(ys, Dy, t), 0};
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            AddThinned(out, firstOut, p, s.thinningTenths);
        }
    }
    return int(out.size() - firstOut);
}
