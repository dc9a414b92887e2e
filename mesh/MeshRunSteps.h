#pragma once
// The checks before a mesh elevation run and the steps after its nodes, with
// their messages and the progress window. Used by mesh/ only.

#include "mesh/MeshElevation.h"
#include "platform/base/Win32Types.h"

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
