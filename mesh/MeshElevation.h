#pragma once
// Mesh node elevations: from the TIN under each node (triangle mapping), or from
// the contour work file, interpolated along each row line between the contours it
// crosses (linearly or by a Lagrange polynomial). Either fills the current
// (existing ground) or the plan elevations of the nodes; nodes outside the TIN,
// the contours or the calculation area are missing and, after a current
// computation, get the value of the missing-node rule. Both end with the outline
// crossings when asked, set the mesh flags and offer to save the mesh.
//
// A cancelled computation leaves the mesh as it was: its grid, nodes, plan
// entries and flags (a current computation by triangles that could not keep a
// copy of the mesh for want of memory leaves, when cancelled, its current
// elevations marked as not computed).

#include "mesh/MeshModel.h"

#include <cstdint>
#include <vector>

class CTriMeshSearch;
struct stTriCursor;

// Results of both computations.
constexpr int32_t MESH_ELEV_DONE = 0;
constexpr int32_t MESH_ELEV_NOT_DONE = -1;   // cancelled, refused or failed (message shown)

// Methods of the computation from contours.
constexpr int32_t MESH_CONTOUR_LINEAR = 1;
constexpr int32_t MESH_CONTOUR_CURVE = 2;

// ---- Triangle mapping on arguments (tests and benchmarks) ------------------------------

// A node's value before it is stored: the elevation, rounded to millimetres, and
// whether it was found.
struct stMeshNodeValue {
    double z;
    int32_t found;
};

// The lowest and highest elevation found.
struct stMeshElevRange {
    bool set = false;
    double min = 0.0, max = 0.0;
    void Fold(double z)
    {
        if (!set || z < min) min = z;
        if (!set || z > max) max = z;
        set = true;
    }
    void Fold(const stMeshElevRange& r)
    {
        if (!r.set) return;
        Fold(r.min);
        Fold(r.max);
    }
};

// Columns of a row taken in blocks of this many: a thread takes the nodes of a
// block of a row together, each block with a cursor of its own.
constexpr int32_t MESH_WALK_BLOCK = 64;

// The nodes of one grid over a search grid. A node outside the area (when there is
// one) is missing; otherwise FindZ gives its elevation, printed with "%.3lf" and
// read back (RoundAsPrinted). With walk set, the nodes of a block ask FindZ with a
// cursor, so that each node's query walks from the triangle of the node before (the
// same heights).
class CMeshTriangleMapper {
public:
    struct stJob {
        stMeshAxes axes{};
        stMeshLayout layout;
        double pitchL = 0.0, pitchW = 0.0;
        const double* areaX = nullptr;   // closed area polygon, areaCount points
        const double* areaY = nullptr;
        int32_t areaCount = 0;
        const CTriMeshSearch* grid = nullptr;   // null: every node missing
        bool walk = false;                      // cursor queries (the grid's walk table made first)
    };
    explicit CMeshTriangleMapper(const stJob& job);

    // Rows first..last on all threads, in pieces of one row and one block of
    // columns: each current computation's node gets position, Col, Row, Z
    // and ZFlag in cells[node] (when cells is given), and its value goes to
    // values[node] (when given); the range folds in every value found (on return,
    // from one slot per thread). Records are 1-based by node index.
    void MapRows(int32_t first, int32_t last, stMeshCell* cells, stMeshNodeValue* values, stMeshElevRange* range);
    // The nodes' plan values of a plan computation go to the records only when it
    // ends: position, Col, Row, and PlanZ / PlanFlag (a missing node copies Z).
    void StorePlanValues(stMeshCell* cells, const stMeshNodeValue* values) const;

private:
    // One node's elevation as found, not yet rounded; the cursor carries the walk.
    bool NodeValue(double x, double y, stTriCursor* cursor, double* z) const;

    struct alignas(64) stSlot {
        stMeshElevRange range;
    };
    stJob m_Job;
    std::vector<stSlot> m_Slots;
};

// ---- Rows of crossings (the computation from contours) --------------------------------

// A crossing of a row line with a contour: position along the row and level.
struct stMeshCrossing {
    double pos;
    double level;
};

// Least tolerance of the curve method when none is known from the contours.
constexpr double MESH_CURVE_MIN_TOL = 0.001;
// Averaging steps of the curve method's last fallback before the straight line.
constexpr int MESH_CURVE_MAX_AVERAGING = 64;

