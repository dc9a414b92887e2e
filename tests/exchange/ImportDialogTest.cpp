// Point import through its dialogs and the worker, headless: the import dialog's
// first state, the library test, the exclusive intensity actions and the file
// limit; the custom layout dialog's check rules, refill timer, preview and
// remembered layout; the worker's routing, failure report, data path and the
// points kept when the array cannot grow.

#include "app/DocumentFiles.h"
#include "exchange/CustomTextDlg.h"
#include "exchange/ImportDlg.h"
#include "exchange/LandXmlTreeDlg.h"
#include "platform/kernel/Module.h"
#include "platform/testkit/TreeDriver.h"
#include "platform/user/CommCtrl.h"
#include "resources/ProgramResources.h"
#include "exchange/NmeaDlg.h"
#include "tests/exchange/ImportSupport.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ImportDialogTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        RegisterDialogTemplates();
        RegisterStringTable();
        g_ImportKind = IMPORT_KIND_TEXT;
        g_ImportKindIndex = 0;
        g_ImportIntensityAction = 0;
        g_ImportIntensityLimit = 0;
        g_ImportInvertZ = 0;
        g_ImportRoundCm = 0;
        g_CustomTextColumns.clear();
        g_DataFilePath[0] = '\0';
        SetProgramFolderForTesting(dir.Path().c_str());   // no libraries there
    }
    void TearDown() override
    {
        SetProgramFolderForTesting(nullptr);
        ImportTest::TearDown();
    }
    static int ComboSelection(DialogDriver& d) { return static_cast<int>(SendMessage(d.Item(2442), CB_GETCURSEL, 0, 0)); }
    // Sets the check box of list row to checked as the user's click does.
    static void CheckRow(DialogDriver& d, int row, bool checked)
    {
        LVITEM item{};
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
        SendMessage(d.Item(1545), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    static bool RowChecked(DialogDriver& d, int row)
    {
        const auto state = static_cast<UINT>(
            SendMessage(d.Item(1545), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
        return state == INDEXTOSTATEIMAGEMASK(2);
    }
};

} // namespace

TEST_F(ImportDialogTest, FirstOpeningAndTheOptionControls)
{
    bool ran = false;
    ui.OnModal(117, [&](DialogDriver& d) {
        ran = true;
        EXPECT_EQ(ComboSelection(d), 0);
        EXPECT_EQ(g_ImportKind, IMPORT_KIND_TEXT);
        EXPECT_TRUE(d.IsVisible(2441));
        EXPECT_FALSE(d.IsVisible(2608));
        EXPECT_TRUE(d.IsEnabled(1314));
        EXPECT_EQ(CString(d.Text(1314).c_str()).Trim(), CString("0"));
        EXPECT_FALSE(d.IsVisible(1076));

        // The two intensity actions exclude each other.
        d.Click(1086);
        EXPECT_EQ(g_ImportIntensityAction, IMPORT_INTENSITY_DISCARD);
        d.Click(1087);
        EXPECT_EQ(d.Check(1087), BST_CHECKED);
        EXPECT_EQ(d.Check(1086), BST_UNCHECKED);
        EXPECT_EQ(g_ImportIntensityAction, IMPORT_INTENSITY_INVALID);

        // LAS/LAZ without its library: named, and no file choice until another kind.
        ui.ClearMessageBoxes();
        d.Select(2442, 4);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text.rfind("Cannot found \n\nCloudlink.dll", 0), 0u);
        EXPECT_FALSE(d.IsEnabled(2125));
        EXPECT_FALSE(d.IsEnabled(1314));   // no intensity limit for this kind
        d.Select(2442, 6);
        EXPECT_TRUE(d.IsEnabled(2125));
        EXPECT_EQ(g_ImportKindIndex, 6);

        // More than 1000 files are refused; the dialog stays open.
        ui.NextFileDialogScript([&](FileDialogDriver& f) {
            std::vector<std::string> many;
            for (int i = 0; i < 1001; ++i) many.push_back(dir.File("f" + std::to_string(i) + ".CL3"));
            f.Accept(many);
        });
        ui.ClearMessageBoxes();
        d.Click(2125);
        EXPECT_FALSE(d.IsEnded());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);   // too many files
        d.Click(IDCANCEL);
    });
    CTorikomiDlg dialog;
    dialog.DoModal();
    EXPECT_TRUE(ran);
    EXPECT_EQ(g_RndCount, 0);
}

