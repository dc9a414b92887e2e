#pragma once
// CGAL's triangulations as reference timings: compiled apart, without the
// program's character set, and only when CGAL is installed.

#include <cstddef>

// Seconds to triangulate the n points (x, y pairs in xy); also the face count.
double CgalDelaunaySeconds(const double* xy, size_t n, size_t* faces);

// The n points made CGAL points and triangulated; whileBuilt is called with the
// face count while the triangulation and its points are still held.
void CgalDelaunayHeld(const double* xy, size_t n, void (*whileBuilt)(size_t faces));

// Times of CGAL's constrained Delaunay triangulation of the n points with the
// closed polygon outline[0..outlineCount-1] (indices into the points) as
// constraints, and of locating the queries (x, y pairs) in it one by one, each
// with the face of the one before as the hint, and the plane of the face found
// at the query: turns times over, with between(context) called before each
// turn (the comparison's own turn), and the median turn's time.
struct stCgalConstrained {
    double seconds = 0;
    double cpuSeconds = 0;       // processor time of the process over the same span
    double locateSeconds = 0;    // the median turn
    double locateCpuSeconds = 0; // the same turn by the process's processor time
    size_t faces = 0;
    size_t located = 0;          // queries that fell in a finite face
    double heightSum = 0;        // of the planes at the queries (kept, so the work is done)
};
stCgalConstrained CgalConstrainedDelaunay(const double* xy, size_t n, const size_t* outline, size_t outlineCount,
                                          const double* queries, size_t queryCount, int turns = 1,
                                          void (*between)(void* context) = nullptr, void* context = nullptr);
