// The surface export commands and the plotter drawing command in the running
// program: enabling rules, the proposed name, the file type choosing
// millimetres, the walls question, the completion text only for a written
// file, the empty LandXML entry. Headless; the demo site.

#include "tests/frame/ProgramFixture.h"

#include "alignment/IpPoints.h"
#include "contour/ContourState.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

// Drives the export commands through the main frame with a scripted user and judges each by what
// it leaves behind: file bytes, the status bar's first pane, the recorded message boxes, the open
// modes and tool windows. Answers to dialogs are queued before the command is sent, because the
// dialogs open and close while the command runs. Enabling is often tested by setting the program's
// global counts and flags directly instead of building the data. Those globals are shared with the
// running program, so several tests put them back to zero at the end.
class ExportCommandsTest : public ProgramTest {
protected:
    CmdUIState State(UINT id) { return ui.QueryCmdUI(app.m_pMainWnd, id); }
    // The pane holds CP932 text; it is turned into UTF-8 so that it can be compared with the U8
    // literals and with paths.
    std::string StatusText() { return Cp932ToUtf8(g_StatusBar->GetPaneText(0).GetString()); }
    void StartWithTin()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        for (UINT id : {ID_OBJ_EXPORT, ID_STL_EXPORT, ID_DIRECTX_EXPORT}) EXPECT_FALSE(State(id).enabled) << id;
        Command(ID_TIN_CALC);
        ASSERT_GT(g_TriLineCount, 0);
        for (UINT id : {ID_OBJ_EXPORT, ID_STL_EXPORT, ID_DIRECTX_EXPORT}) EXPECT_TRUE(State(id).enabled) << id;
        // Messages shown by the TIN calculation are dropped here, so a test sees only those of its
        // export.
        ui.ClearMessageBoxes();
    }
};

TEST_F(ExportCommandsTest, ObjProposesTheDataNameAndWritesMillimetresWithTheSecondType)
{
    StartWithTin();
    const std::string path = data.File("mm.obj");
    ui.NextFileDialogScript([&](FileDialogDriver& d) {
        EXPECT_EQ(d.Request().fileName, "site.obj");
        EXPECT_EQ(d.Request().initialDir, std::string(g_WorkFolder));
        EXPECT_EQ(Cp932ToUtf8(d.Request().title.c_str()), U8(u8"Alias Wavefront Object ファイルの保存"));
        ASSERT_EQ(d.Request().filters.size(), 2u);
        // Types count from 1, so with the two filters asserted above, 2 is the last one.
        d.SelectType(2);
        d.Accept(path);
    });
    Command(ID_OBJ_EXPORT);
    std::istringstream in(ReadFileBytes(path));
    std::string line;
    // The space in "v " keeps out other records that begin with v, such as vn. If no vertex is
    // found the line ends up empty and the comparison below fails.
    while (std::getline(in, line) && line.compare(0, 2, "v ") != 0) {}
    char expected[200];
    const stRndPoint& p = g_RndPoints[1];
    // Y is written before X, and metres become millimetres: X 12.5, Y 3.25, Z 1 gives "v 3250.0000
    // 12500.0000 1000.0000".
    std::snprintf(expected, sizeof(expected), "v %.4f %.4f %.4f", 1000 * p.Y, 1000 * p.X, 1000 * p.Z);
    // Only the length of the expected text is compared, so whatever follows the three coordinates
    // does not matter.
    EXPECT_EQ(line.substr(0, std::strlen(expected)), expected);
    EXPECT_EQ(StatusText(), path + U8(u8" に保存されました。"));
}

