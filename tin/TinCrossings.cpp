// Bridge and tunnel surfaces beside the ground: the merge from a point file and
// its ".tri", the crossings of the two surfaces, the deletion of lines that use
// unused points, and the portal arches from a route file.

#include "tin/TinCrossings.h"

#include "app/DataStore.h"
#include "platform/base/FieldEdge.h"
#include "app/DocFileShared.h"
#include "app/PlaneGeometry.h"
#include "app/ProgressWindowScope.h"
#include "app/ShellState.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "platform/fs/FileStream.h"
#include "platform/kernel/Clock.h"
#include "platform/res/Resources.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinHeight.h"
#include "tin/TinMessages.h"
#include "tin/TinOrder.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

// Joins a second surface to the document's TIN, finds where the two surfaces cut each other, takes
// out the lines of unused points, and adds arch points at tunnel mouths. The sign of a line's
// point numbers ties these together: merged lines are stored with negative numbers, and the
// crossing search tests triangles of one sign against segments of the other. Points and lines live
// in the document's shared arrays, counted from 1 and closed by an end record that is written
// again after a change of count. Both file readers check the whole file before they add a point,
// so a refused file leaves the document as it was.
stRndPoint* g_TinCrossBuffer = nullptr;

namespace {

constexpr UINT IDS_MERGING = 5478;          // "橋梁トンネルランダムデータ合成中"
constexpr UINT IDS_NO_POINT_MEMORY = 5393;  // "ランダムデータのメモリ確保に失敗しました"
constexpr int HEADER_LINES = 5;
constexpr size_t NAME_CHARS = 8;            // a point's name: columns 0-7
// The same value is what Unused looks for, so as long as this flag stands, a merged point's lines
// are among those that DeleteUnusedPointTriangles takes out.
constexpr int32_t MERGE_FLAG = 1;           // first flag of a merged point

// The aim for the mean load of a cell: 40,000 segments ask for about 10,000 cells.
constexpr int CROSS_GRID_SEGMENTS_PER_CELL = 4;
// Caps each axis, so a long thin extent cannot ask for an endless row of cells.
constexpr int CROSS_GRID_MAX_SIDE = 2048;
// A segment whose box covers more cells than this goes into one list that every query reads,
// instead of being filed thousands of times.
constexpr int64_t CROSS_GRID_WIDE_CELLS = 1024;

constexpr const char* PORTAL_NAME = "T";
constexpr double PORTAL_SHIFT = 0.5;        // arches stand this far inside the tunnel
constexpr double PORTAL_BASE = 1.0;         // arch ends this far above the record's elevation
constexpr double PORTAL_TOL = 0.001;
// The sign matters too: 2 is a record where an arch can stand, -2 one that only carries the tunnel
// on. GetTunnelOpeningPoints tells them apart.
constexpr int32_t KIND_PORTAL = 2;
// Columns of a route record read for the portals (from 0, the end excluded):
// the kind, and X, Y, Z, width and height.
constexpr size_t KIND_COL = 64, KIND_END = 67;
// The kind's columns 64 to 66 lie between Z and the width, which is why the fourth field does not
// start where the third ends.
constexpr size_t PORTAL_FROM[5] = {24, 39, 54, 67, 77};
constexpr size_t PORTAL_TO[5] = {39, 54, 64, 77, 87};

void ShowPointMemoryFailure() { TinReportMessage(LoadStringOrEmpty(IDS_NO_POINT_MEMORY), MB_OK | MB_ICONERROR); }

// ---- Bridge and tunnel merge -------------------------------------------------------------

bool NameHasBridgeCode(const stRndPoint& p)
{
    // One byte more than the name field, so that strstr finds an end even when the name fills all
    // its bytes.
    char name[RND_NAME_BYTES + 1] = {};
    std::memcpy(name, p.name, RND_NAME_BYTES);
    return std::strstr(name, "_FB") || std::strstr(name, "_CB");
}

// The merged lines of the file's records, each checked; false (message) when the
// TIN-line array cannot hold them.
bool AppendMergedLines(const std::vector<stTriLine>& records, int32_t base)
{
    // The file's points were appended just before, at base + 1 to g_RndCount; this must run after
    // them and before any other point is added.
    const int32_t fileCount = g_RndCount - base;
    // A record can give two lines, and the array also holds the unused place 0 and the end record.
    // With 1000 lines and 300 records, 1602 places are needed and 2600 asked for; with no lines
    // yet, 602 and 600, so the larger of the two is taken.
    const int64_t needed = static_cast<int64_t>(g_TriLineCount) + 2 * static_cast<int64_t>(records.size()) + 2;
    const int64_t asked = 2 * static_cast<int64_t>(g_TriLineCount) + 2 * static_cast<int64_t>(records.size());
    if (asked >= g_TriLineCapacity || needed > g_TriLineCapacity) {
        const int64_t capacity = std::max(asked, needed);
        // The range is tested before the cast, since a capacity beyond 32 bits would be cut to a
        // wrong size.
        if (capacity > INT32_MAX || ResizeTriLineArray(static_cast<int32_t>(capacity)) != 0 || !g_TriLines) {
            ShowTinNoMemory();
            return false;
        }
        g_TriLineCapacity = static_cast<int32_t>(capacity);
    }
    int32_t n = g_TriLineCount;
    for (const stTriLine& r : records) {
        const int32_t s = MergedPoint(r.start, base, fileCount), e = MergedPoint(r.end, base, fileCount);
        const int32_t rt = MergedPoint(r.right, base, fileCount);
        // An edge with no left triangle gets its right apex on both sides, so a merged line has a
        // point number in each of its four places.
        const int32_t lt = r.left == TRI_NO_SIDE ? rt : MergedPoint(r.left, base, fileCount);
        // A number that comes back as 0 drops the whole record; the lines around it are still
        // added.
        if (!s || !e || !rt || !lt) continue;
        // The minus signs mark the line as part of the merged surface. An edge whose two ends both
        // carry a bridge code is stored a second time with its ends exchanged, which is why room
        // is made for two lines per record.
        g_TriLines[++n] = {-s, -e, -lt, -rt, 0};
        if (NameHasBridgeCode(g_RndPoints[s]) && NameHasBridgeCode(g_RndPoints[e]))
            g_TriLines[++n] = {-e, -s, -lt, -rt, 0};
    }
    g_TriLineCount = n;
    WriteTriLineEndRecord(g_TriLines, n);
    return true;
}

// ---- Crossings -------------------------------------------------------------------------

// Segments of one sign filed by the cells their plan box covers.
class CSegmentGrid {
public:
    // Call it once for a grid, since m_wide is only added to. The boxes are copied, so a query
    // needs neither points nor lines, and several threads can query a built grid at once.
    void Build(const stRndPoint* pts, const std::vector<int32_t>& segs, const stTriLine* lines);
    // Segment list positions, ascending, whose box meets the box.
    void Query(double x0, double y0, double x1, double y1, std::vector<int32_t>* out) const;

private:
    // The upper edge of the extent falls one past the last cell and is brought back: with 50 cells
    // of 2 m from 0, x = 100 gives 50 and becomes 49. Query boxes that reach outside end at the
    // border cells in the same way.
    int CellX(double x) const { return std::clamp(static_cast<int>(std::floor((x - m_minX) / m_cellX)), 0, m_nx - 1); }
    int CellY(double y) const { return std::clamp(static_cast<int>(std::floor((y - m_minY) / m_cellY)), 0, m_ny - 1); }

    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> m_boxes;            // by list position
    // Cell c owns the entries of m_ids from m_first[c] up to, but not including, m_first[c + 1];
    // hence one entry more than there are cells.
    std::vector<int64_t> m_first;
    // List positions, not line numbers; a segment stands here once for each cell its box covers.
    std::vector<int32_t> m_ids;
    std::vector<int32_t> m_wide;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0, m_cellX = 1, m_cellY = 1;
    int m_nx = 0, m_ny = 0;
};

// Files the segments in two passes over the same boxes: the first counts the entries of each cell,
// the second puts them into one shared array. This spares a separate list for every cell.
void CSegmentGrid::Build(const stRndPoint* pts, const std::vector<int32_t>& segs, const stTriLine* lines)
{
    m_boxes.resize(segs.size());
    for (size_t k = 0; k < segs.size(); ++k) {
        const stRndPoint& a = pts[TriPoint(lines[segs[k]].start)];
        const stRndPoint& b = pts[TriPoint(lines[segs[k]].end)];
        m_boxes[k] = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
        // The first box sets the extent. Starting from the zeros of the fields would stretch it to
        // the origin, which can be far from the data.
        if (k == 0) m_minX = m_boxes[k].x0, m_minY = m_boxes[k].y0, m_maxX = m_boxes[k].x1, m_maxY = m_boxes[k].y1;
        m_minX = std::min(m_minX, m_boxes[k].x0);
        m_minY = std::min(m_minY, m_boxes[k].y0);
        m_maxX = std::max(m_maxX, m_boxes[k].x1);
        m_maxY = std::max(m_maxY, m_boxes[k].y1);
    }
    // With no segments the cell counts stay 0, and Query returns on the empty box list before it
    // uses them.
    if (segs.empty()) return;
    // Segments that all lie on one line along an axis give an extent of no width; the lower limit
    // keeps the cell size above zero for the divisions in CellX and CellY.
    const double w = std::max(m_maxX - m_minX, 1e-6), h = std::max(m_maxY - m_minY, 1e-6);
    const double cells = std::max(1.0, static_cast<double>(segs.size()) / CROSS_GRID_SEGMENTS_PER_CELL);
    // The side of a square cell that gives about the wanted number: 200 m by 50 m with 40,000
    // segments gives 10,000 cells of 1 m, so 200 by 50.
    const double side = std::sqrt(w * h / cells);
    m_nx = std::clamp(static_cast<int>(std::ceil(w / side)), 1, CROSS_GRID_MAX_SIDE);
    m_ny = std::clamp(static_cast<int>(std::ceil(h / side)), 1, CROSS_GRID_MAX_SIDE);
    // Worked out again from the rounded and limited counts, so that the cells fill the extent
    // exactly.
    m_cellX = w / m_nx;
    m_cellY = h / m_ny;
    const size_t cellCount = static_cast<size_t>(m_nx) * static_cast<size_t>(m_ny);
    m_first.assign(cellCount + 1, 0);
    // Returns false without calling f for a box that covers too many cells. Both passes use it and
    // so decide alike; otherwise the second would write entries that the first had not counted.
    auto forCells = [&](const Box& b, auto f) {
        const int ix0 = CellX(b.x0), ix1 = CellX(b.x1), iy0 = CellY(b.y0), iy1 = CellY(b.y1);
        if (static_cast<int64_t>(ix1 - ix0 + 1) * (iy1 - iy0 + 1) > CROSS_GRID_WIDE_CELLS) return false;
        for (int ix = ix0; ix <= ix1; ++ix)
            for (int iy = iy0; iy <= iy1; ++iy) f(static_cast<size_t>(ix) * static_cast<size_t>(m_ny) + iy);
        return true;
    };
    // Counts go one place up, so that the running sum below turns them into starts: counts 2, 0, 3
    // become 0, 2, 2, 5, and the third cell owns entries 2 to 4.
    for (size_t k = 0; k < segs.size(); ++k)
        if (!forCells(m_boxes[k], [&](size_t c) { ++m_first[c + 1]; })) m_wide.push_back(static_cast<int32_t>(k));
    for (size_t c = 0; c < cellCount; ++c) m_first[c + 1] += m_first[c];
    m_ids.resize(static_cast<size_t>(m_first[cellCount]));
    // The next free entry of each cell; a copy, because m_first must keep the starts for Query.
    std::vector<int64_t> fill(m_first.begin(), m_first.end() - 1);
    for (size_t k = 0; k < segs.size(); ++k)
        forCells(m_boxes[k], [&](size_t c) { m_ids[static_cast<size_t>(fill[c]++)] = static_cast<int32_t>(k); });
}

// Gathers from the wide list and from the cells under the box, and compares the boxes themselves,
// since sharing a cell does not mean that they meet. Boxes that only touch count as meeting.
void CSegmentGrid::Query(double x0, double y0, double x1, double y1, std::vector<int32_t>* out) const
{
    out->clear();
    if (m_boxes.empty() || x1 < m_minX || x0 > m_maxX || y1 < m_minY || y0 > m_maxY) return;
    auto meets = [&](int32_t k) {
        const Box& b = m_boxes[static_cast<size_t>(k)];
        return !(b.x1 < x0 || b.x0 > x1 || b.y1 < y0 || b.y0 > y1);
    };
    for (const int32_t k : m_wide)
        if (meets(k)) out->push_back(k);
    for (int ix = CellX(x0); ix <= CellX(x1); ++ix)
        for (int iy = CellY(y0); iy <= CellY(y1); ++iy) {
            const size_t c = static_cast<size_t>(ix) * static_cast<size_t>(m_ny) + iy;
            for (int64_t j = m_first[c]; j < m_first[c + 1]; ++j)
                if (meets(m_ids[static_cast<size_t>(j)])) out->push_back(m_ids[static_cast<size_t>(j)]);
        }
    // A segment filed in three of the visited cells comes up three times; sorting brings the
    // copies together for removal and gives an order that does not depend on the cells.
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
}

// Drops, in list order, every crossing within TIN_CROSS_SAME in X, Y and Z of one
// kept before it; cells of that size find the neighbours.
void DropNearDuplicates(std::vector<stCrossPoint>& c)
{
    if (c.size() < 2) return;
    // Two different cells may get the same key. That only brings more points to the comparison
    // below, which decides by their coordinates.
    auto key = [](int64_t i, int64_t j) { return (i * 0x9E3779B97F4A7C15ll) ^ j; };
    std::unordered_map<int64_t, std::vector<int32_t>> cells;
    std::vector<std::pair<int64_t, int64_t>> at(c.size());
    for (size_t k = 0; k < c.size(); ++k) {
        at[k] = {static_cast<int64_t>(std::floor(c[k].x / TIN_CROSS_SAME)),
                 static_cast<int64_t>(std::floor(c[k].y / TIN_CROSS_SAME))};
        cells[key(at[k].first, at[k].second)].push_back(static_cast<int32_t>(k));
    }
    std::vector<uint8_t> dropped(c.size(), 0);
    // Only a kept crossing drops others. With three in a row at 0, 0.8 and 1.6 times the
    // tolerance, the first drops the second, and the third stays because it is too far from the
    // first.
    for (size_t k = 0; k < c.size(); ++k) {
        if (dropped[k]) continue;
        // Points closer than one cell side lie at most one cell apart on each axis, so these nine
        // cells hold every possible neighbour.
        for (int64_t di = -1; di <= 1; ++di)
            for (int64_t dj = -1; dj <= 1; ++dj) {
                const auto it = cells.find(key(at[k].first + di, at[k].second + dj));
                if (it == cells.end()) continue;
                for (const int32_t j : it->second) {
                    if (static_cast<size_t>(j) <= k || dropped[static_cast<size_t>(j)]) continue;
                    const stCrossPoint& q = c[static_cast<size_t>(j)];
                    if (std::fabs(q.x - c[k].x) < TIN_CROSS_SAME && std::fabs(q.y - c[k].y) < TIN_CROSS_SAME &&
                        std::fabs(q.z - c[k].z) < TIN_CROSS_SAME)
                        dropped[static_cast<size_t>(j)] = 1;
                }
            }
    }
    size_t n = 0;
    for (size_t k = 0; k < c.size(); ++k)
        if (!dropped[k]) c[n++] = c[k];
    c.resize(n);
}

// ---- Portals -----------------------------------------------------------------------------

struct stRouteRecord {
    double x, y, z, w, h;
};

// Nine points of an arch at t (the start of p -> r when atStart, else its end).
// false when the point array cannot grow.
bool AddArch(const stRouteRecord& p, const stRouteRecord& r, bool atStart)
{
    const stRouteRecord& t = atStart ? p : r;
    // A record of no width gets no arch, and that is no failure: the caller goes on.
    if (t.w == 0.0) return true;
    // Room for the whole arch is made before the first point is written, so an arch is never left
    // half done.
    if (EnsureRndRoomFor(ARCH_POINTS) != 0) return false;
    const double half = t.w / 2.0;
    double e1[4], e2[4];
    // The axis p to r is moved half the width to either side; the ends of the two moved lines at t
    // are the feet of the arch.
    OffsetSegment(p.x, p.y, r.x, r.y, -half, PORTAL_TOL, &e1[0], &e1[1], &e1[2], &e1[3]);
    OffsetSegment(p.x, p.y, r.x, r.y, half, PORTAL_TOL, &e2[0], &e2[1], &e2[2], &e2[3]);
    const double E1x = atStart ? e1[0] : e1[2], E1y = atStart ? e1[1] : e1[3];
    const double E2x = atStart ? e2[0] : e2[2], E2y = atStart ? e2[1] : e2[3];
    double s1x, s1y, s2x, s2y;
    // The line between the feet runs the same way across the axis at both ends, so the inward
    // shift needs opposite signs at the start and at the end.
    OffsetSegment(E1x, E1y, E2x, E2y, atStart ? -PORTAL_SHIFT : PORTAL_SHIFT, PORTAL_TOL, &s1x, &s1y, &s2x, &s2y);
    const double mx = (s1x + s2x) / 2.0, my = (s1y + s2y) / 2.0;
    // A step of length 1 across the tunnel, from the first foot towards the second; the arch
    // therefore begins at the second foot and ends at the first.
    const double ax = (s1x - mx) / -half, ay = (s1y - my) / -half;
    for (int i = 0; i < ARCH_POINTS; ++i) {
        // Dividing by one less than the point count puts points on both feet, at 0 and at 180
        // degrees.
        const double angle = i * M_PI / (ARCH_POINTS - 1);
        stRndPoint& q = g_RndPoints[++g_RndCount];
        ClearRndPoint(&q);
        std::memcpy(q.name, PORTAL_NAME, std::strlen(PORTAL_NAME) + 1);
        q.X = mx + std::cos(angle) * half * ax;
        q.Y = my + std::cos(angle) * half * ay;
        // For z = 100 and h = 7 the feet stand at 101 and the middle point, at 90 degrees, at 101
        // + 6 = 107, which is z + h.
        q.Z = t.z + PORTAL_BASE + std::sin(angle) * (t.h - PORTAL_BASE);
    }
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    return true;
}

} // namespace

