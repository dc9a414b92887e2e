#pragma once
// Figures about the machine: memory in use and free (from /proc/meminfo), the
// page file (physical memory plus swap), the process's address space, and the
// page size, allocation granularity and processor count.

#include "platform/base/WinError.h"

struct MEMORYSTATUSEX {
    DWORD dwLength;                  // the caller sets sizeof(MEMORYSTATUSEX)
    DWORD dwMemoryLoad;              // per cent of physical memory in use
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;          // MemAvailable: what can be had without swapping
    DWORDLONG ullTotalPageFile;      // physical memory plus swap
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;       // user address space of this process
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;

struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
};
using LPMEMORYSTATUS = MEMORYSTATUS*;

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;   // 64 KiB, where VirtualAlloc reservations start
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

// FALSE with ERROR_INVALID_PARAMETER unless dwLength is sizeof(MEMORYSTATUSEX).
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);
// The older form; sets dwLength itself.
void GlobalMemoryStatus(LPMEMORYSTATUS status);
void GetSystemInfo(LPSYSTEM_INFO info);
// Tasks runnable on the machine at this moment, the calling thread included (the
// fourth field of /proc/loadavg); 0 when it cannot be read.
int GetRunnableTaskCount();
