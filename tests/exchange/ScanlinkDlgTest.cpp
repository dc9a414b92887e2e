// Scanner files through the import dialog, with the stand-in scanner plug-in:
// the dialog's test without it (and the readers' messages then).

#include "tests/exchange/ScanlinkFixture.h"

#include "exchange/ImportDlg.h"
#include "platform/testkit/HeadlessUi.h"

#include <string>

namespace {

class ScanlinkWindowTest : public ScanlinkArraysTest {
protected:
    void SetUp() override
    {
        ScanlinkArraysTest::SetUp();
        RegisterDialogTemplates();
    }
    HeadlessUi ui;
};

TEST_F(ScanlinkWindowTest, WithoutThePluginTheDialogNamesTheThreeFiles)
{
    ProgramFolder(false);
    g_ImportKindIndex = 0;
    ui.OnModal(117, [&](DialogDriver& d) {
        d.Select(2442, 7);   // リーグル
        EXPECT_EQ(g_ImportKind, IMPORT_KIND_RIEGL);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, "Cannot found \n\nScanlink.dll\nscanifc-mt.dll\nrdblib.dll\n");
        EXPECT_FALSE(d.IsEnabled(2125));
        d.Click(IDCANCEL);
    });
    CTorikomiDlg dialog;
    dialog.DoModal();

    // The readers say which library they missed.
    ui.ClearMessageBoxes();
    const std::string path = File("a.rdbx", "gen 1\n");
    EXPECT_EQ(ImportRdbxPoints(path.c_str(), ""), IMPORT_UNUSABLE);
    EXPECT_EQ(ImportRxpPoints(path.c_str(), ""), IMPORT_UNUSABLE);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "LoadLibrary is failed\nrdblib.dll");
    EXPECT_EQ(ui.MessageBoxes()[1].text, "LoadLibrary is failed\nscanifc-mt.dll");
    EXPECT_EQ(g_RndCount, 0);

    // With the plug-in the kind is usable and no file is tested.
    ProgramFolder(true);
    ui.ClearMessageBoxes();
    ui.OnModal(117, [&](DialogDriver& d) {
        EXPECT_TRUE(d.IsEnabled(2125));
        EXPECT_TRUE(ui.MessageBoxes().empty());
        d.Click(IDCANCEL);
    });
    CTorikomiDlg again;
    again.DoModal();
    EXPECT_NE(g_ScanlinkDll, nullptr);
}

} // namespace
