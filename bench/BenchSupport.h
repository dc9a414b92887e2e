#pragma once
// What several benchmarks share: a monotonic clock for their own timings, and
// the terrain they draw and pick on, a jittered side x side grid of points 1 m
// apart over hills with the four corners as its outline and its TIN made by
// CalcTin, loaded into the document's arrays. Header only.

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "modes/PickLists.h"
#include "tin/Tin.h"
#include "viewer/SilentRun.h"

#include <cmath>
#include <random>
#include <time.h>

// Seconds on the monotonic clock.
inline double BenchNow()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline double BenchTerrainHeight(double X, double Y)
{
    return 30.0 + 12.0 * std::sin(X / 110.0) * std::cos(Y / 80.0) + 3.0 * std::sin(X / 9.0 + Y / 13.0);
}

// True when the TIN was made.
inline bool LoadBenchTerrain(int side)
{
    const int32_t count = 4 + side * side;
    FreeDocumentArrays();
    g_RndCapacity = count + 2;
    g_TriLineCapacity = 4 * count;
    InitDocumentData();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const double corners[4][2] = {{0, 0}, {0, 1.0 * side}, {1.0 * side, 1.0 * side}, {1.0 * side, 0}};
    for (int32_t k = 1; k <= count; ++k) {
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        if (k <= 4) {
            p.X = corners[k - 1][0];
            p.Y = corners[k - 1][1];
            p.state = RND_STATE_OUTLINE;
        } else {
            p.X = (k - 5) / side + 0.5 + jitter(rng);
            p.Y = (k - 5) % side + 0.5 + jitter(rng);
        }
        p.Z = BenchTerrainHeight(p.X, p.Y);
    }
    WriteRndEndRecord(g_RndPoints, count);
    g_RndCount = count;
    g_RndValid = -1;
    g_BndList[0] = 4;
    for (int32_t i = 1; i <= 4; ++i) g_BndList[i] = i;
    g_BndList[5] = 1;
    OrientPolygonCcw(g_BndList);
    MarkPointsOutsideOutline();
    g_TriEditMode = TRI_EDIT_QUIET;
    g_SilentRun = 1;
    CalcTin();
    g_SilentRun = 0;
    g_TriEditMode = 0;
    return g_TriValid != 0;
}
