// The settings and frame dialogs drawn by the Qt peer offscreen, each with its
// Japanese texts on its widgets; a picture of each goes to the build folder's
// artifacts (settings-<template>.png) for a look.

#include "platform/afx/Afx.h"
#include "platform/qt/QtPeer.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "render/ColorTable.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "ui/ColorSet.h"
#include "ui/DataClear.h"
#include "ui/FileDialogs.h"
#include "ui/PreferenceDlg.h"
#include "ui/RTestDlg.h"
#include "ui/ScreenInfoDlg.h"
#include "ui/Set19.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shared fixture for the dialog tests. Each test opens a dialog, compares chosen control texts
// with ExpectText and then saves a PNG through Picture. Modal dialogs are driven by a handler
// registered on ui beforehand, modeless ones directly through their window handles.
class SettingsDialogPicturesTest : public ::testing::Test {
protected:
    SettingsDialogPicturesTest() : ui(true) {}
    void SetUp() override
    {
        // SetUp runs before every test, so both calls are repeated when several tests share one
        // process.
        RegisterTerravaResources();
        InitDisplayColors();
    }

    // The widget of control id (or of the window, id 0) shows text.
    void ExpectText(HWND window, int id, const std::string& utf8)
    {
        // Id 0 stands for the window itself, so a real control with id 0 can't be checked here.
        HWND h = id ? GetDlgItem(window, id) : window;
        PeerWidgetState state;
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        // The id is streamed to show which control failed.
        ASSERT_TRUE(PeerWidgetStateOf(h, &state)) << id;
        EXPECT_EQ(state.text, utf8) << id;
    }
    // The picture of a window; a dialog with text in it is no small file.
    void Picture(HWND window, const std::string& name)
    {
        const std::string png = std::string(TERRAVA_ARTIFACTS_DIR) + "/settings-" + name + ".png";
        // The grab must succeed before the size is read, or a PNG left by an earlier run could
        // satisfy the size check.
        ASSERT_TRUE(GrabWindowToPng(window, png.c_str())) << name;
        EXPECT_GT(ReadFileBytes(png).size(), 2000u) << name;
    }

    HeadlessUi ui;
};

} // namespace

TEST_F(SettingsDialogPicturesTest, ModalDialogs)
{
    // The handler has to be registered before DoModal, which doesn't return until the dialog ends;
    // the click at the handler's end is what closes it.
    ui.OnModal(CColorSet::IDD, [this](DialogDriver& d) {
        ExpectText(d.Handle(), 0, U8(u8"色設定"));
        ExpectText(d.Handle(), 1194, U8(u8"初期化"));
        Picture(d.Handle(), "1993");
        d.Click(1195);
    });
    CColorSet colors;
    EXPECT_EQ(colors.DoModal(), IDOK);

    ui.OnModal(CDataClear::IDD, [this](DialogDriver& d) {
        ExpectText(d.Handle(), 1139, U8(u8"路線データ (他路線を含む)"));
        ExpectText(d.Handle(), 1048, U8(u8"全てチェック"));
        Picture(d.Handle(), "2006");
        d.Click(1072);
    });
    CDataClear clear;
    clear.m_Options[CLEAR_POINTS] = DATA_PRESENT;
    // Closing through control 1072 is expected to give 0, which is neither IDOK (1) nor IDCANCEL
    // (2).
    EXPECT_EQ(clear.DoModal(), 0);

    ui.OnModal(CSet_19::IDD, [this](DialogDriver& d) {
        ExpectText(d.Handle(), 1323, U8(u8"139度50分0秒"));
        ExpectText(d.Handle(), 1636, U8(u8"世界測地系"));
        Picture(d.Handle(), "2102");
        d.Click(IDOK);
    });
    CSet_19 zone;
    // The zone and the 139度50分0秒 expected in the handler belong together: that is the central
    // meridian of zone 9 in Japan's plane rectangular system. Change one and the other must
    // follow.
    zone.m_Zone = 9;
    zone.m_Convert = 1;
    EXPECT_EQ(zone.DoModal(), IDOK);

    ui.OnModal(CRTestDlg::IDD, [this](DialogDriver& d) {
        ExpectText(d.Handle(), 0, U8(u8"特殊なリソースを集めてみた"));
        ExpectText(d.Handle(), 1057, U8(u8"CListBoxST：設定へGO"));
        Picture(d.Handle(), "175");
        d.Click(IDOK);
    });
    CRTestDlg showcase;
    EXPECT_EQ(showcase.DoModal(), IDOK);
}

