// The 3D DXF export dialog, scripted: defaults and the settings file, the
// number edits, the boxes that follow the data, nothing to write, a failed
// export that still keeps the settings, and the ways of closing.

#include "exchange/DxfoutDlg.h"

#include "SurfaceFixture.h"
#include "app/DocumentFiles.h"
#include "contour/ContourState.h"
#include "exchange/DxfExports.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/BadFields.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int IDC_CONTOURS = 1249, IDC_TIN = 1944, IDC_OUTLINE = 1606, IDC_OUTPUT = 2136;
constexpr int NUMBER_EDITS[] = {1915, 1914, 1514, 1513, 1951, 1945, 1952, 1946,
                                1953, 1947, 1954, 1948, 1955, 1949, 1608, 1607};

class DxfoutDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays();
        LoadTestPoints({{100, 200, 20, "A"}, {100, 210, 30, "B"}, {110, 210, 31, "C"}});
        LoadTestTin({{1, 2, 3}});
        g_BndList[0] = 0;
        g_ContourValid = 0;
        g_DxfExportSettings = stDxfExportSettings{};
        g_DxfSettingsLoaded = 0;
        g_DataFilePath[0] = '\0';
    }
    void TearDown() override
    {
        g_DxfExportSettings = stDxfExportSettings{};
        g_DxfSettingsLoaded = 0;
        g_TriValid = 0;
        FreeDocumentArrays();
    }
    void Run(const std::function<void(DialogDriver&)>& script)
    {
        ui.OnModal(CDxfout::IDD, script);
        CDxfout dialog;
        dialog.DoModal();
        EXPECT_EQ(g_DxfoutWnd, nullptr);
    }
    std::string Settings() const { return ReadFileBytes(DxfSettingsPath()); }

    TestTempDir dir, data;
    ScopedEnv dataHome{"XDG_DATA_HOME", data.Path().c_str()};
    HeadlessUi ui;
};

} // namespace

TEST_F(DxfoutDlgTest, DefaultsEditsAndTheSettingsFile)
{
    ASSERT_NE(access(DxfSettingsPath().c_str(), F_OK), 0);
    const std::string out = dir.File("No_Name.dxf");
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), Cp932ToUtf8("3D_DXF出力"));
        EXPECT_EQ(g_DxfoutWnd, d.Handle());
        const char* defaults[] = {"    1", "    1", "    2", "    2", "    3", "    3", "    4", "    4",
                                  "    5", "    5", "    6", "    6", "    7", "    7", "    8", "    8"};
        for (int k = 0; k < 16; ++k) EXPECT_EQ(d.Text(NUMBER_EDITS[k]), defaults[k]) << NUMBER_EDITS[k];
        // The contours do not exist: unticked. No outline: unticked.
        EXPECT_EQ(d.Check(IDC_CONTOURS), BST_UNCHECKED);
        EXPECT_EQ(d.Check(IDC_TIN), BST_CHECKED);
        EXPECT_EQ(d.Check(IDC_OUTLINE), BST_UNCHECKED);
        EXPECT_FALSE(d.IsVisible(1567));
        // A number with letters after it keeps the number; an empty edit is 0.
        UserInputFocus(d.Item(1951));
        d.SetText(1951, "12abc");
        d.PressEnter();
        EXPECT_EQ(d.Text(1951), "   12");
        UserInputFocus(d.Item(1608));
        d.SetText(1608, "");
        d.PressEnter();
        EXPECT_EQ(d.Text(1608), "    0");
        EXPECT_FALSE(d.IsEnded());
        // Per-level layers switch the main and index layer edits for the unit radios.
        EXPECT_FALSE(d.IsEnabled(1670));
        d.Click(1121);
        EXPECT_TRUE(d.IsEnabled(1671));
        EXPECT_FALSE(d.IsEnabled(1915));
        d.Click(1121);
        ui.NextFileDialogCancel();
        d.Click(IDC_OUTPUT);
        EXPECT_FALSE(d.IsEnded());
        ui.NextFileDialogScript([&](FileDialogDriver& f) {
            EXPECT_EQ(f.Request().fileName, "No_Name.dxf");
            f.Accept(out);
        });
        d.Click(IDC_OUTPUT);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_NE(ReadFileBytes(out).find("3DFACE"), std::string::npos);
    EXPECT_EQ(Settings(), "1\r\n1\r\n2\r\n2\r\n12\r\n3\r\n4\r\n4\r\n5\r\n5\r\n6\r\n6\r\n7\r\n7\r\n0\r\n8\r\n");
    // A disk that fills while they are written: 0, and the settings file stays whole.
    const std::string held = Settings();
    g_DxfExportSettings.mainContourLayer = 99;
    SimulateDiskFull(true);
    EXPECT_EQ(WriteDxfExportSettings(), 0);
    SimulateDiskFull(false);
    EXPECT_EQ(Settings(), held);

    // Read once per run: a new number in the file shows only after a fresh start.
    ASSERT_TRUE(WriteFileBytes(DxfSettingsPath(), "21\n22\n"));
    g_DxfExportSettings = stDxfExportSettings{};
    g_DxfSettingsLoaded = 0;
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.Text(1915), "   21");
        EXPECT_EQ(d.Text(1914), "   22");
        EXPECT_EQ(d.Text(1514), "    2");   // lines missing from the file keep their numbers
        SendMessage(d.Handle(), WM_RBUTTONDOWN, 0, 0);
        EXPECT_TRUE(d.IsEnded());
    });
}

