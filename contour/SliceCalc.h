#pragma once
// The slice contour calculation: every level of the slice level table traced on
// the TIN, each closed contour kept as a polygon with its plan area and its kind
// (ground: the terrain inside is higher; storage: lower), the signed total of
// each level written to its row.
//
// So that contours running into the edge of the TIN close, a vertical wall
// stands around the TIN while the calculation runs: every outline point gets a
// copy at the same plan position, at the lowest point elevation (ground range),
// the highest (storage range) or its own (closed parts only), joined to the
// outline by wall triangles. A level cutting the wall follows the TIN edge.

#include "contour/SliceContours.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <functional>
#include <vector>

struct stRndPoint;

extern int32_t g_SliceMethod;         // 0 straight, 1 smoothing spline, 2 spline through the points
extern double g_SliceSmoothness;      // sample spacing of the spline methods; 0: the plan diagonal / 500
extern int32_t g_WallFirstPoint;      // the first wall copy (the point count + 1 before the wall)
extern int32_t g_WallLineCount;       // TIN lines before the wall

// ---- The wall -------------------------------------------------------------------------------

// Raises the wall around the document's TIN. Meanwhile the TIN has no holes
// (negated point numbers are read as they are, g_TriFlag is 0), the flag of a
// line is 1 on the outline lines and 0 elsewhere, and each outline line has the
// wall triangle on its left. When the point or line array cannot grow, no wall
// is raised (the TIN is otherwise as above). Always paired with
// RemoveTinBoundaryWall, which gives the hole marks, g_TriFlag and the line
// flags back as they were.
void AddTinBoundaryWall();
void RemoveTinBoundaryWall();

// ---- One level ------------------------------------------------------------------------------

// The traced points of a level, 1-based 1..count (as ContourTrace.h leaves them).
struct stSliceTrace {
    const double* x = nullptr;
    const double* y = nullptr;
    const int32_t* from = nullptr;
    const int32_t* to = nullptr;
    const int32_t* pen = nullptr;
    int32_t count = 0;
};

struct stSliceLevelParams {
    double level = 0.0;            // the level itself (traced at level + the level tolerance)
    int32_t levelFlag = 0;
    int32_t mode = SLICE_MODE_STORAGE;
    int32_t method = 0;
    double smoothness = 0.0;
    int32_t areaDecimals = 2;
    double areaTolerance = 0.001;  // rounded areas not above it count as none
    int32_t erase = 1;             // 1: contours without area are not stored
    int32_t wallFirstPoint = 0;    // points from here on are wall copies
    int64_t capacity = 0;          // the point capacity the spline buffers were made for
};

// A polyline that could not be closed: its first and last point.
struct stSliceOpenLine {
    double x1, y1, x2, y2;
};

struct stSliceLevelResult {
    std::vector<stSliceContourData> contours;   // in traced order, to be stored
    double totalArea = 0.0;                     // ground areas added, storage areas subtracted
    bool splineLimit = false;                   // a spline reached its output limit
    std::vector<stSliceOpenLine> open;          // open polylines (only with a mode that closes along the wall)
};

// The contours of one traced level:
// 1. Polylines start at pen-3 points; one of fewer than 5 traced points is left
//    out. It is closed when its last point equals its first.
// 2. Points within 1e-6 (in X and in Y) of the point kept before them are
//    dropped; fewer than 4 left: left out.
// 3. An open polyline is closed at its first loop: the first k (then the first
//    l > k) whose points lie within 1e-6 keep points k..l only. Without a loop it
//    stays open (listed in open when the mode is not "closed parts only").
// 4. A closed one is voted ground or storage by the TIN lines between two data
//    points it crosses: an end inside the polygon and one outside, the inside one
//    higher (ground) or lower (storage) than the level; the vote stops once a
//    side has more than 5.
// 5. With a spline method the runs of points on data lines (wall crossings stay
//    as traced) of more than 2 segments are smoothed, a closed run covering the
//    whole polygon as a closed curve.
// 6. The area of a closed polyline of at least 4 points, by the trapezoid sum,
//    rounded as printed to the area decimals; its points run so that the sum is
//    positive. Open ones have none. Not above the tolerance: area 0, and with
//    erase the polyline is not stored.
// 7. Kind: open: undecidable and invalid; closed: by the vote, or without votes
//    by the mode (ground range: ground, storage range: storage, closed parts only:
//    undecidable and invalid); an area of 0 is invalid.
// The spline buffers of ContourSpline.h are used for methods 1 and 2.
stSliceLevelResult TraceSliceLevelOn(const stSliceTrace& trace, const stRndPoint* points,
                                     const stSliceLevelParams& params);

// ---- The document's calculation -------------------------------------------------------------

// TraceSliceLevel's results.
constexpr int32_t SLICE_TRACE_LIMIT = 0;       // a spline reached its output limit (contours stored)
constexpr int32_t SLICE_TRACE_DONE = 1;
constexpr int32_t SLICE_TRACE_NO_MEMORY = -1;  // the block could not grow: the level is incomplete

// The traced level of g_Trace* (at g_ContourCurrentLevel) with the document's
// TIN: its contours appended to the block (message 5771 for each open one when
// the mode closes along the wall), its signed total in *area.
int32_t TraceSliceLevel(int32_t levelFlag, int32_t method, double smoothness, double areaTolerance, int32_t erase,
                        double* area);

// How a calculation ended.
enum class SliceRunEnd {
    NoTin,         // no TIN: nothing changed
    NoMemory,      // the trace buffers could not be had: nothing changed
    Finished,      // every level traced (those that failed were named)
    Stopped,       // Q and Yes: the levels traced keep their contours and areas
    BlockFailed,   // the block could not grow: the levels traced before stay
};
// Traces every level row into the empty block (no window): every row's area is
// set to 0, then to its total as traced; rows whose level could not be traced
// keep area 0 and are listed in skipped, rows after a stop keep area 0 too; the
// levels of both go to g_SliceLevelsNotTraced. stop(rows done so far) is asked before each row; true stops.
struct stSliceRows {
    SliceRunEnd end = SliceRunEnd::Finished;
    bool splineLimit = false;
    std::vector<double> skipped;
};
stSliceRows TraceSliceRows(int32_t method, double smoothness, double areaTolerance, int32_t erase,
                           const std::function<bool(int32_t)>& stop);

// Traces every level row into the block under the progress window owned by
// owner (the elevation-area dialog), with the wall already raised. Rows whose
// level could not be traced keep area 0 and are named in one message.
SliceRunEnd CalcSliceContours(HWND owner, int32_t method, double smoothness, double areaTolerance, int32_t erase);

// The "面積計算" button: with level rows and no other run, dialog 2001 asks the
// method; on 計算開始 the wall is raised, the calculation runs, the wall goes and
// the slice contours are shown. True when a calculation ran.
bool RunSliceAreaCalculation(CWnd* owner, double areaTolerance, int32_t erase);

// ---- Dialog 2001 "面積計算用等高線計算" -------------------------------------------------------------

class CContSel : public CDialogEx {
public:
    explicit CContSel(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // Enter and 計算開始 take the two fields and end with IDOK.
    void OnOK() override;

    int32_t m_Method = 0;
    double m_Smoothness = 0.0;

protected:
    void OnMethod(UINT id);
    void OnSmoothness();
    void OnTolerance();
    void OnStart() { OnOK(); }
    void OnStop() { EndDialog(IDCANCEL); }
    DECLARE_MESSAGE_MAP()
};
