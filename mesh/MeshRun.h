#pragma once
// What the two mesh elevation computations share around their node loops: the
// frame's counts, the calculation area and the fill of nodes without an
// elevation. Used by mesh/ only; the checks before a run and the steps after it,
// with their messages, are in mesh/MeshRunSteps.h.

#include "mesh/MeshElevation.h"

#include <cstdint>

// The frame's counts from a layout.
void SetMeshLayoutGlobals(const stMeshLayout& layout);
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
