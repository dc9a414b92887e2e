// The longitudinal profile and cross-section windows while the data they show
// change under them: a new document keeps the sections and the windows, which
// still paint, step and take clicks; opening another site, reading another
// alignment set, clearing the alignment and a new section calculation replace
// the sections and close both windows (left open, the profile kept fitting to
// the ground range of the sections before, and the empty cross-section window
// took the plan view's clicks). Shifted sections computed and not saved are
// asked about before they go.
// Headless, scripted dialogs, private program and data folders.

#include "tests/frame/ProgramFixture.h"
#include "tests/frame/TurnAlignment.h"

#include "platform/fs/FsTestSwitches.h"
#include "platform/user/UiHost.h"
#include "sections/CrossSectionWindow.h"
#include "app/TerravaDoc.h"
#include "frame/MainFrm.h"
#include "modes/ToolWindows.h"
#include "sections/ProfileWindow.h"
#include "sections/QuickSections.h"
#include "sections/SectionShift.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "ui/DataClear.h"

#include <filesystem>
#include <functional>

namespace {

constexpr int CLEAR_BOX_ROUTE = 1139, CLEAR_RUN = 1467, PROFILE_EDIT_BUTTON = 1096, SHIFT_CALC = 1069;

class SectionWindowsLifetimeTest : public ProgramTest {
protected:
    void TearDown() override
    {
        CloseSectionWindows();
        ProgramTest::TearDown();
    }
    // The turn alignment with sections on its first three stations, a point
    // either side, centre heights base + 1..3.
    void MakeAlignmentAndSections(double base)
    {
        MakeTurnAlignment();
        FreeOdnBlocks();
        g_OdnCapacity = 16;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
        COdnBlockLock lock(g_OdnBlockMem);
        ASSERT_NE(lock.Block(), nullptr);
        for (int32_t i = 1; i <= 3; ++i) {
            stOdnStation* s = GetOdnRecord(lock.Block(), i);
            ASSERT_NE(s, nullptr);
            s->number = i;
            std::snprintf(s->name, sizeof(s->name), "%s", g_RsnStations[i].name);
            s->chainage = g_RsnStations[i].chainage;
            s->groundHeight = base + i;
            s->leftCount = s->rightCount = 1;
            s->rightUnitY = 1.0;
            s->leftUnitY = -1.0;
            OdnRow(s, 1)->leftOffset = -5.0;
            OdnRow(s, 1)->leftHeight = base;
            OdnRow(s, 1)->rightOffset = 5.0;
            OdnRow(s, 1)->rightHeight = base + 2.0;
        }
        g_OdnCount = g_OdnShownCount = 3;
        g_SectionsComputed = 1;
        MarkUnmodified(DATA_PARTS_ALL);   // as read from their files
    }
    void OpenBothWindows()
    {
        Command(ID_PROFILE_WINDOW);
        Command(ID_CROSS_SECTION_WINDOW);
        ASSERT_NE(g_ProfileDlg, nullptr);
        ASSERT_NE(OudanWindow(), nullptr);
    }
    // Paints both windows, steps the cross section, and clicks each in its
    // editing mode (the profile's click on station 2 opens the station edit,
    // cancelled). True when the station edit opened.
    bool Poke()
    {
        bool edited = false;
        if (CVorikDlg* p = g_ProfileDlg) {
            p->RepaintNow();
            p->CheckDlgButton(PROFILE_EDIT_BUTTON, BST_CHECKED);
            p->SendMessage(WM_COMMAND, MAKEWPARAM(PROFILE_EDIT_BUTTON, BN_CLICKED), 0);
            ui.OnModal(CVorikEDIT::IDD, [&](DialogDriver& d) {
                edited = true;
                d.Click(IDCANCEL);
            });
            const POINT at = p->View().ToScreen(g_RsnStations[2].chainage, g_RsnStations[2].profileHeight);
            UserInputMouse(p->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
            UserInputMouse(p->m_hWnd, WM_LBUTTONUP, 0, at.x, at.y);
            ui.Pump();
        }
        if (COudanDlg* w = OudanWindow()) {
            w->RepaintNow();
            w->StepSection(-1);
            w->RepaintNow();
            const RECT r = w->View().rect;
            UserInputMouse(w->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            UserInputMouse(w->m_hWnd, WM_LBUTTONUP, 0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            ui.Pump();
        }
        return edited;
    }
};

} // namespace

TEST_F(SectionWindowsLifetimeTest, ANewDocumentKeepsTheSectionsAndTheWindowsThatShowThem)
{
    const std::string points = CopyDemo();
    ASSERT_TRUE(Start({points.c_str()}));
    MakeAlignmentAndSections(10.0);
    OpenBothWindows();
    EXPECT_TRUE(Poke());

    Command(ID_FILE_NEW);
    EXPECT_EQ(g_SectionsComputed, 1);
    EXPECT_EQ(g_OdnCount, 3);
    ASSERT_NE(g_ProfileDlg, nullptr);
    ASSERT_NE(OudanWindow(), nullptr);
    EXPECT_TRUE(Poke());
    EXPECT_DOUBLE_EQ(g_RsnStations[2].profileHeight, 12.0);
    EXPECT_GE(g_OdnCurrent, 1);
    EXPECT_LE(g_OdnCurrent, 3);
}

TEST_F(SectionWindowsLifetimeTest, ReplacedSectionsCloseTheWindowsThatShowedThem)
{
    const std::string points = CopyDemo();
    const std::string other = CopyDemo("other");
    const struct {
        const char* what;
        std::function<void()> replace;
    } cases[] = {
        {"another site opened",
         [&] { ASSERT_NE(app.OpenDocumentFile(other.c_str()), nullptr); }},
        {"another alignment set read",
         [&] {
             ui.NextFileDialog({data.File("road.ALG")});
             Command(ID_ROUTE_READ);
             EXPECT_EQ(g_SectionsComputed, 1);
             EXPECT_EQ(g_OdnCount, 3);
         }},
        {"the alignment cleared",
         [&] {
             ui.OnModal(CDataClear::IDD, [](DialogDriver& d) {
                 d.Click(CLEAR_BOX_ROUTE);
                 d.Click(CLEAR_RUN);
             });
             Command(ID_FILE_CLEAR_DATA);
             EXPECT_EQ(g_RsnStationCount, 0);
         }},
        {"the sections calculated again",
         [&] {
             g_TriLineCount = 3;   // no usable TIN: from the random points
             ui.OnModal(2080, [](DialogDriver& d) { d.Click(IDOK); });
             ui.AnswerMessageBoxes({IDNO});
             Command(ID_JODN_CALC);
             EXPECT_NE(g_SectionsComputed, 0);
         }},
    };
    ASSERT_TRUE(Start({points.c_str()}));
    // The alignment set read in one case: the same road with other heights.
    MakeAlignmentAndSections(10.0);
    ui.NextFileDialog({data.File("road.ALG")});
    Command(ID_FILE_SAVE_ALG);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(app.OpenDocumentFile(points.c_str()), nullptr);
        ui.Pump();
        MakeAlignmentAndSections(500.0);
        OpenBothWindows();
        ShowQuickSectionsBrowser();
        ASSERT_NE(g_QuickOdnDlg, nullptr);
        Poke();
        c.replace();
        ui.Pump();
        EXPECT_EQ(g_ProfileDlg, nullptr);
        EXPECT_EQ(OudanWindow(), nullptr);
        EXPECT_EQ(g_QuickOdnDlg, nullptr);
        // The commands open the windows again on the sections there are now.
        if (g_SectionsComputed && g_RsnStationCount >= 2) {
            OpenBothWindows();
            Poke();
            CloseSectionWindows();
        }
    }
}

// Shifted sections computed in the shift window and not saved are asked about
// before the program ends or another data set replaces the sections they were
// made from, with the window open or closed (the block keeps them): Cancel
// keeps them, and so does a save chosen and not made (said); a save made lets
// the program end with the section pair written.
TEST_F(SectionWindowsLifetimeTest, ShiftedSectionsNotSavedAreAskedAboutBeforeTheyGo)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string other = CopyDemo("other");
    const HWND frame = app.m_pMainWnd->m_hWnd;
    MakeAlignmentAndSections(10.0);
    Command(ID_SECTION_SHIFT);
    ASSERT_NE(g_OdnSftDlg, nullptr);
    DialogDriver(ui, g_OdnSftDlg->m_hWnd).Click(SHIFT_CALC);
    ASSERT_EQ(g_OdnSftCount, 3);
    const std::string question = U8(u8"横断シフトデータを保存しますか？");
    const std::string pair = data.File("shift.ODN");

