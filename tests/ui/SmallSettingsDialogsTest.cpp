// The small settings dialogs, scripted headless: the section colours (cancel
// restores, reset keeps entries 11-15, clicks off the swatches open nothing),
// the clear-data choice (points take the TIN, all or none, only what exists),
// the zone dialog (zone 0, the datum variants, the zone texts) and the picture
// save dialog's panel (size lists, clamps, the JPEG-only quality).

#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "sections/SectionState.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "ui/ColorSet.h"
#include "ui/DataClear.h"
#include "ui/FileDialogs.h"
#include "ui/Set19.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Puts four small dialogs and a list control through scripted runs. Where a dialog edits its own
// members, a test fills them, runs DoModal with a script and compares the members afterwards; the
// section colours differ, since that dialog edits the global g_OdnColors directly and the table
// has to be set again before each run. The picture dialog takes a file dialog script, whose panel
// is then driven like any other dialog, and the list control sits on a plain parent window.
// Scripts capture locals by reference, which holds because they run before DoModal returns.
class SmallSettingsDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTerravaResources(); }
    HeadlessUi ui;
};

// ---- Section colours --------------------------------------------------------------------

// A table with a different colour in every entry, so that any change shows.
std::vector<COLORREF> DistinctColors()
{
    // Entry 0 is RGB(10, 20, 30) and entry 10 is RGB(20, 30, 40); none equals a colour picked in
    // the tests, so a pick in the wrong entry cannot pass by chance.
    std::vector<COLORREF> colors;
    for (int i = 0; i < ODN_COLOR_COUNT; ++i) colors.push_back(RGB(10 + i, 20 + i, 30 + i));
    return colors;
}

// Copies with no length check, so the vector must not hold more entries than g_OdnColors;
// DistinctColors gives ODN_COLOR_COUNT.
void SetOdnColors(const std::vector<COLORREF>& colors) { std::copy(colors.begin(), colors.end(), g_OdnColors); }
std::vector<COLORREF> OdnColors() { return std::vector<COLORREF>(std::begin(g_OdnColors), std::end(g_OdnColors)); }

} // namespace