// ---- Bridge and tunnel merge ----------------------------------------------------------

int MergeBridgeTunnelPoints(const char* path, FILE* fp)
{
    // A given fp is closed here, also when the file is refused, so the caller must not close it
    // again. The result is 1 only when lines were merged too; after a 0 the points may still have
    // been added.
    if (!fp) return 0;
    // Every point line first: a line that is no point refuses the file before
    // anything is added.
    std::vector<stRndPoint> read;
    {
        CLineReader lines(fp);
        const char* line;
        size_t length;
        stFileCheck why;
        while (lines.Next(&line, &length)) {
            if (lines.LineNumber() <= HEADER_LINES || IsBlankLine(line, length)) continue;
            stRndPoint p;
            ClearRndPoint(&p);
            double xyz[3];
            int field = 0;
            const eNumberFault fault = ReadRndCoordinates(line, length, xyz, &field);
            if (fault != NUMBER_OK) {
                why = NumberDamage(lines.LineNumber(), fault);
                break;
            }
            char name[RND_NAME_BYTES] = {};
            std::memcpy(name, line, std::min<size_t>(length, NAME_CHARS));
            // Trailing blanks of the fixed columns go and leading ones stay: "P12" padded to eight
            // columns becomes "P12".
            for (size_t n = std::strlen(name); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = '\0';
            std::memcpy(p.name, name, sizeof(p.name));
            p.X = xyz[0];
            p.Y = xyz[1];
            p.Z = xyz[2];
            p.flag1 = MERGE_FLAG;
            read.push_back(p);
        }
        std::fclose(fp);
        // The first fault found is the one told: a bad line, then damage at the file's end, then a
        // file without points.
        if (why.Sound()) why = lines.EndDamage();
        if (why.Sound() && read.empty()) why = {FILE_NO_POINTS, 0};
        if (!why.Sound()) {
            ShowFileRefused(path, why);
            return 0;
        }
    }
    const std::unique_ptr<ProgressWindowScope> window =
        OpenProgressWindow(PROGRESS_KIND_MERGE, LoadStringOrEmpty(IDS_MERGING), g_MainFrameHwnd);
    // The count before the merge, from which AppendMergedLines turns the file's own point numbers
    // into document numbers.
    const int32_t base = g_RndCount;
    for (const stRndPoint& p : read) {
        if (EnsureRndAppendRoom() != 0) {
            if (g_RndCount != base) WriteRndEndRecord(g_RndPoints, g_RndCount);
            window->Close();
            ShowPointMemoryFailure();
            return 0;
        }
        g_RndPoints[++g_RndCount] = p;
    }
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    if (!read.empty()) MarkModified(DATA_PART_POINTS);

    std::vector<stTriLine> records;
    const int triRead = ReadTriCompanion(path, &records, [&window] { window->Close(); });
    window->Close();
    // With no lines from the companion the merge ends here, and the new points stay in the
    // document without triangles.
    if (triRead <= 0) return 0;
    WarnOfTurnedCompanionTriangles(path, g_RndPoints + base, g_RndCount - base, records);
    if (!AppendMergedLines(records, base)) return 0;
    g_TriValid = -1;
    RenewDocumentTinOrder();
    return 1;
}

// ---- Crossings -------------------------------------------------------------------------

bool FindTinCrossings(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                      const uint8_t* owners, std::vector<stCrossPoint>* crossings, const TinCrossProgress& progress)
{
    // Emptied first, so that a false result comes with an empty list and not with an earlier one.
    crossings->clear();
    auto selected = [&](int32_t v) {
        const int32_t p = TriPoint(v);
        // The range is tested before the point is read, because a line's number may lie outside
        // the array.
        return p >= 1 && p <= pointCount && (points[p].state & RND_STATE_MARKED);
    };
    try {
        std::vector<int32_t> segments[2], triangles;   // segments by sign: 0 plain, 1 negated start
        for (int32_t i = 1; i <= lineCount; ++i) {
            const stTriLine& l = lines[i];
            if (selected(l.start) && selected(l.end)) segments[l.start < 0 ? 1 : 0].push_back(i);
            // A triangle is taken from a line's ends and its right apex; owners picks the lines
            // that stand for one. The left apex is not looked at.
            if (owners[i] && selected(l.start) && selected(l.end) && selected(l.right)) triangles.push_back(i);
        }
        CSegmentGrid grids[2];
        grids[0].Build(points, segments[0], lines);
        grids[1].Build(points, segments[1], lines);

        const int64_t total = static_cast<int64_t>(triangles.size());
        const int threads = std::max(1, omp_get_max_threads());
        // One list per thread, so no lock is needed. Joined in thread order they follow the
        // triangle order, whatever the number of threads, and so does the choice of which
        // duplicate is kept.
        std::vector<std::vector<stCrossPoint>> found(static_cast<size_t>(threads));
        bool failed = false;
#pragma omp parallel num_threads(threads)
        {
            const int t = omp_get_thread_num(), n = omp_get_num_threads();
            // Unbroken shares without gap or overlap: 10 triangles on 4 threads give 0-2, 2-5, 5-7
            // and 7-10, the end excluded. The count comes from inside the region, as fewer threads
            // may run than were asked for.
            const int64_t from = total * t / n, to = total * (t + 1) / n;
            std::vector<int32_t> candidates;
            std::vector<stCrossPoint>& mine = found[static_cast<size_t>(t)];
            try {
                for (int64_t k = from; k < to; ++k) {
                    // Only the first thread reports, and its own count stands for all: at its
                    // 100th triangle with 4 threads it tells 400.
                    if (t == 0 && progress) progress((k - from) * n, total);
                    const stTriLine& tl = lines[triangles[static_cast<size_t>(k)]];
                    const stRndPoint &A = points[TriPoint(tl.start)], &B = points[TriPoint(tl.end)];
                    const stRndPoint& C = points[TriPoint(tl.right)];
                    // Segments of the other sign, so a surface is not tested against itself; the
                    // grid below must be the one built from this same list.
                    const std::vector<int32_t>& list = segments[tl.start < 0 ? 0 : 1];
                    grids[tl.start < 0 ? 0 : 1].Query(std::min({A.X, B.X, C.X}), std::min({A.Y, B.Y, C.Y}),
                                                      std::max({A.X, B.X, C.X}), std::max({A.Y, B.Y, C.Y}),
                                                      &candidates);
                    // n = (C - A) x (B - A)
                    const double ux = C.X - A.X, uy = C.Y - A.Y, uz = C.Z - A.Z;
                    const double vx = B.X - A.X, vy = B.Y - A.Y, vz = B.Z - A.Z;
                    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
                    for (const int32_t c : candidates) {
                        const stTriLine& sl = lines[list[static_cast<size_t>(c)]];
                        const stRndPoint &P = points[TriPoint(sl.start)], &Q = points[TriPoint(sl.end)];
                        // The distances of P and Q from the triangle's plane, times the length of
                        // n; only their signs are used.
                        const double dp = nx * (P.X - A.X) + ny * (P.Y - A.Y) + nz * (P.Z - A.Z);
                        const double dq = nx * (Q.X - A.X) + ny * (Q.Y - A.Y) + nz * (Q.Z - A.Z);
                        // Both ends strictly on one side cannot cross: 3 and 2 give 6 and are
                        // passed over, 3 and -2 give -6 and go on. An end in the plane gives 0 and
                        // is left to the exact test.
                        if (dp * dq > 0.0) continue;
                        stRndPoint hit;
                        if (IntersectSegmentTriangle(0, &A, &B, &C, &P, &Q, &hit)) mine.push_back({hit.X, hit.Y, hit.Z});
                    }
                }
            } catch (const std::bad_alloc&) {
#pragma omp atomic write
                // An exception must not leave a parallel region, so the thread only notes it here
                // and false is returned after the region.
                failed = true;
            }
        }
        if (failed) return false;
        size_t all = 0;
        for (const auto& f : found) all += f.size();
        crossings->reserve(all);
        for (const auto& f : found) crossings->insert(crossings->end(), f.begin(), f.end());
        // A segment through an edge shared by two triangles is found from both of them; the
        // repeats go here.
        DropNearDuplicates(*crossings);
    } catch (const std::bad_alloc&) {
        crossings->clear();
        return false;
    }
    return true;
}

// ---- Unused points --------------------------------------------------------------------

namespace {

bool Unused(int32_t v)
{
    // Tested before the sign is taken off, since neither value stands for a point.
    if (v == TRI_NO_SIDE || v == 0) return false;
    // Lines of the merged surface hold negative numbers. The wider type keeps the absolute value
    // of the lowest 32-bit number in range.
    const int64_t p = std::llabs(static_cast<int64_t>(v));
    // A number beyond the point count is not judged unused, so it does not remove a line.
    return p <= g_RndCount && g_RndPoints[p].flag1 == 1;
}

// What happens to a line whose ends and apexes unused() judges: 1 it goes, 0 it
// stays (changed in place when change).
template <class Judge>
int JudgeLine(stTriLine& l, bool change, const Judge& unused)
{
    // A line cannot do without either end, whatever its apexes are.
    if (unused(l.start) || unused(l.end)) return 1;
    const bool rightUnused = unused(l.right), leftUnused = unused(l.left);
    if (!rightUnused) {
        // The triangle on the left is gone, and the line becomes an outer edge of the one on its
        // right.
        if (leftUnused && change) l.left = TRI_NO_SIDE;
        return 0;
    }
    if (leftUnused || l.left == TRI_NO_SIDE) return 1;
    // The triangle left over is on the left, so the line is turned to have it on the right: 1 to 2
    // with left 3 and an unused right 4 becomes 2 to 1 with no left and right 3.
    if (change) l = {l.end, l.start, TRI_NO_SIDE, l.left, l.flag};
    return 0;
}

int JudgeUnusedLine(stTriLine& l, bool change) { return JudgeLine(l, change, Unused); }

} // namespace

// Changes nothing and judges by the same rule as DeleteUnusedPointTriangles, so it tells
// beforehand how many lines would go and how many of them belong to the merged surface.
stUnusedLineCount CountUnusedPointLines()
{
    stUnusedLineCount c;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine l = g_TriLines[i];
        if (JudgeUnusedLine(l, false)) {
            ++c.lines;
            if (l.start < 0) ++c.marked;
        }
    }
    return c;
}