TEST_F(ImportDialogTest, TextFilesThroughTheDialog)
{
    const std::string a = File("a.txt", "1,2,3\n");
    const std::string b = File("b.txt", "4,5,6\nbad line\n");
    ui.OnModal(117, [&](DialogDriver& d) {
        ui.NextFileDialog({a, b});
        d.Click(2125);
    });
    ui.AnswerMessageBoxes({IDOK, IDOK});
    CTorikomiDlg dialog;
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(g_RndCount, 2);
    EXPECT_EQ(std::string(g_DataFilePath), b);
    // The layout note, then the line that was no point.
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_NE(ui.MessageBoxes()[1].text.find("b.txt"), std::string::npos);
    EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(u8"1 行（2 行目）")), std::string::npos);
}

// A LandXML file shows its content tree first: closing the tree returns to the
// import dialog; the points item read there is appended.
TEST_F(ImportDialogTest, LandXmlThroughItsContentTree)
{
    const std::string xml = File("site.xml",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML version=\"1.2\">"
                                 "<CgPoints name=\"p\"><CgPoint>1 2 3</CgPoint><CgPoint>4 5 6</CgPoint></CgPoints>"
                                 "</LandXML>\n");
    int trees = 0;
    ui.OnModal(122, [&](DialogDriver& d) {
        if (g_LandXmlScanThread)
            g_LandXmlScanThread->WaitForScan();
        ui.Pump();
        EXPECT_EQ(TreeText(d.Item(2444)), U8(u8"点データ\n  p\n"));
        if (++trees == 1) {
            d.Click(IDCANCEL);
            return;
        }
        SelectTreeItem(ui, d.Item(2444), 0, 0);
        d.Click(IDOK);
    });
    ui.OnModal(117, [&](DialogDriver& d) {
        d.Select(2442, 5);   // Land XML
        ui.NextFileDialog({xml});
        d.Click(2125);
        EXPECT_FALSE(d.IsEnded());
        ui.NextFileDialog({xml});
        d.Click(2125);
    });
    CTorikomiDlg dialog;
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(trees, 2);
    EXPECT_EQ(g_ImportKind, IMPORT_KIND_LANDXML);
    EXPECT_EQ(g_RndCount, 2);
}

TEST_F(ImportDialogTest, CustomLayoutDialog)
{
    std::string lines;
    for (int i = 1; i <= 150; ++i) lines += std::to_string(i) + ",2,3\n";
    const std::string path = File("c.txt", lines);
    auto script = [&](DialogDriver& d) {
        // Unchecking Z is undone by the refill.
        CheckRow(d, 2, false);
        EXPECT_TRUE(ui.IsTimerArmed(d.Handle(), CUSTOM_TEXT_REFILL_TIMER));
        ui.FireTimer(d.Handle(), CUSTOM_TEXT_REFILL_TIMER);
        EXPECT_TRUE(RowChecked(d, 2));
        // The name excludes intensity and colours; G brings R and B back.
        CheckRow(d, 7, true);
        ui.FireTimer(d.Handle(), CUSTOM_TEXT_REFILL_TIMER);
        for (int row : {3, 4, 5, 6}) EXPECT_FALSE(RowChecked(d, row)) << row;
        CheckRow(d, 5, true);
        ui.FireTimer(d.Handle(), CUSTOM_TEXT_REFILL_TIMER);
        EXPECT_TRUE(RowChecked(d, 4));
        EXPECT_TRUE(RowChecked(d, 6));
        EXPECT_FALSE(RowChecked(d, 7));
        EXPECT_EQ(d.Text(2435), U8(u8"読込順 : X , Y , Z , R , G , B"));
        const std::string preview = d.Text(1314);
        EXPECT_EQ(preview.rfind("001|1,2,3\r\n", 0), 0u);
        EXPECT_NE(preview.find("100|100,2,3"), std::string::npos);
        EXPECT_EQ(preview.find("101|"), std::string::npos);
        d.Click(IDOK);
    };
    ui.OnModal(121, script);
    CCustomTextDlg first;
    first.SetPath(path.c_str());
    ASSERT_EQ(first.DoModal(), IDOK);

    // The next opening starts from the layout chosen.
    ui.OnModal(121, [&](DialogDriver& d) {
        EXPECT_EQ(d.Text(2435), U8(u8"読込順 : X , Y , Z , R , G , B"));
        d.Click(IDCANCEL);
    });
    CCustomTextDlg second;
    second.SetPath(path.c_str());
    EXPECT_EQ(second.DoModal(), IDCANCEL);
}

