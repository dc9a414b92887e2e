#include "tin/TriMeshSearch.h"

#include "app/DataStore.h"
#include "sections/TrianglePoint.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinHeight.h"
#include "tin/TinThreads.h"
#include "tin/WorkBlock.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int LINE_BATCH = 256;                         // lines of the build taken together
constexpr int FILL_AHEAD = 16;                          // triangles between a slot's prefetch and its store
constexpr double SEGMENT_MIN_SQUARED_LENGTH = 1e-28;   // shorter segments cut nothing
constexpr double NEAREST_REPEAT_DISTANCE = 1e-5;       // callback mode: a later start is sent again
constexpr double CHAIN_CLOSE_SQUARED = 0.5;            // ends this near continue the chain
constexpr double CHAIN_SAME_SQUARED = 1e-28;           // ends this near stop the search at once
constexpr int CHAIN_REPAIR_MIN_STRETCHES = 32;
constexpr int CHAIN_REPAIR_MIN_STEPS = 8;
constexpr double CHAIN_STEP_MIN = 1e-8;                // shorter steps do not count in the average
constexpr double CHAIN_STEP_PAD = 0.001;
constexpr double CHAIN_JUMP_FACTOR = 20.0;             // a jump: (20 x average step)^2
constexpr double CHAIN_RUN_DIVISOR = 16.0;             // a run continues below jump / 16

// A box of cells (both ends included): the cells a triangle reaches, in the build.
struct CellBox {
    uint16_t ixLow, ixHigh, iyLow, iyHigh;
};

// f kept within 0 .. hi (0 for a value that is not a number), by selection.
double Within(double f, double hi) { return std::min(std::max(0.0, f), hi); }

// The cell of cell coordinate f: 0 below the grid or not a number, the last one
// at or beyond it.
int ClampCell(double f) { return static_cast<int>(Within(f, TRI_GRID_SIDE - 1)); }

// X and Y of a plan position worked on side by side: each lane gives exactly what
// the same operation on its own double gives (Min and Max as std::min and
// std::max: the first of a pair that does not compare).
#if defined(__SSE2__)
class CPlanPair {
public:
    explicit CPlanPair(const TriPlanXY& p) : m_V(_mm_loadu_pd(&p.X)) {}
    explicit CPlanPair(double both) : m_V(_mm_set1_pd(both)) {}
    CPlanPair(double x, double y) : m_V(_mm_setr_pd(x, y)) {}
    CPlanPair operator+(CPlanPair o) const { return CPlanPair(_mm_add_pd(m_V, o.m_V)); }
    CPlanPair operator-(CPlanPair o) const { return CPlanPair(_mm_sub_pd(m_V, o.m_V)); }
    CPlanPair operator*(CPlanPair o) const { return CPlanPair(_mm_mul_pd(m_V, o.m_V)); }
    CPlanPair operator/(CPlanPair o) const { return CPlanPair(_mm_div_pd(m_V, o.m_V)); }
    friend CPlanPair Min(CPlanPair a, CPlanPair b) { return CPlanPair(_mm_min_pd(b.m_V, a.m_V)); }
    friend CPlanPair Max(CPlanPair a, CPlanPair b) { return CPlanPair(_mm_max_pd(b.m_V, a.m_V)); }
    double X() const { return _mm_cvtsd_f64(m_V); }
    double Y() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(m_V, m_V)); }
    // Both lanes at least 0 and below hi (false for a lane that is not a number).
    bool Below(double hi) const
    {
        const __m128d in = _mm_and_pd(_mm_cmpge_pd(m_V, _mm_setzero_pd()), _mm_cmplt_pd(m_V, _mm_set1_pd(hi)));
        return _mm_movemask_pd(in) == 3;
    }
    // Each lane kept within 0 .. hi as Within does.
    CPlanPair Within(double hi) const { return Min(Max(CPlanPair(0.0), *this), CPlanPair(hi)); }
    // Lanes from 0 to 65535 rounded up to whole numbers.
    CPlanPair Up() const
    {
        const __m128d down = _mm_cvtepi32_pd(_mm_cvttpd_epi32(m_V));
        return CPlanPair(_mm_add_pd(down, _mm_and_pd(_mm_cmplt_pd(down, m_V), _mm_set1_pd(1.0))));
    }
    // Four 16-bit fields (low X, high X, low Y, high Y) of lanes from 0 to 65535
    // cut to whole numbers, as a CellBox or an stTriGridBox.
    template <class Four>
    friend Four Fields(CPlanPair low, CPlanPair high)
    {
        static_assert(sizeof(Four) == 8);
        const __m128i v = _mm_unpacklo_epi32(_mm_cvttpd_epi32(low.m_V), _mm_cvttpd_epi32(high.m_V));
        // Narrowed with signed saturation after moving the range to that of int16_t.
        const __m128i shift = _mm_set1_epi32(0x8000);
        const __m128i narrow = _mm_packs_epi32(_mm_sub_epi32(v, shift), _mm_sub_epi32(v, shift));
        Four out;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), _mm_xor_si128(narrow, _mm_set1_epi16(INT16_MIN)));
        return out;
    }

private:
    explicit CPlanPair(__m128d v) : m_V(v) {}
    __m128d m_V;
};
#else
class CPlanPair {
public:
    explicit CPlanPair(const TriPlanXY& p) : m_X(p.X), m_Y(p.Y) {}
    explicit CPlanPair(double both) : m_X(both), m_Y(both) {}
    CPlanPair(double x, double y) : m_X(x), m_Y(y) {}
    CPlanPair operator+(CPlanPair o) const { return {m_X + o.m_X, m_Y + o.m_Y}; }
    CPlanPair operator-(CPlanPair o) const { return {m_X - o.m_X, m_Y - o.m_Y}; }
    CPlanPair operator*(CPlanPair o) const { return {m_X * o.m_X, m_Y * o.m_Y}; }
    CPlanPair operator/(CPlanPair o) const { return {m_X / o.m_X, m_Y / o.m_Y}; }
    friend CPlanPair Min(CPlanPair a, CPlanPair b) { return {std::min(a.m_X, b.m_X), std::min(a.m_Y, b.m_Y)}; }
    friend CPlanPair Max(CPlanPair a, CPlanPair b) { return {std::max(a.m_X, b.m_X), std::max(a.m_Y, b.m_Y)}; }
    double X() const { return m_X; }
    double Y() const { return m_Y; }
    bool Below(double hi) const { return m_X >= 0.0 && m_X < hi && m_Y >= 0.0 && m_Y < hi; }
    CPlanPair Within(double hi) const { return Min(Max(CPlanPair(0.0), *this), CPlanPair(hi)); }
    CPlanPair Up() const
    {
        const auto up = [](double v) { return std::trunc(v) + (std::trunc(v) < v); };
        return {up(m_X), up(m_Y)};
    }
    template <class Four>
    friend Four Fields(CPlanPair low, CPlanPair high)
    {
        static_assert(sizeof(Four) == 8);
        const uint16_t v[4] = {static_cast<uint16_t>(low.m_X), static_cast<uint16_t>(high.m_X),
                               static_cast<uint16_t>(low.m_Y), static_cast<uint16_t>(high.m_Y)};
        Four out;
        std::memcpy(&out, v, sizeof(out));
        return out;
    }

private:
    double m_X, m_Y;
};
#endif

double Dist3Squared(const double* a, const double* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// A corner of a triangle being clipped.
struct Corner {
    double X, Y, Z;
};

// A point of the plan edge e1 -> e2 at parameter t, with its height. At t = 1 the
// second end as it is: e1 + (e2 - e1) may miss it in the last place (heights more
// than twice apart). A point that comes out at an end's plan position (a segment
// through a TIN point a hair off it) takes that end's height, as the plane does
// at a corner.
void PointOnEdge(const Corner& e1, const Corner& e2, double t, double out[3])
{
    if (t == 1.0) {
        out[0] = e2.X;
        out[1] = e2.Y;
        out[2] = e2.Z;
        return;
    }
    out[0] = e1.X + t * (e2.X - e1.X);
    out[1] = e1.Y + t * (e2.Y - e1.Y);
    out[2] = e1.Z + t * (e2.Z - e1.Z);
    if (out[0] == e2.X && out[1] == e2.Y) out[2] = e2.Z;
    if (out[0] == e1.X && out[1] == e1.Y) out[2] = e1.Z;
}

// Strictly inside the triangle: the same strict sign against all three edges.
bool StrictlyInside(const Corner v[3], double x, double y)
{
    int neg = 0, pos = 0;
    for (int k = 0; k < 3; ++k) {
        const Corner& a = v[k];
        const Corner& b = v[(k + 1) % 3];
        const double s = (b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X);
        neg += s < 0.0;
        pos += s > 0.0;
    }
    return neg == 3 || pos == 3;
}

// The end (x, y) as a stretch point with the plane height, when strictly inside and
// inside by the test of PointInTriangleZ.
bool EndInside(const Corner v[3], double x, double y, double out[3])
{
    if (!StrictlyInside(v, x, y)) return false;
    const int where = ClassifyPointInTriangle(v[0].X, v[0].Y, v[1].X, v[1].Y, v[2].X, v[2].Y, x, y);
    if (where <= TRI_POINT_OUTSIDE) return false;
    out[0] = x;
    out[1] = y;
    out[2] = TrianglePlaneZ(v[0].X, v[0].Y, v[0].Z, v[1].X, v[1].Y, v[1].Z, v[2].X, v[2].Y, v[2].Z, x, y, where);
    return true;
}

// Widens a box of cells kept as four 16-bit fields at d (low, high, low, high;
// cell indices fit 16-bit signed lanes) to take in the box by of the same layout:
// low = min(low, by's) and high = max(high, by's), all four written as
// max(min(v, a), b) with a and b per lane, so that one pair of vector operations
// serves them.
void WidenFields(uint16_t* d, const uint16_t* by)
{
    static_assert(TRI_GRID_SIDE <= INT16_MAX);
#if defined(__SSE2__)
    const __m128i o = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(by));
    const __m128i a = _mm_or_si128(o, _mm_setr_epi16(0, INT16_MAX, 0, INT16_MAX, 0, 0, 0, 0));
    const __m128i b = _mm_or_si128(o, _mm_setr_epi16(INT16_MIN, 0, INT16_MIN, 0, 0, 0, 0, 0));
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_max_epi16(_mm_min_epi16(v, a), b));
#else
    uint16_t v[4], o[4];
    std::memcpy(v, d, sizeof(v));
    std::memcpy(o, by, sizeof(o));
    for (int k = 0; k < 4; ++k) v[k] = k % 2 ? std::max(v[k], o[k]) : std::min(v[k], o[k]);
    std::memcpy(d, v, sizeof(v));
#endif
}

// Widens cell d's neighbour range to take in cell (cx, cy).
void WidenRange(stTriGridCell* d, uint16_t cx, uint16_t cy)
{
    static_assert(offsetof(stTriGridCell, ixHigh) == offsetof(stTriGridCell, iyLow) + 6);
    const uint16_t cell[4] = {cy, cy, cx, cx};
    WidenFields(&d->iyLow, cell);
}

