#pragma once
// Handles and names the main frame makes when it is created and that code
// below the windows uses: the frame's window, the program instance, the shared
// memory of the 3D program and the temporary file names of the session.

#include "platform/base/Win32Types.h"

#include <cstdint>

extern HWND g_MainFrameHwnd;
extern HINSTANCE g_AppInstance;
// The 1024-byte shared memory the 3D program reads; null when it could not be made.
extern HANDLE g_BirdsEyeMapping;
// The 3D viewing program: whether every full redraw is published to it, and its
// window while one is known.
extern int32_t g_BirdsEyeAutoUpdate;
extern HWND g_Tolv3DWindow;
extern char g_TempPath4[MAX_PATH];
extern char g_TempPath5[MAX_PATH];
extern char g_QdnTempPath[MAX_PATH];
