// The alignment dialogs show stored values rounded (coordinates to five
// decimals, curve values to three). Ending them with a field left as shown
// keeps the stored value exactly; a value typed with more decimals than the
// field shows is kept as typed. Headless, no frame.

#include "alignment/IpClicks.h"
#include "alignment/IpPoints.h"
#include "alignment/IpSetDlg.h"
#include "alignment/RouteWindows.h"
#include "app/EditState.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/user/UiHost.h"
#include "resources/ProgramResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr int IDC_IP_X = 1493, IDC_IP_NAME = 1487, IDC_IP_RADIUS = 1491, IDC_IP_A1 = 1489, IDC_IP_REGISTER = 2164;

// Each value has more decimals than its field shows, so a value read back from the shown text
// would differ. The a2 of 0.0004 would even turn into 0 at three decimals.
stIpPoint FineIp()
{
    stIpPoint p{};
    std::strncpy(p.name, "IP1", IP_NAME_BYTES - 1);
    p.number = 1;
    p.x = 1234.5678912;
    p.y = -567.1234567;
    p.radius = 123.45678;
    p.a1 = 45.6789012;
    p.a2 = 0.0004;
    return p;
}

} // namespace

TEST(ShownValuesTest, IpEntryKeepsTheValuesNotTypedInAndTheDecimalsTyped)
{
    HeadlessUi ui;
    RegisterTerravaResources();
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> typing;
        stIpPoint expected;
    };
    stIpPoint renamed = FineIp();
    std::strncpy(renamed.name, "IP9", IP_NAME_BYTES - 1);
    stIpPoint typedRadius = FineIp();
    typedRadius.radius = 250.123456;
    const Case cases[] = {
        {"nothing typed", [](DialogDriver&) {}, FineIp()},
        {"the name typed, each value field passed through",
         [](DialogDriver& d) {
             // Besides typing a name, this writes the shown text back into three fields. The
             // radius field then holds 123.457 as entered text, yet the stored 123.45678 has to
             // survive.
             d.SetText(IDC_IP_NAME, "IP9");
             for (int id : {IDC_IP_X, IDC_IP_RADIUS, IDC_IP_A1}) d.SetText(id, d.Text(id));
         },
         renamed},
        {"a radius typed with six decimals", [](DialogDriver& d) { d.SetText(IDC_IP_RADIUS, "250.123456"); },
         typedRadius},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same single selected IP, with g_EditIp as the copy being
        // edited; otherwise the result of the case before would carry over.
        g_IpCount = 1;
        g_IpPoints[1] = FineIp();
        g_IpListSel = 1;
        g_EditIp = g_IpPoints[1];
        g_EditOp = 0;
        // Registered before DoModal, which does not return until the dialog ends; the click on the
        // register button inside the handler ends it.
        ui.OnModal(CIpSet::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.Text(IDC_IP_RADIUS), "   123.457");
            c.typing(d);
            d.Click(IDC_IP_REGISTER);
        });
        CIpSet dlg;
        EXPECT_EQ(dlg.DoModal(), 0);
        const stIpPoint& p = g_IpPoints[1];
        EXPECT_STREQ(p.name, c.expected.name);
        // EXPECT_EQ on doubles asks for the identical value, so a round trip through rounded text
        // fails even where the difference is tiny.
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.radius, c.expected.radius);
        EXPECT_EQ(p.a1, c.expected.a1);
        EXPECT_EQ(p.a2, c.expected.a2);
    }
}

TEST(ShownValuesTest, IpListCellsEnteredThroughKeepTheirValuesAndTypedDecimalsStay)
{
    HeadlessUi ui;
    RegisterTerravaResources();
    constexpr int IDC_LIST = 1579, COLUMNS = 7;
    struct Case {
        const char* name;
        const char* typedRadius;   // typed into the radius cell first; null: none
        double radius;             // expected afterwards
    };
    const Case cases[] = {
        {"Enter through every cell of the row", nullptr, 123.45678},
        {"a radius typed with six decimals, then the row entered through again", "250.123456", 250.123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_IpCount = 1;
        g_IpPoints[1] = FineIp();
        // The pointer is not kept; the window is reached through g_IplistDlg, which is checked
        // before it is used.
        new CIplist(nullptr);
        ui.Pump();
        ASSERT_NE(g_IplistDlg, nullptr);
        DialogDriver d(ui, g_IplistDlg->m_hWnd);
        CWnd* list = g_IplistDlg->GetDlgItem(IDC_LIST);
        // Looks the cell editor up at the moment of use, as the first child window of the list.
        auto editor = [&] { return GetWindow(list->m_hWnd, GW_CHILD); };
        if (c.typedRadius) {
            d.ClickListCell(IDC_LIST, 0, 5);
            UserInputEditText(editor(), c.typedRadius);
            d.PressEnter();
        }
        // Starts in column 1 and presses Enter once per column, so the editor passes over the
        // whole row. After a typed radius this second pass sees 250.123456 as a stored value and
        // must not cut it to the shown decimals.
        d.ClickListCell(IDC_LIST, 0, 1);
        for (int k = 1; k <= COLUMNS; ++k) d.PressEnter();
        const stIpPoint& p = g_IpPoints[1];
        EXPECT_EQ(p.x, 1234.5678912);
        EXPECT_EQ(p.y, -567.1234567);
        EXPECT_EQ(p.radius, c.radius);
        EXPECT_EQ(p.a1, 45.6789012);
        EXPECT_EQ(p.a2, 0.0004);
        // Closes the window before the next case, which opens its own list on a fresh IP.
        g_IplistDlg->DestroyWindow();
        ui.Pump();
    }
}
