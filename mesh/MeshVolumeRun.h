#pragma once
// The volume commands on the document's mesh.

#include <cstdint>

// The four-point average run on the document's mesh (dialog result 1: area run),
// with the progress window; then the cell centres and the totals report. 0.
int32_t CalcMeshVolumeFourPointAverage(int32_t dialogResult, int32_t partialMode);
// The one-point and the prism method on the document's mesh, likewise. 0.
int32_t CalcMeshVolumeOnePoint();
int32_t CalcMeshVolumeFourPointPrism();