    struct GoCase { const char* name; bool windowOpen; int answer; bool diskFull; std::function<void()> go; };
    const GoCase cases[] = {
        {"the end cancelled, the window open", true, IDCANCEL, false, [&] { Command(ID_APP_EXIT); }},
        {"the end with a save not made, the window closed", false, IDYES, true, [&] { Command(ID_APP_EXIT); }},
        {"another data set cancelled", false, IDCANCEL, false,
         [&] { EXPECT_EQ(app.OpenDocumentFile(other.c_str()), nullptr); }},
    };
    for (const GoCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.windowOpen && g_OdnSftDlg) Command(ID_SECTION_SHIFT);
        ASSERT_EQ(g_OdnSftDlg != nullptr, c.windowOpen);
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({c.answer});
        if (c.answer == IDYES) ui.NextFileDialog({pair});
        SimulateDiskFull(c.diskFull);
        c.go();
        SimulateDiskFull(false);
        ASSERT_TRUE(IsWindow(frame));
        EXPECT_STREQ(g_DataName, "site");
        EXPECT_EQ(g_OdnSftCount, 3);
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_EQ(ui.MessageBoxes()[0].text, question);
        EXPECT_EQ(ui.MessageBoxes().size(), c.diskFull ? 2u : 1u);
    }

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({pair});
    Command(ID_APP_EXIT);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{question});
    EXPECT_TRUE(std::filesystem::exists(data.File("shift.ODN")));
    EXPECT_TRUE(std::filesystem::exists(data.File("shift.JDN")));
}