// The preview numbers each line of the file once, as the reader counts them
// (LF, CR LF or a lone CR ends a line; the UTF-8 mark is no part of line 1): a
// line too long for the preview is cut with a mark, never split into lines
// numbered after it, and a cut never halves a double-byte character.
TEST_F(ImportDialogTest, CustomLayoutPreviewNumbersTheFileLines)
{
    std::string wide = "1";
    for (int i = 0; i < 600; ++i) wide += "\x82\xA0";   // あ
    const std::string path = File("c.txt", "\xEF\xBB\xBFX,Y,Z\n1," + std::string(3000, '5') + "\n2,2,2\r3,3,3\r\n" +
                                               wide + "\r\n4,4,4");
    const auto endsWith = [](const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    ui.OnModal(121, [&](DialogDriver& d) {
        std::vector<std::string> rows;
        const std::string preview = d.Text(1314);
        for (size_t at = 0; at < preview.size();) {
            const size_t end = std::min(preview.find("\r\n", at), preview.size());
            rows.push_back(preview.substr(at, end - at));
            at = end + 2;
        }
        EXPECT_EQ(rows.size(), 6u) << preview;
        rows.resize(6);
        EXPECT_EQ(rows[0], "001|X,Y,Z");
        EXPECT_EQ(rows[1].rfind("002|1,555", 0), 0u);
        EXPECT_TRUE(endsWith(rows[1], "5" + U8(u8"…"))) << rows[1];
        EXPECT_LT(rows[1].size(), 3000u);
        EXPECT_EQ(rows[2], "003|2,2,2");
        EXPECT_EQ(rows[3], "004|3,3,3");
        EXPECT_EQ(rows[4].rfind("005|1" + U8(u8"ああ"), 0), 0u);
        EXPECT_TRUE(endsWith(rows[4], U8(u8"あ…"))) << rows[4];
        EXPECT_EQ(rows[5], "006|4,4,4");
        d.Click(IDCANCEL);
    });
    CCustomTextDlg dialog;
    dialog.SetPath(path.c_str());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(CustomLayout, ReadingOrderAndRouting)
{
    std::vector<stColumnItem> twoSkips = {SkipColumnItem(), SkipColumnItem()};
    for (const stColumnItem& c : EnabledColumns({COLUMN_X, COLUMN_Y, COLUMN_Z})) twoSkips.push_back(c);
    EXPECT_EQ(ReadingOrderText(twoSkips, false).Find("読込順 : -- , -- , X , Y"), 0);
    EXPECT_EQ(ReadingOrderText(EnabledColumns({COLUMN_X, COLUMN_Y, COLUMN_Z}), true), CString("読込順 : X , Y , -Z"));

    struct Case {
        const char* name;
        std::vector<stColumnItem> columns;
        bool invertZ;
        bool fixed;
    };
    const Case cases[] = {
        {"X Y Z I R G B", DefaultColumnItems(), false, true},
        {"X Y Z name", EnabledColumns({COLUMN_X, COLUMN_Y, COLUMN_Z, COLUMN_NAME}), false, true},
        {"inverted Z", DefaultColumnItems(), true, false},
        {"X Y Z only", EnabledColumns({COLUMN_X, COLUMN_Y, COLUMN_Z}), false, false},
        {"a skipped column first", twoSkips, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CustomLayoutIsFixed(c.columns, c.invertZ), c.fixed);
    }
}

// A GPS log opens the converter window with the first file; the points and the
// data file stay as they were.
TEST_F(ImportDialogTest, GpsLogOpensTheConverterWindow)
{
    g_ImportKind = IMPORT_KIND_NMEA;
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", "before.RND");
    const std::string log = File("track.log", "$GPRMC,000000.000,A,3600.074,N,13950.474,E,0.00,0.00,010126,,*08\n");
    EXPECT_EQ(ImportSelectedFiles(nullptr, {log, File("other.log", "")}, {}), IMPORT_DONE);
    ASSERT_NE(g_NmeaDlg, nullptr);
    EXPECT_EQ(DialogDriver(ui, g_NmeaDlg->m_hWnd).Text(1320), log + " ( 1 lines )");
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_STREQ(g_DataFilePath, "before.RND");
    EXPECT_TRUE(ui.MessageBoxes().empty());
    g_NmeaDlg->DestroyWindow();
    EXPECT_EQ(g_NmeaDlg, nullptr);
}
