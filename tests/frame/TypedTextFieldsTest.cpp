// Text typed with a character CP932 lacks (é reaches the program as '?') into
// a field whose text is stored or written (names, labels, paths): each field
// refuses the text naming itself, and what it had stays.

#include "tests/frame/ProgramFixture.h"

#include "alignment/IpClicks.h"
#include "alignment/IpSetDlg.h"
#include "alignment/MainPoints.h"
#include "alignment/RouteWindows.h"
#include "alignment/StationEdits.h"
#include "app/DataStore.h"
#include "background/BackImage.h"
#include "background/RasVecDlg.h"
#include "background/VecCreate.h"
#include "background/VectorRecords.h"
#include "dxf/DxfInfoDlg.h"
#include "exchange/NmeaDlg.h"
#include "modes/ToolWindows.h"
#include "points/RandomBox.h"
#include "sections/CrossSaveDlg.h"
#include "platform/user/UiHost.h"
#include "tests/frame/TurnAlignment.h"
#include "ui/PointInputSettings.h"
#include "ui/SmallRndParaDlg.h"

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

constexpr int IDC_LIST = 1579;
const std::string kTyped = U8(u8"Caf\u00e9");

class TypedTextFieldsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        g_IpCount = g_RsnStationCount = 0;
        g_VectorDataUnsaved = 0;
        pitch = g_StationPitch[0];
    }
    void TearDown() override
    {
        // Nothing made here is to be saved; what the rows set goes back.
        g_VectorDataUnsaved = 0;
        g_MainImage = stBackImage{};
        g_BatchEditNameOn = 0;
        g_StationPitch[0] = pitch;
        for (CWnd* w : {static_cast<CWnd*>(g_RsnlistDlg), static_cast<CWnd*>(g_IplistDlg), g_RasVecDlg,
                        g_DxfInfoDlg, g_NmeaDlg, *ToolWindowSlot(2116)})
            if (w) w->DestroyWindow();
        ui.Pump();
        g_IpCount = g_RsnStationCount = g_MainPointCount = g_PlusStationCount = 0;
        ProgramTest::TearDown();
    }
    void MakeStations(int n) { ASSERT_TRUE(MakeTestStations(n)); }
    // Types kTyped into cell (row, column) of a grid as the user does and
    // commits it with Enter.
    void TypeIntoCell(DialogDriver& d, EditListCtrl& grid, int row, int column)
    {
        d.ClickListCell(IDC_LIST, row, column);
        ASSERT_TRUE(grid.IsEditing()) << row << "," << column;
        bool held = true;
        const std::string cp932 = Utf8ToCp932(kTyped, &held);
        UserInputEditText(grid.GetEditor()->m_hWnd, cp932, held);
        ui.Pump();
        d.PressEnter();
    }
    // Types kTyped into the name cell of the second row of the list window
    // command opens; the text the cell shows after.
    template <class W>
    std::string TypeIntoNameCell(UINT command, W*& window)
    {
        Command(command);
        if (!window) return "no window";
        DialogDriver d(ui, window->m_hWnd);
        TypeIntoCell(d, window->m_List, 1, 1);
        const std::string shown = d.ListText(IDC_LIST, 1, 1);
        window->DestroyWindow();
        ui.Pump();
        return shown;
    }

    // One refusal was said, beginning with field.
    void ExpectOneRefusalNaming(const std::string& field)
    {
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        EXPECT_EQ(text.rfind(field, 0), 0u) << text;
        EXPECT_NE(text.find(U8(u8"使えない文字")), std::string::npos) << text;
    }

    double pitch = 0;
};

struct NameField {
    const char* where;
    std::function<void()> type;         // types kTyped into the field and leaves it
    std::string field;                  // the refusal begins with it
    std::function<std::string()> kept;  // the name stored (or shown) after
    const char* expect;
};

} // namespace

