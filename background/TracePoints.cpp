// Random points from a finished raster trace; see TracePoints.h.

#include "background/TracePoints.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double CLOSED_FRACTION = 0.2;    // of the first segment: the end meets the start

// Linear from startZ at s = 0 to endZ at s = length: 10 to 20 over a length of 50 gives 14 at s =
// 20. A zero length gives startZ instead of a division by zero.
double ZAt(double s, double length, double startZ, double endZ)
{
    return length > 0.0 ? startZ + (endZ - startZ) * s / length : startZ;
}

stTracePoint At(const RasterTracer& t, double s, double length, double startZ, double endZ)
{
    stTracePoint p{};
    double signedDistance = 0;
    t.PointAtDistance(s, &p.first, &p.second, &signedDistance);
    p.s = s;
    p.z = ZAt(s, length, startZ, endZ);
    return p;
}

} // namespace

// With length 10 and interval 4 the points lie at 0, 4 and 8; the next distance, 12, passes the
// end by just 2, so the end is added as a fourth. With length 9 it passes by 3, more than half the
// interval, and the end takes the place of the point at 8.
std::vector<stTracePoint> PlanTracePointsByInterval(const RasterTracer& t, double interval, double startZ,
                                                    double endZ)
{
    std::vector<stTracePoint> out;
    const double length = t.LengthUpTo(t.lastIndex);
    // Written as negated comparisons so that a NaN is refused too.
    if (!(length > 0.0) || !(interval > 0.0)) return out;
    int64_t k = 0;
    for (; k * interval <= length; ++k) out.push_back(At(t, k * interval, length, startZ, endZ));
    // The end is copied from the last vertex with endZ as given, so no rounding of an
    // interpolation gets into it.
    stTracePoint end{t.traceX[t.lastIndex], t.traceY[t.lastIndex], endZ, length};
    const double toStart = std::hypot(end.first - t.traceX[0], end.second - t.traceY[0]);
    if (toStart < interval && out.size() >= 2) return out;
    if (k * interval - length > interval / 2 && out.size() > 1) out.back() = end;
    else out.push_back(end);
    return out;
}

std::vector<stTracePoint> PlanTracePointsByTurns(const RasterTracer& t, double interval, double judgeAngle,
                                                 double startZ, double endZ, bool* closedDrop)
{
    std::vector<stTracePoint> out;
    *closedDrop = false;
    const int32_t last = t.lastIndex;
    const double length = t.LengthUpTo(last);
    double sum = 0.0, previous = 0.0;
    for (int32_t i = 0; i <= last; ++i) {
        // The turn at i is added before the test, so a vertex counts its own turn; the sum
        // restarts at zero once a vertex is taken.
        sum += std::fabs(t.TurnAngleAt(i));
        if (!(i == 0 || i == last || sum > judgeAngle)) continue;
        const double s = t.LengthUpTo(i);
        if (i > 0 && interval > 0.0 && s - previous > interval) {
            // A gap of 10 with interval 4 gives two points, spaced 10 / 3 apart at 3.33 and 6.67,
            // so the spacing stays below the interval.
            const auto between = static_cast<int64_t>((s - previous) / interval);
            for (int64_t j = 1; j <= between; ++j)
                out.push_back(At(t, previous + j * (s - previous) / (between + 1), length, startZ, endZ));
        }
        out.push_back({t.traceX[i], t.traceY[i], i == last ? endZ : ZAt(s, length, startZ, endZ), s});
        previous = s;
        sum = 0.0;
    }
    if (out.size() > 2 && last >= 1) {
        const double first = std::hypot(t.traceX[1] - t.traceX[0], t.traceY[1] - t.traceY[0]);
        const stTracePoint& e = out.back();
        *closedDrop = std::hypot(e.first - t.traceX[0], e.second - t.traceY[0]) < CLOSED_FRACTION * first;
    }
    return out;
}

void CopyTracePointName(char* dst, const char* name)
{
    std::memset(dst, 0, RND_NAME_BYTES);
    std::strncpy(dst, name ? name : "", RND_NAME_BYTES - 1);
    // The cut comes after the bytes are copied, since it works on the terminated string in dst.
    TruncateSjisString(dst, RND_NAME_CHARS);
}

int32_t AppendTracePoints(const std::vector<stTracePoint>& points, int32_t room, const char* name, int16_t invalid,
                          uint8_t plot)
{
    if (EnsureRndRoomFor(std::max<int32_t>(room, static_cast<int32_t>(points.size()))) != 0) return -1;
    stRndPoint p;
    ClearRndPoint(&p);
    CopyTracePointName(p.name, name);
    p.flag1 = invalid;
    p.flag2 = plot;
    int32_t added = 0;
    for (const stTracePoint& t : points) {
        // Stops early enough that index g_RndCount + 1 still lies inside the array when the end
        // record is written. The number returned can therefore be smaller than the number of
        // points passed in.
        if (g_RndCount + 2 >= g_RndCapacity) break;
        // The trace holds easting first, the random points hold northing in X, hence the exchange.
        p.X = t.second;
        p.Y = t.first;
        p.Z = t.z;
        g_RndPoints[++g_RndCount] = p;
        ++added;
    }
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    return added;
}
