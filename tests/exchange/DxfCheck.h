#pragma once
// Runs the outside DXF check (ezdxf's recovering reader with audit, its plain
// reader, ogrinfo) on a written file and returns its report lines, sorted:
// "audit <errors> <fixes>", "entity <type> <layer> <count>", "text <text>",
// "ogr <layer> <count>" (UTF-8). encoding: of a file without a header, else null.

#include "tests/support/OutsideTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Success when the check can run: ezdxf for the system's Python, and ogrinfo.
inline ::testing::AssertionResult DxfCheckTools()
{
    const ::testing::AssertionResult ezdxf = PythonModules({"ezdxf"});
    return ezdxf ? OutsideTools({"ogrinfo"}) : ezdxf;
}

// colours: the entity lines carry the colour number before the count.
inline std::vector<std::string> RunDxfCheck(const std::string& path, const char* encoding = nullptr,
                                            bool colours = false)
{
    std::string cmd = std::string(SYSTEM_PYTHON) + " " + DXF_CHECK_SCRIPT + " '" + path + "'";
    if (encoding) cmd += std::string(" ") + encoding;
    if (colours) cmd += " --colours";
    const std::string out = CommandOutput(cmd + " 2>&1");   // a failure's output is listed too
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}