#if defined(__SSE2__)
// WidenRange by cell (cx, cy) for a run of 1 to 4 cells of a row, done on four
// cells whatever the run's length: the cells past the run take a widening that
// changes nothing (every low with INT16_MAX, every high with a negative number).
// No loop then ends on the data, where the branch would often be mispredicted.
class CFourRangeWidening {
public:
    CFourRangeWidening(uint16_t cx, uint16_t cy, int length)
    {
        const __m128i o = _mm_setr_epi16(cy, cy, cx, cx, 0, 0, 0, 0);
        for (int j = 0; j < 4; ++j) {
            const __m128i past = _mm_set1_epi16(static_cast<int16_t>(-(j >= length)));
            m_A[j] = _mm_or_si128(_mm_or_si128(o, _mm_setr_epi16(0, INT16_MAX, 0, INT16_MAX, 0, 0, 0, 0)),
                                  _mm_and_si128(past, _mm_set1_epi16(INT16_MAX)));
            m_B[j] = _mm_or_si128(_mm_or_si128(o, _mm_setr_epi16(INT16_MIN, 0, INT16_MIN, 0, 0, 0, 0, 0)),
                                  _mm_and_si128(past, _mm_set1_epi16(INT16_MIN)));
        }
    }
    // The run from cell first on (four cells of one row).
    void Apply(stTriGridCell* first) const
    {
        for (int j = 0; j < 4; ++j) {
            auto* d = reinterpret_cast<__m128i*>(&first[j].iyLow);
            _mm_storel_epi64(d, _mm_max_epi16(_mm_min_epi16(_mm_loadl_epi64(d), m_A[j]), m_B[j]));
        }
    }

private:
    __m128i m_A[4], m_B[4];
};
#endif

// The largest value of a box field (box units from the origin).
constexpr double BOX_UNIT_MAX = 65535.0;

#if defined(__SSE2__)
// The box test of one point against BOX_BATCH boxes in a row. A box field's
// lanes are compared as signed 16-bit numbers after flipping the top bit (the
// same order as the unsigned values): a box misses the point when minX > floor(rx),
// ceil(rx) > maxX, minY > floor(ry) or ceil(ry) > maxY.
constexpr int BOX_BATCH = 8;
class CBoxBatchTest {
public:
    // rx and ry in [0, BOX_UNIT_MAX].
    CBoxBatchTest(double rx, double ry)
    {
        const auto lane = [](double v) { return static_cast<int16_t>(static_cast<int>(v) ^ 0x8000); };
        const int16_t lx = lane(std::floor(rx)), hx = lane(std::ceil(rx));
        const int16_t ly = lane(std::floor(ry)), hy = lane(std::ceil(ry));
        m_Point = _mm_setr_epi16(lx, hx, ly, hy, lx, hx, ly, hy);
        m_Low = _mm_setr_epi16(-1, 0, -1, 0, -1, 0, -1, 0);
    }
    // Bit k set: box k holds the point.
    unsigned Inside(const stTriGridBox* boxes) const
    {
        static_assert(sizeof(stTriGridBox) == 8 && BOX_BATCH == 8);
        const __m128i* p = reinterpret_cast<const __m128i*>(boxes);
        const __m128i m01 = Misses(_mm_loadu_si128(p)), m23 = Misses(_mm_loadu_si128(p + 1));
        const __m128i m45 = Misses(_mm_loadu_si128(p + 2)), m67 = Misses(_mm_loadu_si128(p + 3));
        // Each box's four lanes narrowed to four bytes, then one bit a box.
        const __m128i zero = _mm_setzero_si128();
        const __m128i h0 = _mm_cmpeq_epi32(_mm_packs_epi16(m01, m23), zero);
        const __m128i h1 = _mm_cmpeq_epi32(_mm_packs_epi16(m45, m67), zero);
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(h0)) |
                                     (_mm_movemask_ps(_mm_castsi128_ps(h1)) << 4));
    }

private:
    // Lanes of two boxes that miss the point: all ones.
    __m128i Misses(__m128i b) const
    {
        b = _mm_xor_si128(b, _mm_set1_epi16(INT16_MIN));
        const __m128i sideAbove = _mm_and_si128(m_Low, _mm_cmpgt_epi16(b, m_Point));
        const __m128i pointAbove = _mm_andnot_si128(m_Low, _mm_cmpgt_epi16(m_Point, b));
        return _mm_or_si128(sideAbove, pointAbove);
    }
    __m128i m_Point, m_Low;
};
#endif

bool IsPlanPointClass(char c) { return c == 'C' || c == 'F' || c == 'H' || c == 'N'; }

// Triangles of plan points: the first name characters of start and end, ANDed,
// give '_', and the second characters of all three corners are a plan class.
bool IsPlanTriangle(const stRndPoint* points, const stTriLine& l)
{
    const stRndPoint& a = points[l.start];
    const stRndPoint& b = points[l.end];
    const stRndPoint& r = points[l.right];
    return static_cast<char>(a.name[0] & b.name[0]) == '_' && IsPlanPointClass(a.name[1]) &&
           IsPlanPointClass(b.name[1]) && IsPlanPointClass(r.name[1]);
}

constexpr int64_t TURN_SAMPLES = 4096;   // triangles that tell the TIN's turn

// Doubled plan area of the corners a, b, c: positive counter-clockwise.
template <class P>
double CornersTurn(const P& a, const P& b, const P& c)
{
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// Where the triangle of corners a, b, c (start, end, right apex) holds (x, y),
// inside or on its boundary: ClassifyPointInTriangle's answer, 0 where it does not
// hold; its height at (x, y) for that answer. With the TIN's turn given
// (+1 or -1, most triangles' sign of CornersTurn), a triangle that does not turn
// that way by TRI_MIN_DOUBLE_AREA holds nothing, as in TinFindTriangleZ: turned
// over or flat (points a hair from an outline line, or in a row, that the
// triangulation's jitter laid over), its plane is no surface and gave heights
// metres from the points'.
template <class P>
int CornersHold(const P& a, const P& b, const P& c, double x, double y, double turn)
{
    if (turn != 0.0 && CornersTurn(a, b, c) * turn < TRI_MIN_DOUBLE_AREA) return 0;
    const int where = ClassifyPointInTriangle(a.X, a.Y, b.X, b.Y, c.X, c.Y, x, y);
    return where > TRI_POINT_OUTSIDE ? where : 0;
}

template <class P>
double CornersPlaneZ(const P& a, const P& b, const P& c, double x, double y, int where)
{
    return TrianglePlaneZ(a.X, a.Y, a.Z, b.X, b.Y, b.Z, c.X, c.Y, c.Z, x, y, where);
}

// The whole box lies on one side of the line through (x0, y0) along (dx, dy).
bool BoxBesideLine(const stTriGridBox& b, double x0, double y0, double dx, double dy)
{
    int neg = 0, pos = 0;
    for (const double cx : {static_cast<double>(b.minX), static_cast<double>(b.maxX)}) {
        for (const double cy : {static_cast<double>(b.minY), static_cast<double>(b.maxY)}) {
            const double s = dx * (cy - y0) - dy * (cx - x0);
            neg += s < 0.0;
            pos += s > 0.0;
        }
    }
    return neg == 4 || pos == 4;
}

} // namespace

// ---- Building and releasing ------------------------------------------------

CTriMeshSearch::CTriMeshSearch() : m_GridBlock(1), m_ParallelFromLines(TIN_GRID_PARALLEL_MIN_LINES) {}

CTriMeshSearch::~CTriMeshSearch() { Release(); }

void CTriMeshSearch::Release()
{
    m_GridBlock.Resize(1, 0);
    m_Cells = nullptr;
    m_Slots = nullptr;
    m_Boxes = nullptr;
    m_SlotCount = 0;
    m_Ready = 0;
    m_Turn = 0.0;
    m_WalkBlock.Resize(1, 0);
    m_WalkSlots = nullptr;
    m_WalkPoints = nullptr;
    m_WalkCells = nullptr;
    m_WalkState = 0;
    m_CornerBlock.Resize(1, 0);
    m_CornerPlaces = nullptr;
    m_CornerPoints = nullptr;
}

namespace {

// Plan corners of a line's triangle: start, end, right apex.
struct TriangleCorners {
    using XY = TriPlanXY;
    XY a, b, c;

    void Gather(const XY* plan, const stTriLine& l)
    {
        a = plan[l.start];
        b = plan[l.end];
        c = plan[l.right];
    }
};

// Where a stored triangle goes: its cell and its filter box (10 bytes: the places
// are fresh memory on a first build).
struct LinePlace {
    uint16_t cell;
    stTriGridBox box;
};
static_assert(TRI_GRID_CELLS - 1 <= UINT16_MAX && sizeof(LinePlace) == 10);

// Triangles a TIN stores at most, for the slots of a small TIN's early grid
// block and the room of the places: a TIN of L lines with h of them on
// its border stores (2L - h) / 3 of them; a damaged one that stores more has
// its places in a block of their own, sized by its owners, before pass 1, and
// its grid block made again, exactly, after pass 1.
int64_t MostStored(int64_t lineCount) { return lineCount / 3 * 2 + 2; }

// A box of cells as the build's cell tables keep it: four cell numbers of 8
// bits (the grid's side is 256), half the memory of a CellBox.
struct CellReach {
    uint8_t ixLow, ixHigh, iyLow, iyHigh;
};
static_assert(TRI_GRID_SIDE <= UINT8_MAX + 1 && sizeof(CellReach) == 4);

// No cell: taken into a box of cells by Widened, it leaves that box as it is.
constexpr CellReach NO_CELLS{UINT8_MAX, 0, UINT8_MAX, 0};

// Both cell boxes taken in.
CellReach Widened(const CellReach& a, const CellReach& b)
{
    return CellReach{std::min(a.ixLow, b.ixLow), std::max(a.ixHigh, b.ixHigh), std::min(a.iyLow, b.iyLow),
                     std::max(a.iyHigh, b.iyHigh)};
}

// Reach d widened to take in cell box b (its cells within the grid).
void WidenReach(CellReach* d, const CellBox& b)
{
#if defined(__SSE2__)
    // min(d, b) in the low fields, max(d, b) in the high ones: b with the high
    // fields set to 255 for the one, with the low fields cleared for the other.
    const __m128i wide = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&b));
    const __m128i by = _mm_packus_epi16(wide, wide);
    const __m128i highs = _mm_cvtsi32_si128(static_cast<int>(0xFF00FF00u));
    uint32_t bits = 0;
    std::memcpy(&bits, d, sizeof(bits));
    const __m128i v = _mm_cvtsi32_si128(static_cast<int>(bits));
    bits = static_cast<uint32_t>(_mm_cvtsi128_si32(
        _mm_max_epu8(_mm_min_epu8(v, _mm_or_si128(by, highs)), _mm_and_si128(by, highs))));
    std::memcpy(d, &bits, sizeof(bits));
#else
    *d = CellReach{static_cast<uint8_t>(std::min<int>(d->ixLow, b.ixLow)),
                   static_cast<uint8_t>(std::max<int>(d->ixHigh, b.ixHigh)),
                   static_cast<uint8_t>(std::min<int>(d->iyLow, b.iyLow)),
                   static_cast<uint8_t>(std::max<int>(d->iyHigh, b.iyHigh))};
#endif
}

// The work arrays of one part of the lines. A cell's reach: the cells that its
// triangles' boxes (with their margins) reach into. The cell of a coordinate never
// decreases as the coordinate grows, so the cells of the sides of the union of the
// boxes are the lowest and highest cells of the boxes' sides: kept as cells, the
// reach takes a quarter of the memory of the box in metres, which on a first build
// is memory the system has to supply.
template <class Count>
struct PartCellsOf {
    Count* count;        // triangles a cell, then the part's next slot in it (or its offset there)
    CellReach* reach;    // NO_CELLS without a triangle
};
using PartCells = PartCellsOf<uint32_t>;

