#pragma once
// The command's run of a basic-item XML file: the store's question, the wait
// cursor, the main frame disabled and a status-bar bar while the file is read,
// then what became of it.

#include "xml/GsiXmlImport.h"

#include <cstdint>

// scan: only sets g_PlaneZone from the first position (or the south-west corner
// of a grid). Otherwise reads the file into the store; before the first file of
// a batch (fileIndex 0) it asks whether to discard the drawing held. 0 when
// read (or scanned); -1 when the file cannot be opened (no message), cannot be
// read whole or the store could not grow (both reported; this file's records
// are taken away, earlier files' stay). A file without a position is reported.
int ImportGsiXml(int32_t scan, const char* path, int32_t fileIndex, const stMapClassStyle& style);
