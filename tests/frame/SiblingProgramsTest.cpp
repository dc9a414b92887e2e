// Starting sibling programs from the program folder: the path rule, the
// existence test of the tools menu, the argument as one word, the working
// folder and the failure message. Nothing is really started.

#include "tests/frame/ProgramFixture.h"

#include "frame/SiblingPrograms.h"
#include "platform/kernel/TestSwitches.h"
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launches.clear();
        LaunchSiblingProgram(c.name, c.argument, g_ProgramFolder);
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].program, program);
        std::vector<std::string> argv{program};
        if (c.argument) argv.push_back(c.argument);
        EXPECT_EQ(launches[0].argv, argv);
        EXPECT_EQ(launches[0].directory, std::string(g_ProgramFolder));
        EXPECT_EQ(launches[0].verb, "open");
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(Cwd(), before);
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