// The work memory of a build, carved from one block. The owner search and then
// the places of the lines with the plan positions and the parts' cell tables
// share their room (the owner search takes more than all of them for a TIN's
// lines): on a first build the cell tables then lie in pages the owner search
// has already had supplied, and the block is smaller by them. A small TIN's
// early grid block may hold the owner flags, the end marks, the plan and the
// owner search's room instead (see BuildGrid).
struct BuildWork {
    uint8_t* owners;         // per line: owns its right triangle; after pass 1: stores it
    uint8_t* marks;          // per point: ends a line
    void* ownerRoom;         // the owner search's
    void* shared;            // owner search (when ownerRoom lies here); then places, plan and the cell tables
    size_t ownerBytes;       // of shared, the owner search's
    size_t sharedBytes;      // all of shared
    LinePlace* places;       // of the stored triangles, each part's after those of the parts before it
    int64_t placeRoom;       // places carved
    TriPlanXY* plan;         // per point: X and Y, a quarter of the point records to gather from
    uint32_t* counts;        // PartCells of every part, one after the other
    CellReach* reaches;

    // given: the arrays that lie elsewhere (owners, marks, ownerRoom, places,
    // plan; null: carved here); cellTables: the parts' counts and reaches here.
    void Carve(CWorkCarver& c, int64_t lineCount, int64_t pointCount, int threads, int parts, const BuildWork& given,
               bool cellTables)
    {
        const auto lines = static_cast<size_t>(lineCount) + 1;
        owners = given.owners ? given.owners : c.Take<uint8_t>(lines + 16);
        marks = given.marks ? given.marks : c.Take<uint8_t>(static_cast<size_t>(pointCount) + 1);
        ownerBytes = !given.ownerRoom && lineCount <= TRI_OWNER_MAX_LINES
                         ? TriangleOwnerWorkBytes(lineCount, pointCount, threads)
                         : 0;
        // Room for the places of as many triangles as a TIN of the lines stores;
        // a damaged TIN that stores more has its places in a block of their own.
        placeRoom = MostStored(lineCount);
        const auto carveLater = [&](CWorkCarver& later) {
            places = given.places ? given.places : later.Take<LinePlace>(static_cast<size_t>(placeRoom));
            plan = given.plan ? given.plan : later.Take<TriPlanXY>(static_cast<size_t>(pointCount) + 1);
            counts = cellTables ? later.Take<uint32_t>(static_cast<size_t>(parts) * TRI_GRID_CELLS) : nullptr;
            reaches = cellTables ? later.Take<CellReach>(static_cast<size_t>(parts) * TRI_GRID_CELLS) : nullptr;
            return later.Used();
        };
        CWorkCarver laterSizing;
        const size_t laterBytes = carveLater(laterSizing);
        sharedBytes = std::max(ownerBytes, laterBytes);
        shared = c.Take<uint8_t>(sharedBytes);
        ownerRoom = given.ownerRoom ? given.ownerRoom : shared;
        CWorkCarver later(static_cast<uint8_t*>(shared));
        carveLater(later);
    }
    PartCells Part(int p) const
    {
        const size_t at = static_cast<size_t>(p) * TRI_GRID_CELLS;
        return PartCells{counts + at, reaches + at};
    }
};

// The arrays of the grid in its block.
struct GridArrays {
    stTriGridCell* cells;
    stTriGridSlot* slots;
    stTriGridBox* boxes;

    // The boxes before the slots: when the block is sized for more slots than
    // are filled, the slots' unused end is the end of the grid's arrays, whose
    // pages are never written (unless the build's own arrays follow there).
    void Carve(CWorkCarver& c, int64_t slotCount)
    {
        cells = c.Take<stTriGridCell>(TRI_GRID_CELL_RECORDS);
        boxes = c.Take<stTriGridBox>(static_cast<size_t>(slotCount) + 1);
        slots = c.Take<stTriGridSlot>(static_cast<size_t>(slotCount) + 1);
    }
};

// A small TIN's whole build in its early grid block (four large pages at a
// hundred thousand points instead of six): until pass 2 the cell records' room
// holds the parts' cell counts (16 bits where each part owns fewer than 65,536
// triangles), the cells' first slots and their merged reaches, and the slots'
// room the parts' reaches after the plan positions (where that room is short,
// a room of their own after the places). The first slots and merged
// reaches are copied to the places' room, which pass 2 leaves free, before the
// cell records are written.
struct TightRoom {
    uint16_t* counts = nullptr;      // parts x cells: triangles, then the part's offset in the cell
    uint32_t* cellStart = nullptr;   // TRI_GRID_CELLS + 1: first slot of each cell (16-bit counts: from
                                     // its stretch's), then the end
    CellReach* spans = nullptr;      // merged reach of each cell (NO_CELLS without triangles)
    CellReach* reaches = nullptr;    // parts x cells
    uint32_t* endsCopy = nullptr;    // cellStart and spans after pass 2, in the places' room
    CellReach* spansCopy = nullptr;

    // False (nothing set) when the arrays do not fit: cellRoom holds the cell
    // records, from freeFrom to freeEnd the slots' room is free in pass 1,
    // placeRoom holds the places, and spareReaches (parts x cells) takes the
    // parts' reaches when the slots' room is short.
    bool Carve(uint8_t* cellRoom, uint8_t* freeFrom, uint8_t* freeEnd, uint8_t* placeRoom, size_t placeBytes,
               CellReach* spareReaches, int parts)
    {
        const auto cells = static_cast<size_t>(TRI_GRID_CELLS);
        const auto partCells = static_cast<size_t>(parts) * cells;
        CWorkCarver inCells(cellRoom), inSlots(freeFrom), inPlaces(placeRoom);
        uint16_t* c = inCells.Take<uint16_t>(partCells);
        uint32_t* start = inCells.Take<uint32_t>(cells + 1);
        CellReach* merged = inCells.Take<CellReach>(cells);
        CellReach* r = inSlots.Take<CellReach>(partCells);
        if (inSlots.Used() > static_cast<size_t>(freeEnd - freeFrom)) r = spareReaches;
        uint32_t* ends = inPlaces.Take<uint32_t>(cells + 1);
        CellReach* mergedCopy = inPlaces.Take<CellReach>(cells);
        if (inCells.Used() > TRI_GRID_CELL_RECORDS * sizeof(stTriGridCell) || inPlaces.Used() > placeBytes)
            return false;
        *this = TightRoom{c, start, merged, r, ends, mergedCopy};
        return true;
    }
    PartCellsOf<uint16_t> Part(int p) const
    {
        const size_t at = static_cast<size_t>(p) * TRI_GRID_CELLS;
        return {counts + at, reaches + at};
    }
};

// Cells a step of the cell passes takes.
constexpr int CELL_STRETCH = 4096;
constexpr int CELL_STRETCHES = TRI_GRID_CELLS / CELL_STRETCH;
constexpr int BANDS_A_THREAD = 4;   // bands of rows that widen the neighbour ranges
static_assert(TRI_GRID_CELLS % CELL_STRETCH == 0 && CELL_STRETCH % TRI_GRID_SIDE == 0);   // whole rows

// The grid's frame as the build's passes use it.
struct BuildFrame {
    double originX, originY, invCellX, invCellY, invBoxUnit;
    double reachMargin;    // of a triangle's box for the cells it reaches
    double filterMargin;   // of its filter box
};

// Pass 1 over the lines first..last of a part. stores holds the lines' owner flags
// and keeps a line's flag only when the line stores a triangle whose centroid lies
// in the grid; that triangle is counted in the centroid's cell, widens the cell's
// reach and has its place written from place on (in line order). The arrays come
// as arguments and the frame is copied, so that the byte stores to stores cannot
// force them to be read again.
template <class Count>
void CountPart(const stTriLine* lines, int64_t pointCount, const TriPlanXY* plan, const BuildFrame& frame,
               int64_t first, int64_t last, uint8_t* stores, LinePlace* place, PartCellsOf<Count> mine)
{
    const CPlanPair origin(frame.originX, frame.originY), invCell(frame.invCellX, frame.invCellY);
    const CPlanPair invBox(frame.invBoxUnit), reachMargin(frame.reachMargin), filterMargin(frame.filterMargin);
    std::fill(mine.count, mine.count + TRI_GRID_CELLS, Count{0});
    std::fill(mine.reach, mine.reach + TRI_GRID_CELLS, NO_CELLS);
    // Lines in batches. Line k of the batch from k0 is listed (as k - k0) when it
    // stores a triangle, and that triangle's corners are asked for (for the other
    // lines point 0's: a branch there would often be mispredicted). A batch is
    // listed while the one before it is worked on (two lines a triangle: about as
    // many lines as that batch has); its listed corners are then gathered in a
    // short loop, so that many reads are under way at once, and the work is done
    // on the copies.
    int32_t listed[2][LINE_BATCH];
    auto list = [&](int64_t k, int64_t k0, int32_t* into, int* n) {
        const stTriLine l = lines[k];   // a copy: the byte store below could alias the record
        const uint8_t stored = stores[k] & IsGroundTriangle(l, pointCount);
        stores[k] = stored;
        into[*n] = static_cast<int32_t>(k - k0);
        *n += stored;
        const int32_t pick = -static_cast<int32_t>(stored);
        __builtin_prefetch(&plan[l.start & pick]);
        __builtin_prefetch(&plan[l.end & pick]);
        __builtin_prefetch(&plan[l.right & pick]);
    };
    TriangleCorners corners[LINE_BATCH];
    int n = 0, batch = 0;
    for (int64_t k = first; k <= std::min(last, first + LINE_BATCH - 1); ++k) list(k, first, listed[0], &n);
    for (int64_t k0 = first; k0 <= last; k0 += LINE_BATCH, batch ^= 1) {
        const int64_t next0 = k0 + LINE_BATCH, next1 = std::min(last, next0 + LINE_BATCH - 1);
        const int32_t* batchListed = listed[batch];
        for (int i = 0; i < n; ++i) corners[i].Gather(plan, lines[k0 + batchListed[i]]);
        int m = 0;
        int64_t ahead = next0;
        for (int i = 0; i < n; ++i) {
            if (ahead < next1) {
                list(ahead, next0, listed[batch ^ 1], &m);
                list(ahead + 1, next0, listed[batch ^ 1], &m);
                ahead += 2;
            } else if (ahead == next1) {
                list(ahead++, next0, listed[batch ^ 1], &m);
            }
            const int64_t k = k0 + batchListed[i];
            const TriangleCorners& v = corners[i];
            const CPlanPair a(v.a), b(v.b), c(v.c);
            const CPlanPair f = ((a + b + c) / CPlanPair(3.0) - origin) * invCell;
            if (!f.Below(TRI_GRID_SIDE)) {   // the centroid lies outside the grid
                stores[k] = 0;
                continue;
            }
            const int cell = static_cast<int>(f.X()) * TRI_GRID_SIDE + static_cast<int>(f.Y());
            const CPlanPair low = Min(a, Min(b, c)), high = Max(a, Max(b, c));
            CPlanPair margin = reachMargin;
            // A border side's tolerance band reaches beyond the triangle.
            if (lines[k].left == TRI_NO_SIDE) {
                const CPlanPair side = b - a;
                margin = CPlanPair(frame.reachMargin +
                                   (TRI_BORDER_TOL_REL * std::hypot(side.X(), side.Y()) + TRI_BORDER_TOL_ABS));
            }
            const auto own = Fields<CellBox>(((low - margin - origin) * invCell).Within(TRI_GRID_SIDE - 1),
                                             ((high + margin - origin) * invCell).Within(TRI_GRID_SIDE - 1));
            WidenReach(&mine.reach[cell], own);
            ++mine.count[cell];
            const CPlanPair boxLow = ((low - filterMargin - origin) * invBox).Within(BOX_UNIT_MAX);
            const CPlanPair boxHigh = ((high + filterMargin - origin) * invBox).Within(BOX_UNIT_MAX);
            *place++ = LinePlace{static_cast<uint16_t>(cell), Fields<stTriGridBox>(boxLow, boxHigh.Up())};
        }
        for (; ahead <= next1; ++ahead) list(ahead, next0, listed[batch ^ 1], &m);
        n = m;
    }
}

