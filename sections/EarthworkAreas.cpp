#include "sections/EarthworkAreas.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ROUND_HALF = 0.500000001;
constexpr double PARALLEL_DET = 1e-6;
constexpr double PARAM_SLACK = 0.001;
constexpr double CENTRE_TOL = 0.001;

struct Crossing {
    double offset, height;
    int32_t plan;     // plan segment i: points i -> i + 1
    int32_t ground;   // ground segment j: points j -> j + 1
};

// The offsets a crossing on the segment from a to b can have: its offset range
// widened by twice the parameter slack and a rounding margin, so that a pair of
// segments whose ranges do not meet surely has no crossing.
struct OffsetReach {
    double lo, hi;
};
OffsetReach Reach(double a, double b)
{
    const double m = 2.0 * PARAM_SLACK * std::fabs(b - a) + 1e-9 * (1.0 + std::fabs(a) + std::fabs(b));
    return {std::fmin(a, b) - m, std::fmax(a, b) + m};
}

// Crossings of the plan line with the ground line, plan segments outer, in the
// order found; false past the limit. Ground segments whose offsets lie apart
// from a plan segment's are passed over: those before the first whose reach
// (running maximum) gets to it and those from the first whose reach (minimum
// from there on) starts past it, in the line's own direction (offsets negated
// for a line running to smaller offsets); any others one by one.
bool FindCrossings(const std::vector<stOffsetHeight>& P, const std::vector<stOffsetHeight>& G,
                   std::vector<Crossing>* out)
{
    out->clear();
    if (G.size() < 2) return true;
    const bool flip = G.back().offset < G.front().offset;
    auto reach = [flip](double a, double b) {
        const OffsetReach r = Reach(a, b);
        return flip ? OffsetReach{-r.hi, -r.lo} : r;
    };
    const size_t segments = G.size() - 1;
    thread_local std::vector<OffsetReach> ground;
    thread_local std::vector<double> reachedMax, startMin;
    ground.resize(segments);
    reachedMax.resize(segments);
    startMin.resize(segments);
    for (size_t j = 0; j < segments; ++j) {
        ground[j] = reach(G[j].offset, G[j + 1].offset);
        reachedMax[j] = j == 0 ? ground[j].hi : std::fmax(reachedMax[j - 1], ground[j].hi);
    }
    for (size_t j = segments; j-- > 0;) startMin[j] = j + 1 == segments ? ground[j].lo : std::fmin(startMin[j + 1], ground[j].lo);

    for (size_t i = 0; i + 1 < P.size(); ++i) {
        const double px = P[i + 1].offset - P[i].offset, py = P[i + 1].height - P[i].height;
        const OffsetReach plan = reach(P[i].offset, P[i + 1].offset);
        const size_t from = static_cast<size_t>(
            std::lower_bound(reachedMax.begin(), reachedMax.end(), plan.lo) - reachedMax.begin());
        const size_t to = static_cast<size_t>(
            std::upper_bound(startMin.begin(), startMin.end(), plan.hi) - startMin.begin());
        for (size_t j = from; j < to; ++j) {
            if (ground[j].hi < plan.lo || ground[j].lo > plan.hi) continue;
            const double gx = G[j + 1].offset - G[j].offset, gy = G[j + 1].height - G[j].height;
            const double det = px * gy - py * gx;
            if (std::fabs(det) < PARALLEL_DET) continue;
            const double wx = G[j].offset - P[i].offset, wy = G[j].height - P[i].height;
            const double t = (wx * gy - wy * gx) / det;
            const double u = (wx * py - wy * px) / det;
            if (t < -PARAM_SLACK || t > 1.0 + PARAM_SLACK || u < -PARAM_SLACK || u > 1.0 + PARAM_SLACK) continue;
            if (static_cast<int32_t>(out->size()) >= EARTHWORK_CROSSING_LIMIT) return false;
            out->push_back({P[i].offset + t * px, P[i].height + t * py, static_cast<int32_t>(i),
                            static_cast<int32_t>(j)});
        }
    }
    return true;
}

// Adds a closed polygon's area to the side's cut or fill sum.
bool AddRegion(std::vector<double>& x, std::vector<double>& y, bool left, const stEarthworkRounding& r,
               double* cut, double* fill)
{
    x.push_back(x[1]);
    y.push_back(y[1]);
    const int32_t n = static_cast<int32_t>(x.size()) - 1;
    if (n > EARTHWORK_CROSSING_LIMIT) return false;
    if (n < 4) return true;
    double signedArea = 0.0;
    int notPositive = 1;
    double a = CalcPolygonArea(x.data(), y.data(), n, &signedArea, &notPositive);
    a = a < r.areaTolerance ? 0.0 : RoundedTo(a, r.areaDecimals);
    const bool positive = notPositive == 0;
    if (left == positive) *cut += a;
    else *fill += a;
    return true;
}

