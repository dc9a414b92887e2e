// The custom point text export: coordinate and angle texts, the columns of a
// line (colour names, fill colour, blank columns, separators by extension),
// a golden file, latitude and longitude against cs2cs, failures that leave no
// file, and the dialog scripted.

#include "exchange/CustomTextOut.h"

#include "app/Geodesy.h"
#include "exchange/SurfaceExport.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "TextLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace {

// The items of ids enabled in that order (0: a blank column).
std::vector<stColumnItem> Columns(std::initializer_list<int32_t> ids)
{
    std::vector<stColumnItem> all = DefaultColumnItems(), out;
    for (int32_t id : ids) {
        if (id == COLUMN_SKIP) {
            out.push_back(TextOutBlankItem());
            continue;
        }
        for (stColumnItem c : all)
            if (c.id == id) {
                c.enabled = 1;
                out.push_back(c);
            }
    }
    return out;
}

class CustomTextOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        LoadTestPoints({{-12.3456, 12.344, 5.5, "P1"}, {100, 200, 30, "#FF8000A"}, {1, 2, 3, "bad", 1}});
        g_TextOutColumns.clear();
        g_TextOutValidOnly = 1;
        g_TextOutRoundCm = g_TextOutLatLong = g_TextOutDms = 0;
        g_TextOutWorldDatum = 1;
        g_TextOutUseFillColour = 1;
        g_TextOutFillColour = RGB(255, 255, 255);
        g_PlaneZone = 0;
    }
    void TearDown() override
    {
        g_PlaneZone = 0;
        FreeDocumentArrays();
    }
    std::vector<std::string> Write(const std::string& name, const std::vector<stColumnItem>& columns,
                                   int32_t expectedCount)
    {
        int32_t count = -1;
        EXPECT_EQ(WriteCustomPointText(dir.File(name).c_str(), columns, &count), TEXT_OUT_WRITTEN);
        EXPECT_EQ(count, expectedCount);
        return Lines(ReadFileBytes(dir.File(name)));
    }
    TestTempDir dir;
};

} // namespace

TEST_F(CustomTextOutTest, CoordinateAndAngleTexts)
{
    struct Case {
        double v;
        bool roundCm;
        const char* text;
    };
    const Case coordinates[] = {
        {-12.3456, true, "-12.350"}, {12.344, true, "12.340"}, {2.005, true, "2.010"},
        {-12.3456, false, "-12.3456"}, {0.00005, false, "0.0001"},
    };
    for (const Case& c : coordinates) EXPECT_EQ(FormatTextOutCoordinate(c.v, c.roundCm), c.text) << c.v;
    const Case angles[] = {
        {36.103774792, true, "360613.58925"}, {36.103774792, false, "36.103774792"},
        {35.999999999, true, "360000.00000"}, {139.5, true, "1393000.00000"},
    };
    for (const Case& c : angles) EXPECT_EQ(FormatTextOutAngle(c.v, c.roundCm), c.text) << c.v;
}

// The columns of a line: colour names decoded (the name column empty), the
// fill colour or no line for points without one, intensity "~" without, blank
// columns, the separator by extension, invalid points by the setting.
TEST_F(CustomTextOutTest, ColumnsOfALine)
{
    EXPECT_EQ(Write("a.XyZ", Columns({COLUMN_X, COLUMN_Y, COLUMN_Z}), 2),
              (std::vector<std::string>{"-12.3456 12.3440 5.5000", "100.0000 200.0000 30.0000"}));
    EXPECT_EQ(Write("a.csv", Columns({COLUMN_R, COLUMN_G, COLUMN_B, COLUMN_I, COLUMN_NAME}), 2),
              (std::vector<std::string>{"255,255,255,126,P1", "255,128,0,65"}));
    g_TextOutUseFillColour = 0;
    g_TextOutValidOnly = 0;
    EXPECT_EQ(Write("b.txt", Columns({COLUMN_Z, COLUMN_G}), 1), std::vector<std::string>{"30.0000,128"});
    EXPECT_EQ(Write("c.txt", Columns({COLUMN_NAME, COLUMN_SKIP, COLUMN_Z, COLUMN_SKIP}), 3),
              (std::vector<std::string>{"P1,,5.5000", ",,30.0000", "bad,,3.0000"}));
    g_TextOutRoundCm = 1;
    g_TextOutFillColour = RGB(1, 2, 3);
    g_TextOutUseFillColour = 1;
    int32_t count = 0;
    const std::string golden = dir.File("golden.txt");
    ASSERT_EQ(WriteCustomPointText(golden.c_str(), Columns({COLUMN_X, COLUMN_Y, COLUMN_Z, COLUMN_R, COLUMN_G,
                                                             COLUMN_B, COLUMN_I}),
                                   &count),
              TEXT_OUT_WRITTEN);
    ExpectGoldenFile(golden, TestDataPath("exchange", "custom_points.txt"));
}

// Latitude and longitude equal cs2cs's inverse of the plane position to 1e-9
// degrees, on the world datum and on the Tokyo datum.
TEST_F(CustomTextOutTest, LatitudeAndLongitudeAgainstCs2cs)
{
    if (!Have("cs2cs")) GTEST_SKIP() << "cs2cs not installed";
    LoadTestPoints({{-3456.789, 12345.678, 1, "A"}});
    g_PlaneZone = 9;
    g_TextOutLatLong = 1;
    for (uint8_t world : {1, 0}) {
        g_TextOutWorldDatum = world;
        const std::vector<std::string> l = Write("ll.csv", Columns({COLUMN_X, COLUMN_Y}), 1);
        ASSERT_EQ(l.size(), 1u);
        double lat = 0, lon = 0;
        ASSERT_EQ(std::sscanf(l[0].c_str(), "%lf,%lf", &lat, &lon), 2);
        const std::string ellps = world ? "GRS80" : "bessel";
        const std::string out = RunCommand("echo '12345.678 -3456.789' | cs2cs -f %.12f +proj=tmerc +lat_0=36 "
                                           "+lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=" +
                                           ellps + " +to +proj=longlat +ellps=" + ellps);
        double eLon = 0, eLat = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &eLon, &eLat), 2) << out;
        EXPECT_NEAR(lat, eLat, 1e-9);
        EXPECT_NEAR(lon, eLon, 1e-9);
    }
}

TEST_F(CustomTextOutTest, FailuresLeaveNoFile)
{
    int32_t count = 7;
    EXPECT_EQ(WriteCustomPointText(dir.File("none/a.txt").c_str(), Columns({COLUMN_X}), &count), TEXT_OUT_NOT_OPENED);
    EXPECT_EQ(count, 0);
    SimulateDiskFullAfterBytes(20);
    EXPECT_EQ(WriteCustomPointText(dir.File("a.txt").c_str(), Columns({COLUMN_X, COLUMN_Y}), &count), TEXT_OUT_FAILED);
    SimulateDiskFull(false);
    EXPECT_NE(access(dir.File("a.txt").c_str(), F_OK), 0);
}

// ---- The dialog --------------------------------------------------------------------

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