// Pass 2 over the lines first..last of a part: the triangles pass 1 marked in
// stores, with their places from place on, fill the slots of their cells from the
// part's next slot in each (next, advanced). 16-bit counters are the offsets of
// the part's next slots from the cells' first slots, which are kept as offsets
// (cellStart) from the first slots of their stretches of cells (stretchFirst).
template <class Count>
void FillPart(const stTriLine* lines, int64_t lineCount, int64_t first, int64_t last, const uint8_t* stores,
              const LinePlace* place, Count* next, const uint32_t* cellStart, const uint32_t* stretchFirst,
              stTriGridSlot* slots, stTriGridBox* boxes)
{
    const auto slotOf = [&](uint16_t cell) -> uint32_t {
        if constexpr (sizeof(Count) == sizeof(uint16_t))
            return stretchFirst[cell / CELL_STRETCH] + cellStart[cell] + next[cell];
        return next[cell];
    };
    int32_t listed[LINE_BATCH];
    for (int64_t k0 = first; k0 <= last; k0 += LINE_BATCH) {
        const int64_t k1 = std::min(last, k0 + LINE_BATCH - 1);
        int n = 0;
        for (int64_t k = k0; k <= k1; ++k) {
            listed[n] = static_cast<int32_t>(k - k0);
            n += stores[k];
        }
        for (int i = 0; i < n; ++i, ++place) {
            // The slots of a triangle further on are asked for, to be written.
            if (i + FILL_AHEAD < n) {
                const uint32_t later = slotOf(place[FILL_AHEAD].cell);
                __builtin_prefetch(&slots[later], 1);
                __builtin_prefetch(&boxes[later], 1);
            }
            const int64_t k = k0 + listed[i];
            const uint32_t slot = slotOf(place->cell);
            ++next[place->cell];
            const stTriLine& l = lines[k];
            const bool firstSide = l.left == TRI_NO_SIDE;
            bool secondSide = false;
            if (firstSide && k < lineCount) {
                const stTriLine& n = lines[k + 1];
                secondSide = n.left == TRI_NO_SIDE && TriPoint(n.start) == l.end && TriPoint(n.end) == l.right;
            }
            const auto line = static_cast<int32_t>(k);
            slots[slot] = stTriGridSlot{firstSide ? -line : line, l.start, l.end, secondSide ? -l.right : l.right};
            boxes[slot] = place->box;
        }
    }
}

// Parts of the build's passes on threads: each part counts and reaches every
// cell of its own, so parts beyond one a thread come only with fromLines lines
// each (below that the tables outweigh the lines, and all are fresh memory on a
// first build).
int GridParts(int threads, int64_t lineCount, int64_t fromLines)
{
    if (threads <= 1) return 1;
    const int64_t even = std::max<int64_t>(threads, lineCount / std::max<int64_t>(fromLines, 1));
    return static_cast<int>(std::min<int64_t>(TinPassParts(threads), even));
}

// Writes a zero to every small page of bytes from p, so that the memory is had
// from the system now, by this thread.
void TouchPages(uint8_t* p, size_t bytes)
{
    volatile uint8_t* v = p;
    for (size_t i = 0; i < bytes; i += 4096) v[i] = 0;
}

// Every cell's span (spans by cell) widens the neighbour ranges of the cells it
// covers in rows rowLow..rowHigh. A row of cells whose spans taken together
// (rowSpans) miss those rows is passed over.
void WidenBand(const CellReach* spans, const CellReach* rowSpans, stTriGridCell* cells, int rowLow, int rowHigh)
{
    for (int c = 0; c < TRI_GRID_CELLS; ++c) {
        if (c % TRI_GRID_SIDE == 0) {
            const CellReach& r = rowSpans[c / TRI_GRID_SIDE];
            if (r.ixLow > rowHigh || r.ixHigh < rowLow) {
                c += TRI_GRID_SIDE - 1;
                continue;
            }
        }
        const CellReach span = spans[c];
        const int ixLow = std::max<int>(span.ixLow, rowLow), ixHigh = std::min<int>(span.ixHigh, rowHigh);
        if (ixLow > ixHigh) continue;
        const auto cx = static_cast<uint16_t>(c / TRI_GRID_SIDE), cy = static_cast<uint16_t>(c % TRI_GRID_SIDE);
#if defined(__SSE2__)
        if (span.iyHigh - span.iyLow < 4 && span.iyLow + 4 <= TRI_GRID_SIDE) {   // four cells in the row
            const CFourRangeWidening widen(cx, cy, span.iyHigh - span.iyLow + 1);
            for (int ix = ixLow; ix <= ixHigh; ++ix) widen.Apply(cells + ix * TRI_GRID_SIDE + span.iyLow);
            continue;
        }
#endif
        for (int ix = ixLow; ix <= ixHigh; ++ix) {
            stTriGridCell* row = cells + ix * TRI_GRID_SIDE;
            for (int iy = span.iyLow; iy <= span.iyHigh; ++iy) WidenRange(&row[iy], cx, cy);
        }
    }
}

} // namespace

// The first end, in line order, of the lines that is a point number (the point
// that starts the extent, as a fold in line order would); null without one.
const stRndPoint* CTriMeshSearch::FirstLineEnd() const
{
    for (int64_t k = 1; k <= m_LineCount; ++k) {
        for (const int32_t v : {m_Lines[k].start, m_Lines[k].end}) {
            const int32_t p = TriPoint(v);
            if (p >= 1 && p <= m_PointCount) return &m_Points[p];
        }
    }
    return nullptr;
}

// Marks every point that starts or ends a line (marks: pointCount + 1 bytes).
void CTriMeshSearch::MarkLineEnds(uint8_t* marks) const
{
    std::memset(marks, 0, static_cast<size_t>(m_PointCount) + 1);
    for (int64_t k = 1; k <= m_LineCount; ++k) {
        for (const int32_t v : {m_Lines[k].start, m_Lines[k].end}) {
            const int32_t p = TriPoint(v);
            if (p >= 1 && p <= m_PointCount) marks[p] = 1;
        }
    }
}

namespace {

// Points a stretch of the extent's pass takes at most.
constexpr int64_t EXTENT_STRETCH = 16384;
constexpr int64_t EXTENT_MAX_STRETCHES = 64;

// The extent of the marked points among first..last, as the lowest and highest X
// and Y (infinities without one), with the plan position of every point copied.
// std::min and std::max keep the first of a pair that does not compare: a
// coordinate that is not a number is passed over.
void MarkedExtent(const stRndPoint* points, const uint8_t* marks, TriPlanXY* plan, int64_t first, int64_t last,
                  TriPlanXY* low, TriPlanXY* high)
{
    const double inf = std::numeric_limits<double>::infinity();
    CPlanPair lo(inf), hi(-inf);
    for (int64_t p = first; p <= last; ++p) {
        const stRndPoint& q = points[p];
        plan[p] = TriPlanXY{q.X, q.Y};
        if (!marks[p]) continue;
        lo = Min(lo, CPlanPair(plan[p]));
        hi = Max(hi, CPlanPair(plan[p]));
    }
    *low = TriPlanXY{lo.X(), lo.Y()};
    *high = TriPlanXY{hi.X(), hi.Y()};
}

} // namespace

