// The digital mapping code table: the reader's rules, the table the program
// carries (checked with xmllint), the user's own table file, and the choice
// dialog scripted (preset, linked lists, OK rules, names of duplicate codes).

#include "xml/MapCodeDlg.h"

#include "app/FileHelpers.h"
#include "platform/res/Resources.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/BadFields.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Table entries and the names the dialog returns are CP932, so expected names go through here.
// Texts read from the scripted dialog and from message boxes are compared as UTF-8 with U8 alone.
std::string Cp(const char8_t* s) { return Utf8ToCp932(U8(s)); }

// The one place a user's own table is written in these tests; the fixture removes the same path,
// so both must keep using this function.
std::string UserTablePath()
{
    char folder[MAX_PATH];
    EXPECT_GT(GetUserDataFolder(folder), 0);
    return std::string(folder) + "/" + MAP_CODE_TABLE_FILE;
}

// The row marked selected; -1 when none.
int SelectedRow(DialogDriver& d, int id)
{
    // Starting from -1 makes the list view search from its first row, and it answers -1 when no
    // row is selected.
    return static_cast<int>(::SendMessage(d.Item(id), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// Only column 0 is read, where a row shows its code and name together, such as "21 : 高欄".
std::vector<std::string> Rows(DialogDriver& d, int id)
{
    std::vector<std::string> rows;
    for (int r = 0; r < d.ListRowCount(id); ++r) rows.push_back(d.ListText(id, r, 0));
    return rows;
}

// The user table lies in the user data folder, outside any temporary folder, so one left behind
// would override the program's table in the next test. It is therefore removed both before and
// after each test; the first removal also covers a run that broke off before TearDown.
class MapCodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        // The result is ignored because the file is normally not there.
        std::remove(UserTablePath().c_str());
    }
    void TearDown() override { std::remove(UserTablePath().c_str()); }
    HeadlessUi ui;
};

} // namespace

TEST_F(MapCodeTest, ProgramTableHoldsEveryLayerAndPassesXmllint)
{
    // With no user file present, the table loaded here is the program's own.
    CJPDigitalMapCodeXml table;
    ASSERT_TRUE(LoadMapCodeTable(table));
    ASSERT_EQ(table.m_Layers.size(), 28u);
    EXPECT_EQ(table.m_Layers.front().code, 0);
    EXPECT_TRUE(table.m_Layers.front().children.empty());
    EXPECT_EQ(table.m_Layers.back().name, Cp(u8"測量記録等"));
    const MapCodeEntry* bridge = FindMapCodeItem(table.m_Layers, 22, 3);
    ASSERT_NE(bridge, nullptr);
    ASSERT_EQ(bridge->children.size(), 3u);
    EXPECT_EQ(bridge->children[1].name, Cp(u8"橋脚"));
    // A figure class carries the code of the item above it (3), not that of its layer (22).
    EXPECT_EQ(bridge->children[1].parentCode, 3);
    // Layer 25 has two items with code 7, and a search by code gives the first of them. The choice
    // dialog has to tell the two apart by other means.
    EXPECT_EQ(FindMapCodeItem(table.m_Layers, 25, 7)->name, Cp(u8"役杭引出線"));
    EXPECT_EQ(FindMapCodeLayer(table.m_Layers, 25)->children.size(), 2u);

    ASSERT_TRUE(OutsideTools({"xmllint"}));
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(FindBlob("TEXT", MAP_CODE_TABLE_RESOURCE, &data, &size));
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("table.xml"), std::string(static_cast<const char*>(data), size)));
    // Since 2>&1 merges xmllint's messages into the output, the exact text "ok" needs both a zero
    // exit code and no warning at all.
    EXPECT_EQ(RunCommand("xmllint --noout '" + dir.File("table.xml") + "' 2>&1 && echo ok"), "ok\n");
}

