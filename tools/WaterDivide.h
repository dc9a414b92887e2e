#pragma once
// The catchment of a TIN line: every line whose triangle drains, triangle by
// triangle, towards it. The boundary of the marked region is the water divide.
// The result is a mark per TIN line kept here, never in the TIN: saves, holes,
// contours and exports see the TIN as it was, and the scene's edge pass draws the
// marked lines in its second edge colour.

#include <cstdint>
#include <vector>

class CFlowTin;

struct stRndPoint;
struct stTriLine;

// 1 for a line of the current catchment, 0 otherwise; indexed by line number,
// empty while no catchment shows. The line count and the TinSurfaceFingerprint of
// the TIN it was found on are kept beside it: read it through WaterDivideMarks.
extern std::vector<uint8_t> g_WaterDivideMarks;
extern int32_t g_WaterDivideLineCount;
extern uint64_t g_WaterDivideKey;

// The marks of the shown catchment when it was found on these lines and points
// (same count, same line fields, same positions and heights), else null: after a
// line flip, a partial TIN, a height changed or an undo it belongs to other
// ground and shows nothing.
const uint8_t* WaterDivideMarks(const stTriLine* lines, int32_t lineCount, const stRndPoint* points,
                                int32_t pointCount);
// Shows marks (line count + 1 entries, or empty for none) as the catchment of the
// document's TIN as it is now.
void ShowWaterDivideMarks(std::vector<uint8_t>&& marks);

// The slope test of the search: 2 when the right-side triangle of line w is flat,
// 1 when it drains across or along the edge a -> b into the region (flat: when
// the triangle the search grows from is flat; then the mean height of the
// triangle must not be below that of the edge), 0 otherwise.
int DivideSlopeTest(const CFlowTin& tin, int32_t w, int32_t a, int32_t b, bool flat);

// Marks into marks (resized to the line count + 1) the catchment of the line
// with that number; a number below 1 or above the count marks nothing. Returns
// the number of lines marked, -1 when memory cannot be had (marks then empty).
int32_t FindCatchment(const CFlowTin& tin, int32_t line, std::vector<uint8_t>* marks);

// The water-divide tool's entry: TraceWaterDivide(line, 0) replaces the shown
// catchment by that of the line; TraceWaterDivide(-1, -1) removes it.
void TraceWaterDivide(int32_t line, int32_t clear);
