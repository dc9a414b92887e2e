// The section between two picked points: from the TIN and from the contour
// lines into the first station of the block, and its cross-section and
// longitudinal files against their golden copies.

#include "sections/TwoPointSection.h"

#include "contour/ContourState.h"
#include "alignment/SectionText.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/sections/SectionTestTin.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Plane(double x, double y) { return 100.0 + 0.05 * x - 0.02 * y; }

class TwoPointSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTestTin(SquareTin(100.0, Plane));
        g_TriValid = 1;
        g_ContourValid = 0;
        std::snprintf(g_ContourTempPath1, MAX_PATH, "%s", dir.File("kez1").c_str());
        std::snprintf(g_ContourTempPath2, MAX_PATH, "%s", dir.File("kez2").c_str());
        Pick(10, 20, 90, 60);
    }
    void TearDown() override
    {
        ClearOdnBlocks();
        g_OdnCount = 0;
        g_ContourValid = 0;
        g_ContourTempPath1[0] = g_ContourTempPath2[0] = '\0';
    }
    static void Pick(double x1, double y1, double x2, double y2)
    {
        g_LineEnds[0] = stLineEnd{x1, y1, 0, 0, 0};
        g_LineEnds[1] = stLineEnd{x2, y2, 0, 0, 0};
        g_QdnClickCount = 2;
    }
    // The right side of station 1 as (offset, height, name) rows.
    struct Row {
        double offset, height;
        std::string name;
    };
    static std::vector<Row> Rows()
    {
        std::vector<Row> rows;
        COdnBlockLock lock(g_OdnBlockMem);
        const stOdnStation* s = GetOdnRecord(lock.Block(), 1);
        if (!s) return rows;
        for (int32_t r = 1; r <= s->rightCount; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            rows.push_back({p->rightOffset, p->rightHeight, p->rightNamed ? p->rightName : ""});
        }
        return rows;
    }
    // Contour lines of the given level through the given vertices.
    void WriteContours(const std::vector<TestContour>& lines)
    {
        ASSERT_TRUE(WriteTestContours(lines));
        g_ContourValid = 1;
    }

    TestTempDir dir;
};

} // namespace

TEST_F(TwoPointSectionTest, FromTheTinTheGroundRunsFromTheFirstPointToTheSecond)
{
    ASSERT_EQ(CalcTwoPointSection(TWO_POINT_BY_TIN, "P1", "P2"), TWO_POINT_SECTION_DONE);
    EXPECT_EQ(g_OdnCount, 1);
    const std::vector<Row> rows = Rows();
    ASSERT_GE(rows.size(), 3u);
    const double length = std::hypot(80.0, 40.0);
    EXPECT_NEAR(rows.front().offset, 0.0, 1e-9);
    EXPECT_NEAR(rows.back().offset, length, 1e-9);
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        const double t = rows[k].offset / length;
        EXPECT_NEAR(rows[k].height, Plane(10 + 80 * t, 20 + 40 * t), 1e-9);
        if (k > 0) EXPECT_GT(rows[k].offset, rows[k - 1].offset);
    }
    EXPECT_EQ(rows.back().name, "P2");
    EXPECT_EQ(rows.front().name, "");
    {
        COdnBlockLock lock(g_OdnBlockMem);
        EXPECT_EQ(GetOdnRecord(lock.Block(), 1)->centreFlag, 0) << "the first point on the TIN gives its height";
    }

    // Both files: the first row (offset 0) gives no line; the station carries the first name.
    const std::string odn = dir.File("two.ODN"), jdn = dir.File("two.JDN");
    ASSERT_EQ(WriteTwoPointSectionFile(odn.c_str(), TWO_POINT_FILE_CROSS), 0);
    ASSERT_EQ(WriteTwoPointSectionFile(jdn.c_str(), TWO_POINT_FILE_LONGITUDINAL), 0);
    ExpectGoldenFile(odn, TestDataPath("sections", "two-point.ODN"));
    ExpectGoldenFile(jdn, TestDataPath("sections", "two-point.JDN"));
}

