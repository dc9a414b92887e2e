#pragma once
// The layers that can hold millions of elements, drawn by parallel loops straight
// into g_RenderTarget: the random points (plan, and 3D with the depth test), the
// TIN edges and the contours traced on the TIN while drawing. Each call sets the
// projection up once and returns when every thread is done; threads may race on
// a pixel (the last writer wins).

#include "app/DataStore.h"
#include "points/VisiblePoints.h"

#include <algorithm>
#include <cstdint>

constexpr double POINT_DEPTH_BIAS = -0.02;   // points lie this many view-size fifths in front

// Points 1..n (n limited by g_VisiblePointCount) in their colours, screen set-up.
void DrawPointsParallel();
// 3D: the points with the depth test, slightly in front of the surface; with
// names or elevations shown each point's clip-code byte gets its drawing result.
void DrawPointsDepthParallel();
// Every TIN line in entry 30 (hole lines 31), or between the colours of two
// colour-named ends; centred set-up.
void DrawTinEdgesParallel();
// Contours at every multiple of g_SimpleContourInterval through the triangle on
// the right of each line whose mask byte is non-zero (every line when mask is
// null); the levels at multiples of g_SimpleContourIndex in entry 53, the others 52.
void DrawSimpleContoursParallel(const uint8_t* mask);

// ---- What the point and edge layers share ------------------------------------------

// Points 1..n are drawn: g_RndCount, or fewer while g_VisiblePointCount holds some back.
inline int32_t PointsToDraw()
{
    const int32_t n = g_RndPoints ? g_RndCount : 0;
    return g_VisiblePointCount > 0 ? std::min(n, g_VisiblePointCount) : n;
}
// The point of a TIN line end as the edge and contour layers draw it: null for a
// number outside the points or a point left out of the TIN.
inline const stRndPoint* DrawnTinPoint(int32_t v)
{
    const int32_t i = TriPoint(v);
    const stRndPoint* p = i >= 1 && i <= g_RndCount ? &g_RndPoints[i] : nullptr;
    return p && !(p->state & RND_STATE_NO_TIN) ? p : nullptr;
}
// Line i is drawn in the hole colour: a hole line, or a line of the catchment shown.
inline bool TinEdgeHole(const stTriLine& line, int32_t i, const uint8_t* catchment)
{
    return line.start < 0 || (catchment && catchment[i]);
}
