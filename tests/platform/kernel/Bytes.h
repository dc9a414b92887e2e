// Checks of raw memory shared by the memory tests.
#pragma once

#include "platform/fs/FileStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline bool AllZero(const void* p, size_t bytes)
{
    const auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < bytes; ++i)
        if (c[i] != 0) return false;
    return true;
}

// True when the system's map of this process gives the page advice flag ("hg"
// huge pages, "nh" no huge pages) to the first whole 2 MB page inside
// [p, p + bytes) (false when there is none).
inline bool PagesAdvised(const void* p, size_t bytes, const char* flag)
{
    constexpr uintptr_t page = uintptr_t{2} << 20;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
    if (at + page > reinterpret_cast<uintptr_t>(p) + bytes) return false;
    FILE* maps = kfopen("/proc/self/smaps", "rb");
    if (!maps) return false;
    bool inside = false, advised = false;
    char text[1024];
    while (std::fgets(text, sizeof(text), maps)) {
        unsigned long long lo = 0, hi = 0;
        char dash = 0;
        const std::string line(text);
        if (std::sscanf(text, "%llx%c%llx", &lo, &dash, &hi) == 3 && dash == '-') {
            inside = lo <= at && at < hi;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            advised = (line.substr(0, line.find_last_not_of("\r\n") + 1) + " ").find(std::string(" ") + flag + " ") !=
                      std::string::npos;
            break;
        }
    }
    std::fclose(maps);
    return advised;
}
