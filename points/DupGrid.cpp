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
#include <cmath>
#include <cstdio>
#include <memory>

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
constexpr int32_t CHAIN_TICK_POINTS = 1024;      // stage 1 looks at the clock this often

int32_t CellNumber(double v)
{
    const double f = std::floor(v);
    if (!(f > -CELL_NUMBER_LIMIT && f < CELL_NUMBER_LIMIT)) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(f) & DUP_GRID_MASK);
}

int32_t RowOfKey(int32_t key) { return key >> 12; }

bool WithinBox(const stRndPoint& a, const stRndPoint& b, double h)
{
    return std::fabs(a.X - b.X) <= h && std::fabs(a.Y - b.Y) <= h;
}

// Whether candidate replaces keeper by height.
bool Replaces(int kind, const stRndPoint& candidate, const stRndPoint& keeper)
{
    return kind == DUP_KEEP_HIGHEST ? candidate.Z > keeper.Z : candidate.Z < keeper.Z;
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

// Stage 3 for the cell whose chain starts at headPoint: each open
// representative becomes a kept point and removes the representatives of the
// eight neighbour cells closer than d - 1e-6 in X and Y. rows counts the
// representatives still standing per row.
void KeepCellRepresentatives(const stRndPoint* points, stDupGrid& grid, int32_t row, int32_t column,
                             int32_t headPoint, double d, int kind, int32_t* rows)
{
    stDupLink* link = grid.link;
    const double twoD = 2.0 * d;
    for (;;) {
        int32_t keeper = 0;
        bool more = false;
        for (int32_t p = headPoint; p; p = link[p].next) {
            if (link[p].state != DUP_SEED) continue;
            if (!keeper) {
                keeper = p;
                link[p].state = DUP_REMOVED;
            } else if (WithinBox(points[p], points[keeper], twoD)) {
                link[p].state = DUP_REMOVED;
                --rows[RowOfKey(grid.key[p])];
                if (Replaces(kind, points[p], points[keeper])) keeper = p;
            } else {
                more = true;
            }
        }
        if (!keeper) return;
        link[keeper].state = DUP_KEPT;
        int32_t heads[9];
        GatherCellNeighbours(heads, grid.head, row, column);
        const stRndPoint& k = points[keeper];
        for (int j = 1; j < 9; ++j) {
            for (int32_t p = heads[j]; p; p = link[p].next) {
                if (link[p].state != DUP_SEED) continue;
                if (d - std::fabs(points[p].X - k.X) > DUP_NEIGHBOUR_MARGIN &&
                    d - std::fabs(points[p].Y - k.Y) > DUP_NEIGHBOUR_MARGIN) {
                    link[p].state = DUP_REMOVED;
                    --rows[RowOfKey(grid.key[p])];
                }
            }
        }
        if (!more) return;
    }
}

} // namespace

// ---- The grid -------------------------------------------------------------------------------

bool stDupGrid::Alloc(int32_t n)
{
    Free();
    const auto points = static_cast<uint64_t>(n) + 1;
    if (!headMem.Resize(sizeof(int32_t), DUP_GRID_CELLS) || !tailMem.Resize(sizeof(int32_t), DUP_GRID_CELLS) ||
        !keyMem.Resize(sizeof(int32_t), points) || !linkMem.Resize(sizeof(stDupLink), points) ||
        !rowMem.Resize(sizeof(int32_t), DUP_GRID_SIDE)) {
        Free();
        return false;
    }
    head = headMem.Records<int32_t>();
    tail = tailMem.Records<int32_t>();
    key = keyMem.Records<int32_t>();
    link = linkMem.Records<stDupLink>();
    rows = rowMem.Records<int32_t>();
    count = n;
    return true;
}

void stDupGrid::Free()
{
    for (CMemVector* m : {&headMem, &tailMem, &keyMem, &linkMem, &rowMem}) m->Resize(m->ElementSize(), 0);
    head = tail = key = rows = nullptr;
    link = nullptr;
    count = 0;
}

void stDupGrid::ClearCells()
{
    std::fill(head, head + DUP_GRID_CELLS, 0);
    std::fill(tail, tail + DUP_GRID_CELLS, 0);
    std::fill(key, key + count + 1, 0);
}

double DupCellSize(double distance) { return distance * CELL_FACTOR; }

int32_t DupCellKey(double x, double y, double k) { return CellNumber(x * k) * DUP_GRID_SIDE + CellNumber(y * k); }

