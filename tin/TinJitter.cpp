#include "tin/TinJitter.h"

#include "app/DataStore.h"
#include "tin/TinPredicates.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Twice the most a pair moves a point, and a line's ends, apart across the line
// (each by at most 32768 steps on each axis), and the clearance: a point farther
// from every outline line keeps its side whatever the pairs.
constexpr double NEAR_REACH = 4 * 32768 * TIN_JITTER_UNIT;
constexpr double PAIR_SPAN = 32768 * TIN_JITTER_UNIT;   // the pairs' components lie in [0, PAIR_SPAN)
constexpr double OFFSET_LOW = -4 * TIN_OUTLINE_CLEARANCE;   // an offset's components lie in (OFFSET_LOW, TIN_JITTER_MAX)
constexpr int MOVE_ROUNDS = 6;   // moves away from the lines still too near; one or two serve a single line

// The fixed 15-bit sequence the pairs are drawn from.
class JitterSequence {
public:
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state = 1;
};

// A point of the run near outline line `line` (outline[line] -> outline[line + 1]).
struct stNearLine {
    int32_t k;      // point number
    int32_t w;      // working number
    int32_t line;
};

// An outline line a point is near, on the jittered coordinates: its start, its
// unit normal towards the point's stored side, and the place beside the point
// (0 at the start, 1 at the end).
struct stHeldSide {
    double ax, ay, bx, by;
    double nx, ny;
    double along;
    double toward;  // the stored side: 1 where the orientation of start, end, point is > 0, else -1
    int32_t a, b;   // its point numbers
};

// Distance of (px, py) from the segment a-b.
double SegmentDistance(double ax, double ay, double bx, double by, double px, double py)
{
    const double ux = bx - ax, uy = by - ay, vx = px - ax, vy = py - ay;
    const double uu = ux * ux + uy * uy;
    const double t = uu > 0 ? std::clamp((ux * vx + uy * vy) / uu, 0.0, 1.0) : 0.0;
    return std::hypot(vx - t * ux, vy - t * uy);
}

} // namespace

CTinJitter::CTinJitter(const stRndPoint* points, const int32_t* outline) : m_pts(points), m_outline(outline)
{
    JitterSequence draw;
    for (stTinOffset& pair : m_pairs) {
        pair.x = draw.Next() * TIN_JITTER_UNIT;
        pair.y = draw.Next() * TIN_JITTER_UNIT;
    }
}

