#pragma once
// Dynamic libraries, loaded from the program folder only. The Windows name is
// mapped to the library file: "Cloudlink.dll" (or "Cloudlink") is
// "<program folder>/libCloudlink.so", else "<program folder>/Cloudlink.so";
// a name ending in ".so" is taken as spelled. Case is matched as spelled first,
// then without regard to ASCII case.

#include "platform/base/WinError.h"

using FARPROC = INT_PTR (*)();

// Null with ERROR_MOD_NOT_FOUND when the name holds a folder or drive, or no
// such file lies in the program folder; ERROR_BAD_EXE_FORMAT when it cannot be
// loaded. Loading the same library again counts a reference.
HMODULE LoadLibrary(const char* name);
// Null with ERROR_PROC_NOT_FOUND when the library has no such symbol (ordinals
// are not supported); ERROR_INVALID_HANDLE for a handle not loaded here.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Drops one reference; the library is unloaded with the last.
BOOL FreeLibrary(HMODULE module);