TEST_F(TypedTextFieldsTest, ANameWithACharacterTheProgramLacksIsRefusedNamingTheField)
{
    ASSERT_TRUE(Start());
    SetTestIps({{"BP", 0, 0, 0, 0}, {"IP", 1, 300, 0, 100}, {"EP", 0, 300, 300, 0}});
    MakeStations(6);
    const NameField fields[] = {
        {"station list name cell",
         [&] { EXPECT_EQ(TypeIntoNameCell(ID_STATION_LIST, g_RsnlistDlg), "S2"); },
         U8(u8"点名"), [] { return std::string(g_RsnStations[2].name); }, "S2"},
        {"IP list name cell",
         [&] { EXPECT_EQ(TypeIntoNameCell(ID_IP_LIST, g_IplistDlg), "IP"); },
         U8(u8"点名"), [] { return std::string(g_IpPoints[2].name); }, "IP"},
        {"IP entry name",
         [&] {
             g_IpListSel = 2;
             g_EditIp = g_IpPoints[2];
             ui.OnModal(2037, [](DialogDriver& d) {
                 d.SetText(1487, kTyped);
                 d.SetText(1493, "1");   // the name field is left
                 EXPECT_EQ(d.Text(1487), "IP");
                 d.Click(2164);
             });
             CIpSet dlg(AfxGetMainWnd());
             dlg.DoModal();
         },
         U8(u8"点名"), [] { return std::string(g_IpPoints[2].name); }, "IP"},
        {"station rename letters",
         [&] {
             g_StationPitch[0] = 20;
             Command(ID_STATION_LIST);
             ASSERT_NE(g_RsnlistDlg, nullptr);
             ui.OnModal(2569, [](DialogDriver& d) {
                 d.SetText(2565, kTyped);
                 d.SetText(2564, "20");   // the letters field is left
                 EXPECT_EQ(d.Text(2565), "NO");
                 d.SetCheck(2560, true);
                 d.Click(2563);
                 d.Click(1072);
             });
             DialogDriver(ui, g_RsnlistDlg->m_hWnd).Click(2568);
             g_RsnlistDlg->DestroyWindow();
             ui.Pump();
         },
         U8(u8"文字"), [] { return std::string(g_RsnStations[2].name); }, "NO1"},
        {"raster trace point name",
         [&] {
             g_MainImage.source = 1;
             Command(ID_RASTER_TRACE);
             ASSERT_NE(g_RasVecDlg, nullptr);
             DialogDriver d(ui, g_RasVecDlg->m_hWnd);
             d.Click(1152);   // the details, the name among them
             d.SetText(1437, kTyped);
             UserInputFocus(d.Item(1746));   // the name field is left
             ui.Pump();
         },
         U8(u8"点名"), [&] { return DialogDriver(ui, g_RasVecDlg->m_hWnd).Text(1437); }, g_NewPointName},
    };
    for (const NameField& f : fields) {
        SCOPED_TRACE(f.where);
        ui.ClearMessageBoxes();
        f.type();
        EXPECT_EQ(f.kept(), f.expect);
        ExpectOneRefusalNaming(f.field);
    }
}

namespace {

// A field, what typing kTyped (or a variant) into it does, and what stays.
struct TextField {
    const char* where;
    std::function<std::string()> typeAndKeep;   // types, leaves or uses the field; what is kept
    std::string field;                          // the refusal begins with it
    std::string expect;
};

// Types text as the user does (characters CP932 lacks come as '?') into the
// field of the window, then leaves the field for the next one (or, with no
// other to go to, for the main window).
void TypeAndLeave(HeadlessUi& ui, DialogDriver& d, int id, const std::string& text)
{
    d.SetText(id, text);
    const HWND next = GetNextDlgTabItem(d.Handle(), d.Item(id), FALSE);
    UserInputFocus(next && next != d.Item(id) ? next : AfxGetMainWnd()->m_hWnd);
    ui.Pump();
}

} // namespace

