#pragma once
// Glyphs of a Hershey font file (.jhf) and their placement in a single-byte cell
// of the stroke font.

#include "StrokeEncode.h"

#include <string>
#include <vector>

// The Hershey font both generators read, and the printable ASCII it gives.
constexpr const char* HERSHEY_FONT = "/usr/share/hershey-fonts/futural.jhf";
constexpr int ASCII_FIRST = 0x20, ASCII_LAST = 0x7E;

struct HersheyPoint {
    int x, y;  // Hershey units, y downwards; baseline 9, capital top -12
};

struct HersheyGlyph {
    int left, right;                                  // side bearings
    std::vector<std::vector<HersheyPoint>> strokes;   // pen-down runs
};

// Every glyph of the file in file order; throws when the file cannot be read or
// a record is cut short.
std::vector<HersheyGlyph> ReadHersheyFont(const std::string& path);

// The glyph centred in a 16-unit cell: capitals from y = 3 to 28, descenders
// pressed into the 3 units under the baseline, wide glyphs narrowed to fit.
GlyphStrokes HersheyToGrid(const HersheyGlyph& glyph);
