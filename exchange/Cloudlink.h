#pragma once
// The point-cloud library (libCloudlink.so in the program folder), loaded once
// for the run and unloaded at the program's exit; its entry points are looked up
// by name at every use.

#include "cloudlink/CloudlinkApi.h"
#include "platform/base/Win32Types.h"

extern HMODULE g_CloudlinkDll;

// 1 when the library is loaded (now or before), 0 when it cannot be.
int LoadCloudlink();
// The exit: LASPreFreeLiblary when the library has it, then the library freed.
void FreeCloudlink();

// The reading or the writing entry points; ok is false when one is missing
// (LASGetLastError too, which gives a failed read its reason).
struct stCloudlinkReadCalls {
    PFN_ReadLASFileOpen open = nullptr;
    PFN_ReadLASHeader header = nullptr;
    PFN_ReadLASNextPoints next = nullptr;
    PFN_ReadLASFileClose close = nullptr;
    PFN_LASGetLastError lastError = nullptr;
    bool ok = false;
};
struct stCloudlinkWriteCalls {
    PFN_WriteLASFileOpenAs open = nullptr;
    PFN_WriteLASHeader header = nullptr;
    PFN_WriteLASPoint point = nullptr;
    PFN_WriteLASFileClose close = nullptr;
    bool ok = false;
};
stCloudlinkReadCalls CloudlinkReadCalls();
stCloudlinkWriteCalls CloudlinkWriteCalls();

constexpr char CLOUDLINK_ENTRY_MISSING[] = "DLL内に必要な関数が見つからない";