// A settings line that is not one whole integer keeps its setting; the lines
// after it keep their places.
TEST_F(DxfoutDlgTest, SettingsLinesAreReadWholeInTheirPlaces)
{
    std::string file;
    for (const stBadField& bad : BadNumberFields()) file += std::string(bad.text) + "\n";
    file += "2147483648\n1.5\n 31 \n";   // beyond 32 bits, a decimal, then a good line (line 11)
    ASSERT_TRUE(WriteFileBytes(DxfSettingsPath(), file));
    g_DxfExportSettings = stDxfExportSettings{};
    ASSERT_EQ(ReadDxfExportSettings(), 1);
    stDxfExportSettings expected{};
    *DxfStoredSetting(expected, 10) = 31;
    for (int k = 0; k < DXF_SETTINGS_STORED; ++k)
        EXPECT_EQ(*DxfStoredSetting(g_DxfExportSettings, k), *DxfStoredSetting(expected, k)) << "line " << k + 1;
}

// A settings file saved by an editor: the UTF-8 mark before line 1 once hid its
// number, which kept its start value without a word; lines ended by a lone CR
// are lines as well.
TEST_F(DxfoutDlgTest, SettingsFileFromAnEditor)
{
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {{"mark, LF", "\xEF\xBB\xBF" "21\n22\n"},
                          {"mark, CR LF", "\xEF\xBB\xBF" "21\r\n22\r\n"},
                          {"lone CR", "21\r22\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(DxfSettingsPath(), c.text));
        g_DxfExportSettings = stDxfExportSettings{};
        ASSERT_EQ(ReadDxfExportSettings(), 1);
        stDxfExportSettings expected{};
        expected.mainContourLayer = 21;
        expected.mainContourColour = 22;
        for (int k = 0; k < DXF_SETTINGS_STORED; ++k)
            EXPECT_EQ(*DxfStoredSetting(g_DxfExportSettings, k), *DxfStoredSetting(expected, k)) << "line " << k + 1;
    }
}

TEST_F(DxfoutDlgTest, NothingToWriteAndAFailedExport)
{
    // Only the outline ticked, but an outline of one entry: nothing to write.
    g_BndList[0] = 1;
    g_BndList[1] = 1;
    g_DxfExportSettings.tinOn = 0;
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.Check(IDC_OUTLINE), BST_CHECKED);
        EXPECT_EQ(d.Check(IDC_TIN), BST_UNCHECKED);
        ui.NextFileDialog({dir.File("a.dxf")});
        d.Click(IDC_OUTPUT);
        EXPECT_FALSE(d.IsEnded());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, Cp932ToUtf8("出力するデータがありません。"));
        d.Click(IDCANCEL);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_NE(access(dir.File("a.dxf").c_str(), F_OK), 0);
    EXPECT_NE(access(DxfSettingsPath().c_str(), F_OK), 0);

    // A file that cannot be made: the failure message, the settings still kept.
    Run([&](DialogDriver& d) {
        d.Click(IDC_TIN);
        ui.NextFileDialog({dir.File("no such folder/a.dxf")});
        d.Click(IDC_OUTPUT);
        EXPECT_TRUE(d.IsEnded());
    });
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text, Cp932ToUtf8("ファイルが作成できませんでした。"));
    EXPECT_EQ(ui.MessageBoxes()[1].caption, Cp932ToUtf8("ファイル作成失敗"));
    EXPECT_EQ(Settings().substr(0, 6), "1\r\n1\r\n");
    EXPECT_EQ(g_DxfExportBusy, 0);
}

