#pragma once
// The DEM XML commands over GsiDemRead: one file with its messages, and a batch
// of files with the progress, the zone and the point array sized for all.

#include "platform/afx/Afx.h"
#include "xml/GsiDemRead.h"

#include <cstdint>
#include <vector>

// scan: only sets g_PlaneZone from the grid's south-west corner. Otherwise
// appends the file's values after the points held. 0 when read or scanned; -1
// when the file cannot be opened (no message), cannot be read whole, holds a
// grid too large, or the point array cannot grow: then none of this file's
// points stay (the points before it do) and the file is named in a message.
// Shows the wait cursor and disables the main window; the caller enables it.
int ImportGsiDemXml(int32_t scan, const char* path);

// Reads the files in order after sizing the point array from their sizes, with
// the progress in the status bar. The first file gives the zone, which the user
// confirms (CSet_19). -1 when no zone was found, the zone was not confirmed or
// no point at all was read; 0 otherwise (also when a later file failed and
// ended the batch: the files before it stay).
int ImportGsiDemFiles(const std::vector<CString>& paths);