// 1. Owner flags of the lines.
// 2. Extent over both ends of every line; u = max(X extent, Y extent) padded by
//    TRI_GRID_EXTENT_PAD, times TRI_GRID_GROWTH / TRI_GRID_SIDE; the grid is the
//    square of side TRI_GRID_SIDE x u centred on the extent.
// 3. Pass 1 finds the cell of each stored triangle (its centroid's), counts it
//    there, notes the cells of the triangle's box for the cell's reach and keeps
//    the cell and the filter box in line order. The cells get consecutive slot
//    ranges from slot 1, each part of the lines after the parts before it; pass 2
//    fills the slots, each part in its lines' order.
// 4. Every cell has itself as neighbour range; every cell inside the reach of a
//    cell C with triangles takes C into its range.
// On several threads all of it is one parallel region of passes (see
// CTinTeamPasses), so that a thread held up by other work on the machine does
// not hold up every step.
int CTriMeshSearch::BuildGrid(const stRndPoint* points, int64_t pointCount, const stTriLine* lines,
                              int64_t lineCount)
{
    Release();
    if (!points || !lines || lineCount < 0) lineCount = 0;
    if (pointCount < 0) pointCount = 0;
    m_Points = points;
    m_PointCount = pointCount;
    m_Lines = lines;
    m_LineCount = lineCount;

    const int threads = TinPassThreads(lineCount, m_ParallelFromLines);
    const int parts = GridParts(threads, lineCount, m_ParallelFromLines);
    GridArrays grid{};
    // A small TIN on several threads has its grid's block before the build, for
    // as many triangles as a TIN of its lines stores. Its arrays are written only
    // from pass 2 on: until the owners are found they hold the owner search's
    // room where it fits, then the plan positions for pass 1 where they fit. On
    // a first build every large page is memory the system may have to fetch from
    // afar (milliseconds each), so the fewer pages the build touches the better:
    // where the owner search fits, the block also takes the owner flags and end
    // marks after the grid's arrays, and where they fit the places and the cell
    // tables (TightRoom), so that the build needs no other memory.
    const bool early = threads > 1 && lineCount < TIN_PARALLEL_MIN_LINES;
    const bool grouped = lineCount <= TRI_OWNER_MAX_LINES;
    const int64_t earlySlots = early ? MostStored(lineCount) : 0;
    BuildWork given{};       // what lies in the early block
    TightRoom tight{};
    uint8_t* earlyBase = nullptr;
    size_t gridBytes = 0;    // of the early block, the grid's arrays
    size_t earlyUsed = 0;    // of the early block, all that the build writes
    if (early) {
        CWorkCarver gridSizing;
        grid.Carve(gridSizing, earlySlots);
        gridBytes = gridSizing.Used();
        const bool ownersHere = grouped && TriangleOwnerWorkBytes(lineCount, pointCount, threads) <= gridBytes;
        CellReach* spareReaches = nullptr;   // written only when the tight tables take it
        const auto carveOwners = [&](CWorkCarver& c) {
            if (!ownersHere) return;
            given.owners = c.Take<uint8_t>(static_cast<size_t>(lineCount) + 17);
            given.marks = c.Take<uint8_t>(static_cast<size_t>(pointCount) + 1);
            given.places = c.Take<LinePlace>(static_cast<size_t>(earlySlots));
            spareReaches = c.Take<CellReach>(static_cast<size_t>(parts) * TRI_GRID_CELLS);
        };
        carveOwners(gridSizing);
        if (!m_GridBlock.Resize(1, LargePageBlockBytes(gridSizing.Used()))) {
            Release();
            return 1;
        }
        earlyBase = LargePageStart(m_GridBlock.Block(), gridSizing.Used());
        CWorkCarver gridCarver(earlyBase);
        grid.Carve(gridCarver, earlySlots);
        carveOwners(gridCarver);
        if (ownersHere) given.ownerRoom = earlyBase;
        auto* boxesOn = reinterpret_cast<uint8_t*>(grid.boxes);
        const size_t planBytes = (static_cast<size_t>(pointCount) + 1) * sizeof(TriPlanXY);
        if (planBytes <= gridBytes - static_cast<size_t>(boxesOn - earlyBase)) {
            given.plan = reinterpret_cast<TriPlanXY*>(grid.boxes);
            if (ownersHere &&
                !tight.Carve(earlyBase, boxesOn + planBytes, earlyBase + gridBytes,
                             reinterpret_cast<uint8_t*>(given.places),
                             static_cast<size_t>(earlySlots) * sizeof(LinePlace), spareReaches, parts))
                tight = TightRoom{};
        }
        const auto endOf = [&](const void* p) { return static_cast<size_t>(static_cast<const uint8_t*>(p) - earlyBase); };
        earlyUsed = !ownersHere                      ? gridBytes
                    : !tight.counts                  ? endOf(given.places)
                    : tight.reaches != spareReaches  ? endOf(spareReaches)
                                                     : gridCarver.Used();
        if (ownersHere && !tight.counts) given.places = nullptr;   // then with the cell tables
    }
    CWorkCarver sizing;
    BuildWork work{};
    work.Carve(sizing, lineCount, pointCount, threads, parts, given, !tight.counts);
    CWorkBlock<uint8_t> block(LargePageBlockBytes(sizing.Used()));
    if (!block) {
        Release();
        return 1;
    }
    uint8_t* const workBase = LargePageStart(block.Data(), sizing.Used());
    CWorkCarver carver(workBase);
    work.Carve(carver, lineCount, pointCount, threads, parts, given, !tight.counts);
    // Where the owner search works in the early block, this thread writes all
    // the build's pages first, while the team wakes: on a virtual machine the
    // pages a thread has just given back (the TIN's) come at once to that
    // thread, while a page first written by another thread can take
    // milliseconds to come, and here it would hold up the owner search.
    const bool suppliedFirst = given.ownerRoom != nullptr;
    const auto supplyAll = [&](int64_t) {
        TouchPages(earlyBase, earlyUsed);
        TouchPages(workBase, sizing.Used());
    };
    if (!grouped) {
        if (!BuildLineTriangleIndex(lines, lineCount, pointCount, nullptr, nullptr, work.owners)) {
            Release();
            return 1;
        }
        MarkLineEnds(work.marks);
    }
    // Without an end that is a point number there is no extent (and no triangle).
    const stRndPoint* firstEnd = FirstLineEnd();
    const int64_t stretches =
        firstEnd ? std::clamp<int64_t>(pointCount / EXTENT_STRETCH, 1, EXTENT_MAX_STRETCHES) : 0;
    TriPlanXY lows[EXTENT_MAX_STRETCHES] = {}, highs[EXTENT_MAX_STRETCHES] = {};
    BuildFrame frame{};
    LinePlace* places = work.places;
    uint8_t* stores = work.owners;
    int64_t placeFirst[TIN_MAX_THREADS * TIN_PARTS_A_THREAD + 1] = {};   // each part's first place
    CWorkBlock<LinePlace> spill;   // the places when more than a TIN of the lines stores
    // Tight: 32-bit counters when a part owns 65,536 triangles or more, or a cell
    // holds that many.
    bool narrow = tight.counts != nullptr;
    // With 16-bit counts the cells' first slots are kept from their stretch's:
    // the stretches' first slots (0 where the cells' own are whole), and whether
    // a cell of the stretch holds 65,536 triangles or more.
    uint32_t stretchFirst[CELL_STRETCHES] = {};
    bool stretchFull[CELL_STRETCHES] = {};
    CellReach rowSpans[TRI_GRID_SIDE];   // the spans of each row of cells, taken together
    CWorkBlock<uint32_t> wide;
    const auto partCounts = [&](int part) -> uint32_t* {
        return tight.counts ? wide.Data() + static_cast<size_t>(part) * TRI_GRID_CELLS : work.Part(part).count;
    };
    CMemVector retired(1);         // an early grid block made again, until the build ends
    bool failed = false;
    CTinTeamPasses passes;
#pragma omp parallel num_threads(threads)
    {
        CTinTeamPasses::Walker walk(passes);
        const bool master = omp_get_thread_num() == 0;
        if (suppliedFirst) walk.Await(walk.Start(1, supplyAll, master), 1, supplyAll);
        // Otherwise the threads other than the master write a small TIN's fresh
        // pages ahead, one large page an item: a large page is supplied whole to
        // the thread that first writes to it, while any other thread writing to
        // it waits. The early block's grid arrays:
        const bool ahead = early && !suppliedFirst;
        const size_t earlyTouch = ahead ? gridBytes : 0;
        const int64_t touchItems = static_cast<int64_t>((earlyTouch + WORK_LARGE_PAGE - 1) / WORK_LARGE_PAGE);
        const auto touch = [&](int64_t k) {
            const size_t at = static_cast<size_t>(k) * WORK_LARGE_PAGE;
            TouchPages(earlyBase + at, std::min(earlyTouch - at, WORK_LARGE_PAGE));
        };
        // and the work room that the extent and pass 1 use beyond the owner
        // search's (which does not touch it), waited for before the extent.
        uint8_t* const tail = static_cast<uint8_t*>(work.shared) + work.ownerBytes;
        const size_t tailBytes = ahead ? work.sharedBytes - work.ownerBytes : 0;
        const int64_t tailItems = static_cast<int64_t>((tailBytes + WORK_LARGE_PAGE - 1) / WORK_LARGE_PAGE);
        const auto touchTail = [&](int64_t k) {
            const size_t at = static_cast<size_t>(k) * WORK_LARGE_PAGE;
            TouchPages(tail + at, std::min(tailBytes - at, WORK_LARGE_PAGE));
        };
        // The master goes straight to the owner search (the other threads wake
        // later); it takes what is left of these items only when it comes to
        // wait for them.
        const int tailSupplied = walk.Start(tailItems, touchTail, !master);
        const int supplied = walk.Start(touchItems, touch, !master);
        if (grouped)
            FindTriangleOwners(walk, lines, lineCount, pointCount, work.owners, work.marks, threads, work.ownerRoom);
        walk.Await(tailSupplied, tailItems, touchTail);
        if (given.plan) walk.Await(supplied, touchItems, touch);   // the extent writes the plan there

        // The extent; and each part's owners, the most places it can fill.
        walk.Share(stretches + parts, [&](int64_t k) {
            if (k >= stretches) {
                int64_t first = 0, last = 0;
                TinPartLines(static_cast<int>(k - stretches), parts, lineCount, &first, &last);
                int64_t owned = 0;
                for (int64_t i = first; i <= last; ++i) owned += stores[i];
                placeFirst[k - stretches + 1] = owned;
                return;
            }
            MarkedExtent(points, work.marks, work.plan, 1 + pointCount * k / stretches,
                         pointCount * (k + 1) / stretches, &lows[k], &highs[k]);
        });
        walk.Once([&] {
            double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
            if (firstEnd) {
                minX = maxX = firstEnd->X;
                minY = maxY = firstEnd->Y;
            }
            for (int64_t k = 0; k < stretches; ++k) {
                minX = std::min(minX, lows[k].X);
                maxX = std::max(maxX, highs[k].X);
                minY = std::min(minY, lows[k].Y);
                maxY = std::max(maxY, highs[k].Y);
            }
            const double side = std::max(maxX - minX, maxY - minY) + TRI_GRID_EXTENT_PAD;
            const double u = side * TRI_GRID_GROWTH / TRI_GRID_SIDE;
            m_CellSize = u;
            m_InvCellX = m_InvCellY = 1.0 / u;
            m_OriginX = (minX + maxX) / 2.0 - u * (TRI_GRID_SIDE / 2);
            m_OriginY = (minY + maxY) / 2.0 - u * (TRI_GRID_SIDE / 2);
            m_MinX = m_OriginX;
            m_MinY = m_OriginY;
            m_MaxX = m_OriginX + u * TRI_GRID_SIDE;
            m_MaxY = m_OriginY + u * TRI_GRID_SIDE;
            m_InvBoxUnit = TRI_GRID_BOX_UNITS / (u * TRI_GRID_SIDE);
            frame = BuildFrame{m_OriginX,           m_OriginY, m_InvCellX, m_InvCellY, m_InvBoxUnit,
                               u * TRI_GRID_BOX_MARGIN, u * TRI_GRID_FILTER_MARGIN};
            for (int part = 0; part < parts; ++part) {
                narrow = narrow && placeFirst[part + 1] <= UINT16_MAX;
                placeFirst[part + 1] += placeFirst[part];
            }
            if (placeFirst[parts] > work.placeRoom) {
                failed = !spill.Allocate(static_cast<size_t>(placeFirst[parts]));
                places = spill.Data();
            }
            if (tight.counts && !narrow && !failed)
                failed = !wide.Allocate(static_cast<size_t>(parts) * TRI_GRID_CELLS);
            return int64_t{0};
        });

        walk.Share(failed ? 0 : parts, [&](int64_t item) {
            const int part = static_cast<int>(item);
            int64_t first = 0, last = 0;
            TinPartLines(part, parts, lineCount, &first, &last);
            LinePlace* from = places + placeFirst[part];
            if (narrow) {
                CountPart(lines, pointCount, work.plan, frame, first, last, stores, from, tight.Part(part));
            } else {
                CountPart(lines, pointCount, work.plan, frame, first, last, stores, from,
                          PartCells{partCounts(part), tight.counts ? tight.Part(part).reach : work.Part(part).reach});
            }
        });
        // Tight: each cell's reach over the parts, while the parts' reaches are
        // still there (pass 2 writes over them). With 16-bit counts also each
        // part's count becomes its offset in the cell (kept to 16 bits: a part's
        // count is below 65,536, and so is the difference of two offsets of a
        // cell), and each cell's first slot is kept from its stretch's.
        walk.Share(tight.counts && !failed ? CELL_STRETCHES : 0, [&](int64_t k) {
            uint32_t slots = 0;
            bool full = false;
            for (int c = static_cast<int>(k) * CELL_STRETCH, end = c + CELL_STRETCH; c < end; ++c) {
                CellReach span = NO_CELLS;
                for (int part = 0; part < parts; ++part) span = Widened(span, tight.Part(part).reach[c]);
                tight.spans[c] = span;
                if (!narrow) continue;
                tight.cellStart[c] = slots;
                uint32_t offset = 0;
                for (int part = 0; part < parts; ++part) {
                    uint16_t& n = tight.counts[static_cast<size_t>(part) * TRI_GRID_CELLS + c];
                    const uint32_t here = n;
                    n = static_cast<uint16_t>(offset);
                    offset += here;
                }
                full = full || offset > UINT16_MAX;
                slots += offset;
            }
            stretchFirst[k] = slots;   // the stretch's slots until the first slots are known
            stretchFull[k] = full;
        });

        // Slot ranges (the stretches' first slots; with 32-bit counts each
        // part's count becomes its next slot in the cell) and the grid's block
        // (made again when the early one is too small: its pages are all
        // written by then).
        walk.Await(supplied, touchItems, touch);
        walk.Once([&] {
            if (failed) return int64_t{0};
            int64_t slots = 0;
            if (narrow) {
                bool full = false;
                for (int k = 0; k < CELL_STRETCHES; ++k) {
                    const uint32_t here = stretchFirst[k];
                    stretchFirst[k] = static_cast<uint32_t>(slots + 1);
                    slots += here;
                    full = full || stretchFull[k];
                }
                tight.cellStart[TRI_GRID_CELLS] = static_cast<uint32_t>(slots + 1);
                if (full) {   // 32-bit next slots from the cells' first slots and the parts' counts
                    for (int c = 0; c < TRI_GRID_CELLS; ++c) tight.cellStart[c] += stretchFirst[c / CELL_STRETCH];
                    std::fill(stretchFirst, stretchFirst + CELL_STRETCHES, 0u);
                    narrow = false;
                    failed = !wide.Allocate(static_cast<size_t>(parts) * TRI_GRID_CELLS);
                    for (int c = 0; c < TRI_GRID_CELLS && !failed; ++c) {
                        const uint32_t total = tight.cellStart[c + 1] - tight.cellStart[c];
                        uint32_t next = tight.cellStart[c];
                        for (int part = 0; part < parts; ++part) {
                            const uint16_t* n = tight.counts + static_cast<size_t>(part) * TRI_GRID_CELLS + c;
                            const uint16_t to = part + 1 < parts ? n[TRI_GRID_CELLS] : static_cast<uint16_t>(total);
                            partCounts(part)[c] = next;
                            next += static_cast<uint16_t>(to - *n);
                        }
                    }
                }
            } else {
                for (int c = 0; c < TRI_GRID_CELLS; ++c) {
                    if (tight.counts) tight.cellStart[c] = static_cast<uint32_t>(slots + 1);
                    for (int part = 0; part < parts; ++part) {
                        uint32_t& n = partCounts(part)[c];
                        const uint32_t here = n;
                        n = static_cast<uint32_t>(slots + 1);
                        slots += here;
                    }
                }
                if (tight.counts) tight.cellStart[TRI_GRID_CELLS] = static_cast<uint32_t>(slots + 1);
            }
            if (failed || (early && slots <= earlySlots)) return int64_t{0};
            CWorkCarver gridSizing;
            grid.Carve(gridSizing, slots);
            if (early) m_GridBlock.Swap(retired);   // what it holds is read until the cells are written
            failed = !m_GridBlock.Resize(1, LargePageBlockBytes(gridSizing.Used()));
            if (!failed) {
                CWorkCarver gridCarver(LargePageStart(m_GridBlock.Block(), gridSizing.Used()));
                grid.Carve(gridCarver, slots);
            }
            return int64_t{0};
        });

        if (!failed) {
            // Pass 2; then the cells' slot ranges (after pass 2 each part's next slot
            // in a cell is the end of its own triangles there, and the last part's
            // the end of the cell's) with the span of cells that each cell's
            // triangles reach; then the spans widen the neighbour ranges, each band
            // of rows by one thread (a range is a minimum and a maximum, so the
            // order does not matter).
            walk.Share(parts, [&](int64_t item) {
                const int part = static_cast<int>(item);
                int64_t first = 0, last = 0;
                TinPartLines(part, parts, lineCount, &first, &last);
                const LinePlace* from = places + placeFirst[part];
                if (narrow) {
                    FillPart(lines, lineCount, first, last, stores, from, tight.Part(part).count, tight.cellStart,
                             stretchFirst, grid.slots, grid.boxes);
                } else {
                    FillPart(lines, lineCount, first, last, stores, from, partCounts(part), nullptr, nullptr,
                             grid.slots, grid.boxes);
                }
            });
            // Tight: the cells' first slots and merged reaches out of the cell
            // records' room.
            walk.Share(tight.counts ? 2 : 0, [&](int64_t k) {
                if (k == 0) {
                    for (int c = 0; c < TRI_GRID_CELLS; ++c)
                        tight.endsCopy[c] = stretchFirst[c / CELL_STRETCH] + tight.cellStart[c];
                    tight.endsCopy[TRI_GRID_CELLS] = tight.cellStart[TRI_GRID_CELLS];
                } else
                    std::memcpy(static_cast<void*>(tight.spansCopy), tight.spans, TRI_GRID_CELLS * sizeof(CellReach));
            });
            const uint32_t* ends = tight.counts ? tight.endsCopy + 1 : partCounts(parts - 1);
            CellReach* spans = tight.counts ? tight.spansCopy : work.Part(0).reach;   // NO_CELLS without triangles
            walk.Share(CELL_STRETCHES, [&](int64_t k) {
                stTriGridCell* cellsOut = grid.cells;
                CellReach row = NO_CELLS;   // the spans of the row so far
                for (int c = static_cast<int>(k) * CELL_STRETCH, end = c + CELL_STRETCH; c < end; ++c) {
                    const auto cx = static_cast<uint16_t>(c / TRI_GRID_SIDE);
                    const auto cy = static_cast<uint16_t>(c % TRI_GRID_SIDE);
                    const int64_t start = c == 0 ? 1 : ends[c - 1], stop = ends[c];
                    stTriGridCell cell{0, 0, cy, cy, cx, cx};
                    CellReach span = NO_CELLS;
                    if (stop != start) {
                        cell.first = static_cast<int32_t>(start);
                        cell.count = static_cast<int32_t>(stop - start);
                        span = CellReach{static_cast<uint8_t>(cx), static_cast<uint8_t>(cx), static_cast<uint8_t>(cy),
                                         static_cast<uint8_t>(cy)};
                        if (tight.counts) {
                            span = Widened(span, spans[c]);
                        } else {
                            for (int part = 0; part < parts; ++part) span = Widened(span, work.Part(part).reach[c]);
                        }
                    }
                    cellsOut[c] = cell;
                    spans[c] = span;
                    row = Widened(row, span);
                    if (cy == TRI_GRID_SIDE - 1) {
                        rowSpans[cx] = row;
                        row = NO_CELLS;
                    }
                }
                if (k == 0) {   // the records beyond the cells, blank
                    std::memset(static_cast<void*>(cellsOut + TRI_GRID_CELLS), 0,
                                (TRI_GRID_CELL_RECORDS - TRI_GRID_CELLS) * sizeof(stTriGridCell));
                }
            });
            // Bands of a few rows each: a band takes only the rows that reach
            // it, and a thread held up holds up little.
            const int bands = threads > 1 ? threads * BANDS_A_THREAD : 1;
            walk.Share(bands, [&](int64_t band) {
                WidenBand(spans, rowSpans, grid.cells, TRI_GRID_SIDE * static_cast<int>(band) / bands,
                          TRI_GRID_SIDE * static_cast<int>(band + 1) / bands - 1);
            });
        }
        walk.Gather();
    }
    if (failed) {
        Release();
        return 1;
    }
    m_Cells = grid.cells;
    m_Slots = grid.slots;
    m_Boxes = grid.boxes;
    m_SlotCount = 0;
    for (int c = 0; c < TRI_GRID_CELLS; ++c)
        m_SlotCount = std::max<int64_t>(m_SlotCount, int64_t{m_Cells[c].first} + m_Cells[c].count - 1);
    // The TIN's turn from a few thousand triangles spread over the slots: a
    // pass over all of them would cost as much as the build.
    int64_t turns = 0;
    const int64_t every = std::max<int64_t>(1, m_SlotCount / TURN_SAMPLES);
    for (int64_t k = 1; k <= m_SlotCount; k += every) {
        const stTriGridSlot& slot = m_Slots[k];
        const double t = CornersTurn(m_Points[slot.start], m_Points[slot.end], m_Points[slot.Right()]);
        turns += (t > 0.0) - (t < 0.0);
    }
    m_Turn = turns > 0 ? 1.0 : turns < 0 ? -1.0 : 0.0;
    m_Ready = 1;
    return 0;
}

