#include "points/DupGrid.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "platform/res/Resources.h"
#include "app/Feedback.h"

#include <algorithm>
#include <bit>
#include <omp.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A hair below 1: the cell is that much smaller than the judgement distance.
constexpr double CELL_FACTOR = std::bit_cast<double>(uint64_t{0x3FEFFFFFFFFFFF24});
constexpr double CELL_NUMBER_LIMIT = 9.0e18;     // floor values beyond this have no 64-bit cell number

constexpr UINT IDS_CHECKING = 5611;              // "重複点チェック中"
constexpr const char* TITLE_NEIGHBOURS = "判定距離を保証";

// Progress bar positions of the three stages (of 10,000).
constexpr int BAR_CHAIN_END = 1000;
constexpr int BAR_CELLS_END = 6000;
constexpr int BAR_END = 10000;
constexpr int RADIX_BUCKETS = 4096;              // 12 bits of the cell key a pass
constexpr int KEY_SHIFT = 32;                    // sort entries: key << 32 | point index
constexpr int32_t ROWS_PER_TICK = 256;           // rows of cells done in parallel between two ticks

// The cell number floor(v) whole; false (and 0) when it has no 64-bit value.
bool WholeCellNumber(double v, int64_t* number)
{
    const double f = std::floor(v);
    const bool whole = f > -CELL_NUMBER_LIMIT && f < CELL_NUMBER_LIMIT;
    *number = whole ? static_cast<int64_t>(f) : 0;
    return whole;
}

int32_t CellNumber(double v)
{
    int64_t f = 0;
    WholeCellNumber(v, &f);
    return static_cast<int32_t>(f & DUP_GRID_MASK);
}

bool WithinBox(const stCellXyz& a, const stCellXyz& b, double h)
{
    return std::fabs(a.x - b.x) <= h && std::fabs(a.y - b.y) <= h;
}

// Whether candidate replaces keeper: by height, and at one height the smaller
// X, then Y, so that a cell keeps the same point whatever order its points
// came in (one mark of two merged surveys).
bool Replaces(int kind, const stCellXyz& candidate, const stCellXyz& keeper)
{
    if (candidate.z != keeper.z) return kind == DUP_KEEP_HIGHEST ? candidate.z > keeper.z : candidate.z < keeper.z;
    return candidate.x != keeper.x ? candidate.x < keeper.x : candidate.y < keeper.y;
}

// The grouping of one cell's run [b, e) of sorted positions (see
// GroupCellPoints): at(p) gives the coordinates at position p; apart(p, q) is
// true only for positions that cannot lie within twoD of each other (a cheap
// test that spares reading the coordinates).
template <class At, class Apart>
int32_t GroupRun(uint8_t* st, int32_t b, int32_t e, double twoD, int kind, At at, Apart apart)
{
    int32_t groups = 0;
    for (;;) {
        int32_t keeper = -1;
        bool more = false;
        for (int32_t p = b; p < e; ++p) {
            if (st[p] != DUP_OPEN) continue;
            if (keeper < 0) {
                keeper = p;
                st[p] = DUP_REMOVED;
            } else if (!apart(p, keeper) && WithinBox(at(p), at(keeper), twoD)) {
                st[p] = DUP_REMOVED;
                if (Replaces(kind, at(p), at(keeper))) keeper = p;
            } else {
                more = true;
            }
        }
        if (keeper < 0) return groups;
        st[keeper] = DUP_SEED;
        ++groups;
        if (!more) return groups;
    }
}

// Whether two representatives are close enough for the one met first to
// remove the other: closer than d - 1e-6 in X and in Y.
bool TooClose(const stCellXyz& a, const stCellXyz& b, double d)
{
    return d - std::fabs(a.x - b.x) > DUP_NEIGHBOUR_MARGIN && d - std::fabs(a.y - b.y) > DUP_NEIGHBOUR_MARGIN;
}

// One stable pass of a radix sort of m entries by the 12 bits from shift on:
// each thread counts its share of src, the shares are laid out bucket by
// bucket in thread order, and each thread moves its share into dst.
void RadixPass(const uint64_t* src, uint64_t* dst, int64_t m, int shift)
{
    const int most = omp_get_max_threads();
    std::vector<int64_t> offsets(static_cast<size_t>(most) * RADIX_BUCKETS, 0);
#pragma omp parallel num_threads(most)
    {
        const int t = omp_get_thread_num(), threads = omp_get_num_threads();
        const int64_t lo = m * t / threads, hi = m * (t + 1) / threads;
        int64_t* mine = offsets.data() + static_cast<size_t>(t) * RADIX_BUCKETS;
        for (int64_t i = lo; i < hi; ++i) ++mine[(src[i] >> shift) & (RADIX_BUCKETS - 1)];
#pragma omp barrier
#pragma omp single
        {
            int64_t sum = 0;
            for (int b = 0; b < RADIX_BUCKETS; ++b)
                for (int u = 0; u < threads; ++u) {
                    int64_t& slot = offsets[static_cast<size_t>(u) * RADIX_BUCKETS + static_cast<size_t>(b)];
                    const int64_t here = slot;
                    slot = sum;
                    sum += here;
                }
        }
        for (int64_t i = lo; i < hi; ++i) dst[mine[(src[i] >> shift) & (RADIX_BUCKETS - 1)]++] = src[i];
    }
}

} // namespace

