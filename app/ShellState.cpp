/*
 * Defines the session's shared handles and path buffers, null, zero or empty at start.
 */
#include "app/ShellState.h"

HWND g_MainFrameHwnd = nullptr;
HINSTANCE g_AppInstance = nullptr;
HANDLE g_BirdsEyeMapping = nullptr;
int32_t g_BirdsEyeAutoUpdate = 0;
HWND g_Tolv3DWindow = nullptr;
char g_TempPath4[MAX_PATH] = "";
char g_TempPath5[MAX_PATH] = "";
char g_QdnTempPath[MAX_PATH] = "";
