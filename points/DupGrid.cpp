#include "points/DupGrid.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "frame/MainFrm.h"
#include "points/FilterResults.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
#include <bit>
#include <omp.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

HWND g_FilterProgressHwnd = nullptr;

namespace {

// A hair below 1: the cell is that much smaller than the judgement distance.
constexpr double CELL_FACTOR = std::bit_cast<double>(uint64_t{0x3FEFFFFFFFFFFF24});
constexpr double CELL_NUMBER_LIMIT = 9.0e18;     // floor values beyond this have no 64-bit cell number

constexpr UINT IDS_NO_MEMORY = 5386;             // "メモリ不足で実行できません。"
constexpr UINT IDS_SORTING = 5404;               // "ランダム点ソート中"
constexpr UINT IDS_CHECKING = 5611;              // "重複点チェック中"
constexpr UINT IDS_NONE_FOUND = 5612;            // "重複点はありませんでした。\n全点数 [%5ld]"
constexpr const char* TITLE_NEIGHBOURS = "判定距離を保証";
constexpr const char* TEXT_STOPPED = "処理を中断しました";
constexpr const char* TEXT_DELETE = "重複点を削除します。\n\n";
constexpr int32_t PROGRESS_KIND_POINTS = 2;

// Progress bar positions of the three stages (of 10,000).
constexpr int BAR_CHAIN_END = 1000;
constexpr int BAR_CELLS_END = 6000;
constexpr int BAR_END = 10000;
constexpr int RADIX_BUCKETS = 4096;              // 12 bits of the cell key a pass
constexpr int KEY_SHIFT = 32;                    // sort entries: key << 32 | point index
constexpr int32_t ROWS_PER_TICK = 64;            // rows of cells done in parallel between two ticks

int32_t CellNumber(double v)
{
    const double f = std::floor(v);
    if (!(f > -CELL_NUMBER_LIMIT && f < CELL_NUMBER_LIMIT)) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(f) & DUP_GRID_MASK);
}

bool WithinBox(const stCellXyz& a, const stCellXyz& b, double h)
{
    return std::fabs(a.x - b.x) <= h && std::fabs(a.y - b.y) <= h;
}

// Whether candidate replaces keeper by height.
bool Replaces(int kind, const stCellXyz& candidate, const stCellXyz& keeper)
{
    return kind == DUP_KEEP_HIGHEST ? candidate.z > keeper.z : candidate.z < keeper.z;
}

void SetProgressTitle(const char* title)
{
    if (g_FilterProgressHwnd && IsWindow(g_FilterProgressHwnd)) SetWindowText(g_FilterProgressHwnd, title);
}

void RepaintProgressWindow()
{
    if (!g_FilterProgressHwnd || !IsWindow(g_FilterProgressHwnd)) return;
    InvalidateRect(g_FilterProgressHwnd, nullptr, FALSE);
    UpdateWindow(g_FilterProgressHwnd);
}

void EnableMainFrame(BOOL enable)
{
    if (g_MainFrame && IsWindow(g_MainFrame->GetSafeHwnd())) g_MainFrame->EnableWindow(enable);
}

