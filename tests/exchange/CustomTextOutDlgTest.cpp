// The custom point text export's dialog, scripted: the check rules and the
// order text, blank columns, the latitude switch and its zone, the file written
// and counted.

#include "exchange/CustomTextOut.h"

#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/exchange/CustomTextFixture.h"
#include "tests/support/Utf8.h"

#include <functional>

namespace {

constexpr int IDC_LIST = 1545;

class CustomTextOutDlgTest : public CustomTextOutTest {
protected:
    void SetUp() override
    {
        CustomTextOutTest::SetUp();
        RegisterTerravaResources();
    }
    void Run(const std::function<void(DialogDriver&)>& script, int expected)
    {
        ui.OnModal(CCustomTextOutDlg::IDD, script);
        CCustomTextOutDlg dialog;
        EXPECT_EQ(dialog.DoModal(), expected);
    }
    void CheckRow(DialogDriver& d, int row, bool checked)
    {
        LVITEM item{};
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
        SendMessage(d.Item(IDC_LIST), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        ui.FireTimer(d.Handle(), 333222111);
    }
    HeadlessUi ui;
};

} // namespace

// The check rules and the order text; a blank column, moving and reset; the
// latitude switch relabels and needs a zone; a cancelled zone dialog keeps
// zone and datum; the file is written and counted in the status bar.
TEST_F(CustomTextOutDlgTest, LayoutAndOutput)
{
    Run(
        [&](DialogDriver& d) {
            EXPECT_EQ(d.Caption(), Cp932ToUtf8("   カスタム出力設定"));
            EXPECT_FALSE(d.IsVisible(2440));
            EXPECT_FALSE(d.IsVisible(1048));
            EXPECT_EQ(d.Check(1085), BST_CHECKED);
            EXPECT_EQ(d.Check(1633), BST_CHECKED);
            EXPECT_EQ(d.Text(2435), U8(u8"出力順 : X , Y , Z , I , R , G , B"));
            CheckRow(d, 0, false);   // X stays
            CheckRow(d, 5, false);   // G takes R and B along
            EXPECT_EQ(d.Text(2435), U8(u8"出力順 : X , Y , Z , I"));
            EXPECT_FALSE(d.IsEnabled(1633));
            CheckRow(d, 7, true);    // the name drops I
            EXPECT_EQ(d.Text(2435), U8(u8"出力順 : X , Y , Z , 点名"));
            d.Click(2439);           // nothing selected: a blank at the end
            EXPECT_EQ(d.ListRowCount(IDC_LIST), 9);
            d.ClickListCell(IDC_LIST, 8, 0);
            d.Click(2436);
            EXPECT_EQ(d.Text(2435), U8(u8"出力順 : X , Y , Z , -- , 点名"));
            d.Click(2438);
            EXPECT_EQ(d.ListRowCount(IDC_LIST), 8);
            EXPECT_EQ(d.Text(2435), U8(u8"出力順 : X , Y , Z , I , R , G , B"));

            d.Click(2593);
            d.Click(1086);   // latitude and longitude: cm rounding off, zone button shown
            EXPECT_EQ(d.Check(2593), BST_UNCHECKED);
            EXPECT_FALSE(d.IsEnabled(2593));
            EXPECT_TRUE(d.IsVisible(1048));
            EXPECT_EQ(d.ListText(IDC_LIST, 0, 0), U8(u8"  緯度 (10進法)"));
            d.Click(2487);
            EXPECT_EQ(d.ListText(IDC_LIST, 1, 0), U8(u8"  経度 (度分秒)"));
            d.Click(IDOK);
            EXPECT_EQ(ui.MessageBoxTexts().back(), Cp932ToUtf8("系が指定されていません。"));
            ui.OnModal(2102, [](DialogDriver& z) { z.Close(); });   // the close box
            g_PlaneZone = 9;
            g_TextOutWorldDatum = 0;
            d.Click(1048);
            EXPECT_EQ(g_PlaneZone, 9);
            EXPECT_EQ(g_TextOutWorldDatum, 0);
            EXPECT_EQ(d.Text(1048), U8(u8"日本測地 9系"));
            d.Click(1086);

            ui.NextFileDialogCancel();
            d.Click(IDOK);
            EXPECT_FALSE(d.IsEnded());
            ui.NextFileDialog({dir.File("out.csv")});
            d.Click(IDOK);
        },
        IDOK);
    EXPECT_EQ(g_TextOutRoundCm, 0);
    EXPECT_EQ(g_TextOutDms, 1);
    EXPECT_EQ(Lines(ReadFileBytes(dir.File("out.csv"))),
              (std::vector<std::string>{"-12.3456,12.3440,5.5000,126,255,255,255", "100.0000,200.0000,30.0000,65,255,128,0"}));

    // Without points nothing is asked.
    g_RndCount = 0;
    ui.ClearMessageBoxes();
    Run(
        [&](DialogDriver& d) {
            d.Click(IDOK);
            EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{Cp932ToUtf8("対象点がありません。")});
            d.Click(IDCANCEL);
        },
        IDCANCEL);
}

