// Enter on a push button of a dialog presses that button, an owner-drawn one
// included, and elsewhere stands for the default button: over every dialog
// template with a dialog of no class of its own, and the version box, whose
// owner-drawn button opens the program folder.

#include "platform/res/Resources.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "app/DocumentFiles.h"
#include "platform/kernel/TestSwitches.h"
#include "tests/support/TestSupport.h"
#include "ui/AboutDlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A dialog over any template that records the buttons clicked and ends only
// when the test ends it.
class CClickLog : public CDialog {
public:
    explicit CClickLog(UINT id) : CDialog(id) {}
    std::vector<int> clicked;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        (void)lParam;
        if (HIWORD(wParam) == BN_CLICKED) clicked.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// The id Enter must reach: the template's default push button, else IDOK.
int DefaultIdOf(const DialogTemplate& t)
{
    for (const DialogControl& c : t.controls)
        if (c.kind == CtlKind::DefPushButton) return c.id;
    return IDOK;
}

std::vector<int> PushButtons(const DialogTemplate& t)
{
    std::vector<int> ids;
    for (const DialogControl& c : t.controls)
        if ((c.kind == CtlKind::PushButton || c.kind == CtlKind::DefPushButton || c.kind == CtlKind::OwnerDrawButton) &&
            c.id > 0)
            ids.push_back(c.id);
    return ids;
}

class DialogEnterKeyTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTerravaResources(); }
    HeadlessUi ui;
};

} // namespace

TEST_F(DialogEnterKeyTest, EnterOnAButtonPressesItAndInAFieldTheDefaultButton)
{
    int dialogs = 0;
    for (int id = 1; id < 0x10000; ++id) {
        const DialogTemplate* found = FindDialogTemplate(id);
        if (!found || (found->style & WS_CHILD)) continue;
        const DialogTemplate& t = *found;
        const std::vector<int> buttons = PushButtons(t);
        if (buttons.empty()) continue;
        ++dialogs;
        CClickLog dialog(static_cast<UINT>(id));
        ui.OnModal(id, [&](DialogDriver& d) {
            for (int button : buttons) {
                SCOPED_TRACE("dialog " + std::to_string(id) + ", button " + std::to_string(button));
                HWND item = d.Item(button);
                ASSERT_NE(item, nullptr);
                if (!IsWindowVisible(item)) continue;
                EnableWindow(item, TRUE);
                SetFocus(item);
                dialog.clicked.clear();
                d.PressEnter();
                EXPECT_EQ(dialog.clicked, std::vector<int>{button});
            }
            for (const DialogControl& c : t.controls) {
                HWND edit = c.kind == CtlKind::Edit ? GetDlgItem(d.Handle(), c.id) : nullptr;
                if (!edit || !IsWindowVisible(edit) || !IsWindowEnabled(edit)) continue;
                SCOPED_TRACE("dialog " + std::to_string(id) + ", field " + std::to_string(c.id));
                SetFocus(edit);
                dialog.clicked.clear();
                d.PressEnter();
                EXPECT_EQ(dialog.clicked, std::vector<int>{DefaultIdOf(t)});
                break;
            }
            EndDialog(d.Handle(), IDCANCEL);
        });
        dialog.DoModal();
    }
    EXPECT_GT(dialogs, 100);
    EXPECT_TRUE(ui.Problems().empty()) << ui.Problems().front();
}

TEST_F(DialogEnterKeyTest, EnterOnTheVersionBoxsFolderButtonOpensTheFolder)
{
    TestTempDir folder;
    std::snprintf(g_ProgramFolder, MAX_PATH, "%s/", folder.Path().c_str());
    std::vector<std::string> launched;
    SetProcessLauncherForTesting([&](const LaunchRecord& launch) {
        launched.push_back(launch.verb);
        return true;
    });
    ui.OnModal(1983, [](DialogDriver& d) {
        SetFocus(d.Item(1052));
        d.PressEnter();
        EXPECT_FALSE(d.IsEnded());
        d.PressEscape();
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDCANCEL);
    SetProcessLauncherForTesting(nullptr);
    EXPECT_EQ(launched, std::vector<std::string>{"explore"});
}
