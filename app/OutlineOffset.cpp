// The outline grown outward: the offset polygon the random-data merge tests
// the points of the other data set against.

#include "app/StoreEdits.h"

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"

#include <cmath>
#include <vector>

namespace {

constexpr double OUTLINE_OFFSET_TOL = 0.00001;   // OffsetSegment tolerance and the coincidence test

struct Corner {
    double x, y;
};

bool Coincide(const Corner& a, const Corner& b)
{
    return std::fabs(a.x - b.x) <= OUTLINE_OFFSET_TOL && std::fabs(a.y - b.y) <= OUTLINE_OFFSET_TOL;
}

Corner Halfway(const Corner& a, const Corner& b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

} // namespace

int32_t OffsetOutlinePolygon(double d, stRndPoint* out)
{
    if (!g_BndList || !out || !g_RndPoints || g_RndCount <= 0) return -1;
    const int32_t c = g_BndList[0];
    if (c < 3 || c > OFFSET_OUTLINE_MAX || c > BND_LIST_MAX_POINTS) return -1;
    for (int32_t i = 1; i <= c; ++i)
        if (g_BndList[i] < 1 || g_BndList[i] > g_RndCount) return -1;
    auto vertex = [&](int32_t i) -> const stRndPoint& { return g_RndPoints[g_BndList[(i - 1) % c + 1]]; };

    std::vector<Corner> corners;
    corners.reserve(static_cast<size_t>(c) + 1);
    for (int32_t i = 1; i <= c; ++i) {
        const stRndPoint &a = vertex(i), &b = vertex(i + 1), &e = vertex(i + 2);
        Corner v{};
        // Outward (right of travel) for a counter-clockwise outline on the map.
        OffsetCorner(a.X, a.Y, b.X, b.Y, e.X, e.Y, -std::fabs(d), OUTLINE_OFFSET_TOL, &v.x, &v.y);
        if (!corners.empty() && Coincide(v, corners.back())) {
            if (corners.size() >= 2) {
                corners.back() = Halfway(corners.back(), corners[corners.size() - 2]);
                corners.push_back(v);
            } else {
                corners.push_back(v);
                corners.insert(corners.end() - 1, Halfway(v, corners.front()));
            }
            continue;
        }
        corners.push_back(v);
    }
    // The output and its end record must fit.
    if (static_cast<int64_t>(corners.size()) + 1 > OFFSET_OUTLINE_ROOM) return -1;
    for (size_t i = 0; i < corners.size(); ++i) {
        ClearRndPoint(&out[i]);
        out[i].X = corners[i].x;
        out[i].Y = corners[i].y;
        out[i].clipCode = 0;
    }
    out[corners.size()].clipCode = RND_END_MARK;
    return static_cast<int32_t>(corners.size());
}
