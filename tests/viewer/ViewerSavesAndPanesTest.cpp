// What the viewer writes and what its status bar shows, in the running viewer:
// the snapshot of the picture command into a viewer-data folder when its files
// cannot be put in place, the snapshot save with no points over a chosen file,
// and the cursor panes of a position a hair below zero.

#include "tests/viewer/ViewerProgramFixture.h"

#include "app/TerravaView.h"
#include "app/ViewerFolderCommand.h"
#include "frame/MainFrm.h"
#include "platform/fs/FsTestSwitches.h"
#include "render/ViewProjection.h"
#include "resources/CommandIds.h"
#include "platform/text/Cp932.h"
#include "tests/support/Utf8.h"
#include "tools/TextFlags.h"
#include "viewer/ViewerDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

constexpr UINT VIEWER_SAVE_PICTURE = 32886;   // ﾌｧｲﾙ > ビットマップで保存 of the viewer menu

class ViewerSavesAndPanesTest : public ViewerProgramTest {
protected:
    void TearDown() override
    {
        SimulateSaveRenameFailure(0);
        SimulateDiskFull(false);
        g_TextFlagCount = 0;
        ViewerProgramTest::TearDown();
    }
    std::string CmdText(UINT id) { return ui.QueryCmdUI(g_MainFrame, id, false).text; }
};

} // namespace

// The snapshot goes into a viewer-data folder all or nothing; when it cannot
// be put in place, the old snapshot stays and the user is told which file.
TEST_F(ViewerSavesAndPanesTest, ASnapshotThatCannotBePutInPlaceIsSaid)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string folder = data.File("VISTOLA_DATA1");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string snapshot = folder + "/data1.VEW";
    ASSERT_TRUE(WriteFileBytes(snapshot, "old snapshot"));
    ui.ClearMessageBoxes();
    SimulateSaveRenameFailure(1);
    ui.NextFileDialogScript([&](FileDialogDriver& d) { EXPECT_TRUE(d.Accept(folder + "/view.bmp")); });
    Command(VIEWER_SAVE_PICTURE);
    SimulateSaveRenameFailure(0);
    EXPECT_EQ(ReadFileBytes(snapshot), "old snapshot");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(snapshot), std::string::npos) << ui.MessageBoxes()[0].text;
    EXPECT_FALSE(std::filesystem::exists(folder + "/view.bmp"));
}

// The snapshot and its text flags go into a viewer-data folder as one set: a
// snapshot without flags takes away the flag file an earlier one left there,
// so that the viewer never shows the new points with the old flags.
TEST_F(ViewerSavesAndPanesTest, ASnapshotWithoutFlagsTakesTheOldFlagFileAway)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string folder = data.File("VISTOLA_DATA1");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    auto save = [&] {
        ui.NextFileDialogScript([&](FileDialogDriver& d) { EXPECT_TRUE(d.Accept(folder + "/view.bmp")); });
        Command(VIEWER_SAVE_PICTURE);
    };
    g_TextFlagCount = 1;
    g_TextFlags[1] = stTextFlag{};
    SetTextFlagLabel(g_TextFlags[1], "old flag");
    save();
    ASSERT_TRUE(std::filesystem::exists(folder + "/data1.TFG"));
    g_TextFlagCount = 0;
    save();
    EXPECT_TRUE(std::filesystem::exists(folder + "/data1.VEW"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/data1.TFG"));
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// A snapshot the viewer writes over one another program has open (its lock
// beside it, here of a program on another host) asks first; No leaves the
// other program's file as it was.
TEST_F(ViewerSavesAndPanesTest, ASnapshotOverOneAnotherProgramHasOpenAsksFirst)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string folder = data.File("VISTOLA_DATA1");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const struct {
        const char* name;
        std::string snapshot;
        std::function<void()> write;
    } writes[] = {
        {"the snapshot save", data.File("held.VEW"),
         [&] {
             ui.NextFileDialog({data.File("held.VEW")});
             Command(ID_SAVE_VIEWER_DATA);
         }},
        {"the picture into a viewer-data folder", folder + "/data1.VEW",
         [&] {
             ui.NextFileDialogScript([&](FileDialogDriver& d) { EXPECT_TRUE(d.Accept(folder + "/view.bmp")); });
             Command(VIEWER_SAVE_PICTURE);
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(WriteFileBytes(w.snapshot, "the other program's snapshot"));
        ASSERT_TRUE(WriteFileBytes(w.snapshot + ".~lock", "far-away\n4242\n\nkato\n"));
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO});
        w.write();
        EXPECT_TRUE(ReadFileBytes(w.snapshot) == "the other program's snapshot") << "written over";
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"は別のプログラムが開いています")), std::string::npos)
            << ui.MessageBoxes()[0].text;
    }
}

// A picture that cannot be written is said, as a JPEG as well as a BMP, and
// no file is left under its name.
TEST_F(ViewerSavesAndPanesTest, APictureThatCannotBeWrittenIsSaid)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    for (const char* name : {"gone/view.jpg", "gone/view.bmp"}) {
        SCOPED_TRACE(name);
        ui.ClearMessageBoxes();
        ui.NextFileDialogScript([&](FileDialogDriver& d) { EXPECT_TRUE(d.Accept(data.File(name))); });
        Command(VIEWER_SAVE_PICTURE);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, "Failed in OpenFile!");
        EXPECT_FALSE(std::filesystem::exists(data.File("gone")));
    }
}

