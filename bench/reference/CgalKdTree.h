#pragma once
// CGAL's kd-tree as the reference timing of the duplicate-point benchmark:
// compiled apart, without the program's character set, and only when CGAL is
// installed.

#include <cstddef>

struct stCgalBoxSearch {
    double seconds = 0;     // building the tree and one box query per point
    size_t found = 0;       // points found by all queries together (each finds itself)
};

// Builds a kd-tree of the n points (x, y pairs in xy) and asks it, for every
// point, for the points within d of it in X and in Y.
stCgalBoxSearch CgalKdTreeBoxSearch(const double* xy, size_t n, double d);
