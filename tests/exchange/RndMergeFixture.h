#pragma once
// What the point file merge tests share without windows: lines of a point file
// (.RND) in its columns, and six points in memory, four of them a closed square
// outline, one inside and one outside.

#include "app/PickLists.h"
#include "app/PlaneGeometry.h"
#include "resources/ProgramResources.h"
#include "tests/exchange/ImportArrays.h"

#include <cstdio>
#include <string>
#include <vector>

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

class RndMergeArraysTest : public ImportArraysTest {
protected:
    // Points 1-4: the square outline 0..10 (X north, Y east), 5: inside, 6: outside.
    void SetUp() override
    {
        ImportArraysTest::SetUp();
        RegisterTerravaResources();
        LoadTestPoints({{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"},
                        {5, 5, 5, "IN"}, {20, 20, 6, "OUT"}});
        MarkOutline();
    }
    // The outline list of points 1-4 as the outline tools leave it.
    void MarkOutline()
    {
        list = {4, 1, 2, 3, 4, 1, 0};
        for (int32_t i = 1; i <= 4; ++i) g_RndPoints[i].state |= RND_STATE_OUTLINE;
        OrientPolygonCcw(list.data());
        MarkPointsInPolygon(list.data(), MARK_POLYGON_TIN);
    }
    std::vector<int32_t> list;
};

