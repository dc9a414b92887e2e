#pragma once
// The plan grid of the duplicate-point check and the ground extraction, and
// the duplicate search on it.
//
// Cells: a cell is a hair smaller than the judgement distance d (c = d x
// 0.9999999999999756); a point's row is floor(X / c) and its column floor(Y /
// c), each masked to 12 bits, so 4096 x 4096 cells cover the plane and
// coordinates 4096 cells apart share a cell (every test therefore also
// compares the real coordinates). Each cell chains its points in index order.
//
// The search (RemoveDuplicatePoints) runs in three stages:
//   1. chain every point with a zero first flag into its cell;
//   2. in each cell, group the points within 2d of a keeper (in X and in Y):
//      the group keeps its highest (kind 1) or lowest (kind 2) point, ties to
//      the earlier one, as the cell's representative;
//   3. in raster order (row, then column), each representative still open is
//      kept and removes the representatives of the eight neighbour cells closer
//      than d - 1e-6 in both X and Y; the cell met first wins, whatever its
//      height.
// Afterwards no two kept points are closer than about d in both axes, and
// every removed point lies within 2d of a kept one in both axes.

#include "app/MemVector.h"
#include "platform/afx/Afx.h"
#include "ui/ProgressPacer.h"

#include <cstdint>

struct stRndPoint;
class CProgressBar;

constexpr int32_t DUP_GRID_SIDE = 4096;
constexpr int32_t DUP_GRID_MASK = DUP_GRID_SIDE - 1;
constexpr int64_t DUP_GRID_CELLS = int64_t{DUP_GRID_SIDE} * DUP_GRID_SIDE;
constexpr double DUP_NEIGHBOUR_MARGIN = 1e-6;   // metres kept off d by the neighbour test

// Point states of the grid filters.
constexpr uint8_t DUP_OPEN = 0;         // still to be judged
constexpr uint8_t DUP_EXCLUDED = 1;     // first flag not 0: never judged, always kept
constexpr uint8_t DUP_REMOVED = 2;      // to be deleted
constexpr uint8_t DUP_SEED = 16;        // representative of its cell
constexpr uint8_t DUP_KEPT = 32;        // kept

// Kinds of the search: which point of a group is kept.
constexpr int DUP_KEEP_HIGHEST = 1;
constexpr int DUP_KEEP_LOWEST = 2;

// State and the next point of the same cell (0 ends the chain).
struct stDupLink {
    uint8_t state;
    int32_t next;
};
static_assert(sizeof(stDupLink) == 8);

// The work tables: cell heads and tails (4096 x 4096 each, 0 empty), a key
// and a link per point 1..count, and a counter per row of cells (for the
// progress shown). Freed with the object.
struct stDupGrid {
    CMemVector headMem{sizeof(int32_t)};
    CMemVector tailMem{sizeof(int32_t)};
    CMemVector keyMem{sizeof(int32_t)};
    CMemVector linkMem{sizeof(stDupLink)};
    CMemVector rowMem{sizeof(int32_t)};
    int32_t* head = nullptr;
    int32_t* tail = nullptr;
    int32_t* key = nullptr;
    stDupLink* link = nullptr;
    int32_t* rows = nullptr;
    int32_t count = 0;

    // Every table for points 1..n, all zero; false (everything freed) when one
    // cannot be had.
    bool Alloc(int32_t n);
    void Free();
    // Empties the cells (heads and tails) and the keys.
    void ClearCells();
};

// Cell size of a judgement distance.
double DupCellSize(double distance);
// Key of the cell of (x, y) with k = 1 / cell size: row (from x) x 4096 +
// column (from y). Coordinates whose cell number has no 64-bit value count as
// cell 0.
int32_t DupCellKey(double x, double y, double k);
// The heads of cell (row, column) and its eight neighbours, rows and columns
// taken modulo 4096 and wrapping at the edges, in the order (r, c), (r, c+1),
// (r, c-1), (r+1, c), (r+1, c+1), (r+1, c-1), (r-1, c), (r-1, c+1),
// (r-1, c-1). False for a missing table.
bool GatherCellNeighbours(int32_t heads[9], const int32_t* headTable, int32_t row, int32_t column);

// Keys and fresh links of points 1..n in parallel: points with a non-zero first
// flag get DUP_EXCLUDED, the others DUP_OPEN and their key for 1 / cell size k.
void ComputeDupKeys(const stRndPoint* points, int32_t n, double k, stDupGrid& grid);
// Appends point i to the end of its cell's chain.
inline void ChainDupPoint(stDupGrid& grid, int32_t i)
{
    const int32_t key = grid.key[i];
    if (grid.head[key] == 0) grid.head[key] = i;
    else grid.link[grid.tail[key]].next = i;
    grid.tail[key] = i;
}
// The grouping of one cell (stage 2 of the search, the seed step of the
// ground extraction): the first open point of the chain becomes the keeper;
// each later open point within twoD of the current keeper in X and Y is
// removed and becomes the keeper when it is higher (kind 1) or lower (kind 2);
// open points farther away start another pass. Each pass's keeper gets
// DUP_SEED. Returns the number of groups (passes that found a keeper).
int32_t GroupCellPoints(const stRndPoint* points, stDupGrid& grid, int32_t headPoint, double twoD, int kind);

// Progress of a grid filter: the status-bar bar, the progress window (its
// done count), and the abort key 'Q', at most every 110 ms. The main frame
// stays disabled while the filter runs.
class CGridFilterPace {
public:
    CGridFilterPace(CProgressBar* bar, HWND progressWindow, HWND owner);
    // barPos on the bar's 0..10000; done and total for the progress window or
    // else the owner's title. Sets Aborted() when 'Q' is held.
    void Tick(int barPos, int32_t done, int32_t total);
    bool Aborted() const { return m_Aborted; }
    // The progress window's title, when there is one.
    void SetTitle(const char* title) const;

private:
    CProgressPacer m_Pace;
    HWND m_Window;
    HWND m_Owner;
    bool m_Aborted = false;
};

// Outcome of the search on the grid.
struct stDupSearch {
    bool aborted = false;
    int32_t groups = 0;       // representatives after stage 2
    int32_t removed = 0;      // points of state DUP_REMOVED
};
// The three stages over points 1..n (kind 1 or 2, distance d) on an allocated
// grid; the states are left in grid.link. Stops after the row or point at
// which pace saw the abort key (pace may be null).
stDupSearch SearchDuplicatePoints(const stRndPoint* points, int32_t n, int kind, double d, stDupGrid& grid,
                                  CGridFilterPace* pace);

// The duplicate search on points 1..g_RndCount with its progress, its result
// message and the removal. kind 1 keeps the highest point of a group, 2 the
// lowest; any other kind returns 0 at once. confirm shows the result and
// applies it only on OK; without it the result applies at once. markOnly
// writes markValue (as a signed byte) into the first flag of the points to go
// instead of deleting them. Returns the number of points deleted; 0 when none
// was (no duplicates, Cancel, marking, abort); -1 without work memory (message
// shown). Deleting keeps the order of the kept points and writes the end mark;
// the TIN and the outline are the caller's business.
int RemoveDuplicatePoints(HWND owner, int kind, double distance, stRndPoint* points, bool confirm, bool markOnly,
                          int markValue);

// The progress window a running grid filter repaints; null when none.
extern HWND g_FilterProgressHwnd;