int32_t CTinJitter::KeepOutlineSides(const stTinCellFrame& frame, const CellPoints& cellPoints,
                                     const Place& place) const
{
    const int32_t n = m_outline[0];
    const int side = frame.side;
    const double cellX = frame.extentX / side, cellY = frame.extentY / side;
    auto index = [side](double v, double origin, double cell) {
        const double f = std::floor((v - origin) / cell);
        if (!(f >= 0)) return 0;
        return f > side - 1 ? side - 1 : static_cast<int>(f);
    };

    // The points within the reach of each outline line, from the cells along it:
    // per column (widened by a cell either way and the reach) the rows of the
    // line's Y there, widened alike.
    std::vector<stNearLine> near;
    for (int32_t i = 1; i <= n; ++i) {
        const stRndPoint& a = m_pts[m_outline[i]];
        const stRndPoint& b = m_pts[m_outline[i + 1]];
        const PointVisit visit = [&](int32_t w, int32_t k) {
            const stRndPoint& p = m_pts[k];
            if (SegmentDistance(a.X, a.Y, b.X, b.Y, p.X, p.Y) <= NEAR_REACH) near.push_back({k, w, i});
        };
        const double loX = std::min(a.X, b.X), hiX = std::max(a.X, b.X);
        const int ix0 = std::max(index(loX - NEAR_REACH, frame.x0, cellX) - 1, 0);
        const int ix1 = std::min(index(hiX + NEAR_REACH, frame.x0, cellX) + 1, side - 1);
        for (int ix = ix0; ix <= ix1; ++ix) {
            const double xa = std::clamp(frame.x0 + (ix - 1) * cellX - NEAR_REACH, loX, hiX);
            const double xb = std::clamp(frame.x0 + (ix + 2) * cellX + NEAR_REACH, loX, hiX);
            double ya = a.Y, yb = b.Y;
            if (a.X != b.X) {
                ya = a.Y + (b.Y - a.Y) * ((xa - a.X) / (b.X - a.X));
                yb = a.Y + (b.Y - a.Y) * ((xb - a.X) / (b.X - a.X));
            }
            const int iy0 = std::max(index(std::min(ya, yb) - NEAR_REACH, frame.y0, cellY) - 1, 0);
            const int iy1 = std::min(index(std::max(ya, yb) + NEAR_REACH, frame.y0, cellY) + 1, side - 1);
            for (int iy = iy0; iy <= iy1; ++iy) cellPoints(ix, iy, visit);
        }
    }
    if (near.empty()) return 0;

    std::sort(near.begin(), near.end(),
              [](const stNearLine& l, const stNearLine& r) { return l.k != r.k ? l.k < r.k : l.line < r.line; });
    near.erase(std::unique(near.begin(), near.end(),
                           [](const stNearLine& l, const stNearLine& r) { return l.k == r.k && l.line == r.line; }),
               near.end());
    std::vector<int32_t> outlinePoints(m_outline + 1, m_outline + n + 1);
    std::sort(outlinePoints.begin(), outlinePoints.end());

    int32_t changed = 0;
    std::vector<stHeldSide> held;
    for (size_t g = 0; g < near.size();) {
        size_t e = g;
        while (e < near.size() && near[e].k == near[g].k) ++e;
        const int32_t k = near[g].k;
        const size_t first = g;
        g = e;
        if (std::binary_search(outlinePoints.begin(), outlinePoints.end(), k)) continue;

        // The side of each line the point lies on, stored.
        const stRndPoint& p = m_pts[k];
        held.clear();
        bool onLine = false;
        for (size_t q = first; q < e && !onLine; ++q) {
            const int32_t a = m_outline[near[q].line], b = m_outline[near[q].line + 1];
            const stRndPoint &A = m_pts[a], &B = m_pts[b];
            const double orient = TinOrient(A.X, A.Y, B.X, B.Y, p.X, p.Y);
            const double ax = A.X + Pair(a).x, ay = A.Y + Pair(a).y, bx = B.X + Pair(b).x, by = B.Y + Pair(b).y;
            const double length = std::hypot(bx - ax, by - ay);
            if (orient == 0 || !(length > 0)) {
                onLine = true;
                break;
            }
            const double toward = orient > 0 ? 1.0 : -1.0;
            const double ux = B.X - A.X, uy = B.Y - A.Y;
            const double along = std::clamp((ux * (p.X - A.X) + uy * (p.Y - A.Y)) / (ux * ux + uy * uy), 0.0, 1.0);
            held.push_back(
                {ax, ay, bx, by, -toward * (by - ay) / length, toward * (bx - ax) / length, along, toward, a, b});
        }
        if (onLine) continue;

        // Distance from a held line to the point moved by offset j, on the point's side.
        auto clearance = [&p](const stHeldSide& h, const stTinOffset& j) {
            return h.nx * (p.X + j.x - h.ax) + h.ny * (p.Y + j.y - h.ay);
        };
        auto nearest = [&](const stTinOffset& j, double* least) {
            size_t at = 0;
            *least = clearance(held[0], j);
            for (size_t q = 1; q < held.size(); ++q) {
                const double c = clearance(held[q], j);
                if (c < *least) {
                    *least = c;
                    at = q;
                }
            }
            return at;
        };
        const stTinOffset& own = Pair(k);
        double least = 0;
        const stHeldSide& worst = held[nearest(own, &least)];
        if (least >= TIN_OUTLINE_CLEARANCE) continue;

        const stTinOffset &ja = Pair(worst.a), &jb = Pair(worst.b);
        stTinOffset j{ja.x + worst.along * (jb.x - ja.x), ja.y + worst.along * (jb.y - ja.y)};
        const double target = TIN_OUTLINE_CLEARANCE * (1 + own.x / PAIR_SPAN);
        for (int round = 0; round < MOVE_ROUNDS; ++round) {
            const stHeldSide& h = held[nearest(j, &least)];
            if (least >= TIN_OUTLINE_CLEARANCE) break;
            j.x += (target - least) * h.nx;
            j.y += (target - least) * h.ny;
        }
        nearest(j, &least);
        bool keeps = least >= TIN_OUTLINE_CLEARANCE / 2 && j.x > OFFSET_LOW && j.x < TIN_JITTER_MAX &&
                     j.y > OFFSET_LOW && j.y < TIN_JITTER_MAX;
        const double px = p.X + j.x, py = p.Y + j.y;
        for (size_t q = 0; q < held.size() && keeps; ++q) {
            const stHeldSide& h = held[q];
            keeps = TinOrient(h.ax, h.ay, h.bx, h.by, px, py) * h.toward > 0;
        }
        if (!keeps) continue;
        place(near[first].w, j);
        ++changed;
    }
    return changed;
}