TEST_F(TwoPointSectionTest, TheFirstPointDoesNotHangOnAnEarlierSectionsCentreHeight)
{
    // The shared work record keeps the centre height of the section made last;
    // on a level site it may be the ground's height at the first point.
    LoadTestTin(SquareTin(100.0, [](double, double) { return 10.0; }));
    struct Case {
        const char* name;
        double left;
    };
    const Case cases[] = {{"no height", QDN_NO_HEIGHT}, {"another height", 25.0}, {"the ground's height", 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_QdnSection.groundHeight = c.left;
        ASSERT_EQ(CalcTwoPointSection(TWO_POINT_BY_TIN, "P1", "P2"), TWO_POINT_SECTION_DONE);
        const std::vector<Row> rows = Rows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_NEAR(rows.front().offset, 0.0, 1e-9);
        EXPECT_NEAR(rows.back().offset, std::hypot(80.0, 40.0), 1e-9);
        COdnBlockLock lock(g_OdnBlockMem);
        EXPECT_EQ(GetOdnRecord(lock.Block(), 1)->groundHeight, 10.0);
    }
}

TEST_F(TwoPointSectionTest, FromTheContoursEachCrossingOnceInOrder)
{
    // Two lines across the section, one bent on it (its shared vertex lies on
    // the section line), and one that misses it.
    WriteContours({{105.0, {{60, 0}, {20, 100}}},
                   {103.0, {{30, -10}, {30, 30}, {30, 100}}},
                   {101.0, {{0, 90}, {5, 100}}}});
    ASSERT_EQ(CalcTwoPointSection(TWO_POINT_BY_CONTOURS, "A", "B"), TWO_POINT_SECTION_DONE);
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0].offset, std::hypot(20.0, 10.0), 1e-9);
    EXPECT_EQ(rows[0].height, 103.0);
    EXPECT_EQ(rows[1].height, 105.0);
    EXPECT_GT(rows[1].offset, rows[0].offset);
    // The last crossing is not at the second point: no name.
    EXPECT_EQ(rows[1].name, "");
    // No crossing at the first point: its 0 m is no ground height, not to be
    // drawn or read as the ground there, in the block or from its file (with
    // points on one side only it was taken as a height copied from them, so
    // the profile and the route took 0 m for it).
    {
        COdnBlockLock lock(g_OdnBlockMem);
        const stOdnStation* s = GetOdnRecord(lock.Block(), 1);
        EXPECT_NE(s->centreFlag, 0);
        EXPECT_FALSE(OdnCentreHasGround(s->centreFlag, s->leftCount, s->rightCount));
    }
    const std::string odn = dir.File("c.ODN");
    ASSERT_EQ(WriteTwoPointSectionFile(odn.c_str(), TWO_POINT_FILE_CROSS), 0);
    ExpectGoldenFile(odn, TestDataPath("sections", "two-point-contours.ODN"));
    std::vector<stOdnSectionIn> read;
    stFileCheck why;
    ASSERT_TRUE(ParseOdnText(ReadFileBytes(odn), &read, &why));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(OdnCentreHasGround(read[0].centreFlag, static_cast<int32_t>(read[0].left.size()),
                                    static_cast<int32_t>(read[0].right.size())));
}