TEST_F(MapCodeTest, ReaderTakesCodeAndNameByPositionAndDropsWhatHasNoPlace)
{
    // Converted to CP932 so that the bytes agree with the Shift-JIS encoding the declaration
    // names.
    const std::string doc = Cp(u8R"(<?xml version="1.0" encoding="Shift-JIS"?>
<other><layer code="99" name="before the root"/></other>
<JPDigitalMapCodeXML><layers>
<data code="05" name="no layer"/>
<layer code="21" name="道路"><data code="00" name="zero"/><data code="02"/>
<data code=" 7 " name="blanks"/><data code="+8" name="plus"/><data code="99" name="highest"/>
<data code="03" name="a"><section code="21" name="s1"/><section code="22"/></data>
</layer>
<section code="30" name="no item"/>
<layer code="21" name="again"><data code="04" name="b"/></layer>
</layers></JPDigitalMapCodeXML>)");
    // Only one root is allowed in a document: the stray element goes inside a wrapper.
    const std::string wrapped = "<?xml version=\"1.0\" encoding=\"Shift-JIS\"?><w>" + doc.substr(doc.find("?>") + 2) + "</w>";
    CJPDigitalMapCodeXml r;
    ASSERT_TRUE(r.LoadBuffer(wrapped.data(), wrapped.size()));
    // The item before any layer stands in the layer list itself; the second
    // layer 21 takes its own items and is found second.
    ASSERT_EQ(r.m_Layers.size(), 3u);
    EXPECT_EQ(r.m_Layers[0].name, "no layer");
    const MapCodeEntry& road = r.m_Layers[1];
    // An element without its name has no place.
    ASSERT_EQ(road.children.size(), 5u);
    // Six items stand in the first layer 21, but 02 has no name and drops out. Leading zeros,
    // surrounding blanks and a plus sign are accepted: "00" gives 0, " 7 " gives 7 and "+8" gives
    // 8. The order is that of the document, so 03 comes after 99.
    const int32_t codes[] = {0, 7, 8, 99, 3};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(road.children[k].code, codes[k]) << road.children[k].name;
    // Section 22 has no name, and section 30 comes after item 03 has closed, so neither is
    // attached to it.
    ASSERT_EQ(road.children[4].children.size(), 1u);
    EXPECT_EQ(road.children[4].children[0].name, "s1");
    EXPECT_EQ(r.m_Layers[2].children.at(0).name, "b");
    EXPECT_EQ(FindMapCodeItem(r.m_Layers, 21, 4), nullptr);   // the first layer 21 is the one searched
}

// Each bad number of BadFields, and codes beyond two digits, as the code of a
// layer, an item and a figure class: the table is refused with its line and
// the reason.
TEST_F(MapCodeTest, CodeThatIsNoTwoDigitNumberRefusesTheTable)
{
    std::vector<stBadField> kinds = BadNumberFields();
    kinds.push_back({"three digits", "100"});
    kinds.push_back({"below zero", "-7"});
    kinds.push_back({"beyond 64 bits", "99999999999999999999"});
    // Place 0 is the layer, 1 the item and 2 the figure class; the other two codes stay good, so
    // the refusal can only come from the one under test.
    for (int place = 0; place < 3; ++place) {
        for (const stBadField& bad : kinds) {
            SCOPED_TRACE(std::to_string(place) + ": " + bad.name);
            const std::string code[3] = {place == 0 ? bad.text : "21", place == 1 ? bad.text : "01",
                                         place == 2 ? bad.text : "05"};
            const std::string doc = "<?xml version=\"1.0\" encoding=\"Shift-JIS\"?>\n<JPDigitalMapCodeXML><layer code=\"" +
                                    code[0] + "\" name=\"L\">\n<data code=\"" +
                                    code[1] + "\" name=\"D\">\n<section code=\"" + code[2] +
                                    "\" name=\"S\"/>\n</data>\n</layer>\n</JPDigitalMapCodeXML>\n";
            // The boxes pile up over the loop, and the count of one below holds only from an empty
            // list.
            ui.ClearMessageBoxes();
            CJPDigitalMapCodeXml r;
            EXPECT_FALSE(r.LoadBuffer(doc.data(), doc.size()));
            const std::string text = bad.text;
            // A number too long for 64 bits is still a number, so it is expected as out of range
            // and not as unreadable text.
            const char8_t* reason = text.empty() ? u8"値がありません"
                                  : text == "nan" || text == "inf" ? u8"有限の数値ではありません"
                                  : text == "100" || text == "-7" || text == "99999999999999999999"
                                      ? u8"範囲外の数値です"
                                      : u8"数値になっていません";
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            // A table read from a buffer has no path, so the message shows "(memory)" in its
            // place.
            EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"(memory)\nは壊れているため読み込みませんでした。\n") +
                                                     std::to_string(place + 2) + U8(u8" 行目: ") + U8(reason));
        }
    }
}

