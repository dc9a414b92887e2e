#pragma once
// The elevation colour table: one 512 x 512 picture of 32-bit colours that the
// TIN surface is textured from. A row is an elevation band (or slope class),
// column 63 - k the band colour at shade level k.
//
// Rows 0..127 below-range colour, 128..367 the 240 band rows of the scheme, 368
// a copy of 367, 369..511 above-range colour. Column 0 the row's colour, columns
// 1..63 that colour times 0.3 + 0.7 (63 - k) / 63 per channel (truncated),
// column 64 times 0.2, columns 65..511 the colour again.

#include "background/BackImage.h"
#include "contour/ElevColorParams.h"

#include <cstdint>

constexpr int ELEV_TABLE_SIDE = 512;
constexpr int ELEV_TABLE_STRIDE = ELEV_TABLE_SIDE * 4;
constexpr size_t ELEV_TABLE_BYTES = 0x100800;   // 513 rows of 512 pixels; the last is not used
constexpr int ELEV_TABLE_BAND_FIRST = 128;      // first band row
constexpr int ELEV_TABLE_BAND_ROWS = 240;
constexpr int ELEV_TABLE_SHADE_COLUMNS = 63;    // columns 1..63 darken with the column
constexpr int ELEV_TABLE_DARK_COLUMN = 64;

// The pixels of a picture handed to the rasteriser and the image drawing.
struct stTextureDesc {
    const void* pixels;       // null: none
    int32_t width, height;
    int32_t bitsPerPixel;     // 1, 8 or 32
    int32_t stride;           // bytes a row
    int32_t ownsPixels;       // the pixels are a copy that the user frees
    uint32_t palette[256];    // 0x00RRGGBB, for 1- and 8-bit pictures
};

extern uint32_t* g_ElevColorBuf;          // the table; null before a build or after a failed one
extern stTextureDesc g_ElevColorTexture;  // the table as a texture (pixels g_ElevColorBuf)
extern stBackImage g_ElevColorImage;      // the table as a placed image of 512 x 512

// Builds the table from the scheme of g_ElevColorParams into a new block (the
// old one is freed first). Null when the block cannot be had; the texture then
// has no pixels and the surface is drawn without colouring.
uint32_t* BuildElevationColorBuffer();
// Frees the table (data clear, end of the program).
void FreeElevationColorBuffer();