// ---- Height under a point --------------------------------------------------

bool CTriMeshSearch::CellOf(double v, double origin, double inverseCell, int* cell) const
{
    const double f = (v - origin) * inverseCell;
    if (!(f >= 0.0 && f < TRI_GRID_SIDE)) return false;
    *cell = static_cast<int>(f);
    return true;
}

// Asking for every cache line of the boxes at once lets the memory fetch them side
// by side instead of one after the other as the scan reaches them.
void CTriMeshSearch::PrefetchBoxes(const stTriGridCell& c) const
{
    const char* boxes = reinterpret_cast<const char*>(m_Boxes + c.first);
    const int64_t bytes = static_cast<int64_t>(c.count) * static_cast<int64_t>(sizeof(stTriGridBox));
    for (int64_t b = 0; b < bytes; b += 64) __builtin_prefetch(boxes + b);
}

void CTriMeshSearch::PrefetchSlots(const stTriGridCell& c) const
{
    const char* slots = reinterpret_cast<const char*>(m_Slots + c.first);
    const int64_t bytes = static_cast<int64_t>(c.count) * static_cast<int64_t>(sizeof(stTriGridSlot));
    for (int64_t b = 0; b < bytes; b += 64) __builtin_prefetch(slots + b);
}

void CTriMeshSearch::PrefetchRange(const stTriGridCell& own) const
{
    for (int gx = own.ixLow; gx <= own.ixHigh; ++gx)
        for (int gy = own.iyLow; gy <= own.iyHigh; ++gy) PrefetchBoxes(m_Cells[gx * TRI_GRID_SIDE + gy]);
}

template <class F>
void CTriMeshSearch::ForEachRangeSlot(const stTriGridCell& own, F f) const
{
    for (int gx = own.ixLow; gx <= own.ixHigh; ++gx) {
        for (int gy = own.iyLow; gy <= own.iyHigh; ++gy) {
            const stTriGridCell& c = m_Cells[gx * TRI_GRID_SIDE + gy];
            const int64_t end = static_cast<int64_t>(c.first) + c.count;
            for (int64_t s = c.first; s < end; ++s)
                if (f(s)) return;
        }
    }
}

int64_t CTriMeshSearch::ScanCell(const stTriGridCell& c, double x, double y, int* where) const
{
    const double rx = (x - m_OriginX) * m_InvBoxUnit, ry = (y - m_OriginY) * m_InvBoxUnit;
    const int64_t end = static_cast<int64_t>(c.first) + c.count;
    int64_t s = c.first;
#if defined(__SSE2__)
    // Eight boxes at a time on whole units: the box sides are whole numbers, so
    // v < side exactly when floor(v) < side and v > side exactly when ceil(v) > side.
    // The candidates are then tried in slot order, as the loop below tries them.
    if (end - s >= BOX_BATCH && rx >= 0.0 && rx <= BOX_UNIT_MAX && ry >= 0.0 && ry <= BOX_UNIT_MAX) {
        const CBoxBatchTest test(rx, ry);
        for (; s + BOX_BATCH <= end; s += BOX_BATCH) {
            for (unsigned hits = test.Inside(m_Boxes + s); hits != 0; hits &= hits - 1) {
                const int64_t k = s + __builtin_ctz(hits);
                if (const int w = Holds(k, x, y)) {
                    *where = w;
                    return k;
                }
            }
        }
    }
#endif
    for (; s < end; ++s) {
        const stTriGridBox& b = m_Boxes[s];
        if (rx < b.minX || rx > b.maxX || ry < b.minY || ry > b.maxY) continue;
        if (const int w = Holds(s, x, y)) {
            *where = w;
            return s;
        }
    }
    return 0;
}

template <class F>
auto CTriMeshSearch::OnCorners(int64_t s, F f) const
{
    if (m_CornerPlaces) {
        const int32_t* c = m_CornerPlaces + 3 * s;
        return f(m_CornerPoints[c[0]], m_CornerPoints[c[1]], m_CornerPoints[c[2]]);
    }
    const stTriGridSlot& t = m_Slots[s];
    return f(m_Points[t.start], m_Points[t.end], m_Points[t.Right()]);
}

int CTriMeshSearch::Holds(int64_t s, double x, double y) const
{
    return OnCorners(s, [x, y, t = m_Turn](const auto& a, const auto& b, const auto& c) {
        return CornersHold(a, b, c, x, y, t);
    });
}

double CTriMeshSearch::PlaneZ(int64_t s, double x, double y, int where) const
{
    return OnCorners(s, [x, y, where](const auto& a, const auto& b, const auto& c) {
        return CornersPlaneZ(a, b, c, x, y, where);
    });
}

const stTriGridCell* CTriMeshSearch::CellAt(double x, double y, int* ix, int* iy) const
{
    if (!m_Ready || !CellOf(x, m_OriginX, m_InvCellX, ix) || !CellOf(y, m_OriginY, m_InvCellY, iy)) return nullptr;
    return &m_Cells[*ix * TRI_GRID_SIDE + *iy];
}

int32_t CTriMeshSearch::FindZ(double x, double y, double* z) const
{
    const int64_t slot = FindSlot(x, y, z);
    return slot ? m_Slots[slot].Line() : 0;
}