// Settings that leave every point out: the file the user chose stays as it was,
// the user is told that nothing was written and why, and the dialog stays open
// for other settings.
TEST_F(CustomTextOutDlgTest, NothingToWriteLeavesTheChosenFile)
{
    struct Case {
        const char* name;
        void (*setUp)();
        std::vector<int32_t> columns;
    };
    const Case cases[] = {
        {"only valid points, none valid",
         [] {
             for (int32_t i = 1; i <= g_RndCount; ++i) g_RndPoints[i].flag1 = 1;
         },
         {COLUMN_X, COLUMN_Y, COLUMN_Z}},
        {"colour columns without a colour name or a fill colour",
         [] {
             LoadTestPoints({{1, 2, 3, "P1"}});
             g_TextOutUseFillColour = 0;
         },
         {COLUMN_X, COLUMN_R, COLUMN_G, COLUMN_B}},
    };
    const std::string path = dir.File("site.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        std::vector<stColumnItem> columns = DefaultColumnItems();
        for (stColumnItem& item : columns)
            item.enabled = std::find(c.columns.begin(), c.columns.end(), item.id) != c.columns.end();
        g_TextOutColumns = columns;
        ASSERT_TRUE(WriteFileBytes(path, "the user's text"));
        ui.ClearMessageBoxes();
        Run(
            [&](DialogDriver& d) {
                ui.NextFileDialog({path});
                d.Click(IDOK);
                EXPECT_FALSE(d.IsEnded());
                d.Click(IDCANCEL);
            },
            IDCANCEL);
        EXPECT_EQ(ReadFileBytes(path), "the user's text");
        ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
        const std::string text = ui.MessageBoxTexts()[0];
        EXPECT_NE(text.find("site.txt"), std::string::npos) << text;
        EXPECT_NE(text.find(U8(u8"書き込んでいません")), std::string::npos) << text;
    }
}

// A blank-separated file cannot hold an empty Z: the points without a height
// left out of it are counted in a message naming the file, after the others
// are written; one with only such points says that too.
TEST_F(CustomTextOutDlgTest, PointsWithoutHeightLeftOutOfABlankSeparatedFileAreTold)
{
    const std::string note = U8(u8"標高のない点 1 点は、このファイルには標高なしで書けないため出力していません。");
    g_TextOutValidOnly = 0;
    g_TextOutColumns = Columns({COLUMN_X, COLUMN_Y, COLUMN_Z});
    struct Case {
        const char* name;
        std::vector<stTestPoint> points;
        int result;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one written", {{1, 2, 0, "NH", 1}, {3, 4, 5, "P"}}, IDOK, {"3.0000 4.0000 5.0000"}},
        {"none written", {{1, 2, 0, "NH", 1}}, IDCANCEL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTestPoints(c.points);
        const std::string path = dir.File(std::string(c.name) + ".xyz");
        ui.ClearMessageBoxes();
        Run(
            [&](DialogDriver& d) {
                ui.NextFileDialog({path});
                d.Click(IDOK);
                if (!d.IsEnded()) d.Click(IDCANCEL);
            },
            c.result);
        EXPECT_EQ(Lines(ReadFileBytes(path)), c.lines);
        ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
        const std::string text = ui.MessageBoxTexts()[0];
        EXPECT_EQ(text.rfind(path, 0), 0u) << text;
        EXPECT_NE(text.find(note), std::string::npos) << text;
    }
}
