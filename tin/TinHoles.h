#pragma once
// Holes on the TIN. A hole line is a TIN line whose point numbers are negative:
// marking negates its start, end and both apexes, releasing makes them positive
// again; TRI_NO_SIDE is never changed. Everything that reads the TIN takes
// absolute values; the contour tracer, the area reports and the drawing read
// the signs.
//
// The ring operations take the ring in g_PickList (count c, points, the first
// point again) and its size c + 1; they do nothing for a size below 4 (fewer than
// three distinct points), for a ring that names a point that does not exist or
// when their work memory cannot be had. They first classify the points in the
// clip-code byte: HOLE_POINT_IN strictly inside the ring, HOLE_POINT_ON a ring
// point, HOLE_POINT_OUT any other (the drawing recomputes the clip codes). A
// taken line gets state bit 0x10 on its start point, a line not taken has it
// cleared there.

#include <cstdint>

constexpr uint8_t HOLE_POINT_OUT = 0;
constexpr uint8_t HOLE_POINT_IN = 1;
constexpr uint8_t HOLE_POINT_ON = 3;

// Lines inside the ring, judged by their ends: both in, or one in and one on;
// with both ends on the ring, when the midpoint is inside or on the ring or the
// line is a ring edge. release 0 marks them, 1 releases them.
void MarkLinesInSelectionPolygon(int32_t ringSize, int32_t release);
// Lines whose right triangle lies inside the ring: every corner in or on and at
// least one in; with all three on the ring, when the centroid is inside or on it.
void MarkTrianglesInSelectionPolygon(int32_t ringSize);
// Removes the lines inside the ring (both ends in, or one in and one on). A line
// between two ring points goes when the triangles on both its sides are cut away
// (apex in, or on the ring with the centroid inside); when one of them stays, the
// line stays with that triangle on its right and in both apex fields. Numbers of
// marked lines count as neither in nor on. The kept lines close up with the end
// record after them; then the pick list is emptied.
void CutTinByHole(int32_t ringSize);

// Release all holes after the question "中抜を全て解除します。\nよろしいですか？";
// "三角網が計算されていません" without a TIN; nothing while the progress window is up.
void ReleaseHoles();
// Swap hole and non-hole lines after the question "中抜領域とそれ以外の領域を\n反転
// します。よろしいですか？" (InvertHoleMarks); as ReleaseHoles otherwise.
void InvertHoles();
// Turn every line's hole mark over and toggle g_TriFlag with them, asking nothing.
void InvertHoleMarks();

// Attribute byte 1 on every point that ends a hole line, 0 on all others; every
// line's flag field 0.
void ResetTinEdgeMarks();