// A damaged TIN whose point holds a height that is not a number: the drawing
// was written with "nan" in it. The file is refused, the message naming it and
// the record, and a file there before stays as it was.
TEST_F(DxfoutDlgTest, AValueThatIsNotFiniteWritesNoFile)
{
    g_RndPoints[2].Z = std::nan("");
    const std::string out = dir.File("a.dxf");
    ASSERT_TRUE(WriteFileBytes(out, "as it was"));
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.Check(IDC_TIN), BST_CHECKED);
        ui.NextFileDialog({out});
        d.Click(IDC_OUTPUT);
    });
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string& text = ui.MessageBoxes()[0].text;
    EXPECT_EQ(text.find(out + "\n"), 0u) << text;
    EXPECT_NE(text.find("3DFACE"), std::string::npos) << text;
    EXPECT_EQ(ReadFileBytes(out), "as it was");
}

// Group 62 holds a 16-bit integer: a colour typed beyond it once went into the
// file as it stood. Such a colour is named and nothing is asked or written, the
// dialog staying; the edges of the range are written (as the colour of the
// triangles of ground points).
TEST_F(DxfoutDlgTest, AColourBeyondTheGroupRangeWritesNoFile)
{
    struct Case {
        int edit;
        const char* typed;
        bool written;
    };
    const Case cases[] = {{1914, "32768", false}, {1513, "-32769", false}, {1607, "70000", false},
                          {1945, "32767", true},  {1945, "-32768", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string out = dir.File("a.dxf");
        unlink(out.c_str());
        ui.ClearMessageBoxes();
        g_DxfExportSettings = stDxfExportSettings{};
        g_DxfSettingsLoaded = 0;
        g_TriValid = -1;
        Run([&](DialogDriver& d) {
            UserInputFocus(d.Item(c.edit));
            d.SetText(c.edit, c.typed);
            d.PressEnter();
            ui.NextFileDialog({out});
            d.Click(IDC_OUTPUT);
            if (c.written) {
                EXPECT_TRUE(d.IsEnded());
                return;
            }
            EXPECT_FALSE(d.IsEnded());
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_NE(ui.MessageBoxes()[0].text.find(c.typed), std::string::npos) << ui.MessageBoxes()[0].text;
            d.Click(IDCANCEL);
        });
        EXPECT_EQ(access(out.c_str(), F_OK) == 0, c.written);
        if (!c.written) continue;
        EXPECT_TRUE(ui.MessageBoxes().empty());
        EXPECT_NE(ReadFileBytes(out).find(" 62\r\n" + std::string(c.typed) + "\r\n"), std::string::npos);
    }
}
