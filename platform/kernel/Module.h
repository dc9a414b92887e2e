#pragma once
// The running program's own file and folder. The program folder is where the
// executable lies; sample data and sibling programs are looked up there, never
// anything written (it may be read-only).

#include "platform/base/Win32Types.h"

// Full path of the executable (hModule must be null) as CP932 text; returns the
// length copied, 0 on failure. Truncated to size - 1 bytes like its model.
DWORD GetModuleFileName(HMODULE hModule, char* out, DWORD size);
// The program folder, CP932, ending in '/'.
const char* GetProgramFolder();
// Tests point the program folder elsewhere (a fixture folder); null restores it.
void SetProgramFolderForTesting(const char* folder);