// ---- The grid -------------------------------------------------------------------------------

bool stDupGrid::Alloc(int32_t n)
{
    Free();
    const auto points = static_cast<uint64_t>(n) + 1;
    if (!cellEndMem.Resize(sizeof(int32_t), DUP_GRID_CELLS) || !keyMem.Resize(sizeof(int32_t), points) ||
        !stateMem.Resize(1, points) || !orderMem.Resize(sizeof(int32_t), points) ||
        !xyzMem.Resize(sizeof(stCellXyz), points) || !sortedStateMem.Resize(1, points) ||
        !pairMem.Resize(sizeof(uint64_t), points)) {
        Free();
        return false;
    }
    cellEnd = cellEndMem.Records<int32_t>();
    state = stateMem.Records<uint8_t>();
    sortedState = sortedStateMem.Records<uint8_t>();
    pairs = pairMem.Records<uint64_t>();
    count = n;
    sorted = 0;
    key = keyMem.Records<int32_t>();
    order = orderMem.Records<int32_t>();
    xyz = xyzMem.Records<stCellXyz>();
    return true;
}

bool stDupGrid::AllocSearch(int32_t n)
{
    Free();
    const auto points = static_cast<uint64_t>(n) + 1;
    if (!stateMem.Resize(1, points) || !sortedStateMem.Resize(1, points) || !pairMem.Resize(sizeof(uint64_t), points) ||
        !spareMem.Resize(sizeof(uint64_t), points)) {
        Free();
        return false;
    }
    state = stateMem.Records<uint8_t>();
    sortedState = sortedStateMem.Records<uint8_t>();
    pairs = pairMem.Records<uint64_t>();
    spare = spareMem.Records<uint64_t>();
    count = n;
    sorted = 0;
    return true;
}

void stDupGrid::Free()
{
    for (CMemVector* m : {&cellEndMem, &keyMem, &stateMem, &orderMem, &xyzMem, &sortedStateMem, &pairMem, &spareMem})
        m->Resize(m->ElementSize(), 0);
    pairs = spare = nullptr;
    cellEnd = key = order = nullptr;
    state = sortedState = nullptr;
    xyz = nullptr;
    count = sorted = 0;
}

double DupCellSize(double distance) { return distance * CELL_FACTOR; }

int32_t DupCellKey(double x, double y, double k) { return CellNumber(x * k) * DUP_GRID_SIDE + CellNumber(y * k); }

void GatherCellNeighbours(int32_t keys[9], int32_t row, int32_t column)
{
    const int32_t r = row & DUP_GRID_MASK, c = column & DUP_GRID_MASK;
    const int32_t rowsInOrder[3] = {r, (r + 1) & DUP_GRID_MASK, (r - 1) & DUP_GRID_MASK};
    const int32_t colsInOrder[3] = {c, (c + 1) & DUP_GRID_MASK, (c - 1) & DUP_GRID_MASK};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) keys[i * 3 + j] = rowsInOrder[i] * DUP_GRID_SIDE + colsInOrder[j];
}

void ComputeDupKeys(const stRndPoint* points, int32_t n, double k, stDupGrid& grid, bool rowsAlongY)
{
    int32_t* key = grid.key;
    uint8_t* state = grid.state;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        if (points[i].flag1 != 0) {
            state[i] = DUP_EXCLUDED;
            continue;
        }
        state[i] = DUP_OPEN;
        key[i] = rowsAlongY ? DupCellKey(points[i].Y, points[i].X, k) : DupCellKey(points[i].X, points[i].Y, k);
    }
}

