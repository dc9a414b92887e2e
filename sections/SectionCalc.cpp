#include "sections/SectionCalc.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "app/TextHelpers.h"
#include "mesh/MeshModel.h"
#include "platform/res/Resources.h"
#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "sections/TrianglePoint.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tin/TinOrder.h"
#include "tin/TriMeshSearch.h"

#include <omp.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <time.h>

namespace {

constexpr UINT IDS_JODN_NO_MEMORY2 = 5593;
constexpr UINT IDS_JODN_NO_CONTOURS = 5703;
constexpr UINT IDS_JODN_LEVEL = 5752;
constexpr UINT IDS_JODN_CONVERTING = 5509;
constexpr double CENTRE_SNAP = 1e-4;             // |t| below this counts as the centre
// The grid's walk table costs about as much to make as two centre heights per TIN
// line save: made when there are at least that many stations.
constexpr int64_t WALK_LINES_PER_STATION = 2;
constexpr int64_t CORNER_LINES_PER_STATION = 1000;   // stations that pay for the corner copy
constexpr double MESH_SECTION_POINT_TOL_MAX = 0.005;  // widest match of a mesh section point to a line
constexpr double MESH_SECTION_TOL_MAX = 0.005;
constexpr int STRETCH_DOUBLES = 8;               // entry X, Y, Z, distance; exit the same
constexpr double POINT_STRETCH = 1e-9;           // metres along the line: a stretch this short is a point
constexpr size_t STRETCH_BYTES = STRETCH_DOUBLES * sizeof(double);
constexpr double SAME_EXIT_SQUARED = 5e-7;

// The plan geometry of a station's section line.
struct StationLine {
    double cx, cy;          // centre
    double lx, ly, rx, ry;  // left and right ends
    double ux, uy;          // unit vector towards the right end
    double leftLength, rightLength;
};

StationLine LineOf(const stRsnStation& s)
{
    StationLine g{};
    g.cx = s.x;
    g.cy = s.y;
    g.lx = s.leftX;
    g.ly = s.leftY;
    g.rx = s.rightX;
    g.ry = s.rightY;
    const double dx = g.rx - g.lx, dy = g.ry - g.ly;
    const double len = std::hypot(dx, dy);
    if (len > 0.0) {
        g.ux = dx / len;
        g.uy = dy / len;
    }
    g.leftLength = std::hypot(g.cx - g.lx, g.cy - g.ly);
    g.rightLength = std::hypot(g.cx - g.rx, g.cy - g.ry);
    return g;
}

// Where a plan point lies against the line: its signed distance along it
// (right positive) and whether it lies on it at all. A line of no length has
// no direction: only a point at its centre lies on it.
bool OnLine(const StationLine& g, double x, double y, double tol, double* t)
{
    const double px = x - g.cx, py = y - g.cy;
    if (g.ux == 0.0 && g.uy == 0.0 && !(std::hypot(px, py) < tol)) return false;
    if (!(std::fabs(px * g.uy - py * g.ux) < tol)) return false;
    *t = px * g.ux + py * g.uy;
    if (std::fabs(*t) < CENTRE_SNAP) *t = 0.0;
    return true;
}

// Mesh cells whose stored position lies on a station's line, with the side they
// fall on. f(cellNumber, side (0 left, 1 right), distance from the centre).
template <class F>
void ForEachMeshCellOnLine(const stMeshCell* cells, int32_t count, const StationLine& g, F f)
{
    for (int32_t k = 1; k <= count; ++k) {
        const stMeshCell& c = cells[k];
        if (c.ZFlag != 1) continue;
        double t = 0.0;
        if (!OnLine(g, c.X, c.Y, JODN_LINE_TOL, &t)) continue;
        if (t >= 0.0 && t <= g.rightLength + JODN_LINE_TOL) f(k, 1, t);
        if (t <= 0.0 && -t <= g.leftLength + JODN_LINE_TOL) f(k, 0, -t);
    }
}

// Mesh section points (records 1..count) within tol of a station's line, as
// ForEachMeshCellOnLine with the number -k for point k. Every point counts:
// they were sampled where the TIN gave a height.
template <class F>
void ForEachMeshSectionPointOnLine(const stMeshCell* points, int32_t count, const StationLine& g, double tol, F f)
{
    if (!(tol > 0.0)) return;
    for (int32_t k = 1; k <= count; ++k) {
        const stMeshCell& c = points[k];
        double t = 0.0;
        if (!OnLine(g, c.X, c.Y, tol, &t)) continue;
        if (t >= 0.0 && t <= g.rightLength + JODN_LINE_TOL) f(-k, 1, t);
        if (t <= 0.0 && -t <= g.leftLength + JODN_LINE_TOL) f(-k, 0, -t);
    }
}

// How near the line of station i a mesh section point must lie: a quarter of
// the chainage gaps before and after it (a missing gap at either end taken as
// the other), at most 0.005; 0 with a single station.
double MeshSectionPointTolerance(const stRsnStation* st, int32_t n, int32_t i)
{
    if (n < 2) return 0.0;
    double before = i > 1 ? st[i].chainage - st[i - 1].chainage : 0.0;
    double after = i < n ? st[i + 1].chainage - st[i].chainage : 0.0;
    if (i == 1) before = after;
    if (i == n) after = before;
    return std::min(std::fabs((before + after) * 0.25), MESH_SECTION_POINT_TOL_MAX);
}

int32_t CountCrossings(const CTriMeshSearchODN& grid, double x1, double y1, double x2, double y2, int side,
                       int station)
{
    const int m = grid.IntersectSegment(x1, y1, x2, y2, nullptr, JODN_COUNT_LIMIT, side, station, JODN_LINE_TOL, 0);
    return std::min<int32_t>(m, JODN_COUNT_LIMIT);
}

// The rows rows 1..room a station's records hold.
int32_t RowRoom(const stOdnStation* s)
{
    return OdnRowsHeld(s, ODN_SIDE_POINT_LIMIT + 1);
}

void CopyName(char* to, size_t toBytes, const char* from, size_t fromBytes)
{
    std::memset(to, 0, toBytes);
    const size_t n = strnlen(from, fromBytes);
    std::memcpy(to, from, std::min(n, toBytes - 1));
}

// Header and centre row of station i (counts 0, extra records kept).
void WriteHeader(stOdnStation* rec, int32_t i, const stRsnStation& s, double previousChainage,
                 const StationLine& g)
{
    rec->number = i;
    rec->centreFlag = 0;
    rec->leftCount = rec->rightCount = 0;
    rec->chainage = s.chainage;
    rec->distance = i == 1 ? 0.0 : s.chainage - previousChainage;
    rec->groundHeight = 0.0;
    rec->planHeight = 0.0;
    rec->centreX = g.cx;
    rec->centreY = g.cy;
    rec->leftUnitX = -g.ux;
    rec->leftUnitY = -g.uy;
    rec->rightUnitX = g.ux;
    rec->rightUnitY = g.uy;
    CopyName(rec->name, sizeof rec->name, s.name, sizeof s.name);
    stOdnPoint* row = OdnRow(rec, 0);
    std::memset(row, 0, sizeof *row);
    row->leftX = row->rightX = g.cx;
    row->leftY = row->rightY = g.cy;
}

void SetRow(stOdnStation* rec, int side, int32_t r, double offset, double h, double x, double y)
{
    stOdnPoint* row = OdnRow(rec, r);
    if (side == 0) {
        row->leftOffset = offset;
        row->leftHeight = h;
        row->leftX = x;
        row->leftY = y;
        row->leftNamed = 0;
        std::memset(row->leftName, 0, sizeof row->leftName);
    } else {
        row->rightOffset = offset;
        row->rightHeight = h;
        row->rightX = x;
        row->rightY = y;
        row->rightNamed = 0;
        std::memset(row->rightName, 0, sizeof row->rightName);
    }
}

void SetCentreHeight(stOdnStation* rec, double h)
{
    rec->groundHeight = h;
    OdnRow(rec, 0)->leftHeight = h;
    OdnRow(rec, 0)->rightHeight = h;
}

// The stretches of a half line on the TIN joined into the pieces of ground it
// runs over, by distance from the centre: lo and hi bound a piece, x, y, z are
// its point at lo. A gap between pieces is a hole of the TIN (or a notch of its
// outline): no ground lies there.
struct GroundPiece {
    double lo, hi, x, y, z;
};

// pieces: the ground under stretches 0..m - 1 of buf (four values a point);
// its room must hold m pieces.
void MergeGroundPieces(std::vector<GroundPiece>* pieces);

void GroundPieces(const double* buf, int m, std::vector<GroundPiece>* pieces)
{
    pieces->clear();
    for (int k = 0; k < m; ++k) {
        const double* a = buf + k * STRETCH_DOUBLES;
        const double* b = a + 4;
        const double da = std::fabs(a[3]), db = std::fabs(b[3]);
        const double* first = da <= db ? a : b;
        pieces->push_back({std::min(da, db), std::max(da, db), first[0], first[1], first[2]});
    }
    MergeGroundPieces(pieces);
}

// The same from the parts of the segment (cx, cy) -> (ex, ey) inside the
// document's triangles.
void GroundPiecesOfTin(double cx, double cy, double ex, double ey, std::vector<stProfileSegment>* segments,
                       std::vector<GroundPiece>* pieces)
{
    pieces->clear();
    const int32_t m = CollectTinProfileSegments(cx, cy, ex, ey, segments);
    const double length = std::hypot(ex - cx, ey - cy);
    if (m < 1 || !(length > 0.0)) return;
    const double ux = (ex - cx) / length, uy = (ey - cy) / length;
    for (int32_t k = 1; k <= m; ++k) {
        const stProfileSegment& s = (*segments)[static_cast<size_t>(k)];
        const double da = (s.entryX - cx) * ux + (s.entryY - cy) * uy;
        const double db = (s.exitX - cx) * ux + (s.exitY - cy) * uy;
        if (da <= db) pieces->push_back({da, db, s.entryX, s.entryY, s.entryZ});
        else pieces->push_back({db, da, s.exitX, s.exitY, s.exitZ});
    }
    MergeGroundPieces(pieces);
}

// Sorted by lo, pieces that meet or overlap (within JODN_LINE_TOL) joined.
void MergeGroundPieces(std::vector<GroundPiece>* pieces)
{
    std::sort(pieces->begin(), pieces->end(),
              [](const GroundPiece& p, const GroundPiece& q) { return p.lo < q.lo; });
    size_t kept = 0;
    for (size_t k = 0; k < pieces->size(); ++k) {
        const GroundPiece& p = (*pieces)[k];
        if (kept > 0 && p.lo <= (*pieces)[kept - 1].hi + JODN_LINE_TOL)
            (*pieces)[kept - 1].hi = std::max((*pieces)[kept - 1].hi, p.hi);
        else
            (*pieces)[kept++] = p;
    }
    pieces->resize(kept);
}

bool OnGround(const std::vector<GroundPiece>& pieces, double s)
{
    for (const GroundPiece& p : pieces)
        if (s >= p.lo - JODN_LINE_TOL && s <= p.hi + JODN_LINE_TOL) return true;
    return false;
}

// The ground height at the centre from the side points nearest to it when the
// surface gave none: 1 in the flag when it was copied from one side, or when
// offTin says the TIN has no triangle there (a hole, or a notch of its
// outline), so no ground lies between the two sides' points either.
double CentreFromSides(int32_t leftCount, double dl, double hl, int32_t rightCount, double dr, double hr,
                       int32_t* flag, bool offTin = false)
{
    *flag = 1;
    if (leftCount > 0 && rightCount > 0) {
        *flag = offTin ? 1 : 0;
        return dl + dr > 0.0 ? hr * dl / (dl + dr) + hl * dr / (dl + dr) : hl;
    }
    if (leftCount > 0) return hl;
    return rightCount > 0 ? hr : 0.0;
}

stQdnSide& WorkSide(int side) { return side == 0 ? g_QdnSection.left : g_QdnSection.right; }

// Appends a point to a work list; false when the list is full.
bool Append(stQdnSide& s, int32_t number, double distance, double h, double x, double y)
{
    if (s.count >= QDN_SIDE_POINT_LIMIT) return false;
    const int32_t k = ++s.count;
    s.flags[k] = number;
    s.distance[k] = distance;
    s.height[k] = h;
    s.x[k] = x;
    s.y[k] = y;
    return true;
}

void SetElement(stQdnSide& s, int32_t k, int32_t number, double distance, double h, double x, double y)
{
    s.flags[k] = number;
    s.distance[k] = distance;
    s.height[k] = h;
    s.x[k] = x;
    s.y[k] = y;
}

// Elements 1..count sorted by distance (stable) and merged: a point within
// 0.001 in distance and height of the point first kept at a place is a
// duplicate; one with a point number replaces the kept point, the side's last
// point replaces a kept point without number, any other goes.
struct MergeScratch {
    std::vector<stDistanceIndex> order;
    std::vector<int32_t> flags;
    std::vector<double> d, h, x, y;
    void ClearElements()
    {
        flags.clear();
        d.clear();
        h.clear();
        x.clear();
        y.clear();
    }
};

// w.order: elements 1..count by distance, equal distances in their order; the
// other scratch lists emptied.
void OrderByDistance(const stQdnSide& s, MergeScratch& w)
{
    w.order.clear();
    for (int32_t k = 1; k <= s.count; ++k) w.order.push_back({k, s.distance[k]});
    std::stable_sort(w.order.begin(), w.order.end(), CompareByDistance);
    w.ClearElements();
}

void SortAndMerge(stQdnSide& s, MergeScratch& w)
{
    if (s.count <= 0) return;
    OrderByDistance(s, w);
    double refD = 0.0, refH = 0.0;
    for (size_t j = 0; j < w.order.size(); ++j) {
        const int32_t k = w.order[j].index;
        const bool last = j + 1 == w.order.size();
        if (!w.d.empty() && std::fabs(s.distance[k] - refD) < JODN_LINE_TOL &&
            std::fabs(s.height[k] - refH) < JODN_LINE_TOL) {
            if (s.flags[k] != 0 || (last && w.flags.back() == 0)) {
                w.flags.back() = s.flags[k];
                w.d.back() = s.distance[k];
                w.h.back() = s.height[k];
                w.x.back() = s.x[k];
                w.y.back() = s.y[k];
            }
            continue;
        }
        refD = s.distance[k];
        refH = s.height[k];
        w.flags.push_back(s.flags[k]);
        w.d.push_back(s.distance[k]);
        w.h.push_back(s.height[k]);
        w.x.push_back(s.x[k]);
        w.y.push_back(s.y[k]);
    }
    s.count = static_cast<int32_t>(w.d.size());
    for (int32_t k = 1; k <= s.count; ++k) SetElement(s, k, w.flags[k - 1], w.d[k - 1], w.h[k - 1], w.x[k - 1], w.y[k - 1]);
}

// Does the segment a..b bracket s?
bool Brackets(double a, double b, double s) { return (a < s && s < b) || s == a || s == b; }

double Lagrange(const stQdnSide& side, const int* idx, int count, double s)
{
    double value = 0.0;
    for (int j = 0; j < count; ++j) {
        const double dj = side.distance[idx[j]];
        double term = side.height[idx[j]];
        for (int m = 0; m < count; ++m) {
            const double dm = side.distance[idx[m]];
            if (m == j || dm == dj) continue;
            term *= (s - dm) / (dj - dm);
        }
        value += term;
    }
    return value;
}

// The thread count for a parallel region: at least 1.
int Threads(int threads) { return threads < 1 ? 1 : threads; }

double ClockSeconds(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Wall and processor (all threads) seconds of the phases of a calculation.
class PhaseClock {
public:
    PhaseClock() : m_wall(ClockSeconds(CLOCK_MONOTONIC)), m_cpu(ClockSeconds(CLOCK_PROCESS_CPUTIME_ID)) {}
    // The seconds since the last lap into *wall and *cpu (when given).
    void Lap(double* wall, double* cpu = nullptr)
    {
        const double w = ClockSeconds(CLOCK_MONOTONIC), c = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        *wall = w - m_wall;
        if (cpu) *cpu = c - m_cpu;
        m_wall = w;
        m_cpu = c;
    }

private:
    double m_wall, m_cpu;
};

// Raises the block's capacity to at least records; false when it cannot grow.
bool EnsureOdnCapacity(int64_t records)
{
    if (records > INT32_MAX) return false;
    if (g_OdnCapacity < records || !g_OdnBlockMem) {
        g_OdnCapacity = std::max<int32_t>(g_OdnCapacity, static_cast<int32_t>(records));
        if (ResizeOdnBlocks() != 0) return false;
    }
    return g_OdnBlockMem != nullptr;
}

// Station i placed at record of the block, which grows (by at least step
// records, with slack to spare) for its extra continuation records and stays
// locked in lock; its header written. Null when the block cannot grow or lock.
stOdnStation* PlaceStation(std::optional<COdnBlockLock>* lock, int64_t record, int32_t extra, int64_t slack,
                           int64_t step, const stRsnStation* st, int32_t i, const StationLine& g)
{
    const int64_t need = record + extra + 1;
    if ((g_OdnCapacity < need || !g_OdnBlockMem) &&
        !EnsureOdnCapacity(std::max<int64_t>(need + slack, int64_t{g_OdnCapacity} + step)))
        return nullptr;
    lock->emplace(g_OdnBlockMem);
    if (!(*lock)->Block()) return nullptr;
    auto* rec = reinterpret_cast<stOdnStation*>(static_cast<uint8_t*>((*lock)->Block()) +
                                                ODN_RECORD_BYTES * static_cast<size_t>(record));
    rec->extraRecords = extra;
    WriteHeader(rec, i, st[i], i > 1 ? st[i - 1].chainage : 0.0, g);
    return rec;
}

// Sets each station's continuation records, walking from record 1; false when
// the stations would not fit the block.
bool SetExtraRecords(void* block, const stRsnStation* stations, int32_t n)
{
    auto* base = static_cast<uint8_t*>(block);
    int64_t record = 1;
    reinterpret_cast<stOdnStation*>(base)->extraRecords = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t extra = stations[i].odnExtraEstimate;
        if (record + 1 + extra > g_OdnCapacity + 1) return false;
        auto* rec = reinterpret_cast<stOdnStation*>(base + record * ODN_RECORD_BYTES);
        rec->extraRecords = extra;
        rec->leftCount = rec->rightCount = 0;
        record += 1 + extra;
    }
    return true;
}

// Station i's point of the longitudinal line: its chainage, centre and height.
stProfilePoint StationProfilePoint(const stRsnStation& s, int32_t i)
{
    stProfilePoint p{};
    p.chainage = s.chainage;
    p.groundHeight = s.profileHeight;
    p.X = s.x;
    p.Y = s.y;
    p.stationNumber = i;
    CopyName(p.name, sizeof p.name, s.name, sizeof s.name);
    return p;
}

void AppendOverfull(std::string* names, const stRsnStation& s)
{
    if (!names->empty()) *names += ", ";
    names->append(s.name, strnlen(s.name, sizeof s.name));
}

// Builds the search grid of the document's TIN for the calculations of n
// stations, with the walk table of its cursor queries when they pay for it.
bool BuildSectionGrid(CTriMeshSearchODN* grid, int32_t n)
{
    grid->m_StretchStride = STRETCH_BYTES;
    grid->m_FourValues = 1;
    grid->m_ClassFilter = g_OdnPlanOnly;
    if (!g_RndPoints || !g_TriLines || g_RndCount < 3 || g_TriLineCount < 3) return false;
    if (grid->BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount) != 0) return false;
    if (WALK_LINES_PER_STATION * n >= g_TriLineCount) grid->BuildWalk();
    // A numbering that scatters neighbours over the point records: the segments
    // read a copy of the corners in the grid's order (without memory for it, the
    // records).
    else if (CORNER_LINES_PER_STATION * n >= g_TriLineCount &&
             !StoredOrderIsLocal(g_TriLines, g_TriLineCount, g_RndCount))
        grid->BuildCornerCopy();
    return true;
}

