#pragma once
// The placement record of a background image and the working copy of the main
// image. Ground positions here are (x, y) = (easting, northing); image control
// points are (column, row counted from the bottom row) in pixels.

#include "platform/base/Win32Types.h"

#include <cstdint>

constexpr int BACK_IMAGE_RECORD_BYTES = 624;
constexpr int BACK_IMAGE_MAP_COEFFS = 34;   // room for the mapping and its inverse

// placeState values.
constexpr int32_t BACK_IMAGE_UNPLACED = 0;
constexpr int32_t BACK_IMAGE_PLACED = 1;        // corners form a parallelogram
constexpr int32_t BACK_IMAGE_PROJECTIVE = 4;    // corners form a general quadrilateral

struct stBackImage {
    double cornerNW[2], cornerNE[2], cornerSW[2], cornerSE[2];
    double sideBottom, sideTop, sideLeft, sideRight;
    double sourceRect[4];     // x1, y1, x2, y2 of a ground rectangle
    double editPoint[2];      // control point being edited in the position dialog
    double groundCtl[4][2];
    double imageCtl[4][2];
    int32_t ctlSet[4];
    int32_t width, height;
    int32_t editIndex;
    int32_t placeState;       // BACK_IMAGE_ values
    int32_t source;           // 0 no image; 1 file; 3 visible-area map; 16 + kind web tiles
    int32_t overlayMode;      // 0 hidden, 1 overwrite, 2 AND, 3 OR, 4 half blend
    int32_t is1Bit;
    int32_t keepPalette;
    int32_t is8Bit;
    int32_t paletteOffset;
    int32_t stride;
    int32_t show3D;
    int32_t colorZero, colorOne;   // colours of a 1-bit image, red in the low byte
    int32_t mapKind;
    int32_t mapVariant;
    double mapCoeffs[BACK_IMAGE_MAP_COEFFS];
};
static_assert(sizeof(stBackImage) == BACK_IMAGE_RECORD_BYTES);

extern stBackImage g_MainImage;

// The pixels of the main image (moveable memory, locked while a frame is drawn;
// null when no image is loaded), its palette (0x00RRGGBB) and its switches.
extern HGLOBAL g_MainImageBits;
extern uint32_t g_MainImagePalette[256];
extern int32_t g_ShowBackImage;      // non-zero: the main image is shown
extern int32_t g_MainImageMode;      // 3D display option of the main image
extern int32_t g_TileShown;          // the live map-tile layer is on
extern int32_t g_TileGridShown;      // the requested tile area is drawn as a grid
