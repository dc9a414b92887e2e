#pragma once
// The two mesh-elevation runs on the document's arrays, with their progress
// window and messages (they live with the windows).
#include "mesh/MeshElevation.h"

#include <cstdint>

// The TIN under every node (of the staggered layout when asked); rows one after the
// other on this thread, the nodes of a row on all threads. missingRule 1 lowest,
// 2 highest, else givenElev. withOutline adds the outline crossings (not for a
// staggered layout, which the callers never ask for).
int32_t CalcMeshElevationsByTriangles(int32_t missingRule, double givenElev, int32_t toPlan, int32_t withOutline,
                                      int32_t staggered);
// The contour work file's lines crossed with every row line; method
// MESH_CONTOUR_LINEAR or MESH_CONTOUR_CURVE; the other arguments as above.
int32_t CalcMeshElevationsFromContours(int32_t method, int32_t missingRule, double givenElev, int32_t toPlan,
                                       int32_t withOutline);
