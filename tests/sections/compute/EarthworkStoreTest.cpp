// The earthwork stores: areas, average-end volumes and totals written station
// by station, failures that keep what was computed, point matching and the
// crossing of a probe with one side of a ground station.

#include "sections/EarthworkStore.h"
#include "sections/SectionRecords.h"
#include "sections/SectionStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Line = std::vector<stOffsetHeight>;

class EarthworkStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ResetDoryoSectionData());
        g_DoryoVolumeDecimals = 2;
        g_DoryoDiversionRate = 0.9;
    }
    void TearDown() override
    {
        g_DoryoVolumeDecimals = 1;
        g_DoryoDiversionRate = 1.0;
        ResetDoryoSectionData();
    }

    // Station j of both stores (no continuation records): ground lines from
    // the centre at groundHeight, plan rows with the station flag and centre.
    static void SetStation(int32_t j, double distance, double groundHeight, const Line& groundLeft,
                           const Line& groundRight, int32_t flag, double centre, const Line& planLeft,
                           const Line& planRight)
    {
        stOdnStation* g = GetDoryoGroundRecord(j);
        stOdnSftStation* p = GetDoryoDesignRecord(j);
        ASSERT_TRUE(g && p);
        g->number = j;
        g->distance = distance;
        g->groundHeight = groundHeight;
        g->leftCount = static_cast<int32_t>(groundLeft.size());
        g->rightCount = static_cast<int32_t>(groundRight.size());
        for (size_t r = 0; r < groundLeft.size(); ++r) {
            OdnRow(g, static_cast<int32_t>(r + 1))->leftOffset = groundLeft[r].offset;
            OdnRow(g, static_cast<int32_t>(r + 1))->leftHeight = groundLeft[r].height;
        }
        for (size_t r = 0; r < groundRight.size(); ++r) {
            OdnRow(g, static_cast<int32_t>(r + 1))->rightOffset = groundRight[r].offset;
            OdnRow(g, static_cast<int32_t>(r + 1))->rightHeight = groundRight[r].height;
        }
        p->stationFlag = flag;
        p->centreHeight = centre;
        p->leftCount = static_cast<int32_t>(planLeft.size());
        p->rightCount = static_cast<int32_t>(planRight.size());
        for (size_t r = 0; r < planLeft.size(); ++r) {
            OdnSftRow(p, static_cast<int32_t>(r + 1))->leftOffset = planLeft[r].offset;
            OdnSftRow(p, static_cast<int32_t>(r + 1))->leftHeight = planLeft[r].height;
        }
        for (size_t r = 0; r < planRight.size(); ++r) {
            OdnSftRow(p, static_cast<int32_t>(r + 1))->rightOffset = planRight[r].offset;
            OdnSftRow(p, static_cast<int32_t>(r + 1))->rightHeight = planRight[r].height;
        }
        g_DoryoSectionCount = std::max(g_DoryoSectionCount, j);
    }

    // Four stations on flat ground at 10 m, 10 m either side.
    static void FourStations()
    {
        const Line flatL{{-10, 10}}, flatR{{10, 10}};
        // Plan equal to the ground.
        SetStation(1, 0.0, 10, flatL, flatR, 0, 10, {{-10, 10}}, {{10, 10}});
        // Fill 2 m high to 4 m, down to the ground at 6 m: 10 m2 a side. The
        // right line stops 5 mm above the ground; its lengthened end meets it.
        SetStation(2, 10.0, 10, flatL, flatR, 0, 12, {{-4, 12}, {-6, 10}}, {{4, 12}, {6, 10.005}});
        // Cut 2 m deep to 3 m, up to the ground at 5 m: 8 m2 a side.
        SetStation(3, 20.004, 10, flatL, flatR, 0, 8, {{-3, 8}, {-5, 10}}, {{3, 8}, {5, 10}});
        // A plan line of its listed points only (flag 1): the centre at 0 m
        // height is not part of it. Fill of 1 m between 2 m and 6 m: 3 m2.
        SetStation(4, 5.0, 10, flatL, flatR, 1, 0, {}, {{2, 10}, {3, 11}, {5, 11}, {6, 10}});
    }
};

