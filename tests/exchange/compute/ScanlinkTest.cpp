// Scanner files through a stand-in scanner plug-in built by the tests (none
// ships): the ".rdbx" and ".rxp" readers' results, colour names and
// intensities, the room they keep, batches beyond what was announced, and the
// reader objects released on every way out, and the import worker's choice of
// reader by the extension. The readers and the worker are called directly.

#include "tests/exchange/ScanlinkFixture.h"

#include "exchange/ImportTestSwitches.h"

#include "tests/support/Utf8.h"

#include <cmath>
#include <malloc.h>
#include <string>

namespace {

class ScanlinkTest : public ScanlinkArraysTest {
protected:
    ReportRecorder reports;
};

TEST_F(ScanlinkTest, RdbxPointsColoursAndIntensities)
{
    ProgramFolder(true);
    const std::string path = File("scan.rdbx",
                                  "point 1 2 3 10 0 0 0\n"
                                  "point 4 5 6 -32768 255 128 1\n"
                                  "point 7 8 9 30 16 32 48\n");
    EXPECT_EQ(ImportRdbxPoints(path.c_str(), "scan"), IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 3);
    ExpectEndMark();
    EXPECT_EQ(Name(1).substr(0, 7), "#000000");   // black stays black
    EXPECT_EQ(Name(2).substr(0, 7), "#FF8001");
    EXPECT_EQ(Name(3).substr(0, 7), "#102030");
    EXPECT_EQ(g_RndPoints[2].X, 4);
    EXPECT_EQ(g_RndPoints[3].Z, 9);
    // Without an intensity the point takes no part in the classes: the others span them.
    EXPECT_EQ(Intensity(1), 10.0f);
    EXPECT_TRUE(std::isnan(Intensity(2)));
    EXPECT_EQ(Name(1)[7], ' ');
    EXPECT_EQ(Name(2)[7], ' ');
    EXPECT_EQ(Name(3)[7], '~');
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(g_DataModified, -1);
}

TEST_F(ScanlinkTest, EveryWayOutReleasesTheReader)
{
    ProgramFolder(true);
    const int before = 5;
    ASSERT_EQ(ResizeRndArray(100), 0);
    g_RndCapacity = 100;
    g_RndCount = before;
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    struct Case {
        const char* name;
        const char* script;
        bool rxp;
        int result;
        int added;
        std::string message;   // empty: none
    };
    const Case cases[] = {
        {"empty.rdbx", "count 0\n", false, IMPORT_DONE, 0, ""},
        {"init.rdbx", "gen 3\n", false, IMPORT_UNUSABLE, 0, ""},
        {"open.rdbx", "open 0\n", false, IMPORT_UNUSABLE, 0, U8(u8"ファイルオープンできませんでした。")},
        {"missing.rdbx", nullptr, false, IMPORT_UNUSABLE, 0, U8(u8"ファイルオープンできませんでした。")},
        {"ready.rxp", "ready 0\ngen 3\n", true, IMPORT_UNUSABLE, 0, ""},
        {"missing.rxp", nullptr, true, IMPORT_UNUSABLE, 0, ""},
        {"more.rdbx", "count 1\nbatch 2\ngen 300\n", false, IMPORT_DONE, 300, ""},
        // A batch claiming more than its buffer holds is taken up to the buffer only.
        {"claims.rxp", "claim 5000000\ngen 4\n", true, IMPORT_DONE, SCANLINK_BATCH, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.ClearMessageBoxes();
        const std::string path = c.script ? File(c.name, c.script) : dir.File(c.name);
        const int32_t count = g_RndCount;
        FailInitialize(std::string(c.name) == "init.rdbx");
        // New memory filled with garbage, so that an unwritten buffer shows.
        const bool claims = std::string(c.name) == "claims.rxp";
        if (claims) mallopt(M_PERTURB, 0x5A);
        EXPECT_EQ(c.rxp ? ImportRxpPoints(path.c_str(), "") : ImportRdbxPoints(path.c_str(), ""), c.result);
        mallopt(M_PERTURB, 0);
        EXPECT_EQ(g_RndCount - count, c.added);
        if (claims) {
            // The fifth point was claimed, never written.
            const stRndPoint& unwritten = g_RndPoints[count + 5];
            EXPECT_EQ(unwritten.X, 0.0);
            EXPECT_EQ(unwritten.Y, 0.0);
            EXPECT_EQ(unwritten.Z, 0.0);
        }
        ExpectEndMark();
        EXPECT_EQ(Live(), 0);
        if (!c.message.empty()) {
            ASSERT_EQ(reports.MessageBoxes().size(), 1u);
            EXPECT_EQ(reports.MessageBoxes()[0].text, c.message);
        } else {
            EXPECT_TRUE(reports.MessageBoxes().empty());
        }
    }

    // The array cannot grow: result 1, the points before stay.
    ResetDocumentArrays(100);
    g_RndCount = before;
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    const int32_t kept = g_RndCount;
    FailNextGlobalAllocations(1000);
    EXPECT_EQ(ImportRdbxPoints(File("big.rdbx", "gen 500\n").c_str(), ""), IMPORT_NO_MEMORY);
    EXPECT_EQ(ImportRxpPoints(File("big.rxp", "gen 500\n").c_str(), ""), IMPORT_NO_MEMORY);
    FailNextGlobalAllocations(0);
    EXPECT_EQ(g_RndCount, kept);
    ExpectEndMark();
    EXPECT_EQ(Live(), 0);
}

// At the point limit with points left in the file, the read stops and says so,
// naming the file; a file that just fills the array says nothing. The limit is
// lowered to 3 points beyond those held.
TEST_F(ScanlinkTest, ThePointLimitIsSaid)
{
    ProgramFolder(true);
    struct LimitGuard {
        ~LimitGuard() { SimulateImportPointLimit(0); }
    } guard;
    struct Case {
        const char* name;
        const char* script;
        bool said;
    };
    const Case cases[] = {
        {"mid-batch.rdbx", "batch 2\ngen 5\n", true},
        {"mid-batch.rxp", "batch 2\ngen 5\n", true},
        {"next-batch.rdbx", "batch 3\ngen 6\n", true},
        {"next-batch.rxp", "batch 3\ngen 6\n", true},
        {"fits.rdbx", "gen 3\n", false},
        {"fits.rxp", "gen 3\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays(100);
        g_RndCount = 2;
        WriteRndEndRecord(g_RndPoints, g_RndCount);
        SimulateImportPointLimit(5);
        reports.ClearMessageBoxes();
        const std::string path = File(c.name, c.script);
        const bool rxp = std::string(c.name).find(".rxp") != std::string::npos;
        EXPECT_EQ(rxp ? ImportRxpPoints(path.c_str(), "") : ImportRdbxPoints(path.c_str(), ""), IMPORT_DONE);
        EXPECT_EQ(g_RndCount, 5);
        EXPECT_EQ(g_RndPoints[5].X, 3.0);   // the file's third point
        ExpectEndMark();
        EXPECT_EQ(Live(), 0);
        if (c.said) {
            ASSERT_EQ(reports.MessageBoxes().size(), 1u);
            EXPECT_EQ(reports.MessageBoxes()[0].text,
                      std::string(U8(u8"扱える点数の限界に到達しました (")) + c.name + U8(u8")\n以降の点は読み込んでいません"));
        } else {
            EXPECT_TRUE(reports.MessageBoxes().empty());
        }
    }
}

TEST_F(ScanlinkTest, RxpKeepsRoomByItsProgress)
{
    ProgramFolder(true);
    // 50 % after the first batch: room for 2,000,000 more points.
    EXPECT_EQ(ImportRxpPoints(File("half.rxp", "progress 50\npoint 1.5 2.5 3.5 7 0 0 0\n").c_str(), ""), IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 1);
    EXPECT_GE(static_cast<int64_t>(g_RndCapacity) - g_RndCount, 2000000);
    EXPECT_EQ(Name(1), "#FFFFFFZ");   // white; one intensity only
    EXPECT_EQ(g_RndPoints[1].Y, 2.5);
    EXPECT_EQ(Intensity(1), 7.0f);

    // Beyond 100 %: batches of 1,000,000 still find room (the array grows).
    ResetDocumentArrays();
    EXPECT_EQ(ImportRxpPoints(File("over.rxp", "progress 1000\ngen 2000000\n").c_str(), ""), IMPORT_DONE);
    EXPECT_EQ(g_RndCount, 2000000);
    EXPECT_EQ(g_RndPoints[2000000].X, 2000000.0);
    ExpectEndMark();
    EXPECT_EQ(Live(), 0);
}

TEST_F(ScanlinkTest, WorkerChoosesTheReaderByExtension)
{
    ProgramFolder(true);
    g_ImportKind = IMPORT_KIND_RIEGL;
    const std::string rdbx = File("a.RDBX", "point 1 2 3 4 5 6 7\n");
    const std::string rxp = File("b.rxp", "point 8 9 10 4 0 0 0\n");
    const std::string other = File("c.las", "gen 3\n");
    RunImportWorker({rdbx, rxp, other}, {});
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_EQ(Name(1).substr(0, 7), "#050607");
    EXPECT_EQ(Name(2).substr(0, 7), "#FFFFFF");
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    EXPECT_NE(reports.MessageBoxes()[0].text.find("c.las"), std::string::npos);
}

} // namespace
