#pragma once
// The numeric-map commands: the import, which asks whether to use public
// coordinates (and the zone and datum), and the writer beside the data file.

#include "xml/NumericMapGrid.h"

// The command's reader: reads the file, asks whether to use public coordinates
// (and the zone and datum), then replaces the points, the TIN and the outline.
// Every failure is reported and leaves the data as they were. True when the
// data were replaced.
bool ImportNumericMap(const char* path);

// Writes the points back as a 50 m numeric map of 136 x 165 nodes ("釜房.MEM")
// beside the data file; nothing when the data are unchanged. Fewer points, an
// existing file the user will not overwrite and a failed write are told.
void WriteNumericMapMesh();