// Steps every calculation starts with: no sections shown, the block sized for
// the stations and cleared. JODN_EMPTY with no station.
enum JodnStart { JODN_READY, JODN_EMPTY, JODN_NO_BLOCK };
JodnStart BeginJodn(int32_t n, const stRsnStation* st)
{
    g_OdnShownCount = 0;
    if (n <= 0 || !st) {
        g_OdnCount = 0;
        ClearOdnBlocks();
        return JODN_EMPTY;
    }
    g_OdnCount = n;
    if (!EnsureOdnCapacity(2 * static_cast<int64_t>(n) + 500)) return JODN_NO_BLOCK;
    ClearOdnBlocks();
    g_OdnCount = n;
    return JODN_READY;
}

// A station's estimate of rows on its fuller side, at least the samples of the
// interval when sampling (interval > 0), at most limit, and the continuation
// records they need.
void SetEstimate(stRsnStation* s, const StationLine& g, int64_t points, double interval, int64_t limit)
{
    if (interval > 0.0)
        points = std::max<int64_t>(points, static_cast<int64_t>(std::max(g.leftLength, g.rightLength) / interval) + 1);
    points = std::min(points, limit);
    s->odnPointEstimate = static_cast<int32_t>(points);
    s->odnExtraEstimate = static_cast<int32_t>((points + 2) / ODN_ROWS_PER_RECORD);
}

