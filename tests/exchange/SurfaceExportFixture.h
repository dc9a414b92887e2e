#pragma once
// What the surface export tests share without windows: fresh arrays, the
// export time and the colours of the surface kinds fixed, a named 4 x 4 TIN
// with a hole and a one-triangle TIN, a placed background picture, golden files.

#include "exchange/SurfaceExport.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "platform/fs/FsTestSwitches.h"
#include "resources/ProgramResources.h"
#include "tests/exchange/SurfaceFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Lines that start with prefix.
inline int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    int n = 0;
    for (const auto& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

class SurfaceExportArraysTest : public ::testing::Test {
public:
    // Where the test's extents put the data's centre: the DirectX file's offset.
    static inline double centreX = 0, centreY = 0;

protected:
    // The extents the exports read: the height range of the colours, and the centre.
    static void SetExtents(double zMin, double zMax, double x, double y)
    {
        g_ElevColorParams.DataMinZ = zMin;
        g_ElevColorParams.DataMaxZ = zMax;
        centreX = x;
        centreY = y;
    }
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays();
        centreX = centreY = 0;
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 11;
        t.tm_mday = 14;
        t.tm_hour = 9;
        t.tm_min = 30;
        t.tm_sec = 5;
        SetExportLocalTimeForTesting(&t);
        m_saved = g_ElevColorParams;
        g_ElevColorParams.ColorScheme = 0;
        g_ElevColorParams.PlannedOnly = 0;
        g_ElevColorParams.HideHoles = 0;
        g_ElevColorParams.UseVertexColors = 0;
        const uint32_t kinds[SURFACE_KINDS] = {0x00FF00, 0x808080, 0xFF8000, 0x0000FF, 0x00FFFF};
        for (int k = 0; k < SURFACE_KINDS; ++k) g_ElevColorParams.BirdsEyeColors[k] = kinds[k];
        g_MainImage = stBackImage{};
        g_MainImagePath[0] = 0;
        g_ShowBackImage = 0;
    }
    void TearDown() override
    {
        SetExportLocalTimeForTesting(nullptr);
        g_ElevColorParams = m_saved;
        g_MainImage = stBackImage{};
        g_MainImagePath[0] = 0;
        SimulateDiskFull(false);
        FreeDocumentArrays();
        g_RndValid = 0;
        g_TriValid = 0;
    }

    // 4 x 4 grid, 10 m apart (X north by row, Y east by column), the middle cell
    // a hole; the names give road, slope, structure, water and ground triangles.
    void LoadNamedTin()
    {
        const char* names[16] = {"_F1", "_F2", "_N3", "_N4", "_F5",  "_F6",  "_N7", "_N8",
                                 "_H9", "_H10", "_W11", "_W12", "_H13", "_H14", "_W15", "_W16"};
        std::vector<stTestPoint> pts;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                pts.push_back({1000.0 + 10.0 * r, 2000.0 + 10.0 * c, 100.0 + r + 0.5 * c, names[4 * r + c]});
        LoadTestPoints(pts);
        std::vector<std::array<int32_t, 3>> tris;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                if (r == 1 && c == 1) continue;
                const int32_t a = 1 + 4 * r + c, b = a + 1, d = a + 4, e = a + 5;
                tris.push_back({a, b, e});
                tris.push_back({a, e, d});
            }
        LoadTestTin(tris, {{6, 7}, {7, 11}, {10, 11}, {6, 10}});
        SetExtents(100.0, 104.5, 1015.0, 2015.0);
    }
    // One triangle, all three lines on the outline.
    void LoadOneTriangle(const char* a = "P1", const char* b = "P2", const char* c = "P3")
    {
        LoadTestPoints({{0, 0, 1, a}, {0, 10, 2, b}, {10, 0, 3, c}});
        LoadTestTin({{1, 2, 3}});
        SetExtents(1.0, 3.0, 5.0, 5.0);
    }
    void ExpectGolden(const std::string& written, const std::string& golden)
    {
        ExpectGoldenFile(written, TestDataPath("exchange", ("surface/" + golden).c_str()));
    }
    // A placed background image file of these bytes.
    void PlaceImage(const std::string& name, int32_t width, int32_t height)
    {
        const std::string path = dir.File(name);
        ASSERT_TRUE(WriteFileBytes(path, "picture " + name));
        std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", path.c_str());
        g_MainImage.source = 1;
        g_MainImage.width = width;
        g_MainImage.height = height;
        const double nw[2] = {2000, 1030}, ne[2] = {2030, 1030}, sw[2] = {2000, 1000}, se[2] = {2030, 1000};
        std::memcpy(g_MainImage.cornerNW, nw, 16);
        std::memcpy(g_MainImage.cornerNE, ne, 16);
        std::memcpy(g_MainImage.cornerSW, sw, 16);
        std::memcpy(g_MainImage.cornerSE, se, 16);
        g_MainImage.sideTop = g_MainImage.sideBottom = g_MainImage.sideLeft = g_MainImage.sideRight = 30;
        g_MainImage.placeState = BACK_IMAGE_PLACED;
        PrepareImageMapping(&g_MainImage);
        g_ShowBackImage = 1;
    }

    TestTempDir dir;
    stElevColorParams m_saved;
};
