#include "points/GroundExtract.h"

#include "app/BusyWindows.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/WindowHelpers.h"
#include "frame/MainFrm.h"
#include "points/FilterRelease.h"
#include "points/FilterResults.h"
#include "ui/Progress.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

int32_t g_GroundType = 0;
double g_GroundCellSize = 0;
int32_t g_GroundPointCount = 0;
stRndPoint* g_GroundPoints = nullptr;
HWND g_GroundOwner = reinterpret_cast<HWND>(-1);
uint32_t g_GroundStartTime = 0;
bool g_GroundAborted = false;
CProgressBar* g_GroundProgressBar = nullptr;
stDupGrid g_GroundGrid;

namespace {

constexpr double DEGREE = 0.017453292519943295;
constexpr double LIMIT_ANGLE = 70.0;           // degrees: the steepest rise a ground point may have
constexpr int32_t MIN_NEIGHBOURS = 3;
constexpr int32_t SCAN_SIDE = DUP_GRID_SIDE + 1;   // the scan wraps one row and one column over the grid
constexpr int32_t WORDS_PER_ROW = DUP_GRID_SIDE / 64;

constexpr int BAR_SEED_CHAIN_END = 5000;
constexpr int BAR_PASS_CHAIN_END = 1000;
constexpr int BAR_END = 10000;
constexpr int32_t CHAIN_TICK_POINTS = 1024;

constexpr int PROGRESS_TEMPLATE = 114;
constexpr int32_t PROGRESS_KIND_GROUND = 16;
constexpr int STEP_START = 1, STEP_SEEDS = 2, STEP_FIRST_PASS = 3;
constexpr UINT IDS_NO_MEMORY = 5386;           // "メモリ不足で実行できません。"
constexpr const char* TITLE_RUNNING = "地表面抽出中";
constexpr const char* TEXT_NO_POINTS = "ランダム点がありません。";
constexpr const char* TEXT_STOPPED = "処理を中断しました。";
constexpr const char* TEXT_DONE = "フィルタリングが終了しました。 %4d.%02d秒\n\n";
constexpr const char* TEXT_NOTHING = "フィルタリングした結果、削除する点はありませんでした。 %4d.%02d秒\n全点数 [%5ld]";

HWND NoWindow() { return reinterpret_cast<HWND>(-1); }
bool IsWindowHandle(HWND w) { return w && w != NoWindow() && IsWindow(w); }

void WaitCursor() { SetCursor(LoadCursor(nullptr, IDC_WAIT)); }

// One bit per cell: set while the cell's chain may hold an open point. A cell
// whose bit is clear holds none, so the scan passes it by without walking it.
class COpenCells {
public:
    COpenCells() : m_Bits(static_cast<size_t>(DUP_GRID_SIDE) * WORDS_PER_ROW, 0) {}
    void Set(int32_t key) { m_Bits[static_cast<size_t>(key) >> 6] |= uint64_t{1} << (key & 63); }
    void Clear(int32_t key) { m_Bits[static_cast<size_t>(key) >> 6] &= ~(uint64_t{1} << (key & 63)); }
    // The first column in [from, to) of row (0..4095 each) whose bit is set; to when none.
    int32_t NextInRow(int32_t row, int32_t from, int32_t to) const
    {
        const uint64_t* words = m_Bits.data() + static_cast<size_t>(row) * WORDS_PER_ROW;
        for (int32_t w = from >> 6; (w << 6) < to; ++w) {
            uint64_t bits = words[w];
            if (w == from >> 6) bits &= ~uint64_t{0} << (from & 63);
            if (bits) return std::min(to, (w << 6) + std::countr_zero(bits));
        }
        return to;
    }

private:
    std::vector<uint64_t> m_Bits;
};

// The scan of one pass over the extended grid of SCAN_SIDE rows and columns
// (and more after removals in the wrapped row or column). The points to test
// lie sorted by cell (in index order inside a cell) in the work arrays, so a
// cell's chain is a run of positions: cellEnd[key] ends it, the previous
// cell's end starts it.
class CGroundPass {
public:
    CGroundPass(stDupGrid& grid, COpenCells& open, int type, double s)
        : m_Xyz(grid.xyz), m_State(grid.sortedState), m_CellEnd(grid.cellEnd), m_Open(open), m_S(s), m_Box(2.0 * s),
          m_Type(type), m_Rise(std::tan((type == GROUND_KEEP_LOW ? LIMIT_ANGLE : -LIMIT_ANGLE) * DEGREE))
    {
    }