// Continuation records of all stations and the largest point estimate.
void SumEstimates(const stRsnStation* st, int32_t n, int64_t* extra, int32_t* maxPoints)
{
    *extra = 0;
    *maxPoints = 0;
    for (int32_t i = 1; i <= n; ++i) {
        *extra += st[i].odnExtraEstimate;
        *maxPoints = std::max(*maxPoints, st[i].odnPointEstimate);
    }
}

// The block sized for stations 1..n by their estimates, g_OdnCount = n, the
// continuation records counted and the work area cleared; the largest
// estimate in maxPoints. false when the block cannot be had.
bool SizeBlockForEstimates(const stRsnStation* st, int32_t n, int32_t* maxPoints)
{
    int64_t extra = 0;
    SumEstimates(st, n, &extra, maxPoints);
    std::memset(&g_QdnSection, 0, sizeof g_QdnSection);
    g_OdnCount = n;
    if (!EnsureOdnCapacity(extra + n + 8)) return false;
    g_OdnExtraRecords = static_cast<int32_t>(extra);
    return true;
}

// The counter line of the progress window and a paced update (UI thread only).
void ProgressTick(SectionCalcFeedback* pacer, int64_t done, int32_t n)
{
    if (!pacer) return;
    char a[32], b[32];
    std::snprintf(a, sizeof a, "%6ld", static_cast<long>(done));
    std::snprintf(b, sizeof b, "%6ld", static_cast<long>(n));
    InsertThousandsSeparators(a);
    InsertThousandsSeparators(b);
    char line[SECTION_CALC_LINE_BYTES];
    std::snprintf(line, sizeof line, "[%s] / [%s]", a, b);
    pacer->SetLine(2, line);
    pacer->Tick(static_cast<uint64_t>(done));
}

}   // namespace

// ---- Interpolation on the work lists --------------------------------------------

int InterpSectionLinear(int side, double s, double* height)
{
    const stQdnSide& w = WorkSide(side);
    int found = 0;
    double h = 0.0;
    for (int32_t k = 1; k <= w.count; ++k) {
        const double a = w.distance[k - 1], b = w.distance[k];
        if (!Brackets(a, b, s)) continue;
        found = 1;
        h = b == a ? w.height[k - 1] : w.height[k - 1] + (w.height[k] - w.height[k - 1]) * (s - a) / (b - a);
    }
    *height = h;
    return found;
}

int InterpSectionCurve(int mode, int side, double leastTolerance, double s, double* height)
{
    const stQdnSide& w = WorkSide(side);
    const int32_t c = w.count;
    int found = 0;
    double value = 0.0;
    for (int32_t k = 0; k < c; ++k) {
        const double a = w.distance[k], b = w.distance[k + 1];
        if (!Brackets(a, b, s)) continue;
        found = 1;
        const double hk = w.height[k], hk1 = w.height[k + 1];
        if (a == b) {
            // A step (two points at one distance) has no curve through it: the
            // height before it, as the straight line takes; a piece going on
            // from the step gives its own after this one.
            value = hk;
            continue;
        }
        const int line[2] = {k, k + 1};
        if (c <= 2) {
            value = Lagrange(w, line, 2, s);
            continue;
        }
        const int after = k + 2 <= c ? k + 2 : k - 2;
        const int before = k >= 1 ? k - 1 : 3;
        const int four[4] = {before, k, k + 1, after};
        const int threeAfter[3] = {after, k + 1, k};
        const int threeBefore[3] = {k + 1, k, before};
        double v = std::max(std::fabs(hk1 - hk), 0.1);
        if (mode == 0) v = std::max(v, leastTolerance);
        auto strays = [&](double z) { return std::fabs(z - hk) > v || std::fabs(z - hk1) > v; };
        value = Lagrange(w, four, 4, s);
        for (int choice = 0; choice < 4 && strays(value); ++choice) {
            switch (choice) {
            case 0: value = Lagrange(w, threeAfter, 3, s); break;
            case 1: value = Lagrange(w, threeBefore, 3, s); break;
            case 2:
                if (std::fabs(hk - hk1) > 1e-5) value = Lagrange(w, line, 2, s);
                else value = Lagrange(w, threeBefore, 3, s);
                break;
            default: value = Lagrange(w, four, 4, s); break;
            }
        }
        for (int guard = 0; guard < 200 && strays(value); ++guard) value = (hk + hk1 + value) / 3.0;
    }
    *height = found ? value : 0.0;
    return found;
}

void FormatMeshPointName(int32_t number, const stMeshCell* cells, const stMeshCell* sectionPoints, char* out)
{
    const stMeshCell* block = number > 0 ? cells : sectionPoints;
    if (number == 0 || !block) return;
    const stMeshCell& c = block[number > 0 ? number : -number];
    char row[16] = {}, col[16] = {};
    FormatMeshLabel(c.Row, g_MeshRowLabelStyle, row);
    FormatMeshLabel(c.Col, g_MeshColLabelStyle, col);
    if (number > 0) std::snprintf(out, ODN_NAME_BYTES, "%s-%s", row, col);
    else std::snprintf(out, ODN_NAME_BYTES, "%s-%s+%.3f", row, col, c.PlanZ);
}

// ---- Longitudinal line ------------------------------------------------------------

void BuildJodnLongitudinalLine(const CTriMeshSearchODN* grid, const stRsnStation* stations, int32_t n)
{
    g_ProfilePointCount = 0;
    if (!grid || !stations || n <= 0) return;
    int64_t cMax = 0, cSum = 0;
    for (int32_t i = 1; i < n; ++i) {
        const int32_t c =
            CountCrossings(*grid, stations[i].x, stations[i].y, stations[i + 1].x, stations[i + 1].y, 0, i);
        cMax = std::max<int64_t>(cMax, c);
        cSum += c;
    }
    std::vector<double> buffer;
    // The points between two stations: each stretch's far end, and the near end
    // of each piece of ground after a gap (a hole, a notch of the outline, the
    // TIN's edge reached from a station beyond it), where the ground resumes.
    struct Point {
        double distance, x, y, z;
    };
    std::vector<Point> points;
    std::vector<GroundPiece> pieces;
    try {
        buffer.resize(static_cast<size_t>(cMax + 4) * STRETCH_DOUBLES);
        points.reserve(static_cast<size_t>(2 * cMax + 4));
        pieces.reserve(static_cast<size_t>(cMax + 4));
    } catch (const std::bad_alloc&) {
        return;
    }
    const int64_t capacity = n + 2 * cSum + 8;
    if (capacity > INT32_MAX || ResizeSectionPointArray(static_cast<int32_t>(capacity)) != 0 || !g_ProfilePoints)
        return;
    g_ProfilePointCapacity = static_cast<int32_t>(capacity);
    int32_t count = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const stRsnStation& s = stations[i];
        // A station whose section found no ground has only the placeholder 0
        // for a height: the line passes it by.
        if (s.heightValid == 1) g_ProfilePoints[++count] = StationProfilePoint(s, i);
        if (i == n) break;
        const stRsnStation& t = stations[i + 1];
        const double length = std::hypot(t.x - s.x, t.y - s.y);
        const int m = grid->IntersectSegment(s.x, s.y, t.x, t.y, buffer.data(), static_cast<int>(cMax + 4), 0, i,
                                             JODN_LINE_TOL, 0);
        points.clear();
        for (int k = 0; k < m; ++k) {
            const double* e = &buffer[k * STRETCH_DOUBLES + 4];
            points.push_back({e[3], e[0], e[1], e[2]});
        }
        GroundPieces(buffer.data(), m, &pieces);
        for (const GroundPiece& p : pieces) points.push_back({p.lo, p.x, p.y, p.z});
        std::stable_sort(points.begin(), points.end(),
                         [](const Point& a, const Point& b) { return a.distance < b.distance; });
        for (const Point& p : points) {
            if (!(p.distance >= JODN_LINE_TOL && p.distance < length - JODN_LINE_TOL)) continue;
            if (count >= g_ProfilePointCapacity - 1) break;
            stProfilePoint& q = g_ProfilePoints[++count];
            q = stProfilePoint{};
            q.chainage = s.chainage + p.distance;
            q.groundHeight = p.z;
            q.secondHeight = p.z;
            q.X = p.x;
            q.Y = p.y;
            q.stationNumber = -1;
        }
    }
    g_ProfilePointCount = count;
}

// ---- Sections by crossings and mesh points ------------------------------------------

