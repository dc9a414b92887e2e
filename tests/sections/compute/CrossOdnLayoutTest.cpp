// The cross-shaped layout: 10 or 12 stations with the star's points (square
// corners at h√2, a circle at h), the IP ring, the naming mode, the named
// section ends, the exported ends (5 or 9 rows) as CSV and text, and the ends
// as points with the sections' own values.

#include "sections/CrossOdn.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "exchange/PointLines.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/sections/CrossOdnFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

class CrossOdnTest : public CrossOdnFixture {};

double Dist(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

TEST_F(CrossOdnTest, LayoutWithAndWithoutTheAxisSections)
{
    for (int32_t option : {0, 1}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(LayCrossOdnAlignment(100.0, 200.0, 30.0, 20.0, 1, option), -1);
        EXPECT_EQ(g_RsnStationCount, option ? 12 : 10);
        EXPECT_EQ(g_IpCount, 9);
        EXPECT_EQ(g_RsnCalcMode, RSN_CALC_CROSS_SHAPED);
        EXPECT_EQ(g_RsnStartNumber, option);
        EXPECT_DOUBLE_EQ(g_RsnStartChainage, 30.0);
        EXPECT_DOUBLE_EQ(g_OdnWidth[0], 10.0);
        // a-c runs from C (45 degrees on, a corner) to A (225 degrees on).
        const stRsnStation& ac = g_RsnStations[1];
        EXPECT_NEAR(Dist(ac.leftX, ac.leftY, 100, 200), 10.0 * std::sqrt(2.0), 1e-9);
        EXPECT_NEAR(ac.leftX, 100.0 + 10.0 * std::sqrt(2.0) * std::cos(75.0 * M_PI / 180), 1e-9);
        EXPECT_NEAR(ac.rightX + ac.leftX, 200.0, 1e-9);
        // The square's sides follow one another round the ring, and the IP ring closes.
        const int32_t first = option ? 5 : 3;
        for (int32_t i = first; i < first + 8; ++i) {
            const stRsnStation& a = g_RsnStations[i];
            const stRsnStation& b = g_RsnStations[i == first + 7 ? first : i + 1];
            EXPECT_EQ(a.kind, -2);
            EXPECT_NEAR(a.rightX, b.leftX, 1e-9);
            EXPECT_NEAR(a.rightY, b.leftY, 1e-9);
        }
        EXPECT_STREQ(g_IpPoints[2].name, "C");
        EXPECT_DOUBLE_EQ(g_IpPoints[9].x, g_IpPoints[1].x);
        EXPECT_STREQ(g_RadialSectionLabels[6].GetString(), "(-)");
    }
    // The circle asked for by "20c": every radial point at the half width.
    EXPECT_TRUE(CrossOdnWidthAsksCircle("20c"));
    EXPECT_FALSE(CrossOdnWidthAsksCircle("20"));
    ASSERT_EQ(LayCrossOdnAlignment(0.0, 0.0, 0.0, 20.0, 0, 0), -1);
    EXPECT_NEAR(Dist(g_RsnStations[1].leftX, g_RsnStations[1].leftY, 0, 0), 10.0, 1e-9);
}

TEST_F(CrossOdnTest, EndsAreNamedAndExported)
{
    for (int32_t option : {0, 1}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(LayCrossOdnAlignment(100.0, 200.0, 0.0, 20.0, 1, option), -1);
        ComputeEnds(option ? 4 : 2);
        ASSERT_EQ(NameCrossOdnSectionEnds(option), -1);
        std::string csv, why;
        ASSERT_TRUE(FormatCrossOdnEnds(option, true, &csv, &why));
        std::vector<std::string> lines;
        std::istringstream in(csv);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), option ? 10u : 6u);   // the header and 5 or 9 points
        EXPECT_EQ(lines[0], "X,Y,H,点名,");
        EXPECT_EQ(lines[1], "100.0000,200.0000,50.000,Center,");
        EXPECT_EQ(lines[2].substr(lines[2].size() - 3), ",C,");
        EXPECT_EQ(lines[3].substr(lines[3].size() - 3), ",A,");
        if (option) EXPECT_EQ(lines[9].substr(lines[9].size() - 5), ",(+),");
        std::string text;
        ASSERT_TRUE(FormatCrossOdnEnds(option, false, &text, &why));
        EXPECT_EQ(text.substr(0, text.find('\n')), "X\tY\tH\t点名");
    }
    g_OdnCount = 1;   // section 2 missing
    std::string out, why;
    EXPECT_FALSE(FormatCrossOdnEnds(0, true, &out, &why));
    EXPECT_EQ(why, "メモリー異常です 3");
}

