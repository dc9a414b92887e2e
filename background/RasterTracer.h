#pragma once
// The four-corner transform between a unit square and ground positions, used to
// place traced rasters and drawings by their corners. Ground pairs are (first,
// second) = (easting, northing); the unit square has SW at (0, 0), SE (1, 0),
// NW (0, 1) and NE (1, 1).

#include "background/BackImage.h"

#include <cstdint>

class RasterTracer {
public:
    // Stores the corners and chooses the mapping: affine (SW + u(SE - SW) + v(NW - SW))
    // when both pairs of opposite sides have equal lengths, otherwise the projective
    // mapping through all four corners. False, and every position maps to SW (and
    // back to (0, 0)), when the corners enclose no area.
    bool SetCorners(double nwFirst, double nwSecond, double neFirst, double neSecond, double swFirst,
                    double swSecond, double seFirst, double seSecond);
    void MapToGround(double u, double v, double* first, double* second) const;
    void MapFromGround(double first, double second, double* u, double* v) const;

    bool Projective() const { return m_rec.placeState == BACK_IMAGE_PROJECTIVE; }
    bool Usable() const { return m_usable; }
    // The working image size the corner users set (the drawing georeference uses 1024 x 1024).
    int32_t width = 0, height = 0;

private:
    stBackImage m_rec{};
    bool m_usable = false;
};

extern RasterTracer g_RasterTracer;