stJodnOutcome ComputeJodnSections(int source, int threads, SectionCalcFeedback* pacer)
{
    stJodnOutcome out;
    const int32_t n = g_RsnStationCount;
    stRsnStation* st = g_RsnStations;
    const bool useTin = source == JODN_SOURCE_TIN || source == JODN_SOURCE_TIN_AND_MESH;
    const bool useMesh = source == JODN_SOURCE_TIN_AND_MESH || source == JODN_SOURCE_MESH;
    const double interval = g_StationPitch[1];
    const bool sampling = g_OdnSource == 1 && interval > 0.001;

    auto fail = [&]() {
        g_OdnShownCount = 0;
        out.failed = true;
        return out;
    };
    const JodnStart start = BeginJodn(n, st);
    if (start == JODN_EMPTY) return out;
    if (start == JODN_NO_BLOCK) return fail();

    PhaseClock phases;
    CTriMeshSearchODN grid;
    const bool haveGrid = useTin && BuildSectionGrid(&grid, n);
    phases.Lap(&out.gridSeconds);
    CMeshCellLock meshLock(useMesh ? g_MeshCellsMem : nullptr);
    const stMeshCell* cells = meshLock.Get();
    const int32_t cellCount =
        cells ? static_cast<int32_t>(std::min<int64_t>(int64_t{g_MeshRows} * g_MeshCols, meshLock.Held() - 1)) : 0;
    CMeshCellLock sectionPointLock(useMesh ? g_MeshOdnMem : nullptr);
    const stMeshCell* sectionPoints = sectionPointLock.Get();
    const int32_t sectionPointCount =
        sectionPoints ? static_cast<int32_t>(std::min<int64_t>(g_MeshOdnCount, sectionPointLock.Held() - 1)) : 0;

    // Counting pass.
    const int T = Threads(threads);
#pragma omp parallel for num_threads(T) schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        const StationLine g = LineOf(st[i]);
        int64_t left = 0, right = 0;
        if (cells) ForEachMeshCellOnLine(cells, cellCount, g, [&](int32_t, int side, double) {
            (side == 0 ? left : right) += 1;
        });
        if (sectionPoints)
            ForEachMeshSectionPointOnLine(sectionPoints, sectionPointCount, g, MeshSectionPointTolerance(st, n, i),
                                          [&](int32_t, int side, double) { (side == 0 ? left : right) += 1; });
        if (haveGrid) {
            left += CountCrossings(grid, g.cx, g.cy, g.lx, g.ly, 1, i);
            right += CountCrossings(grid, g.cx, g.cy, g.rx, g.ry, 2, i);
        }
        SetEstimate(&st[i], g, std::max(left, right) + 1, sampling ? interval : 0.0, QDN_SIDE_POINT_LIMIT);
    }
    phases.Lap(&out.countSeconds, &out.countCpuSeconds);

    int32_t maxPoints = 0;
    if (!SizeBlockForEstimates(st, n, &maxPoints)) return fail();

    std::vector<double> buffer;
    MergeScratch scratch;
    // Ground pieces of both sides, kept where the TIN alone gives the ground:
    // sampled heights are taken on them only, never across a hole.
    const bool tinOnly = haveGrid && !useMesh;
    std::vector<GroundPiece> pieces[2];
    try {
        buffer.resize(static_cast<size_t>(maxPoints + 4) * STRETCH_DOUBLES);
        scratch.order.reserve(QDN_SIDE_ELEMENTS);
        if (tinOnly)
            for (std::vector<GroundPiece>& p : pieces) p.reserve(static_cast<size_t>(maxPoints + 4));
    } catch (const std::bad_alloc&) {
        return fail();
    }

    {
        COdnBlockLock lock(g_OdnBlockMem);
        if (!lock.Block() || !SetExtraRecords(lock.Block(), st, n)) return fail();
        COdnIndex index(lock.Block(), n);
        stTriCursor cursor;   // the station before
        for (int32_t i = 1; i <= n; ++i) {
            ProgressTick(pacer, (static_cast<int64_t>(i) + n) / 2, n);
            stOdnStation* rec = index.Station(i);
            if (!rec) return fail();
            const stRsnStation& s = st[i];
            const StationLine g = LineOf(s);
            WriteHeader(rec, i, s, i > 1 ? st[i - 1].chainage : 0.0, g);

            g_QdnSection.groundHeight = QDN_NO_HEIGHT;
            g_QdnSection.startX = g.cx;
            g_QdnSection.startY = g.cy;
            bool overfull = false;
            for (int side = 0; side < 2; ++side) {
                stQdnSide& w = WorkSide(side);
                w.count = 0;
                SetElement(w, 0, 0, 0.0, 0.0, g.cx, g.cy);
            }
            if (cells) ForEachMeshCellOnLine(cells, cellCount, g, [&](int32_t k, int side, double d) {
                if (d < JODN_LINE_TOL) g_QdnSection.groundHeight = cells[k].Z;
                overfull |= !Append(WorkSide(side), k, d, cells[k].Z, cells[k].X, cells[k].Y);
            });
            if (sectionPoints)
                ForEachMeshSectionPointOnLine(
                    sectionPoints, sectionPointCount, g, MeshSectionPointTolerance(st, n, i),
                    [&](int32_t k, int side, double d) {
                        const stMeshCell& p = sectionPoints[-k];
                        if (d < JODN_LINE_TOL) g_QdnSection.groundHeight = p.Z;
                        overfull |= !Append(WorkSide(side), k, d, p.Z, p.X, p.Y);
                    });
            if (haveGrid) {
                double z = 0.0;
                const bool centre = grid.FindZInRange(g.cx, g.cy, &z, &cursor) != 0;
                if (centre) g_QdnSection.groundHeight = z;
                for (int side = 0; side < 2; ++side) {
                    stQdnSide& w = WorkSide(side);
                    // The centre takes the next free place uncounted, so the first
                    // crossing written replaces it and a side without any keeps it.
                    if (centre && w.count < QDN_SIDE_POINT_LIMIT)
                        SetElement(w, w.count + 1, 0, 0.0, z, g.cx, g.cy);
                    const double ex = side == 0 ? g.lx : g.rx, ey = side == 0 ? g.ly : g.ry;
                    const int m = grid.IntersectSegment(g.cx, g.cy, ex, ey, buffer.data(), maxPoints, side + 1, i,
                                                        JODN_LINE_TOL, 0);
                    if (m > 1) grid.ChainSegments(buffer.data(), m, 0);
                    if (!centre && m > 0) {
                        const double* p = &buffer[0];
                        overfull |= !Append(w, 0, p[3], p[2], p[0], p[1]);
                    }
                    for (int k = 0; k < m; ++k) {
                        const double* p = &buffer[k * STRETCH_DOUBLES + 4];
                        overfull |= !Append(w, 0, p[3], p[2], p[0], p[1]);
                    }
                    if (tinOnly) {
                        // The ground resumes past each gap at the piece's first
                        // point; the first piece's is the centre or written above.
                        GroundPieces(buffer.data(), m, &pieces[side]);
                        for (size_t k = 1; k < pieces[side].size(); ++k) {
                            const GroundPiece& g1 = pieces[side][k];
                            overfull |= !Append(w, 0, g1.lo, g1.z, g1.x, g1.y);
                        }
                    }
                    if (centre && w.count == 0) w.count = 1;
                }
            }
            if (overfull) AppendOverfull(&out.overfullStations, s);

            SortAndMerge(g_QdnSection.left, scratch);
            SortAndMerge(g_QdnSection.right, scratch);
            const stQdnSide& L = g_QdnSection.left;
            const stQdnSide& R = g_QdnSection.right;
            if (g_QdnSection.groundHeight == QDN_NO_HEIGHT) {
                int32_t flag = 1;
                // Only the TIN was asked (no mesh point may lie in its holes)
                // and it has no triangle at the centre.
                const bool offTin = haveGrid && !useMesh;
                g_QdnSection.groundHeight = CentreFromSides(L.count, L.distance[1], L.height[1], R.count,
                                                            R.distance[1], R.height[1], &flag, offTin);
                rec->centreFlag = flag;
            }
            const double centreHeight = g_QdnSection.groundHeight;
            g_QdnSection.left.height[0] = g_QdnSection.right.height[0] = centreHeight;

            const int32_t room = RowRoom(rec);
            int32_t counts[2] = {0, 0};
            for (int side = 0; side < 2; ++side) {
                const stQdnSide& w = WorkSide(side);
                const double sign = side == 0 ? -1.0 : 1.0;
                int32_t rows = 0;
                double lastHeight = 0.0;
                bool setHeight = true;
                if (!sampling) {
                    for (int32_t k = 1; k <= w.count && rows < room; ++k) {
                        if (!(w.distance[k] >= JODN_LINE_TOL || rows == 0)) continue;
                        ++rows;
                        SetRow(rec, side, rows, sign * w.distance[k], w.height[k], w.x[k], w.y[k]);
                        if (w.flags[k] != 0 && (cells || sectionPoints)) {
                            stOdnPoint* row = OdnRow(rec, rows);
                            FormatMeshPointName(w.flags[k], cells, sectionPoints,
                                                side == 0 ? row->leftName : row->rightName);
                            (side == 0 ? row->leftNamed : row->rightNamed) = 1;
                        }
                    }
                    lastHeight = w.height[w.count];
                } else {
                    const double D = w.distance[w.count];
                    setHeight = D > 1e-8;
                    const double ux = sign * g.ux, uy = sign * g.uy;
                    for (int64_t j = 1; setHeight && rows < room; ++j) {
                        const double sPos = static_cast<double>(j) * interval;
                        if (sPos >= D) {
                            ++rows;
                            SetRow(rec, side, rows, sign * D, w.height[w.count], w.x[w.count], w.y[w.count]);
                            lastHeight = w.height[w.count];
                            break;
                        }
                        double h = 0.0;
                        const int ok = g_OdnInterpolation == 1 ? InterpSectionCurve(1, side, 0.0, sPos, &h)
                                                               : InterpSectionLinear(side, sPos, &h);
                        if (ok && (!tinOnly || OnGround(pieces[side], sPos))) {
                            ++rows;
                            SetRow(rec, side, rows, sign * sPos, h, g.cx + sPos * ux, g.cy + sPos * uy);
                            lastHeight = h;
                        }
                        if (std::fabs(sPos - D) <= JODN_LINE_TOL) break;
                    }
                }
                counts[side] = rows;
                if (setHeight) (side == 0 ? st[i].leftHeight : st[i].rightHeight) = lastHeight;
            }
            rec->leftCount = counts[0];
            rec->rightCount = counts[1];
            SetCentreHeight(rec, centreHeight);
            st[i].profileHeight = centreHeight;
            st[i].heightValid = counts[0] != -counts[1] && OdnCentreHasGround(rec->centreFlag, counts[0], counts[1]);
            ++g_OdnShownCount;
        }
    }
    g_ProfilePointCount = 0;
    if (g_JdnCrossCalc == 1) BuildJodnLongitudinalLine(haveGrid ? &grid : nullptr, st, n);
    phases.Lap(&out.fillSeconds, &out.fillCpuSeconds);
    return out;
}

// ---- Sections following the TIN ----------------------------------------------------

namespace {

// A half line through TIN points (or a hair beside them) cuts the corners of
// the triangles that only touch it there: stretches of no length at the
// point, where the stretches on either side already meet. Chained, such a
// stretch could be left over and joined after the far end, a row back at the
// point. They go, all but stretch 0 (the nearest, where the chain begins);
// the count left.
int DropPointStretches(double* buf, int m)
{
    int kept = std::min(m, 1);
    for (int k = 1; k < m; ++k) {
        const double* e = buf + k * STRETCH_DOUBLES;
        if (std::fabs(e[7] - e[3]) <= POINT_STRETCH) continue;
        if (kept != k) std::memmove(buf + kept * STRETCH_DOUBLES, e, sizeof(double) * STRETCH_DOUBLES);
        ++kept;
    }
    return kept;
}

// Rows of one side of a followed section from its chained stretches.
int32_t FollowRows(stOdnStation* rec, int side, const double* buf, int m, int32_t room)
{
    const double sign = side == 0 ? -1.0 : 1.0;
    int32_t rows = 0;
    bool havePrev = false;
    double prevD = 0.0, prevH = 0.0;
    auto mm = [](double v) { return std::floor(v * 1000.0 + 0.5) * 0.001; };
    for (int k = 0; k < m; ++k) {
        const double* e = buf + k * STRETCH_DOUBLES;
        const double* x = e + 4;
        if ((k == 0 || e[3] < 0.0) && rows < room) {
            ++rows;
            SetRow(rec, side, rows, sign * std::fabs(e[3]), e[2], e[0], e[1]);
        }
        const double d = mm(std::fabs(x[3])), h = mm(x[2]);
        const bool same = havePrev && (d - prevD) * (d - prevD) + (h - prevH) * (h - prevH) < SAME_EXIT_SQUARED;
        havePrev = true;
        prevD = d;
        prevH = h;
        if (same) {
            if (k == m - 1 && rows > 0) SetRow(rec, side, rows, sign * std::fabs(x[3]), x[2], x[0], x[1]);
            continue;
        }
        if (rows < room) {
            ++rows;
            SetRow(rec, side, rows, sign * std::fabs(x[3]), x[2], x[0], x[1]);
        }
    }
    return rows;
}

void FailFollow()
{
    g_OdnShownCount = 0;
    g_OdnCapacity = 200;
    ResizeOdnBlocks();
    ClearOdnBlocks();
    g_OdnCount = 0;
    g_OdnExtraRecords = 0;
}

}   // namespace

