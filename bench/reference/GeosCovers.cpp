// GEOS's prepared covers over many points; see GeosCovers.h.

#include "GeosCovers.h"

#include <geos_c.h>

// Prepares the polygon once and tests each point against it, so the indexing cost is shared by all
// the points.
std::vector<uint8_t> GeosCovers(const double* xs, const double* ys, int count, const std::vector<double>& px,
                                const std::vector<double>& py)
{
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(count), 2);
    for (int k = 0; k < count; ++k) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(k), xs[k], ys[k]);
    // The ring takes ownership of seq, and the polygon then takes the ring, so destroying the
    // polygon frees all three.
    GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, seq);
    GEOSGeometry* polygon = GEOSGeom_createPolygon_r(h, ring, nullptr, 0);
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, polygon);
    std::vector<uint8_t> covered(px.size());
    for (size_t k = 0; k < px.size(); ++k) {
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(h, px[k], py[k]);
        // The call returns 2 on an exception, which this comparison turns into 0, not covered.
        covered[k] = GEOSPreparedCovers_r(h, prepared, point) == 1;
        GEOSGeom_destroy_r(h, point);
    }
    // The prepared geometry refers to the polygon, so it goes first.
    GEOSPreparedGeom_destroy_r(h, prepared);
    GEOSGeom_destroy_r(h, polygon);
    GEOS_finish_r(h);
    return covered;
}