int64_t CTriMeshSearch::FindSlot(double x, double y, double* z) const
{
    int ix = 0, iy = 0;
    const stTriGridCell* cell = CellAt(x, y, &ix, &iy);
    if (!cell) return 0;
    const stTriGridCell& own = *cell;
    PrefetchBoxes(own);
    if (!m_CornerPlaces) PrefetchSlots(own);
    int where = 0;
    int64_t slot = ScanCell(own, x, y, &where);
    if (!slot) PrefetchRange(own);
    for (int gx = own.ixLow; gx <= own.ixHigh && !slot; ++gx) {
        for (int gy = own.iyLow; gy <= own.iyHigh && !slot; ++gy) {
            if (gx == ix && gy == iy) continue;
            slot = ScanCell(m_Cells[gx * TRI_GRID_SIDE + gy], x, y, &where);
        }
    }
    if (slot) {
        *z = PlaneZ(slot, x, y, where);
        return slot;
    }
    return FindBorderSlot(x, y, own, z);
}

int32_t CTriMeshSearch::FindZInRange(double x, double y, double* z) const
{
    const int64_t slot = FindLowestSlot(x, y, z);
    return slot ? m_Slots[slot].Line() : 0;
}

int64_t CTriMeshSearch::FindLowestSlot(double x, double y, double* z) const
{
    int ix = 0, iy = 0;
    const stTriGridCell* cell = CellAt(x, y, &ix, &iy);
    if (!cell) return 0;
    PrefetchRange(*cell);
    const double rx = (x - m_OriginX) * m_InvBoxUnit, ry = (y - m_OriginY) * m_InvBoxUnit;
    int64_t best = 0;
    double bestZ = 0.0;
    ForEachRangeSlot(*cell, [&](int64_t s) {
        const stTriGridBox& b = m_Boxes[s];
        if (rx < b.minX || rx > b.maxX || ry < b.minY || ry > b.maxY) return false;
        const int where = Holds(s, x, y);
        if (!where) return false;
        const double zs = PlaneZ(s, x, y, where);
        if (!best || zs < bestZ) {
            best = s;
            bestZ = zs;
        }
        return false;
    });
    if (best) {
        *z = bestZ;
        return best;
    }
    return FindBorderSlot(x, y, *cell, z);
}

int32_t CTriMeshSearch::FindZ(double x, double y, double* z, stTriCursor* cursor) const
{
    return FindFromCursor(x, y, z, cursor, &CTriMeshSearch::FindSlot);
}

int32_t CTriMeshSearch::FindZInRange(double x, double y, double* z, stTriCursor* cursor) const
{
    return FindFromCursor(x, y, z, cursor, &CTriMeshSearch::FindLowestSlot);
}

int32_t CTriMeshSearch::FindFromCursor(double x, double y, double* z, stTriCursor* cursor,
                                       int64_t (CTriMeshSearch::*byGrid)(double, double, double*) const) const
{
    int64_t slot = cursor ? WalkTo(cursor->slot, x, y, z) : 0;
    if (!slot) slot = (this->*byGrid)(x, y, z);
    if (!slot) return 0;
    if (cursor) cursor->slot = slot;
    return m_Slots[slot].Line();
}

// A border side A -> B of length L with unit direction d holds P when
//   t = ((P - (A - TRI_BORDER_END_TOL d)) . d) / (L + 2 TRI_BORDER_END_TOL) lies in [0, 1] and
//   e = s(P) / L (the distance outside the TIN) satisfies 0 <= e < TRI_BORDER_TOL_REL L + TRI_BORDER_TOL_ABS;
// the height is then interpolated along the side at P's projection, and beyond
// an end is that end's: a side a hair long between a ground and a wall-top
// return would carry its slope metres above both 0.5 mm beyond it.
int64_t CTriMeshSearch::FindBorderSlot(double x, double y, const stTriGridCell& own, double* z) const
{
    int64_t found = 0;
    ForEachRangeSlot(own, [&](int64_t s) {
        const stTriGridSlot& t = m_Slots[s];
        if (!(t.Border() & TRI_BORDER_FIRST_SIDE)) return false;
        const stRndPoint &a = m_Points[t.start], &b = m_Points[t.end];
        const double ex = b.X - a.X, ey = b.Y - a.Y;
        const double len = std::sqrt(ex * ex + ey * ey);
        if (len == 0.0) return false;
        const double dx = ex / len, dy = ey / len;
        const double along =
            ((x - (a.X - TRI_BORDER_END_TOL * dx)) * dx + (y - (a.Y - TRI_BORDER_END_TOL * dy)) * dy) /
            (len + 2.0 * TRI_BORDER_END_TOL);
        if (!(along >= 0.0 && along <= 1.0)) return false;
        const double e = (ex * (y - a.Y) - ey * (x - a.X)) / len;
        if (!(e >= 0.0 && e < TRI_BORDER_TOL_REL * len + TRI_BORDER_TOL_ABS)) return false;
        *z = a.Z + std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / len, 0.0, 1.0) * (b.Z - a.Z);
        found = s;
        return true;
    });
    return found;
}

// ---- One triangle against a segment ------------------------------------------

namespace {

int ClipSegment(const Corner v[3], double px, double py, double qx, double qy, double stretch[2][3], int borderFlags)
{
    const int sideBits[3] = {TRI_BORDER_FIRST_SIDE, TRI_BORDER_SECOND_SIDE, 0};
    const double dx = qx - px, dy = qy - py;
    int found = 0;
    int firstEdge = -1;
    for (int k = 0; k < 3; ++k) {
        if (found == 2) return TRI_CLIP_CROSSING;
        const Corner& e1 = v[k];
        const Corner& e2 = v[(k + 1) % 3];
        const double ex = e2.X - e1.X, ey = e2.Y - e1.Y;
        if (ex == 0.0 && ey == 0.0) continue;
        const double sp = ex * (py - e1.Y) - ey * (px - e1.X);
        const double sq = ex * (qy - e1.Y) - ey * (qx - e1.X);
        if (std::fabs(sp) <= TRI_CLIP_COLLINEAR && std::fabs(sq) <= TRI_CLIP_COLLINEAR) {
            const bool sameWay = dx * ex + dy * ey > 0.0;
            if (!sameWay && !(borderFlags & sideBits[k])) continue;
            const double len2 = ex * ex + ey * ey;
            const double tp = ((px - e1.X) * ex + (py - e1.Y) * ey) / len2;
            const double tq = ((qx - e1.X) * ex + (qy - e1.Y) * ey) / len2;
            const double lo = std::clamp(std::min(tp, tq), 0.0, 1.0);
            const double hi = std::clamp(std::max(tp, tq), 0.0, 1.0);
            if (hi - lo < TRI_CLIP_VERTEX_PARAM) return TRI_CLIP_NONE;
            PointOnEdge(e1, e2, sameWay ? lo : hi, stretch[0]);
            PointOnEdge(e1, e2, sameWay ? hi : lo, stretch[1]);
            return TRI_CLIP_INSIDE;
        }
        if (sp * sq > 0.0) continue;
        // The edge parameter of the crossing, from the edge ends' sides of P -> Q.
        const double d1 = dx * (e1.Y - py) - dy * (e1.X - px);
        const double d2 = dx * (e2.Y - py) - dy * (e2.X - px);
        if (d1 == d2) continue;
        const double t = d1 / (d1 - d2);
        if (!(t >= 0.0 && t < 1.0)) continue;
        // Through the vertex the previous edge ended at: that crossing is this one.
        if (found == 1 && t < TRI_CLIP_VERTEX_PARAM && firstEdge == k - 1) {
            PointOnEdge(e1, e2, t, stretch[0]);
            continue;
        }
        PointOnEdge(e1, e2, t, stretch[found]);
        if (found == 0) firstEdge = k;
        ++found;
    }
    if (found == 2) return TRI_CLIP_CROSSING;
    if (found == 1) {
        if (EndInside(v, px, py, stretch[1]) || EndInside(v, qx, qy, stretch[1])) return TRI_CLIP_ONE_END;
        return TRI_CLIP_NONE;
    }
    if (EndInside(v, px, py, stretch[0]) && EndInside(v, qx, qy, stretch[1])) return TRI_CLIP_INSIDE;
    return TRI_CLIP_NONE;
}

} // namespace

int ClipSegmentToTriangle(const stRndPoint* A, const stRndPoint* B, const stRndPoint* C, double px, double py,
                          double qx, double qy, double stretch[2][3], int borderFlags)
{
    const Corner v[3] = {{A->X, A->Y, A->Z}, {B->X, B->Y, B->Z}, {C->X, C->Y, C->Z}};
    return ClipSegment(v, px, py, qx, qy, stretch, borderFlags);
}

// ---- Segments through the grid ------------------------------------------------

