/*
 * Passes a handle drag on to UpdateMeshFrameAt at the cursor's world position.
 */
#include "mesh/MeshFrameDrag.h"

#include "app/TerravaView.h"

void UpdateMeshFrame(int handle, int commit) { UpdateMeshFrameAt(handle, commit, g_CursorWorldX, g_CursorWorldY); }
