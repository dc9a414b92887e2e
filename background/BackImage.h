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

constexpr int BACK_IMAGE_SLOTS = 8;
constexpr int BACK_IMAGE_NAME_BYTES = MAX_PATH;

// The slot store: slot 0 mirrors the main image (its handle is the main image's
// block and is never freed through the slot), slots 1 to 7 hold further images.
extern stBackImage g_BackImages[BACK_IMAGE_SLOTS];
extern HGLOBAL g_BackImageBits[BACK_IMAGE_SLOTS];
extern char g_BackImageNames[BACK_IMAGE_SLOTS][BACK_IMAGE_NAME_BYTES];

extern stBackImage g_MainImage;
extern char g_MainImagePath[BACK_IMAGE_NAME_BYTES];

// The pixels of the main image (moveable memory, locked while a frame is drawn;
// null when no image is loaded), its palette (0x00RRGGBB) and its switches.
extern HGLOBAL g_MainImageBits;
extern uint32_t g_MainImagePalette[256];
extern int32_t g_ShowBackImage;      // non-zero: the main image is shown
extern int32_t g_MainImageMode;      // 3D display option of the main image
extern int32_t g_TileShown;          // the live map-tile layer is on
extern int32_t g_TileGridShown;      // the requested tile area is drawn as a grid

// What the renderer is given to draw one image. Cleared before it is filled.
struct stImageView {
    const uint8_t* pixels;
    int32_t width, height;
    int32_t bitsPerPixel;     // 1, 8 or 32
    int32_t stride;
    int32_t ownsPixels;       // 1: pixels is a heap buffer the drawing code frees with FreeImageView
    uint32_t palette[256];    // blue, green, red, 0 (0x00RRGGBB read as a value)
};

// A pixel-block handle that may be locked: neither null nor -1.
inline bool UsableImageHandle(HGLOBAL h)
{
    return h != nullptr && h != reinterpret_cast<HGLOBAL>(static_cast<intptr_t>(-1));
}

// ---- Slot store ---------------------------------------------------------------

// Empties every slot (slot 0's block belongs to the main image and is kept).
void FreeBackgroundImages();
// Sets the display entries of a 1-bit or a colour main image.
void SetMonoImageColors();
// Copies the working copy (record, block and name) into slot 0.
void WorkingCopyIntoSlotZero();
// Copies the working copy into the first slot whose handle is null: its index, or -1 when all are used.
int StoreMainImageInFreeSlot();
// Before a new main image replaces the working copy: a placed main image moves
// into slot 1 with the later slots (slot 7's image is dropped), each moved image
// shown half-blended; an unplaced one is freed. The working copy has no block after.
void MoveMainImageDown();
// Slot k becomes the main image (swapped with slot 0, then copied into the working copy).
void MakeSlotMainImage(int k);
// Frees slot k, moves the later slots down and makes the new slot 0 the main image.
void DeleteBackImageSlot(int k);
// The hook the list window sets so that emptying the store closes it.
extern void (*g_CloseBackImageList)();

// ---- Mapping between ground and image -----------------------------------------

// mapKind, mapVariant, the coefficients and placeState from the corners and sides.
void PrepareImageMapping(stBackImage* rec);
// Ground (x = easting, y = northing) to fractions of the image (0..1 left to right, bottom to top).
void WorldToImageUV(const stBackImage& rec, double x, double y, double* u, double* v);
void ImageUVToWorld(const stBackImage& rec, double u, double v, double* x, double* y);
void MainImageUVToWorld(double u, double v, double* x, double* y);

// ---- Image views ----------------------------------------------------------------

// 1 filled (the block stays locked: the caller unlocks it), 0 no usable block.
int MakeImageView(stImageView* view, HGLOBAL bits, const stBackImage& rec);
// A 1/4 or 1/8 view of a 1-bit image in grey levels for levels 4 and 8; otherwise,
// or when its buffer cannot be had, the full view with the renderer's two colours.
int MakeReducedImageView(stImageView* view, HGLOBAL bits, const stBackImage& rec, int32_t level);
// Frees the heap pixels of a view that owns them and clears it.
void FreeImageView(stImageView* view);
int32_t IsMonoImageMostlySet(const stBackImage& rec);
// Bytes of a 1-bit, 8-bit and 32-bit row; 0 when the width is out of range.
int32_t ImageStride(int32_t width, int32_t bitsPerPixel);
