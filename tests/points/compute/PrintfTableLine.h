#pragma once
// The line the C library's printf writes for point n of the point table: what
// the table's own text must match, byte for byte.

#include "app/DataStore.h"

#include <cstdio>
#include <string>

inline std::string PrintfLine(int n, const stRndPoint& p)
{
    char line[2048];
    std::snprintf(line, sizeof(line), "%4d\t%12.3f\t%12.3f\t%12.3f\t%s\n", n, p.X, p.Y, p.Z, p.name);
    return line;
}
