// Quick sections along the alignment: three stations on a tilted-plane TIN give
// three whole records (left count minus the right, heights on the plane, the
// left half at negative distances); a disk without room and a paging file that
// cannot be made stop with a message.

#include "sections/QuickSections.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "sections/QdnSection.h"
#include "tests/sections/SectionTestTin.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A plane is reproduced exactly by linear interpolation, so any point of a record can be checked
// from its x and y alone. Station 1 at (20, 45) lies at 100 + 1 - 0.9 = 100.1.
double Plane(double x, double y) { return 100.0 + 0.05 * x - 0.02 * y; }

class QuickSectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        std::snprintf(g_QdnTempPath, sizeof g_QdnTempPath, "%s", dir.File("kez$6.tmp").c_str());
        LoadTestTin(JitteredGrid(10, 10, 10.0, 1.0, 5, Plane));
        // Stations are numbered from 1, so entry 0 is left unused and 5 entries are more than
        // enough for three.
        ASSERT_EQ(ResizeRsnArray(5), 0);
        g_RsnStationCount = 3;
        for (int32_t i = 1; i <= 3; ++i) {
            stRsnStation& st = g_RsnStations[i];
            st = stRsnStation{};
            std::snprintf(st.name, sizeof st.name, "NO.%d", i);
            st.chainage = 20.0 * i;
            // The centre is at y = 45, the left end at y = 20 and the right end at y = 75. That
            // gives 25 m to the left and 30 m to the right, with unit vectors of -1 and +1 in y.
            st.x = 20.0 * i;
            st.y = 45.0;
            st.leftX = st.x;
            st.leftY = 20.0;
            st.rightX = st.x;
            st.rightY = 75.0;
        }
    }
    void TearDown() override
    {
        ResizeRsnArray(0);
        g_RsnStationCount = 0;
        g_QdnCount = 0;
        g_QdnTempPath[0] = '\0';
    }

    HeadlessUi ui;
    TestTempDir dir;
};

TEST_F(QuickSectionsTest, ThreeStationsGiveThreeWholeRecordsOnThePlane)
{
    // A run that fails also returns IDNO, as the next test shows, so the count and the file are
    // what prove this one finished.
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_EQ(CalcQdnSections(), IDNO);
    EXPECT_EQ(g_QdnCount, 3);
    // Three records of 7200256 bytes each; the file has full length even though few entries of a
    // record are used.
    EXPECT_EQ(std::filesystem::file_size(g_QdnTempPath), 21600768u);
    for (int32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // Reads back from the file, so the check covers what was written and not what the
        // calculation left in memory.
        ASSERT_TRUE(ReadQdnPage(g_QdnTempPath, n, &g_QdnPageBuffer));
        const stQdnSection& r = g_QdnPageBuffer;
        EXPECT_EQ(r.number, n);
        EXPECT_STREQ(r.name, ("NO." + std::to_string(n)).c_str());
        ASSERT_GT(r.right.count, 4);
        // The left count is stored negated, which is why the loop below runs both sides by the
        // right count.
        EXPECT_EQ(r.left.count, -r.right.count);
        EXPECT_NEAR(r.groundHeight, Plane(20.0 * n, 45.0), 1e-6);
        EXPECT_NEAR(r.leftUnitY, -1.0, 1e-12);
        EXPECT_NEAR(r.rightUnitY, 1.0, 1e-12);
        // Starting at 0 works because the distances lie on both sides of the centre.
        double lowest = 0.0, highest = 0.0;
        for (int32_t k = 1; k <= r.right.count; ++k) {
            for (const stQdnSide* side : {&r.right, &r.left}) {
                EXPECT_NEAR(side->height[k], Plane(side->x[k], side->y[k]), 1e-6) << k;
                lowest = std::min(lowest, side->distance[k]);
                highest = std::max(highest, side->distance[k]);
            }
        }
        EXPECT_NEAR(lowest, -25.0, 1e-6);
        EXPECT_NEAR(highest, 30.0, 1e-6);
        // Beyond the used entries the record reads as zeros.
        EXPECT_EQ(r.right.height[r.right.count + 1], 0.0);
    }
}

TEST_F(QuickSectionsTest, NoRoomOrNoFileStopsWithAMessage)
{
    // A count no run here would produce, to show whether the old sections were dropped.
    g_QdnCount = 9;
    // The switch is global and must be off again before the second half, or lack of room would
    // hide the file error.
    SimulateDiskFull(true);
    ui.AnswerMessageBoxes({IDOK});
    EXPECT_EQ(CalcQdnSections(), IDNO);
    SimulateDiskFull(false);
    EXPECT_EQ(g_QdnCount, 9);   // the old sections stay
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("GB"), std::string::npos);

    // The folder is never created, so opening the file fails. By then the old sections have been
    // given up, and the count is 0.
    std::snprintf(g_QdnTempPath, sizeof g_QdnTempPath, "%s", dir.File("missing-folder/kez$6.tmp").c_str());
    ui.AnswerMessageBoxes({IDOK});
    EXPECT_EQ(CalcQdnSections(), IDNO);
    EXPECT_EQ(g_QdnCount, 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_NE(ui.MessageBoxes()[1].text.find("kez$6.tmp"), std::string::npos);
}

TEST_F(QuickSectionsTest, NoRoomNamesThePagingFilesFolder)
{
    const std::string folder = dir.File("v1.2");
    std::filesystem::create_directory(folder);
    struct Case {
        const char* name;
        std::string path;
        std::string named;
    };
    // The dot in v1.2 must not be taken for the start of an extension. In the third case 0x95 0x5C
    // is one Shift_JIS character whose second byte equals a backslash; a bytewise search would cut
    // the path inside it. A bare file name stands for the current folder.
    const Case cases[] = {
        {"dot in a folder name, no extension", folder + "/kez", folder},
        {"backslash", dir.Path() + "\\v1.2\\kez$6.tmp", dir.Path() + "\\v1.2"},
        {"trail byte 0x5C is no separator", folder + "/\x95\x5C.tmp", folder},
        {"no folder", "kez$6.tmp", "."},
    };
    SimulateDiskFull(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(g_QdnTempPath, sizeof g_QdnTempPath, "%s", c.path.c_str());
        ui.AnswerMessageBoxes({IDOK});
        // The list of messages grows over the rounds, so the new one is counted from here.
        const size_t before = ui.MessageBoxes().size();
        EXPECT_EQ(CalcQdnSections(), IDNO);
        ASSERT_EQ(ui.MessageBoxes().size(), before + 1);
        // The line breaks on both sides make sure the folder fills its line, so a longer path that
        // merely contains it does not pass.
        EXPECT_NE(ui.MessageBoxes().back().text.find("\n" + c.named + "\n"), std::string::npos);
    }
    SimulateDiskFull(false);
}

} // namespace
