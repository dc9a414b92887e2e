#pragma once
// A switch that lets tests reach the point limit of the readers with a few
// points.

#include <cstdint>

// From now on the readers take at most limit points in all; 0: IMPORT_POINT_LIMIT again.
void SimulateImportPointLimit(int32_t limit);
