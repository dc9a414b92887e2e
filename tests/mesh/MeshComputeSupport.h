#pragma once
// What the mesh computation tests share, without windows: a fresh mesh state,
// frames set in one call, the node records read back, an independent TIN
// height by scanning every triangle, and contour work files written from plain
// polylines.

#include "app/DataStore.h"
#include "mesh/MeshModel.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every mesh global back to its start value; the mesh arrays freed.
void ResetMeshState();
// The frame (rotation in degrees) and its pitches; g_MeshValid set.
void SetMeshFrame(double originX, double originY, double rotation, double length, double width, double pitchL,
                  double pitchW);
// Records 1..count of the node array (count: g_MeshCellCount when negative).
std::vector<stMeshCell> MeshCells(int64_t count = -1);
// Records 1..count of an outline array.
std::vector<stMeshOutlinePt> OutlineRecords(HGLOBAL mem, int32_t count);
// The calculation area as a closed polygon of the given corners.
void SetMeshArea(const std::vector<std::pair<double, double>>& corners);

// The height of the document's TIN at (x, y) by a scan of every right triangle
// (barycentric, edges included within 1e-9 of the area); false outside.
bool BruteForceTinZ(double x, double y, double* z);

// Checks that a point-file line (without its line end) reads back through the
// point reader as a point at x, y, z.
void ExpectRndLineReadsBack(const std::string& line, double x, double y, double z);


// The document's arrays made as at start-up and freed after each test, the mesh
// reset before and after it, the work and scratch files in a private folder.
class MeshComputeTest : public ::testing::Test {
protected:
    MeshComputeTest() { InitDocumentData(); }
    void SetUp() override;
    void TearDown() override;

    TestTempDir dir;
};
