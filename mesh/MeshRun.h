#pragma once
// What the two mesh elevation computations share around their node loops: the
// checks before they start, the calculation area, the stores of a finished
// grid, the steps after the nodes and their messages. Used by mesh/ only.

#include "mesh/MeshElevation.h"
#include "platform/base/Win32Types.h"

#include <cstdint>

class CJdnInfoScope;

// The layout of the current frame for a computation, or false after its message:
// a pitch larger than its extent (or not a number above 0), a plan list already
// full for a plan computation, or a grid whose records the node array cannot
// hold. The node array then has room for the grid (it only grows: records of the
// mesh before stay until the computation stores its own).
bool PrepareMeshLayout(bool toPlan, bool staggered, stMeshLayout* layout);
// The frame's counts from a layout.
void SetMeshLayoutGlobals(const stMeshLayout& layout);
// "メッシュデータ作業用メモリが確保できませんでした。"
void ShowMeshWorkMemoryMessage();

// The calculation area as two coordinate lists (its closing point included).
struct stMeshAreaCopy {
    double x[MESH_AREA_MAX_POINTS + 1];
    double y[MESH_AREA_MAX_POINTS + 1];
    int32_t count = 0;
};
stMeshAreaCopy CopyMeshArea();
// Outside the area (when there is one); a node on its boundary is inside.
bool OutsideMeshArea(const stMeshAreaCopy& area, double x, double y);

// After a current computation: each node without an elevation gets the lowest
// (rule 1) or highest (rule 2) elevation found, or givenElev (any other rule, and
// every rule when nothing was found); every node's plan elevation becomes its
// current one.
void FillMissingNodes(stMeshCell* cells, int64_t held, int32_t count, int32_t missingRule, double givenElev,
                      const stMeshElevRange& range);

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