    // The next column from q on in row r that may hold an open point; columns
    // (limit) when none.
    int32_t NextVisit(int32_t r, int32_t q, int32_t columns) const
    {
        while (q < columns) {
            const int32_t lap = q & ~DUP_GRID_MASK;
            const int32_t to = std::min(DUP_GRID_SIDE, columns - lap);
            const int32_t found = m_Open.NextInRow(r & DUP_GRID_MASK, q & DUP_GRID_MASK, to);
            if (found < to) return lap + found;
            q = lap + DUP_GRID_SIDE;
        }
        return columns;
    }

    // Tests the open points of cell (r, q) in chain order until one is
    // removed (true) or none is left (false; the cell's bit is cleared).
    bool TestCell(int32_t r, int32_t q)
    {
        int32_t keys[9];
        GatherCellNeighbours(keys, r, q);
        stRun runs[9];
        for (int j = 0; j < 9; ++j) runs[j] = Run(keys[j]);
        int32_t from = runs[0].begin;
        for (;;) {
            int32_t p = from;
            while (p < runs[0].end && m_State[p] != DUP_OPEN) ++p;
            if (p == runs[0].end) {
                m_Open.Clear(keys[0]);
                return false;
            }
            m_State[p] = DUP_KEPT;
            from = p + 1;
            if (StandsOut(p, from, runs)) {
                m_State[p] = DUP_REMOVED;
                Reopen(m_Xyz[p], runs, keys);
                return true;
            }
        }
    }

private:
    struct stRun {
        int32_t begin, end;
    };

    stRun Run(int32_t key) const { return {key > 0 ? m_CellEnd[key - 1] : 0, m_CellEnd[key]}; }

    bool WithinBox(const stCellXyz& a, const stCellXyz& b) const
    {
        return std::fabs(a.x - b.x) <= m_Box && std::fabs(a.y - b.y) <= m_Box;
    }

    // Whether candidate c lies beyond the mean height of at least three
    // neighbours by more than s x tan 70: the open points after it in its
    // chain (from on) and the open or kept points of the eight cells around.
    bool StandsOut(int32_t c, int32_t from, const stRun runs[9]) const
    {
        const stCellXyz cp = m_Xyz[c];
        int32_t g = 0;
        double sum = 0;
        for (int32_t p = from; p < runs[0].end; ++p)
            if (m_State[p] == DUP_OPEN && WithinBox(m_Xyz[p], cp)) {
                ++g;
                sum += m_Xyz[p].z;
            }
        for (int j = 1; j < 9; ++j)
            for (int32_t p = runs[j].begin; p < runs[j].end; ++p) {
                const uint8_t st = m_State[p];
                if ((st == DUP_OPEN || st == DUP_KEPT) && WithinBox(m_Xyz[p], cp)) {
                    ++g;
                    sum += m_Xyz[p].z;
                }
            }
        if (g < MIN_NEIGHBOURS) return false;
        const double limit = sum / g + m_S * m_Rise;
        return m_Type == GROUND_KEEP_LOW ? cp.z > limit : cp.z < limit;
    }

    // After a removal: the points within the box of the removed one are open
    // (to be tested) again.
    void Reopen(const stCellXyz& removed, const stRun runs[9], const int32_t keys[9])
    {
        for (int j = 0; j < 9; ++j)
            for (int32_t p = runs[j].begin; p < runs[j].end; ++p)
                if (m_State[p] == DUP_KEPT && WithinBox(m_Xyz[p], removed)) {
                    m_State[p] = DUP_OPEN;
                    m_Open.Set(keys[j]);
                }
    }

    const stCellXyz* m_Xyz;
    uint8_t* m_State;
    const int32_t* m_CellEnd;
    COpenCells& m_Open;
    const double m_S;
    const double m_Box;
    const int m_Type;
    const double m_Rise;
};

// The shared progress window of the run, between the steps.
void ShowGroundStep(int step)
{
    if (!IsWindowHandle(g_FilterProgressHwnd)) return;
    SendMessage(g_FilterProgressHwnd, WM_PROGRESS_STEP, static_cast<WPARAM>(step), GROUND_STEPS);
    InvalidateRect(g_FilterProgressHwnd, nullptr, FALSE);
    UpdateWindow(g_FilterProgressHwnd);
    ShowWindow(g_FilterProgressHwnd, SW_SHOW);
}

void SetBar(int pos)
{
    if (g_GroundProgressBar) g_GroundProgressBar->SetPos(static_cast<uint64_t>(pos));
    PumpPendingMessages();
}

// The row counters of a step (they only feed the progress shown); false with
// the memory message when they cannot be had.
bool AllocRowCounters(CMemVector& rows)
{
    if (rows.Resize(sizeof(int32_t), DUP_GRID_SIDE)) return true;
    AfxMessageBox(IDS_NO_MEMORY, MB_OK | MB_ICONERROR);
    return false;
}

} // namespace

// ---- The arithmetic --------------------------------------------------------------------------------

