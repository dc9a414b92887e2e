#include "CgalDelaunay.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <time.h>
#include <vector>

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

} // namespace

double CgalDelaunaySeconds(const double* xy, size_t n, size_t* faces)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::vector<K::Point_2> pts;
    pts.reserve(n);
    for (size_t i = 0; i < n; ++i) pts.emplace_back(xy[2 * i], xy[2 * i + 1]);
    const double t0 = Now();
    CGAL::Delaunay_triangulation_2<K> dt(pts.begin(), pts.end());
    const double t1 = Now();
    *faces = dt.number_of_faces();
    return t1 - t0;
}
