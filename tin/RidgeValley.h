#pragma once
// Ridge and valley correction: a TIN made from contour points joins points of one
// contour line across a crest or a valley bottom by flat triangles (all corners
// at one height). The correction replaces such lines by the other diagonal of
// their quadrilateral, chosen by height patterns, and marks each replaced line
// (start and end negated) so that the plan view shows it.
//
// Names for a line: A start, B end, L left apex, R right apex (magnitudes); its
// triangles are A-B-L and A-B-R and its quadrilateral A-L-B-R. Never replaced:
// outline lines (no left triangle), hole lines (both apexes negative), lines at
// a point whose name begins with '_', and the flat lines of a regular grid of
// fractional heights (two or more grid cells around each corner).

#include <cstdint>
#include <vector>

struct stRndPoint;
struct stTriLine;

// For every point the lines that start at it (by magnitude), in line order, so
// that a neighbour is found by walking one point's lines.
struct stTinLineLists {
    stRndPoint* points = nullptr;
    stTriLine* lines = nullptr;
    int32_t pointCount = 0;
    int32_t lineCount = 0;
    std::vector<int32_t> head, tail;     // per point: first and last line, 0 none
    std::vector<int32_t> next, prev;     // per line
    // false when the memory cannot be had.
    bool Build(stRndPoint* pts, int32_t nPoints, stTriLine* lns, int32_t nLines);
    // The first line P -> Q (in P's list) or else Q -> P (in Q's list); 0 none.
    // *forward tells which.
    int32_t FindSide(int32_t p, int32_t q, bool* forward) const;
    // The first line in p's list whose end is q; 0 none.
    int32_t FindDirected(int32_t p, int32_t q) const;
    // Moves a line to the end of the list of its new start.
    void Relink(int32_t line, int32_t oldStart);
};

// A left triangle exists and A and B lie strictly on opposite sides of the line
// through R and L.
bool IsTinQuadConvex(const stTriLine& line, const stRndPoint* points);

// Replaces line by the other diagonal L-R when its quadrilateral is convex and
// all four sides are lines; the sides' apexes follow (hole signs kept by the
// side's right apex). The new line runs L -> R (right apex A) when fewer sides
// at A own the triangle A-L-R than sides at B own L-B-R, else R -> L (right apex
// B); start and end keep the old start's sign, both apexes the old right apex's.
// False (nothing changed) otherwise.
bool FlipTinLine(stTinLineLists& lists, int32_t line);

// The test of the last pass for a line with A and B at one height z and apexes
// on the same side of that level (a valley or a ridge across): true when the four
// triangles beyond the quadrilateral's sides all lean the same way, each outer
// apex more than 0.08 (cosine) off the plane of its side's triangle.
bool IsRidgeValleyFlip(const stTinLineLists& lists, int32_t line);

// The correction on the document's TIN; the number of lines replaced. The status
// bar shows "三角網組換え中..." and the flips after each loop. 0 without change
// when the work memory cannot be had. Sets g_DataModified.
int32_t CorrectRidgeValley();
