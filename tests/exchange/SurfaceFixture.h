#pragma once
// A small named TIN for the surface exports: points and triangles given by
// hand, lines made from the triangles (each triangle on the right of its owning
// line, outline and hole edges open on the left, hole edges with negated ends).

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "render/DataExtents.h"
#include "tests/support/DocumentArrays.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

// Right of S -> E on the map (easting across, northing up).
inline bool RightOf(const stRndPoint& s, const stRndPoint& e, const stRndPoint& r)
{
    return (e.Y - s.Y) * (r.X - s.X) - (e.X - s.X) * (r.Y - s.Y) < 0.0;
}

// Lines of the triangles in order of their first appearance. holeEdges: pairs
// of points whose line is marked as a hole line.
inline void LoadTestTin(const std::vector<std::array<int32_t, 3>>& triangles,
                        const std::set<std::pair<int32_t, int32_t>>& holeEdges = {})
{
    std::map<std::pair<int32_t, int32_t>, int32_t> lineOf;
    int32_t n = 0;
    for (const auto& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            int32_t a = t[k], b = t[(k + 1) % 3];
            const int32_t c = t[(k + 2) % 3];
            const std::pair<int32_t, int32_t> key{std::min(a, b), std::max(a, b)};
            auto it = lineOf.find(key);
            if (it == lineOf.end()) {
                // A new line: start and end so that this triangle lies on its right.
                if (!RightOf(g_RndPoints[a], g_RndPoints[b], g_RndPoints[c])) std::swap(a, b);
                stTriLine& l = g_TriLines[++n];
                l = {a, b, TRI_NO_SIDE, c, 0};
                lineOf[key] = n;
            } else {
                g_TriLines[it->second].left = c;
            }
        }
    }
    for (const auto& [key, i] : lineOf) {
        if (!holeEdges.count(key)) continue;
        g_TriLines[i].start = -g_TriLines[i].start;
        g_TriLines[i].end = -g_TriLines[i].end;
    }
    g_TriLineCount = n;
    g_TriLines[n + 1] = {TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0};
    g_RndValid = -1;
    g_TriValid = 1;
}

// The data extents the exports read.
inline void SetTestExtents(double zMin, double zMax, double centreX, double centreY)
{
    g_ElevColorParams.DataMinZ = zMin;
    g_ElevColorParams.DataMaxZ = zMax;
    g_DataCenterX = centreX;
    g_DataCenterY = centreY;
}