TEST_F(SmallSettingsDialogsTest, SectionColorsCancelRestoresAndResetKeepsTheUnusedEntries)
{
    const std::vector<COLORREF> before = DistinctColors();
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> script;
        INT_PTR result;
        std::function<COLORREF(int)> expected;
    };
    const Case cases[] = {
        {"pick, reset, cancel: all as before",
         [this](DialogDriver& d) {
             // The answer must wait in the queue before the click, because the chooser opens and
             // returns within that click.
             ui.NextColor(RGB(0, 0, 255));
             d.MouseClick(1835);                          // センター
             EXPECT_EQ(g_OdnColors[0], RGB(0, 0, 255));   // changed in place, for open windows
             // Reset acts on the global at once, as the pick did, so cancel has two changes to
             // undo.
             d.Click(1194);
             EXPECT_EQ(g_OdnColors[0], RGB(255, 0, 0));
             d.Click(1052);
         },
         0, [&](int i) { return before[size_t(i)]; }},
        {"reset and close: 0-10 reset, 11-15 kept", [](DialogDriver& d) { d.Click(1194); d.Click(1195); }, IDOK,
         [&](int i) { return i <= 10 ? ODN_DEFAULT_COLORS[i] : before[size_t(i)]; }},
        {"a pick kept by close", [this](DialogDriver& d) {
             ui.NextColor(RGB(1, 2, 3));
             d.MouseClick(1837);   // エッジ, entry 10
             d.Click(1195);
         },
         IDOK, [&](int i) { return i == 10 ? RGB(1, 2, 3) : before[size_t(i)]; }},
        {"Escape cancels", [this](DialogDriver& d) {
             ui.NextColor(RGB(9, 9, 9));
             d.MouseClick(1845);
             d.PressEscape();
         },
         0, [&](int i) { return before[size_t(i)]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the cases leave changed colours behind, and the table is global, so each case
        // starts by writing it afresh.
        SetOdnColors(before);
        ui.OnModal(CColorSet::IDD, c.script);
        CColorSet dialog;
        EXPECT_EQ(dialog.DoModal(), c.result);
        for (int i = 0; i < ODN_COLOR_COUNT; ++i) EXPECT_EQ(g_OdnColors[i], c.expected(i)) << "entry " << i;
    }
}

TEST_F(SmallSettingsDialogsTest, SectionColorsClickOffTheSwatchesOpensNothing)
{
    SetOdnColors(DistinctColors());
    CColorSet* seen = nullptr;
    ui.OnModal(CColorSet::IDD, [&](DialogDriver& d) {
        // FromHandlePermanent returns the object already attached to the window and never makes a
        // temporary CWnd, so the cast to CColorSet is valid.
        seen = static_cast<CColorSet*>(CWnd::FromHandlePermanent(d.Handle()));
        // No colour is queued: a chooser opening would be reported by the kit.
        const CRect left = DialogItemRect(seen, 1835), right = DialogItemRect(seen, 1836);
        d.MouseClick(0, (left.right + right.left) / 2, left.CenterPoint().y);   // between two swatches
        d.MouseClick(0, left.CenterPoint().x, left.top - 8);                    // on the label above
        // CRect::PtInRect counts the left edge as inside, so the dialog's hit test has to be
        // stricter than that.
        d.MouseClick(0, left.left, left.CenterPoint().y);                       // on the edge: not inside
        // The chooser shows all custom colours black each time.
        EXPECT_TRUE(std::all_of(std::begin(seen->m_CustomColors), std::end(seen->m_CustomColors),
                                [](COLORREF c) { return c == 0; }));
        d.Click(1195);
    });
    CColorSet dialog;
    // Filled with a colour other than black, so that the check in the script can pass only if the
    // dialog itself clears them when it opens.
    std::fill(std::begin(dialog.m_CustomColors), std::end(dialog.m_CustomColors), RGB(1, 1, 1));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(OdnColors(), DistinctColors());
}

// ---- Clear data ------------------------------------------------------------------------------

namespace {
constexpr int BOX_TIN = 1145, BOX_POINTS = 1136, BOX_MESH = 1127, BOX_IMAGE = 1103;

std::vector<int32_t> Chosen(const CDataClear& d)
{
    // The position in the result is the DataClearKind, and the present bit is dropped, so a list
    // that starts {1, 1, 0} reads as TIN and points chosen, mesh not.
    std::vector<int32_t> out;
    for (int32_t w : d.m_Options) out.push_back((w & DATA_CHOSEN) ? 1 : 0);
    return out;
}
} // namespace

TEST_F(SmallSettingsDialogsTest, ClearDataTicksOnlyWhatExistsAndPointsTakeTheTin)
{
    struct Case {
        const char* name;
        std::vector<DataClearKind> present;
        std::function<void(DialogDriver&)> script;
        INT_PTR result;
        std::vector<int32_t> chosen;   // per DataClearKind
    };
    const std::vector<DataClearKind> all = {CLEAR_TIN, CLEAR_POINTS, CLEAR_MESH, CLEAR_ROUTE, CLEAR_IMAGE, CLEAR_DXF,
                                            CLEAR_CONTOUR_FILES, CLEAR_SLICE_CONTOURS};
    const Case cases[] = {
        {"points tick the TIN", {CLEAR_TIN, CLEAR_POINTS}, [](DialogDriver& d) {
             d.Click(BOX_POINTS);
             EXPECT_EQ(d.Check(BOX_TIN), BST_CHECKED);
             d.Click(1467);
         },
         IDOK, {1, 1, 0, 0, 0, 0, 0, 0}},
        {"unticking the points leaves the TIN", {CLEAR_TIN, CLEAR_POINTS}, [](DialogDriver& d) {
             // The first click ticks the points and the TIN, the second clears just the points, so
             // the result starts {1, 0}: the link works one way, on ticking.
             d.Click(BOX_POINTS);
             d.Click(BOX_POINTS);
             d.Click(1467);
         },
         IDOK, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"points without a TIN tick nothing else", {CLEAR_POINTS, CLEAR_MESH}, [](DialogDriver& d) {
             d.Click(BOX_POINTS);
             EXPECT_EQ(d.Check(BOX_TIN), BST_UNCHECKED);
             d.PressEnter();   // no default button: Enter runs
         },
         IDOK, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"all, then none", all, [](DialogDriver& d) {
             EXPECT_EQ(d.Text(1048), U8(u8"全てチェック"));
             d.Click(1048);
             EXPECT_EQ(d.Text(1048), U8(u8"全て外す"));
             for (int id : {BOX_TIN, BOX_POINTS, BOX_MESH, BOX_IMAGE}) EXPECT_EQ(d.Check(id), BST_CHECKED) << id;
             d.Click(1048);
             EXPECT_EQ(d.Text(1048), U8(u8"全てチェック"));
             for (int id : {BOX_TIN, BOX_POINTS, BOX_MESH, BOX_IMAGE}) EXPECT_EQ(d.Check(id), BST_UNCHECKED) << id;
             // Running with nothing ticked still returns IDOK, so a caller has to cope with an
             // empty choice.
             d.Click(1467);
         },
         IDOK, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"nothing loaded: every box disabled, all changes nothing", {}, [](DialogDriver& d) {
             for (int id : {BOX_TIN, BOX_POINTS, BOX_MESH, BOX_IMAGE}) EXPECT_FALSE(d.IsEnabled(id)) << id;
             // Presence limits the button for all as well as the single boxes; otherwise data that
             // is not loaded would be reported as chosen.
             d.Click(1048);
             d.Click(BOX_POINTS);
             d.Click(1467);
         },
         IDOK, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"stop gives 0 whatever was ticked", all, [](DialogDriver& d) { d.Click(1048); d.Click(1072); }, 0,
         {1, 1, 1, 1, 1, 1, 1, 1}},
        {"Escape cancels", all, [](DialogDriver& d) { d.PressEscape(); }, IDCANCEL, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataClear dialog;
        for (DataClearKind k : c.present) dialog.m_Options[k] = DATA_PRESENT;
        ui.OnModal(CDataClear::IDD, c.script);
        // Stop returns 0 and Escape returns IDCANCEL, so only IDOK means go ahead. After stop the
        // chosen bits remain set, all eight in that case, so m_Options means nothing without this
        // result.
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(Chosen(dialog), c.chosen);
        // What exists stays marked as existing.
        for (DataClearKind k : c.present) EXPECT_TRUE(dialog.m_Options[k] & DATA_PRESENT);
    }
}

// ---- Zone ------------------------------------------------------------------------------------------

TEST_F(SmallSettingsDialogsTest, ZoneDialogShowsTheZoneAndTheDatumAsAsked)
{
    struct Case {
        const char* name;
        // The last two pick the layout. Convert 0 with chosen -1 shows the zone alone, convert 1
        // or -1 gives the datum group with its check box ticked or clear, and chosen 1 shows the
        // two radios without the check box.
        int32_t zone, source, convert, chosen;
        std::function<void(DialogDriver&)> script;
        // On OK a chosen datum of -1 gives way to the checked radio: source 1 comes back as chosen
        // 1, source 0 as chosen 0.
        int32_t zoneOut, sourceOut, convertOut, chosenOut;
    };
    const Case cases[] = {
        {"zone 0: nothing selected, OK keeps 0", 0, 0, 0, -1, [](DialogDriver& d) {
             // -1 is CB_ERR, no selection: zone 0 has no list entry, as position 0 is zone 1.
             EXPECT_EQ(static_cast<int>(SendMessage(d.Item(1200), CB_GETCURSEL, 0, 0)), -1);
             EXPECT_EQ(d.Text(1322), "");
             EXPECT_EQ(d.Text(1320), "");
             d.Click(IDOK);
         },
         0, 0, 0, 0},
        {"zone part only: the hidden radio's datum comes back", 9, 1, 0, -1, [](DialogDriver& d) {
             for (int id : {1900, 1633, 1636, 1076}) EXPECT_FALSE(d.IsVisible(id)) << id;
             d.Click(IDOK);
         },
         9, 1, 0, 1},
        {"chosen datum 1: the two radios, world checked, no caption", 3, 0, 0, 1, [](DialogDriver& d) {
             for (int id : {1900, 1633, 1636}) EXPECT_TRUE(d.IsVisible(id)) << id;
             EXPECT_FALSE(d.IsVisible(1076));
             EXPECT_EQ(d.Text(1900), "");
             EXPECT_EQ(d.Check(1636), BST_CHECKED);
             // Radio 1633 stands for datum 0 and 1636 for datum 1, so this click turns the chosen
             // datum from 1 to 0.
             d.Click(1633);
             d.Click(IDOK);
         },
         3, 0, 0, 0},
        {"negative convert: the group with the check clear, convert 0", 12, 0, -1, -1, [](DialogDriver& d) {
             for (int id : {1900, 1633, 1636, 1076}) EXPECT_TRUE(d.IsVisible(id)) << id;
             EXPECT_EQ(d.Check(1076), BST_UNCHECKED);
             EXPECT_EQ(d.Text(1900), U8(u8"元データ属性"));
             // List positions start at 0 and zones at 1, so position 8 comes back as zone 9.
             d.Select(1200, 8);
             d.Click(IDOK);
         },
         9, 0, 0, 0},
        {"convert ticked and unticked", 1, 1, 1, -1, [](DialogDriver& d) {
             EXPECT_EQ(d.Check(1076), BST_CHECKED);
             d.Click(1076);
             d.Click(IDOK);
         },
         1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSet_19 dialog;
        dialog.m_Zone = c.zone;
        dialog.m_SourceDatum = c.source;
        dialog.m_Convert = c.convert;
        dialog.m_ChosenDatum = c.chosen;
        ui.OnModal(CSet_19::IDD, c.script);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_Zone, c.zoneOut);
        EXPECT_EQ(dialog.m_SourceDatum, c.sourceOut);
        EXPECT_EQ(dialog.m_Convert, c.convertOut);
        EXPECT_EQ(dialog.m_ChosenDatum, c.chosenOut);
    }
}

TEST_F(SmallSettingsDialogsTest, ZoneDialogTextsFollowTheSelection)
{
    ui.OnModal(CSet_19::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"系指定"));
        EXPECT_EQ(static_cast<int>(SendMessage(d.Item(1200), CB_GETCOUNT, 0, 0)), 19);
        d.Select(1200, 8);
        // Degrees are padded to three places and minutes to two, so 36 degrees 0 minutes carries
        // two blanks.
        EXPECT_EQ(d.Text(1322), U8(u8" 36度 0分0秒"));
        EXPECT_EQ(d.Text(1323), U8(u8"139度50分0秒"));
        EXPECT_EQ(d.Text(1320), U8(u8"\r\n東京都（１４系、１８系及び１９系に規定する区域を除く。)\t\r\n\r\n"
                                   u8"福島県　栃木県　茨城県　埼玉県　千葉県　群馬県　神奈川県"));
        d.Select(1200, 15);
        EXPECT_EQ(d.Text(1323), U8(u8"124度 0分0秒"));
        d.Close();
    });
    CSet_19 dialog;
    dialog.m_Zone = 5;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Every zone has its texts; the area of a zone of several parts ends its parts with TAB.
    for (int zone = 1; zone <= 19; ++zone) {
        SCOPED_TRACE(zone);
        EXPECT_NE(std::string(ZoneOriginLatitudeText(zone)), "");
        EXPECT_EQ(ZoneAreaText(zone).Left(2), "\r\n");
    }
    // 20 and 0 lie just outside the zones 1 to 19 and must give an empty text.
    EXPECT_EQ(std::string(ZoneOriginLongitudeText(20)), "");
    EXPECT_TRUE(ZoneAreaText(0).IsEmpty());
}

