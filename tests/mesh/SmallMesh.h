#pragma once
// A mesh of 3 x 2 nodes with heights 101 to 106, its elevations and volumes
// marked valid, on the frame as it is: small enough to write and read back.

#include "mesh/MeshModel.h"

#include <gtest/gtest.h>

inline void FillSmallMesh()
{
    g_MeshCols = 3;
    g_MeshRows = 2;
    g_MeshCellCount = 6;
    g_MeshElevValid = g_MeshVolumeValid = 1;
    ASSERT_TRUE(EnsureMeshCellRoom(MeshRecordsFor(6)));
    CMeshCellLock lock(g_MeshCellsMem);
    for (int32_t i = 1; i <= 6; ++i) {
        lock.Get()[i].Col = (i - 1) % 3 + 1;
        lock.Get()[i].Row = (i - 1) / 3 + 1;
        lock.Get()[i].Z = 100 + i;
    }
}
