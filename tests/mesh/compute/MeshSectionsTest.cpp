// Sections along mesh rows and columns, without windows: the temporary
// alignment along either axis, station names by column and row (digits,
// letters, plus stations) and the TIN samples across plus stations.

#include "mesh/MeshSectionStations.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "tests/mesh/MeshComputeSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

stRsnStation Station(int32_t kind, double chainage)
{
    stRsnStation s{};
    s.kind = kind;
    s.chainage = chainage;
    return s;
}

// Six regular stations 20 apart with a plus station 7.5 past the third.
std::vector<stRsnStation> SixWithAPlus()
{
    std::vector<stRsnStation> st(1);
    for (int i = 0; i < 6; ++i) {
        st.push_back(Station(1, i * 20.0));
        if (i == 2) st.push_back(Station(RSN_KIND_PLUS, 47.5));
    }
    return st;
}

class MeshSectionsTest : public MeshComputeTest {
protected:
    void SetUp() override
    {
        MeshComputeTest::SetUp();
        SetMeshFrame(0, 0, 0, 100, 60, 20, 20);   // 100 m along L, 60 m along W, 20 m pitches
    }
};

}   // namespace

TEST(MeshSectionNames, ColumnsRowsLettersAndPlusStations)
{
    struct Case {
        const char* name;
        int32_t direction, colStyle, rowStyle;
        const char* sixth;
        const char* plus;
    };
    const Case cases[] = {
        {"along L, digits", MESH_SECTION_ALONG_L, 0, 0, "6-1", "3-1+7.500"},
        {"along L, letter columns", MESH_SECTION_ALONG_L, 1, 0, "F-1", "C-1+7.500"},
        {"along W, letter rows", MESH_SECTION_ALONG_W, 0, 1, "1-F", "1-C+7.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<stRsnStation> st = SixWithAPlus();
        NameMeshStations(st.data(), 7, c.direction, c.colStyle, c.rowStyle);
        EXPECT_STREQ(st[7].name, c.sixth);
        EXPECT_STREQ(st[4].name, c.plus);
    }
}

TEST_F(MeshSectionsTest, APlusStationWhoseDistanceReadsTheNextStationIsNamedByIt)
{
    // A plus station a fraction of a millimetre before the next column reads
    // that column at three decimals, never the whole pitch past the one before;
    // its section samples go with it.
    struct Case {
        double chainage;
        const char* name;
        int32_t col;
        double past;
    } const cases[] = {{59.9998, "4-1+0.000", 4, 0},
                       {59.9994, "3-1+19.999", 3, 19.9994},
                       {40.0002, "3-1+0.000", 3, 0.0002},
                       {47.5, "3-1+7.500", 3, 7.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chainage);
        std::vector<stRsnStation> st(1);
        for (int i = 0; i < 6; ++i) {
            st.push_back(Station(1, i * 20.0));
            if (i == 2) st.push_back(Station(RSN_KIND_PLUS, c.chainage));
        }
        NameMeshStations(st.data(), 7, MESH_SECTION_ALONG_L, 0, 0);
        EXPECT_STREQ(st[4].name, c.name);
        EXPECT_STREQ(st[5].name, "4-1");
        const auto everywhere = [](double, double, double* z) -> int32_t {
            *z = 1.0;
            return 1;
        };
        const std::vector<stMeshCell> samples = MeshPlusStationSamples(st.data(), 7, MESH_SECTION_ALONG_L, everywhere);
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples[0].Col, c.col);
        EXPECT_NEAR(samples[0].PlanZ, c.past, 1e-9);
    }
}

TEST_F(MeshSectionsTest, PlusStationSamplesOutsideTheTinAreLeftOut)
{
    // A plus station at Y 47.5 whose right end lies 60 along +X (W at rotation 0).
    std::vector<stRsnStation> st = SixWithAPlus();
    stRsnStation& p = st[4];
    p.x = 0.0;
    p.y = 47.5;
    p.rightX = 60.0;
    p.rightY = 47.5;
    // Heights only below X 30: the samples at 40 and 60 are outside.
    auto find = [](double x, double, double* z) -> int32_t {
        if (x > 30.0) return 0;
        *z = x;
        return 1;
    };
    const std::vector<stMeshCell> samples = MeshPlusStationSamples(st.data(), 7, MESH_SECTION_ALONG_L, find);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_NEAR(samples[0].X, 20.0, 1e-9);
    EXPECT_NEAR(samples[0].Y, 47.5, 1e-9);
    EXPECT_EQ(samples[0].Col, 3);   // three regular stations before it
    EXPECT_EQ(samples[0].Row, 1);
    EXPECT_NEAR(samples[0].PlanZ, 7.5, 1e-9);
}

TEST_F(MeshSectionsTest, TheAlignmentRunsAlongEitherAxisAndNeedsAFrame)
{
    struct Case {
        const char* name;
        int32_t direction;
        double endU, endV;          // EP in the frame: across W, along L
        int32_t stations;
        const char* last;
        double left, right;         // section widths
    };
    const Case cases[] = {
        {"along L: a station per column, sections across W", MESH_SECTION_ALONG_L, 0, 100, 6, "6-1", 0, 60},
        {"along W: a station per row, sections across L", MESH_SECTION_ALONG_W, 60, 0, 4, "1-4", 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_PlusStationCount = 0;
        ASSERT_TRUE(LayMeshSectionAlignment(c.direction));
        ASSERT_EQ(g_IpCount, 2);
        double ex, ey;
        MeshFramePoint(MeshAxes(), c.endU, c.endV, &ex, &ey);
        EXPECT_NEAR(g_IpPoints[2].x, ex, 1e-9);
        EXPECT_NEAR(g_IpPoints[2].y, ey, 1e-9);
        ASSERT_EQ(g_RsnStationCount, c.stations);
        EXPECT_STREQ(g_RsnStations[c.stations].name, c.last);
        EXPECT_EQ(g_OdnWidth[0], c.left);
        EXPECT_EQ(g_OdnWidth[1], c.right);
    }
    // A frame of 0.7 x 0.3 m at 0.1 m: in binary the quotients come out a hair
    // short of 7 and 3, and the alignment and sections stopped a pitch short.
    SetMeshFrame(0, 0, 0, 0.7, 0.3, 0.1, 0.1);
    ASSERT_TRUE(LayMeshSectionAlignment(MESH_SECTION_ALONG_L));
    EXPECT_NEAR(g_IpPoints[2].x, 0.7, 1e-12);
    EXPECT_NEAR(g_OdnWidth[1], 0.3, 1e-12);
    // Without a frame there is no axis: the alignment stays as it was.
    g_MeshValid = 0;
    g_IpCount = 3;
    EXPECT_FALSE(LayMeshSectionAlignment(MESH_SECTION_ALONG_L));
    EXPECT_EQ(g_IpCount, 3);
}