// A folder for viewer colleagues written while the disk fills up: each file
// that could not be written is listed, and none of them is left there half
// written for the viewer to read.
TEST_F(ViewerSavesAndPanesTest, AViewerFolderKeepsNoHalfWrittenFile)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_TextFlagCount = 1;
    g_TextFlags[1] = stTextFlag{};
    SetTextFlagLabel(g_TextFlags[1], "flag");
    stViewerFolderParts parts;
    parts.textFlags = true;
    for (uint64_t room : {uint64_t{0}, uint64_t{5000}}) {
        SCOPED_TRACE(room);
        SimulateDiskFullAfterBytes(room);
        const stViewerFolderResult r = WriteViewerFolder(parts);
        SimulateDiskFull(false);
        ASSERT_TRUE(r.created);
        const std::set<std::string> failed(r.failed.begin(), r.failed.end());
        EXPECT_TRUE(failed.count(r.folder + "site.vew"));
        // The folder's name is CP932, as the program names files.
        for (const auto& entry : std::filesystem::directory_iterator(Cp932ToUtf8(r.folder)))
            EXPECT_FALSE(failed.count(r.folder + Utf8ToCp932(entry.path().filename().string())))
                << entry.path().filename() << " was left half written";
    }
}

// With no points there is nothing to save: no file is asked for, a snapshot
// the user has is not replaced by an empty one, and the user is told.
TEST_F(ViewerSavesAndPanesTest, TheSnapshotSaveWithoutPointsKeepsTheChosenFile)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(g_RndCount, 0);
    const std::string path = data.File("kept.VEW");
    ASSERT_TRUE(WriteFileBytes(path, "a snapshot the user has"));
    ui.ClearMessageBoxes();
    ui.NextFileDialog({path});
    Command(ID_SAVE_VIEWER_DATA);
    EXPECT_EQ(ReadFileBytes(path), "a snapshot the user has");
    EXPECT_TRUE(ui.FileDialogs().empty()) << "no file is asked for";
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"出力するデータがありません。"));
}

// The snapshot save writes the file named, whatever bytes its name holds, and
// no other; a name the save's temporary file cannot have is refused by name,
// and nothing is left in the folder.
TEST_F(ViewerSavesAndPanesTest, ASnapshotIsWrittenUnderTheNameChosenOrRefusedByName)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string reference = data.File("reference.VEW");
    ASSERT_TRUE(WriteVewFileWhole(reference.c_str()));
    const std::string bytes = ReadFileBytes(reference);
    const std::string folder = data.File("names");
    struct Case {
        const char* name;
        std::string file;   // as on disk (UTF-8)
        bool written;
    };
    const Case cases[] = {
        {"an ampersand", "a&b.VEW", true},
        {"per cent signs", "100%s%n%%.VEW", true},
        {"a hash", "#1.VEW", true},
        {"quotes", "it's \"q\".VEW", true},
        {"a line break", "a\nb.VEW", true},
        {"a leading minus", "-rf.VEW", true},
        {"Japanese", U8(u8"測点①～.VEW"), true},
        {"a name the temporary file cannot have", std::string(251, 'n') + ".VEW", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/" + c.file;
        ui.ClearMessageBoxes();
        ui.NextFileDialog({Utf8ToCp932(file)});
        Command(ID_SAVE_VIEWER_DATA);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
        if (c.written) {
            EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});
            EXPECT_EQ(ReadFileBytes(file), bytes);
            EXPECT_EQ(left, std::vector<std::string>{c.file});
        } else {
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_NE(ui.MessageBoxes()[0].text.find(file), std::string::npos) << ui.MessageBoxes()[0].text;
            EXPECT_EQ(left, std::vector<std::string>{});
        }
    }
}

// A cursor position a hair below zero is shown as zero, without a minus sign,
// as the point lists and reports show such values.
TEST_F(ViewerSavesAndPanesTest, CursorPanesShowNoMinusZero)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_CursorWorldValid = -1;
    g_View3D = 0;
    g_ShowLatLong = 0;
    g_CursorWorldX = -0.0004;
    g_CursorWorldY = -0.00049;
    EXPECT_EQ(CmdText(ID_PANE_X), "X :      0.000");
    EXPECT_EQ(CmdText(ID_PANE_Y), "Y :      0.000");
    // Values that round away from zero keep their sign.
    g_CursorWorldX = -0.0005001;
    EXPECT_EQ(CmdText(ID_PANE_X), "X :     -0.001");
    // The height of the side view.
    g_View3D = 1;
    g_SideView = 1;
    g_ViewProj.sideView = 1;
    g_CursorWorldZ = -0.0003;
    EXPECT_EQ(CmdText(ID_PANE_X), "H :      0.000");
    g_View3D = 0;
    g_SideView = 0;
    g_ViewProj.sideView = 0;
    g_CursorWorldValid = 0;
}