stJodnOutcome ComputeJodnFollowTin(int threads, SectionCalcFeedback* pacer)
{
    stJodnOutcome out;
    const int32_t n = g_RsnStationCount;
    stRsnStation* st = g_RsnStations;
    const JodnStart start = BeginJodn(n, st);
    if (start == JODN_EMPTY) return out;
    if (start == JODN_NO_BLOCK) {
        FailFollow();
        out.failed = true;
        return out;
    }

    PhaseClock phases;
    CTriMeshSearchODN grid;
    const bool haveGrid = BuildSectionGrid(&grid, n);
    phases.Lap(&out.gridSeconds);
    const int T = Threads(threads);
#pragma omp parallel for num_threads(T) schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        const StationLine g = LineOf(st[i]);
        int32_t c = 0;
        if (haveGrid)
            c = std::max(CountCrossings(grid, g.cx, g.cy, g.lx, g.ly, 1, i),
                         CountCrossings(grid, g.cx, g.cy, g.rx, g.ry, 2, i));
        const int32_t estimate = std::min<int32_t>(c + c / 8 + 32, ODN_SIDE_POINT_LIMIT);
        st[i].odnPointEstimate = estimate;
        st[i].odnExtraEstimate = (estimate + 2) / ODN_ROWS_PER_RECORD;
    }
    phases.Lap(&out.countSeconds, &out.countCpuSeconds);
    int64_t extra = 0;
    int32_t maxPoints = 0;
    SumEstimates(st, n, &extra, &maxPoints);
    maxPoints += 16;
    g_OdnCount = n;
    if (!EnsureOdnCapacity(extra + n + 8)) {
        FailFollow();
        out.failed = true;
        return out;
    }
    g_OdnExtraRecords = static_cast<int32_t>(extra);

    bool failed = false;
    {
        COdnBlockLock lock(g_OdnBlockMem);
        if (!lock.Block() || !SetExtraRecords(lock.Block(), st, n)) {
            failed = true;
        } else {
            COdnIndex index(lock.Block(), n);
            std::atomic<int64_t> done{0};
            std::atomic<bool> noMemory{false};
#pragma omp parallel num_threads(T)
            {
                std::vector<double> buf;
                stTriCursor cursor;   // this thread's station before
                try {
                    buf.resize(static_cast<size_t>(maxPoints + 2) * STRETCH_DOUBLES);
                } catch (const std::bad_alloc&) {
                    noMemory = true;
                }
#pragma omp for schedule(static)
                for (int32_t k = 1; k <= n; ++k) {
                    if (omp_get_thread_num() == 0) ProgressTick(pacer, (done.load() + n) / 2, n);
                    done.fetch_add(1, std::memory_order_relaxed);
                    stOdnStation* rec = index.Station(k);
                    if (!rec || buf.empty()) continue;
                    stRsnStation& s = st[k];
                    const StationLine g = LineOf(s);
                    double z = 0.0;
                    const bool centre = haveGrid && grid.FindZInRange(g.cx, g.cy, &z, &cursor) != 0;
                    WriteHeader(rec, k, s, k > 1 ? st[k - 1].chainage : 0.0, g);
                    const int32_t room = RowRoom(rec);
                    int32_t counts[2] = {0, 0};
                    for (int side = 0; side < 2 && haveGrid; ++side) {
                        const double ex = side == 0 ? g.lx : g.rx, ey = side == 0 ? g.ly : g.ry;
                        int m = grid.IntersectSegment(g.cx, g.cy, ex, ey, buf.data(), maxPoints, side + 1, k,
                                                      JODN_LINE_TOL, 0);
                        m = DropPointStretches(buf.data(), m);
                        if (m > 1) grid.ChainSegments(buf.data(), m, 1);
                        counts[side] = FollowRows(rec, side, buf.data(), m, room);
                    }
                    rec->leftCount = counts[0];
                    rec->rightCount = counts[1];
                    if (centre) {
                        s.profileHeight = z;
                    } else {
                        const stOdnPoint* r1 = OdnRow(rec, 1);
                        int32_t flag = 1;
                        s.profileHeight = CentreFromSides(counts[0], std::fabs(r1->leftOffset), r1->leftHeight,
                                                          counts[1], r1->rightOffset, r1->rightHeight, &flag,
                                                          haveGrid);
                        rec->centreFlag = flag;
                    }
                    SetCentreHeight(rec, s.profileHeight);
                    s.heightValid =
                        counts[0] != -counts[1] && OdnCentreHasGround(rec->centreFlag, counts[0], counts[1]);
                }
            }
            failed = noMemory.load();
        }
    }
    if (failed) {
        FailFollow();
        out.failed = true;
        return out;
    }
    g_OdnShownCount = n;
    g_ProfilePointCount = 0;
    if (g_JdnCrossCalc == 1) BuildJodnLongitudinalLine(haveGrid ? &grid : nullptr, st, n);
    phases.Lap(&out.fillSeconds, &out.fillCpuSeconds);
    return out;
}

// ---- Sections from the contour lines ---------------------------------------------------

namespace {

constexpr double CONTOUR_CROSS_TOL = 1e-4;
constexpr size_t CONTOUR_VERTEX_ROOM = 2003;     // longest polyline the calculation takes
constexpr double SAME_LEVEL = 1e-5;

// A crossing of a contour or a mesh cell with a station's half line (side 0 at
// the centre, 1 left, 2 right) or with the centre line (distance = chainage).
struct ContourCrossing {
    int32_t station;
    int32_t side;
    int32_t number;    // mesh cell, 0 for a contour
    double x, y, height, distance;
};

}   // namespace

bool CrossSegments(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                   double* x, double* y)
{
    const double t = CONTOUR_CROSS_TOL;
    if (std::hypot(bx - ax, by - ay) < t || std::hypot(dx - cx, dy - cy) < t) return false;
    if (std::max(ax, bx) + t < std::min(cx, dx) || std::max(cx, dx) + t < std::min(ax, bx) ||
        std::max(ay, by) + t < std::min(cy, dy) || std::max(cy, dy) + t < std::min(ay, by))
        return false;
    const bool abAlongY = std::fabs(bx - ax) <= t, abAlongX = !abAlongY && std::fabs(by - ay) <= t;
    const bool cdAlongY = std::fabs(dx - cx) <= t, cdAlongX = !cdAlongY && std::fabs(dy - cy) <= t;
    if ((abAlongY && cdAlongY) || (abAlongX && cdAlongX)) return false;
    if (abAlongX && cdAlongY) {
        *x = cx;
        *y = ay;
    } else if (abAlongY && cdAlongX) {
        *x = ax;
        *y = cy;
    } else if (IntersectLines(ax, ay, bx, by, cx, cy, dx, dy, x, y) != GEO_DONE) {
        return false;
    }
    auto within = [&](double px, double py, double qx, double qy) {
        if (ArePointsCoincident(*x, *y, px, py, t) || ArePointsCoincident(*x, *y, qx, qy, t)) return true;
        if (std::fabs(qx - px) >= std::fabs(qy - py)) return *x >= std::min(px, qx) && *x <= std::max(px, qx);
        return *y >= std::min(py, qy) && *y <= std::max(py, qy);
    };
    return within(ax, ay, bx, by) && within(cx, cy, dx, dy);
}

