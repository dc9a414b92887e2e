// Starting sibling programs from the program folder: the path rule, the
// existence test of the tools menu, the argument as one word, the working
// folder and the failure message. Nothing is really started.

#include "tests/frame/ProgramFixture.h"

#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "contour/ContourState.h"
#include "frame/BirdsEye.h"
#include "frame/SiblingPrograms.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/text/Cp932.h"
#include "sections/OdnSelectDlg.h"
#include "tests/support/Utf8.h"

#include <unistd.h>

namespace {

class SiblingProgramsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        SetProcessLauncherForTesting([this](const LaunchRecord& r) {
            launches.push_back(r);
            return true;
        });
        ASSERT_TRUE(Start());
        ui.ClearMessageBoxes();
    }
    void TearDown() override
    {
        SetProcessLauncherForTesting(nullptr);
        ProgramTest::TearDown();
    }
    // An executable dummy in the program folder.
    std::string AddProgram(const std::string& name)
    {
        const std::string path = programFolder.File(name);
        WriteFileBytes(path, "#!/bin/sh\nexit 0\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    std::string Cwd() const
    {
        char buf[4096];
        return getcwd(buf, sizeof(buf)) ? buf : "";
    }
    std::vector<LaunchRecord> launches;
};

} // namespace

TEST_F(SiblingProgramsTest, ProgramPathRule)
{
    const std::string folder = g_ProgramFolder;
    struct Case {
        const char* name;
        const char* expected;   // after the program folder
    };
    const Case cases[] = {
        {"NOVRAK", "NOVRAK.exe"},
        {"PELMO.exe", "PELMO.exe"},
        {"PELMO.EXE", "PELMO.EXE.exe"},   // byte-wise, case-sensitive
        {"", ".exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString path;
        BuildSiblingProgramPath(c.name, path);
        EXPECT_EQ(std::string(path), folder + c.expected);
    }
}

TEST_F(SiblingProgramsTest, LaunchPassesOneArgumentAndKeepsOurFolder)
{
    const std::string program = AddProgram("WEXDARN.exe");
    const std::string before = Cwd();
    struct Case {
        const char* name;
        const char* argument;
    };
    const Case cases[] = {
        {"WEXDARN.exe", "/data/my site/mesh 1.MSH"},
        {"C:\\other\\WEXDARN.exe", "with \"quote\" and trailing\\"},   // the folder is dropped
        {"../elsewhere/WEXDARN.exe", nullptr},
        // A last byte 0x5C of 表 or ソ is no backslash before the closing quote.
        {"WEXDARN.exe", "C:\\data\\成果表"},
        {"WEXDARN.exe", "/data/ソ"},
        {"WEXDARN.exe", "表\"ソ\"表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launches.clear();
        LaunchSiblingProgram(c.name, c.argument, g_ProgramFolder);
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].program, program);
        std::vector<std::string> argv{program};
        if (c.argument) argv.push_back(Cp932ToUtf8(c.argument));
        EXPECT_EQ(launches[0].argv, argv);
        EXPECT_EQ(launches[0].directory, std::string(g_ProgramFolder));
        EXPECT_EQ(launches[0].verb, "open");
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(Cwd(), before);
}

// A program name holding ソ (trail byte 0x5C) is started whole, its folder dropped.
TEST_F(SiblingProgramsTest, AProgramNameWithATrailByte5CIsNotCutThere)
{
    const std::string program = AddProgram(U8(u8"ソフト.exe"));
    for (const char* name : {"ソフト.exe", "C:\\tools\\ソフト.exe"}) {
        SCOPED_TRACE(Cp932ToUtf8(name));
        launches.clear();
        EXPECT_TRUE(LaunchSiblingProgram(name, nullptr));
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].program, program);
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(SiblingProgramsTest, MissingProgramIsReported)
{
    for (const char* name : {"LOSSIV.exe", ""}) {
        SCOPED_TRACE(name);
        ui.ClearMessageBoxes();
        LaunchSiblingProgram(name, nullptr);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"プログラムはインストールされていません。 [ code : 2 ]"));
        EXPECT_TRUE(ui.MessageBoxes()[0].type & MB_ICONERROR);
    }
    EXPECT_TRUE(launches.empty());
}