TEST_F(ExportCommandsTest, StlAsksForWallsAndOnlyAWrittenFileIsReported)
{
    StartWithTin();
    struct Case {
        const char* name;
        int answer;
    };
    uint32_t facets[2] = {};
    int k = 0;
    for (const Case c : {Case{"walls.stl", IDYES}, Case{"plain.stl", IDNO}}) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        const std::string path = data.File(c.name);
        ui.NextFileDialog({path});
        ui.AnswerMessageBoxes({c.answer});
        Command(ID_STL_EXPORT);
        // The question, then the notice of the floats: the demo site lies 31 km
        // from the plane's origin, where a float steps by about 2 mm.
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"土台面 (外周に沿う垂直面) を付けて出力しますか ?"));
        // At 31000 a float has steps of 1/512, about 0.00195; rounding is off by at most half a
        // step, 0.00098, which shows as 0.001.
        EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(u8"最大 0.001 m 丸められています")), std::string::npos)
            << ui.MessageBoxes()[1].text;
        const std::string bytes = ReadFileBytes(path);
        ASSERT_GE(bytes.size(), 84u);
        // A binary STL has an 80-byte header and then a 4-byte facet count, hence the minimum of
        // 84 bytes. The counts are stored in case order: with walls first, without them second.
        std::memcpy(&facets[k++], bytes.data() + 80, 4);
        EXPECT_EQ(StatusText(), path + U8(u8" に保存されました。"));
    }
    EXPECT_GT(facets[0], facets[1]);

    // Cancelled, or not written: no completion text.
    g_StatusBar->SetPaneText(0, "");
    ui.NextFileDialogCancel();
    Command(ID_DIRECTX_EXPORT);
    EXPECT_EQ(StatusText(), "");
    ui.ClearMessageBoxes();
    // The folder in this path is never created, so the file cannot be opened: one message appears
    // and the pane stays blank.
    ui.NextFileDialog({data.File("no/folder/x.x")});
    Command(ID_DIRECTX_EXPORT);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(StatusText(), "");
    ui.NextFileDialog({data.File("site.x")});
    Command(ID_DIRECTX_EXPORT);
    EXPECT_EQ(StatusText(), data.File("site.x") + U8(u8" に保存されました。"));
    // rfind with position 0 can match only at the very start, so this checks how the file begins.
    EXPECT_EQ(ReadFileBytes(data.File("site.x")).rfind("xof 0302txt 0064\r\n", 0), 0u);
}