TEST_F(SettingsDialogPicturesTest, PictureSavePanel)
{
    CBmpSetFileDialog dialog;
    dialog.m_NormalWidth = 800;
    dialog.m_NormalHeight = 600;
    dialog.m_MaxWidth = dialog.m_MaxHeight = 4000;
    // The handler looks for this value in the panel text 品質： 75.
    dialog.m_Quality = 75;
    dialog.SetFilter("BMP (*.BMP)|*.BMP|JPEG (*.JPG)|*.JPG||");
    // nFilterIndex counts from 1, so 2 selects the JPEG pair, the second in the filter string.
    dialog.m_ofn.nFilterIndex = 2;
    ui.NextFileDialogScript([this](FileDialogDriver& d) {
        const HWND panel = d.Request().panel;
        ExpectText(panel, 1566, U8(u8"最大"));
        ExpectText(panel, 1506, U8(u8"品質： 75"));
        Picture(panel, "1992");
        d.Cancel();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(SettingsDialogPicturesTest, PreferencesWindowAndItsPages)
{
    // The pointer isn't kept; the test gets the window back through PreferenceWindow() and ends it
    // with DestroyWindow.
    new CPreferenceDlg;
    CPreferenceDlg* window = PreferenceWindow();
    ASSERT_NE(window, nullptr);
    ExpectText(window->m_hWnd, 0, U8(u8"設定"));
    ExpectText(window->m_ParamPage.m_hWnd, 1085, U8(u8"路線横断表示"));
    ExpectText(window->m_ParamPage.m_hWnd, 1864, U8(u8"3D 表示"));
    Picture(window->m_hWnd, "2547-2544");
    // The page names in the dialog font fit their list, and the pages stand beside it.
    CRect list, page;
    window->m_PageList.GetClientRect(&list);
    EXPECT_GE(list.Width(), window->m_PageList.WidestRowWidth());
    // The rectangle is read again in screen coordinates, since client coordinates start at 0 and
    // couldn't be compared with the page's position.
    window->m_PageList.GetWindowRect(&list);
    window->m_ParamPage.GetWindowRect(&page);
    EXPECT_LE(list.right, page.left);
    // The page list is drawn by the program; a click on its widget chooses the row.
    const int rowHeight = window->m_PageList.GetItemHeight(0);
    // One and a half row heights down is the middle of row 1 if rows are equally high: with a
    // height of 20, y is 30, inside 20 to 39.
    ASSERT_TRUE(PeerSimulateMouseClick(window->m_PageList.m_hWnd, 20, rowHeight + rowHeight / 2, false));
    // Pump before reading the selection, so that messages queued by the click are handled first.
    ui.Pump();
    EXPECT_EQ(window->m_PageList.GetCurSel(), 1);
    EXPECT_TRUE(window->m_ColorPage.IsWindowVisible());
    ExpectText(window->m_ColorPage.m_hWnd, 1724, U8(u8"反転"));
    Picture(window->m_hWnd, "2547-2545");
    window->ShowPage(2);   // the unseen backup page, for the picture only
    ExpectText(window->m_BackupPage.m_hWnd, 1076, U8(u8"ランダム点保存確認メッセージを表示する"));
    Picture(window->m_BackupPage.m_hWnd, "2546");
    window->DestroyWindow();
    EXPECT_EQ(g_PreferenceDlg, nullptr);
}

TEST_F(SettingsDialogPicturesTest, DisplayInformationAndSample)
{
    // The test relies on the constructor to set g_ScreenInfoDlg, its only way to reach the dialog.
    new CScreenInfoDlg(nullptr);
    ASSERT_NE(g_ScreenInfoDlg, nullptr);
    ExpectText(g_ScreenInfoDlg->m_hWnd, 0, U8(u8"  表示情報"));
    ExpectText(g_ScreenInfoDlg->m_hWnd, 1795, U8(u8"中心X座標"));
    ExpectText(g_ScreenInfoDlg->m_hWnd, IDOK, U8(u8"適 用"));
    Picture(g_ScreenInfoDlg->m_hWnd, "2100");
    // Destroying the window must also reset the global to null, so nothing may use the dialog
    // through it afterwards.
    g_ScreenInfoDlg->DestroyWindow();
    EXPECT_EQ(g_ScreenInfoDlg, nullptr);

    new CSmpDialog(nullptr);
    ASSERT_NE(g_SmpDialog, nullptr);
    ExpectText(g_SmpDialog->m_hWnd, IDCANCEL, U8(u8"キャンセル"));
    Picture(g_SmpDialog->m_hWnd, "101");
    g_SmpDialog->DestroyWindow();
    EXPECT_EQ(g_SmpDialog, nullptr);
}