namespace {

// Appends a crossing to a side list unless a point within 0.001 in distance and
// height is there already; the list takes at most 100,000 points.
void AddUnlessThere(stQdnSide& w, const ContourCrossing& c, bool* overfull)
{
    for (int32_t k = 1; k <= w.count; ++k)
        if (std::fabs(w.distance[k] - c.distance) < JODN_LINE_TOL && std::fabs(w.height[k] - c.height) < JODN_LINE_TOL)
            return;
    if (w.count >= ODN_SIDE_POINT_LIMIT) {
        *overfull = true;
        return;
    }
    Append(w, c.number, c.distance, c.height, c.x, c.y);
}

// How a side's list becomes rows: every point (mesh cells named), or heights
// sampled every interval up to the half line's length, where the list's last
// point ends the side.
struct ListRowRule {
    bool sampling;
    double interval;
    int curveMode;            // of InterpSectionCurve under curve interpolation
    double leastTolerance;
    const stMeshCell* cells;  // names of mesh points; may be null
    // The ground under the side: no sampled height off it (null: anywhere
    // the list reaches).
    const std::vector<GroundPiece>* ground = nullptr;
};

int32_t WriteListRows(stOdnStation* rec, int side, const StationLine& g, const ListRowRule& rule, int32_t room)
{
    const stQdnSide& w = WorkSide(side);
    const double sign = side == 0 ? -1.0 : 1.0;
    const double length = side == 0 ? g.leftLength : g.rightLength;
    int32_t rows = 0;
    if (!rule.sampling) {
        for (int32_t k = 1; k <= w.count && rows < room; ++k) {
            ++rows;
            SetRow(rec, side, rows, sign * w.distance[k], w.height[k], w.x[k], w.y[k]);
            if (w.flags[k] > 0 && rule.cells) {
                stOdnPoint* row = OdnRow(rec, rows);
                FormatMeshPointName(w.flags[k], rule.cells, nullptr, side == 0 ? row->leftName : row->rightName);
                (side == 0 ? row->leftNamed : row->rightNamed) = 1;
            }
        }
        return rows;
    }
    if (!(length > 0.0)) return 0;
    const int64_t steps = static_cast<int64_t>(length / rule.interval) + 1;
    for (int64_t j = 1; j <= steps && rows < room; ++j) {
        const double sPos = static_cast<double>(j) * rule.interval;
        if (sPos >= length) {
            if (w.count > 0) {
                ++rows;
                SetRow(rec, side, rows, sign * w.distance[w.count], w.height[w.count], w.x[w.count], w.y[w.count]);
            }
            break;
        }
        double h = 0.0;
        const int ok = g_OdnInterpolation == 1 ? InterpSectionCurve(rule.curveMode, side, rule.leastTolerance, sPos, &h)
                                               : InterpSectionLinear(side, sPos, &h);
        if (!ok || (rule.ground && !OnGround(*rule.ground, sPos))) continue;
        ++rows;
        SetRow(rec, side, rows, sign * sPos, h, g.cx + sign * sPos * g.ux, g.cy + sign * sPos * g.uy);
    }
    return rows;
}

// Elements 1..count ordered by distance, equal distances in their order.
void SortByDistance(stQdnSide& s, MergeScratch& w)
{
    OrderByDistance(s, w);
    for (const stDistanceIndex& o : w.order) {
        w.flags.push_back(s.flags[o.index]);
        w.d.push_back(s.distance[o.index]);
        w.h.push_back(s.height[o.index]);
        w.x.push_back(s.x[o.index]);
        w.y.push_back(s.y[o.index]);
    }
    for (int32_t k = 1; k <= s.count; ++k) SetElement(s, k, w.flags[k - 1], w.d[k - 1], w.h[k - 1], w.x[k - 1], w.y[k - 1]);
}


// Station i's crossings (crossings[*next...], grouped by station) into the
// work lists, which must be empty, each ordered by distance; a centre crossing
// gives the ground height, else the first points of both sides do. Returns
// the centre flag: 1 without any point, and with oneSidedEstimate also when
// the height came from one side only; with offTin (the crossings are a TIN's
// and none of its triangles holds the centre: a hole or a notch of its
// outline) always, as no ground lies between the sides' first points.
int32_t FillStationLists(const std::vector<ContourCrossing>& crossings, size_t* next, int32_t i,
                         bool oneSidedEstimate, MergeScratch& scratch, bool* overfull, bool offTin = false)
{
    for (; *next < crossings.size() && crossings[*next].station == i; ++*next) {
        const ContourCrossing& c = crossings[*next];
        if (c.side == 0) g_QdnSection.groundHeight = c.height;
        else AddUnlessThere(WorkSide(c.side - 1), c, overfull);
    }
    SortByDistance(g_QdnSection.left, scratch);
    SortByDistance(g_QdnSection.right, scratch);
    const stQdnSide& L = g_QdnSection.left;
    const stQdnSide& R = g_QdnSection.right;
    if (g_QdnSection.groundHeight != QDN_NO_HEIGHT) return 0;
    int32_t flag = 1;
    g_QdnSection.groundHeight =
        CentreFromSides(L.count, L.distance[1], L.height[1], R.count, R.distance[1], R.height[1], &flag, offTin);
    if (L.count + R.count == 0) return 1;
    if (offTin) return 1;
    return oneSidedEstimate ? flag : 0;
}

}   // namespace

stJodnOutcome ComputeJodnFromContours(int mode, SectionCalcFeedback* pacer)
{
    stJodnOutcome out;
    const int32_t n = g_RsnStationCount;
    stRsnStation* st = g_RsnStations;
    CContourPartReader reader;
    if (!g_ContourTempPath1[0] || !reader.Open(g_ContourTempPath1)) {
        out.failed = true;
        out.message = IDS_JODN_NO_CONTOURS;
        return out;
    }
    std::vector<int32_t> leftCount, rightCount;
    std::vector<ContourCrossing> crossings, centreLine;
    std::vector<StationLine> lines;
    try {
        leftCount.assign(static_cast<size_t>(std::max(n, 0)) + 2, 0);
    } catch (const std::bad_alloc&) {
        out.failed = true;
        return out;
    }
    try {
        rightCount.assign(static_cast<size_t>(std::max(n, 0)) + 2, 0);
        lines.resize(static_cast<size_t>(std::max(n, 0)) + 2);
    } catch (const std::bad_alloc&) {
        out.failed = true;
        out.message = IDS_JODN_NO_MEMORY2;
        return out;
    }
    for (int32_t i = 1; i <= n; ++i) lines[i] = LineOf(st[i]);
    const bool alongCentre = g_JdnCrossCalc == 1;
    auto count = [&](const ContourCrossing& c) {
        if (c.side == 1) ++leftCount[c.station];
        else if (c.side == 2) ++rightCount[c.station];
    };

    bool noMemory = false;
    try {
        // Mesh cells on a section line: the first station whose line passes them.
        CMeshCellLock meshLock(mode != 0 ? g_MeshCellsMem : nullptr);
        const stMeshCell* cells = meshLock.Get();
        const int64_t cellCount =
            cells ? std::min<int64_t>(int64_t{g_MeshRows} * g_MeshCols, meshLock.Held() - 1) : 0;
        for (int64_t k = 1; k <= cellCount; ++k) {
            const stMeshCell& c = cells[k];
            if (c.ZFlag != 1) continue;
            for (int32_t i = 1; i <= n; ++i) {
                const StationLine& g = lines[i];
                double t = 0.0;
                if (!OnLine(g, c.X, c.Y, JODN_LINE_TOL, &t) || t < -g.leftLength - JODN_LINE_TOL ||
                    t > g.rightLength + JODN_LINE_TOL)
                    continue;
                const ContourCrossing x{i, t <= 0.0 ? 1 : 2, static_cast<int32_t>(k), c.X, c.Y, c.Z, std::fabs(t)};
                crossings.push_back(x);
                count(x);
                break;
            }
        }

        // Contour crossings with the half lines and the centre line.
        double level = 0.0, firstLevel = 0.0;
        bool haveFirst = false;
        std::vector<double> xs, ys;
        while (mode != -1 && reader.Next(&level, xs, ys)) {
            if (xs.size() > CONTOUR_VERTEX_ROOM) {
                out.failed = true;
                out.damage.damage = FILE_BAD_COUNT;
                out.damage.record = reader.Check().record;
                return out;
            }
            if (!haveFirst) {
                firstLevel = level;
                haveFirst = true;
            } else if (out.contourInterval == 0.0 && std::fabs(level - firstLevel) > SAME_LEVEL) {
                out.contourInterval = std::fabs(level - firstLevel);
            }
            if (pacer) {
                pacer->SetLine(2, StringPrintf(LoadStringOrEmpty(IDS_JODN_LEVEL), NoNegativeZero(level, 3)).c_str());
                pacer->Tick(0);
            }
            for (size_t k = 0; k + 1 < xs.size(); ++k) {
                const double ax = xs[k], ay = ys[k], bx = xs[k + 1], by = ys[k + 1];
                for (int32_t l = 1; l <= n; ++l) {
                    const StationLine& g = lines[l];
                    for (int side = 1; side <= 2; ++side) {
                        const double ex = side == 1 ? g.lx : g.rx, ey = side == 1 ? g.ly : g.ry;
                        double x = 0.0, y = 0.0;
                        if (!CrossSegments(ax, ay, bx, by, g.cx, g.cy, ex, ey, &x, &y)) continue;
                        double d = std::hypot(x - g.cx, y - g.cy);
                        int code = side;
                        if (d < JODN_LINE_TOL) {
                            d = 0.0;
                            code = 0;
                        }
                        const ContourCrossing c{l, code, 0, x, y, level, d};
                        crossings.push_back(c);
                        count(c);
                    }
                    if (!alongCentre || l >= n) continue;
                    const StationLine& h = lines[l + 1];
                    double x = 0.0, y = 0.0;
                    if (!CrossSegments(ax, ay, bx, by, g.cx, g.cy, h.cx, h.cy, &x, &y) ||
                        ArePointsCoincident(x, y, g.cx, g.cy, JODN_LINE_TOL) ||
                        ArePointsCoincident(x, y, h.cx, h.cy, JODN_LINE_TOL))
                        continue;
                    centreLine.push_back({l, 0, 0, x, y, level, st[l].chainage + std::hypot(x - g.cx, y - g.cy)});
                }
            }
        }
    } catch (const std::bad_alloc&) {
        noMemory = true;
    }
    if (!reader.Check().Sound()) {
        out.failed = true;
        out.damage = reader.Check();
        return out;
    }
    reader.Close();
    if (noMemory) {
        out.failed = true;
        return out;
    }
    // Every station's crossings together, in the order they were found.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const ContourCrossing& a, const ContourCrossing& b) { return a.station < b.station; });
    if (pacer) pacer->SetLine(1, LoadStringOrEmpty(IDS_JODN_CONVERTING));

    const double interval = g_StationPitch[1];
    const bool sampling = g_OdnSource == 1 && interval > 0.001;
    const JodnStart start = BeginJodn(n, st);
    if (start == JODN_EMPTY) return out;
    if (start == JODN_NO_BLOCK) {
        g_OdnShownCount = 0;
        out.failed = true;
        return out;
    }
    for (int32_t i = 1; i <= n; ++i) {
        const StationLine& g = lines[i];
        // One more point a side for the end point of mode 0.
        SetEstimate(&st[i], g, std::max(leftCount[i], rightCount[i]) + 2, sampling ? interval : 0.0,
                    ODN_SIDE_POINT_LIMIT + 1);
    }
    int32_t maxPoints = 0;
    MergeScratch scratch;
    if (!SizeBlockForEstimates(st, n, &maxPoints)) {
        g_OdnShownCount = 0;
        out.failed = true;
        return out;
    }
    CMeshCellLock meshLock(mode != 0 ? g_MeshCellsMem : nullptr);
    const stMeshCell* cells = meshLock.Get();
    {
        COdnBlockLock lock(g_OdnBlockMem);
        if (!lock.Block() || !SetExtraRecords(lock.Block(), st, n)) {
            g_OdnShownCount = 0;
            out.failed = true;
            return out;
        }
        COdnIndex index(lock.Block(), n);
        size_t next = 0;
        for (int32_t i = 1; i <= n; ++i) {
            ProgressTick(pacer, i, n);
            stOdnStation* rec = index.Station(i);
            if (!rec) {
                g_OdnShownCount = 0;
                out.failed = true;
                return out;
            }
            const stRsnStation& s = st[i];
            const StationLine& g = lines[i];
            WriteHeader(rec, i, s, i > 1 ? st[i - 1].chainage : 0.0, g);
            g_QdnSection.groundHeight = QDN_NO_HEIGHT;
            g_QdnSection.startX = g.cx;
            g_QdnSection.startY = g.cy;
            for (int side = 0; side < 2; ++side) {
                WorkSide(side).count = 0;
                SetElement(WorkSide(side), 0, 0, 0.0, 0.0, g.cx, g.cy);
            }
            bool overfull = false;
            rec->centreFlag = FillStationLists(crossings, &next, i, false, scratch, &overfull);
            if (overfull) AppendOverfull(&out.overfullStations, s);
            stQdnSide& L = g_QdnSection.left;
            stQdnSide& R = g_QdnSection.right;
            const double centreHeight = g_QdnSection.groundHeight;
            L.height[0] = R.height[0] = centreHeight;
            // Flag 1 here: no contour or cell crossed the line, and the centre's
            // 0 is a placeholder, which is no height to carry to the ends.
            const bool noGround = rec->centreFlag == 1;
            if (mode == 0 && !noGround) {
                // Each side reaches the end of its half line.
                for (int side = 0; side < 2; ++side) {
                    stQdnSide& w = WorkSide(side);
                    const double length = side == 0 ? g.leftLength : g.rightLength;
                    const double ex = side == 0 ? g.lx : g.rx, ey = side == 0 ? g.ly : g.ry;
                    if (w.count == 0) Append(w, 0, length, centreHeight, ex, ey);
                    else if (w.distance[w.count] < length) Append(w, 0, length, w.height[w.count], ex, ey);
                }
            }
            const int32_t room = RowRoom(rec);
            int32_t counts[2] = {0, 0};
            const ListRowRule rule{sampling, interval, 0, out.contourInterval, cells};
            for (int side = 0; side < 2; ++side) counts[side] = WriteListRows(rec, side, g, rule, room);
            rec->leftCount = counts[0];
            rec->rightCount = counts[1];
            SetCentreHeight(rec, centreHeight);
            st[i].profileHeight = centreHeight;
            st[i].heightValid = noGround ? 0 : 1;
            ++g_OdnShownCount;
        }
    }

    // The longitudinal line: the centre-line crossings among the stations with
    // a ground height.
    g_ProfilePointCount = 0;
    if (alongCentre && n > 0) {
        const int64_t capacity = static_cast<int64_t>(centreLine.size()) + n + 20;
        if (capacity <= INT32_MAX && ResizeSectionPointArray(static_cast<int32_t>(capacity)) == 0 && g_ProfilePoints) {
            g_ProfilePointCapacity = static_cast<int32_t>(capacity);
            int32_t m = 0;
            for (const ContourCrossing& c : centreLine) {
                stProfilePoint& q = g_ProfilePoints[++m];
                q = stProfilePoint{};
                q.chainage = c.distance;
                q.groundHeight = c.height;
                q.X = c.x;
                q.Y = c.y;
                q.stationNumber = -1;
            }
            for (int32_t i = 1; i <= n; ++i)
                if (st[i].heightValid == 1) g_ProfilePoints[++m] = StationProfilePoint(st[i], i);
            std::stable_sort(g_ProfilePoints + 1, g_ProfilePoints + 1 + m,
                             [](const stProfilePoint& a, const stProfilePoint& b) { return a.chainage < b.chainage; });
            g_ProfilePointCount = m;
        }
    }
    return out;
}

