// The SIMA export: numbering of points and parcels across the TIN and contour
// parts, the two TIN forms, golden files, read back through the SIMA point
// reader, and the failures that leave no file. The SIMA and SUNMAP windows,
// scripted.

#include "exchange/SimaExport.h"

#include "SurfaceFixture.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "exchange/PointImport.h"
#include "app/DocumentFiles.h"
#include "exchange/SimaOutDlg.h"
#include "ui/Progress.h"
#include "modes/ToolWindows.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/support/TestSupport.h"
#include "TextLines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

namespace {


// Four points in two triangles and a fifth (unnamed) in none; contour parts at
// 25.0 (3 points) and 25.5 (2 points).
class SimaExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        LoadTestPoints({{100, 200, 20, "_F1"}, {100, 210, 30, "B"}, {110, 210, 31, "C"}, {110, 200, 21, "D"},
                        {150, 250, 5, ""}});
        LoadTestTin({{1, 2, 3}, {1, 3, 4}});
        std::snprintf(g_ContourTempPath1, sizeof g_ContourTempPath1, "%s", dir.File("work.CT1").c_str());
        CContourWorkFiles files;
        const double leading[CONTOUR_LEADING_RECORDS] = {25, 25.5, 0.5, 5};
        ASSERT_TRUE(files.Open(g_ContourTempPath1, dir.File("work.CT2").c_str(), false, leading));
        const double x1[] = {100, 105, 110}, y1[] = {205, 206, 207}, x2[] = {101, 102}, y2[] = {201, 203};
        ASSERT_TRUE(files.WritePart(CONTOUR_CODE_STRAIGHT, 25.0, x1, y1, 3));
        ASSERT_TRUE(files.WritePart(CONTOUR_CODE_STRAIGHT, 25.5, x2, y2, 2));
        ASSERT_TRUE(files.Close());
        path = dir.File("out.sim");
    }
    void TearDown() override
    {
        g_ContourTempPath1[0] = '\0';
        FreeDocumentArrays();
    }
    TestTempDir dir;
    std::string path;
};

} // namespace

TEST_F(SimaExportTest, GoldenFilesOfEachForm)
{
    struct Case {
        const char* golden;
        int32_t contours, tin, parcels;
    };
    const Case cases[] = {
        {"sima_tin_list.sim", 0, 1, 0},
        {"sima_tin_parcels_contours.sim", 1, 1, 1},
        {"sima_contours.sim", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ASSERT_EQ(WriteSimaFile(path.c_str(), c.contours, c.tin, c.parcels), SIMA_WRITTEN);
        ExpectGoldenFile(path, TestDataPath("exchange", c.golden));
    }
}

TEST_F(SimaExportTest, NumbersRunOnFromTheTinToTheContours)
{
    ASSERT_EQ(WriteSimaFile(path.c_str(), 1, 1, 1), SIMA_WRITTEN);
    std::vector<std::string> l = Lines(ReadFileBytes(path));
    auto at = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); };
    EXPECT_TRUE(at("A01,5,,150.000,250.000,5.000,"));       // in no triangle, no name
    EXPECT_TRUE(at("A01,6,,100.000,205.000,25.000,"));      // first contour vertex: count + 1
    EXPECT_TRUE(at("D00,3,,2,"));                          // first contour parcel after two triangles
    EXPECT_FALSE(at("D00,4,,1,"));

    ASSERT_EQ(WriteSimaFile(path.c_str(), 1, 0, 0), SIMA_WRITTEN);   // contours only: both from 1
    l = Lines(ReadFileBytes(path));
    EXPECT_EQ(l[2], "A01,1,,100.000,205.000,25.000,");
    EXPECT_TRUE(at("D00,1,,2,"));
}

// Every coordinate record comes back through the SIMA reader of the point import.
TEST_F(SimaExportTest, ReadBackByThePointReader)
{
    ASSERT_EQ(WriteSimaFile(path.c_str(), 1, 1, 1), SIMA_WRITTEN);
    std::vector<stParsedPoint> read;
    for (std::string line : Lines(ReadFileBytes(path))) {
        stParsedPoint p;
        if (ParseTextLine(IMPORT_KIND_SIMA, line.data(), line.size(), &p) == LINE_POINT) read.push_back(p);
    }
    ASSERT_EQ(read.size(), 10u);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(read[i - 1].x, g_RndPoints[i].X);
        EXPECT_DOUBLE_EQ(read[i - 1].y, g_RndPoints[i].Y);
        EXPECT_DOUBLE_EQ(read[i - 1].z, g_RndPoints[i].Z);
    }
    EXPECT_DOUBLE_EQ(read[9].y, 203.0);
    EXPECT_DOUBLE_EQ(read[9].z, 25.5);
}

