#pragma once
// Triangle-by-triangle reports on the TIN: the volume between the TIN and a
// horizontal datum level (cut above, fill below) and the surface or horizontal
// area, each with an optional list file of every triangle (CP932 text, CR LF).

#include <cstdint>
#include <cstdio>

struct stRndPoint;
struct stTriLine;
class ProgressFeedback;
class CWnd;

// Results of the report routines.
constexpr int TIN_REPORT_DONE = 0;
constexpr int TIN_REPORT_NO_MEMORY = 1;     // no owner flags: nothing was computed
constexpr int TIN_REPORT_LIST_FAILED = 2;   // the totals stand, the list could not be written

// surface argument of the area report.
constexpr int TIN_AREA_HORIZONTAL = 0;
constexpr int TIN_AREA_SURFACE = 1;         // along the slope

// Command ids of the area reports.
constexpr int ID_TIN_SURFACE_AREA = 2235;
constexpr int ID_TIN_HORIZONTAL_AREA = 2236;

// ---- One triangle ------------------------------------------------------------

// Signed prism volumes of the triangle (x, y, z)[0..2] = start, end, right apex
// over the level DL: above >= 0 for the part above DL, below <= 0 for the part
// below; area is the plan area. A triangle with a vertex strictly above and one
// strictly below DL is cut along z = DL into a triangle and a quadrilateral, each
// taken as prisms over its triangles. false (outputs 0) for a triangle without
// plan area.
bool TriangleVolumeAtLevel(const double x[3], const double y[3], const double z[3], double DL, double* area,
                           double* above, double* below);

// Area of the triangle by Heron's formula from its side lengths, in 3D for
// TIN_AREA_SURFACE and in plan otherwise; false (area 0) when the formula's
// product is not positive.
bool TriangleArea(const double x[3], const double y[3], const double z[3], int surface, double* area);

// ---- Reports on any TIN ----------------------------------------------------------

// The triangles are those of lines[1..lineCount] that own one (BuildLineTriangleIndex),
// their corners points[|start|], points[|end|], points[|right apex|]; triangles whose
// corners are not all point numbers 1..pointCount are left out. With holesOnly only
// the triangles in holes count (hole-marked and not ground by IsGroundTriangle:
// along a ring marked by its lines, the triangles outside stay out). With a list stream the list is
// written: heading, per triangle its three points and a result line, separator and
// totals, numbers of results with decimals places. pace (may be null) ticks with the
// line number. Totals are zeroed first.
int TinVolumeReport(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                    int holesOnly, int decimals, FILE* list, double DL, double* above, double* below,
                    ProgressFeedback* pace);
int TinAreaReport(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                  int holesOnly, int decimals, int surface, FILE* list, double* total, ProgressFeedback* pace);

// ---- Reports on the document's TIN -----------------------------------------------

// The reports over g_RndPoints and g_TriLines with the status-bar progress bar,
// the wait cursor and the main window disabled while they run. With writeList the
// list goes to path (text mode). A list that cannot be created or written is
// reported in a message box naming the file, and the totals are computed all the
// same; memory that cannot be had is reported too (totals 0).
int CalcTinVolumeReport(int32_t holesOnly, int32_t decimals, int32_t writeList, const char* path, double DL,
                        double* above, double* below);
int CalcTinAreaReport(int32_t holesOnly, int32_t decimals, int32_t surface, int32_t writeList, const char* path,
                      double* total);

// The area commands ID_TIN_SURFACE_AREA (surface TIN_AREA_SURFACE) and
// ID_TIN_HORIZONTAL_AREA (TIN_AREA_HORIZONTAL) as the frame runs them: nothing while
// the progress window exists; ask for a list file and its name, the decimals
// (dialog CSyosuSet; a cancel ends the command), show the progress window, compute
// into g_SurfaceAreaResult or g_HorizontalAreaResult, put the result text on the
// clipboard and show it. Memory that cannot be had ends it after its message, the
// last result and the clipboard as they were.
void RunTinAreaCommand(CWnd* frame, int surface);
