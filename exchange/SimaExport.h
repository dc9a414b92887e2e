#pragma once
// The SIMA survey exchange file of the random points, the TIN and the contour
// lines: coordinate records (A01) for the points and every contour vertex, then
// the parcels (D00 .. D99): one per triangle with its three boundary points, or
// one holding a triangle list (E01), and one per contour polyline.

#include <cstdint>

constexpr int SIMA_WRITTEN = 0, SIMA_FAILED = -1;

// Writes path from the document's points, TIN and contour work file. contours
// and tin choose the parts; parcels 1 writes each triangle as a parcel, 0 one
// parcel with the triangle list. Returns -1 when neither part is chosen or the
// file (or the private temporary file of the parcels) cannot be written: no
// file is left then. A contour work file that cannot be opened leaves the
// contours out and sets *contoursLeftOut (null allowed).
int WriteSimaFile(const char* path, int32_t contours, int32_t tin, int32_t parcels,
                  bool* contoursLeftOut = nullptr);
