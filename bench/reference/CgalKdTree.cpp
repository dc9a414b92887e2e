/*
 * Times a kd-tree build together with one square box query around each input point. Matches are
 * only counted, through an output iterator that stores nothing, so the timing carries no cost of
 * collecting results.
 */
#include "CgalKdTree.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Fuzzy_iso_box.h>
#include <CGAL/Kd_tree.h>
#include <CGAL/Search_traits_2.h>

#include <time.h>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Traits = CGAL::Search_traits_2<K>;
using Tree = CGAL::Kd_tree<Traits>;
using Box = CGAL::Fuzzy_iso_box<Traits>;

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Counts what a search reports instead of storing it.
struct Counter {
    // A pointer, because the search passes the iterator by value and every copy must add to the
    // same total.
    size_t* count;
    Counter& operator*() { return *this; }
    Counter& operator++() { return *this; }
    Counter operator++(int) { return *this; }
    Counter& operator=(const K::Point_2&)
    {
        ++*count;
        return *this;
    }
};

} // namespace

stCgalBoxSearch CgalKdTreeBoxSearch(const double* xy, size_t n, double d)
{
    std::vector<K::Point_2> pts;
    pts.reserve(n);
    for (size_t i = 0; i < n; ++i) pts.emplace_back(xy[2 * i], xy[2 * i + 1]);
    stCgalBoxSearch r;
    const double t0 = Now();
    Tree tree(pts.begin(), pts.end());
    // The constructor only takes in the points; building here keeps that work out of the first
    // query.
    tree.build();
    for (const K::Point_2& p : pts) {
        const Box box(K::Point_2(p.x() - d, p.y() - d), K::Point_2(p.x() + d, p.y() + d));
        tree.search(Counter{&r.found}, box);
    }
    r.seconds = Now() - t0;
    return r;
}
