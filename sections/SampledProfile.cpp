/*
 * Turns a straight line over the ground into the highest and lowest heights at evenly spaced
 * samples, either by cutting the triangles of a TIN or by gathering the random points in a band
 * beside the line. Both calculations work on per-thread copies of the caller's profile and merge
 * them back by maximum and minimum, so heights already in it take part in the result. The
 * random-point one then bridges short gaps. TIN profiles drawn one after another can share a line
 * grid: begin the series, fetch the grid, pass it to each calculation, and end the series.
 */
#include "sections/SampledProfile.h"

#include "app/DataStore.h"
#include "app/TextHelpers.h"
#include "platform/base/CString.h"
#include "sections/LineProfile.h"
#include "sections/TrianglePoint.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int64_t PARALLEL_MIN_LINES = 50000; // by default fewer lines to read take one thread
constexpr double PARALLEL_EDGE = 1e-8;       // |b - a| below this: the segment runs along the edge
constexpr double TIN_SAMPLE_STRETCH = 0.1;   // sample = trunc(along / L (n + 0.1))
constexpr double RND_SAMPLE_STRETCH = 0.125;
constexpr double MIN_EXTRACT_WIDTH = 0.001;
constexpr double FALLBACK_HALF_WIDTH = 1.0;

// The profile line with its unit direction (ux, uy). Samples run from 0 to n, so there are n + 1
// of them. The length must be above zero because SampleAt divides by it; both calculations return
// before building a Segment otherwise.
struct Segment {
    double x1, y1, x2, y2;
    double length, ux, uy;
    int n;
    int SampleAt(double x, double y, double stretch) const
    {
        const double along = (x - x1) * ux + (y - y1) * uy;
        // The stretch keeps a point lying on a sample from dropping to the one before through
        // rounding: with n = 100 the middle gives 0.5 * 100.1 = 50.05, hence 50, where a bare
        // 49.9999999 would give 49.
        const int s = static_cast<int>(std::trunc(along / length * (n + stretch)));
        return std::clamp(s, 0, n);
    }
};

struct Crossing {
    int sample;
    double z;
};

// One height widens both bounds, so a sample touched once has equal high and low. Nothing locks
// the arrays, hence one pair for each thread.
void Record(std::vector<double>& high, std::vector<double>& low, int s, double z)
{
    high[static_cast<size_t>(s)] = std::max(high[static_cast<size_t>(s)], z);
    low[static_cast<size_t>(s)] = std::min(low[static_cast<size_t>(s)], z);
}

// Crossings of the segment with the edge a -> b, appended to out.
void CrossEdge(const Segment& g, const stRndPoint& a, const stRndPoint& b, Crossing* out, int* count)
{
    const double ex = b.X - a.X, ey = b.Y - a.Y;
    // Cross products whose signs tell on which side of the edge each segment end lies. Equal signs
    // mean no crossing; a zero, an end lying on the edge's line, goes on to the tests below.
    const double sa = ex * (g.y1 - a.Y) - ey * (g.x1 - a.X);
    const double sb = ex * (g.y2 - a.Y) - ey * (g.x2 - a.X);
    if (sa * sb > 0.0) return;
    const double len2 = ex * ex + ey * ey;
    if (len2 <= 0.0) return;
    // Having passed the sign test, both values are practically zero here, so the segment lies on
    // the edge's line and the division by sa - sb further down would be meaningless.
    if (std::fabs(sb - sa) < PARALLEL_EDGE) {
        // Along the edge: a segment end strictly between the edge's ends crosses there.
        const double ends[2][3] = {{g.x1, g.y1, 0.0}, {g.x2, g.y2, static_cast<double>(g.n)}};
        for (const auto& e : ends) {
            const double t = ((e[0] - a.X) * ex + (e[1] - a.Y) * ey) / len2;
            if (t > 0.0 && t < 1.0 && *count < 8) out[(*count)++] = {static_cast<int>(e[2]), a.Z + t * (b.Z - a.Z)};
        }
        return;
    }
    // The fraction of the segment at which the signed value reaches zero: sa = 2 and sb = -6 give
    // t = 0.25.
    const double t = sa / (sa - sb);
    const double px = g.x1 + t * (g.x2 - g.x1), py = g.y1 + t * (g.y2 - g.y1);
    const double proj = (px - a.X) * ex + (py - a.Y) * ey;
    // proj is the fraction along the edge times len2. Both limits are included, so a segment
    // through a corner is found on both edges that meet there.
    if (proj < 0.0 || proj > len2) return;
    if (*count < 8) out[(*count)++] = {g.SampleAt(px, py, TIN_SAMPLE_STRETCH), a.Z + proj / len2 * (b.Z - a.Z)};
}

