#pragma once
// Drawing the background-drawing store into a square picture: lines, points
// as small pluses, texts in the stroke font (a font unit is a 32nd of the text
// height, angles counter-clockwise from the easting axis), in a palette index per DXF colour (8-bit) or as set bits
// (1-bit, the most significant bit the leftmost pixel). Rows run bottom-up:
// row 0 is the southern edge.

#include "dxf/DxfStore.h"

#include <cstdint>

struct stDxfRasterSpec {
    int32_t width = 0;           // pixels along each side
    bool oneBit = false;
    int64_t stride = 0;          // bytes from one row to the next
    double centerX = 0, centerY = 0;   // ground position of the picture's centre (X northing)
    double size = 0;             // ground length of a side
    bool thick = false;          // lines three pixels wide
    bool showHidden = false;     // records of hidden layers (negative colour) drawn too
    double textScale = 1;        // text heights times this (the georeference's scale)
    double textTurnDeg = 0;      // subtracted from text angles (the georeference's rotation)
};

// Palette entry of a DXF colour: 60 + |colour| for |colour| up to 15, else 60.
uint8_t DxfColourEntry(int32_t colour);

// Draws records 1..count of v into pixels (spec.stride x spec.width bytes,
// cleared by the caller). Lines are clipped to pixels 0 .. width - 2.
void RasterizeDxf(const stDxfVertex* v, int32_t count, const stDxfRasterSpec& spec, uint8_t* pixels);
