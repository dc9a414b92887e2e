// Conversions per second of the plane rectangular coordinate series and the
// datum change, one core, over points spread up to 3 degrees around zone 9.

#include "app/Geodesy.h"

#include "support/BenchTerrain.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The inputs are built in full before the clock starts, then ConvertAll passes every point through
// a small lambda that wraps the conversion under test. The forward and datum benchmarks share the
// geographic grid; the inverse one gets plane points made from that same grid with the same
// ellipsoid and origin.
constexpr int POINT_COUNT = 4096;
constexpr int ZONE = 9;

struct GeoPoint {
    double latitude, longitude;
};
struct PlanePoint {
    double x, y;
};

stEllipsoid Grs80()
{
    stEllipsoid ell;
    InitEllipsoidByKey(&ell, ELLIPSOID_KEY_GRS80);
    return ell;
}

// A 64 x 64 grid over +-3 degrees about the zone origin.
std::vector<GeoPoint> GeoPoints()
{
    std::vector<GeoPoint> points;
    // Must agree with the 64 x 64 loops below: 64 * 64 = 4096, so the vector fills without
    // reallocating.
    points.reserve(POINT_COUNT);
    // Dividing by 63 puts both edges on the grid: index 0 gives -3 degrees and index 63 gives +3.
    // No point falls on the origin itself, as indices 31 and 32 lie about 0.048 degrees to either
    // side.
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            points.push_back({g_ZoneOrigins.latitude[ZONE] - 3.0 + 6.0 * i / 63.0,
                              g_ZoneOrigins.longitude[ZONE] - 3.0 + 6.0 * j / 63.0});
    return points;
}

std::vector<PlanePoint> PlanePoints(const stEllipsoid& ell)
{
    std::vector<PlanePoint> points;
    for (const GeoPoint& g : GeoPoints()) {
        PlanePoint p;
        GeoToPlane(ell, &p.x, &p.y, g_ZoneOrigins.latitude[ZONE], g_ZoneOrigins.longitude[ZONE],
                   g.latitude, g.longitude);
        points.push_back(p);
    }
    return points;
}

// Runs convert(point, &out1, &out2) over every point per iteration.
template <class Point, class Convert>
void ConvertAll(benchmark::State& state, const std::vector<Point>& points, Convert convert)
{
    for (auto _ : state) {
        for (const Point& p : points) {
            double out1, out2;
            convert(p, &out1, &out2);
            // Both results are marked as used for each point; otherwise the compiler could drop a
            // conversion whose output nobody reads.
            benchmark::DoNotOptimize(out1);
            benchmark::DoNotOptimize(out2);
        }
    }
    // One item is one conversion, 4096 per iteration, so the reported item rate is conversions per
    // second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

}  // namespace

static void BM_GeoToPlane(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    const stEllipsoid ell = Grs80();
    const double lat0 = g_ZoneOrigins.latitude[ZONE], lon0 = g_ZoneOrigins.longitude[ZONE];
    ConvertAll(state, GeoPoints(), [&](const GeoPoint& g, double* x, double* y) {
        GeoToPlane(ell, x, y, lat0, lon0, g.latitude, g.longitude);
    });
}
BENCHMARK(BM_GeoToPlane);

static void BM_PlaneToGeo(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    const stEllipsoid ell = Grs80();
    const double lat0 = g_ZoneOrigins.latitude[ZONE], lon0 = g_ZoneOrigins.longitude[ZONE];
    // The argument is evaluated before ConvertAll is entered, so the forward conversions that make
    // the plane points are not timed.
    ConvertAll(state, PlanePoints(ell), [&](const PlanePoint& p, double* lat, double* lon) {
        PlaneToGeo(ell, p.x, p.y, lat0, lon0, lat, lon);
    });
}
BENCHMARK(BM_PlaneToGeo);

static void BM_TransformDatumHelmert(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    const stEllipsoid source = Grs80();
    stEllipsoid target;
    InitEllipsoidBessel(&target);
    // TransformDatumHelmert gets its coordinates through the same pointers it returns them in, so
    // each call first copies the source point there. This also keeps one iteration's results from
    // feeding the next.
    ConvertAll(state, GeoPoints(), [&](const GeoPoint& g, double* lat, double* lon) {
        *lat = g.latitude;
        *lon = g.longitude;
        TransformDatumHelmert(HELMERT_WORLD_TO_TOKYO, source, target, lat, lon);
    });
}
BENCHMARK(BM_TransformDatumHelmert);

BENCHMARK_MAIN();
