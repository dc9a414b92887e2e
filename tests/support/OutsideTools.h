#pragma once
// Running programs outside the build for cross-checks (awk, python3, gdal-bin,
// proj-bin): whether one is installed, and what a command prints.

#include <cstdio>
#include <cstdlib>
#include <string>

// The command's standard output, kept when the command fails (it may tell why);
// *succeeded, when given, says whether it ran and exited with 0.
inline std::string CommandOutput(const std::string& command, bool* succeeded = nullptr)
{
    std::string out;
    if (succeeded) *succeeded = false;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const bool ok = pclose(p) == 0;
    if (succeeded) *succeeded = ok;
    return out;
}

// The command's standard output; empty when it could not run or failed.
inline std::string RunCommand(const std::string& command)
{
    bool ok = false;
    std::string out = CommandOutput(command, &ok);
    return ok ? out : std::string();
}

inline bool Have(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}