// ---- Picture save panel ----------------------------------------------------------------------------

namespace {

std::vector<std::string> ListItems(HWND combo)
{
    std::vector<std::string> items;
    const int n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // CB_GETLBTEXT copies without knowing the buffer's size, so this helper is for entries
        // shorter than 64 bytes; the sizes listed here take five characters.
        char text[64] = {};
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

void PreparePictureDialog(CBmpSetFileDialog& dialog, int32_t maxWidth, int32_t maxHeight, DWORD type)
{
    dialog.m_NormalWidth = 800;
    dialog.m_NormalHeight = 600;
    dialog.m_MaxWidth = maxWidth;
    dialog.m_MaxHeight = maxHeight;
    dialog.m_Quality = 90;
    dialog.SetFilter("BMP (*.BMP)|*.BMP|JPEG (*.JPG)|*.JPG;*.JPEG||");
    // Filter numbers start at 1: 1 is BMP and 2 is JPEG in the filter just set.
    dialog.m_ofn.nFilterIndex = type;
}

} // namespace

TEST_F(SmallSettingsDialogsTest, PictureSizesAreListedAndKeptWithinTheLimits)
{
    struct Case {
        const char* name;
        std::string width, height;
        int32_t outWidth, outHeight;
    };
    // Each number ends up between 64 and the maximum of its own side, here 1000 wide and 700 high,
    // so 20000 by 20000 becomes 1000 by 700.
    const Case cases[] = {
        {"as typed", "900", "500", 900, 500},
        {"10 is raised to 64", "800", "10", 800, 64},
        {"20000 is lowered to the maximum", "20000", "20000", 1000, 700},
        {"no number reads as 0 and becomes 64", "abc", "", 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBmpSetFileDialog dialog;
        PreparePictureDialog(dialog, 1000, 700, 1);
        ui.NextFileDialogScript([&](FileDialogDriver& d) {
            DialogDriver panel = d.Panel();
            // Sizes start at 256 and double while they stay below the maximum, which closes the
            // list: 1024 would pass 1000, so 1000 follows 512.
            EXPECT_EQ(ListItems(panel.Item(1202)), (std::vector<std::string>{"  256", "  512", " 1000"}));
            EXPECT_EQ(ListItems(panel.Item(1203)), (std::vector<std::string>{"  256", "  512", "  700"}));
            EXPECT_EQ(panel.Text(1202), " 800");
            // 1566 puts the maximum into both edits; 1587 brings the normal size back, seen here
            // by the height of 600.
            panel.Click(1566);
            EXPECT_EQ(panel.Text(1202), "1000");
            EXPECT_EQ(panel.Text(1203), " 700");
            panel.Click(1587);
            EXPECT_EQ(panel.Text(1203), " 600");
            panel.SetText(1202, c.width);
            panel.SetText(1203, c.height);
            // Accept succeeds with numbers out of range too; they are corrected on the way into
            // the members, not refused.
            EXPECT_TRUE(d.Accept("/tmp/picture.bmp"));
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_NormalWidth, c.outWidth);
        EXPECT_EQ(dialog.m_NormalHeight, c.outHeight);
    }
}

TEST_F(SmallSettingsDialogsTest, PictureQualityShowsOnlyForJpegAndFollowsTheSlider)
{
    CBmpSetFileDialog dialog;
    PreparePictureDialog(dialog, 40000, 256, 1);
    ui.NextFileDialogScript([&](FileDialogDriver& d) {
        DialogDriver panel = d.Panel();
        // Maxima are limited to 16384; a maximum of 256 is its list alone.
        EXPECT_EQ(ListItems(panel.Item(1202)).back(), "16384");
        // 256, 512, 1024, 2048, 4096, 8192 and 16384 make seven; the 40000 asked for is not
        // listed.
        EXPECT_EQ(ListItems(panel.Item(1202)).size(), 7u);
        EXPECT_EQ(ListItems(panel.Item(1203)), (std::vector<std::string>{"  256"}));
        EXPECT_FALSE(panel.IsVisible(1505));
        EXPECT_FALSE(panel.IsVisible(1506));
        d.SelectType(2);
        EXPECT_TRUE(panel.IsVisible(1505));
        EXPECT_EQ(panel.Text(1506), U8(u8"品質： 90"));
        // The slider is moved as a user would move it, and Pump lets the dialog handle pending
        // messages before its label is read.
        UserInputSlider(panel.Item(1505), 7, TB_THUMBPOSITION);
        ui.Pump();
        EXPECT_EQ(panel.Text(1506), U8(u8"品質：  7"));
        // Tab does not move on.
        SetFocus(panel.Item(1202));
        panel.PressKey(VK_TAB);
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(GetFocus(), panel.Item(1202));
        // Hiding and showing the slider again must not set the quality back: 7 is still expected
        // after the dialog closes.
        d.SelectType(1);
        EXPECT_FALSE(panel.IsVisible(1505));
        d.SelectType(2);
        EXPECT_TRUE(d.Accept("/tmp/picture.jpg"));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_Quality, 7);
    EXPECT_EQ(dialog.m_SliderPos, 7);
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ui.FileDialogs()[0].defaultExt, ".BMP");
    EXPECT_FALSE(ui.FileDialogs()[0].open);

    // Escape in the panel cancels the dialog.
    ui.NextFileDialogScript([&](FileDialogDriver& d) {
        DialogDriver panel = d.Panel();
        SetFocus(panel.Item(1202));
        panel.PressEscape();
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(SmallSettingsDialogsTest, ClickListTellsItsCallback)
{
    // Static, so that the lambda without captures can reach it; a static also keeps its content
    // when the test is repeated, hence the clear.
    static std::vector<std::pair<int, int>> clicks;
    clicks.clear();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CMyListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 280, 180), &parent, 1545));
    list.InsertColumn(0, "a", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "b", LVCFMT_LEFT, 100);
    list.InsertItem(0, "row");
    list.m_pClickCallback = [](int row, int column) { clicks.emplace_back(row, column); };
    DialogDriver d(ui, parent.m_hWnd);
    d.ClickListCell(1545, 0, 1);
    // The one row lies at the top, so this point hits none and the callback gets -1 for both; a
    // callback must check for that before it uses them as indexes.
    d.MouseClick(1545, 250, 170);   // below the rows
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{0, 1}, {-1, -1}}));
    parent.DestroyWindow();
}
