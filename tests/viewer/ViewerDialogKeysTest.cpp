// The viewer's own dialog templates against the keys and the close box, as
// the main program's are in tests/frame/DialogKeysTest.cpp: Escape, the close
// box and the cancel button leave each; Enter on each push button presses
// it; Enter in the first field does what the dialog does with it. Headless,
// the viewer on the demo site.

#include "tests/support/DialogKeys.h"
#include "tests/viewer/ViewerProgramFixture.h"

#include "app/ProgramKind.h"
#include "tools/WaterSimDlg.h"
#include "viewer/ViewerDialogs.h"
#include "viewer/ViewerImport.h"

#include <functional>

namespace {

using namespace dialog_keys;

struct ViewerDialogCase {
    int id;
    bool modal;
    std::function<void()> open;
    FieldEnter field = FieldEnter::Presses;
};

template <class T>
std::function<void()> Modal()
{
    return [] {
        T dialog;
        dialog.DoModal();
    };
}

class ViewerDialogKeysTest : public ViewerProgramTest {
protected:
    void SetUp() override
    {
        ViewerProgramTest::SetUp();
        g_ViewerProgram = true;   // the viewer's own forms (main_vistola sets it)
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        ui.ExpectProblems();
    }
    void TearDown() override
    {
        g_ViewerProgram = false;
        ViewerProgramTest::TearDown();
    }
    void OnOpened(const ViewerDialogCase& c, const std::function<void(DialogDriver&)>& check)
    {
        CheckOpened(ui, c.id, c.modal, c.open, nullptr, check);
        if (HWND h = ShownDialog(c.id)) DestroyWindow(h);
        ui.Pump();
    }
    std::vector<ViewerDialogCase> Cases()
    {
        return {
            {157, true, Modal<CCoordInputParamDlg>()},
            {174, true, Modal<CTwoPointSectionDlg>()},
            {217, true, Modal<CRieglPosDlg>()},
            {219, true, Modal<CViewerAboutDlg>()},
            {285, false, [this] { Command(33063); }, FieldEnter::NextField},
        };
    }
};

} // namespace

TEST_F(ViewerDialogKeysTest, EscapeTheCloseBoxAndCancelLeaveEachDialog)
{
    for (const ViewerDialogCase& c : Cases()) {
        SCOPED_TRACE("dialog " + std::to_string(c.id));
        OnOpened(c, [&](DialogDriver& d) { CheckEscapeCloses(ui, d); });
        OnOpened(c, [&](DialogDriver& d) { CheckCloseBoxCloses(d); });
        OnOpened(c, [&](DialogDriver& d) { CheckCancelCloses(d); });
    }
}

TEST_F(ViewerDialogKeysTest, EnterPressesEachButtonAndInAFieldDoesWhatTheDialogSays)
{
    for (const ViewerDialogCase& c : Cases()) {
        SCOPED_TRACE("dialog " + std::to_string(c.id));
        OnOpened(c, [&](DialogDriver& d) { CheckEnterPressesEachButton(ui, d); });
        OnOpened(c, [&](DialogDriver& d) { CheckEnterInAField(ui, d, c.field, DefaultButton(c.id)); });
    }
}
