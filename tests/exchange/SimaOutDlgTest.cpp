// The SIMA and SUNMAP windows, scripted: the parts offered, the file dialog,
// failures and closing.

#include "exchange/SimaExport.h"

#include "SimaFixture.h"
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
        {1751, "1:1000", " 1000"}, {1751, "1/500", "  500"},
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

// A layer too wide for its four columns writes no file: the message names the
// file and the value, and the window stays with the numbers as typed.
TEST_F(SimaOutWindowTest, SunmapLayerTooWideIsRefusedByName)
{
    g_ContourIndexInterval = 5;
    new CSunmapOut;
    ASSERT_NE(g_SunmapOutDlg, nullptr);
    DialogDriver d(ui, g_SunmapOutDlg->m_hWnd);
    UserInputFocus(d.Item(1527));
    d.SetText(1527, "12345");
    d.PressEnter();
    EXPECT_EQ(d.Text(1527), "12345");
    ui.NextFileDialog({path});
    d.Click(2136);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string text = ui.MessageBoxes()[0].text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find("12345"), std::string::npos) << text;
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    ASSERT_NE(g_SunmapOutDlg, nullptr);
    EXPECT_EQ(d.Text(1527), "12345");
}

// Contours alone whose work file cannot be read leave nothing to write: the
// file the user chose stays as it was, and both why and that no file was made
// are said.
TEST_F(SimaOutWindowTest, ContoursAloneWithoutTheirWorkFileLeaveTheChosenFile)
{
    g_TriValid = 0;
    unlink(g_ContourTempPath1);
    ASSERT_TRUE(WriteFileBytes(path, "the user's sima"));
    new CSimaOut;
    ASSERT_NE(g_SimaOutDlg, nullptr);
    DialogDriver d(ui, g_SimaOutDlg->m_hWnd);
    EXPECT_EQ(d.Check(1249), BST_CHECKED);
    EXPECT_EQ(d.Check(1944), BST_UNCHECKED);
    ui.NextFileDialog({path});
    d.Click(2136);
    EXPECT_EQ(ReadFileBytes(path), "the user's sima");
    EXPECT_EQ(ui.MessageBoxTexts(),
              (std::vector<std::string>{Cp932ToUtf8("ファイルが作成できませんでした。"),
                                        Cp932ToUtf8("等高線の作業ファイルが読めないため、等高線は出力していません。")}));
}
