// Registering the control points of the background drawing: pairs completed
// from one or two given ones, the fit applied to the records and the ".DXI"
// read back to the same transform.

#include "dxf/DxfGeoref.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReader.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

class DxfRegisterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100, 16);
        DiscardDxfStore();
        g_DxfGeoref = stDxfGeoref{};
        const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL\n10\n1\n20\n2\n11\n13\n21\n7\n0\nENDSEC\n0\nEOF\n";
        ASSERT_TRUE(WriteFileBytes(m_dir.File("g.dxf"), dxf));
        stDxfReadOptions opt;
        opt.axisMode = 1;
        ASSERT_EQ(ReadDxfIntoStore(m_dir.File("g.dxf").c_str(), opt), DxfReadResult::Ok);
    }
    void TearDown() override
    {
        ResetDxfTransform(0);
        DiscardDxfStore();
    }
    // Control point k (1-based): drawing (x, y) paired with survey (X, Y).
    static void Pair(int k, double x, double y, double X, double Y)
    {
        g_DxfGeoref.drawing[k - 1][0] = x;
        g_DxfGeoref.drawing[k - 1][1] = y;
        g_DxfGeoref.survey[k - 1][1] = X;
        g_DxfGeoref.survey[k - 1][0] = Y;
        g_DxfGeoref.pointFlag[k - 1] = 1;
    }
    // Survey (X, Y) of each record of the store.
    static std::vector<std::array<double, 2>> Records()
    {
        std::vector<std::array<double, 2>> out;
        const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
        for (int32_t i = 1; i <= g_DxfVertexCount; ++i) out.push_back({v[i].X, v[i].Y});
        GlobalUnlock(g_DxfVertices);
        return out;
    }
    TestTempDir m_dir;
};

} // namespace

TEST_F(DxfRegisterTest, OnePairShiftsTwoPairsGiveAnExactSimilarity)
{
    // Records at drawing (1, 2) and (13, 7).
    Pair(1, 1, 2, 1001, 502);
    ASSERT_TRUE(RegisterDxfGeoref(false, 0));
    EXPECT_EQ(g_DxfGeoref.pointFlag[1], 1);
    EXPECT_EQ(g_DxfGeoref.pointFlag[2], 1);
    EXPECT_NEAR(g_DxfGeoref.scale, 1, 1e-12);
    EXPECT_NEAR(g_DxfGeoref.rotationDeg, 0, 1e-9);
    auto r = Records();
    EXPECT_NEAR(r[0][0], 1001, 1e-9);
    EXPECT_NEAR(r[0][1], 502, 1e-9);
    EXPECT_NEAR(r[1][0], 1013, 1e-9);
    EXPECT_NEAR(r[1][1], 507, 1e-9);

    // Two pairs: scale 2 and a quarter turn, met exactly at both points.
    g_DxfGeoref = stDxfGeoref{.dxfLoaded = 1};
    Pair(1, 1, 2, 100, 200);
    Pair(2, 13, 7, 100 - 10, 200 + 24);   // (12, 5) turned a quarter and doubled
    ASSERT_TRUE(RegisterDxfGeoref(false, 0));
    EXPECT_NEAR(g_DxfGeoref.scale, 2, 1e-12);
    EXPECT_NEAR(std::fabs(g_DxfGeoref.rotationDeg), 90, 1e-9);
    r = Records();
    EXPECT_NEAR(r[0][0], 100, 1e-9);
    EXPECT_NEAR(r[0][1], 200, 1e-9);
    EXPECT_NEAR(r[1][0], 90, 1e-9);
    EXPECT_NEAR(r[1][1], 224, 1e-9);

    // Nothing without point 1.
    g_DxfGeoref = stDxfGeoref{.dxfLoaded = 1};
    EXPECT_FALSE(RegisterDxfGeoref(false, 0));
    EXPECT_EQ(g_DxfGeoref.inForce, 0);
}

TEST_F(DxfRegisterTest, ThreeOrFourPairsFitByLeastSquaresAndTheDxiReadsBack)
{
    // Four pairs of a shift by (100, 200) with residuals of +-0.01 that cancel.
    Pair(1, 0, 0, 100.01, 200);
    Pair(2, 10, 0, 109.99, 200);
    Pair(3, 10, 10, 110.01, 210);
    Pair(4, 0, 10, 99.99, 210);
    ASSERT_TRUE(RegisterDxfGeoref(false, 0));
    const stDxfGeoref fitted = g_DxfGeoref;
    EXPECT_NEAR(fitted.tx, 100, 1e-3);
    EXPECT_NEAR(fitted.ty, 200, 1e-3);
    EXPECT_NEAR(fitted.scale, 1, 1e-3);
    EXPECT_EQ(fitted.inForce, 1);

    // The ".DXI" beside the drawing gives the same fit once read.
    g_DxfGeoref = stDxfGeoref{.dxfLoaded = 1};
    ASSERT_EQ(ReadDxiFile(1), 1);
    ComputeDxfTransform(0);
    EXPECT_EQ(g_DxfGeoref.pointFlag[3], 1);
    EXPECT_DOUBLE_EQ(g_DxfGeoref.a, fitted.a);
    EXPECT_DOUBLE_EQ(g_DxfGeoref.b, fitted.b);
    EXPECT_DOUBLE_EQ(g_DxfGeoref.tx, fitted.tx);
    EXPECT_DOUBLE_EQ(g_DxfGeoref.ty, fitted.ty);
}

// The reference file sits beside the drawing: only the last component's
// extension goes, with either separator, and a dot in a folder name stays.
TEST(DxiPath, TheExtensionOfTheLastComponentBecomesDxi)
{
    const struct {
        const char* drawing;
        const char* dxi;
    } cases[] = {
        {"/work/site.dxf", "/work/site.DXI"},
        {"/work/v1.2/site", "/work/v1.2/site.DXI"},
        {"C:\\work\\v1.2\\site", "C:\\work\\v1.2\\site.DXI"},
        {"C:\\work\\site.DXF", "C:\\work\\site.DXI"},
        {"site.a.dxf", "site.a.DXI"},
    };
    for (const auto& c : cases) EXPECT_EQ(DxiPathOf(c.drawing), c.dxi) << c.drawing;
}

// Pairs that fix no transform: two drawing points at one place (the drawing
// had been placed as it lay, on the transform before), or two survey points at
// one place far out in the zone (the whole drawing shrunk onto one point).
// Refused: the records and the transform stay as they were and nothing is
// registered.
TEST_F(DxfRegisterTest, PairsThatFixNoTransformAreRefused)
{
    struct Case { const char* name; double p[2][4]; };
    const Case cases[] = {
        {"drawing points at one place", {{1, 2, 500000, 4000000}, {1, 2, 500100, 4000000}}},
        {"survey points at one place", {{1, 2, 500000, 4000000}, {13, 7, 500000, 4000000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_DxfGeoref = stDxfGeoref{.dxfLoaded = 1};
        ResetDxfTransform(0);
        const auto before = Records();
        for (int k = 0; k < 2; ++k) Pair(k + 1, c.p[k][0], c.p[k][1], c.p[k][2], c.p[k][3]);
        EXPECT_FALSE(DxfControlPointsFixATransform());
        EXPECT_FALSE(RegisterDxfGeoref(false, 0));
        EXPECT_EQ(g_DxfGeoref.inForce, 0);
        EXPECT_EQ(g_DxfGeoref.a, 1);
        EXPECT_EQ(g_DxfGeoref.b, 0);
        EXPECT_EQ(Records(), before);
    }
}