TEST_F(SiblingProgramsTest, MenuCommandsStartTheirPrograms)
{
    // The tools menu is enabled by what lies in the program folder.
    for (UINT id : {ID_TOOL_TIN_CONVERT, ID_TOOL_XYZ_MESH, ID_TOOL_DATA_CLEANER})
        EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, id).enabled) << id;
    AddProgram("NOVRAK");
    AddProgram("fendrill.exe");
    AddProgram("plimsor");
    for (UINT id : {ID_TOOL_TIN_CONVERT, ID_TOOL_XYZ_MESH, ID_TOOL_DATA_CLEANER})
        EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, id).enabled) << id;
    for (UINT id : {ID_PLAN_LONGITUDINAL, ID_PLAN_WIDENING, ID_PLAN_TEMPLATES, ID_PLAN_CROSS_SECTION})
        EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, id).enabled) << id;
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_DRAW_LONG_SECTION).enabled);

    struct Case {
        UINT id;
        const char* program;
        bool inProgramFolder;
    };
    const Case cases[] = {
        {ID_TOOL_TIN_CONVERT, "NOVRAK", false},
        {ID_TOOL_XYZ_MESH, "fendrill.exe", false},
        {ID_TOOL_DATA_CLEANER, "plimsor", false},
        {ID_DRAW_LONG_SECTION, "LOSSIV.exe", true},
        {ID_PLAN_CROSS_SECTION, "QUIRM_WIN.exe", true},   // disabled in menus, complete when it arrives
    };
    AddProgram("LOSSIV.exe");
    AddProgram("QUIRM_WIN.exe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        launches.clear();
        if (ui.QueryCmdUI(g_MainFrame, c.id).enabled)
            Command(c.id);
        else
            g_MainFrame->OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr);   // reaches the frame another way
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].program, programFolder.File(c.program));
        EXPECT_EQ(launches[0].directory, c.inProgramFolder ? std::string(g_ProgramFolder) : std::string());
    }
    // The preferred cleaner wins once it is there.
    AddProgram("wurbongat");
    launches.clear();
    Command(ID_TOOL_DATA_CLEANER);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, programFolder.File("wurbongat"));
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(SiblingProgramsTest, MeshPlotAndGraphStartWithTheChosenFile)
{
    // Both entries stay disabled; their handlers run when the command arrives another way.
    for (UINT id : {ID_MESH_DRAWING, ID_MESH_GRAPH}) EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, id).enabled) << id;
    const std::string file = "/data/my site/mesh 1.MVO";
    struct Case {
        const char* name;
        UINT id;
        const char* installed;   // the program put into the program folder first, or null
        bool choose;             // a file is chosen (else the dialog is cancelled)
        const char* title;       // of the dialog (CP932); null: no dialog
        const char* started;     // null: nothing starts
    };
    const Case cases[] = {
        {"plot, file chosen", ID_MESH_DRAWING, nullptr, true, "メッシュデータ読み込み", "WEXDARN.exe"},
        {"plot, cancelled", ID_MESH_DRAWING, nullptr, false, "メッシュデータ読み込み", nullptr},
        {"graph, program missing", ID_MESH_GRAPH, nullptr, true, nullptr, nullptr},
        {"graph, file chosen", ID_MESH_GRAPH, "TRANVEL.exe", true, "メッシュ土量データ読み込み", "TRANVEL.exe"},
        {"graph, cancelled", ID_MESH_GRAPH, "TRANVEL.exe", false, "メッシュ土量データ読み込み", nullptr},
    };
    AddProgram("WEXDARN.exe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launches.clear();
        ui.ClearMessageBoxes();
        if (c.installed) AddProgram(c.installed);
        if (c.title && c.choose)
            ui.NextFileDialog({file});
        else if (c.title)
            ui.NextFileDialogCancel();
        const size_t dialogs = ui.FileDialogs().size();
        g_MainFrame->OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr);
        if (!c.title) {
            EXPECT_EQ(ui.FileDialogs().size(), dialogs);
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"グラフプログラムはインストールされていません。"));
            EXPECT_TRUE(ui.MessageBoxes()[0].type & MB_ICONERROR);
            EXPECT_TRUE(launches.empty());
            continue;
        }
        ASSERT_EQ(ui.FileDialogs().size(), dialogs + 1);
        EXPECT_TRUE(ui.FileDialogs().back().open);
        EXPECT_EQ(ui.FileDialogs().back().title, c.title);
        EXPECT_TRUE(ui.MessageBoxes().empty());
        if (!c.started) {
            EXPECT_TRUE(launches.empty());
            continue;
        }
        ASSERT_EQ(launches.size(), 1u);
        const std::string program = programFolder.File(c.started);
        EXPECT_EQ(launches[0].program, program);
        EXPECT_EQ(launches[0].argv, (std::vector<std::string>{program, file}));
        EXPECT_EQ(launches[0].directory, std::string(g_ProgramFolder));
    }
}