// Ascending by position; equal positions keep their order. records[1..n].
void SortCrossingsByPosition(stMeshCrossing* records, int32_t n);
// Crossings of one level that follow one another within MESH_CONTOUR_TOLS.coincide
// along the row are one crossing, kept as the first of them: a row through a
// contour vertex meets the segments on both sides of it there, and a row through
// the point where a contour part ends and the next part of its level begins meets
// both parts (both halves of the row line meet a contour through the row's start).
// Counted twice, such a crossing bent the curve method's polynomial (a node
// decimetres off). records[1..n] sorted; the number kept, moved to the front.
int32_t MergeRepeatedCrossings(stMeshCrossing* records, int32_t n);
// The pair k, k + 1 that brackets x (pos_k <= x <= pos_k+1) last in the list; 0
// for none (n < 2, or x outside the positions). records sorted.
int32_t LastBracketingPair(const stMeshCrossing* records, int32_t n, double x);
// Straight line between the last bracketing pair; a pair at one position gives the
// level of its second crossing. False (z = 0) without a pair.
bool InterpolateCrossingsLinear(const stMeshCrossing* records, int32_t n, double x, double* z);
// Lagrange polynomial through up to four crossings around the last bracketing pair
// (levels f, e), accepted when it lies within l = max(|e - f|, tolFloor) of both
// levels. Slots s2 = k + 1, s3 = k, s1 = k + 2 (k - 2 for the last pair), s4 = k -
// 1 (crossing 4 for the first pair); with three crossings a missing slot takes the
// third crossing, with two only s2 and s3 exist. Tried in order: s1..s4, s1..s3,
// s2..s4, s2..s3 (the straight line; when |f - e| <= 0.00001, s2..s4 again), s1..s4
// again; then c = (f + e + c) / 3 up to MESH_CURVE_MAX_AVERAGING times; then the
// straight line, which always lies between f and e. A tolFloor that is not
// above 0 counts as MESH_CURVE_MIN_TOL. A pair at one position gives the level of
// its second crossing. False (z = 0) without a pair.
bool InterpolateCrossingsCurve(const stMeshCrossing* records, int32_t n, double x, double tolFloor, double* z);

// ---- The two passes from contours on a frame ----------------------------------------------

class CRowCrossingScratch;
struct stMeshAreaCopy;

// The row lines of pass 1: u of each row (accumulated pitch by pitch) and the
// ends of both halves along L.
struct stMeshRowLines {
    stMeshAxes axes;
    std::vector<double> u;     // 1-based
    double forwardV = 0.0;     // the frame's length + 1000 pitches
    double backwardV = 0.0;    // -1000 pitches
};

// The computation from contours on a frame of layout: pass 1 crosses the row lines
// with the work file's parts (and finds the contour interval on the way), pass 2
// gives the nodes of a row their elevations from the row's crossings.
class CMeshContourPasses {
public:
    // Row u and column v accumulated pitch by pitch; length is the frame's extent
    // along L. Throws std::bad_alloc.
    CMeshContourPasses(const stMeshAxes& axes, const stMeshLayout& layout, double pitchL, double pitchW,
                       double length);
    // Pass 1 for part (1-based) at level: a step from the level before larger
    // than 0.00001 and smaller than any before becomes the curve's least
    // tolerance; each segment's crossings go to scratch. False once scratch failed.
    bool CrossPart(int64_t part, double level, const std::vector<double>& xs, const std::vector<double>& ys,
                   CRowCrossingScratch& scratch);
    // Pass 2 for row r: its crossings read from scratch into row, sorted and
    // repeats merged (MergeRepeatedCrossings); each node gets position, Col and
    // Row, and the elevation interpolated by method (missing outside the area and
    // in a row of fewer than two crossings) in Z and
    // ZFlag, or PlanZ and PlanFlag (a missing node copies Z) when toPlan; range
    // folds each elevation found. False when the row's crossings could not be read.
    bool MapRow(int32_t r, int32_t method, bool toPlan, const stMeshAreaCopy& area, CRowCrossingScratch& scratch,
                stMeshCrossing* row, stMeshCell* cells, stMeshElevRange* range) const;

private:
    stMeshRowLines m_Rows;
    std::vector<double> m_ColumnV;   // 1-based
    int32_t m_Cols = 0;
    double m_TolFloor = 0.0, m_Previous = 0.0;
};