// ---- Sections from the TIN-line crossings ---------------------------------------------

namespace {

// Both ends named "_" and a plan class letter (either case).
bool IsPlanLine(const stRndPoint& a, const stRndPoint& b)
{
    auto plan = [](const stRndPoint& p) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(p.name[1])));
        return p.name[0] == '_' && (c == 'C' || c == 'F' || c == 'H' || c == 'N');
    };
    return plan(a) && plan(b);
}

// Crossing of the segment m-p with the line a-b: m and p not strictly on the
// same side of the line, the crossing within a-b (ends included).
bool CrossLine(const stRndPoint& a, const stRndPoint& b, double mx, double my, double px, double py, double* x,
               double* y)
{
    const double ex = b.X - a.X, ey = b.Y - a.Y;
    const double s0 = ex * (my - a.Y) - ey * (mx - a.X);
    const double s1 = ex * (py - a.Y) - ey * (px - a.X);
    if (s0 * s1 > 0.0 || std::fabs(s0 - s1) < TRI_POINT_SIDE_TOL) return false;
    const double f = s0 / (s0 - s1);
    *x = mx + f * (px - mx);
    *y = my + f * (py - my);
    const double t = ((*x - a.X) * ex + (*y - a.Y) * ey) / (ex * ex + ey * ey);
    return t >= 0.0 && t <= 1.0;
}

}   // namespace

stJodnOutcome ComputeCrossOdnSections(SectionCalcFeedback* pacer)
{
    stJodnOutcome out;
    const int32_t n = g_RsnStationCount;
    stRsnStation* st = g_RsnStations;
    std::vector<int32_t> leftCount, rightCount;
    try {
        leftCount.assign(static_cast<size_t>(std::max(n, 0)) + 2, 0);
    } catch (const std::bad_alloc&) {
        out.failed = true;
        return out;
    }
    std::vector<StationLine> lines;
    std::vector<ContourCrossing> crossings;
    std::vector<uint8_t> outside;
    try {
        rightCount.assign(static_cast<size_t>(std::max(n, 0)) + 2, 0);
        lines.resize(static_cast<size_t>(std::max(n, 0)) + 2);
        outside.assign(static_cast<size_t>(std::max(g_TriLineCount, 0)) + 1, 0);
    } catch (const std::bad_alloc&) {
        out.failed = true;
        out.message = IDS_JODN_NO_MEMORY2;
        return out;
    }
    for (int32_t i = 1; i <= n; ++i) lines[i] = LineOf(st[i]);

    // The area of interest: the alignment's box doubled about its centre. The
    // marks are the calculation's own; the TIN lines' flags stay as they are.
    const bool haveTin = g_RndPoints && g_TriLines && g_TriLineCount > 0;
    if (haveTin && g_IpCount > 0) {
        double x0 = g_IpPoints[1].x, x1 = x0, y0 = g_IpPoints[1].y, y1 = y0;
        for (int32_t k = 2; k <= g_IpCount; ++k) {
            x0 = std::min(x0, g_IpPoints[k].x);
            x1 = std::max(x1, g_IpPoints[k].x);
            y0 = std::min(y0, g_IpPoints[k].y);
            y1 = std::max(y1, g_IpPoints[k].y);
        }
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, sx = x1 - x0, sy = y1 - y0;
        for (int32_t k = 1; k <= g_TriLineCount; ++k) {
            const stRndPoint& a = g_RndPoints[TriPoint(g_TriLines[k].start)];
            const stRndPoint& b = g_RndPoints[TriPoint(g_TriLines[k].end)];
            outside[k] = (a.X < cx - sx && b.X < cx - sx) || (a.X > cx + sx && b.X > cx + sx) ||
                         (a.Y < cy - sy && b.Y < cy - sy) || (a.Y > cy + sy && b.Y > cy + sy);
        }
    }

    bool noMemory = false;
    try {
        for (int32_t k = 1; haveTin && k <= g_TriLineCount; ++k) {
            if (outside[k]) continue;
            const stTriLine& line = g_TriLines[k];
            const stRndPoint& a = g_RndPoints[TriPoint(line.start)];
            const stRndPoint& b = g_RndPoints[TriPoint(line.end)];
            if (g_OdnPlanOnly && !IsPlanLine(a, b)) continue;
            const double length = std::hypot(b.X - a.X, b.Y - a.Y);
            if (!(length > 0.0)) continue;
            const double dz = b.Z - a.Z;
            const bool triangle = line.right > 0 && line.right != TRI_NO_SIDE;
            const stRndPoint* t = triangle ? &g_RndPoints[TriPoint(line.right)] : nullptr;
            auto add = [&](const ContourCrossing& c) {
                crossings.push_back(c);
                if (c.side == 1) ++leftCount[c.station];
                else if (c.side == 2) ++rightCount[c.station];
            };
            for (int32_t j = 1; j <= n; ++j) {
                const StationLine& g = lines[j];
                for (int side = 1; side <= 2; ++side) {
                    const double ex = side == 1 ? g.lx : g.rx, ey = side == 1 ? g.ly : g.ry;
                    double x = 0.0, y = 0.0;
                    if (!CrossLine(a, b, g.cx, g.cy, ex, ey, &x, &y)) continue;
                    // At a line's end (the station line through a TIN point) the
                    // point's own height: the step along the line may miss it.
                    double h = a.Z + dz * std::hypot(x - a.X, y - a.Y) / length;
                    if (x == b.X && y == b.Y) h = b.Z;
                    if (x == a.X && y == a.Y) h = a.Z;
                    const double d = std::hypot(x - g.cx, y - g.cy);
                    if (d < JODN_LINE_TOL) add({j, 0, 0, x, y, h, 0.0});
                    else add({j, side, 0, x, y, h, d});
                }
                if (!t) continue;
                double z = 0.0;
                if (PointInTriangleZ(&a, &b, t, g.cx, g.cy, &z) > TRI_POINT_OUTSIDE) add({j, 0, 0, g.cx, g.cy, z, 0.0});
                if (PointInTriangleZ(&a, &b, t, g.lx, g.ly, &z) > TRI_POINT_OUTSIDE)
                    add({j, 1, 0, g.lx, g.ly, z, g.leftLength});
                if (PointInTriangleZ(&a, &b, t, g.rx, g.ry, &z) > TRI_POINT_OUTSIDE)
                    add({j, 2, 0, g.rx, g.ry, z, g.rightLength});
            }
        }
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const ContourCrossing& x, const ContourCrossing& y) { return x.station < y.station; });
    } catch (const std::bad_alloc&) {
        noMemory = true;
    }
    if (noMemory) {
        out.failed = true;
        return out;
    }
    if (pacer) pacer->SetLine(1, LoadStringOrEmpty(IDS_JODN_CONVERTING));

    const double interval = g_StationPitch[1];
    const bool sampling = g_OdnSource == 1 && interval > 0.001;
    const bool follow = g_OdnSource == 0 && g_OdnFollowSurface != 0;
    // Sampling on the whole TIN takes heights on its triangles only, never
    // across a hole or beyond the outline, where the lists would draw one
    // straight on between the crossings at the gap's edges.
    const bool onTriangles = sampling && haveTin && !g_OdnPlanOnly;
    std::optional<CTinProfileGridScope> profileGrid;
    if (onTriangles) profileGrid.emplace();
    std::vector<stProfileSegment> segments;
    std::vector<GroundPiece> pieces[2];
    g_OdnShownCount = 0;
    g_OdnExtraRecords = 0;
    g_OdnCount = 0;
    MergeScratch scratch;
    size_t next = 0;
    int64_t record = 1;
    for (int32_t i = 1; i <= n; ++i) {
        ProgressTick(pacer, i, n);
        const stRsnStation& s = st[i];
        const StationLine& g = lines[i];
        g_QdnSection.groundHeight = QDN_NO_HEIGHT;
        g_QdnSection.planHeight = 0.0;
        for (int side = 0; side < 2; ++side) {
            WorkSide(side).count = 0;
            SetElement(WorkSide(side), 0, 0, 0.0, 0.0, g.cx, g.cy);
        }
        bool overfull = false;
        // Without the plan-only setting every triangle is asked for the centre's
        // height: none giving one puts the centre off the TIN.
        const int32_t centreFlag =
            FillStationLists(crossings, &next, i, true, scratch, &overfull, haveTin && !g_OdnPlanOnly);
        if (overfull) AppendOverfull(&out.overfullStations, s);
        const double centreHeight = g_QdnSection.groundHeight;
        SetElement(g_QdnSection.left, 0, 0, 0.0, centreHeight, g.cx, g.cy);
        SetElement(g_QdnSection.right, 0, 0, 0.0, centreHeight, g.cx, g.cy);
        if (follow) {
            // Each side the TIN's own profile from the centre. A centre that no
            // point gave a height (the 0 above is a placeholder) starts the walk
            // without one, measured in plan.
            if (centreFlag != 0 && g_QdnSection.left.count + g_QdnSection.right.count == 0)
                g_QdnSection.groundHeight = QDN_NO_HEIGHT;
            // The walk writes its line into both sides: the left half's line waits
            // in the scratch lists while the right half is walked.
            stQdnSide& L = g_QdnSection.left;
            const stQdnSide& R = g_QdnSection.right;
            CalcTinProfile(g.cx, g.cy, g.lx, g.ly, PROFILE_WALK_MODE, 1);
            try {
                scratch.ClearElements();
                for (int32_t k = 0; k <= R.count; ++k) {
                    scratch.flags.push_back(R.flags[k]);
                    scratch.d.push_back(R.distance[k]);
                    scratch.h.push_back(R.height[k]);
                    scratch.x.push_back(R.x[k]);
                    scratch.y.push_back(R.y[k]);
                }
            } catch (const std::bad_alloc&) {
                out.failed = true;
                out.message = IDS_JODN_NO_MEMORY2;
                break;
            }
            CalcTinProfile(g.cx, g.cy, g.rx, g.ry, PROFILE_WALK_MODE, 1);
            L.count = static_cast<int32_t>(scratch.d.size()) - 1;
            for (int32_t k = 0; k <= L.count; ++k) {
                const auto j = static_cast<size_t>(k);
                SetElement(L, k, scratch.flags[j], scratch.d[j], scratch.h[j], scratch.x[j], scratch.y[j]);
            }
        }
        if (onTriangles) {
            try {
                GroundPiecesOfTin(g.cx, g.cy, g.lx, g.ly, &segments, &pieces[0]);
                GroundPiecesOfTin(g.cx, g.cy, g.rx, g.ry, &segments, &pieces[1]);
            } catch (const std::bad_alloc&) {
                out.failed = true;
                out.message = IDS_JODN_NO_MEMORY2;
                break;
            }
        }
        const int32_t most = std::min(std::max(g_QdnSection.left.count, g_QdnSection.right.count), ODN_SIDE_POINT_LIMIT);
        const int32_t longest =
            sampling ? static_cast<int32_t>(std::min<double>(std::max(g.leftLength, g.rightLength) / interval + 2,
                                                             ODN_SIDE_POINT_LIMIT))
                     : most;
        const int32_t extra = OdnExtraRecordsFor(std::max(most, longest));
        std::optional<COdnBlockLock> lock;
        stOdnStation* rec = PlaceStation(&lock, record, extra, 160, 200, st, i, g);
        if (!rec) {
            out.failed = true;
            break;
        }
        rec->centreFlag = centreFlag;
        const int32_t room = RowRoom(rec);
        ListRowRule rule{sampling, interval, 1, 0.0, nullptr};
        rule.ground = onTriangles ? &pieces[0] : nullptr;
        rec->leftCount = WriteListRows(rec, 0, g, rule, room);
        rule.ground = onTriangles ? &pieces[1] : nullptr;
        rec->rightCount = WriteListRows(rec, 1, g, rule, room);
        SetCentreHeight(rec, centreHeight);
        st[i].profileHeight = centreHeight;
        record += 1 + extra;
        g_OdnExtraRecords += extra;
        g_OdnCount = i;
        ++g_OdnShownCount;
    }
    g_ProfilePointCount = 0;
    return out;
}

