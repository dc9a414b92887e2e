#pragma once
// Merging the points in memory with a point file (".RND") along a polygon:
// inside the polygon the points in memory count, outside it those of the file.
// The polygon is an outline list (g_BndList's form: [0] the count n, [1..n]
// point numbers, [n + 1] the closing copy of [1]) of at least three points;
// a file point on its boundary counts as inside.

#include <cstdint>

// Estimated line count of a file from the carriage returns of its first
// 100,000-odd bytes; 0 when the file cannot be opened.
int64_t EstimateLineCount(const char* path);

// Writes a new point file: five header lines, every point in memory without
// the outside mark (flag2, as MarkPointsInPolygon mode 0 sets it), then every
// line of the input whose point lies outside the polygon (lines that are no
// point are copied too). The output replaces outPath only when it was written
// whole (it may name the input). The count written goes to the status bar;
// files that cannot be opened, read or written are reported.
void MergeRndFiles(const int32_t* list, const char* inPath, const char* outPath);

// Appends the file's points to the points in memory: points in memory marked
// outside, and file points inside the polygon, are set not used (flag1 1).
// The TIN of the file's ".tri" companion is appended with its point numbers
// shifted behind the points that were there. A file that cannot be opened or
// is damaged, a damaged ".tri" and a point array or TIN that cannot grow are
// reported; the points added up to a growth failure stay.
void MergeRndIntoDocument(const int32_t* list, const char* path);