TEST_F(SimaExportTest, FailuresLeaveNoFile)
{
    EXPECT_EQ(WriteSimaFile(path.c_str(), 0, 0, 1), SIMA_FAILED);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    SimulateDiskFullAfterBytes(50);
    EXPECT_EQ(WriteSimaFile(path.c_str(), 1, 1, 1), SIMA_FAILED);
    SimulateDiskFull(false);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(WriteSimaFile(dir.File("none/out.sim").c_str(), 1, 1, 1), SIMA_FAILED);

    unlink(g_ContourTempPath1);   // no work file: the contours are left out, and said so
    bool leftOut = false;
    ASSERT_EQ(WriteSimaFile(path.c_str(), 1, 1, 0, &leftOut), SIMA_WRITTEN);
    EXPECT_TRUE(leftOut);
    EXPECT_EQ(Lines(ReadFileBytes(path)).size(), 2u + 5u + 1u + 6u);   // head, points, A99, the list
}

// SUNMAP: codes 1, 2, 2 along a polyline, index contours by level (interval 5:
// 25.0 index, 25.5 main), the extents easting first, a golden file; a full disk
// or no work file leaves no file; without points the contour vertices give the
// extents.
TEST_F(SimaExportTest, SunmapRecords)
{
    g_ContourIndexInterval = 5;
    ASSERT_EQ(WriteSunmapFile(path.c_str(), 500, 1, 2, 1, 2), SIMA_WRITTEN);
    ExpectGoldenFile(path, TestDataPath("exchange", "sunmap.dat"));
    std::vector<std::string> l = Lines(ReadFileBytes(path));
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0], "  10   0     0   0      200.000      100.000      250.000      150.000");
    EXPECT_EQ(l[1], "  14   0     0   0      500.000      500.000");
    EXPECT_EQ(l[2].substr(0, 18), "   1   2     0   2");
    EXPECT_EQ(l[3].substr(0, 18), "   2   2     0   2");
    EXPECT_EQ(l[4].substr(0, 18), "   2   2     0   2");
    EXPECT_EQ(l[5].substr(0, 18), "   1   1     0   1");
    EXPECT_EQ(l[6], "   2   1     0   1      203.000      102.000       25.500");

    SimulateDiskFullAfterBytes(100);
    EXPECT_EQ(WriteSunmapFile(dir.File("full.dat").c_str(), 500, 1, 2, 1, 2), SIMA_FAILED);
    SimulateDiskFull(false);
    EXPECT_NE(access(dir.File("full.dat").c_str(), F_OK), 0);

    g_RndCount = 0;
    ASSERT_EQ(WriteSunmapFile(path.c_str(), 1, 1, 2, 1, 2), SIMA_WRITTEN);
    EXPECT_EQ(Lines(ReadFileBytes(path))[0], "  10   0     0   0      201.000      100.000      207.000      110.000");

    unlink(g_ContourTempPath1);
    unlink(path.c_str());
    EXPECT_EQ(WriteSunmapFile(path.c_str(), 1, 1, 2, 1, 2), SIMA_FAILED);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

namespace {

class SimaOutWindowTest : public SimaExportTest {
protected:
    void SetUp() override
    {
        SimaExportTest::SetUp();
        RegisterTerravaResources();
        g_TriValid = -1;
        g_ContourValid = 1;
        g_DataFilePath[0] = '\0';
    }
    void TearDown() override
    {
        for (CWnd* w : {g_SimaOutDlg, g_SunmapOutDlg})
            if (w) w->DestroyWindow();
        g_TriValid = 0;
        g_ContourValid = 0;
        SimaExportTest::TearDown();
    }
    HeadlessUi ui;
};

const std::string NOTHING = Cp932ToUtf8("出力するデータがありません。");

} // namespace

