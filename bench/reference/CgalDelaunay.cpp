#include "CgalDelaunay.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <time.h>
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
                                          const double* queries, size_t queryCount)
{
    using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;
    const std::vector<K::Point_2> pts = Points(xy, n);
    stCgalConstrained r;
    const double t0 = Now(), c0 = CpuNow();
    Cdt cdt;
    cdt.insert(pts.begin(), pts.end());
    for (size_t i = 0; i < outlineCount; ++i)
        cdt.insert_constraint(pts[outline[i]], pts[outline[(i + 1) % outlineCount]]);
    const double t1 = Now();
    r.seconds = t1 - t0;
    r.cpuSeconds = CpuNow() - c0;
    r.faces = cdt.number_of_faces();
    for (size_t i = 0; i < queryCount; ++i) {
        const Cdt::Face_handle f = cdt.locate(K::Point_2(queries[2 * i], queries[2 * i + 1]));
        r.located += !cdt.is_infinite(f);
    }
    r.locateSeconds = Now() - t1;
    return r;
}
