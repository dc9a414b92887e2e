// Shifted sections: the parallel line and the lowered points over small ground
// sections, the datum floor, corners near spikes, the end cut and the level
// extension, the continuation-record total over repeated runs, and the saved
// ".ODN"/".JDN" pair and the random-point text byte for byte.

#include "sections/SectionShift.h"

#include "alignment/RouteFiles.h"
#include "resources/ProgramResources.h"
#include "sections/SectionStore.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Pts = std::vector<stShiftPoint>;

class SectionShiftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        FreeOdnBlocks();
        g_OdnCapacity = 16;
        g_OdnSftCapacity = 4;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
        g_OdnSftCount = g_OdnSftExtra = 0;
    }
    void TearDown() override { FreeOdnBlocks(); }

    // Station n with its ground height and points (left offsets negative).
    void SetStation(int32_t n, double ground, const Pts& left, const Pts& right)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = GetOdnRecord(lock.Block(), n);
        ASSERT_NE(s, nullptr);
        s->number = n;
        s->chainage = 20.0 * (n - 1);
        s->groundHeight = ground;
        s->planHeight = 0.0;
        s->centreX = 1000.0;
        s->centreY = 2000.0 + 20.0 * (n - 1);
        s->leftUnitX = 1.0;
        s->rightUnitX = -1.0;
        std::snprintf(s->name, sizeof s->name, "NO.%d", n);
        s->leftCount = static_cast<int32_t>(left.size());
        s->rightCount = static_cast<int32_t>(right.size());
        s->extraRecords = OdnExtraRecordsFor(static_cast<int32_t>(std::max(left.size(), right.size())));
        for (size_t k = 0; k < left.size(); ++k) {
            OdnRow(s, static_cast<int32_t>(k + 1))->leftOffset = left[k].offset;
            OdnRow(s, static_cast<int32_t>(k + 1))->leftHeight = left[k].height;
        }
        for (size_t k = 0; k < right.size(); ++k) {
            OdnRow(s, static_cast<int32_t>(k + 1))->rightOffset = right[k].offset;
            OdnRow(s, static_cast<int32_t>(k + 1))->rightHeight = right[k].height;
        }
        g_OdnCount = std::max(g_OdnCount, n);
        g_OdnExtraRecords += s->extraRecords;
    }
    struct Shifted {
        double centre = 0.0;
        Pts left, right;
        int32_t extra = 0;
    };
    Shifted Get(int32_t n)
    {
        COdnBlockLock lock(g_OdnSftBlockMem);
        stOdnSftStation* s = GetOdnSftRecord(lock.Block(), n);
        Shifted out;
        if (!s) return out;
        out.centre = s->centreHeight;
        out.extra = s->extraRecords;
        for (int32_t r = 1; r <= s->leftCount; ++r) out.left.push_back({OdnSftRow(s, r)->leftOffset, OdnSftRow(s, r)->leftHeight});
        for (int32_t r = 1; r <= s->rightCount; ++r)
            out.right.push_back({OdnSftRow(s, r)->rightOffset, OdnSftRow(s, r)->rightHeight});
        return out;
    }
    static std::string Read(const std::string& path)
    {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(path.c_str(), &text)) << path;
        return text;
    }

    ReportRecorder reports;
};

void ExpectRows(const Pts& got, const Pts& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(got[k].offset, want[k].offset, 1e-9) << "row " << k + 1;
        EXPECT_NEAR(got[k].height, want[k].height, 1e-9) << "row " << k + 1;
    }
}