int GroundFilterSeeds(const stRndPoint* points, int32_t n, int type, double x, stDupGrid& grid, GridFilterPace* pace)
{
    if (SortOpenPoints(points, n, grid, pace, BAR_SEED_CHAIN_END) < 0) return 0;
    if (GroupCellPoints(grid, 2.0 * x, type, pace, BAR_SEED_CHAIN_END, BAR_END) < 0) return 0;
    StoreSortedStates(grid);
    return 1;
}

int GroundFilterPass(const stRndPoint* points, int32_t n, int type, double s, stDupGrid& grid, GridFilterPace* pace,
                     int32_t* rowCounts)
{
    const double k = 1.0 / DupCellSize(s);
    uint8_t* state = grid.state;
    int32_t* key = grid.key;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        if (state[i] == DUP_EXCLUDED || state[i] == DUP_REMOVED) continue;
        state[i] = DUP_OPEN;
        key[i] = DupCellKey(points[i].Y, points[i].X, k);
    }
    const int32_t open = SortOpenPoints(points, n, grid, pace, BAR_PASS_CHAIN_END);
    if (open < 0) return 0;
    // The points of the rows before each row (the progress shown), and the
    // cells that hold points to test.
    COpenCells cells;
    for (int32_t row = 0, before = 0; row < DUP_GRID_SIDE; ++row) {
        if (rowCounts) rowCounts[row] = before;
        grid.ForEachRunOfRow(row, [&](int32_t column, int32_t, int32_t) { cells.Set(row * DUP_GRID_SIDE + column); });
        before = grid.cellEnd[row * DUP_GRID_SIDE + DUP_GRID_MASK];
    }

    CGroundPass pass(grid, cells, type, s);
    int32_t rows = SCAN_SIDE, columns = SCAN_SIDE;
    int32_t r = 0, q = 0;
    while (r < rows) {
        if (pace) {
            const int32_t passed = !rowCounts ? 0 : r < DUP_GRID_SIDE ? rowCounts[r] : open;
            const double share = 0.3 * r / SCAN_SIDE + 0.7 * passed / std::max(open, 1);
            pace->Tick(BAR_PASS_CHAIN_END + static_cast<int>((BAR_END - BAR_PASS_CHAIN_END) * share), r, rows);
            if (pace->Aborted()) return 0;
        }
        bool removed = false;
        for (q = pass.NextVisit(r, q, columns); q < columns; q = pass.NextVisit(r, q + 1, columns)) {
            if (!pass.TestCell(r, q)) continue;
            removed = true;
            if (r > DUP_GRID_MASK) ++rows;
            if (q > DUP_GRID_MASK) ++columns;
            break;
        }
        if (removed) {
            r = std::max(r - 1, 0);
            q = std::max(q - 1, 0);
        } else {
            ++r;
            q = 0;
        }
    }
    StoreSortedStates(grid);
    return 1;
}

// ---- The run ----------------------------------------------------------------------------------------

bool AllocGroundGrid() { return g_GroundGrid.Alloc(g_GroundPointCount); }

void FreeGroundGrid() { g_GroundGrid.Free(); }

bool GroundExtractBegin(HWND owner, int type, stRndPoint* points)
{
    FreeGroundGrid();
    if (g_RndCount <= 0 || (type != GROUND_KEEP_HIGH && type != GROUND_KEEP_LOW)) return false;
    g_GroundType = type;
    g_GroundCellSize = g_DupTolerance;
    g_GroundPointCount = g_RndCount;
    g_GroundPoints = points;
    g_GroundOwner = owner ? owner : NoWindow();
    WaitCursor();
    g_GroundStartTime = timeGetTime();
    if (!AllocGroundGrid()) return false;

    g_ProgressKind = PROGRESS_KIND_GROUND;
    HWND parent = IsWindowHandle(g_GroundOwner) ? g_GroundOwner : nullptr;
    g_FilterProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(PROGRESS_TEMPLATE), parent, ProgressDlgProc, 0);
    g_ProgressHwnd = g_FilterProgressHwnd;
    if (g_FilterProgressHwnd) SetWindowText(g_FilterProgressHwnd, TITLE_RUNNING);
    ShowGroundStep(STEP_START);

    ComputeDupKeys(points, g_GroundPointCount, 1.0 / DupCellSize(g_GroundCellSize), g_GroundGrid);
    g_GroundAborted = false;
    g_GroundProgressBar = new CProgressBar("", 40, BAR_END, TRUE, 0);
    return true;
}