TEST_F(TwoPointSectionTest, NothingToCutLeavesTheBlockAsItWas)
{
    ASSERT_EQ(CalcTwoPointSection(TWO_POINT_BY_TIN, "P1", "P2"), TWO_POINT_SECTION_DONE);
    const size_t held = Rows().size();
    struct Case {
        const char* name;
        int method;
        void (*prepare)();
    };
    const Case cases[] = {
        {"no TIN", TWO_POINT_BY_TIN, [] { g_TriValid = 0; }},
        {"no contours", TWO_POINT_BY_CONTOURS, [] { g_ContourValid = 0; }},
        {"the same point twice", TWO_POINT_BY_TIN, [] { Pick(10, 20, 10, 20); }},
        {"a line off the TIN", TWO_POINT_BY_TIN, [] { Pick(200, 200, 300, 300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TriValid = 1;
        Pick(10, 20, 90, 60);
        c.prepare();
        EXPECT_EQ(CalcTwoPointSection(c.method, "X", "Y"), TWO_POINT_NO_SECTION);
        EXPECT_EQ(Rows().size(), held);
    }
    // No station, an unknown format, a file that cannot be made: nothing written.
    EXPECT_EQ(WriteTwoPointSectionFile(dir.File("f.ODN").c_str(), 3), -1);
    EXPECT_EQ(WriteTwoPointSectionFile(dir.File("no/such/f.ODN").c_str(), TWO_POINT_FILE_CROSS), -1);
    ClearOdnBlocks();
    EXPECT_EQ(WriteTwoPointSectionFile(dir.File("f.ODN").c_str(), TWO_POINT_FILE_CROSS), -1);
    EXPECT_EQ(ReadFileBytes(dir.File("f.ODN")), "");
}

TEST_F(TwoPointSectionTest, ANameLongerThanItsColumnIsCutBetweenCharacters)
{
    // 11 single-byte characters and a double-byte one: 13 bytes.
    const char name[] = "ABCDEFGHIJK\x82\xA0";
    ASSERT_EQ(CalcTwoPointSection(TWO_POINT_BY_TIN, name, "P2"), TWO_POINT_SECTION_DONE);
    const std::string odn = dir.File("n.ODN"), jdn = dir.File("n.JDN");
    ASSERT_EQ(WriteTwoPointSectionFile(odn.c_str(), TWO_POINT_FILE_CROSS), 0);
    ASSERT_EQ(WriteTwoPointSectionFile(jdn.c_str(), TWO_POINT_FILE_LONGITUDINAL), 0);
    const auto lineOf = [](const std::string& text, int index) {
        size_t start = 0;
        for (int k = 0; k < index; ++k) start = text.find('\n', start) + 1;
        return text.substr(start, text.find("\r\n", start) - start);
    };
    // The station line: the name in its 12 columns, the lead byte gone, the numbers in place.
    EXPECT_EQ(lineOf(ReadFileBytes(odn), 5), "  1ABCDEFGHIJK        0.000     100.100       0.000  0");
    EXPECT_EQ(lineOf(ReadFileBytes(jdn), 7), "ABCDEFGHIJK        0.000     100.100       0.000");
}

TEST_F(TwoPointSectionTest, MoreCrossingsThanASideHoldsAreSaid)
{
    // One more short contour line across the section than a side holds.
    std::vector<TestContour> lines;
    for (int k = 0; k <= ODN_SIDE_POINT_LIMIT; ++k) lines.push_back({100.0, {{k + 0.5, -1.0}, {k + 0.5, 1.0}}});
    WriteContours(lines);
    Pick(0, 0, 2.0 * ODN_SIDE_POINT_LIMIT, 0);
    ASSERT_EQ(CalcTwoPointSection(TWO_POINT_BY_CONTOURS, "A", "B"), TWO_POINT_SECTION_CUT);
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(ODN_SIDE_POINT_LIMIT));
    EXPECT_NEAR(rows.back().offset, ODN_SIDE_POINT_LIMIT - 0.5, 1e-9);
    // As many as it holds: done.
    lines.pop_back();
    WriteContours(lines);
    EXPECT_EQ(CalcTwoPointSection(TWO_POINT_BY_CONTOURS, "A", "B"), TWO_POINT_SECTION_DONE);
    EXPECT_EQ(Rows().size(), static_cast<size_t>(ODN_SIDE_POINT_LIMIT));
}
