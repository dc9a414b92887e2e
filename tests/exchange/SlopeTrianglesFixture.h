#pragma once
// What the slope triangle DXF tests share without windows: the 3DFACEs of a
// written file, and a TIN of two 10 x 10 squares, one level, one rising at 45
// degrees.

#include "exchange/DxfExports.h"

#include "app/EditState.h"
#include "contour/ElevColorParams.h"
#include "resources/ProgramResources.h"
#include "tests/exchange/TextLines.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/tin/TinTestData.h"
#include "tin/Tin.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// One 3DFACE as written: its four corners (X, Y, Z), layer and colour.
struct Face {
    std::array<std::array<double, 3>, 4> c{};
    std::string layer;
    int colour = 0;
};

// The 3DFACEs of an ENTITIES-only file (group 10 holds Y, 20 X, 30 Z).
inline std::vector<Face> Faces(const std::string& bytes)
{
    const std::vector<std::string> l = Lines(bytes);
    std::vector<Face> faces;
    bool inFace = false;
    for (size_t i = 0; i + 1 < l.size(); i += 2) {
        const int code = std::stoi(l[i]);
        const std::string& v = l[i + 1];
        if (code == 0) {
            inFace = v == "3DFACE";
            if (inFace) faces.emplace_back();
            continue;
        }
        if (!inFace) continue;
        Face& f = faces.back();
        if (code == 8) f.layer = v;
        else if (code == 62) f.colour = std::stoi(v);
        else if (code >= 10 && code <= 33 && code % 10 <= 3) {
            const int corner = code % 10, axis = code / 10 - 1;   // 0: Y, 1: X, 2: Z
            f.c[static_cast<size_t>(corner)][static_cast<size_t>(axis == 0 ? 1 : axis == 1 ? 0 : 2)] = std::stod(v);
        }
    }
    return faces;
}

// Two 10 x 10 squares side by side: level at Z 0 for Y 0..10, rising at 45
// degrees to Z 10 at Y 20. Its TIN (by the program) has two triangles in each.
class SlopeTrianglesArraysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(100, 400);
        const double z[] = {0, 0, 0, 10, 10, 0};
        LoadDocument({{0, 0}, {10, 0}, {10, 10}, {10, 20}, {0, 20}, {0, 10}}, {});
        for (int32_t k = 1; k <= 6; ++k) g_RndPoints[k].Z = z[k - 1];
        PrepareOutline();
        g_TriEditMode = TRI_EDIT_QUIET;
        CalcTin();
        g_TriEditMode = 0;
        ASSERT_NE(g_TriValid, 0);
        path = dir.File("slope.dxf");
    }
    void TearDown() override
    {
        g_ElevColorParams = stElevColorParams{};
        ResetDocumentArrays();
    }

    TestTempDir dir;
    std::string path;
};
