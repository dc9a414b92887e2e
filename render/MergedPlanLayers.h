#pragma once
// The plan view's random points and TIN edges at the cost of what the view can
// show: every pixel gets the number of the last point (or line) that would be
// drawn over it, and only then its colour. The picture is that of the plain
// layers (ParallelLayers.h) drawn on one thread, point after point and line
// after line, pixel for pixel, whatever the number of threads.
//
// What a frame needs of the data is kept beside them: for every point the
// highest line ending there, and boxes of runs of points and of lines. Then
//   - a line whose pixels are only those of its two ends (shorter than a pixel
//     in plan, both ends inside the window) is not read: its ends' points carry
//     its number, and a point hands its highest line to its pixel;
//   - runs of lines or points outside the window are passed over whole;
//   - every other line is traced as the plain layer traces it.
// The kept data are trusted only for frames that move the view over unchanged
// data (g_RedrawViewMoveOnly); every other frame forgets them, and the next
// frame that may use them makes them again.

#include <cstdint>

// The TIN edges as DrawTinEdgesParallel draws them; false (nothing drawn) in
// 3D, with colour-named ends, or without memory: the caller draws them plainly.
bool DrawTinEdgesMerged();
// The points as DrawPointsParallel draws them; false as above (3D, no memory).
bool DrawPointsMerged();
// The kept data are forgotten; the next merged frame makes them again.
void ForgetMergedPlanLayers();
// Whether the kept data of the edges and of the points are made (for tests and
// benchmarks).
bool MergedPlanLayersKept();

// What the last merged edges and points read, for benchmarks: the point records
// the edges and the points visited, and the line records the edges traced.
struct stMergedPlanReads {
    int64_t edgePoints = 0, points = 0, lines = 0;
};
extern stMergedPlanReads g_MergedReads;
