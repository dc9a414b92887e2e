#pragma once
// Ground-surface extraction: filters a dense point cloud down to the points on
// the ground (type 2, the lowest) or on the top surface (type 1, the highest).
//
//   seeds   one point per cell of size x (the judgement distance): the lowest
//           (type 2) or highest (type 1) of each group, as the duplicate check
//           groups them (points/DupGrid.h); the others are removed for good;
//   passes  at cell sizes s = x, 2x, 4x and x: every point P still in is tested
//           against the mean height of its neighbours, the points within 2s of
//           it in X and Y in its cell (the later open ones of the chain) and
//           the eight cells around it (open or accepted); with at least three
//           neighbours P goes when it stands more than s x tan 70 degrees above
//           that mean (type 2; below it for type 1). A point exactly at the
//           limit stays. After a removal the neighbours within 2s are open
//           again and the scan goes back one row and one column, so they are
//           tested against their new neighbourhood.
// Points with a non-zero first flag take no part and always stay. In the
// passes the cell rows run along Y and the columns along X.

#include "platform/afx/Afx.h"
#include "points/DupRemoval.h"

#include <cstdint>

class CProgressBar;

constexpr int GROUND_KEEP_HIGH = DUP_KEEP_HIGHEST;   // type 1: the top surface
constexpr int GROUND_KEEP_LOW = DUP_KEEP_LOWEST;     // type 2: the ground
constexpr int GROUND_STEPS = 6;                      // steps the progress window counts

// ---- The arithmetic, on any point array ---------------------------------------------------------

// The seed step over points 1..n on a grid whose keys and states
// ComputeDupKeys set for cell size x. 1 done, 0 aborted (pace saw 'Q').
int GroundFilterSeeds(const stRndPoint* points, int32_t n, int type, double x, stDupGrid& grid,
                      GridFilterPace* pace);
// One pass at cell size s over the points the seed step and earlier passes
// left (states DUP_SEED or DUP_KEPT; DUP_REMOVED and DUP_EXCLUDED stay), on
// the grid of the seed step. rowCounts (4096 entries, may be null) is room
// for the progress shown. 1 done, 0 aborted.
int GroundFilterPass(const stRndPoint* points, int32_t n, int type, double s, stDupGrid& grid,
                     GridFilterPace* pace, int32_t* rowCounts = nullptr);

// ---- The run on the document's points -----------------------------------------------------------

extern int32_t g_GroundType;
extern double g_GroundCellSize;
extern int32_t g_GroundPointCount;
extern stRndPoint* g_GroundPoints;
extern HWND g_GroundOwner;                 // -1 when none
extern uint32_t g_GroundStartTime;
extern bool g_GroundAborted;
extern CProgressBar* g_GroundProgressBar;
extern stDupGrid g_GroundGrid;

// The whole run on g_RndPoints at g_DupTolerance: seeds, the four passes, the
// result question and the removal. After a removal the outline and the TIN
// go. 0 when the run ended (also after an abort or Cancel); -1 when it failed
// (its message was shown). A type other than 1 or 2 returns 0 at once.
int ExtractGroundSurface(int type);

// The steps of the run, as ExtractGroundSurface calls them.
bool GroundExtractBegin(HWND owner, int type, stRndPoint* points);
// 1 done, 0 aborted (g_GroundAborted set); Run also -1 when its row counters
// cannot be had (message shown).
int GroundExtractPickSeeds();
int GroundExtractRun(double cellSize);
void GroundExtractFinish();
void GroundExtractEnd();
bool AllocGroundGrid();
void FreeGroundGrid();