// ---- Sections from the random points -------------------------------------------------

namespace {

constexpr double RND_HIGH_SHARE = 0.66;   // points above mean + this x (highest - mean) are left out

// Heights of a side's points nearer the centre than reach, without the highest
// ones when there are more than three.
void NearCentreHeights(const stQdnSide& w, double reach, std::vector<double>* kept)
{
    std::vector<double> h;
    for (int32_t k = 1; k <= w.count; ++k)
        if (w.distance[k] < reach) h.push_back(w.height[k]);
    kept->clear();
    if (h.size() <= 3) {
        *kept = h;
        return;
    }
    double sum = 0.0, highest = h[0];
    for (double v : h) {
        sum += v;
        highest = std::max(highest, v);
    }
    const double mean = sum / static_cast<double>(h.size());
    const double limit = mean + RND_HIGH_SHARE * (highest - mean);
    for (double v : h)
        if (v < limit) kept->push_back(v);
}

// The centre height of a station from its side lists; false when both are empty.
bool RndCentreHeight(const stQdnSide& L, const stQdnSide& R, double* h)
{
    if (L.count > 0 && R.count > 0) {
        const double dl = L.distance[1], dr = R.distance[1], hl = L.height[1], hr = R.height[1];
        *h = std::fabs(dl + dr) < 1e-9 ? (hl + hr) / 2.0 : hl + (hr - hl) * dl / (dl + dr);
        std::vector<double> left, right;
        NearCentreHeights(L, 2.0 * g_ExtractWidth, &left);
        NearCentreHeights(R, 2.0 * g_ExtractWidth, &right);
        if (left.size() > 1 && right.size() > 1) {
            double sum = 0.0;
            for (double v : left) sum += v;
            for (double v : right) sum += v;
            *h = sum / static_cast<double>(left.size() + right.size());
        }
        return true;
    }
    if (L.count > 0) *h = L.height[1];
    else if (R.count > 0) *h = R.height[1];
    else *h = 0.0;
    return L.count + R.count > 0;
}

}   // namespace

stJodnOutcome ComputeJodnFromRnd(SectionCalcFeedback* pacer)
{
    stJodnOutcome out;
    const int32_t n = g_RsnStationCount;
    stRsnStation* st = g_RsnStations;
    g_SectionsComputed = 0;
    g_OdnShownCount = 0;
    ClearOdnBlocks();
    g_OdnCount = 0;
    g_OdnExtraRecords = 0;
    g_QdnSection.left.count = g_QdnSection.right.count = 0;
    if (n <= 0 || !st) return out;
    std::vector<uint8_t> empty(static_cast<size_t>(n) + 1, 0);
    int64_t record = 1;   // first record of the next station
    for (int32_t i = 1; i <= n; ++i) {
        ProgressTick(pacer, i, n);
        stRsnStation& s = st[i];
        const StationLine g = LineOf(s);
        stQdnSection& q = g_QdnSection;
        CalcRndProfile(g.cx, g.cy, g.lx, g.ly, false);
        q.left.count = q.right.count;
        for (int32_t k = 1; k <= q.right.count; ++k)
            SetElement(q.left, k, q.right.flags[k], q.right.distance[k], q.right.height[k], q.right.x[k],
                       q.right.y[k]);
        CalcRndProfile(g.cx, g.cy, g.rx, g.ry, false);
        double centre = 0.0;
        empty[i] = RndCentreHeight(q.left, q.right, &centre) ? 0 : 1;
        SetElement(q.left, 0, 0, 0.0, centre, g.cx, g.cy);
        SetElement(q.right, 0, 0, 0.0, centre, g.cx, g.cy);
        s.profileHeight = centre;
        s.heightValid = empty[i] ? 0 : 1;

        const int32_t rows = std::min(std::max(q.left.count, q.right.count), ODN_SIDE_POINT_LIMIT);
        const int32_t extra = OdnExtraRecordsFor(rows);
        std::optional<COdnBlockLock> lock;
        stOdnStation* rec = PlaceStation(&lock, record, extra, 400, 800, st, i, g);
        if (!rec) {
            out.failed = true;
            break;
        }
        rec->centreFlag = empty[i];
        for (int side = 0; side < 2; ++side) {
            const stQdnSide& w = WorkSide(side);
            const double sign = side == 0 ? -1.0 : 1.0;
            const int32_t count = std::min(w.count, ODN_SIDE_POINT_LIMIT);
            for (int32_t k = 1; k <= count; ++k) SetRow(rec, side, k, sign * w.distance[k], w.height[k], w.x[k], w.y[k]);
            (side == 0 ? rec->leftCount : rec->rightCount) = count;
        }
        SetCentreHeight(rec, centre);
        record += 1 + extra;
        g_OdnExtraRecords += extra;
        ++g_OdnShownCount;
    }
    const int32_t done = g_OdnShownCount;
    g_OdnCount = done;

    // Stations without points take the height on the straight line between the
    // nearest stations with points before and after them, weighed by chainage
    // (by station number where the two share a chainage or run backwards).
    {
        COdnBlockLock lock(g_OdnBlockMem);
        const COdnIndex index(lock.Block(), done);
        for (int32_t o = 1; o <= done; ++o) {
            if (!empty[o]) continue;
            int32_t l = o - 1, m = o + 1;
            while (l >= 1 && empty[l]) --l;
            while (m <= done && empty[m]) ++m;
            const bool haveL = l >= 1, haveM = m <= done;
            if (!haveL && !haveM) break;
            double h = 0.0;
            if (haveL && haveM) {
                const double run = st[m].chainage - st[l].chainage;
                const bool between = st[o].chainage >= st[l].chainage && st[o].chainage <= st[m].chainage;
                const double t = run > JODN_LINE_TOL && between
                                     ? (st[o].chainage - st[l].chainage) / run
                                     : static_cast<double>(o - l) / static_cast<double>(m - l);
                h = st[l].profileHeight + t * (st[m].profileHeight - st[l].profileHeight);
            } else
                h = haveL ? st[l].profileHeight : st[m].profileHeight;
            st[o].profileHeight = h;
            if (stOdnStation* rec = index.Station(o)) rec->groundHeight = h;
        }
    }
    g_ProfilePointCount = 0;
    g_QdnSection.left.count = g_QdnSection.right.count = 0;
    return out;
}
