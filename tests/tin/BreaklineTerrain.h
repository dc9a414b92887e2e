#pragma once
// The breakline tests' terrain: a TIN of 300 random points in a square of 100 m
// on a gently rolling ground, and the point nearest a plan position. Header only.

#include "app/DataStore.h"
#include "tests/tin/TinTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

inline double BreaklineGround(double x, double y) { return 20.0 + 0.1 * x + 0.05 * y + 2.0 * std::sin(x / 15.0); }

// Makes the terrain's TIN in the document's arrays.
inline void MakeBreaklineTerrain()
{
    ASSERT_TRUE(MakeDocumentTin(SquareOutline(100.0), UniformSites(300, 2.0, 98.0, 41)));
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = BreaklineGround(g_RndPoints[k].X, g_RndPoints[k].Y);
}

inline int32_t NearestPoint(double x, double y)
{
    int32_t best = 1;
    for (int32_t k = 2; k <= g_RndCount; ++k)
        if (std::hypot(g_RndPoints[k].X - x, g_RndPoints[k].Y - y) <
            std::hypot(g_RndPoints[best].X - x, g_RndPoints[best].Y - y))
            best = k;
    return best;
}