// The grouping of one cell's run [b, e) of the sorted points (see GroupCellPoints).
int32_t GroupRun(stDupGrid& g, int32_t b, int32_t e, double twoD, int kind)
{
    uint8_t* st = g.sortedState;
    const stCellXyz* xyz = g.xyz;
    int32_t groups = 0;
    for (;;) {
        int32_t keeper = -1;
        bool more = false;
        for (int32_t p = b; p < e; ++p) {
            if (st[p] != DUP_OPEN) continue;
            if (keeper < 0) {
                keeper = p;
                st[p] = DUP_REMOVED;
            } else if (WithinBox(xyz[p], xyz[keeper], twoD)) {
                st[p] = DUP_REMOVED;
                if (Replaces(kind, xyz[p], xyz[keeper])) keeper = p;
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

// Whether the representative at p has one too close to it in the eight cells
// around its cell (row, column).
bool HasCloseNeighbour(const stDupGrid& g, int32_t p, int32_t row, int32_t column, double d)
{
    int32_t keys[9];
    GatherCellNeighbours(keys, row, column);
    for (int j = 1; j < 9; ++j)
        for (int32_t q = g.RunBegin(keys[j]), qe = g.RunEnd(keys[j]); q < qe; ++q)
            if (g.sortedState[q] == DUP_SEED && TooClose(g.xyz[p], g.xyz[q], d)) return true;
    return false;
}

// Stage 3 for a representative that has close ones around: kept, it removes
// those still standing.
void KeepAndRemoveClose(stDupGrid& g, int32_t p, int32_t row, int32_t column, double d)
{
    g.sortedState[p] = DUP_KEPT;
    int32_t keys[9];
    GatherCellNeighbours(keys, row, column);
    for (int j = 1; j < 9; ++j)
        for (int32_t q = g.RunBegin(keys[j]), qe = g.RunEnd(keys[j]); q < qe; ++q)
            if (g.sortedState[q] == DUP_SEED && TooClose(g.xyz[p], g.xyz[q], d)) g.sortedState[q] = DUP_REMOVED;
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
    key = keyMem.Records<int32_t>();
    state = stateMem.Records<uint8_t>();
    order = orderMem.Records<int32_t>();
    xyz = xyzMem.Records<stCellXyz>();
    sortedState = sortedStateMem.Records<uint8_t>();
    pairs = pairMem.Records<uint64_t>();
    count = n;
    sorted = 0;
    return true;
}

void stDupGrid::Free()
{
    for (CMemVector* m : {&cellEndMem, &keyMem, &stateMem, &orderMem, &xyzMem, &sortedStateMem, &pairMem})
        m->Resize(m->ElementSize(), 0);
    pairs = nullptr;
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

int32_t SortOpenPoints(const stRndPoint* points, int32_t n, stDupGrid& g, CGridFilterPace* pace, int barEnd)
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
    // The order, the coordinates, and the end of each cell's run.
    std::fill(g.cellEnd, g.cellEnd + DUP_GRID_CELLS, 0);
#pragma omp parallel for schedule(static)
    for (int32_t p = 0; p < m; ++p) {
        const uint64_t entry = g.pairs[p];
        const auto cell = static_cast<int32_t>(entry >> KEY_SHIFT);
        if (p + 1 == m || static_cast<int32_t>(g.pairs[p + 1] >> KEY_SHIFT) != cell) g.cellEnd[cell] = p + 1;
    }
#pragma omp parallel for schedule(static)
    for (int32_t p = 0; p < m; ++p) {
        const auto i = static_cast<int32_t>(g.pairs[p] & 0xFFFFFFFFu);
        g.order[p] = i;
        g.xyz[p] = {points[i].X, points[i].Y, points[i].Z};
        g.sortedState[p] = DUP_OPEN;
    }
    if (tick(3)) return -1;
    for (int64_t c = 0, end = 0; c < DUP_GRID_CELLS; ++c) {
        if (g.cellEnd[c] == 0) g.cellEnd[c] = static_cast<int32_t>(end);
        else end = g.cellEnd[c];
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

int32_t GroupCellPoints(stDupGrid& g, double twoD, int kind, CGridFilterPace* pace, int barFrom, int barTo)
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
            g.ForEachRunOfRow(row, [&](int32_t, int32_t b, int32_t e) { groups += GroupRun(g, b, e, twoD, kind); });
        }
    }
    return groups;
}

// ---- Progress ---------------------------------------------------------------------------------

CGridFilterPace::CGridFilterPace(CProgressBar* bar, HWND progressWindow, HWND owner)
    : m_Pace(bar, progressWindow), m_Window(progressWindow), m_Owner(owner)
{
}

void CGridFilterPace::Tick(int barPos, int32_t done, int32_t total)
{
    g_ProgressDoneCount = done;
    if (!m_Pace.Tick(static_cast<uint64_t>(barPos))) return;
    if (m_Pace.AbortKey('Q') || m_Pace.QuitSeen()) m_Aborted = true;
    EnableMainFrame(FALSE);
    if (m_Window && IsWindow(m_Window)) return;
    if (m_Owner && m_Owner != reinterpret_cast<HWND>(-1) && IsWindow(m_Owner)) {
        CString title = FormatCountWithSeparators("%ld", done) + "/" + FormatCountWithSeparators("%ld", total);
        SetWindowText(m_Owner, title);
    }
}

void CGridFilterPace::SetTitle(const char* title) const
{
    if (m_Window && IsWindow(m_Window)) SetWindowText(m_Window, title);
}

// ---- The search -------------------------------------------------------------------------------

stDupSearch SearchDuplicatePoints(const stRndPoint* points, int32_t n, int kind, double d, stDupGrid& grid,
                                  CGridFilterPace* pace)
{
    stDupSearch r;
    ComputeDupKeys(points, n, 1.0 / DupCellSize(d), grid);
    if (SortOpenPoints(points, n, grid, pace, BAR_CHAIN_END) < 0) {
        r.aborted = true;
        return r;
    }
    if (pace) pace->SetTitle(LoadStringOrEmpty(IDS_CHECKING));
    r.groups = GroupCellPoints(grid, 2.0 * d, kind, pace, BAR_CHAIN_END, BAR_CELLS_END);
    if (r.groups < 0) {
        r.aborted = true;
        return r;
    }

    if (pace) {
        pace->SetTitle(TITLE_NEIGHBOURS);
        g_ProgressTotalCount = r.groups;
    }
    // Stage 3. Representatives of one cell are never close to each other
    // (cells that share a key lie 4096 cells apart), so a representative with
    // no close one in the cells around is simply kept; the others are decided
    // in raster order, the first met keeping itself and removing its close ones.
    // The marks of those with close ones take the room of the sort.
    auto* close = reinterpret_cast<uint8_t*>(grid.pairs);
    std::fill(close, close + grid.sorted, 0);
    for (int32_t block = 0; block < DUP_GRID_SIDE; block += ROWS_PER_TICK) {
#pragma omp parallel for schedule(static)
        for (int32_t row = block; row < block + ROWS_PER_TICK; ++row) {
            grid.ForEachRunOfRow(row, [&](int32_t column, int32_t b, int32_t e) {
                for (int32_t p = b; p < e; ++p)
                    if (grid.sortedState[p] == DUP_SEED && HasCloseNeighbour(grid, p, row, column, d)) close[p] = 1;
            });
        }
    }
    int32_t handled = 0;
    for (int32_t row = 0; row < DUP_GRID_SIDE; ++row) {
        if (pace) {
            const int bar = r.groups > 0 ? static_cast<int>(int64_t{handled} * (BAR_END - BAR_CELLS_END) / r.groups) : 0;
            pace->Tick(BAR_CELLS_END + bar, handled, r.groups);
            if ((r.aborted = pace->Aborted())) break;
        }
        grid.ForEachRunOfRow(row, [&](int32_t column, int32_t b, int32_t e) {
            for (int32_t p = b; p < e; ++p) {
                if (grid.sortedState[p] != DUP_SEED) continue;
                if (close[p]) KeepAndRemoveClose(grid, p, row, column, d);
                else grid.sortedState[p] = DUP_KEPT;
                ++handled;
            }
        });
    }
    if (pace) g_ProgressTotalCount = 0;
    if (r.aborted) return r;
    StoreSortedStates(grid);
    const uint8_t* state = grid.state;
    int32_t removed = 0;
#pragma omp parallel for schedule(static) reduction(+ : removed)
    for (int32_t i = 1; i <= n; ++i) removed += state[i] == DUP_REMOVED ? 1 : 0;
    r.removed = removed;
    return r;
}

int RemoveDuplicatePoints(HWND owner, int kind, double distance, stRndPoint* points, bool confirm, bool markOnly,
                          int markValue)
{
    if (kind != DUP_KEEP_HIGHEST && kind != DUP_KEEP_LOWEST) return 0;
    const int32_t n = g_RndCount;
    g_FilterProgressHwnd = g_ProgressHwnd;
    auto bar = std::make_unique<CProgressBar>("", 40, BAR_END, TRUE, 0);
    stDupGrid grid;
    if (!grid.Alloc(n)) {
        bar.reset();
        AfxMessageBox(IDS_NO_MEMORY, MB_OK | MB_ICONERROR);
        return -1;
    }
    g_ProgressKind = PROGRESS_KIND_POINTS;
    g_ProgressDoneCount = 0;
    SetProgressTitle(LoadStringOrEmpty(IDS_SORTING));
    if (g_FilterProgressHwnd && IsWindow(g_FilterProgressHwnd)) ShowWindow(g_FilterProgressHwnd, SW_SHOW);
    EnableMainFrame(FALSE);

    CGridFilterPace pace(bar.get(), g_FilterProgressHwnd, owner);
    const stDupSearch found = SearchDuplicatePoints(points, n, kind, distance, grid, &pace);
    if (bar) bar->SetPos(BAR_END);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));

    int result = 0;
    if (found.aborted) {
        bar.reset();
        AfxMessageBox(TEXT_STOPPED, MB_OK);
    } else {
        CString text;
        UINT style = MB_SYSTEMMODAL | MB_ICONINFORMATION;
        if (found.removed > 0) {
            text = CString(TEXT_DELETE) + RemovalCounts(found.removed, n - found.removed);
            if (!markOnly) text += ReleaseNote();
            style |= MB_OKCANCEL;
        } else {
            text = FormatCountWithSeparators(LoadStringOrEmpty(IDS_NONE_FOUND), n);
        }
        bar.reset();
        const int answer = confirm ? FilterMessageBox(owner, text, style) : IDOK;
        if (found.removed > 0 && answer == IDOK) {
            const uint8_t* state = grid.state;
            if (markOnly) {
                for (int32_t i = 1; i <= n; ++i)
                    if (state[i] == DUP_REMOVED) points[i].flag1 = static_cast<int8_t>(markValue);
                WriteRndEndRecord(points, n);
            } else {
                g_RndCount = CompactPoints(points, n, [state](int32_t i) { return state[i] == DUP_REMOVED; });
                result = found.removed;
            }
        }
    }
    grid.Free();
    g_ProgressDoneCount = g_RndCount;
    RepaintProgressWindow();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EnableMainFrame(TRUE);
    return result;
}