TEST_F(SiblingProgramsTest, CrossSectionDrawingStartsTheChosenProgram)
{
    AddProgram("PARDIM.exe");
    AddProgram("GUSTEL.exe");
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_DRAW_CROSS_SECTION).enabled);
    struct Case {
        const char* name;
        int button;            // 0: the close box
        const char* program;   // null: nothing starts
    };
    const Case cases[] = {
        {"plain", COdnSelect::IDC_PLAIN, "GUSTEL.exe"},
        {"earthwork", COdnSelect::IDC_EARTHWORK, "PARDIM.exe"},
        {"close box", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launches.clear();
        bool shown = false;
        ui.OnModal(COdnSelect::IDD, [&](DialogDriver& d) {
            shown = true;
            if (c.button)
                d.Click(c.button);
            else
                d.Close();
        });
        Command(ID_DRAW_CROSS_SECTION);
        EXPECT_TRUE(shown);
        if (!c.program) {
            EXPECT_TRUE(launches.empty());
            continue;
        }
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].program, programFolder.File(c.program));
        EXPECT_EQ(launches[0].argv, std::vector<std::string>{programFolder.File(c.program)});
        EXPECT_EQ(launches[0].directory, std::string(g_ProgramFolder));
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(SiblingProgramsTest, BirdsEyeProgramIsChosenFromThoseInstalled)
{
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_BIRDS_EYE_START).enabled);
    g_RndCount = 3;
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", "/data/my site/a b.RND");
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_BIRDS_EYE_START).enabled);
    for (const char* name : {"r5mox.exe", "r5mox2.exe", "r5mox_x.exe", "r5mox.txt"}) AddProgram(name);
    g_View3D = 0;   // in plan the link is not published at once

    struct Case {
        const char* name;
        UINT choice;              // 0: the pop-up is closed
        int32_t showContours;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"second of three", 2, 0, {"/data/my site/a b.RND"}},
        {"contours shown", 3, 1, {"-C", "/data/my site/a b.RND"}},
        {"closed pop-up starts nothing", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launches.clear();
        g_BirdsEyeAutoUpdate = 0;
        g_ShowContours = c.showContours;
        ui.NextPopupChoice(c.choice);
        const size_t popups = ui.Popups().size();
        Command(ID_BIRDS_EYE_START);
        ASSERT_EQ(ui.Popups().size(), popups + 1);
        EXPECT_EQ(ui.Popups().back().ids, (std::vector<UINT>{1, 2, 3}));
        if (c.choice == 0) {
            EXPECT_TRUE(launches.empty());
            EXPECT_EQ(g_BirdsEyeAutoUpdate, 0);
            continue;
        }
        ASSERT_EQ(launches.size(), 1u);
        const std::vector<std::string> names = {"r5mox.exe", "r5mox2.exe", "r5mox_x.exe"};
        const std::string program = programFolder.File(names[c.choice - 1]);
        EXPECT_EQ(launches[0].program, program);
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(launches[0].argv, argv);
        EXPECT_EQ(launches[0].directory, std::string(g_ProgramFolder));
        EXPECT_EQ(g_BirdsEyeAutoUpdate, -1);
    }
    g_ShowContours = 0;
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// The 3D program reads the data set from its file, as the contour plot does: a
// set with unsaved changes, or named by a path the program made up, is saved
// first, and the program starts only once it was.
TEST_F(SiblingProgramsTest, BirdsEyeProgramAsksToSaveFirst)
{
    AddProgram("r5mox.exe");
    g_RndCount = 3;
    g_View3D = 0;
    const std::string file = data.File("site.RND");
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", file.c_str());
    // Unsaved changes, and the user declines: nothing starts.
    g_MainDoc->SetModifiedFlag(TRUE);
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_BIRDS_EYE_START);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"上書き保存してよろしいですか"));
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(g_BirdsEyeAutoUpdate, 0);

    // A made-up name: the save dialog cancelled, nothing starts and the file there stays.
    ASSERT_TRUE(WriteFileBytes(file, "another data set\n"));
    g_MainDoc->SetMadeUpPathName(file.c_str());
    g_MainDoc->SetModifiedFlag(FALSE);
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES, IDNO});
    ui.NextFileDialogCancel();
    Command(ID_BIRDS_EYE_START);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"上書き保存してよろしいですか"));
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(ReadFileBytes(file), "another data set\n");

    // Nothing to save: the program starts on the data file unasked.
    const std::string saved = data.File("saved.RND");
    g_MainDoc->SetPathName(saved.c_str(), FALSE);
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", saved.c_str());
    g_MainDoc->SetModifiedFlag(FALSE);
    ui.ClearMessageBoxes();
    Command(ID_BIRDS_EYE_START);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].argv, (std::vector<std::string>{programFolder.File("r5mox.exe"), saved}));
    g_BirdsEyeAutoUpdate = 0;
}

