/*
 * Answers queries about memory, address space and processors from sysinfo, getrlimit, sysconf and
 * /proc. Memory figures start from sysinfo and are refined from /proc/meminfo; GlobalMemoryStatus
 * only reshapes what GlobalMemoryStatusEx computed. Nothing is cached between calls. A memory
 * source that cannot be read leaves a fallback value instead of failing the call.
 */
#include "SystemInfo.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// User address space of a 64-bit process (47 bits), as Windows reports it.
constexpr uint64_t USER_ADDRESS_SPACE = uint64_t{1} << 47;
constexpr uintptr_t LOWEST_USER_ADDRESS = 0x10000;
constexpr DWORD ALLOCATION_GRANULARITY = 64 * 1024;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;
constexpr DWORD PROCESSOR_AMD_X8664 = 8664;

struct MemInfo {
    uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
};

// Value in bytes of a "Name: N kB" line of a /proc file; false when absent.
bool ReadKbField(const char* path, const char* name, uint64_t* bytes)
{
    FILE* f = std::fopen(path, "re");
    if (!f) return false;
    char line[256];
    const size_t len = std::strlen(name);
    bool found = false;
    unsigned long long kb = 0;
    while (!found && std::fgets(line, sizeof(line), f)) {
        // The colon test stops a name from matching a longer one that begins the same way. After a
        // full match line[len] is at worst the terminator, so the index stays inside the buffer.
        if (std::strncmp(line, name, len) != 0 || line[len] != ':') continue;
        found = std::sscanf(line + len + 1, "%llu", &kb) == 1;   // not file data: /proc/meminfo
    }
    std::fclose(f);
    // Written only on success, so a value the caller stored beforehand survives as the fallback.
    if (found) *bytes = kb * 1024;
    return found;
}

MemInfo ReadMemInfo()
{
    MemInfo m;
    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
        // sysinfo counts in units of mem_unit bytes; the widening comes before the multiplication
        // so that the product is formed in 64 bits.
        m.total = uint64_t{si.totalram} * si.mem_unit;
        m.available = (uint64_t{si.freeram} + si.bufferram) * si.mem_unit;
        m.swapTotal = uint64_t{si.totalswap} * si.mem_unit;
        m.swapFree = uint64_t{si.freeswap} * si.mem_unit;
    }
    ReadKbField("/proc/meminfo", "MemAvailable", &m.available);   // better than free + buffers
    // The two figures come from different sources. The cap keeps total - available from wrapping
    // below zero in the load calculation.
    if (m.available > m.total) m.available = m.total;
    return m;
}

// The soft RLIMIT_AS when it is set and below 47 bits, otherwise the full user space.
uint64_t AddressSpaceLimit()
{
    rlimit lim {};
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < USER_ADDRESS_SPACE)
        return lim.rlim_cur;
    return USER_ADDRESS_SPACE;
}

} // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status)
{
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const MemInfo m = ReadMemInfo();
    status->ullTotalPhys = m.total;
    status->ullAvailPhys = m.available;
    // With 16 GB in total and 4 GB available this is 12 * 100 / 16 = 75. A total of 0, left by a
    // failed sysinfo, gives 0 instead of a division by zero.
    status->dwMemoryLoad = m.total ? static_cast<DWORD>((m.total - m.available) * 100 / m.total) : 0;
    status->ullTotalPageFile = m.total + m.swapTotal;
    status->ullAvailPageFile = m.available + m.swapFree;
    status->ullTotalVirtual = AddressSpaceLimit();
    // Stays 0 when VmSize cannot be read, and the whole address space then counts as available.
    uint64_t used = 0;
    ReadKbField("/proc/self/status", "VmSize", &used);
    status->ullAvailVirtual = used < status->ullTotalVirtual ? status->ullTotalVirtual - used : 0;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    if (!status) return;
    MEMORYSTATUSEX ex {};
    // GlobalMemoryStatusEx rejects a structure without this size, and the copy below would then
    // hold zeros.
    ex.dwLength = sizeof(ex);
    GlobalMemoryStatusEx(&ex);
    *status = MEMORYSTATUS{sizeof(MEMORYSTATUS), ex.dwMemoryLoad, ex.ullTotalPhys, ex.ullAvailPhys,
                           ex.ullTotalPageFile, ex.ullAvailPageFile, ex.ullTotalVirtual, ex.ullAvailVirtual};
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (!info) return;
    *info = SYSTEM_INFO{};
#if defined(__x86_64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwProcessorType = PROCESSOR_AMD_X8664;
#elif defined(__aarch64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#else
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
    info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(LOWEST_USER_ADDRESS);
    // The address of the last usable byte, not one past it: 2^47 - 0x10000 - 1 = 0x7FFFFFFEFFFF.
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(USER_ADDRESS_SPACE - LOWEST_USER_ADDRESS - 1);
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = cpus > 0 ? static_cast<DWORD>(cpus) : 1;
    // One bit per processor: 8 processors give (1 << 8) - 1 = 0xFF. From 64 on the shift would be
    // as wide as the type, which is undefined, so all bits are set directly.
    info->dwActiveProcessorMask = info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR{0}
                                                                   : (DWORD_PTR{1} << info->dwNumberOfProcessors) - 1;
    info->dwAllocationGranularity = ALLOCATION_GRANULARITY;
}

int GetRunnableTaskCount()
{
    // "0.52 0.58 0.59 3/1187 12345": runnable / all tasks after the averages.
    char text[128];
    FILE* fp = std::fopen("/proc/loadavg", "r");
    if (!fp) return 0;
    const size_t n = std::fread(text, 1, sizeof(text) - 1, fp);
    std::fclose(fp);
    // fread adds no terminator and sscanf needs one; the read above left room for it.
    text[n] = '\0';
    double load[3];
    int runnable = 0;
    int all = 0;
    if (std::sscanf(text, "%lf %lf %lf %d/%d", &load[0], &load[1], &load[2], &runnable, &all) != 5) return 0;   // not file data: /proc/loadavg
    return runnable > 0 ? runnable : 0;
}