// Closes up the array in place: kept never passes i, so no line is overwritten before it is read.
// The points themselves stay, and the flags of the lines that stay are cleared.
void DeleteUnusedPointTriangles()
{
    if (!g_TriLines || !g_RndPoints) return;
    int32_t kept = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine l = g_TriLines[i];
        l.flag = 0;
        if (JudgeUnusedLine(l, true)) continue;
        g_TriLines[++kept] = l;
    }
    g_TriLineCount = kept;
    WriteTriLineEndRecord(g_TriLines, kept);
    MarkModified(DATA_PART_TIN);
}

// Applies the same rule to a caller's list and test. This list counts from 0, has no end record,
// and its lines keep their flags.
void DropLinesOfUnusedPoints(std::vector<stTriLine>* lines, const std::function<bool(int32_t point)>& unused)
{
    const auto judge = [&](int32_t v) {
        return v != TRI_NO_SIDE && v != 0 && unused(static_cast<int32_t>(std::llabs(static_cast<int64_t>(v))));
    };
    size_t kept = 0;
    for (stTriLine l : *lines)
        if (!JudgeLine(l, true, judge)) (*lines)[kept++] = l;
    lines->resize(kept);
}

// ---- Tunnel portals -------------------------------------------------------------------

int GetTunnelOpeningPoints(FILE* fp, const char* path)
{
    // Closes a given fp, as the merge does. The result is 1 also when the route has no portals; 0
    // means no file, a refused file or no room for points.
    if (!fp) return 0;
    // Every record line first: a kind, or a value of a portal record, that is no
    // number refuses the file before any arch is added.
    struct stKindRecord {
        int32_t kind;
        stRouteRecord record;
    };
    std::vector<stKindRecord> read;
    {
        CLineReader lines(fp);
        const char* line;
        size_t length;
        stFileCheck why;
        while (why.Sound() && lines.Next(&line, &length)) {
            // A blank line after the header is not passed over: it reads as kind 0 and so parts
            // the portal records before and after it.
            if (lines.LineNumber() <= HEADER_LINES) continue;
            // Columns past the end of a short line are brought back to its end, which gives an
            // empty field instead of a read beyond the line.
            const auto at = [&](size_t column) { return line + std::min(length, column); };
            stKindRecord r{};
            eNumberFault fault = ReadIntegerField(at(KIND_COL), at(KIND_END), INT32_MIN, INT32_MAX, &r.kind);
            // A kind ending in a blank with a number right after it: a wider
            // number before it moved the line's fields on by a column.
            if (fault == NUMBER_OK && length > KIND_END && line[KIND_END - 1] == ' ' && NumberRunsOn(at(KIND_END), line + length))
                fault = NUMBER_NOT_NUMBER;
            if (fault == NUMBER_EMPTY) fault = NUMBER_OK;   // a blank kind is 0
            double* values[5] = {&r.record.x, &r.record.y, &r.record.z, &r.record.w, &r.record.h};
            for (int k = 0; k < 5 && fault == NUMBER_OK && std::abs(r.kind) == KIND_PORTAL; ++k)
                fault = ReadNumberField(at(PORTAL_FROM[k]), at(PORTAL_TO[k]), values[k]);
            // A number in the column after a portal's last field ran on past it.
            if (fault == NUMBER_OK && std::abs(r.kind) == KIND_PORTAL && NumberRunsOn(at(PORTAL_TO[4]), line + length))
                fault = NUMBER_NOT_NUMBER;
            if (fault != NUMBER_OK) why = NumberDamage(lines.LineNumber(), fault);
            read.push_back(r);
        }
        std::fclose(fp);
        if (why.Sound()) why = lines.EndDamage();
        if (!why.Sound()) {
            ShowFileRefused(path, why);
            return 0;
        }
    }
    int32_t previousKind = 0;
    bool havePrevious = false;
    stRouteRecord previous{};
    const int32_t before = g_RndCount;
    int result = 1;
    for (const stKindRecord& r : read) {
        const int32_t kind = r.kind;
        // Another kind breaks the chain: previous keeps its values, but its kind no longer allows
        // an arch. Kinds 2, -2, 2 give arches at the first and last record, while 2, 0, 2 give
        // none.
        if (std::abs(kind) != KIND_PORTAL) {
            previousKind = kind;
            continue;
        }
        const stRouteRecord& current = r.record;
        bool ok = true;
        if (havePrevious) {
            bool archAtPrevious = false;
            // Whether the previous record gets an arch is known only now, because the arch needs
            // the direction to the next record.
            if (previousKind == KIND_PORTAL) {
                ok = AddArch(previous, current, true);
                archAtPrevious = true;
            }
            // The end arch needs a portal record of either sign just before it; with kinds 2, 2
            // the one stretch gets both arches.
            if (ok && kind == KIND_PORTAL && (previousKind == -KIND_PORTAL || archAtPrevious))
                ok = AddArch(previous, current, false);
        }
        if (!ok) {
            ShowPointMemoryFailure();
            result = 0;
            // Leaves only the loop: arches already added stay, and the end record and the modified
            // mark below still cover them.
            break;
        }
        previousKind = kind;
        previous = current;
        havePrevious = true;
    }
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    if (g_RndCount != before) MarkModified(DATA_PART_POINTS);
    return result;
}