TEST_F(SiblingProgramsTest, BirdsEyeProgramThatDoesNotStartIsReported)
{
    // One program of another name: the usual one is started, and it is not there.
    AddProgram("r5mox_other.exe");
    g_RndCount = 3;
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", "/data/a.RND");
    Command(ID_BIRDS_EYE_START);
    EXPECT_TRUE(launches.empty());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"プログラムはインストールされていません。 [ code : 2 ]"));
    EXPECT_EQ(g_BirdsEyeAutoUpdate, 0);
}

TEST_F(SiblingProgramsTest, AutoUpdateNeedsATin)
{
    g_RndCount = 3;
    struct Case {
        int32_t lines;
        int32_t before;
        int published;   // publishes the command makes
    };
    for (const Case& c : {Case{2, 0, 0}, Case{3, 0, 1}, Case{3, -1, 0}}) {
        SCOPED_TRACE(c.lines);
        g_TriLineCount = c.lines;
        g_BirdsEyeAutoUpdate = c.before;
        EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_BIRDS_EYE_AUTO).checked, c.before != 0);
        const int32_t calls = g_BirdsEyePublished.calls;
        Command(ID_BIRDS_EYE_AUTO);
        EXPECT_EQ(g_BirdsEyePublished.calls - calls, c.published);
        // No 3D program is there to follow the view: a publish ends the following at once.
        EXPECT_EQ(g_BirdsEyeAutoUpdate, 0);
    }
    g_TriLineCount = 0;
}

TEST_F(SiblingProgramsTest, ViewPaintPublishesWhileAutoUpdateIsOn)
{
    struct Case {
        const char* name;
        int32_t autoUpdate;
        int32_t redraw;
        int32_t pickA;
        int published;
    };
    const Case cases[] = {
        {"full redraw", -1, -1, 0, 1},
        {"point A picked", -1, 0, 1, 1},
        {"plain repaint", -1, 0, 0, 0},
        {"auto-update off", 0, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BirdsEyeAutoUpdate = c.autoUpdate;
        g_PickPointA = c.pickA;
        const int32_t calls = g_BirdsEyePublished.calls;
        g_RedrawFlags = c.redraw;
        g_MainView->Invalidate(FALSE);
        g_MainView->UpdateWindow();
        EXPECT_EQ(g_BirdsEyePublished.calls - calls, c.published);
        // No 3D program answers: a publish ends the following.
        EXPECT_EQ(g_BirdsEyeAutoUpdate, c.published ? 0 : c.autoUpdate);
    }
    g_PickPointA = 0;
    g_BirdsEyeAutoUpdate = 0;
}

TEST_F(SiblingProgramsTest, ContourPlotAsksToSaveFirst)
{
    AddProgram("WEXDARN.exe");
    g_RndValid = -1;
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", "/data/my site/a.RND");
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_CONTOUR_PLOT).enabled);
    // Unsaved changes, and the user declines: nothing starts.
    g_MainDoc->SetModifiedFlag(TRUE);
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_CONTOUR_PLOT);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"上書き保存してよろしいですか"));
    EXPECT_TRUE(launches.empty());
    // Nothing to save: the plot starts on the data file.
    g_MainDoc->SetModifiedFlag(FALSE);
    Command(ID_CONTOUR_PLOT);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].argv, (std::vector<std::string>{programFolder.File("WEXDARN.exe"), "/data/my site/a.RND"}));
    g_RndValid = 0;
}

// A data set named by a path the program made up (a SIMA file opened as the
// data set) has no file of its own there; another set's file may lie there.
// The plot starts only once the data set was saved.
TEST_F(SiblingProgramsTest, ContourPlotStartsOnlyOnASavedDataSet)
{
    AddProgram("WEXDARN.exe");
    g_RndValid = -1;
    const std::string madeUp = data.File("survey.RND");
    ASSERT_TRUE(WriteFileBytes(madeUp, "another data set\n"));
    g_MainDoc->SetMadeUpPathName(madeUp.c_str());
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", madeUp.c_str());
    for (const bool modified : {true, false}) {
        SCOPED_TRACE(modified ? "modified" : "unmodified");
        g_MainDoc->SetModifiedFlag(modified);
        // Save first: yes; replace the file there: no; the save dialog: cancelled.
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDYES, IDNO});
        ui.NextFileDialogCancel();
        Command(ID_CONTOUR_PLOT);
        EXPECT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_TRUE(launches.empty());
    }
    EXPECT_EQ(ReadFileBytes(madeUp), "another data set\n");
    g_RndValid = 0;
}
