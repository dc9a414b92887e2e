#pragma once
// The mesh frame dragged by the view's cursor.

#include "mesh/MeshFrameEdit.h"

// UpdateMeshFrameAt at the cursor's world position g_CursorWorldX/Y.
void UpdateMeshFrame(int handle, int commit);