// The random points of the ends take the section's own values and names, not
// the exported text read back: no rounding to the printed decimals, and a name
// with a comma kept whole.
TEST_F(CrossOdnTest, EndsGivePointsWithTheSectionsValues)
{
    ASSERT_EQ(LayCrossOdnAlignment(100.123456789, 200.0, 0.0, 20.0, 1, 0), -1);
    ComputeEnds(2);
    ASSERT_EQ(NameCrossOdnSectionEnds(0), -1);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnPoint* p = OdnRow(GetOdnRecord(lock.Block(), 1), 1);
        p->leftHeight = 51.23456789;
        std::snprintf(p->leftName, sizeof p->leftName, "%s", "C,1");
    }
    std::vector<stCrossOdnEnd> ends;
    std::string why;
    ASSERT_TRUE(CollectCrossOdnEnds(0, &ends, &why));
    ASSERT_EQ(ends.size(), 5u);
    EXPECT_EQ(ends[0].x, 100.123456789);
    EXPECT_EQ(ends[0].name, "Center");
    EXPECT_EQ(ends[1].h, 51.23456789);
    EXPECT_EQ(ends[1].name, "C,1");
    EXPECT_EQ(ends[2].name, "A");
}

// In the comma-separated ends a name's comma is written full-width, as the route
// records write names: read back with the file's columns, the line gave the
// name's first part alone and its second part as a field past the name.
TEST_F(CrossOdnTest, EndsAsCsvKeepANameWithACommaInItsField)
{
    ASSERT_EQ(LayCrossOdnAlignment(100.0, 200.0, 0.0, 20.0, 1, 0), -1);
    ComputeEnds(2);
    ASSERT_EQ(NameCrossOdnSectionEnds(0), -1);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        std::snprintf(OdnRow(GetOdnRecord(lock.Block(), 1), 1)->leftName, ODN_NAME_BYTES, "%s", "C,1");
    }
    std::string csv, why;
    ASSERT_TRUE(FormatCrossOdnEnds(0, true, &csv, &why));
    std::vector<std::string> lines;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    const std::vector<int32_t> ids = {COLUMN_X, COLUMN_Y, COLUMN_Z, COLUMN_NAME};
    std::vector<stFieldSpan> spans;
    stParsedPoint p;
    ASSERT_EQ(ParseSeparatedLine(lines[2].data(), lines[2].size(), ids, spans, &p), LINE_POINT) << lines[2];
    EXPECT_EQ(std::string(p.name, p.nameLength), "C，1");
    EXPECT_EQ(p.fields, 5);   // X, Y, H, the name and the empty field after the last comma
}

// A section centre without ground under it (no triangle holds it: its height is
// a placeholder 0) gives the "Center" row and, on a side without rows, the end
// row: their H is empty in the CSV and the text, where 0.000 would be read as
// ground; the ends of real ground keep their heights.
TEST_F(CrossOdnTest, EndsWithoutGroundHaveNoHeight)
{
    ASSERT_EQ(LayCrossOdnAlignment(100.0, 200.0, 0.0, 20.0, 1, 0), -1);
    ComputeEnds(2);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        for (int32_t i : {1, 2}) {
            stOdnStation* s = GetOdnRecord(lock.Block(), i);
            s->centreFlag = 1;
            s->groundHeight = 0.0;
        }
        GetOdnRecord(lock.Block(), 2)->leftCount = GetOdnRecord(lock.Block(), 2)->rightCount = 0;
    }
    std::vector<stCrossOdnEnd> ends;
    std::string why;
    ASSERT_TRUE(CollectCrossOdnEnds(0, &ends, &why));
    ASSERT_EQ(ends.size(), 5u);
    const bool hasHeight[5] = {false, true, true, false, false};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(ends[k].hasHeight, hasHeight[k]) << k;
    for (bool csv : {true, false}) {
        SCOPED_TRACE(csv ? "CSV" : "text");
        const char sep = csv ? ',' : '\t';
        std::string out;
        ASSERT_TRUE(FormatCrossOdnEnds(0, csv, &out, &why));
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[1], std::string("100.0000") + sep + "200.0000" + sep + sep + "Center" + sep);
        EXPECT_NE(lines[2].find(std::string(1, sep) + "51.000" + sep), std::string::npos) << lines[2];
        for (size_t k : {4u, 5u}) {
            const std::string h = lines[k].substr(lines[k].find(sep, lines[k].find(sep) + 1));
            EXPECT_EQ(h, std::string(3, sep)) << lines[k];
        }
    }
}

} // namespace
