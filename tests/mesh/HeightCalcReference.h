#pragma once
// The reference terrain of the height tests: a grid TIN written as a point file
// and its TIN file beside it.

#include "app/DocFileFormats.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

inline double RefSurface(double x, double y) { return 100.0 + 0.05 * x - 0.02 * y + 0.001 * x * y; }

// A 9 x 9 grid TIN over X 1000..1080, Y 2000..2080, loaded into the document too
// (for the scan of every triangle).
inline GridTin Reference() { return MakeGridTin(9, 9, 1000.0, 2000.0, 10.0, 10.0, RefSurface); }

// The TIN file of lines[1..m] as they are (hole marks kept).
inline void WriteReferenceLines(const std::string& base, const stTriLine* lines, int32_t m, int32_t countInHeader = -1)
{
    std::string tri;
    const int32_t head[4] = {0, 0, countInHeader < 0 ? m : countInHeader, 1};
    tri.append(reinterpret_cast<const char*>(head), sizeof(head));
    for (int32_t i = 1; i <= m; ++i) tri.append(reinterpret_cast<const char*>(&lines[i]), 16);
    ASSERT_TRUE(WriteFileBytes(base + ".TRI", tri));
}

inline void WriteReference(const std::string& base, const GridTin& tin, int32_t countInHeader = -1)
{
    char header[512];
    std::string rnd(header, static_cast<size_t>(FormatRndHeader(0, header)));
    int32_t k = 0;
    for (const TinPoint& t : tin.points) {
        stRndPoint p{};
        std::snprintf(p.name, sizeof(p.name), "R%d", ++k);
        p.X = t.x;
        p.Y = t.y;
        p.Z = t.z;
        char line[RND_LINE_BYTES];
        ASSERT_TRUE(FormatRndLine(&p, line));
        rnd.append(line, RND_LINE_BYTES);
    }
    ASSERT_TRUE(WriteFileBytes(base + ".rnd", rnd));
    const std::vector<stTriLine> lines = LinesFromTriangles(tin.triangles);
    WriteReferenceLines(base, lines.data(), static_cast<int32_t>(lines.size()) - 1, countInHeader);
}
