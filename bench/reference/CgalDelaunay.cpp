/*
 * Times CGAL's plain and constrained Delaunay triangulations as yardsticks. Each entry point first
 * copies the flat x, y array into CGAL points, and where a clock is read it starts after that
 * copy, so conversion is never part of a timing. The constrained run goes on to locate every query
 * in the finished triangulation, turn after turn, and reports a median turn.
 */
#include "CgalDelaunay.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <time.h>
#include <utility>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

double Clock(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Now() { return Clock(CLOCK_MONOTONIC); }
double CpuNow() { return Clock(CLOCK_PROCESS_CPUTIME_ID); }

std::vector<K::Point_2> Points(const double* xy, size_t n)
{
    std::vector<K::Point_2> pts;
    pts.reserve(n);
    for (size_t i = 0; i < n; ++i) pts.emplace_back(xy[2 * i], xy[2 * i + 1]);
    return pts;
}

} // namespace

double CgalDelaunaySeconds(const double* xy, size_t n, size_t* faces)
{
    const std::vector<K::Point_2> pts = Points(xy, n);
    const double t0 = Now();
    CGAL::Delaunay_triangulation_2<K> dt(pts.begin(), pts.end());
    // Read before the face count and before dt is destroyed, so the span is construction alone.
    const double t1 = Now();
    *faces = dt.number_of_faces();
    return t1 - t0;
}

void CgalDelaunayHeld(const double* xy, size_t n, void (*whileBuilt)(size_t faces))
{
    const std::vector<K::Point_2> pts = Points(xy, n);
    CGAL::Delaunay_triangulation_2<K> dt(pts.begin(), pts.end());
    whileBuilt(dt.number_of_faces());
}

stCgalConstrained CgalConstrainedDelaunay(const double* xy, size_t n, const size_t* outline, size_t outlineCount,
                                          const double* queries, size_t queryCount, int turns,
                                          void (*between)(void* context), void* context)
{
    using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;
    const std::vector<K::Point_2> pts = Points(xy, n);
    stCgalConstrained r;
    const double t0 = Now(), c0 = CpuNow();
    Cdt cdt;
    cdt.insert(pts.begin(), pts.end());
    // The modulo closes the polygon: with four outline indices, i = 3 joins outline[3] back to
    // outline[0]. The points are already inserted, so an edge normally connects existing vertices.
    for (size_t i = 0; i < outlineCount; ++i)
        cdt.insert_constraint(pts[outline[i]], pts[outline[(i + 1) % outlineCount]]);
    const double t1 = Now();
    r.seconds = t1 - t0;
    r.cpuSeconds = CpuNow() - c0;
    r.faces = cdt.number_of_faces();
    // Each walk starts from the face the query before was found in; in the face,
    // the plane through its corners at the query, as a height needs (a corner
    // coordinate stands in for the corner's height: the arithmetic is the same).
    std::vector<std::pair<double, double>> times;
    // At least one turn runs even for turns = 0, since the median below indexes into times.
    for (int turn = 0; turn < std::max(turns, 1); ++turn) {
        if (between) between(context);
        const double s0 = Now(), c1 = CpuNow();
        // A fresh handle each turn, so no turn profits from where the last one ended.
        Cdt::Face_handle hint;
        double sum = 0;
        size_t located = 0;
        for (size_t i = 0; i < queryCount; ++i) {
            const double x = queries[2 * i], y = queries[2 * i + 1];
            const Cdt::Face_handle f = cdt.locate(K::Point_2(x, y), hint);
            hint = f;
            // Outside the convex hull locate returns an infinite face, one of whose vertices has
            // no usable coordinates. It is skipped here but still serves as the next hint.
            if (cdt.is_infinite(f)) continue;
            ++located;
            const K::Point_2 &a = f->vertex(0)->point(), &b = f->vertex(1)->point(), &c = f->vertex(2)->point();
            const double d = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
            // u and v are the barycentric weights of a and b, and c gets the rest. For a (0, 0), b
            // (4, 0), c (0, 4) and the query (1, 1), d is 16, u = 8 / 16 = 0.5 and v = 4 / 16 =
            // 0.25, so the sum gains 0.25 * 4 = 1, the query's own x.
            const double u = ((b.x() - x) * (c.y() - y) - (c.x() - x) * (b.y() - y)) / d;
            const double v = ((c.x() - x) * (a.y() - y) - (a.x() - x) * (c.y() - y)) / d;
            sum += u * a.x() + v * b.x() + (1 - u - v) * c.x();
        }
        times.emplace_back(Now() - s0, CpuNow() - c1);
        r.located = located;
        r.heightSum = sum;
    }
    // Pairs sort by wall time first, so the processor time taken below belongs to the same turn.
    // An even count gives the upper middle: index 2 of 4.
    std::sort(times.begin(), times.end());
    r.locateSeconds = times[times.size() / 2].first;
    r.locateCpuSeconds = times[times.size() / 2].second;
    return r;
}
