#pragma once
// A small mesh for the mesh elevation text tests.

#include "mesh/MeshModel.h"

#include <vector>

// 3 columns x 2 rows, 1-based; cell (r, c) at X = 100 + r, Y = 200 + c, Z = r c
// + 0.5; cell (1, 2) has no elevation.
inline std::vector<stMeshCell> TestMeshCells()
{
    std::vector<stMeshCell> cells(7);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            stMeshCell& m = cells[c + 3 * (r - 1)];
            m = stMeshCell{};
            m.X = 100 + r;
            m.Y = 200 + c;
            m.Z = r * c + 0.5;
            m.ZFlag = r == 1 && c == 2 ? 0 : 1;
        }
    return cells;
}
