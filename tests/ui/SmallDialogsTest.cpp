// The decimal-places dialog and the centred message box, run headless with
// scripted clicks and answers.

#include "app/TerravaView.h"
#include "app/WindowHelpers.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "ui/SyosuSet.h"
#include "ui/AboutDlg.h"
#include "app/DocumentFiles.h"
#include "platform/kernel/TestSwitches.h"

#include <gtest/gtest.h>

namespace {

// Checks two modal dialogs and a message box helper from the outside, by the values they return
// and the state they leave. Each test hands HeadlessUi a script keyed by dialog id before it calls
// DoModal; the script then runs while the dialog is open and does the clicking. Message boxes are
// recorded by the same HeadlessUi object and read back afterwards. GoogleTest builds a new
// fixture, with its own ui object, for each test, but globals such as g_ProgramFolder stay as the
// last test set them.
class SmallDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTerravaResources(); }
    HeadlessUi ui;
};

} // namespace

TEST_F(SmallDialogsTest, DecimalPlacesDialogReturnsThePlacesOrZero)
{
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> script;
        // DoModal returns the number of places itself, so 1 and 2 here are real answers although
        // they equal IDOK and IDCANCEL. Only 0 means that nothing was chosen.
        INT_PTR result;
    };
    const Case cases[] = {
        {"start untouched gives 3", [](DialogDriver& d) { d.Click(1793); }, 3},
        {"two places", [](DialogDriver& d) { d.Click(1636); d.Click(1793); }, 2},
        {"one place by Enter", [](DialogDriver& d) { d.Click(1633); d.PressEnter(); }, 1},
        {"stop gives 0 whatever was chosen", [](DialogDriver& d) { d.Click(1633); d.Click(1072); }, 0},
        {"Escape cancels", [](DialogDriver& d) { d.PressEscape(); }, 0},
        {"the close box cancels", [](DialogDriver& d) { d.Close(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.OnModal(2110, c.script);
        CSyosuSet dlg;
        EXPECT_EQ(dlg.DoModal(), c.result);
    }
}

TEST_F(SmallDialogsTest, DecimalPlacesDialogKeepsFourToSixHiddenAndReadsTheFlag)
{
    ui.OnModal(2110, [](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"小数桁設定"));
        EXPECT_EQ(d.Check(1637), BST_CHECKED);
        for (int id : {1638, 1639, 1640}) {
            EXPECT_FALSE(d.IsVisible(id)) << id;
            EXPECT_FALSE(d.IsEnabled(id)) << id;
        }
        d.Click(1639);   // hidden: the user cannot reach it
        d.Click(1122);
        d.Click(1793);
    });
    CSyosuSet dlg;
    EXPECT_EQ(dlg.DoModal(), 3);
    EXPECT_EQ(dlg.m_HolesOnly, 1);
}

TEST_F(SmallDialogsTest, ShadowMessageUsesTheCallersCaptionOnlyForItsBox)
{
    // AfxMessageBox takes its caption from the application object, which is why one is built here
    // with a name to compare with.
    CWinApp app("Terrava");
    // A main view to centre on.
    auto* view = new CTerravaView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));

    // One answer is queued, for the first box; the second box finds none and comes back as IDOK.
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_EQ(ShowShadowMessage("確認", "三角網計算できなかった箇所があります。", MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox("後のメッセージ"), IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].caption, U8(u8"確認"));
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"三角網計算できなかった箇所があります。"));
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(ui.MessageBoxes()[1].caption, "Terrava");
    // The box was owned by the zero-size dialog placed at the view's centre.
    const RECT r = ui.MessageBoxes()[0].ownerRect;
    EXPECT_NE(ui.MessageBoxes()[0].owner, view->m_hWnd);
    // The view is 400 by 300 at (100, 100), so its centre is 100 + 400 / 2 = 300 and 100 + 300 / 2
    // = 250. Equal left and right, and equal top and bottom, show the zero size.
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 250);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 250);
    view->DestroyWindow();
}

TEST_F(SmallDialogsTest, AboutBoxShowsTheFixedTextsAndOpensTheProgramFolder)
{
    TestTempDir folder;
    std::snprintf(g_ProgramFolder, MAX_PATH, "%s/", folder.Path().c_str());
    struct Case {
        const char* name;
        bool opened;                  // the desktop's opener is there
        const char8_t* message;       // the start of the message shown; empty: none
    };
    const Case cases[] = {
        {"opened by the desktop", true, u8""},
        {"no opener installed", false, u8"プログラムの場所を開けませんでした。\nフォルダを開くプログラム（xdg-open）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The launcher lambda refers to this vector, so it is taken out again after DoModal,
        // before the vector goes out of scope.
        std::vector<LaunchRecord> launches;
        SetProcessLauncherForTesting([&](const LaunchRecord& r) {
            launches.push_back(r);
            return c.opened;
        });
        // ui outlives the loop pass, and the checks below count the boxes of this case alone.
        ui.ClearMessageBoxes();
        ui.OnModal(1983, [](DialogDriver& d) {
            EXPECT_EQ(d.Caption(), U8(u8"tests_ui  バージョン情報"));   // the executable's own name
            EXPECT_EQ(d.Text(1970), "Version : 5.18AA");
            EXPECT_EQ(d.Text(1286), "Date : 2019-2-12");
            // The program icon where the template puts it, the button's small icon inside the button.
            HWND icon = nullptr;
            for (HWND w = GetWindow(d.Handle(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                if ((GetWindowLongPtr(w, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) icon = w;
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(IconIdOf(reinterpret_cast<HICON>(SendMessage(icon, STM_GETICON, 0, 0))), 128u);
            RECT placed;
            GetWindowRect(icon, &placed);
            // A RECT is passed as two points, its corners, to turn screen into client coordinates.
            MapWindowPoints(nullptr, d.Handle(), reinterpret_cast<POINT*>(&placed), 2);
            // These are dialog units; MapDialogRect turns them into pixels for the dialog's font.
            // Only left and top are compared.
            RECT expected{10, 10, 30, 30};
            MapDialogRect(d.Handle(), &expected);
            EXPECT_EQ(placed.left, expected.left);
            EXPECT_EQ(placed.top, expected.top);
            const auto* button = dynamic_cast<CSXButton*>(CWnd::FromHandle(d.Item(1052)));
            ASSERT_NE(button, nullptr);
            RECT face;
            GetClientRect(d.Item(1052), &face);
            EXPECT_EQ(button->m_IconWidth, 16);
            EXPECT_EQ(button->m_IconHeight, 16);
            EXPECT_GE(button->m_IconPos.y, 0);
            EXPECT_LE(button->m_IconPos.y + button->m_IconHeight, face.bottom);
            d.Click(1052);
            d.Click(IDOK);
        });
        CAboutDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        SetProcessLauncherForTesting(nullptr);
        // One attempt in both cases: a refused launch leads to the message, not to another try.
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].verb, "explore");
        EXPECT_EQ(launches[0].argv, (std::vector<std::string>{"xdg-open", folder.Path() + "/"}));
        const std::u8string message = c.message;
        if (message.empty()) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
        } else {
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            // rfind limited to position 0 returns 0 only if the text begins with the message.
            EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(c.message), 0), 0u);
            EXPECT_NE(ui.MessageBoxes()[0].text.find(folder.Path()), std::string::npos);   // where to look instead
        }
    }
}
