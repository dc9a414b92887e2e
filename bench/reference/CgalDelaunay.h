#pragma once
// CGAL's Delaunay triangulation as a reference timing: compiled apart, without
// the program's character set, and only when CGAL is installed.

#include <cstddef>

// Seconds to triangulate the n points (x, y pairs in xy); also the face count.
double CgalDelaunaySeconds(const double* xy, size_t n, size_t* faces);
