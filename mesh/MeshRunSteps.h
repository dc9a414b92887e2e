#pragma once
// The checks before a mesh elevation run and the steps after its nodes, with
// their messages and the progress window. Used by mesh/ only.

#include "mesh/MeshElevation.h"
#include "platform/base/Win32Types.h"

#include <vector>

class CJdnInfoScope;

// The layout of the current frame for a computation, or false after its message:
// a pitch larger than its extent (or not a number above 0), a plan list already
// full for a plan computation, or a grid whose records the node array cannot
// hold. The node array then has room for the grid (it only grows: records of the
// mesh before stay until the computation stores its own).
bool PrepareMeshLayout(bool toPlan, bool staggered, stMeshLayout* layout);
// "メッシュデータ作業用メモリが確保できませんでした。"
void ShowMeshWorkMemoryMessage();

// How a computation ended, for FinishMeshRun.
struct stMeshRunEnd {
    bool toPlan = false;
    bool withOutline = false;
    bool cancelled = false;
    UINT finishedText = 0;    // plan computation: shown at the end
    UINT askSaveText = 0;     // current computation: asks whether to save the mesh
};
// The steps after the nodes: a current computation empties the OUTLINE array; a
// finished plan computation gets its plan list entry; when asked and not cancelled
// the outline crossings (the progress window says so); then the progress window
// closes and the flags of the mesh are set (a cancelled current computation
// leaves its elevations not computed).
void FinishMeshRun(const stMeshRunEnd& end, CJdnInfoScope& info);
// The closing message of a finished computation, or its question and the save
// dialog; nothing when cancelled or in a silent run.
void ShowMeshRunEnd(const stMeshRunEnd& end);

// What a node pass changes (the layout, the node records, the plan list and its
// flags), kept so that a pass that is cancelled or fails part way leaves the
// mesh as it was.
struct stMeshBeforeNodes {
    bool kept = false;                   // false: memory did not allow the copy
    int32_t rows = 0, cols = 0, count = 0;
    std::vector<stMeshCell> cells;       // records 1..cells.size()
    std::vector<stMeshPlanEntry> plans;  // g_MeshPlanList[0..MESH_PLAN_LIST_SIZE]
    int32_t planListCount = 0, planOutlineCount = 0, planValid = 0;
};
// newCount: the nodes of the layout the pass writes.
stMeshBeforeNodes KeepMeshBeforeNodes(int32_t newCount);
void RestoreMeshBeforeNodes(const stMeshBeforeNodes& b);