bool GatherCellNeighbours(int32_t heads[9], const int32_t* headTable, int32_t row, int32_t column)
{
    if (!headTable) return false;
    const int32_t r = row & DUP_GRID_MASK, c = column & DUP_GRID_MASK;
    const int32_t rowAfter = (r + 1) & DUP_GRID_MASK, rowBefore = (r - 1) & DUP_GRID_MASK;
    const int32_t colAfter = (c + 1) & DUP_GRID_MASK, colBefore = (c - 1) & DUP_GRID_MASK;
    const int32_t rowsInOrder[3] = {r, rowAfter, rowBefore};
    const int32_t colsInOrder[3] = {c, colAfter, colBefore};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) heads[i * 3 + j] = headTable[rowsInOrder[i] * DUP_GRID_SIDE + colsInOrder[j]];
    return true;
}

void ComputeDupKeys(const stRndPoint* points, int32_t n, double k, stDupGrid& grid)
{
    int32_t* key = grid.key;
    stDupLink* link = grid.link;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        link[i].next = 0;
        if (points[i].flag1 != 0) {
            link[i].state = DUP_EXCLUDED;
            continue;
        }
        link[i].state = DUP_OPEN;
        key[i] = DupCellKey(points[i].X, points[i].Y, k);
    }
}

int32_t GroupCellPoints(const stRndPoint* points, stDupGrid& grid, int32_t headPoint, double twoD, int kind)
{
    stDupLink* link = grid.link;
    int32_t groups = 0;
    for (;;) {
        int32_t keeper = 0;
        bool more = false;
        for (int32_t p = headPoint; p; p = link[p].next) {
            if (link[p].state != DUP_OPEN) continue;
            if (!keeper) {
                keeper = p;
                link[p].state = DUP_REMOVED;
            } else if (WithinBox(points[p], points[keeper], twoD)) {
                link[p].state = DUP_REMOVED;
                if (Replaces(kind, points[p], points[keeper])) keeper = p;
            } else {
                more = true;
            }
        }
        if (!keeper) return groups;
        link[keeper].state = DUP_SEED;
        ++groups;
        if (!more) return groups;
    }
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
    const double k = 1.0 / DupCellSize(d);
    const double twoD = 2.0 * d;
    ComputeDupKeys(points, n, k, grid);

    for (int32_t i = 1; i <= n; ++i) {
        if (grid.link[i].state == DUP_OPEN) ChainDupPoint(grid, i);
        if (pace && i % CHAIN_TICK_POINTS == 0) {
            pace->Tick(static_cast<int>(int64_t{i} * BAR_CHAIN_END / n), i, n);
            if (pace->Aborted()) break;
        }
    }

    if (pace) pace->SetTitle(LoadStringOrEmpty(IDS_CHECKING));
    for (int32_t row = 0; row < DUP_GRID_SIDE && !(pace && pace->Aborted()); ++row) {
        if (pace) {
            const auto done = static_cast<int32_t>(int64_t{n} * row / DUP_GRID_SIDE);
            pace->Tick(BAR_CHAIN_END + row * (BAR_CELLS_END - BAR_CHAIN_END) / DUP_GRID_SIDE, done, n);
            if (pace->Aborted()) break;
        }
        grid.rows[row] = 0;
        const int32_t* heads = grid.head + int64_t{row} * DUP_GRID_SIDE;
        for (int32_t column = 0; column < DUP_GRID_SIDE; ++column) {
            if (!heads[column]) continue;
            const int32_t groups = GroupCellPoints(points, grid, heads[column], twoD, kind);
            r.groups += groups;
            grid.rows[row] += groups;
        }
    }

    if (pace) {
        pace->SetTitle(TITLE_NEIGHBOURS);
        g_ProgressTotalCount = r.groups;
    }
    int32_t finished = 0;
    for (int32_t row = 0; row < DUP_GRID_SIDE && !(pace && pace->Aborted()); ++row) {
        if (pace) {
            const int bar = r.groups > 0 ? static_cast<int>(int64_t{finished} * (BAR_END - BAR_CELLS_END) / r.groups) : 0;
            pace->Tick(BAR_CELLS_END + bar, finished, r.groups);
            if (pace->Aborted()) break;
        }
        const int32_t* heads = grid.head + int64_t{row} * DUP_GRID_SIDE;
        for (int32_t column = 0; column < DUP_GRID_SIDE; ++column)
            if (heads[column]) KeepCellRepresentatives(points, grid, row, column, heads[column], d, kind, grid.rows);
        finished += grid.rows[row];
    }
    if (pace) g_ProgressTotalCount = 0;

    r.aborted = pace && pace->Aborted();
    if (r.aborted) return r;
    for (int32_t i = 1; i <= n; ++i) r.removed += grid.link[i].state == DUP_REMOVED ? 1 : 0;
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
            const stDupLink* link = grid.link;
            if (markOnly) {
                for (int32_t i = 1; i <= n; ++i)
                    if (link[i].state == DUP_REMOVED) points[i].flag1 = static_cast<int8_t>(markValue);
                WriteRndEndRecord(points, n);
            } else {
                g_RndCount = CompactPoints(points, n, [link](int32_t i) { return link[i].state == DUP_REMOVED; });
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