TEST_F(MapCodeTest, UserTableFileOverridesAndABrokenOneIsNamed)
{
    ASSERT_TRUE(WriteFileBytes(UserTablePath(), Cp(u8R"(<?xml version="1.0" encoding="Shift-JIS"?>
<JPDigitalMapCodeXML><layers><layer code="30" name="建物"><data code="01" name="普通 建物 : 本館"/></layer></layers></JPDigitalMapCodeXML>)")));
    CJPDigitalMapCodeXml own;
    ASSERT_TRUE(LoadMapCodeTable(own));
    // One layer, not 29: the user's table replaces the program's and is not merged with it.
    ASSERT_EQ(own.m_Layers.size(), 1u);

    ASSERT_TRUE(WriteFileBytes(UserTablePath(), "<JPDigitalMapCodeXML><layers><layer code=\"30\" name=\"x\">"));
    CJPDigitalMapCodeXml broken;
    // Loading still succeeds with the unclosed file, because the program's 28 layers take its
    // place; the user learns of it only through the message naming the file.
    ASSERT_TRUE(LoadMapCodeTable(broken));
    EXPECT_EQ(broken.m_Layers.size(), 28u);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(MAP_CODE_TABLE_FILE), std::string::npos);
}

TEST_F(MapCodeTest, PresetSelectsLayerAndItemAndShowsTheCode)
{
    // The script is registered first and runs inside DoModal. Lists 1545, 1546 and 1547 hold
    // layers, items and figure classes, and 1314 shows the code put together.
    ui.OnModal(CJPDigitalMapCodeDlg::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"数値図化コード"));
        EXPECT_EQ(SelectedRow(d, 1545), 2);   // 00, 11, 21
        EXPECT_EQ(d.ListText(1545, 2, 0), U8(u8"21 : 道路"));
        EXPECT_EQ(d.ListText(1546, SelectedRow(d, 1546), 0), U8(u8"01 : 道路縁（街区線）"));
        EXPECT_EQ(d.ListRowCount(1547), 0);
        // Two digits each for layer 21, item 01 and figure class; the missing figure class (-1) is
        // shown as 00.
        EXPECT_EQ(d.Text(1314), U8(u8"現在のコード 210100"));
        d.Click(IDOK);
    });
    CJPDigitalMapCodeDlg dlg;
    dlg.SetCode(21, 1, -1);
    // The name is available from SetCode alone, before the dialog has been opened.
    EXPECT_EQ(dlg.GetItemName(), Cp(u8"道路縁（街区線）").c_str());
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_Layer, 21);
    EXPECT_EQ(dlg.m_Item, 1);
    // Although shown as 00, the missing figure class comes back as -1 after OK.
    EXPECT_EQ(dlg.m_Figure, -1);
    EXPECT_EQ(dlg.GetLayerName(), Cp(u8"道路").c_str());
}