bool SideAreas(const std::vector<stOffsetHeight>& G, const std::vector<stOffsetHeight>& P, bool left,
               const stEarthworkRounding& r, double* cut, double* fill)
{
    *cut = *fill = 0.0;
    if (G.size() > static_cast<size_t>(EARTHWORK_LINE_LIMIT) || P.size() > static_cast<size_t>(EARTHWORK_LINE_LIMIT))
        return false;
    std::vector<Crossing> c;
    if (!FindCrossings(P, G, &c)) return false;
    if (c.empty() || G.empty() || P.empty()) return true;
    std::vector<double> x{0.0}, y{0.0};   // element 0 unused
    auto add = [&](double ox, double oy) {
        x.push_back(ox);
        y.push_back(oy);
    };
    auto reset = [&]() {
        x.assign(1, 0.0);
        y.assign(1, 0.0);
    };
    if (std::fabs(P[0].offset) < CENTRE_TOL && std::fabs(P[0].height - G[0].height) > CENTRE_TOL) {
        add(P[0].offset, P[0].height);
        for (int32_t i = 1; i <= c[0].plan; ++i) add(P[i].offset, P[i].height);
        add(c[0].offset, c[0].height);
        for (int32_t j = c[0].ground; j >= 1; --j) add(G[j].offset, G[j].height);
        add(G[0].offset, G[0].height);
        if (!AddRegion(x, y, left, r, cut, fill)) return false;
    }
    for (size_t k = 1; k < c.size(); ++k) {
        reset();
        add(c[k - 1].offset, c[k - 1].height);
        for (int32_t i = c[k - 1].plan + 1; i <= c[k].plan; ++i) add(P[i].offset, P[i].height);
        add(c[k].offset, c[k].height);
        for (int32_t j = c[k].ground; j > c[k - 1].ground; --j) add(G[j].offset, G[j].height);
        if (!AddRegion(x, y, left, r, cut, fill)) return false;
    }
    return true;
}

}   // namespace

double RoundToDecimals(double value, int decimals, double* rounded)
{
    const double f = std::pow(10.0, decimals);
    const double scaled = std::fabs(value) * f + ROUND_HALF;
    const double whole = std::trunc(scaled);
    *rounded = std::copysign(whole / f, value);
    if (whole == 0.0) *rounded = 0.0;
    return scaled - whole;
}

double CalcPolygonArea(const double* x, const double* y, int32_t n, double* area, int* notPositive)
{
    double s = 0.0;
    for (int32_t k = 2; k <= n; ++k) s += (x[k] - x[k - 1]) * (y[k] + y[k - 1]) / 2.0;
    *area = s;
    if (s > 0.0) *notPositive = 0;
    return std::fabs(s);
}

bool CalcCutFillAreas(const std::vector<stOffsetHeight>& groundLeft, const std::vector<stOffsetHeight>& groundRight,
                      const std::vector<stOffsetHeight>& planLeft, const std::vector<stOffsetHeight>& planRight,
                      const stEarthworkRounding& rounding, stCutFillAreas* out)
{
    *out = stCutFillAreas{};
    return SideAreas(groundLeft, planLeft, true, rounding, &out->leftCut, &out->leftFill) &&
           SideAreas(groundRight, planRight, false, rounding, &out->rightCut, &out->rightFill);
}

void CalcAverageEndStation(const stEarthworkStation& p, stEarthworkStation* s, const stEarthworkRounding& r)
{
    const double distance = RoundedTo(s->distance, r.distanceDecimals);
    s->MCA = RoundedTo((p.CA + s->CA) / 2.0, r.meanDecimals);
    s->CV = RoundedTo(distance * s->MCA, r.volumeDecimals);
    s->MBA = RoundedTo((p.BA + s->BA) / 2.0, r.meanDecimals);
    s->BV = RoundedTo(distance * s->MBA, r.volumeDecimals);
}

void AddEarthworkStation(const stEarthworkStation& s, const stEarthworkRounding& r, stEarthworkTotals* t)
{
    t->cutVolume += s.CV;
    t->fillVolume += s.BV;
    t->reusedVolume = RoundedTo(r.reuseFactor * t->cutVolume, r.volumeDecimals);
    // Both are sums of volumes at the volume decimals: their difference is one too
    // but for the rounding of the sums, which would turn a balance of 0 into a
    // deficit of -0.000.
    t->balance = RoundedTo(t->reusedVolume - t->fillVolume, r.volumeDecimals);
}

stEarthworkTotals CalcAverageEndVolumes(std::vector<stEarthworkStation>* stations, const stEarthworkRounding& r)
{
    stEarthworkTotals t;
    for (size_t j = 0; j < stations->size(); ++j) {
        stEarthworkStation& s = (*stations)[j];
        s.MCA = s.CV = s.MBA = s.BV = 0.0;
        if (j > 0) CalcAverageEndStation((*stations)[j - 1], &s, r);
        AddEarthworkStation(s, r, &t);
    }
    return t;
}