int32_t SortOpenPoints(const stRndPoint* points, int32_t n, stDupGrid& g, GridFilterPace* pace, int barEnd)
{
    auto tick = [&](int quarter) {
        if (!pace) return false;
        pace->Tick(barEnd * quarter / 4, static_cast<int32_t>(int64_t{n} * quarter / 4), n);
        return pace->Aborted();
    };
    // The open points as key << 32 | index, in index order.
    const int most = omp_get_max_threads();
    std::vector<int32_t> before(static_cast<size_t>(most) + 1, 0);
    int32_t m = 0;
#pragma omp parallel num_threads(most)
    {
        const int t = omp_get_thread_num(), threads = omp_get_num_threads();
        const int32_t lo = 1 + static_cast<int32_t>(int64_t{n} * t / threads);
        const int32_t hi = 1 + static_cast<int32_t>(int64_t{n} * (t + 1) / threads);
        int32_t mine = 0;
        for (int32_t i = lo; i < hi; ++i) mine += g.state[i] == DUP_OPEN ? 1 : 0;
        before[static_cast<size_t>(t) + 1] = mine;
#pragma omp barrier
#pragma omp single
        {
            for (int u = 0; u < threads; ++u) before[static_cast<size_t>(u) + 1] += before[static_cast<size_t>(u)];
            m = before[static_cast<size_t>(threads)];
        }
        int32_t at = before[static_cast<size_t>(t)];
        for (int32_t i = lo; i < hi; ++i)
            if (g.state[i] == DUP_OPEN)
                g.pairs[at++] = (static_cast<uint64_t>(g.key[i]) << KEY_SHIFT) | static_cast<uint32_t>(i);
    }
    if (tick(1)) return -1;
    // Two stable passes of 12 bits of the key, through the coordinate room.
    auto* spare = reinterpret_cast<uint64_t*>(g.xyz);
    RadixPass(g.pairs, spare, m, KEY_SHIFT);
    RadixPass(spare, g.pairs, m, KEY_SHIFT + 12);
    if (tick(2)) return -1;
    // The order and the coordinates by position; the end of each cell's run,
    // row by row, each entry written once.
#pragma omp parallel for schedule(static)
    for (int32_t p = 0; p < m; ++p) {
        const auto i = static_cast<int32_t>(g.pairs[p] & 0xFFFFFFFFu);
        g.order[p] = i;
        g.xyz[p] = {points[i].X, points[i].Y, points[i].Z};
        g.sortedState[p] = DUP_OPEN;
    }
    if (tick(3)) return -1;
    const uint64_t* entries = g.pairs;
#pragma omp parallel for schedule(static)
    for (int32_t row = 0; row < DUP_GRID_SIDE; ++row) {
        const int32_t first = row * DUP_GRID_SIDE;
        auto p = static_cast<int32_t>(
            std::lower_bound(entries, entries + m, static_cast<uint64_t>(first) << KEY_SHIFT) - entries);
        for (int32_t cell = first; cell < first + DUP_GRID_SIDE; ++cell) {
            while (p < m && static_cast<int32_t>(entries[p] >> KEY_SHIFT) == cell) ++p;
            g.cellEnd[cell] = p;
        }
    }
    g.sorted = m;
    return m;
}

void StoreSortedStates(stDupGrid& g)
{
    const int32_t m = g.sorted;
#pragma omp parallel for schedule(static)
    for (int32_t p = 0; p < m; ++p) g.state[g.order[p]] = g.sortedState[p];
}

int32_t GroupCellPoints(stDupGrid& g, double twoD, int kind, GridFilterPace* pace, int barFrom, int barTo)
{
    int32_t groups = 0;
    for (int32_t block = 0; block < DUP_GRID_SIDE; block += ROWS_PER_TICK) {
        if (pace) {
            const auto done = static_cast<int32_t>(int64_t{g.count} * block / DUP_GRID_SIDE);
            pace->Tick(barFrom + block * (barTo - barFrom) / DUP_GRID_SIDE, done, g.count);
            if (pace->Aborted()) return -1;
        }
        // The cells of different rows share no point: the rows go in parallel.
#pragma omp parallel for schedule(static) reduction(+ : groups)
        for (int32_t row = block; row < block + ROWS_PER_TICK; ++row) {
            g.ForEachRunOfRow(row, [&](int32_t, int32_t b, int32_t e) {
                groups += GroupRun(
                    g.sortedState, b, e, twoD, kind, [&g](int32_t p) { return g.xyz[p]; },
                    [](int32_t, int32_t) { return false; });
            });
        }
    }
    return groups;
}

// ---- The search -------------------------------------------------------------------------------
//
// The search sorts entries of 64 bits, key << 40 | tag << 32 | point index,
// first by row (one stable pass over all of them), then each row by column in
// the cache. The tag holds four bits of the whole row number above the 12 bits
// of the key and four of the whole column number: two points of one key with
// different tags lie at least 4095 cells apart in one axis, and a point in a
// neighbour cell can be closer than d only with the tag that the whole numbers
// next to its own give. So most points of the same or of neighbour cells (which
// lie in other copies of the grid over the plane) are told apart without their
// coordinates, which are then read from the points only for the few left. The
// tags are not used when some cell number has no 64-bit value (such points
// share cell number 0); every pair is then tested by its coordinates.

namespace {

constexpr int ENTRY_KEY_SHIFT = 40;
constexpr int ENTRY_COLUMN_BITS = 12;
constexpr int TAG_HALF_BITS = 4;                 // tag: high row bits << 4 | high column bits
constexpr uint32_t TAG_HALF_MASK = (1u << TAG_HALF_BITS) - 1;
constexpr int32_t ROWS_PER_STEP = 1024;          // rows done in parallel between two progress steps
constexpr int32_t ROWS_PER_TURN = 16;            // rows a thread takes at a time
constexpr int SHARES_PER_THREAD = 8;             // shares of the points a thread takes in turn
constexpr uint8_t DUP_BEATEN = 3;                // removed by a better close representative (stage 3)

int32_t EntryRow(uint64_t e) { return static_cast<int32_t>(e >> (ENTRY_KEY_SHIFT + ENTRY_COLUMN_BITS)); }
int32_t EntryColumn(uint64_t e) { return static_cast<int32_t>(e >> ENTRY_KEY_SHIFT) & DUP_GRID_MASK; }
int32_t EntryKey(uint64_t e) { return static_cast<int32_t>(e >> ENTRY_KEY_SHIFT); }
uint32_t EntryTag(uint64_t e) { return static_cast<uint32_t>(e >> 32) & 0xFFu; }
int32_t EntryIndex(uint64_t e) { return static_cast<int32_t>(e & 0xFFFFFFFFu); }

// The tag a point in the cell (row + dr, column + dc) must have to be a real
// neighbour of a point with tag of cell (row, column): the high bits carry
// when the step crosses the edge of the grid.
uint32_t NeighbourTag(uint32_t tag, int32_t row, int32_t column, int dr, int dc)
{
    const int rowCarry = (row == DUP_GRID_MASK && dr > 0) ? 1 : (row == 0 && dr < 0 ? -1 : 0);
    const int columnCarry = (column == DUP_GRID_MASK && dc > 0) ? 1 : (column == 0 && dc < 0 ? -1 : 0);
    const uint32_t high = ((tag >> TAG_HALF_BITS) + static_cast<uint32_t>(rowCarry)) & TAG_HALF_MASK;
    const uint32_t low = ((tag & TAG_HALF_MASK) + static_cast<uint32_t>(columnCarry)) & TAG_HALF_MASK;
    return high << TAG_HALF_BITS | low;
}

stCellXyz PointXyz(const stRndPoint& p) { return {p.X, p.Y, p.Z}; }

// The order in which stage 3 decides points, best first: the lowest for kind 2,
// the highest for kind 1, points without a height last, ties by sorted position.
struct stBestFirst {
    int32_t p;
    bool noHeight;
    double rank;

