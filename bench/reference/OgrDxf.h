#pragma once
// OGR's DXF driver as a reference timing: compiled apart, without the program's
// character set, and only when GDAL's development files are installed.

#include <cstdint>

// Seconds (wall clock) to open the drawing with OGR's DXF driver and fetch every
// feature of every layer once, each feature freed as it comes; the feature count.
// 0 seconds when the file cannot be opened.
double OgrDxfFeatureLoopSeconds(const char* path, int64_t* features);