int GroundExtractPickSeeds()
{
    ShowGroundStep(STEP_SEEDS);
    CGridFilterPace pace(g_GroundProgressBar, g_FilterProgressHwnd, nullptr);
    const int done = GroundFilterSeeds(g_GroundPoints, g_GroundPointCount, g_GroundType, g_GroundCellSize, g_GroundGrid,
                                       &pace);
    SetBar(BAR_END);
    if (done == 0) g_GroundAborted = true;
    return done;
}

int GroundExtractRun(double cellSize)
{
    CMemVector rows(sizeof(int32_t));
    if (!AllocRowCounters(rows)) return -1;
    CGridFilterPace pace(g_GroundProgressBar, g_FilterProgressHwnd, nullptr);
    const int done = GroundFilterPass(g_GroundPoints, g_GroundPointCount, g_GroundType, cellSize, g_GroundGrid, &pace,
                                      rows.Records<int32_t>());
    SetBar(BAR_END);
    if (done == 0) g_GroundAborted = true;
    return done;
}

void GroundExtractFinish()
{
    const int32_t n = g_GroundPointCount;
    const uint8_t* state = g_GroundGrid.state;
    int32_t removed = 0;
#pragma omp parallel for schedule(static) reduction(+ : removed)
    for (int32_t i = 1; i <= n; ++i) removed += state[i] == DUP_REMOVED ? 1 : 0;
    SetBar(BAR_END);
    if (g_GroundAborted) {
        AfxMessageBox(TEXT_STOPPED, MB_OK | MB_SYSTEMMODAL | MB_ICONINFORMATION);
        GroundExtractEnd();
        return;
    }
    const uint32_t ms = timeGetTime() - g_GroundStartTime;
    const int seconds = static_cast<int>(ms / 1000), hundredths = static_cast<int>(ms % 1000 / 10);
    char head[256];
    CString text;
    UINT style;
    if (removed > 0) {
        std::snprintf(head, sizeof(head), TEXT_DONE, seconds, hundredths);
        // The points left: the accepted ones and those that took no part.
        text = CString(head) + RemovalCounts(removed, n - removed) + ReleaseNote();
        style = MB_OKCANCEL | MB_SYSTEMMODAL | MB_ICONINFORMATION;
    } else {
        std::snprintf(head, sizeof(head), TEXT_NOTHING, seconds, hundredths, static_cast<long>(n));
        InsertThousandsSeparators(head);
        text = head;
        style = MB_OK;
    }
    const int answer = FilterMessageBox(g_GroundOwner, text, style);
    if (removed > 0 && answer == IDOK) {
        g_RndCount = CompactPoints(g_GroundPoints, n, [state](int32_t i) { return state[i] == DUP_REMOVED; });
        ReleaseOutlineAndTin();
        ShrinkAfterDeletion(removed);
    }
    g_ProgressDoneCount = n;
    if (IsWindowHandle(g_FilterProgressHwnd)) {
        InvalidateRect(g_FilterProgressHwnd, nullptr, FALSE);
        UpdateWindow(g_FilterProgressHwnd);
    }
    WaitCursor();
    GroundExtractEnd();
}

void GroundExtractEnd()
{
    FreeGroundGrid();
    if (IsWindowHandle(g_FilterProgressHwnd)) DestroyWindow(g_FilterProgressHwnd);
    if (g_ProgressHwnd == g_FilterProgressHwnd) g_ProgressHwnd = nullptr;
    g_FilterProgressHwnd = nullptr;
    delete g_GroundProgressBar;
    g_GroundProgressBar = nullptr;
    g_GroundOwner = NoWindow();
    g_GroundPoints = nullptr;
}

int ExtractGroundSurface(int type)
{
    if (type != GROUND_KEEP_HIGH && type != GROUND_KEEP_LOW) return 0;
    LockMainFrame(true);
    if (g_RndCount <= 0) {
        AfxMessageBox(TEXT_NO_POINTS, MB_OK | MB_ICONINFORMATION);
        LockMainFrame(false);
        return -1;
    }
    if (!GroundExtractBegin(g_MainFrameHwnd, type, g_RndPoints)) {
        GroundExtractEnd();
        AfxMessageBox(IDS_NO_MEMORY, MB_OK | MB_ICONERROR);
        LockMainFrame(false);
        return -1;
    }
    if (GroundExtractPickSeeds() == -1) {
        GroundExtractEnd();
        LockMainFrame(false);
        return -1;
    }
    const double x = g_GroundCellSize;
    const double sizes[] = {x, 2 * x, 4 * x, x};
    for (int i = 0; i < 4 && !g_GroundAborted; ++i) {
        ShowGroundStep(STEP_FIRST_PASS + i);
        WaitCursor();
        if (GroundExtractRun(sizes[i]) == -1) {
            GroundExtractEnd();
            LockMainFrame(false);
            return -1;
        }
    }
    GroundExtractFinish();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    LockMainFrame(false);
    return 0;
}