int ThreadCount(int threads) { return threads > 0 ? threads : omp_get_max_threads(); }

// Per-thread arrays merged into out by maximum and minimum.
struct ThreadArrays {
    std::vector<std::vector<double>> high, low;
    // Each thread starts from a copy of the caller's profile, which gives equal sizes and keeps
    // the earlier heights through the merge.
    ThreadArrays(int threads, const stLineProfile& p)
        : high(static_cast<size_t>(threads), p.high), low(static_cast<size_t>(threads), p.low)
    {
    }
    void MergeInto(stLineProfile* out) const
    {
        for (size_t t = 0; t < high.size(); ++t) {
            for (size_t s = 0; s < out->high.size(); ++s) {
                out->high[s] = std::max(out->high[s], high[t][s]);
                out->low[s] = std::min(out->low[s], low[t][s]);
            }
        }
    }
};

} // namespace

// ---- Profiles -------------------------------------------------------------------------

int CalcTinLineProfile(double x1, double y1, double x2, double y2, const stRndPoint* points, int32_t pointCount,
                       const stTriLine* lines, int32_t lineCount, stLineProfile* out, int threads,
                       const CTinLineGrid* grid)
{
    const int n = out->Samples();
    const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
    // Returns with the profile untouched. The point count needs no test here, as each corner index
    // is checked against it before use.
    if (!points || !lines || lineCount < 1 || n < 1 || length <= 0.0) return 0;
    const Segment g{x1, y1, x2, y2, length, dx / length, dy / length, n};
    const double bx0 = std::min(x1, x2), bx1 = std::max(x1, x2), by0 = std::min(y1, y2), by1 = std::max(y1, y2);
    std::vector<int32_t> candidates;
    const bool gridded = grid && grid->IsBuilt();
    if (gridded) grid->CandidateLines(x1, y1, x2, y2, &candidates);
    const int64_t work = gridded ? static_cast<int64_t>(candidates.size()) : lineCount;
    // Only threads == 0 leaves the choice to the amount of work: 49999 lines run on one thread,
    // 50000 on as many as OpenMP offers. A positive count is taken as given.
    const int T = threads == 0 && work < PARALLEL_MIN_LINES ? 1 : ThreadCount(threads);
    ThreadArrays arrays(T, *out);
    // The triangle on the right of line i: its piece of the segment into the
    // calling thread's arrays; true when it has one.
    const auto visit = [&](int32_t i) {
        const stTriLine& line = lines[i];
        if (line.right == TRI_NO_SIDE || line.right == 0) return false;
        const int32_t ia = TriPoint(line.start), ib = TriPoint(line.end), ic = TriPoint(line.right);
        // Points are numbered from 1, so index 0 is refused as well as those past the count; this
        // must come before the corners are read.
        if (ia < 1 || ib < 1 || ic < 1 || ia > pointCount || ib > pointCount || ic > pointCount) return false;
        const stRndPoint &a = points[ia], &b = points[ib], &c = points[ic];
        if (std::max({a.X, b.X, c.X}) < bx0 || std::min({a.X, b.X, c.X}) > bx1 ||
            std::max({a.Y, b.Y, c.Y}) < by0 || std::min({a.Y, b.Y, c.Y}) > by1)
            return false;
        // Eight places suffice: at most two crossings from each of the three edges, plus the two
        // segment ends.
        Crossing found[8];
        int count = 0;
        CrossEdge(g, a, b, found, &count);
        CrossEdge(g, b, c, found, &count);
        CrossEdge(g, c, a, found, &count);
        double z = 0.0;
        // A segment that starts or stops inside the triangle crosses too few edges to bound its
        // piece, so its ends count as crossings. One lying wholly inside has just these two.
        if (PointInTriangleZ(&a, &b, &c, x1, y1, &z) > TRI_POINT_OUTSIDE && count < 8) found[count++] = {0, z};
        if (PointInTriangleZ(&a, &b, &c, x2, y2, &z) > TRI_POINT_OUTSIDE && count < 8) found[count++] = {n, z};
        if (count < 2) return false;
        // The two outermost crossings bound the piece inside the triangle.
        const Crossing* lo = std::min_element(found, found + count, [](const Crossing& p, const Crossing& q) { return p.sample < q.sample; });
        const Crossing* hi = std::max_element(found, found + count, [](const Crossing& p, const Crossing& q) { return p.sample < q.sample; });
        const int t = omp_get_thread_num();
        std::vector<double>& high = arrays.high[static_cast<size_t>(t)];
        std::vector<double>& low = arrays.low[static_cast<size_t>(t)];
        // The piece falls within one sample, where the interpolation would divide by zero;
        // recording every crossing keeps its full height range.
        if (hi->sample == lo->sample) {
            for (int k = 0; k < count; ++k) Record(high, low, found[k].sample, found[k].z);
        } else {
            for (int s = lo->sample; s <= hi->sample; ++s) {
                // Heights run linearly by sample number: from 10 at sample 4 to 12 at sample 8,
                // sample 5 gets 10.5.
                const double f = static_cast<double>(s - lo->sample) / (hi->sample - lo->sample);
                Record(high, low, s, lo->z + f * (hi->z - lo->z));
            }
        }
        return true;
    };
    // Counts lines whose right-hand triangle has a piece, so a triangle counts once for each
    // visited line that has it on its right.
    int crossed = 0;
    if (gridded) {
#pragma omp parallel for num_threads(T) schedule(static) reduction(+ : crossed)
        for (int64_t k = 0; k < work; ++k) {
            const int32_t i = candidates[static_cast<size_t>(k)];
            if (i >= 1 && i <= lineCount && visit(i)) ++crossed;
        }
    } else {
#pragma omp parallel for num_threads(T) schedule(static) reduction(+ : crossed)
        for (int32_t i = 1; i <= lineCount; ++i)
            if (visit(i)) ++crossed;
    }
    arrays.MergeInto(out);
    return crossed;
}

