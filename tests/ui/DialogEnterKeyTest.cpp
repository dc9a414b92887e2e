// Enter in a dialog stands for its default button wherever the focus rests, an
// owner-drawn button included: over every dialog that holds one, and the
// version box, whose owner-drawn button opens the program folder.

#include "platform/res/Resources.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "ui/AboutDlg.h"

#include <gtest/gtest.h>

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

std::vector<int> OwnerDrawnButtons(const DialogTemplate& t)
{
    std::vector<int> ids;
    for (const DialogControl& c : t.controls)
        if (c.kind == CtlKind::OwnerDrawButton && c.id > 0) ids.push_back(c.id);
    return ids;
}

class DialogEnterKeyTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTerravaResources(); }
    HeadlessUi ui;
};

} // namespace

TEST_F(DialogEnterKeyTest, EnterOnAnOwnerDrawnButtonClicksTheDefaultButton)
{
    int dialogs = 0;
    for (int id = 1; id < 0x10000; ++id) {
        const DialogTemplate* found = FindDialogTemplate(id);
        if (!found) continue;
        const DialogTemplate& t = *found;
        const std::vector<int> owned = OwnerDrawnButtons(t);
        if (owned.empty()) continue;
        ++dialogs;
        const int expected = DefaultIdOf(t);
        CClickLog dialog(static_cast<UINT>(id));
        ui.OnModal(id, [&](DialogDriver& d) {
            for (int button : owned) {
                SCOPED_TRACE("dialog " + std::to_string(id) + ", button " + std::to_string(button));
                HWND item = d.Item(button);
                ASSERT_NE(item, nullptr);
                EnableWindow(item, TRUE);
                if (HWND def = GetDlgItem(d.Handle(), expected)) EnableWindow(def, TRUE);
                SetFocus(item);
                dialog.clicked.clear();
                d.PressEnter();
                EXPECT_EQ(dialog.clicked, std::vector<int>{expected});
            }
            EndDialog(d.Handle(), IDCANCEL);
        });
        dialog.DoModal();
    }
    EXPECT_GT(dialogs, 10);
    EXPECT_TRUE(ui.Problems().empty()) << ui.Problems().front();
}

TEST_F(DialogEnterKeyTest, EnterClosesTheVersionBoxWithItsFolderButtonFocused)
{
    ui.OnModal(1983, [](DialogDriver& d) {
        SetFocus(d.Item(1052));
        d.PressEnter();
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}
