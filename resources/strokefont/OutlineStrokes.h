#pragma once
// Strokes of an outline-font glyph: rendered to a bitmap, thinned to a
// one-pixel skeleton, traced into polylines and placed on the stroke-font grid.

#include "StrokeEncode.h"

#include <memory>
#include <string>

// Grid position of a point in em units (origin on the baseline):
// (xUnitsPerEm * x + originX, yUnitsPerEm * y + originY).
struct OutlinePlacement {
    double xUnitsPerEm;
    double yUnitsPerEm;
    double originX;
    double originY;
};

class OutlineStrokeTracer {
public:
    // Throws when the font cannot be opened.
    OutlineStrokeTracer(const std::string& fontPath, int pixelsPerEm);
    ~OutlineStrokeTracer();
    OutlineStrokeTracer(const OutlineStrokeTracer&) = delete;
    OutlineStrokeTracer& operator=(const OutlineStrokeTracer&) = delete;

    bool HasGlyph(char32_t code) const;
    // Centre lines of the glyph's strokes; empty for a blank glyph.
    GlyphStrokes Trace(char32_t code, const OutlinePlacement& place) const;

private:
    struct Face;
    std::unique_ptr<Face> m_face;
    int m_pixelsPerEm;
};
