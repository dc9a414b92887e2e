// The viewer program as a user starts it, headless: its window (centred, normal
// size, menu 157 with the viewer's ids running the main commands; centred too
// while a file that cannot be opened is named), the version
// box 219, the help command without a help file, and a partner request posted
// to the frame.

#include "tests/viewer/ViewerProgramFixture.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "platform/kernel/Module.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "platform/fs/FileMapping.h"
#include "platform/gdi/TextLog.h"
#include "platform/text/Cp932.h"
#include "platform/kernel/KernelObject.h"
#include "viewer/PartnerHandOff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ViewerShellTest : public ViewerProgramTest {
protected:
    // The texts of a menu's items, depth-first, pop-ups by their titles.
    static void MenuIds(HMENU menu, std::vector<UINT>* ids)
    {
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            if (HMENU sub = GetSubMenu(menu, i)) {
                MenuIds(sub, ids);
            } else if (UINT id = GetMenuItemID(menu, i); id != 0 && id != static_cast<UINT>(-1)) {
                ids->push_back(id);
            }
        }
    }
};

TEST_F(ViewerShellTest, CentredNormalWindowWithViewerMenu)
{
    ASSERT_TRUE(Start());
    CWnd* frame = app.m_pMainWnd;
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(IsZoomed(frame->m_hWnd));
    RECT r;
    frame->GetWindowRect(&r);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_LE(std::abs((r.left + r.right) / 2 - sw / 2), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) / 2 - sh / 2), 1);

    std::vector<UINT> ids;
    MenuIds(GetMenu(frame->m_hWnd), &ids);
    EXPECT_EQ(ids.front(), 57601u);
    for (UINT id : {33087u, 2394u, 32885u, 33004u, 33063u, 32855u, 57667u}) {
        SCOPED_TRACE(id);
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end());
    }
    // A viewer id answers as its main command does; one without a main command is off.
    const CmdUIState whole = ui.QueryCmdUI(frame, 32800), main = ui.QueryCmdUI(frame, 2423);
    EXPECT_TRUE(whole.handled);
    EXPECT_EQ(whole.enabled, main.enabled);
    EXPECT_EQ(ui.QueryCmdUI(frame, 32771).checked, ui.QueryCmdUI(frame, 2299).checked);
    EXPECT_FALSE(ui.QueryCmdUI(frame, 32789).enabled);
}

// A file that cannot be opened is named while the window stands centred on the
// screen (not at the corner it was made in), and the start-up ends.
// The status panes show their texts whole in the viewer's window: ten million
// points, and a position of five digits before the point.
TEST_F(ViewerShellTest, StatusPanesShowTheirTextsWhole)
{
    ASSERT_TRUE(Start());
    auto* frame = static_cast<CMainFrame*>(app.m_pMainWnd);
    CStatusBar& bar = frame->m_wndStatusBar;
    const int32_t points = g_RndCount;
    g_RndCount = 10000000;   // only the pane reads it
    g_CursorWorldValid = -1;
    g_CursorWorldX = -38433.123;
    g_CursorWorldY = -123456.789;
    bar.OnUpdateCmdUI(frame, TRUE);
    g_RndCount = points;
    ScopedTextLog drawn;
    bar.Invalidate();
    bar.UpdateWindow();
    int panes = 0;
    for (const TextLogEntry& e : TextLogEntries()) {
        if (e.text.empty() || e.text == " ") continue;
        SCOPED_TRACE(Cp932ToUtf8(e.text));
        EXPECT_EQ(Cp932ToUtf8(e.visible), Cp932ToUtf8(e.text)) << "cut";
        ++panes;
    }
    EXPECT_GE(panes, 3) << "the point count and the position";
    EXPECT_NE(Cp932ToUtf8(std::string(bar.GetPaneText(7))).find(U8(u8"10,000,000 点")), std::string::npos);
    g_CursorWorldValid = 0;
}

TEST_F(ViewerShellTest, MissingFileIsNamedOverACentredWindow)
{
    const std::string missing = data.File("missing.RND");
    bool centred = false;
    ui.OnMessageBox([&](const MessageBoxRecord& box) {
        const RECT& r = box.ownerRect;
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        centred = box.owner && std::abs((r.left + r.right) / 2 - sw / 2) <= 1 && std::abs((r.top + r.bottom) / 2 - sh / 2) <= 1;
    });
    EXPECT_FALSE(Start({missing.c_str()}));
    ui.OnMessageBox({});
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("missing.RND"), std::string::npos);
    EXPECT_TRUE(centred);
}

TEST_F(ViewerShellTest, AboutBoxAndMissingHelp)
{
    ASSERT_TRUE(Start());
    std::string name, version, empty12, empty13, date;
    ui.OnModal(219, [&](DialogDriver& d) {
        name = d.Text(1210);
        version = d.Text(1211);
        empty12 = d.Text(1212);
        empty13 = d.Text(1213);
        date = d.Text(1214);
        d.Click(IDOK);
    });
    app.OnCmdMsg(ID_APP_ABOUT_BOX, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(name, "Soft name : CORVENTIS");
    EXPECT_EQ(version.rfind("Version : ", 0), 0u);
    EXPECT_EQ(empty12 + empty13, "");
    EXPECT_EQ(date, "Date : 2026-12-14");

    app.OnCmdMsg(57667, CN_COMMAND, nullptr, nullptr);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("VISTOLA.hlp  is not exist."), std::string::npos);
}

TEST_F(ViewerShellTest, PartnerRequestPostedToTheFrame)
{
    ASSERT_TRUE(Start());
    const std::string demo = programFolder.File("site.RND");
    ASSERT_TRUE(WriteFileBytes(demo, ReadFileBytes(SampleFilePath("demo_site.RND"))));
    HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, PARTNER_BLOCK_BYTES,
                                 PARTNER_MAPPING_NAME);
    auto* block = static_cast<uint8_t*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(block, nullptr);
    const int32_t version = PARTNER_BLOCK_VERSION;
    std::memcpy(block + PB_VERSION, &version, sizeof version);
    const std::string base = workFolder.File("result");
    std::snprintf(reinterpret_cast<char*>(block + PB_BASE), PARTNER_PATH_FIELD, "%s", base.c_str());
    LoadTestPoints({{1, 1, 1, "a"}});
    g_RndValid = -1;
    app.m_pMainWnd->PostMessage(WM_PARTNER_HANDOFF, 0, 4);
    ui.Pump();
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + PB_MESSAGE)), "正常終了");
    const CString title = g_MainDoc->GetTitle();
    EXPECT_EQ(title.Right(6), CString("未設定"));
    UnmapViewOfFile(block);
    CloseHandle(h);
}

} // namespace

TEST_F(ViewerShellTest, DataImportOpensTheViewerFormOfTheImportDialog)
{
    ASSERT_TRUE(Start());
    std::string caption;
    int kinds = 0;
    ui.OnModal(117, [&](DialogDriver& d) {
        caption = d.Caption();
        kinds = static_cast<int>(SendMessage(d.Item(2442), CB_GETCOUNT, 0, 0));
        d.Click(IDCANCEL);
    });
    app.m_pMainWnd->SendMessage(WM_COMMAND, 2394, 0);
    EXPECT_EQ(caption, U8(u8"データ取り込み"));
    EXPECT_EQ(kinds, 9 + 3);   // the main kinds, then ＤＸＦ, RIEGL (3dd), SkyMaster
}