TEST(ShiftSide, ParallelLineCases)
{
    struct Case {
        const char* what;
        bool left;
        Pts ground;
        double shift, datum;
        double start;
        Pts rows;
    };
    const Case cases[] = {
        {"flat right", false, {{10, 100}, {20, 100}}, 1.0, 90.0, 99.0, {{20, 99}}},
        {"flat left", true, {{-10, 100}, {-20, 100}}, 1.0, 90.0, 99.0, {{-20, 99}}},
        {"datum above the line", false, {{10, 100}, {20, 100}}, 1.0, 99.5, 99.5, {{20, 99.5}}},
        {"negative shift above", false, {{10, 100}, {20, 100}}, -1.0, 0.0, 101.0, {{20, 101}}},
        // A valley corner: the moved lines meet near the bend, and the rising end is cut at 20.
        {"corner kept", false, {{10, 100}, {20, 110}}, 1.0, 0.0, 99.0,
         {{9.0 + std::sqrt(2.0), 99.0}, {20.0, 110.0 - std::sqrt(2.0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const stShiftSide side = ShiftSideParallel(c.left, 100.0, c.ground, c.shift, c.datum);
        EXPECT_NEAR(side.startHeight, c.start, 1e-9);
        ExpectRows(side.rows, c.rows);
    }
}

TEST(ShiftSide, SpikeNarrowerThanTheShiftIsCutAcross)
{
    // A spike 0.2 wide and 5 high, shift 1: the corners at its foot and top lie
    // too far from their ground points and the line runs under it.
    const stShiftSide side =
        ShiftSideParallel(false, 100.0, {{10, 100}, {10.1, 105}, {10.2, 100}, {20, 100}}, 1.0, 0.0);
    for (const stShiftPoint& p : side.rows) EXPECT_LE(p.height, 99.0 + 1e-9) << p.offset;
    ASSERT_FALSE(side.rows.empty());
    EXPECT_DOUBLE_EQ(side.rows.back().offset, 20.0);
}

TEST(ShiftSide, EndsAtTheLastGroundOffset)
{
    // Rising end: the last moved segment ends beyond the last ground point and is cut there.
    const stShiftSide rising = ShiftSideParallel(false, 100.0, {{10, 110}}, 1.0, 0.0);
    ASSERT_EQ(rising.rows.size(), 1u);
    EXPECT_NEAR(rising.rows[0].offset, 10.0, 1e-9);
    // The cut runs from the centre row at the side's start height (not from height 0).
    const double s = std::sqrt(2.0) / 2;
    EXPECT_DOUBLE_EQ(rising.startHeight, 100.0 - s);
    EXPECT_NEAR(rising.rows[0].height, rising.startHeight + 10.0 / (10.0 + s) * 10.0, 1e-9);
    // Falling end: the moved segment ends short of it and is extended level.
    const stShiftSide falling = ShiftSideParallel(false, 100.0, {{10, 90}}, 1.0, 0.0);
    ASSERT_EQ(falling.rows.size(), 2u);
    EXPECT_NEAR(falling.rows[0].offset, 10.0 - s, 1e-9);
    EXPECT_DOUBLE_EQ(falling.rows[1].offset, 10.0);
    EXPECT_DOUBLE_EQ(falling.rows[1].height, falling.rows[0].height);
    // A point on top of the one before makes no segment.
    ExpectRows(ShiftSideParallel(false, 100.0, {{10, 100}, {10, 100}}, 1.0, 0.0).rows, {{10, 99}});
}

TEST_F(SectionShiftTest, FlatGroundGivesTheLevelLineAndCentre)
{
    SetStation(1, 100.0, {{-10, 100}, {-20, 100}}, {{10, 100}, {20, 100}});
    SetStation(2, 100.0, {}, {});
    for (double datum : {90.0, 99.5}) {
        ASSERT_TRUE(CalcOdnShiftParallel(1.0, datum));
        const double h = std::max(99.0, datum);
        const Shifted s = Get(1);
        EXPECT_DOUBLE_EQ(s.centre, h);
        ExpectRows(s.left, {{-20, h}});
        ExpectRows(s.right, {{20, h}});
        EXPECT_DOUBLE_EQ(Get(2).centre, h);   // no ground at all: the centre still moves
        EXPECT_EQ(g_OdnSftCount, 2);
    }
}

TEST_F(SectionShiftTest, LoweredPointsKeepTheirOffsets)
{
    SetStation(1, 100.0, {{-5, 101}}, {{3, 99.25}, {8, 102}});
    ASSERT_TRUE(CalcOdnShiftDown(0.5, 99.0));
    const Shifted s = Get(1);
    EXPECT_DOUBLE_EQ(s.centre, 99.5);
    ExpectRows(s.left, {{-5, 100.5}});
    ExpectRows(s.right, {{3, 99.0}, {8, 101.5}});   // 98.75 raised to the datum
}

TEST_F(SectionShiftTest, ContinuationTotalIsRecomputedEachRun)
{
    Pts many;
    for (int k = 1; k <= 250; ++k) many.push_back({double(k), 100.0 + (k % 2)});
    SetStation(1, 100.0, {}, many);
    SetStation(2, 100.0, {{-10, 100}}, {{10, 100}});
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(CalcOdnShiftDown(1.0, 0.0));
        ASSERT_TRUE(CalcOdnShiftParallel(1.0, 0.0));
    }
    EXPECT_EQ(g_OdnSftExtra, Get(1).extra);
    EXPECT_EQ(Get(1).extra, int32_t((Get(1).right.size() + 10) / 256));
    ExpectRows(Get(2).right, {{10, 99}});   // the station after the long one is where the walk finds it
}

TEST_F(SectionShiftTest, SavedFilesByteForByte)
{
    SetStation(1, 100.0, {{-0.0005, 100}, {-10, 100}}, {{10, 100}});
    ASSERT_TRUE(CalcOdnShiftDown(1.0, 0.0));
    const TestTempDir tmp;
    const std::string& dir = tmp.Path();
    ASSERT_EQ(SaveOdnSftFiles((dir + "/cut.ODN").c_str()), 0);
    ASSERT_EQ(ExportOdnSftRandom((dir + "/cut.RND").c_str()), 0);
    const std::string stars = "********************\r\n********************\r\n********************\r\n"
                              "********************\r\n********************\r\n";
    EXPECT_EQ(Read(dir + "/cut.ODN"), stars +
                                          "  1NO.1               0.000      99.000       0.000  0\r\n"
                                          "   -10.000    99.000\r\n"
                                          "    10.000    99.000\r\n"
                                          "E\r\n");
    EXPECT_EQ(Read(dir + "/cut.JDN"), stars +
                                          "    1\r\n    1\r\n"
                                          "NO.1               0.000      99.000       0.000\r\n"
                                          "E\r\n");
    EXPECT_EQ(Read(dir + "/cut.RND"), stars +
                                          "NO.1           1000.0000       2000.0000      99.000  0  0  3\r\n"
                                          "               1000.0005       2000.0000      99.000  0  0  3\r\n"
                                          "               1010.0000       2000.0000      99.000  0  0  3\r\n"
                                          "                990.0000       2000.0000      99.000  0  0  3\r\n");
}

// A station whose centre has no ground (beyond the TIN: a placeholder 0, no
// points) keeps its placeholder, no height to shift: the longitudinal file
// leaves its height blank and the random points give its centre no height
// (first flag, Z 0), while the station on ground beside it is written as before.
TEST_F(SectionShiftTest, ACentreWithoutGroundIsSavedWithoutAHeight)
{
    SetStation(1, 100.0, {{-10, 100}}, {{10, 100}});
    SetStation(2, 0.0, {}, {});
    {
        COdnBlockLock lock(g_OdnBlockMem);
        GetOdnRecord(lock.Block(), 2)->centreFlag = 1;
    }
    ASSERT_TRUE(CalcOdnShiftDown(1.0, -50.0));
    const TestTempDir tmp;
    const std::string& dir = tmp.Path();
    ASSERT_EQ(SaveOdnSftFiles((dir + "/cut.ODN").c_str()), 0);
    ASSERT_EQ(ExportOdnSftRandom((dir + "/cut.RND").c_str()), 0);
    const std::string jdn = Read(dir + "/cut.JDN"), rnd = Read(dir + "/cut.RND");
    EXPECT_NE(jdn.find("NO.1               0.000      99.000       0.000\r\n"), std::string::npos) << jdn;
    EXPECT_NE(jdn.find("NO.2              20.000                   0.000\r\n"), std::string::npos) << jdn;
    EXPECT_NE(rnd.find("NO.1           1000.0000       2000.0000      99.000  0  0  3\r\n"), std::string::npos) << rnd;
    EXPECT_NE(rnd.find("NO.2           1000.0000       2020.0000       0.000  1  0  3\r\n"), std::string::npos) << rnd;
}

// A centre without ground with points on both sides (a two-point section off
// the ground at its first point, a hole in the TIN) holds a placeholder, no
// ground: the parallel line runs over the ground joined straight across the
// centre from the first point either side, as for a station whose ground at the
// centre lies on that join.
TEST_F(SectionShiftTest, ParallelLineJoinsTheGroundAcrossACentreWithoutGround)
{
    const Pts left{{-10, 100}, {-20, 101}}, right{{10, 104}, {20, 104}};   // joined at 102 over the centre
    struct Case {
        const char* what;
        int32_t flag;
        double placeholder;
    } const cases[] = {{"two-point section off the ground", ODN_CENTRE_NO_GROUND, 0.0},
                       {"height drawn across a hole", 1, 95.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetStation(1, 102.0, left, right);
        SetStation(2, c.placeholder, left, right);
        {
            COdnBlockLock lock(g_OdnBlockMem);
            GetOdnRecord(lock.Block(), 2)->centreFlag = c.flag;
        }
        ASSERT_TRUE(CalcOdnShiftParallel(1.0, -50.0));
        const Shifted want = Get(1), got = Get(2);
        EXPECT_NEAR(got.centre, want.centre, 1e-9);
        ExpectRows(got.left, want.left);
        ExpectRows(got.right, want.right);
    }
}

// A centre without ground with no point on one side has no ground the other
// side's line could start from: the parallel method is refused naming the
// station and the shifted sections already there stay. A station with no
// point at all needs no ground near its centre and is shifted.
TEST_F(SectionShiftTest, ParallelLineIsRefusedWithoutGroundAtTheCentreOrOnOneSide)
{
    SetStation(1, 100.0, {{-10, 100}}, {{10, 100}});
    SetStation(3, 0.0, {}, {});
    {
        COdnBlockLock lock(g_OdnBlockMem);
        GetOdnRecord(lock.Block(), 3)->centreFlag = ODN_CENTRE_NO_GROUND;
    }
    for (const bool pointsLeft : {true, false}) {
        SCOPED_TRACE(pointsLeft ? "points on the left only" : "points on the right only");
        SetStation(2, 100.0, {{-10, 104}}, {{10, 104}});
        std::string refused = "before";
        ASSERT_TRUE(CalcOdnShiftParallel(1.0, -50.0, &refused));
        EXPECT_EQ(refused, "");
        EXPECT_EQ(g_OdnSftCount, 3);
        const Shifted before = Get(2);

        SetStation(2, 0.0, pointsLeft ? Pts{{-10, 104}} : Pts{}, pointsLeft ? Pts{} : Pts{{10, 104}});
        {
            COdnBlockLock lock(g_OdnBlockMem);
            GetOdnRecord(lock.Block(), 2)->centreFlag = ODN_CENTRE_NO_GROUND;
        }
        EXPECT_FALSE(CalcOdnShiftParallel(1.0, -50.0, &refused));
        EXPECT_EQ(refused, "NO.2");
        EXPECT_EQ(g_OdnSftCount, 3);
        EXPECT_NEAR(Get(2).centre, before.centre, 1e-9);
        ExpectRows(Get(2).left, before.left);
        ExpectRows(Get(2).right, before.right);
        {
            COdnBlockLock lock(g_OdnBlockMem);
            GetOdnRecord(lock.Block(), 2)->centreFlag = 0;
        }
    }
}

// The lowered centre of a station whose centre has no ground but points on
// both sides comes from the ground joined across it, not from the placeholder
// the window would draw the lowered line down to.
TEST_F(SectionShiftTest, LoweredCentreWithoutGroundComesFromTheJoinAcrossIt)
{
    SetStation(1, 0.0, {{-10, 100}, {-20, 101}}, {{10, 104}});   // joined at 102 over the centre
    {
        COdnBlockLock lock(g_OdnBlockMem);
        GetOdnRecord(lock.Block(), 1)->centreFlag = ODN_CENTRE_NO_GROUND;
    }
    ASSERT_TRUE(CalcOdnShiftDown(1.0, -50.0));
    const Shifted s = Get(1);
    EXPECT_DOUBLE_EQ(s.centre, 101.0);
    ExpectRows(s.left, {{-10, 99}, {-20, 100}});
    ExpectRows(s.right, {{10, 103}});
}

// A centre without ground and without a join across it (points on one side
// only, or none) keeps its placeholder under both methods where they run: no
// height is drawn or written from it. The points on its side are lowered.
TEST_F(SectionShiftTest, ACentreWithoutAJoinKeepsItsPlaceholder)
{
    struct Case {
        const char* what;
        Pts left;
        bool parallel;
    } const cases[] = {{"lowered, points on one side", {{-10, 100}}, false},
                       {"lowered, no point", {}, false},
                       {"parallel, no point", {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetStation(1, 0.0, c.left, {});
        {
            COdnBlockLock lock(g_OdnBlockMem);
            GetOdnRecord(lock.Block(), 1)->centreFlag = ODN_CENTRE_NO_GROUND;
        }
        ASSERT_TRUE(c.parallel ? CalcOdnShiftParallel(1.0, -50.0) : CalcOdnShiftDown(1.0, -50.0));
        const Shifted s = Get(1);
        EXPECT_EQ(s.centre, 0.0);
        ExpectRows(s.left, c.left.empty() ? Pts{} : Pts{{-10, 99}});
    }
}

TEST_F(SectionShiftTest, StationThousandIsNumberedZeroAndUnwritableFileIsReported)
{
    FreeOdnBlocks();
    g_OdnCapacity = 1001;
    ASSERT_EQ(ResizeOdnBlocks(), 0);
    ClearOdnBlocks();
    for (int32_t n = 1; n <= 1000; ++n) SetStation(n, 100.0, {}, {});
    ASSERT_TRUE(CalcOdnShiftDown(1.0, 0.0));
    CRouteText odn, jdn;
    ASSERT_TRUE(FormatOdnSftTexts(&odn, &jdn));
    EXPECT_NE(odn.text.find("999NO.999"), std::string::npos);
    EXPECT_NE(odn.text.find("\r\n  0NO.1000  "), std::string::npos);

    EXPECT_EQ(SaveOdnSftFiles("/nonexistent-folder/cut.ODN"), -1);
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    EXPECT_NE(reports.MessageBoxes()[0].text.find("cut.ODN"), std::string::npos);
}

} // namespace
