#pragma once
// The raster tracer: follows a drawn line (a contour of a scanned map) across
// the main background image and keeps it as a polyline of ground points; and
// the four-corner transform between a unit square and ground positions, used to
// place traced rasters and drawings by their corners. Ground pairs are (first,
// second) = (easting, northing); the unit square has SW at (0, 0), SE (1, 0),
// NW (0, 1) and NE (1, 1). Pixels are (column, row), row 0 the bottom row.
//
// Directions are numbers k = 0..255 for the angle k pi / 128 in pixel axes
// (cos along the row, sin along increasing row number); a line strength is
// 0..255, higher meaning more line-like.

#include "background/BackImage.h"

#include <cstdint>

constexpr int32_t TRACE_DEFAULT_THRESHOLD = 80;
constexpr int32_t TRACE_MAX_INDEX = 500;   // at most 501 points
constexpr int TRACE_SLOTS = 504;
constexpr int TRACE_BINS = 32;
constexpr int32_t TRACE_DIRECTIONS = 256;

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

    // ---- Tracing (the image loaded: bits, size, depth, stride, corners) ----
    // Strength of the 3 x 3 pixels around (x, y) weighted 1-2-4; 0 on the border or without an image.
    int32_t LineStrength(int32_t x, int32_t y) const;
    // Samples the Bresenham ray from (x, y) towards (ex, ey) into rayBins, s samples a bin;
    // major-axis length + 1 (0 without an image).
    int32_t SampleRay(int32_t x, int32_t y, int32_t ex, int32_t ey, int32_t s);
    // The direction a line leaves (x, y) in, -1 none (0 without an image); junction: an
    // opposite-going continuation when the start lies inside a long line.
    int32_t FindStartDirection(int32_t x, int32_t y);
    // The next direction near prev (any integer), s samples a bin; -1 none (0 without an
    // image); junction: a crossing line after a turn of more than 30.
    int32_t FollowStep(int32_t x, int32_t y, int32_t s, int32_t prev);
    // Traces from (currentX, currentY) in the current direction: the last index.
    int32_t TraceFromStart(bool fine);
    // Traces on from a clicked pixel: the last index (unchanged for the last point's pixel).
    int32_t TraceFromPoint(int32_t x, int32_t y, bool fine);

    // ---- The trace in ground coordinates ----
    int32_t OrientTowards(double first, double second);
    int32_t CutAtNearest(double first, double second);
    int32_t FindSelfCrossing() const;
    double LengthUpTo(int32_t n) const;
    double TurnAngleAt(int32_t i) const;
    void PointAtDistance(double s, double* first, double* second, double* signedDistance) const;
    // Removes every point (last index 0, slots zeroed).
    void ClearTrace();

    // The working image size the corner users set (the drawing georeference uses 1024 x 1024).
    int32_t width = 0, height = 0;
    const uint8_t* bits = nullptr;        // locked pixels while an action runs
    const uint32_t* palette = nullptr;    // 8-bit images: 0x00RRGGBB
    int32_t bitsPerPixel = 0;
    int32_t paperBlue = 0, paperGreen = 0, paperRed = 0;
    int32_t stride = 0;
    int32_t lineBit = 0;                  // 1-bit images: the bit value of line pixels
    int32_t threshold = TRACE_DEFAULT_THRESHOLD;
    int32_t direction = 0;
    int32_t previousDirection = 0;
    int32_t currentX = 0, currentY = 0, nextX = 0, nextY = 0;
    int32_t lastIndex = 0;
    int32_t junction = 0;
    int32_t rayBins[TRACE_BINS] = {};
    double traceX[TRACE_SLOTS] = {}, traceY[TRACE_SLOTS] = {};

private:
    void AppendPixel(int32_t x, int32_t y);
    int32_t TraceOn(bool fine);
    stBackImage m_rec{};
    bool m_usable = false;
};

extern RasterTracer g_RasterTracer;
