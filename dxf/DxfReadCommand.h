#pragma once
// Reading a background drawing for the user: the question, the bar in the
// status bar and the messages around ReadDxfIntoStore.

#include "dxf/DxfReader.h"

// The reader with its messages: asks (askDiscard) whether to discard a drawing
// already held, reads, and reports a file it could not read or that was too
// big, what it left out of a file it read, and a file that gave no record.
// True when the file was read.
bool ReadBackgroundDxf(const char* path, const stDxfReadOptions& options, bool askDiscard = true);
