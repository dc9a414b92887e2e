// Checks of raw memory shared by the memory tests.
#pragma once

#include <cstddef>

inline bool AllZero(const void* p, size_t bytes)
{
    const auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < bytes; ++i)
        if (c[i] != 0) return false;
    return true;
}
