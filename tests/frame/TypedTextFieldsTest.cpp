// Names typed with a character CP932 lacks (é reaches the program as '?') in
// the alignment's windows and the tracing window: each field refuses the text
// naming itself, and the name it had stays.

#include "tests/frame/ProgramFixture.h"

#include "alignment/IpClicks.h"
#include "alignment/IpSetDlg.h"
#include "alignment/RouteWindows.h"
#include "alignment/StationEdits.h"
#include "background/BackImage.h"
#include "background/RasVecDlg.h"
#include "modes/ToolWindows.h"
#include "platform/user/UiHost.h"
#include "tests/frame/TurnAlignment.h"
#include "ui/PointInputSettings.h"

#include <cstring>
#include <functional>

namespace {

constexpr int IDC_LIST = 1579;
const std::string kTyped = U8(u8"Caf\u00e9");

class TypedNameFieldsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        g_IpCount = g_RsnStationCount = 0;
    }
    void TearDown() override
    {
        for (CWnd* w : {static_cast<CWnd*>(g_RsnlistDlg), static_cast<CWnd*>(g_IplistDlg),
                        static_cast<CWnd*>(g_RasVecDlg)})
            if (w) w->DestroyWindow();
        ui.Pump();
        g_IpCount = g_RsnStationCount = 0;
        ProgramTest::TearDown();
    }
    void MakeStations(int n)
    {
        g_RsnStationCount = 0;
        ASSERT_TRUE(ReserveRouteStations(n));
        for (int k = 1; k <= n; ++k) {
            stRsnStation& s = g_RsnStations[++g_RsnStationCount];
            std::memset(&s, 0, sizeof s);
            s.chainage = s.x = 10.0 * k;
            std::snprintf(s.name, sizeof s.name, "S%d", k);
        }
    }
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
};

struct NameField {
    const char* where;
    std::function<void()> type;         // types kTyped into the field and leaves it
    std::string field;                  // the refusal begins with it
    std::function<std::string()> kept;  // the name stored (or shown) after
    const char* expect;
};

} // namespace

TEST_F(TypedNameFieldsTest, ANameWithACharacterTheProgramLacksIsRefusedNamingTheField)
{
    ASSERT_TRUE(Start());
    SetTestIps({{"BP", 0, 0, 0, 0}, {"IP", 1, 300, 0, 100}, {"EP", 0, 300, 300, 0}});
    MakeStations(6);
    const NameField fields[] = {
        {"station list name cell",
         [&] {
             Command(ID_STATION_LIST);
             ASSERT_NE(g_RsnlistDlg, nullptr);
             DialogDriver d(ui, g_RsnlistDlg->m_hWnd);
             TypeIntoCell(d, g_RsnlistDlg->m_List, 1, 1);
             EXPECT_EQ(d.ListText(IDC_LIST, 1, 1), "S2");
             g_RsnlistDlg->DestroyWindow();
             ui.Pump();
         },
         U8(u8"点名"), [] { return std::string(g_RsnStations[2].name); }, "S2"},
        {"IP list name cell",
         [&] {
             Command(ID_IP_LIST);
             ASSERT_NE(g_IplistDlg, nullptr);
             DialogDriver d(ui, g_IplistDlg->m_hWnd);
             TypeIntoCell(d, g_IplistDlg->m_List, 1, 1);
             EXPECT_EQ(d.ListText(IDC_LIST, 1, 1), "IP");
             g_IplistDlg->DestroyWindow();
             ui.Pump();
         },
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
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
        if (ui.MessageBoxes().empty()) continue;
        const std::string& text = ui.MessageBoxes()[0].text;
        EXPECT_EQ(text.rfind(f.field, 0), 0u) << text;
        EXPECT_NE(text.find(U8(u8"使えない文字")), std::string::npos) << text;
    }
}
