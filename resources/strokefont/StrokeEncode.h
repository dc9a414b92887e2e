#pragma once
// From glyph strokes in grid units to the code bytes of the stroke font: line
// simplification, snapping to the integer grid, and the shortest coding we find.

#include <cstdint>
#include <vector>

struct GridPt {
    double x, y;
};
// Polylines in grid units (x right, y up). Polylines that meet share the exact
// same point, which keeps them joined through snapping.
using GlyphStrokes = std::vector<std::vector<GridPt>>;

struct EncodeParams {
    double simplifyTol;  // Douglas-Peucker tolerance in grid units
    double axisSlope;    // a segment flatter than this (|dy| / |dx|, or the reverse) is made exact
    double axisSlack;    // ... as is one whose offset across is below this many units
};

// Code bytes of the glyph, ended by STROKE_GLYPH_END. *segments receives the
// number of segments the run draws.
std::vector<uint8_t> EncodeGlyph(const GlyphStrokes& strokes, const EncodeParams& params, int* segments);

// The polyline's points that Douglas-Peucker keeps at tolerance tol (grid
// units); the ends always stay.
std::vector<GridPt> SimplifyPolyline(const std::vector<GridPt>& pts, double tol);
