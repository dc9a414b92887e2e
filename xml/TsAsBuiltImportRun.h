#pragma once
// The command's run of a total-station as-built file: while the file is read
// the main frame is disabled, a bar in the status bar shows how far it got,
// and waiting messages run every 110 ms; with several alignments the user is
// asked, one after the other, which becomes the alignment.

#include "xml/TsAsBuiltImport.h"

// 1 when the file was read; 0 when a station array could not grow (reported;
// what was read stays); -1 when the file cannot be opened (no message).
int ImportTsAsBuiltXml(const char* path);
