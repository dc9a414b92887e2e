#pragma once
// The SIMA survey exchange file and the SUNMAP drawing file. SIMA: the random
// points, the TIN and the contour lines as coordinate records (A01) for the points and every contour vertex, then
// the parcels (D00 .. D99): one per triangle with its three boundary points, or
// one holding a triangle list (E01), and one per contour polyline.

#include <cstdint>

constexpr int SIMA_WRITTEN = 0, SIMA_FAILED = -1;

// Writes path from the document's points, TIN and contour work file. contours
// and tin choose the parts; parcels 1 writes each triangle as a parcel, 0 one
// parcel with the triangle list. Returns -1 when neither part is chosen or the
// file (or the private temporary file of the parcels) cannot be written: no
// file is left then. A contour work file that cannot be opened leaves the
// contours out and sets *contoursLeftOut (null allowed); without the TIN that
// is -1, and a file of that name stays as it was.
int WriteSimaFile(const char* path, int32_t contours, int32_t tin, int32_t parcels,
                  bool* contoursLeftOut = nullptr);

// ---- SUNMAP -------------------------------------------------------------------

// Writes the contour lines of the work file as a SUNMAP drawing file: the
// extents record (Y before X) of the random points (of the contour vertices
// when there are no points), the scale record, one record per vertex (code 1
// for the first of a polyline, 2 for the others, layer and line kind of main or
// index contours, Y, X, level). Returns 0 when written, -1 when the file could
// not be written or the contour work file cannot be read, SUNMAP_TOO_WIDE when
// a code or number written is wider than its columns (or no finite number),
// which would move the fields after it: *tooWide (null allowed) is that value.
// No file is left unless written.
constexpr int SUNMAP_TOO_WIDE = -2;
int WriteSunmapFile(const char* path, int32_t scale, int32_t mainLine, int32_t indexLine, int32_t mainLayer,
                    int32_t indexLayer, double* tooWide = nullptr);