// ---- Overlay series -------------------------------------------------------------------

namespace {

// The grid of the running series and the arrays it was built on.
struct OverlaySeries {
    bool open = false;
    bool tried = false;            // a build was attempted for these arrays
    const stRndPoint* points = nullptr;
    int32_t pointCount = 0;
    const stTriLine* lines = nullptr;
    int32_t lineCount = 0;
    CTinLineGrid grid;
};

OverlaySeries& Series()
{
    static OverlaySeries series;
    return series;
}

} // namespace

const CTinLineGrid* ProfileOverlaySeriesGrid()
{
    OverlaySeries& s = Series();
    if (!s.open || !g_RndPoints || !g_TriLines || g_TriLineCount < 1) return nullptr;
    // The grid belongs to these arrays by address and count. Another array or count drops it and
    // allows a new build; data changed in place needs a new series.
    if (s.points != g_RndPoints || s.pointCount != g_RndCount || s.lines != g_TriLines ||
        s.lineCount != g_TriLineCount) {
        s.grid.Release();
        s.tried = false;
    }
    if (!s.tried) {
        // Set before the build so that a failed one is not repeated for every profile of the
        // series; the result is then null, and CalcTinLineProfile given null reads all the lines.
        s.tried = true;
        s.points = g_RndPoints;
        s.pointCount = g_RndCount;
        s.lines = g_TriLines;
        s.lineCount = g_TriLineCount;
        s.grid.Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
    }
    return s.grid.IsBuilt() ? &s.grid : nullptr;
}


void BeginProfileOverlaySeries()
{
    // Must come first: it drops any grid left from an earlier series and also clears the open flag
    // set next.
    EndProfileOverlaySeries();
    Series().open = true;
}

void EndProfileOverlaySeries()
{
    OverlaySeries& s = Series();
    s.grid.Release();
    s.open = s.tried = false;
    s.points = nullptr;
    s.lines = nullptr;
    s.pointCount = s.lineCount = 0;
}

// ---- Random-point profile -------------------------------------------------------------

