/*
 * Turns runs of traced points into smoothed curves by two methods that share one pair of output
 * buffers, so each evaluation through the global buffers overwrites the one before. For the
 * smoothing curve the caller first runs BuildSplineKnots with the run's n and closed flag, then an
 * Eval function that weighs four control points per sample with BSplineBasis. For the curve
 * through the points, AddPointControls turns the run into control points, SolveDerivatives finds
 * the slopes and CChunkOutput writes Hermite samples chunk by chunk. AllocSplineBuffers must have
 * succeeded before the wrappers on the global buffers are used.
 */
#include "contour/ContourSpline.h"

#include "app/DataStore.h"
#include "contour/ContourTrace.h"
#include "tin/WorkBlock.h"

#include <algorithm>
#include <cmath>

namespace {

CWorkBlock<double> s_outX, s_outY, s_sliceX, s_sliceY;
std::vector<int32_t> s_knots;

int64_t OutputLimit() { return SPLINE_OUTPUT_PER_CAPACITY * static_cast<int64_t>(g_RndCapacity); }

double Distance(const stSplinePoint& a, const stSplinePoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }
stSplinePoint Mid(const stSplinePoint& a, const stSplinePoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
// p + s (q - p)
stSplinePoint Along(const stSplinePoint& p, const stSplinePoint& q, double s)
{
    return {p.x + s * (q.x - p.x), p.y + s * (q.y - p.y)};
}

// Run points first..last by their index in the trace.
struct stRunView {
    const stSplinePoint* points;
    int32_t first;
    const stSplinePoint& operator[](int32_t i) const { return points[i - first]; }
};

// The point Q0 a closed run's curve starts from, ahead of its first point.
stSplinePoint StartAhead(const stRunView& p, int32_t first, int32_t last, double a)
{
    const double d = Distance(p[last - 1], p[last]), e = Distance(p[first], p[first + 1]);
    if (d > SPLINE_MIN_STEP && e > SPLINE_MIN_STEP && d / e > SPLINE_LONG_RATIO)
        return Along(p[last - 1], p[last], -2 * e / d);
    if (d > a) return Mid(p[last - 1], p[last]);
    return p[last - 1];
}

// Appends the control points of run point i.
void AddPointControls(const stRunView& p, int32_t i, int32_t first, int32_t last, double a,
                      std::vector<stSplinePoint>& out)
{
    if (i == first) {
        out.push_back(p[i]);
        return;
    }
    if (i == last) {
        const double h = Distance(p[last - 1], p[last]);
        if (h <= SPLINE_MIN_STEP) return;
        if (h > a) out.push_back(Mid(p[last - 1], p[last]));
        out.push_back(p[last]);
        return;
    }
    const double d = Distance(p[i - 1], p[i]), e = Distance(p[i], p[i + 1]);
    // The -1 marks a ratio that cannot be used because a segment is too short; it fails both ratio
    // tests below, so no extra point is added.
    const double f = (d > SPLINE_MIN_STEP && e > SPLINE_MIN_STEP) ? d / e : -1.0;
    if (d > a) out.push_back(Mid(p[i - 1], p[i]));
    // With d = 10 and e = 1 the extra point lies 0.2 of the way back, 2 before point i. As f is
    // above 4, the distance 2e is less than d / 2, so the point comes after any midpoint pushed
    // above and the control points stay in order along the run.
    if (f > SPLINE_LONG_RATIO) out.push_back(Along(p[i], p[i - 1], 2 * e / d));
    if (d > SPLINE_MIN_STEP) out.push_back(p[i]);
    // The mirror case: with d = 1 and e = 10 the point lies 2 beyond point i, ahead of the
    // midpoint that point i + 1 may add.
    if (f > SPLINE_MIN_STEP && f < SPLINE_SHORT_RATIO) out.push_back(Along(p[i], p[i + 1], 2 * d / e));
}

// Run points first..last as one array, point i at index i - first.
std::vector<stSplinePoint> RunPoints(const double* x, const double* y, int32_t first, int32_t last)
{
    std::vector<stSplinePoint> p;
    p.reserve(static_cast<size_t>(last - first) + 1);
    for (int32_t i = first; i <= last; ++i) p.push_back({x[i], y[i]});
    return p;
}

// Derivatives along the chord parameter at the control points of one coordinate:
// the ends fixed at half the slope of the first and last chord, the inner ones
// from the tridiagonal rows
//   (h[j-1]/3) m[j-1] + (2/3)(h[j-1] + h[j]) m[j] + (h[j]/3) m[j+1]
//       = (h[j]/h[j-1]) (v[j] - v[j-1]) + (h[j-1]/h[j]) (v[j+1] - v[j]).
void SolveDerivatives(const std::vector<double>& v, const std::vector<double>& h, std::vector<double>& m)
{
    const size_t k = v.size();
    m.assign(k, 0.0);
    m[0] = 0.5 * (v[1] - v[0]) / h[0];
    m[k - 1] = 0.5 * (v[k - 1] - v[k - 2]) / h[k - 2];
    if (k < 3) return;
    // Forward elimination over rows 1..k-2, then back substitution.
    const size_t rows = k - 2;
    std::vector<double> diag(rows), rhs(rows), upper(rows);
    for (size_t r = 0; r < rows; ++r) {
        const size_t j = r + 1;
        const double lower = h[j - 1] / 3;
        // For positive chords the diagonal is twice the sum of the two side terms, so elimination
        // meets no zero pivot and needs no row exchange. With chords 1 and 2 it is 2 against 1/3 +
        // 2/3.
        diag[r] = 2.0 / 3.0 * (h[j - 1] + h[j]);
        upper[r] = h[j] / 3;
        rhs[r] = h[j] / h[j - 1] * (v[j] - v[j - 1]) + h[j - 1] / h[j] * (v[j + 1] - v[j]);
        // m[0] and m[k - 1] are already known, so their terms move to the right side: here for the
        // first row, below for the last. Back substitution therefore uses no upper term in the
        // last row.
        if (r == 0) rhs[r] -= lower * m[0];
        else {
            const double w = lower / diag[r - 1];
            diag[r] -= w * upper[r - 1];
            rhs[r] -= w * rhs[r - 1];
        }
        if (r == rows - 1) rhs[r] -= upper[r] * m[k - 1];
    }
    for (size_t r = rows; r-- > 0;) {
        const double after = r + 1 < rows ? m[r + 2] : 0.0;
        m[r + 1] = (rhs[r] - (r + 1 < rows ? upper[r] * after : 0.0)) / diag[r];
    }
}

// Evaluates spans from..to of a chunk, samples 0..lastSample of each, into the
// output; false at the limit.
class CChunkOutput {
public:
    CChunkOutput(double* outX, double* outY, int64_t limit) : m_x(outX), m_y(outY), m_limit(limit) {}

    bool Spans(const std::vector<stSplinePoint>& c, size_t from, size_t to, int32_t m, int32_t lastSample)
    {
        const size_t k = c.size();
        std::vector<double> vx(k), vy(k), h(k - 1), mx, my;
        for (size_t j = 0; j < k; ++j) {
            vx[j] = c[j].x;
            vy[j] = c[j].y;
        }
        for (size_t j = 0; j + 1 < k; ++j) h[j] = Distance(c[j], c[j + 1]);
        SolveDerivatives(vx, h, mx);
        SolveDerivatives(vy, h, my);
        for (size_t j = from; j <= to && j + 1 < k; ++j) {
            for (int32_t s = 0; s <= lastSample; ++s) {
                const double r = s * h[j] / m;
                const double u = r / h[j], u2 = u * u, u3 = u2 * u;
                const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
                const double px = h00 * vx[j] + h10 * h[j] * mx[j] + h01 * vx[j + 1] + h11 * h[j] * mx[j + 1];
                const double py = h00 * vy[j] + h10 * h[j] * my[j] + h01 * vy[j + 1] + h11 * h[j] * my[j + 1];
                // A zero chord makes u 0/0; such samples are left out, so Count can be lower than
                // spans times samples.
                if (!std::isfinite(px) || !std::isfinite(py)) continue;
                if (m_count + 1 > m_limit) return false;
                ++m_count;
                m_x[m_count] = px;
                m_y[m_count] = py;
            }
        }
        return true;
    }
    int32_t Count() const { return static_cast<int32_t>(m_count); }

private:
    double* m_x;
    double* m_y;
    int64_t m_limit;
    // Also the index of the last sample written, as output starts at 1. It runs on across calls of
    // Spans, which is how the chunks join up in one array.
    int64_t m_count = 0;
};

} // namespace

double* g_SplineOutX = nullptr;
double* g_SplineOutY = nullptr;
double* g_SliceSplineInX = nullptr;
double* g_SliceSplineInY = nullptr;
const int32_t* g_SplineKnots = nullptr;

int32_t AllocSplineBuffers()
{
    FreeSplineBuffers();
    // Entry 0 stays unused, so the size must exceed the output limit; the extra 20 covers that and
    // keeps the blocks from being empty at capacity 0.
    const size_t n = static_cast<size_t>(SPLINE_OUTPUT_PER_CAPACITY) * static_cast<size_t>(std::max(g_RndCapacity, 0)) + 20;
    if (!s_outX.Allocate(n) || !s_outY.Allocate(n) || !s_sliceX.Allocate(n) || !s_sliceY.Allocate(n)) {
        FreeSplineBuffers();
        return -1;
    }
    g_SplineOutX = s_outX.Data();
    g_SplineOutY = s_outY.Data();
    g_SliceSplineInX = s_sliceX.Data();
    g_SliceSplineInY = s_sliceY.Data();
    return 0;
}

void FreeSplineBuffers()
{
    for (CWorkBlock<double>* b : {&s_outX, &s_outY, &s_sliceX, &s_sliceY}) b->Free();
    g_SplineOutX = g_SplineOutY = g_SliceSplineInX = g_SliceSplineInY = nullptr;
}

// ---- Sample counts of a run ------------------------------------------------------------------

namespace {

// trunc(length / spacing) as a count no greater than cap (0 for no spacing).
int64_t SampleCount(double length, double spacing, int64_t cap)
{
    // A spacing of 0 under a positive length divides to infinity and gives cap; 0/0 is not a
    // number, fails the test below and gives 0. Comparing as double before the cast avoids
    // converting a value that int64_t cannot hold.
    const double q = length / spacing;
    if (!(q >= 0.0)) return 0;
    return q >= static_cast<double>(cap) ? cap : static_cast<int64_t>(q);
}

} // namespace

double PolylineLength(const double* x, const double* y, int32_t u, int32_t v)
{
    double length = 0.0;
    for (int32_t i = u + 1; i <= v; ++i) length += std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
    return length;
}

int32_t ThroughPointsSamplesPerSpan(double length, double spacing, int32_t segments)
{
    return static_cast<int32_t>(std::clamp<int64_t>(SampleCount(length, spacing, INT32_MAX) / (segments - 1),
                                                    SPLINE_MIN_SAMPLES_PER_SPAN, SPLINE_MAX_SAMPLES_PER_SPAN));
}

int32_t SmoothingSampleCount(double length, double spacing, int32_t segments, int64_t mostSamples)
{
    int64_t count = SampleCount(length, spacing, mostSamples);
    // With 5 segments the threshold is 8: a count of 6 becomes 10, while 9 stays 9. mostSamples is
    // applied afterwards and can bring the count down again.
    if (count < 2 * static_cast<int64_t>(segments) - 2) count = 2 * static_cast<int64_t>(segments);
    return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(count, std::min<int64_t>(mostSamples, INT32_MAX)), 2));
}

