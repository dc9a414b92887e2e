#pragma once
// Raster files of the main image: BMP, TIFF, PNG and JPEG read into the working
// copy (g_MainImage, g_MainImageBits, g_MainImagePalette) in the store's
// bottom-up layouts, and the main image or the rendered view written as BMP,
// TIFF or JPEG.
//
// A reader builds its pixels in a new block and replaces the main image only
// when the whole file was read: a failed read leaves the previous image (or
// none) exactly as it was and no block behind. Sizes taken from a file are
// checked before anything is allocated; LastImageFileProblem says why a file
// was refused.

#include <cstdint>
#include <cstdio>

// ReadBmpPixels.
constexpr int BMP_READ = 0;
constexpr int BMP_FAILED = -9999;
// TiffImageInfo kinds.
constexpr int TIFF_KIND_NONE = 0;
constexpr int TIFF_KIND_BILEVEL = 2;
constexpr int TIFF_KIND_PALETTE = 256;
constexpr int TIFF_KIND_GREY = -256;
constexpr int TIFF_KIND_RGB = 32000;
// ReadBackgroundPng.
constexpr int PNG_READ_COLOR = 0;
constexpr int PNG_NOT_OPENED = 1;
constexpr int PNG_NOT_PNG = 2;
constexpr int PNG_NOT_READ = 3;     // an unsupported pixel depth or a damaged file: no image
constexpr int PNG_READ_INDEXED = 9;
// ReadBackgroundJpeg.
constexpr int JPEG_READ = 0;
constexpr int JPEG_NOT_OPENED = 1;
constexpr int JPEG_LIBRARY_ERROR = 2;
constexpr int JPEG_NO_MEMORY = 9;

// Why the last reader refused a file (CP932; empty when it gave no reason).
const char* LastImageFileProblem();

int ReadBackgroundBmp(const char* path);
int ReadBmpPixels(FILE* fp);
// 1 read, 0 not.
int ReadBackgroundTiff(const char* path);
void TiffImageInfo(const char* path, int32_t* width, int32_t* height, int32_t* kind);
int ReadBackgroundPng(const char* path, int32_t* width, int32_t* height, int32_t* is1Bit);
int ReadBackgroundJpeg(const char* path, int32_t* width, int32_t* height);
// Reads any of the four by the file's first bytes: 1 read, 0 not.
int ReadBackgroundImageFile(const char* path);

// Writers: 1 written, 0 not (a partly written file is removed).
int SaveBackgroundBmp(const char* path);
// rows in the store's layout (bottom row first, stride bytes each); bitsPerPixel 1, 8 or 32.
// -1, after a message naming the limit, for a picture whose file could pass the
// 4 GB a classic TIFF holds (nothing written).
int WriteTiffImage(const char* path, const uint8_t* rows, int32_t width, int32_t height, int32_t stride,
                   int32_t bitsPerPixel, const uint32_t* palette);
// A picture of 0x00RRGGBB pixels, top row first, stride pixels a row.
struct stFramePixels {
    const uint32_t* pixels;
    int32_t width, height, stride;
};
int SaveFramePixelsBmp(const char* path, const stFramePixels& t);
int SaveFramePixelsJpeg(const char* path, const stFramePixels& t, int quality);
