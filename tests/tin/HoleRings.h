#pragma once
// The hole tests' TINs with a ring of TIN edges round a region of each, as the
// hole tools pick it, and the checks of marked lines. Header only.

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/TinTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct HoleRing {
    // The TIN of the case and the ring of its region in g_PickList; its size.
    int32_t Prepare(int which)
    {
        switch (which) {
        case 0:
            EXPECT_TRUE(MakeDocumentTin(SquareOutline(31), LatticeSites(30)));
            ring = RegionRing([](double x, double y) { return x > 8 && x < 20 && y > 9 && y < 21; });
            break;
        case 1:   // concave: a notch one cell wide and three deep
            EXPECT_TRUE(MakeDocumentTin(SquareOutline(31), LatticeSites(30)));
            ring = RegionRing([](double x, double y) {
                return x > 8 && x < 20 && y > 9 && y < 21 && !(x > 14 && x < 15 && y > 17);
            });
            break;
        case 3: {   // the corners alone: the lattice points along its sides lie on it unpicked
            EXPECT_TRUE(MakeDocumentTin(SquareOutline(31), LatticeSites(30)));
            const auto at = [](double x, double y) {
                for (int32_t k = 1; k <= g_RndCount; ++k)
                    if (g_RndPoints[k].X == x && g_RndPoints[k].Y == y) return k;
                return 0;
            };
            ring = {4, at(9, 10), at(20, 10), at(20, 21), at(9, 21), at(9, 10)};
            break;
        }
        case 4: {   // a second return at every point, left out of the TIN; the ring picked at those
            std::vector<Site> sites = UniformSites(600, 0.5, 99.5, 41);
            sites.insert(sites.end(), sites.begin(), sites.end());
            const SilentTinRuns silent;
            EXPECT_TRUE(MakeDocumentTin(SquareOutline(100), sites));
            ring = RegionRing([](double x, double y) { return std::hypot(x - 45, y - 55) < 20; });
            for (size_t i = 1; i < ring.size(); ++i) ring[i] += 600;
            break;
        }
        default:
            EXPECT_TRUE(MakeDocumentTin(SquareOutline(100), UniformSites(600, 0.5, 99.5, 41)));
            ring = RegionRing([](double x, double y) { return std::hypot(x - 45, y - 55) < 20; });
            break;
        }
        EXPECT_GE(ring.size(), 5u);
        SetPickList(ring);
        return ring[0] + 1;
    }
    // Whether the plan point lies on a ring edge.
    bool OnRingEdge(double x, double y) const
    {
        std::vector<double> xs, ys;
        for (size_t i = 1; i < ring.size(); ++i) {
            xs.push_back(g_RndPoints[ring[i]].X);
            ys.push_back(g_RndPoints[ring[i]].Y);
        }
        return TestPointInPolygon(xs.data(), ys.data(), static_cast<int>(xs.size()), x, y, 1) == POLY_BOUNDARY;
    }
    // A ring point, a point at one's place, or a point on a ring edge between two of them.
    bool OnRing(int32_t k) const
    {
        for (size_t i = 1; i < ring.size(); ++i)
            if (ring[i] == k || (g_RndPoints[ring[i]].X == g_RndPoints[k].X && g_RndPoints[ring[i]].Y == g_RndPoints[k].Y))
                return true;
        return OnRingEdge(g_RndPoints[k].X, g_RndPoints[k].Y);
    }
    bool In(int32_t k) const { return InsideRing(ring, g_RndPoints[k].X, g_RndPoints[k].Y) && !OnRing(k); }
    // A ring edge, or a piece of one between points on it.
    bool RingEdge(int32_t a, int32_t b) const
    {
        for (size_t i = 1; i + 1 < ring.size(); ++i)
            if ((ring[i] == a && ring[i + 1] == b) || (ring[i] == b && ring[i + 1] == a)) return true;
        return OnRing(a) && OnRing(b) &&
               OnRingEdge((g_RndPoints[a].X + g_RndPoints[b].X) / 2, (g_RndPoints[a].Y + g_RndPoints[b].Y) / 2);
    }
    bool MidpointIn(int32_t a, int32_t b) const
    {
        return InsideRing(ring, (g_RndPoints[a].X + g_RndPoints[b].X) / 2, (g_RndPoints[a].Y + g_RndPoints[b].Y) / 2);
    }

    std::vector<int32_t> ring;
};

inline const char* const kRings[] = {"lattice, square ring", "lattice, ring with a notch", "random points, round ring",
                                     "lattice, square ring of its corners",
                                     "random points, round ring picked at the second returns"};

inline bool Marked(const stTriLine& l) { return l.start < 0; }

// A marked line has every number negative but TRI_NO_SIDE; an unmarked one none.
inline bool SignsAgree(const stTriLine& l)
{
    const bool neg = l.start < 0;
    return (l.end < 0) == neg && (l.right < 0) == neg && (l.left == TRI_NO_SIDE || (l.left < 0) == neg);
}