    stBestFirst(int32_t position, double z, int kind)
        : p(position), noHeight(std::isnan(z)), rank(kind == DUP_KEEP_HIGHEST ? -z : z)
    {
    }
    bool operator<(const stBestFirst& b) const
    {
        if (noHeight != b.noHeight) return b.noHeight;
        if (!noHeight && rank != b.rank) return rank < b.rank;
        return p < b.p;
    }
};

// The columns column - 1 to column + 1, the grid wrapping at its edge, as runs
// of columns in order: span(c0, c1) (0 <= c0 <= c1 <= 4095) for each run until
// one gives true; whether one did.
template <class Span>
bool AnyInColumnsAround(int32_t column, Span span)
{
    if (column > 0 && column < DUP_GRID_MASK) return span(column - 1, column + 1);
    if (column == 0) return span(0, 1) || span(DUP_GRID_MASK, DUP_GRID_MASK);
    return span(DUP_GRID_MASK - 1, DUP_GRID_MASK) || span(0, 0);
}

// The work of the search on the sorted entries g.pairs[0, m): rowStart[r] is
// where row r begins (rowStart[4096] = m).
struct stSearchRows {
    const stRndPoint* points;
    stDupGrid& g;
    std::vector<int32_t> rowStart;
    bool useTags;

    stCellXyz At(int32_t p) const { return PointXyz(points[EntryIndex(g.pairs[p])]); }
    int32_t RowBegin(int32_t row) const { return rowStart[static_cast<size_t>(row)]; }
    int32_t RowEnd(int32_t row) const { return rowStart[static_cast<size_t>(row) + 1]; }
};

// Step 1: the entries of the open points (states of all points set), counted
// by row per share of the points, then moved stably by row into g.spare. Returns the
// number of entries; rowStart and useTags are set.
int32_t SortEntriesByRow(stSearchRows& s, int32_t n, double k, int most)
{
    stDupGrid& g = s.g;
    const stRndPoint* points = s.points;
    // More shares than threads, taken in turn, so that a thread held up by the
    // system holds up little.
    const int shares = most > 1 ? most * SHARES_PER_THREAD : 1;
    std::vector<int32_t> slots(static_cast<size_t>(shares) * DUP_GRID_SIDE, 0), counts(static_cast<size_t>(shares), 0);
    s.rowStart.assign(DUP_GRID_SIDE + 1, 0);
    auto lowOf = [n, shares](int u) { return 1 + static_cast<int32_t>(int64_t{n} * u / shares); };
    bool odd = false;
#pragma omp parallel num_threads(most) reduction(|| : odd)
    {
#pragma omp for schedule(dynamic, 1)
        for (int u = 0; u < shares; ++u) {
            int32_t* mine = slots.data() + static_cast<size_t>(u) * DUP_GRID_SIDE;
            uint64_t* out = g.pairs + (lowOf(u) - 1);
            int32_t count = 0;
            for (int32_t i = lowOf(u), hi = lowOf(u + 1); i < hi; ++i) {
                if (points[i].flag1 != 0) {
                    g.state[i] = DUP_EXCLUDED;
                    continue;
                }
                g.state[i] = DUP_OPEN;
                int64_t row = 0, column = 0;
                if (!WholeCellNumber(points[i].X * k, &row) | !WholeCellNumber(points[i].Y * k, &column)) odd = true;
                const auto key =
                    static_cast<uint64_t>((row & DUP_GRID_MASK) * DUP_GRID_SIDE + (column & DUP_GRID_MASK));
                const auto tag = static_cast<uint64_t>((row >> ENTRY_COLUMN_BITS) & TAG_HALF_MASK) << TAG_HALF_BITS |
                                 static_cast<uint64_t>((column >> ENTRY_COLUMN_BITS) & TAG_HALF_MASK);
                out[count++] = key << ENTRY_KEY_SHIFT | tag << 32 | static_cast<uint32_t>(i);
                ++mine[key >> ENTRY_COLUMN_BITS];
            }
            counts[static_cast<size_t>(u)] = count;
        }
#pragma omp single
        {
            int32_t sum = 0;
            for (int32_t r = 0; r < DUP_GRID_SIDE; ++r) {
                s.rowStart[static_cast<size_t>(r)] = sum;
                for (int u = 0; u < shares; ++u) {
                    int32_t& slot = slots[static_cast<size_t>(u) * DUP_GRID_SIDE + static_cast<size_t>(r)];
                    const int32_t here = slot;
                    slot = sum;
                    sum += here;
                }
            }
            s.rowStart[DUP_GRID_SIDE] = sum;
        }
#pragma omp for schedule(dynamic, 1)
        for (int u = 0; u < shares; ++u) {
            int32_t* mine = slots.data() + static_cast<size_t>(u) * DUP_GRID_SIDE;
            const uint64_t* out = g.pairs + (lowOf(u) - 1);
            for (int32_t j = 0; j < counts[static_cast<size_t>(u)]; ++j) g.spare[mine[EntryRow(out[j])]++] = out[j];
        }
    }
    s.useTags = !odd;
    return s.rowStart[DUP_GRID_SIDE];
}

// Step 2 for one row: its entries from g.spare into g.pairs sorted by column
// (stably: index order inside a cell), then the grouping of each cell (see
// GroupCellPoints). starts is room for 4097 counters. Returns the groups.
int32_t SortAndGroupRow(const stSearchRows& s, int32_t row, double twoD, int kind, int32_t* starts)
{
    stDupGrid& g = s.g;
    const int32_t b = s.rowStart[static_cast<size_t>(row)], e = s.rowStart[static_cast<size_t>(row) + 1];
    if (b == e) return 0;
    std::fill(starts, starts + DUP_GRID_SIDE + 1, 0);
    for (int32_t p = b; p < e; ++p) ++starts[EntryColumn(g.spare[p]) + 1];
    for (int32_t c = 0, at = b; c <= DUP_GRID_SIDE; ++c) {
        at += starts[c];
        starts[c] = at;
    }
    for (int32_t p = b; p < e; ++p) g.pairs[starts[EntryColumn(g.spare[p])]++] = g.spare[p];

    auto at = [&s](int32_t p) { return s.At(p); };
    auto apart = [&s](int32_t p, int32_t q) { return s.useTags && EntryTag(s.g.pairs[p]) != EntryTag(s.g.pairs[q]); };
    int32_t groups = 0;
    for (int32_t p = b; p < e;) {
        const int32_t key = EntryKey(g.pairs[p]);
        int32_t q = p + 1;
        while (q < e && EntryKey(g.pairs[q]) == key) ++q;
        if (q == p + 1) {
            g.sortedState[p] = DUP_SEED;
            ++groups;
        } else {
            std::fill(g.sortedState + p, g.sortedState + q, DUP_OPEN);
            groups += GroupRun(g.sortedState, p, q, twoD, kind, at, apart);
        }
        p = q;
    }
    return groups;
}

// The representatives of one row as a set of column << 8 | tag (one bit
// each in 2^20), so that most neighbour cells are known to hold no real
// neighbour without looking at them.
class CRowSignatures {
public:
    CRowSignatures() : m_Bits(size_t{1} << (ENTRY_COLUMN_BITS + 8 - 6), 0) {}
    void Fill(const stSearchRows& s, int32_t row)
    {
        m_Row = row;
        for (int32_t p = s.RowBegin(row); p < s.RowEnd(row); ++p)
            if (s.g.sortedState[p] == DUP_SEED) {
                const uint32_t sig = Signature(s.g.pairs[p]);
                m_Bits[sig >> 6] |= uint64_t{1} << (sig & 63);
            }
    }
    void Clear(const stSearchRows& s)
    {
        if (m_Row < 0) return;
        for (int32_t p = s.RowBegin(m_Row); p < s.RowEnd(m_Row); ++p) m_Bits[Signature(s.g.pairs[p]) >> 6] = 0;
        m_Row = -1;
    }
    int32_t Row() const { return m_Row; }
    bool Has(int32_t column, uint32_t tag) const
    {
        const uint32_t sig = static_cast<uint32_t>(column & DUP_GRID_MASK) << 8 | tag;
        return (m_Bits[sig >> 6] >> (sig & 63)) & 1u;
    }
    static uint32_t Signature(uint64_t e) { return static_cast<uint32_t>(e >> 32) & 0xFFFFFu; }

private:
    std::vector<uint64_t> m_Bits;
    int32_t m_Row = -1;
};

// Step 3a for one row: the pairs of representatives closer than d - 1e-6 in
// X and Y between a cell of row and its neighbour to the right or one of the
// three below (each pair of neighbour cells is met once), as positions
// p << 32 | q added to found. here and below hold the signatures of row and
// of the row after it.
void FindClosePairs(const stSearchRows& s, int32_t row, const CRowSignatures& here, const CRowSignatures& below,
                    double d, std::vector<uint64_t>& found)
{
    const stDupGrid& g = s.g;
    // The representatives of cell (r, column & 4095) with tag, or with any tag
    // when the tags are not used, close to p.
    auto test = [&](int32_t p, int32_t r, int32_t column, uint32_t tag) {
        const int32_t cell = column & DUP_GRID_MASK;
        const uint64_t* first = g.pairs + s.RowBegin(r);
        const uint64_t* last = g.pairs + s.RowEnd(r);
        const uint64_t* q =
            std::lower_bound(first, last, static_cast<uint64_t>(r * DUP_GRID_SIDE + cell) << ENTRY_KEY_SHIFT);
        for (; q < last && EntryColumn(*q) == cell; ++q) {
            const auto at = static_cast<int32_t>(q - g.pairs);
            if (g.sortedState[at] != DUP_SEED || (s.useTags && EntryTag(*q) != tag)) continue;
            if (TooClose(s.At(p), s.At(at), d))
                found.push_back(static_cast<uint64_t>(p) << 32 | static_cast<uint32_t>(at));
        }
    };
    const int32_t next = (row + 1) & DUP_GRID_MASK;
    for (int32_t p = s.RowBegin(row); p < s.RowEnd(row); ++p) {
        if (g.sortedState[p] != DUP_SEED) continue;
        const uint32_t tag = EntryTag(g.pairs[p]);
        const int32_t column = EntryColumn(g.pairs[p]);
        const uint32_t right = NeighbourTag(tag, row, column, 0, 1);
        if (!s.useTags || here.Has(column + 1, right)) test(p, row, column + 1, right);
        for (int dc = -1; dc <= 1; ++dc) {
            const uint32_t want = NeighbourTag(tag, row, column, 1, dc);
            if (!s.useTags || below.Has(column + dc, want)) test(p, next, column + dc, want);
        }
    }
}

// The sorted positions of the run of position p's key (the points of one key
// lie together inside their row).
std::pair<int32_t, int32_t> RunAround(const stSearchRows& s, int32_t p)
{
    const int32_t key = EntryKey(s.g.pairs[p]), row = EntryRow(s.g.pairs[p]);
    const int32_t first = s.RowBegin(row), last = s.RowEnd(row);
    int32_t b = p, e = p + 1;
    while (b > first && EntryKey(s.g.pairs[b - 1]) == key) --b;
    while (e < last && EntryKey(s.g.pairs[e]) == key) ++e;
    return {b, e};
}

// Whether a point kept so far (a representative still standing or kept) lies
// within d of position p in X and in Y, in p's cell (its run [b, e), looked at
// first) or the eight around it. The cells of one row lie together in column
// order, so the neighbours beside p's cell are read next to its run and the
// three of a row above or below by one search.
bool CoveredByKept(const stSearchRows& s, int32_t p, int32_t b, int32_t e, double d)
{
    const stCellXyz at = s.At(p);
    auto keptNear = [&](int32_t q) {
        const uint8_t st = s.g.sortedState[q];
        return (st == DUP_SEED || st == DUP_KEPT) && WithinBox(at, s.At(q), d);
    };
    for (int32_t q = b; q < e; ++q)
        if (keptNear(q)) return true;
    const int32_t row = EntryRow(s.g.pairs[p]), column = EntryColumn(s.g.pairs[p]);
    // The cells of row r from column c0 to c1 (0 <= c0 <= c1 <= 4095).
    auto span = [&](int32_t r, int32_t c0, int32_t c1) {
        const uint64_t* first = s.g.pairs + s.RowBegin(r);
        const uint64_t* last = s.g.pairs + s.RowEnd(r);
        const auto key = static_cast<uint64_t>(r * DUP_GRID_SIDE + c0);
        for (const uint64_t* q = std::lower_bound(first, last, key << ENTRY_KEY_SHIFT);
             q < last && EntryColumn(*q) <= c1; ++q)
            if (keptNear(static_cast<int32_t>(q - s.g.pairs))) return true;
        return false;
    };
    const bool inside = column > 0 && column < DUP_GRID_MASK;
    if (inside) {
        for (int32_t q = b - 1; q >= s.RowBegin(row) && EntryColumn(s.g.pairs[q]) == column - 1; --q)
            if (keptNear(q)) return true;
        for (int32_t q = e; q < s.RowEnd(row) && EntryColumn(s.g.pairs[q]) == column + 1; ++q)
            if (keptNear(q)) return true;
    }
    for (int dr = -1; dr <= 1; ++dr) {
        if (inside && dr == 0) continue;   // read beside the run above
        const int32_t r = (row + dr) & DUP_GRID_MASK;
        if (AnyInColumnsAround(column, [&](int32_t c0, int32_t c1) { return span(r, c0, c1); })) return true;
    }
    return false;
}

// Step 3c. A representative removed by a close better one took the points of
// its cell's group with it, and those may lie farther than d from every point
// kept (a chain a-b-c with a kept and b removed leaves c without a duplicate).
// Such points of the cells of the beaten representatives (marked
// DUP_BEATEN, all others of those cells DUP_REMOVED) are decided best first
// as in stage 3: one with no kept point within d in X and Y is kept, and so
// covers those decided after it. beaten[i] was removed by the kept beater[i]:
// it lies within d of it, so it is never such a point, and a cell holding
// nothing else needs no look; the beater, the likeliest to cover its
// cell-mates, is asked first. The points to decide are found in parallel,
// each cell once (by its first beaten representative); their order is fixed
// by the sort, so the result is the same on any number of threads. No point
// kept before covers them, so each is then weighed only against those of
// them kept before it.
void KeepUncoveredPoints(const stSearchRows& s, const std::vector<int32_t>& beaten,
                         const std::vector<int32_t>& beater, int kind, double d, int most)
{
    if (beaten.empty()) return;
    struct Orphan {
        stBestFirst order;
        stCellXyz at;
        int32_t key;
    };
    std::vector<std::vector<Orphan>> found(static_cast<size_t>(most));
    const auto count = static_cast<int64_t>(beaten.size());
#pragma omp parallel for num_threads(most) schedule(dynamic, 1024)
    for (int64_t i = 0; i < count; ++i) {
        const int32_t q = beaten[static_cast<size_t>(i)];
        const auto [b, e] = RunAround(s, q);
        if (e - b == 1) continue;
        const uint8_t* st = s.g.sortedState;
        if (std::find(st + b, st + q, DUP_BEATEN) != st + q) continue;   // an earlier one sees to the cell
        const stCellXyz keeper = s.At(beater[static_cast<size_t>(i)]);
        std::vector<Orphan>& mine = found[static_cast<size_t>(omp_get_thread_num())];
        for (int32_t p = b; p < e; ++p) {
            if (st[p] != DUP_REMOVED) continue;
            const stCellXyz at = s.At(p);
            if (WithinBox(at, keeper, d) || CoveredByKept(s, p, b, e, d)) continue;
            mine.push_back({stBestFirst(p, at.z, kind), at, EntryKey(s.g.pairs[p])});
        }
    }
    std::vector<Orphan> orphans;
    for (const std::vector<Orphan>& f : found) orphans.insert(orphans.end(), f.begin(), f.end());
    if (orphans.empty()) return;
    std::sort(orphans.begin(), orphans.end(), [](const Orphan& a, const Orphan& b) { return a.order < b.order; });
    // The orphans as cell key << 32 | place in that order, sorted.
    std::vector<uint64_t> byCell(orphans.size());
    for (size_t i = 0; i < orphans.size(); ++i)
        byCell[i] = static_cast<uint64_t>(orphans[i].key) << 32 | static_cast<uint32_t>(i);
    std::sort(byCell.begin(), byCell.end());
    std::vector<uint8_t> kept(orphans.size(), 0);
    // Whether an orphan kept so far in the cells of row r from column c0 to c1
    // (0 <= c0 <= c1 <= 4095) lies within d of orphan i.
    auto keptIn = [&](size_t i, int32_t r, int32_t c0, int32_t c1) {
        const auto from = static_cast<uint64_t>(r * DUP_GRID_SIDE + c0), to = static_cast<uint64_t>(r * DUP_GRID_SIDE + c1);
        for (auto it = std::lower_bound(byCell.begin(), byCell.end(), from << 32); it != byCell.end() && *it >> 32 <= to;
             ++it) {
            const auto j = static_cast<size_t>(*it & 0xFFFFFFFFu);
            if (kept[j] && WithinBox(orphans[i].at, orphans[j].at, d)) return true;
        }
        return false;
    };
    for (size_t i = 0; i < orphans.size(); ++i) {
        const int32_t row = orphans[i].key / DUP_GRID_SIDE, column = orphans[i].key % DUP_GRID_SIDE;
        bool covered = false;
        for (int dr = -1; dr <= 1 && !covered; ++dr) {
            const int32_t r = (row + dr) & DUP_GRID_MASK;
            covered = AnyInColumnsAround(column, [&](int32_t c0, int32_t c1) { return keptIn(i, r, c0, c1); });
        }
        if (covered) continue;
        kept[i] = 1;
        s.g.sortedState[orphans[i].order.p] = DUP_KEPT;
    }
}

} // namespace

