#pragma once
// Lines of a point file (.RND) in its columns, for the merge tests.

#include <cstdio>
#include <string>

// A point line in the file's columns.
inline std::string RndLine(const char* name, double x, double y, double z, int f1 = 0, int f2 = 0, int f3 = 0)
{
    char line[96];
    std::snprintf(line, sizeof(line), "%-8.8s%16.4f%16.4f%12.3f%3d%3d%3d\r\n", name, x, y, z, f1, f2, f3);
    return line;
}

// The five header lines a point file starts with.
inline std::string Header()
{
    std::string h;
    for (int i = 0; i < 5; ++i) h += "********************\r\n";
    return h;
}
