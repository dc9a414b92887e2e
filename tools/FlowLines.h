#pragma once
// Where rain water runs over the TIN: steepest-descent paths from seed points,
// triangle by triangle, until the water leaves the TIN, reaches a pit or loops.
// The routines work on any 1-based point and line arrays (tests pass their own);
// point numbers in the lines are read by absolute value (negated numbers are hole
// and catchment marks).
//
// A triangle is handled as the right-side triangle (S, E, R) of a TIN line; the
// triangulation orients it so that (X_E - X_S)(Y_R - Y_S) - (Y_E - Y_S)(X_R - X_S)
// < 0. Its directed edges carry codes 1 (S -> E), 2 (E -> R) and 4 (R -> S).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CTriMeshSearch;

struct stRndPoint;
struct stTriLine;

struct stFlowPoint {
    double X, Y, Z;
};

// The TIN the tracing reads, with the lines filed under their start point and
// under their end point (in line order) so that the lines around a vertex are
// found without a search. Build once while the TIN is unchanged.
class CFlowTin {
public:
    CFlowTin();
    ~CFlowTin();
    CFlowTin(const CFlowTin&) = delete;
    CFlowTin& operator=(const CFlowTin&) = delete;

    // false when memory cannot be had (the object is then empty). With a search
    // grid (withGrid) the triangle under a seed is found without a scan of the
    // lines.
    bool Build(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
               bool withGrid = true);
    void Clear();
    // A line whose right-side triangle (s, e, r) holds (x, y), with the point's
    // weights towards s, e and r (each at least 0, their sum at least 1e-10); 0
    // when no triangle holds it.
    int32_t FindTriangle(double x, double y, double w[3], int32_t* s, int32_t* e, int32_t* r) const;

        bool Matches(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount) const
    {
        return points == m_Points && pointCount == m_PointCount && lines == m_Lines && lineCount == m_LineCount;
    }

    const stRndPoint* m_Points = nullptr;
    int32_t m_PointCount = 0;
    const stTriLine* m_Lines = nullptr;
    int32_t m_LineCount = 0;
    // Lines starting (ending) at point p: m_ByStart[m_StartFirst[p] .. m_StartFirst[p + 1] - 1].
    std::vector<int32_t> m_StartFirst, m_ByStart, m_EndFirst, m_ByEnd;
    std::unique_ptr<CTriMeshSearch> m_Grid;
};

// Downhill vector (gx, gy) of the triangle (s, e, r): the plan direction of
// steepest descent for a triangle in TIN orientation; returns its squared
// length (flat at most FLOW_FLAT_GRADIENT).
constexpr double FLOW_FLAT_GRADIENT = 1e-10;
double FlowDownhill(const stRndPoint& s, const stRndPoint& e, const stRndPoint& r, double* gx, double* gy);

// The right-side triangle (S, E, R) of a line as point numbers; false when one of
// them is no point of the array.
bool FlowTriangle(const CFlowTin& tin, int32_t line, int32_t* s, int32_t* e, int32_t* r);

// The first line, in line order, whose right-side triangle holds (x, y), and the
// plane height there in z; 0 (z untouched) when none does.
int32_t TinHeightAtPoint(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                         double x, double y, double* z);

// One step of the water inside the triangle of line (line > 0): from p along the
// steepest descent (on a flat triangle along the incoming direction d) to the edge
// it leaves by. Writes the exit point, the plan distance travelled (0 when the
// step went backwards) and the direction used. Returns the exit edge code, the
// on-edge bits of p when the step went backwards, 0 when p is not in the triangle
// or no edge lies ahead; negated for a flat triangle.
// With line 0, p is a seed: the triangle holding it is looked up (first in line
// order), a flat one gives 0, and the line returned is one that carries the
// triangle with the exit edge among its directed edges (0 when none).
int32_t FlowStepInTriangle(const CFlowTin& tin, int32_t line, double d[2], stFlowPoint* exit, double* travel,
                           const stFlowPoint& p);

// The water reaches edge U -> W of the neighbour triangle (U, W, K): 0 when it
// runs on into the neighbour (flat, or its descent points away from the edge),
// else it runs along the edge: 2 towards W (Z_U > Z_W), 1 towards U.
int ClassifyFlowEdge(const CFlowTin& tin, int32_t u, int32_t w, int32_t k);

// Leaves vertex v by its steepest falling incident line: returns the line whose
// right-side triangle holds the restart point (just inside it, near v), -1 when
// the steepest incident lines are level, 0 at a pit.
int32_t FlowLeaveVertexSteepest(const CFlowTin& tin, int32_t v, stFlowPoint* restart);
// Leaves vertex v into the falling-free triangle around it that holds (or lies
// closest to) the incoming direction d; 0 when there is none.
int32_t FlowLeaveVertexByDirection(const CFlowTin& tin, int32_t v, const double d[2], stFlowPoint* restart);

constexpr int FLOW_BUDGET = 30000;        // work units of one path
constexpr int FLOW_FLAT_COST = 100;       // extra units of a flat triangle or a level vertex

// Receives each piece of a path, in order, with the index of its seed.
using FlowSegmentSink = std::function<void(int32_t seed, const stFlowPoint& from, const stFlowPoint& to)>;

// Traces one path per seed, seeds from the last to the first, and hands every
// piece to sink. started (may be null) gets, per seed, whether it gave a path.
void TraceFlowPaths(const CFlowTin& tin, const stFlowPoint* seeds, int32_t count, const FlowSegmentSink& sink,
                    std::vector<char>* started = nullptr);

// The seed grid of a square: (across + 2) x (rows + 2) points from corner B
// (k = 0) to corner A (k = across + 1), rows stepping by A - B turned by +90
// degrees over rows + 1; across limited to 0..28, rows to 1..28 (0 below 1). Only
// the points on the TIN are kept, with their TIN height.
std::vector<stFlowPoint> FlowSeedsFromArea(const CFlowTin& tin, const stFlowPoint& b, const stFlowPoint& a,
                                           int across, int rows);

// Arrow positions along a piece of a path: every interval of plan length,
// counted on from carried (the length run since the last arrow); returns the
// fractions along from -> to and updates carried. Pieces shorter than 1e-4 or
// not drawn (drawn false) only add their length.
std::vector<double> FlowArrowFractions(const stFlowPoint& from, const stFlowPoint& to, double* carried,
                                       double interval, bool drawn);