TEST_F(TypedTextFieldsTest, TextThatIsStoredOrWrittenRefusesCharactersTheProgramLacks)
{
    ASSERT_TRUE(Start());
    std::strcpy(g_NewPointName, "PT");
    std::strcpy(g_VecText, "LABEL");
    const std::string nmea = data.File("log.nmea");
    ASSERT_TRUE(WriteFileBytes(nmea, "$GPGGA,012345.00,3539.0000,N,13945.0000,E,1,08,1.0,10.0,M,0.0,M,,*63\r\n"
                                     "$GPGGA,012355.00,3539.0100,N,13945.0100,E,1,08,1.0,10.0,M,0.0,M,,*62\r\n"));
    const auto windowOf = [&](CWnd* w) { return DialogDriver(ui, w ? w->m_hWnd : nullptr); };
    const TextField fields[] = {
        {"point input settings name",
         [&] {
             auto* dlg = new CSmallRndParaDlg;
             DialogDriver d = windowOf(dlg);
             TypeAndLeave(ui, d, IDC_NEW_POINT_NAME, kTyped);
             const std::string shown = d.Text(IDC_NEW_POINT_NAME);
             dlg->DestroyWindow();
             return shown + "/" + g_NewPointName;
         },
         U8(u8"点名"), "PT/PT"},
        {"point input settings name, blanks about it",
         [&] {
             auto* dlg = new CSmallRndParaDlg;
             DialogDriver d = windowOf(dlg);
             TypeAndLeave(ui, d, IDC_NEW_POINT_NAME, " " + kTyped + " ");
             dlg->DestroyWindow();
             return std::string(g_NewPointName);
         },
         U8(u8"点名"), "PT"},
        {"batch edit new name",
         [&] {
             g_BatchEditNameOn = 1;
             ui.OnModal(2087, [&](DialogDriver& d) {
                 TypeAndLeave(ui, d, IDC_NEW_POINT_NAME, kTyped);
                 EXPECT_EQ(d.Text(IDC_NEW_POINT_NAME), "PT");
                 d.Click(1072);
             });
             CRandom_Box dlg;
             dlg.DoModal();
             return std::string(g_NewPointName);
         },
         U8(u8"点名"), "PT"},
        {"DXF panel point name",
         [&] {
             ToggleDxfInfo();
             DialogDriver d = windowOf(g_DxfInfoDlg);
             TypeAndLeave(ui, d, 2480, kTyped);
             return d.Text(2480) + "/" + g_NewPointName;
         },
         U8(u8"追加点名"), "PT/PT"},
        {"DXF panel new name",
         [&] {
             DialogDriver d = windowOf(g_DxfInfoDlg);
             TypeAndLeave(ui, d, 1418, "NEW");
             ui.ClearMessageBoxes();
             TypeAndLeave(ui, d, 1418, kTyped);
             return d.Text(1418);
         },
         U8(u8"点名"), "NEW"},
        {"vector drawing text",
         [&] {
             MakeToolWindow(2116, app.m_pMainWnd);
             DialogDriver d = windowOf(*ToolWindowSlot(2116));
             TypeAndLeave(ui, d, 1433, kTyped);
             return d.Text(1433) + "/" + g_VecText;
         },
         U8(u8"文字"), "LABEL/LABEL"},
        {"generated points save name",
         [&] {
             std::string kept;
             ui.OnModal(2003, [&](DialogDriver& d) {
                 d.SetText(1437, kTyped);
                 d.Click(IDOK);
                 kept = d.IsEnded() ? "ended" : "open";
                 d.Click(IDCANCEL);
             });
             CCrossSave dlg;
             dlg.DoModal();
             return kept;
         },
         U8(u8"点名"), "open"},
        {"NMEA output file",
         [&] {
             new CNmeaDialog(nmea.c_str(), app.m_pMainWnd);
             DialogDriver d = windowOf(g_NmeaDlg);
             d.SetCheck(1085, true);
             d.SetText(1321, data.File(kTyped + ".RUT"));
             d.Click(IDOK);
             return std::filesystem::exists(data.File("Caf?.RUT")) ? std::string("written") : std::string("none");
         },
         U8(u8"出力ファイル"), "none"},
    };
    for (const TextField& f : fields) {
        SCOPED_TRACE(f.where);
        ui.ClearMessageBoxes();
        EXPECT_EQ(f.typeAndKeep(), f.expect);
        ExpectOneRefusalNaming(f.field);
    }
}

