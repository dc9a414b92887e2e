#pragma once
// Running programs outside the build for cross-checks (awk, python3, gdal-bin,
// proj-bin, node): whether one is installed, and what a command prints.
//
// The tools a check compares with are test dependencies like the compiler:
// scripts/setup-deps.sh installs the Debian packages (the programs, and the
// Python modules of /usr/bin/python3), scripts/setup-node.sh the node
// packages. A check whose tool is missing fails, naming the tool and the script
// to run, so that no check passes by not running:
//   ASSERT_TRUE(OutsideTools({"gdal_translate", "cs2cs"}));
//   ASSERT_TRUE(PythonModules({"ezdxf"}));

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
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

// The Python the checks run: the system's, which has the Debian modules (a
// Python of the user's own may come first on the PATH).
constexpr char SYSTEM_PYTHON[] = "/usr/bin/python3";

namespace outside_tools {

inline ::testing::AssertionResult Missing(const std::string& what, const char* script)
{
    return ::testing::AssertionFailure() << what << ": run " << script
                                         << " (the outside checks' tools are test dependencies)";
}

inline std::string Listed(const std::string& list, const std::string& name)
{
    return list.empty() ? name : list + ", " + name;
}

} // namespace outside_tools

// Success when every program is on the PATH; else a failure naming the missing ones.
inline ::testing::AssertionResult OutsideTools(std::initializer_list<const char*> programs)
{
    std::string missing;
    for (const char* program : programs)
        if (std::system((std::string("command -v '") + program + "' >/dev/null 2>&1").c_str()) != 0)
            missing = outside_tools::Listed(missing, program);
    if (missing.empty()) return ::testing::AssertionSuccess();
    return outside_tools::Missing("not installed: " + missing, "scripts/setup-deps.sh");
}

// Success when the system's Python imports every module; else a failure naming the missing ones.
inline ::testing::AssertionResult PythonModules(std::initializer_list<const char*> modules)
{
    std::string missing;
    for (const char* module : modules)
        if (std::system((std::string(SYSTEM_PYTHON) + " -c 'import " + module + "' >/dev/null 2>&1").c_str()) != 0)
            missing = outside_tools::Listed(missing, module);
    if (missing.empty()) return ::testing::AssertionSuccess();
    return outside_tools::Missing(std::string("not importable by ") + SYSTEM_PYTHON + ": " + missing,
                                  "scripts/setup-deps.sh");
}

// Fixtures made by a Python script (its text) that the system's Python runs
// with folder as its argument, the modules it imports checked first: success
// when it ran and exited with 0; else a failure with what it printed.
inline ::testing::AssertionResult PythonFixtures(const std::string& folder, const char* script,
                                                 std::initializer_list<const char*> modules)
{
    const ::testing::AssertionResult have = PythonModules(modules);
    if (!have) return have;
    const std::string path = folder + "/fixtures.py";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool written = f && std::fputs(script, f) >= 0;
    if (f) written = std::fclose(f) == 0 && written;
    if (!written) return ::testing::AssertionFailure() << "the script could not be written to " << path;
    bool made = false;
    const std::string said = CommandOutput(std::string(SYSTEM_PYTHON) + " " + path + " " + folder + " 2>&1", &made);
    if (made) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the fixtures were not made: " << said;
}

// Success when node is installed and every package is in folder/node_modules;
// else a failure naming what is missing.
inline ::testing::AssertionResult NodePackages(const std::string& folder, std::initializer_list<const char*> packages)
{
    const ::testing::AssertionResult node = OutsideTools({"node"});
    if (!node) return node;
    std::string missing;
    for (const char* package : packages)
        if (!std::filesystem::exists(folder + "/node_modules/" + package + "/package.json"))
            missing = outside_tools::Listed(missing, package);
    if (missing.empty()) return ::testing::AssertionSuccess();
    return outside_tools::Missing("node packages not installed in " + folder + ": " + missing, "scripts/setup-node.sh");
}

// Success when the folder of test files is there; else a failure naming it and
// what gives it (the files are kept outside the source tree).
inline ::testing::AssertionResult FixtureFolder(const std::string& folder, const char* setting)
{
    if (std::filesystem::is_directory(folder)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no folder " << folder << ": set " << setting << " to where its files are";
}
