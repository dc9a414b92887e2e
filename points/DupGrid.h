#pragma once
// The plan grid of the duplicate-point check and the ground extraction, and
// the duplicate search on it.
//
// Cells: a cell is a hair smaller than the judgement distance d (c = d x
// 0.9999999999999756); a point's row is floor(X / c) and its column floor(Y /
// c), each masked to 12 bits, so 4096 x 4096 cells cover the plane and
// coordinates 4096 cells apart share a cell (every test therefore also
// compares the real coordinates). The key of a cell is row x 4096 + column,
// so increasing keys are the raster order (row, then column).
//
// The points of a cell form its chain, in increasing index order. The chains
// are kept as runs of one array of the points sorted by key (with their
// coordinates beside them), so that a chain is read from contiguous memory.
// The duplicate search sorts only 8-byte entries the same way (no coordinates,
// no table of cell ends) and reads the coordinates from the points for the
// few pairs that can be close (see DupGrid.cpp).
//
// The search (RemoveDuplicatePoints) runs in three stages:
//   1. sort every point with a zero first flag into its cell;
//   2. in each cell, group the points within 2d of a keeper (in X and in Y):
//      the group keeps its highest (kind 1) or lowest (kind 2) point, ties to
//      the smaller X, then Y, then the earlier one, as the cell's representative;
//   3. best first (the lowest for kind 2, the highest for kind 1, ties in
//      raster order), each representative still open is kept and removes the
//      representatives of the eight neighbour cells closer than d - 1e-6 in
//      both X and Y: of two close representatives the one the kind asks for
//      stays, also where a cell's side runs between them; then the points
//      that went with a removed representative and now have no kept point
//      within d (the end of a chain a-b-c with a kept and b removed) are
//      decided best first in the same way: one with none within d is kept.
// Afterwards no two kept points are closer than about d in both axes, and
// every removed point lies within d of a kept one in both axes.

#include "app/MemVector.h"

#include <cstdint>

struct stRndPoint;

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

struct stCellXyz {
    double x, y, z;
};

// The work tables for points 1..count: a key and a state per point; the
// points sorted by cell (their indices, coordinates and states by position);
// and per cell the end of its run in that order (the run of a cell starts
// where the previous cell's ends). Freed with the object.
struct stDupGrid {
    CMemVector cellEndMem{sizeof(int32_t)};
    CMemVector keyMem{sizeof(int32_t)};
    CMemVector stateMem{1};
    CMemVector orderMem{sizeof(int32_t)};
    CMemVector xyzMem{sizeof(stCellXyz)};
    CMemVector sortedStateMem{1};
    CMemVector pairMem{sizeof(uint64_t)};      // room of the sort
    CMemVector spareMem{sizeof(uint64_t)};     // second room of the search's sort (AllocSearch only)
    int32_t* cellEnd = nullptr;
    int32_t* key = nullptr;
    uint8_t* state = nullptr;
    int32_t* order = nullptr;
    stCellXyz* xyz = nullptr;
    uint8_t* sortedState = nullptr;
    uint64_t* pairs = nullptr;
    uint64_t* spare = nullptr;
    int32_t count = 0;
    int32_t sorted = 0;             // points in the sorted order
    // SearchDuplicatePoints runs on one thread below this many points (the
    // threads' start costs more than they save).
    int32_t searchThreadsFrom = 200000;

    // Every table of the ground extraction for points 1..n; false (everything
    // freed) when one cannot be had.
    bool Alloc(int32_t n);
    // The tables of SearchDuplicatePoints: the states, the sorted states and
    // the two rooms of its sort; false (everything freed) when one cannot be had.
    bool AllocSearch(int32_t n);
    void Free();
    int32_t RunBegin(int32_t cell) const { return cell > 0 ? cellEnd[cell - 1] : 0; }
    int32_t RunEnd(int32_t cell) const { return cellEnd[cell]; }
    // Calls f(column, begin, end) for every cell of row (0..4095) that holds
    // sorted points, in column order.
    template <class F>
    void ForEachRunOfRow(int32_t row, F&& f) const
    {
        const int32_t first = row * DUP_GRID_SIDE;
        for (int32_t column = 0, b = RunBegin(first); column < DUP_GRID_SIDE; ++column) {
            const int32_t e = cellEnd[first + column];
            if (e > b) f(column, b, e);
            b = e;
        }
    }
};

// Cell size of a judgement distance.
double DupCellSize(double distance);
// Key of the cell of (x, y) with k = 1 / cell size: row (from x) x 4096 +
// column (from y). Coordinates whose cell number has no 64-bit value count as
// cell 0.
int32_t DupCellKey(double x, double y, double k);
// The keys of cell (row, column) and its eight neighbours, rows and columns
// taken modulo 4096 and wrapping at the edges, in the order (r, c),
// (r, c+1), (r, c-1), (r+1, c), (r+1, c+1), (r+1, c-1), (r-1, c), (r-1, c+1),
// (r-1, c-1).
void GatherCellNeighbours(int32_t keys[9], int32_t row, int32_t column);

// What a grid filter reports while it runs and how it learns that it should
// stop; the windows' pace is CGridFilterPace (DupRemoval.h).
class GridFilterPace {
public:
    virtual ~GridFilterPace() = default;
    // barPos on the bar's 0..10000; done of total points or groups.
    virtual void Tick(int barPos, int32_t done, int32_t total) = 0;
    // The abort key was seen at a tick.
    virtual bool Aborted() const = 0;
    // The title of the stage now running.
    virtual void SetTitle(const char* title) const = 0;
};

// States and keys of points 1..n in parallel: points with a non-zero first
// flag get DUP_EXCLUDED, the others DUP_OPEN and their key for 1 / cell size
// k, from (X, Y) or, with rowsAlongY, from (Y, X).
void ComputeDupKeys(const stRndPoint* points, int32_t n, double k, stDupGrid& grid, bool rowsAlongY = false);
// Sorts the points 1..n whose state is DUP_OPEN by key (index order inside a
// key) with their coordinates; pace (may be null) ticks the bar from 0 to
// barEnd. Returns the number sorted; -1 when pace saw the abort key.
int32_t SortOpenPoints(const stRndPoint* points, int32_t n, stDupGrid& grid, GridFilterPace* pace, int barEnd);
// The sorted states back to the points' states.
void StoreSortedStates(stDupGrid& grid);
// The grouping of every cell (stage 2 of the search, the seed step of the
// ground extraction) on the sorted points: in each cell the first open point
// becomes the keeper; each later open point within twoD of the current keeper
// in X and Y is removed and becomes the keeper when it is higher (kind 1) or
// lower (kind 2), or as high and at a smaller X, or X and a smaller Y; open
// points farther away start another pass over the cell.
// Each pass's keeper gets DUP_SEED. pace ticks by row from barFrom to barTo.
// Returns the number of groups; -1 when pace saw the abort key.
int32_t GroupCellPoints(stDupGrid& grid, double twoD, int kind, GridFilterPace* pace, int barFrom, int barTo);

// Outcome of the search on the grid.
struct stDupSearch {
    bool aborted = false;
    int32_t groups = 0;       // representatives after stage 2
    int32_t removed = 0;      // points of state DUP_REMOVED
};
// The three stages over points 1..n (kind 1 or 2, distance d) on an allocated
// grid; the states are left in grid.state. Stops after the row or point at
// which pace saw the abort key (pace may be null).
stDupSearch SearchDuplicatePoints(const stRndPoint* points, int32_t n, int kind, double d, stDupGrid& grid,
                                  GridFilterPace* pace);
