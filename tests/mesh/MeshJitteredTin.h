#pragma once
// The TIN the mesh triangle-mapping tests share: a 21 x 21 grid over
// [0, 100]^2 with jittered inner points and random diagonals on a smooth
// surface, loaded into the document; and node records compared byte for byte.

#include "tests/mesh/MeshComputeSupport.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

inline double JitteredTinSurface(double x, double y)
{
    return 50 + 3 * std::sin(x / 7) + 2 * std::cos(y / 9) + 0.01 * x * y;
}

// A 21 x 21 grid over [0, 100]^2 with jittered inner points and random diagonals.
inline void LoadJitteredTin()
{
    std::mt19937 rng(11);
    GridTin g = MakeGridTin(21, 21, 0, 0, 5, 5, JitteredTinSurface, [&](int, int) { return (rng() & 1) != 0; });
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    for (TinPoint& p : g.points) {
        if (p.x > 0 && p.x < 100 && p.y > 0 && p.y < 100) {
            p.x += jitter(rng);
            p.y += jitter(rng);
            p.z = JitteredTinSurface(p.x, p.y);
        }
    }
    LoadTin(g.points, g.triangles);
}

inline bool SameRecords(const std::vector<stMeshCell>& a, const std::vector<stMeshCell>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(stMeshCell)) == 0;
}
