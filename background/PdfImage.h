#pragma once
// The first usable raster image of a PDF file, written to a temporary file that
// the ordinary readers load: CCITT fax data behind a TIFF header, DCT data
// copied as a JPEG file, Flate data inflated behind a BMP header. The file is
// searched object by object; no page is rendered.

#include <cstdio>

constexpr int PDF_NO_IMAGE = 0;
constexpr int PDF_WROTE_TIFF = 1;
constexpr int PDF_WROTE_JPEG = 2;
constexpr int PDF_WROTE_BMP = 3;

// path: a writable buffer holding a name ending in ".tif", changed in place:
// its extension becomes "jpg" or "BMP" for those results. pdf is closed in every case.
int ExtractPdfImage(char* path, FILE* pdf);
