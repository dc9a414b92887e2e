#pragma once
// Running programs outside the build for cross-checks (awk, python3, gdal-bin,
// proj-bin): whether one is installed, and what a command prints.

#include <cstdio>
#include <cstdlib>
#include <string>

// The command's standard output; empty when it could not run or failed.
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (pclose(p) != 0) out.clear();
    return out;
}

inline bool Have(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}