// The boxes follow the data; nothing ticked says so and stays; a cancelled
// file dialog stays; the list form is written and the window goes.
TEST_F(SimaOutWindowTest, SimaWindowWritesTheChosenPartsAndCloses)
{
    g_ContourValid = 0;
    new CSimaOut;
    ASSERT_NE(g_SimaOutDlg, nullptr);
    DialogDriver d(ui, g_SimaOutDlg->m_hWnd);
    EXPECT_EQ(d.Caption(), Cp932ToUtf8("SIMA 出力"));
    EXPECT_EQ(d.Check(1249), BST_UNCHECKED);
    EXPECT_EQ(d.Check(1944), BST_CHECKED);
    EXPECT_EQ(d.Check(1773), BST_CHECKED);
    EXPECT_EQ(d.Check(1774), BST_UNCHECKED);
    d.Click(1944);
    d.Click(2136);
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{NOTHING});
    EXPECT_FALSE(d.IsEnded());
    EXPECT_TRUE(ui.FileDialogs().empty());
    d.Click(1944);
    d.Click(1249);   // ticked, but there are no contours
    ui.NextFileDialogCancel();
    d.Click(2136);
    EXPECT_FALSE(d.IsEnded());
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ui.FileDialogs()[0].fileName, "No_Name.sim");
    d.Click(1774);
    UserInputFocus(d.Item(1249));
    d.PressEnter();   // Enter moves on; the window stays
    EXPECT_FALSE(d.IsEnded());
    ui.NextFileDialog({path});
    d.Click(2136);
    EXPECT_EQ(g_SimaOutDlg, nullptr);
    EXPECT_EQ(ui.MessageBoxTexts().size(), 1u);
    ExpectGoldenFile(path, TestDataPath("exchange", "sima_tin_list.sim"));
    EXPECT_EQ(g_ProgressHwnd, nullptr);
}

// A file that cannot be made is reported and the window closes; so do right
// click and キャンセル without writing.
TEST_F(SimaOutWindowTest, FailureRightClickAndCancelCloseTheWindow)
{
    new CSimaOut;
    ui.NextFileDialog({dir.File("none/out.sim")});
    DialogDriver(ui, g_SimaOutDlg->m_hWnd).Click(2136);
    EXPECT_EQ(g_SimaOutDlg, nullptr);
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{Cp932ToUtf8("ファイルが作成できませんでした。")});
    for (bool right : {true, false}) {
        for (int k = 0; k < 2; ++k) {
            if (k == 0)
                new CSimaOut;
            else
                new CSunmapOut;
            CWnd* w = k == 0 ? g_SimaOutDlg : g_SunmapOutDlg;
            ASSERT_NE(w, nullptr);
            if (right)
                w->SendMessage(WM_RBUTTONDOWN, 0, 0);
            else
                DialogDriver(ui, w->m_hWnd).Click(IDCANCEL);
            EXPECT_EQ(k == 0 ? g_SimaOutDlg : g_SunmapOutDlg, nullptr);
        }
    }
    EXPECT_EQ(ui.MessageBoxTexts().size(), 1u);
}

// The five numbers: "%5d" at start; a number with letters after it keeps the
// number; an empty edit, and 0 or less as the scale, keep the value in force.
// They reach the file; without contours 5614 and the window closes.
TEST_F(SimaOutWindowTest, SunmapNumbersAndOutput)
{
    g_ContourIndexInterval = 5;
    new CSunmapOut;
    ASSERT_NE(g_SunmapOutDlg, nullptr);
    DialogDriver d(ui, g_SunmapOutDlg->m_hWnd);
    EXPECT_EQ(d.Caption(), Cp932ToUtf8("SUNMAPファイル出力"));
    const int edits[] = {1751, 1779, 1521, 1791, 1527};
    const char* defaults[] = {"    1", "    1", "    2", "    1", "    2"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(d.Text(edits[k]), defaults[k]) << edits[k];
    struct Case {
        int id;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {1751, "500x", "  500"}, {1751, "0", "  500"}, {1751, "-3", "  500"}, {1751, "", "  500"},
        {1779, "7", "    7"},    {1521, "-4", "   -4"}, {1791, "", "    1"},   {1527, "0", "    0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        UserInputFocus(d.Item(c.id));
        d.SetText(c.id, c.typed);
        d.PressEnter();
        EXPECT_EQ(d.Text(c.id), c.shown);
    }
    EXPECT_FALSE(d.IsEnded());
    ui.NextFileDialogScript([&](FileDialogDriver& f) {
        EXPECT_EQ(f.Request().fileName, "No_Name.dat");
        EXPECT_EQ(f.Request().title, "SUNMAPファイル名設定");
        f.Accept(path);
    });
    d.Click(2136);
    EXPECT_EQ(g_SunmapOutDlg, nullptr);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    std::vector<std::string> l = Lines(ReadFileBytes(path));
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[1], "  14   0     0   0      500.000      500.000");
    EXPECT_EQ(l[2].substr(0, 18), "   1   0     0  -4");   // index contour 25.0
    EXPECT_EQ(l[5].substr(0, 18), "   1   1     0   7");   // main contour 25.5

    g_ContourValid = 0;
    new CSunmapOut;
    DialogDriver(ui, g_SunmapOutDlg->m_hWnd).Click(2136);
    EXPECT_EQ(g_SunmapOutDlg, nullptr);
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{NOTHING});
    EXPECT_EQ(ui.FileDialogs().size(), 1u);
}