stDupSearch SearchDuplicatePoints(const stRndPoint* points, int32_t n, int kind, double d, stDupGrid& grid,
                                  GridFilterPace* pace)
{
    stDupSearch r;
    auto stopped = [&](int barPos, int32_t done, int32_t total) {
        if (!pace) return false;
        pace->Tick(barPos, done, total);
        return r.aborted = pace->Aborted();
    };
    stSearchRows s{points, grid, {}, true};
    const int most = n >= grid.searchThreadsFrom ? omp_get_max_threads() : 1;
    const int32_t m = SortEntriesByRow(s, n, 1.0 / DupCellSize(d), most);
    grid.sorted = m;
    if (stopped(BAR_CHAIN_END / 2, n / 2, n)) return r;

    // Stage 2, rows in parallel (the rows share no point), and with it the
    // first step of stage 3 on the rows done: the close pairs of
    // representatives. Row 4095 meets row 0 at the end.
    if (pace) pace->SetTitle(LoadStringOrEmpty(IDS_CHECKING));
    std::vector<int32_t> rowGroups(DUP_GRID_SIDE, 0);
    std::vector<std::vector<uint64_t>> found(static_cast<size_t>(most));
    auto findRow = [&](int32_t row, CRowSignatures& here, CRowSignatures& below, std::vector<uint64_t>& mine) {
        if (below.Row() == row) {
            std::swap(here, below);
        } else {
            here.Clear(s);
            here.Fill(s, row);
        }
        below.Clear(s);
        below.Fill(s, (row + 1) & DUP_GRID_MASK);
        FindClosePairs(s, row, here, below, d, mine);
    };
    for (int32_t block = 0; block < DUP_GRID_SIDE; block += ROWS_PER_STEP) {
        const auto done = static_cast<int32_t>(int64_t{n} * block / DUP_GRID_SIDE);
        if (stopped(BAR_CHAIN_END + block * (BAR_CELLS_END - BAR_CHAIN_END) / DUP_GRID_SIDE, done, n)) return r;
#pragma omp parallel num_threads(most)
        {
            std::vector<int32_t> starts(DUP_GRID_SIDE + 1);
#pragma omp for schedule(dynamic, ROWS_PER_TURN)
            for (int32_t row = block; row < block + ROWS_PER_STEP; ++row)
                rowGroups[static_cast<size_t>(row)] = SortAndGroupRow(s, row, 2.0 * d, kind, starts.data());
            CRowSignatures here, below;
            std::vector<uint64_t>& mine = found[static_cast<size_t>(omp_get_thread_num())];
#pragma omp for schedule(dynamic, ROWS_PER_TURN)
            for (int32_t row = std::max(block - 1, 0); row < block + ROWS_PER_STEP - 1; ++row)
                findRow(row, here, below, mine);
            here.Clear(s);
            below.Clear(s);
        }
    }
    {
        CRowSignatures here, below;
        findRow(DUP_GRID_MASK, here, below, found[0]);
    }
    for (int32_t g : rowGroups) r.groups += g;

    // Stage 3. Representatives of one cell are never close to each other
    // (cells that share a key lie 4096 cells apart), so a representative with
    // no close one in the cells around is simply kept; the others are decided
    // best first (the lowest for kind 2, the highest for kind 1, ties in raster
    // order), each one still standing keeping itself and removing its close
    // ones: of two close representatives the one the kind asks for stays.
    if (pace) {
        pace->SetTitle(TITLE_NEIGHBOURS);
        g_ProgressTotalCount = r.groups;
    }
    // Every close pair both ways, by the position met first.
    std::vector<uint64_t> close;
    size_t pairs = 0;
    for (const std::vector<uint64_t>& f : found) pairs += f.size();
    close.reserve(2 * pairs);
    for (const std::vector<uint64_t>& f : found)
        for (uint64_t pq : f) {
            close.push_back(pq);
            close.push_back(pq << 32 | pq >> 32);
        }
    std::sort(close.begin(), close.end());
    // The representatives with close ones, where their pairs begin, best first.
    struct Head {
        stBestFirst order;
        size_t first;
    };
    std::vector<Head> heads;
    for (size_t i = 0; i < close.size(); ++i)
        if (i == 0 || close[i] >> 32 != close[i - 1] >> 32) {
            const auto p = static_cast<int32_t>(close[i] >> 32);
            heads.push_back({stBestFirst(p, s.At(p).z, kind), i});
        }
    std::sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) { return a.order < b.order; });
    // As many progress steps as rows, each taking its share of the heads.
    std::vector<int32_t> beaten, beater;   // representatives a better close one removed, and that one
    int32_t handled = 0;
    size_t h = 0;
    for (int32_t row = 0; row < DUP_GRID_SIDE && !r.aborted; ++row) {
        const int bar = r.groups > 0 ? static_cast<int>(int64_t{handled} * (BAR_END - BAR_CELLS_END) / r.groups) : 0;
        if (stopped(BAR_CELLS_END + bar, handled, r.groups)) break;
        for (const size_t end = heads.size() * static_cast<size_t>(row + 1) / DUP_GRID_SIDE; h < end; ++h) {
            const int32_t p = heads[h].order.p;
            if (grid.sortedState[p] != DUP_SEED) continue;
            grid.sortedState[p] = DUP_KEPT;
            for (size_t i = heads[h].first; i < close.size() && static_cast<int32_t>(close[i] >> 32) == p; ++i) {
                const auto q = static_cast<int32_t>(close[i] & 0xFFFFFFFFu);
                if (grid.sortedState[q] == DUP_SEED) {
                    grid.sortedState[q] = DUP_BEATEN;
                    beaten.push_back(q);
                    beater.push_back(p);
                }
            }
        }
        handled += rowGroups[static_cast<size_t>(row)];
    }
    if (pace) g_ProgressTotalCount = 0;
    if (r.aborted) return r;
    KeepUncoveredPoints(s, beaten, beater, kind, d, most);

    // The states back to the points: the representatives left are kept.
    int32_t removed = 0;
#pragma omp parallel for num_threads(most) schedule(dynamic, 65536) reduction(+ : removed)
    for (int32_t p = 0; p < m; ++p) {
        uint8_t st = grid.sortedState[p];
        if (st == DUP_SEED) st = DUP_KEPT;
        if (st == DUP_BEATEN) st = DUP_REMOVED;
        grid.state[EntryIndex(grid.pairs[p])] = st;
        removed += st == DUP_REMOVED ? 1 : 0;
    }
    r.removed = removed;
    return r;
}