// ---- Method 1 ------------------------------------------------------------------------------

void BuildSplineKnots(int32_t n, int32_t closed)
{
    // The n + 7 entries hold knots -3..n+3, and t points at entry 3 so that negative indexes work.
    // Resizing may move the storage, so a knot pointer kept from an earlier call must not be used
    // again.
    s_knots.resize(static_cast<size_t>(std::max(n, 0)) + 7);
    int32_t* t = s_knots.data() + 3;
    for (int32_t k = -3; k <= n + 3; ++k) t[k] = closed ? k : std::clamp(k, 0, n);
    g_SplineKnots = t;
}

void BSplineBasis(double x, int32_t* span, int32_t n, const int32_t* t, double basis[4])
{
    // The knots do not decrease: the first of t[0..n-1] above x follows the span.
    const int32_t above = static_cast<int32_t>(
        std::upper_bound(t, t + std::max(n, 0), x, [](double v, int32_t knot) { return v < knot; }) - t);
    // Searching only t[0..n-1] puts the end of the curve into the last span: for n = 4, x = 4
    // gives above = 4 and f = 3.
    const int32_t f = std::max(above - 1, 0);
    *span = f;
    double left[4] = {}, right[4] = {};
    basis[0] = 1.0;
    // Each pass raises the degree by one in place, with saved carrying a share over to the next
    // value. On closed-run knots, x midway in a span gives 1/48, 23/48, 23/48, 1/48.
    for (int j = 1; j <= 3; ++j) {
        left[j] = x - t[f + 1 - j];
        right[j] = t[f + j] - x;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            const double temp = denominator == 0.0 ? 0.0 : basis[r] / denominator;
            basis[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        basis[j] = saved;
    }
}

void SmoothingSplineSamples(const double* x, const double* y, int32_t n, int32_t first, int32_t closed,
                            const int32_t* t, int32_t count, double* outX, double* outY)
{
    auto control = [&](int32_t k) {
        // At the start of an open run f is 0, the basis is 1, 0, 0, 0 and control(-1) is the first
        // point, so the curve starts exactly there; the end works the same way.
        if (!closed) return first + t[k];
        // Points 0 and n of a closed run coincide, so wrapping by n skips the repeat: with n = 6,
        // -1 becomes 5 and 7 becomes 1.
        if (k < 0) k += n;
        else if (k > n) k -= n;
        return first + k;
    };
    for (int32_t e = 0; e < count; ++e) {
        const double at = t[0] + static_cast<double>(t[n] - t[0]) * e / (count - 1);
        int32_t f = 0;
        double basis[4];
        BSplineBasis(at, &f, n, t, basis);
        double sx = 0.0, sy = 0.0;
        for (int r = 0; r < 4; ++r) {
            const int32_t p = control(f - 1 + r);
            sx += basis[r] * x[p];
            sy += basis[r] * y[p];
        }
        outX[e + 1] = sx;
        outY[e + 1] = sy;
    }
}

void EvalSmoothingSpline(int32_t n, int32_t first, int32_t closed, int32_t count)
{
    SmoothingSplineSamples(g_TraceX, g_TraceY, n, first, closed, g_SplineKnots, count, g_SplineOutX, g_SplineOutY);
}

void EvalSliceSmoothingSpline(int32_t n, int32_t first, int32_t closed, int32_t count)
{
    SmoothingSplineSamples(g_SliceSplineInX, g_SliceSplineInY, n, first, closed, g_SplineKnots, count, g_SplineOutX,
                           g_SplineOutY);
}

// ---- Method 2 ------------------------------------------------------------------------------

std::vector<stSplinePoint> SplineControlPoints(const double* x, const double* y, int32_t first, int32_t last,
                                               int32_t closed, double length)
{
    std::vector<stSplinePoint> out;
    if (last <= first) return out;
    const std::vector<stSplinePoint> p = RunPoints(x, y, first, last);
    const double a = 0.5 * length / (last - first);
    const stRunView q{p.data(), first};
    if (closed) out.push_back(StartAhead(q, first, last, a));
    for (int32_t i = first; i <= last; ++i) AddPointControls(q, i, first, last, a, out);
    if (closed && Distance(q[first + 1], out.back()) > SPLINE_MIN_STEP) out.push_back(q[first + 1]);
    return out;
}

bool SplineThroughPointsOn(const double* x, const double* y, int32_t first, int32_t last, int32_t closed,
                           double length, int32_t m, double* outX, double* outY, int64_t limit, int32_t* count)
{
    *count = 0;
    if (last <= first || m < 1) return true;
    const std::vector<stSplinePoint> p = RunPoints(x, y, first, last);
    const stRunView q{p.data(), first};
    const double a = 0.5 * length / (last - first);
    CChunkOutput output(outX, outY, limit);
    std::vector<stSplinePoint> chunk;
    // Q0 only shapes the slopes at the start: with from = 1 below, the span leading from it to the
    // first point is not written.
    if (closed) chunk.push_back(StartAhead(q, first, last, a));
    bool firstChunk = true;
    for (int32_t i = first; i <= last; ++i) {
        if (chunk.size() > static_cast<size_t>(SPLINE_CHUNK_FLUSH)) {
            const size_t from = (closed || !firstChunk) ? 1 : 0;
            // Stopping at m - 1 leaves out each span's end, since the next span, or the next
            // chunk, begins with that point.
            if (!output.Spans(chunk, from, chunk.size() - 2, m, m - 1)) {
                *count = output.Count();
                return false;
            }
            // The last two control points stay as the start of the next chunk. Their span is
            // already written, so a longer next chunk begins writing at span 1 and uses span 0
            // only for its slopes.
            chunk.erase(chunk.begin(), chunk.end() - 2);
            firstChunk = false;
        }
        AddPointControls(q, i, first, last, a, chunk);
    }
    bool tail = false;
    if (closed && Distance(q[first + 1], chunk.back()) > SPLINE_MIN_STEP) {
        chunk.push_back(q[first + 1]);
        tail = true;
    }
    bool ok = true;
    if (chunk.size() == 2) {
        ok = output.Spans(chunk, 0, 0, m, m);
    } else if (chunk.size() > 2) {
        const size_t from = (closed || !firstChunk) ? 1 : 0;
        // The span to the repeated second point only shapes slopes and is not written. With 8
        // control points in a closed run's single chunk, spans 1 to 5 are written, from the first
        // point to the last.
        const size_t to = chunk.size() - (tail ? 3 : 2);
        if (from <= to) ok = output.Spans(chunk, from, to, m, m);
    }
    *count = output.Count();
    return ok;
}

bool SplineThroughPoints(int32_t first, int32_t last, int32_t closed, double length, int32_t samplesPerSpan,
                         int32_t* count)
{
    return SplineThroughPointsOn(g_TraceX, g_TraceY, first, last, closed, length, samplesPerSpan, g_SplineOutX,
                                 g_SplineOutY, OutputLimit(), count);
}

bool SliceSplineThroughPoints(int32_t first, int32_t last, int32_t closed, double length, int32_t samplesPerSpan,
                              int32_t* count)
{
    return SplineThroughPointsOn(g_SliceSplineInX, g_SliceSplineInY, first, last, closed, length, samplesPerSpan,
                                 g_SplineOutX, g_SplineOutY, OutputLimit(), count);
}