TEST_F(MapCodeTest, OkRulesAndLinkedLists)
{
    ui.OnModal(CJPDigitalMapCodeDlg::IDD, [this](DialogDriver& d) {
        d.ClickListCell(1545, 3, 0);   // 22 道路施設
        EXPECT_EQ(d.ListRowCount(1547), 0);
        d.Click(IDOK);                 // no item yet
        // OK without an item only shows the message; the dialog stays open and the script goes on
        // in it.
        EXPECT_FALSE(d.IsEnded());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"項目を選択してください。"));
        d.ClickListCell(1546, 0, 0);   // 03 道路橋（高架部）
        EXPECT_EQ(Rows(d, 1547), (std::vector<std::string>{U8(u8"21 : 高欄"), U8(u8"22 : 橋脚"), U8(u8"23 : 親柱")}));
        d.ClickListCell(1547, 1, 0);
        // Layer 22, item 03 and figure class 22 give 220322.
        EXPECT_EQ(d.Text(1314), U8(u8"現在のコード 220322"));
        d.MouseClick(1547, 20, 300);   // below the rows: nothing changes
        EXPECT_EQ(d.Text(1314), U8(u8"現在のコード 220322"));
        d.Click(IDOK);
    });
    CJPDigitalMapCodeDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Handing the dialog its own result back must keep the choice, so the names can still be asked
    // for.
    dlg.SetCode(dlg.m_Layer, dlg.m_Item, dlg.m_Figure);
    EXPECT_EQ(dlg.m_Figure, 22);
    EXPECT_EQ(dlg.GetFigureName(), Cp(u8"橋脚").c_str());

    // The unclassified layer needs no item.
    ui.OnModal(CJPDigitalMapCodeDlg::IDD, [](DialogDriver& d) {
        d.ClickListCell(1545, 0, 0);
        d.Click(IDOK);
    });
    CJPDigitalMapCodeDlg none;
    // Starting from a preset item shows that choosing layer 0 clears it: item and figure class end
    // as 0, not as the earlier 1 and -1.
    none.SetCode(21, 1, -1);
    ASSERT_EQ(none.DoModal(), IDOK);
    EXPECT_EQ(none.m_Layer, 0);
    EXPECT_EQ(none.m_Item, 0);
    EXPECT_EQ(none.m_Figure, 0);
    EXPECT_EQ(none.GetItemName(), "");
    // The global refers to the dialog used last, even though the earlier one is still alive here.
    EXPECT_EQ(g_MapCodeDlg, &none);
}

TEST_F(MapCodeTest, ChosenRowKeepsItsOwnWholeName)
{
    // The second of the two items 07 of layer 25.
    ui.OnModal(CJPDigitalMapCodeDlg::IDD, [](DialogDriver& d) {
        d.ClickListCell(1545, 6, 0);
        ASSERT_EQ(d.ListRowCount(1546), 2);
        d.ClickListCell(1546, 1, 0);
        d.Click(IDOK);
    });
    CJPDigitalMapCodeDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Codes 25 and 7 fit two items, so a search by code would give the first one's name. The
    // dialog has to remember the chosen row through this call.
    dlg.SetCode(dlg.m_Layer, dlg.m_Item, dlg.m_Figure);
    EXPECT_EQ(dlg.GetItemName(), Cp(u8"役杭引出要素").c_str());
    // Without a chosen row to go by, the same codes lead to the first item 07.
    CJPDigitalMapCodeDlg fresh;
    fresh.SetCode(25, 7, -1);
    EXPECT_EQ(fresh.GetItemName(), Cp(u8"役杭引出線").c_str());

    // A name with blanks and its own " : " is returned whole.
    ASSERT_TRUE(WriteFileBytes(UserTablePath(), Cp(u8R"(<?xml version="1.0" encoding="Shift-JIS"?>
<JPDigitalMapCodeXML><layers><layer code="30" name="建物"><data code="01" name="普通 建物 : 本館"/></layer></layers></JPDigitalMapCodeXML>)")));
    ui.OnModal(CJPDigitalMapCodeDlg::IDD, [](DialogDriver& d) {
        d.ClickListCell(1545, 0, 0);
        d.ClickListCell(1546, 0, 0);
        d.Click(IDOK);
    });
    CJPDigitalMapCodeDlg own;
    ASSERT_EQ(own.DoModal(), IDOK);
    // The list row reads "01 : 普通 建物 : 本館", so a name cut out of it at a blank or at the last " :
    // " would come back incomplete.
    EXPECT_EQ(own.GetItemName(), Cp(u8"普通 建物 : 本館").c_str());
}