TEST_F(ExportCommandsTest, LandXmlEntryIsGoneAndDoesNothing)
{
    ASSERT_TRUE(Start());
    CMenu* menu = app.m_pMainWnd->GetMenu();
    ASSERT_NE(menu, nullptr);
    // GetMenuState gives -1 for an item that is not in the menu.
    EXPECT_EQ(menu->GetMenuState(ID_LANDXML_EXPORT, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_FALSE(State(ID_LANDXML_EXPORT).enabled);
    // The counts alone enable the command. It has to be enabled here, otherwise its silence below
    // could come from being disabled.
    g_IpCount = 2;
    g_RsnStationCount = 1;
    EXPECT_TRUE(State(ID_LANDXML_EXPORT).enabled);
    Command(ID_LANDXML_EXPORT);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_TRUE(ui.FileDialogs().empty());
    g_IpCount = 0;
    g_RsnStationCount = 0;
}

TEST_F(ExportCommandsTest, TraceMasterCommandTogglesModeAndKeepsItsCheckWhileDisabled)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_ContourValid = 1;
    EXPECT_TRUE(State(ID_TRACE_MASTER_EXPORT).enabled);
    Command(ID_TRACE_MASTER_EXPORT);
    ASSERT_TRUE(g_MainView->m_Modes.HasMode(MODE_TRACE_MASTER));
    g_ContourValid = 0;   // the contours gone: disabled, still checked
    const CmdUIState s = State(ID_TRACE_MASTER_EXPORT);
    EXPECT_FALSE(s.enabled);
    // The check follows the running mode and the enabling follows the contour flag, so one can
    // change without the other.
    EXPECT_EQ(s.checked, 1);
    g_ContourValid = 1;
    Command(ID_TRACE_MASTER_EXPORT);
    EXPECT_FALSE(g_MainView->m_Modes.HasMode(MODE_TRACE_MASTER));
    EXPECT_TRUE(State(ID_TRACE_MASTER_EXPORT).enabled);
    EXPECT_EQ(State(ID_TRACE_MASTER_EXPORT).checked, 0);
    g_ContourValid = 0;
}

// SIMA and SUNMAP: enabled by their data; the first choice opens the window
// with its mode, a second ends both; closing the window ends the mode; another
// tool's start closes the window.
TEST_F(ExportCommandsTest, SimaAndSunmapWindowsComeAndGoWithTheirModes)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    struct Case {
        UINT id;
        int mode;
        // Points to the global and not to the window, since the window is created and destroyed
        // several times while the case runs.
        CWnd** window;
        // True where a valid TIN is enough by itself; the other command stays disabled until
        // contours are valid too.
        bool enabledByTin;
    };
    const Case cases[] = {
        {ID_SIMA_EXPORT, MODE_SIMA_OUT, &g_SimaOutDlg, true},
        {ID_SUNMAP_EXPORT, MODE_SUNMAP_OUT, &g_SunmapOutDlg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Both flags are cleared for each case because the previous one leaves them set.
        g_TriValid = 0;
        g_ContourValid = 0;
        EXPECT_FALSE(State(c.id).enabled);
        g_TriValid = -1;
        EXPECT_EQ(State(c.id).enabled, c.enabledByTin);
        g_ContourValid = 1;
        EXPECT_TRUE(State(c.id).enabled);
        // Round 0 ends the tool by repeating its command, round 1 by cancelling its window; both
        // must leave the same state, and round 1 also shows that the tool can be opened again.
        for (int round = 0; round < 2; ++round) {
            Command(c.id);
            ASSERT_TRUE(g_MainView->m_Modes.HasMode(c.mode));
            ASSERT_NE(*c.window, nullptr);
            EXPECT_TRUE((*c.window)->IsWindowVisible());
            EXPECT_EQ(State(c.id).checked, 1);
            if (round == 0)
                Command(c.id);
            else
                (*c.window)->SendMessage(WM_COMMAND, IDCANCEL);
            ui.Pump();
            EXPECT_FALSE(g_MainView->m_Modes.HasMode(c.mode));
            EXPECT_EQ(*c.window, nullptr);
            EXPECT_EQ(State(c.id).checked, 0);
        }
        // Another tool's start closes the window.
        Command(c.id);
        ASSERT_NE(*c.window, nullptr);
        Command(ID_TRACE_MASTER_EXPORT);
        ui.Pump();
        EXPECT_EQ(*c.window, nullptr);
        EXPECT_FALSE(g_MainView->m_Modes.HasMode(c.mode));
        // Ends the trace mode again, so the next case starts without it.
        Command(ID_TRACE_MASTER_EXPORT);
    }
    g_ContourValid = 0;
}

// 2481: enabled with points; opens the custom point text dialog, whose file
// count reaches the status bar.
TEST_F(ExportCommandsTest, PointTextCommandWritesTheLaidOutColumns)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(State(ID_RND_TEXT_EXPORT).enabled);
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ASSERT_TRUE(State(ID_RND_TEXT_EXPORT).enabled);
    const std::string path = data.File("points.xyz");
    ui.OnModal(166, [&](DialogDriver& d) {
        // The file answer is queued before OK is clicked, since that click brings up the file
        // dialog.
        ui.NextFileDialog({path});
        d.Click(IDOK);
    });
    Command(ID_RND_TEXT_EXPORT);
    const std::string text = ReadFileBytes(path);
    const auto lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
    // Without this check an empty file reported as 0 points would pass. Each point ends in one
    // newline, so three newlines must give "3点 出力".
    EXPECT_GT(lines, 0);
    EXPECT_EQ(StatusText(), std::to_string(lines) + U8(u8"点 出力"));
}

} // namespace