namespace {

// A list's paste (its button 1186) and the count of what it holds.
struct PasteCase {
    const char* where;
    UINT command;
    CWnd** window;
    std::function<int()> count;
    std::string clipboard;   // UTF-8, as another program puts it
    std::string refusal;     // the message begins with it
};

} // namespace

TEST_F(TypedTextFieldsTest, APasteWithCharactersTheProgramLacksStoresNothingAndNamesWhere)
{
    ASSERT_TRUE(Start());
    const PasteCase cases[] = {
        {"IP list", ID_IP_LIST, reinterpret_cast<CWnd**>(&g_IplistDlg), [] { return int(g_IpCount); },
         "BP\t0\t0\t0\n" + kTyped + "\t1\t100\t50\t200\nEP\t0\t300\t300\n", U8(u8"2 行目 1 列目")},
        {"station list", ID_STATION_LIST, reinterpret_cast<CWnd**>(&g_RsnlistDlg),
         [] { return int(g_RsnStationCount); }, "A\t0\t0\t0\n" + kTyped + "\t10\t10\t0\n",
         U8(u8"2 行目 1 列目")},
        {"main-point list", ID_MAIN_POINT_LIST, &g_MainPointList, [] { return int(g_MainPointCount); },
         "BP\t2\t2\nEP\t5\t3\n" + kTyped + "\t5\t5\n", U8(u8"3 行目 1 列目")},
        {"point list", ID_POINT_LIST, &g_RndListDlg, [] { return int(g_RndCount); },
         "1\t2\t3\tA\n4\t5\t6\t" + kTyped + "\n", U8(u8"2 行目 4 列目")},
        // Numbers only: the number read refuses the line, as before.
        {"plus-station list", ID_PLUS_STATIONS, reinterpret_cast<CWnd**>(&g_PlslistDlg),
         [] { return int(g_PlusStationCount); }, "10\n2" + kTyped + "\n", ""},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.where);
        Command(c.command);
        ASSERT_NE(*c.window, nullptr);
        const int before = c.count();
        ui.ClipboardSetUtf8(c.clipboard);
        ui.ClearMessageBoxes();
        DialogDriver(ui, (*c.window)->m_hWnd).Click(1186);
        EXPECT_EQ(c.count(), before);
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string text = ui.MessageBoxes().empty() ? "" : ui.MessageBoxes()[0].text;
        const bool named = text.find(U8(u8"使えない文字")) != std::string::npos;
        EXPECT_EQ(named, !c.refusal.empty()) << text;
        if (named) EXPECT_EQ(text.rfind(c.refusal, 0), 0u) << text;
        if (*c.window) (*c.window)->DestroyWindow();
        ui.Pump();
    }
}

TEST_F(TypedTextFieldsTest, DxfPanelNamesDropPastedTabsAndLineBreaks)
{
    ASSERT_TRUE(Start());
    std::strcpy(g_NewPointName, "PT");
    ToggleDxfInfo();
    ASSERT_NE(g_DxfInfoDlg, nullptr);
    DialogDriver d(ui, g_DxfInfoDlg->m_hWnd);
    TypeAndLeave(ui, d, 2480, "\tP1\r\n");
    EXPECT_EQ(d.Text(2480) + "/" + g_NewPointName, "P1/P1");
    TypeAndLeave(ui, d, 1418, "\tN\r\n2");
    EXPECT_EQ(d.Text(1418), "N2");
    // The new name keeps what the point file's 8 name columns hold, and shows it
    // at once: the save would otherwise cut it without a word.
    TypeAndLeave(ui, d, 1418, "NAME1234567890");
    EXPECT_EQ(d.Text(1418), "NAME1234");
    EXPECT_TRUE(ui.MessageBoxes().empty());
}