int CTriMeshSearchODN::IntersectSegment(double x1, double y1, double x2, double y2, void* buffer, int maxStretches,
                                        int side, int station, double value, int extra) const
{
    if (!m_Ready) return 0;
    const double dx = x2 - x1, dy = y2 - y1;
    if (!(dx * dx + dy * dy >= SEGMENT_MIN_SQUARED_LENGTH)) return 0;
    if (maxStretches <= 0 && !m_StretchCallback) return 0;
    if (std::max(x1, x2) < m_MinX || std::min(x1, x2) > m_MaxX || std::max(y1, y2) < m_MinY ||
        std::min(y1, y2) > m_MaxY)
        return 0;

    // The part of the segment inside the grid's bounds.
    double t0 = 0.0, t1 = 1.0;
    auto clip = [&](double p, double q) {   // keeps the part where p t <= q
        if (p == 0.0) return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        return t0 <= t1;
    };
    if (!clip(-dx, x1 - m_MinX) || !clip(dx, m_MaxX - x1) || !clip(-dy, y1 - m_MinY) || !clip(dy, m_MaxY - y1))
        return 0;
    const double ax = x1 + t0 * dx, ay = y1 + t0 * dy, bx = x1 + t1 * dx, by = y1 + t1 * dy;
    const int ix1 = ClampCell((ax - m_OriginX) * m_InvCellX), iy1 = ClampCell((ay - m_OriginY) * m_InvCellY);
    const int ix2 = ClampCell((bx - m_OriginX) * m_InvCellX), iy2 = ClampCell((by - m_OriginY) * m_InvCellY);

    // Search area: per row ix the iy interval [low[ix], high[ix]] (empty when low > high).
    int low[TRI_GRID_SIDE], high[TRI_GRID_SIDE];
    std::fill(low, low + TRI_GRID_SIDE, TRI_GRID_SIDE);
    std::fill(high, high + TRI_GRID_SIDE, -1);
    auto addRange = [&](const stTriGridCell& c) {
        for (int r = c.ixLow; r <= c.ixHigh; ++r) {
            low[r] = std::min<int>(low[r], c.iyLow);
            high[r] = std::max<int>(high[r], c.iyHigh);
        }
    };
    if (ix1 == ix2 && iy1 == iy2) {
        addRange(m_Cells[ix1 * TRI_GRID_SIDE + iy1]);
    } else {
        // The cells each row's stretch of the segment passes, widened by one cell on
        // either side against rounding; a larger area finds the same stretches.
        const int rowLow = std::min(ix1, ix2), rowHigh = std::max(ix1, ix2);
        const int colLow = std::min(iy1, iy2), colHigh = std::max(iy1, iy2);
        for (int ix = rowLow; ix <= rowHigh; ++ix) {
            double ya = ay, yb = by;
            if (bx != ax) {
                const double xa = m_OriginX + ix * m_CellSize, xb = xa + m_CellSize;
                double ta = (xa - ax) / (bx - ax), tb = (xb - ax) / (bx - ax);
                if (ta > tb) std::swap(ta, tb);
                ta = std::clamp(ta, 0.0, 1.0);
                tb = std::clamp(tb, 0.0, 1.0);
                ya = ay + ta * (by - ay);
                yb = ay + tb * (by - ay);
            }
            const int c1 = std::max(colLow, ClampCell((std::min(ya, yb) - m_OriginY) * m_InvCellY) - 1);
            const int c2 = std::min(colHigh, ClampCell((std::max(ya, yb) - m_OriginY) * m_InvCellY) + 1);
            for (int iy = c1; iy <= c2; ++iy) addRange(m_Cells[ix * TRI_GRID_SIDE + iy]);
        }
    }

    const bool callbackMode = maxStretches == 0 && m_StretchCallback;
    const bool bufferMode = maxStretches >= 1 && buffer;
    const size_t pointBytes = (m_FourValues ? 4 : 3) * sizeof(double);
    const size_t stride = std::max<size_t>(static_cast<size_t>(m_StretchStride), 2 * pointBytes);
    auto slotPoint = [&](int slot, int which) {
        return reinterpret_cast<double*>(static_cast<char*>(buffer) + slot * stride + which * pointBytes);
    };
    int found = 0, stored = 0;
    double nearest = 0.0;             // distance of the nearest first point so far
    double nearestPoint[4] = {};

    // The segment's box in box units: triangles whose box misses it cut nothing.
    auto unitsX = [&](double v) { return (v - m_OriginX) * m_InvBoxUnit; };
    auto unitsY = [&](double v) { return (v - m_OriginY) * m_InvBoxUnit; };
    const double ux1 = unitsX(std::min(x1, x2)), ux2 = unitsX(std::max(x1, x2));
    const double uy1 = unitsY(std::min(y1, y2)), uy2 = unitsY(std::max(y1, y2));
    const double ux0 = unitsX(x1), uy0 = unitsY(y1);
    const double udx = dx * m_InvBoxUnit, udy = dy * m_InvBoxUnit;
    for (int ix = 0; ix < TRI_GRID_SIDE; ++ix) {
        for (int iy = low[ix]; iy <= high[ix]; ++iy) {
            const stTriGridCell& c = m_Cells[ix * TRI_GRID_SIDE + iy];
            const int64_t end = static_cast<int64_t>(c.first) + c.count;
            for (int64_t s = c.first; s < end; ++s) {
                const stTriGridBox& box = m_Boxes[s];
                if (box.maxX < ux1 || box.minX > ux2 || box.maxY < uy1 || box.minY > uy2) continue;
                if (BoxBesideLine(box, ux0, uy0, udx, udy)) continue;
                const stTriGridSlot& t = m_Slots[s];
                if (m_ClassFilter && !IsPlanTriangle(m_Points, m_Lines[t.Line()])) continue;
                double raw[2][3];
                const int clipped = OnCorners(s, [&](const auto& a, const auto& b, const auto& c) {
                    const Corner v[3] = {{a.X, a.Y, a.Z}, {b.X, b.Y, b.Z}, {c.X, c.Y, c.Z}};
                    return ClipSegment(v, x1, y1, x2, y2, raw, t.Border());
                });
                if (clipped == TRI_CLIP_NONE) continue;
                ++found;
                if (!callbackMode && !bufferMode) continue;
                double p[2][4];
                for (int k = 0; k < 2; ++k) {
                    std::memcpy(p[k], raw[k], sizeof(raw[k]));
                    p[k][3] = std::hypot(raw[k][0] - x1, raw[k][1] - y1);
                }
                if (p[1][3] < p[0][3]) std::swap(p[0], p[1]);
                const bool nearer = found == 1 || p[0][3] < nearest;
                if (nearer) {
                    nearest = p[0][3];
                    std::memcpy(nearestPoint, p[0], sizeof(nearestPoint));
                }
                if (callbackMode) {
                    m_StretchCallback(p[0], p[1], x1, y1, buffer, side, station, value, extra);
                    continue;
                }
                if (m_PointListMode) {
                    if (stored == 0) stored = 1;
                    if (nearer) std::memcpy(slotPoint(0, 0), p[0], pointBytes);
                    if (stored < maxStretches) std::memcpy(slotPoint(stored++, 0), p[1], pointBytes);
                } else {
                    if (nearer && stored > 0) std::memcpy(slotPoint(stored, 0), slotPoint(0, 0), stride);
                    const int slot = nearer ? 0 : stored;
                    std::memcpy(slotPoint(slot, 0), p[0], pointBytes);
                    std::memcpy(slotPoint(slot, 1), p[1], pointBytes);
                    ++stored;
                }
                if (stored >= maxStretches) return stored;
            }
        }
    }
    if (callbackMode && found > 0 && nearest > NEAREST_REPEAT_DISTANCE)
        m_StretchCallback(nearestPoint, nearestPoint, x1, y1, buffer, side, station, value, extra);
    return bufferMode ? stored : found;
}

// ---- Chaining the stretches -------------------------------------------------------

namespace {

// Stretches of a caller's buffer: two points of pointBytes each at stride bytes.
class StretchBuffer {
public:
    StretchBuffer(void* buffer, size_t stride, size_t pointBytes)
        : m_base(static_cast<char*>(buffer)), m_stride(stride), m_pointBytes(pointBytes)
    {
    }
    double* Point(int index, int which) const
    {
        return reinterpret_cast<double*>(m_base + index * m_stride + which * m_pointBytes);
    }
    char* Stretch(int index) const { return m_base + index * m_stride; }
    size_t Stride() const { return m_stride; }
    void Swap(int i, int j) const
    {
        if (i == j) return;
        std::vector<char> t(Stretch(i), Stretch(i) + m_stride);
        std::memcpy(Stretch(i), Stretch(j), m_stride);
        std::memcpy(Stretch(j), t.data(), m_stride);
    }
    void Reverse(int i) const
    {
        double t[4];
        std::memcpy(t, Point(i, 0), m_pointBytes);
        std::memcpy(Point(i, 0), Point(i, 1), m_pointBytes);
        std::memcpy(Point(i, 1), t, m_pointBytes);
    }

private:
    char* m_base;
    size_t m_stride;
    size_t m_pointBytes;
};

} // namespace

// For i = 1 .. count - 2, with R the second point of stretch i - 1:
// 1. Close search over stretches i .. count - 1: the nearest end within squared
//    distance CHAIN_CLOSE_SQUARED of R (a distance below CHAIN_SAME_SQUARED ends the
//    search); its stretch moves to slot i, turned when its second point is nearer.
// 2. None close: the stretch with the nearest end (the first of equals) moves to slot
//    i, turned when its second point is strictly nearer; markBreaks marks the jump.
// Then the runs left far away are repaired, and the last stretch is turned to start
// at the end nearer to its predecessor's second point.
void CTriMeshSearchODN::ChainSegments(void* buffer, int count, int markBreaks) const
{
    if (!buffer || count < 3) return;
    const size_t pointBytes = (m_FourValues ? 4 : 3) * sizeof(double);
    const StretchBuffer stretches(buffer, std::max<size_t>(static_cast<size_t>(m_StretchStride), 2 * pointBytes),
                             pointBytes);
    for (int i = 1; i <= count - 2; ++i) {
        const double* r = stretches.Point(i - 1, 1);
        int best = -1;
        bool turn = false;
        double bestD = 0.0;
        for (int j = i; j < count; ++j) {
            const double d1 = Dist3Squared(stretches.Point(j, 0), r), d2 = Dist3Squared(stretches.Point(j, 1), r);
            const double d = std::min(d1, d2);
            if (d < CHAIN_CLOSE_SQUARED && (best < 0 || d < bestD)) {
                best = j;
                bestD = d;
                turn = d2 < d1;
                if (d < CHAIN_SAME_SQUARED) break;
            }
        }
        const bool close = best >= 0;
        if (!close) {
            for (int j = i; j < count; ++j) {
                const double d1 = Dist3Squared(stretches.Point(j, 0), r), d2 = Dist3Squared(stretches.Point(j, 1), r);
                const double d = std::min(d1, d2);
                if (best < 0 || d < bestD) {
                    best = j;
                    bestD = d;
                    turn = d2 < d1;
                }
            }
        }
        stretches.Swap(i, best);
        if (turn) stretches.Reverse(i);
        if (!close && markBreaks && m_FourValues) stretches.Point(i, 0)[3] = -stretches.Point(i, 0)[3];
    }
    RepairChainJumps(buffer, count);
    const double* prev = stretches.Point(count - 2, 1);
    if (Dist3Squared(stretches.Point(count - 1, 1), prev) < Dist3Squared(stretches.Point(count - 1, 0), prev))
        stretches.Reverse(count - 1);
}

// 1. Average step over the stretches j = 0 .. count - 2 whose length plus gap to the
//    next stretch exceeds CHAIN_STEP_MIN: the mean of (length + gap + CHAIN_STEP_PAD);
//    nothing is done unless at least CHAIN_REPAIR_MIN_STEPS count. A gap whose
//    square exceeds T = (CHAIN_JUMP_FACTOR x average)^2 is a jump.
// 2. At a jump after stretch j the run starts at j + 1 and continues while the squared
//    gaps stay below T / CHAIN_RUN_DIVISOR. Among stretches 0 .. j - 2 the one whose
//    second point lies nearest the run's first point (squared distance below T) is
//    sought; the run moves right behind it, the stretches between shifting up behind
//    the run. Scanning resumes where the run ended.
void CTriMeshSearchODN::RepairChainJumps(void* buffer, int count) const
{
    if (m_PointListMode || count < CHAIN_REPAIR_MIN_STRETCHES) return;
    const size_t pointBytes = (m_FourValues ? 4 : 3) * sizeof(double);
    const StretchBuffer stretches(buffer, std::max<size_t>(static_cast<size_t>(m_StretchStride), 2 * pointBytes),
                             pointBytes);
    auto gap2 = [&](int j) { return Dist3Squared(stretches.Point(j, 1), stretches.Point(j + 1, 0)); };
    double sum = 0.0;
    int steps = 0;
    for (int j = 0; j <= count - 2; ++j) {
        const double step = std::sqrt(Dist3Squared(stretches.Point(j, 0), stretches.Point(j, 1))) + std::sqrt(gap2(j));
        if (step > CHAIN_STEP_MIN) {
            sum += step + CHAIN_STEP_PAD;
            ++steps;
        }
    }
    if (steps < CHAIN_REPAIR_MIN_STEPS) return;
    const double average = sum / steps;
    const double jump = (CHAIN_JUMP_FACTOR * average) * (CHAIN_JUMP_FACTOR * average);
    const double runLimit = jump / CHAIN_RUN_DIVISOR;

    for (int j = 0; j <= count - 2; ++j) {
        if (!(gap2(j) > jump)) continue;
        const int start = j + 1;
        int last = start;
        while (last + 1 < count && gap2(last) < runLimit) ++last;
        int target = -1;
        double bestD = jump;
        for (int k = 0; k <= j - 2; ++k) {
            const double d = Dist3Squared(stretches.Point(k, 1), stretches.Point(start, 0));
            if (d < bestD) {
                bestD = d;
                target = k;
            }
        }
        if (target >= 0) {
            // Stretches target + 1 .. last become run, then target + 1 .. start - 1.
            const size_t runBytes = (last - start + 1) * stretches.Stride();
            std::unique_ptr<char[]> copy(new (std::nothrow) char[runBytes]);
            if (copy) {
                std::memcpy(copy.get(), stretches.Stretch(start), runBytes);
                std::memmove(stretches.Stretch(target + 1 + (last - start + 1)), stretches.Stretch(target + 1),
                             (start - target - 1) * stretches.Stride());
                std::memcpy(stretches.Stretch(target + 1), copy.get(), runBytes);
            }
        }
        j = last - 1;
    }
}
