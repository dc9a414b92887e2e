#pragma once
// Sections along mesh rows or columns, without windows: the temporary straight
// alignment laid along one mesh axis, its stations named by mesh column and row,
// and the TIN samples across its plus stations kept as the section sample
// array. The dialog, the command and the section run are in MeshSections.h.

#include "mesh/MeshModel.h"

#include <cstdint>
#include <vector>

struct stRsnStation;

constexpr int32_t MESH_SECTION_FROM_TIN = 1;        // source: the TIN
constexpr int32_t MESH_SECTION_FROM_CONTOURS = 2;   // source: the contours
constexpr int32_t MESH_SECTION_ALONG_W = 0;         // direction 縦: a station per row, sections across L
constexpr int32_t MESH_SECTION_ALONG_L = 1;         // direction 横: a station per column, sections across W

// The first TIN line whose right triangle holds (x, y), with the plane's height
// there; 0 when none (z untouched).
int32_t FindTriangleAt(double x, double y, double* z);

// Names stations 1..n "col-row" (a plus station "col-row+distance" with its
// distance from the last regular station): the n-th regular station is column n
// of row 1 along L, or row n of column 1 along W; labels by style (0 digits,
// 1 letters). Names are cut to the name field.
void NameMeshStations(stRsnStation* stations, int32_t n, int32_t direction, int32_t colStyle, int32_t rowStyle);

// The TIN samples across each plus station: from its centre towards its right
// end (along L) or its left end (along W) at every pitch, up to the mesh's node
// count on that side; samples outside the TIN are left out. Each record holds X,
// Y, Z, the plus distance in PlanZ, and the regular stations before it and the
// step as Col and Row (swapped along W). find gives the height at a point (0:
// none).
std::vector<stMeshCell> MeshPlusStationSamples(const stRsnStation* stations, int32_t n, int32_t direction,
                                               int32_t (*find)(double x, double y, double* z));

// Replaces the alignment by the straight one from the mesh origin along the axis
// of direction (the alignment marked changed), with its station and section
// settings, computes its stations and names them by the mesh's label styles.
// false, nothing changed, without a mesh frame.
bool LayMeshSectionAlignment(int32_t direction);

// The samples as the section sample array (g_MeshOdnMem, g_MeshOdnCount); false,
// none kept, when the array cannot be had.
bool StoreMeshSectionSamples(const std::vector<stMeshCell>& samples);
// Frees the section sample array.
void FreeMeshSectionSamples();