TEST_F(EarthworkStoreTest, AreasVolumesAndTotalsOfEveryStation)
{
    FourStations();
    ASSERT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
    EXPECT_EQ(g_DoryoComputed, DORYO_COMPUTED);
    struct Expected {
        double CA, MCA, CV, BA, MBA, BV;
    };
    // Station 3's distance 20.004 counts as 20.00 in both volumes.
    const Expected expected[] = {
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 20, 10, 100},
        {16, 8, 160, 0, 10, 200},
        {0, 8, 40, 3, 1.5, 7.5},
    };
    for (int32_t j = 1; j <= 4; ++j) {
        SCOPED_TRACE(j);
        const double* v = GetDoryoDesignRecord(j)->values;
        const Expected& e = expected[j - 1];
        EXPECT_NEAR(v[0], e.CA, 1e-9);
        EXPECT_NEAR(v[1], e.MCA, 1e-9);
        EXPECT_NEAR(v[2], e.CV, 1e-9);
        EXPECT_NEAR(v[3], e.BA, 1e-9);
        EXPECT_NEAR(v[4], e.MBA, 1e-9);
        EXPECT_NEAR(v[5], e.BV, 1e-9);
    }
    EXPECT_NEAR(g_DoryoCutTotal, 200, 1e-9);
    EXPECT_NEAR(g_DoryoFillTotal, 307.5, 1e-9);
    EXPECT_NEAR(g_DoryoDiverted, 180, 1e-9);
    EXPECT_NEAR(g_DoryoSurplus, -127.5, 1e-9);

    // Every ground point counts for the height range; flat ground gives 50.
    CalcDoryoHeightRange();
    EXPECT_NEAR(g_DoryoHeightRange, 50.0, 1e-12);
    OdnRow(GetDoryoGroundRecord(3), 1)->leftHeight = 7.5;
    OdnRow(GetDoryoGroundRecord(4), 1)->rightHeight = 12.0;
    CalcDoryoHeightRange();
    EXPECT_NEAR(g_DoryoHeightRange, 4.5, 1e-12);
}