int CalcRndLineProfile(double x1, double y1, double x2, double y2, const stRndPoint* points, int32_t count,
                       double halfWidth, stLineProfile* out, int threads)
{
    const int n = out->Samples();
    const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
    if (!points || count < 1 || n < 2 || length <= 0.0) return 0;
    const Segment g{x1, y1, x2, y2, length, dx / length, dy / length, n};
    const int T = ThreadCount(threads);
    ThreadArrays arrays(T, *out);
#pragma omp parallel for num_threads(T) schedule(static)
    for (int32_t i = 1; i <= count; ++i) {
        const stRndPoint& p = points[i];
        if (p.flag1 != 0) continue;   // not a valid point: no height of the ground
        const double along = (p.X - x1) * g.ux + (p.Y - y1) * g.uy;
        // Distance from the line, whichever side the point is on. For a line from (0,0) to (10,0),
        // the point (3,0.4) has along 3 and across 0.4, so a half width of 0.5 takes it in.
        const double across = std::fabs((p.Y - y1) * g.ux - (p.X - x1) * g.uy);
        if (across > halfWidth || along < 0.0 || along > length) continue;
        const int s = std::clamp(static_cast<int>(std::trunc((n + RND_SAMPLE_STRETCH) / length * along)), 0, n);
        const int t = omp_get_thread_num();
        Record(arrays.high[static_cast<size_t>(t)], arrays.low[static_cast<size_t>(t)], s, p.Z);
    }
    arrays.MergeInto(out);

    std::vector<double>& high = out->high;
    std::vector<double>& low = out->low;
    std::vector<int> valid;
    for (int s = 0; s <= n; ++s)
        if (high[static_cast<size_t>(s)] != PROFILE_NO_HIGH) valid.push_back(s);
    if (valid.empty()) return 0;
    // The longest gap to bridge, in samples: five half widths of distance, or 3 samples when that
    // is under 3. Half width 1 on a line of 100 with n = 200 gives 5 / 0.5 + 1 = 11.
    const int k = 5.0 * halfWidth < 3.0 ? 3 : static_cast<int>(std::trunc(5.0 * halfWidth / (length / n))) + 1;
    const auto copy = [&](int to, int from) {
        high[static_cast<size_t>(to)] = high[static_cast<size_t>(from)];
        low[static_cast<size_t>(to)] = low[static_cast<size_t>(from)];
    };
    // The first and last heights are carried flat to the line's ends when fewer than k samples
    // away; a longer empty run stays empty.
    if (valid.front() < k)
        for (int s = 0; s < valid.front(); ++s) copy(s, valid.front());
    if (n - valid.back() < k)
        for (int s = valid.back() + 1; s <= n; ++s) copy(s, valid.back());
    for (size_t v = 1; v < valid.size(); ++v) {
        const int a = valid[v - 1], b = valid[v], d = b - a;
        // Neighbouring samples have nothing between them, and a gap wider than k stays open. A gap
        // of exactly k is still filled, unlike at the ends.
        if (d < 2 || d > k) continue;
        for (int s = a + 1; s < b; ++s) {
            const double f = static_cast<double>(s - a) / d;
            // High and low are interpolated separately, so the spread between them also changes
            // evenly across the gap.
            for (std::vector<double>* arr : {&high, &low}) {
                std::vector<double>& x = *arr;
                x[static_cast<size_t>(s)] = x[static_cast<size_t>(a)] + f * (x[static_cast<size_t>(b)] - x[static_cast<size_t>(a)]);
            }
        }
    }
    // Samples that had a height before the filling, not the number filled afterwards.
    return static_cast<int>(valid.size());
}

// ---- The strip of random points ----------------------------------------------------

double OverlayStripHalfWidth(double extractWidth)
{
    const double half = extractWidth * 0.5;
    // The limit applies to the half width, not the full one: 1.0 gives 0.5, while 0 or a negative
    // width gives the fallback of 1.0.
    return half < MIN_EXTRACT_WIDTH ? FALLBACK_HALF_WIDTH : half;
}

std::string OverlayStripLabel(double halfWidth)
{
    // Doubled back to the full width, so the fallback half width of 1.0 is labelled 2.00m.
    return StringPrintf("%s: %4.2fm", "抽出幅", 2.0 * halfWidth);
}

std::string OverlayHeightLabel(const char* which, double height)
{
    return StringPrintf("%s: %3.1fm", which, NoNegativeZero(height, 1));
}