// A centre without ground holds a placeholder height: the ground line joins
// the first point either side across it, and the list names the stations.
TEST_F(EarthworkStoreTest, ACentreWithoutGroundIsNoGroundPoint)
{
    struct Case {
        const char* what;
        int32_t centreFlag;
        double placeholder;
    };
    const Case cases[] = {
        {"nothing found at the centre", ODN_CENTRE_NO_GROUND, 0.0},
        {"the centre in a hole of the TIN", 1, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDoryoSectionData();
        FourStations();
        // Station 2's fill of 10 m2 a side over ground at 10 m, its centre
        // height a placeholder far below.
        stOdnStation* g = GetDoryoGroundRecord(2);
        g->centreFlag = c.centreFlag;
        g->groundHeight = c.placeholder;
        std::memcpy(g->name, "NO.2", 5);
        GetDoryoGroundRecord(3)->centreFlag = c.centreFlag;
        GetDoryoGroundRecord(3)->groundHeight = c.placeholder;
        ASSERT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
        EXPECT_NEAR(GetDoryoDesignRecord(2)->values[3], 20, 1e-9);
        EXPECT_NEAR(GetDoryoDesignRecord(3)->values[0], 16, 1e-9);
        EXPECT_NEAR(g_DoryoCutTotal, 200, 1e-9);
        EXPECT_NEAR(g_DoryoFillTotal, 307.5, 1e-9);
        EXPECT_EQ(g_DoryoNoCentreGroundCount, 2);
        EXPECT_EQ(g_DoryoFirstNoCentreGround, "NO.2");
    }

    // With nothing on one side the line has no ground across the centre: the
    // areas are refused, naming the station.
    ResetDoryoSectionData();
    FourStations();
    stOdnStation* g = GetDoryoGroundRecord(3);
    g->centreFlag = ODN_CENTRE_NO_GROUND;
    g->leftCount = 0;
    EXPECT_EQ(CalcDoryoSectionAreas(), DORYO_NO_CENTRE_GROUND);
    EXPECT_EQ(g_DoryoComputed, DORYO_NO_CENTRE_GROUND);
    EXPECT_EQ(g_DoryoFirstNoCentreGround, "No.3");
}

TEST_F(EarthworkStoreTest, FailuresKeepWhatWasComputed)
{
    FourStations();
    // Station 3 claims more rows than its one record holds.
    GetDoryoGroundRecord(3)->rightCount = 300;
    EXPECT_EQ(CalcDoryoSectionAreas(), DORYO_FAILED);
    EXPECT_EQ(g_DoryoComputed, DORYO_FAILED);
    EXPECT_NEAR(GetDoryoDesignRecord(2)->values[5], 100, 1e-9);
    EXPECT_EQ(GetDoryoDesignRecord(3)->values[0], 0.0);
    EXPECT_NEAR(g_DoryoFillTotal, 100, 1e-9);

    // Without a plan store nothing is computed and nothing changes.
    g_DoryoDesignStore.Resize(ODN_SFT_RECORD_BYTES, 0);
    EXPECT_EQ(CalcDoryoSectionAreas(), DORYO_STORE_MISSING);
    EXPECT_EQ(g_DoryoComputed, DORYO_STORE_MISSING);
    EXPECT_NEAR(g_DoryoFillTotal, 100, 1e-9);
    EXPECT_EQ(GetDoryoDesignRecord(1), nullptr);

    // A reset brings blank stores of their start sizes back.
    ASSERT_TRUE(ResetDoryoSectionData());
    EXPECT_EQ(g_DoryoComputed, DORYO_NOT_COMPUTED);
    EXPECT_EQ(g_DoryoFillTotal, 0.0);
    EXPECT_EQ(g_DoryoGroundCapacity, DORYO_START_CAPACITY);
    EXPECT_EQ(g_DoryoDesignCapacity, g_OdnSftCapacity);
    EXPECT_EQ(GetDoryoGroundRecord(1)->rightCount, 0);
    EXPECT_EQ(GetDoryoGroundRecord(DORYO_START_CAPACITY), nullptr);
}

TEST_F(EarthworkStoreTest, PlanPointsMatchGroundPoints)
{
    struct Case {
        const char* what;
        Line ground;
        Line plan;
        int move;
        std::vector<int32_t> marks;
        Line groundAfter;
        Line planAfter;
        double centreAfter;
    };
    const Case cases[] = {
        {"on a ground point, moved", {{2, 10}, {4, 11}}, {{2.005, 10}}, 1, {1}, {{2.005, 10}, {4, 11}},
         {{2.005, 10}}, 10},
        {"on a ground point, kept", {{2, 10}, {4, 11}}, {{2.005, 10}}, 0, {1}, {{2, 10}, {4, 11}}, {{2.005, 10}},
         10},
        {"on the ground centre", {{5, 10}}, {{0.004, 10.002}}, 1, {1}, {{5, 10}}, {{0.004, 10.002}}, 10.002},
        {"on a ground segment", {{2, 10}, {4, 12}}, {{3, 11.004}}, 1, {-1}, {{2, 10}, {4, 12}},
         {{3.002, 11.002}}, 10},
        {"segment along the ground", {{2, 10}, {4, 11}, {6, 12}}, {{2, 10}, {6, 12}}, 0, {-2, 3},
         {{2, 10}, {4, 11}, {6, 12}}, {{2, 10}, {6, 12}}, 10},
        {"segment across a ground bend", {{2, 10}, {4, 10}, {6, 12}}, {{2, 10}, {6, 12}}, 0, {1, 3},
         {{2, 10}, {4, 10}, {6, 12}}, {{2, 10}, {6, 12}}, 10},
        {"no match", {{2, 10}, {4, 10}}, {{3, 10.05}}, 1, {0}, {{2, 10}, {4, 10}}, {{3, 10.05}}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDoryoSectionData();
        SetStation(1, 0, 10, {}, c.ground, 1, 10, {}, c.plan);
        AdjustDoryoSectionPoints(0.01, c.move);
        const stOdnStation* g = GetDoryoGroundRecord(1);
        stOdnSftStation* p = GetDoryoDesignRecord(1);
        for (size_t i = 0; i < c.plan.size(); ++i) {
            const stOdnSftPoint* q = OdnSftRow(p, static_cast<int32_t>(i + 1));
            EXPECT_EQ(q->rightMark, c.marks[i]) << i;
            EXPECT_NEAR(q->rightOffset, c.planAfter[i].offset, 1e-9);
            EXPECT_NEAR(q->rightHeight, c.planAfter[i].height, 1e-9);
        }
        for (size_t j = 0; j < c.ground.size(); ++j) {
            EXPECT_NEAR(OdnRow(g, static_cast<int32_t>(j + 1))->rightOffset, c.groundAfter[j].offset, 1e-9);
            EXPECT_NEAR(OdnRow(g, static_cast<int32_t>(j + 1))->rightHeight, c.groundAfter[j].height, 1e-9);
        }
        EXPECT_NEAR(p->centreHeight, c.centreAfter, 1e-9);
    }
}

TEST_F(EarthworkStoreTest, ProbeCrossesOneSideOfTheGround)
{
    SetStation(1, 0, 10, {{-2, 10}, {-4, 12}}, {}, 0, 10, {}, {});
    const stOdnStation* g = GetDoryoGroundRecord(1);
    struct Case {
        int side;
        double offset;
        int found;
        double height;
    };
    const Case cases[] = {
        {0, -1, 1, 10},    // on the centre's segment
        {0, -3, 1, 11},
        {0, -4.0005, 1, 12.0005},   // past the end within the slack
        {0, -5, 0, 0},
        {1, 3, 0, 0},      // no rows on the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        double o = 0.0, h = 0.0;
        ASSERT_EQ(IntersectOdnSideLine(c.side, c.offset, 0, c.offset, 20, g, &o, &h), c.found);
        if (!c.found) continue;
        EXPECT_NEAR(o, c.offset, 1e-9);
        EXPECT_NEAR(h, c.height, 1e-9);
    }
}

}   // namespace
