// The viewer's own commands and dialogs, headless: the mesh-calculation
// program's start (with or without the data, its failure messages), the
// snapshot save, the coordinate-input dialog 157 and the two-point section
// with dialog 174, its file and the sibling section program.

#include "tests/viewer/ViewerProgramFixture.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "viewer/ViewerDialogs.h"
#include "viewer/ViewerDoc.h"

#include "alignment/SnapRefDlg.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "dxf/DxfStore.h"
#include "frame/SiblingPrograms.h"
#include "platform/fs/FileStream.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "sections/SectionRecords.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "sections/TwoPointSection.h"
#include "tests/sections/SectionTestTin.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Keeps the program starts away from the system: each start request lands in a list that the tests
// read back, and TearDown returns the globals that the tests change here to their idle values.
class ViewerCommandsTest : public ViewerProgramTest {
protected:
    void SetUp() override
    {
        ViewerProgramTest::SetUp();
        g_ContourValid = 0;
        // Returning true tells the caller that the start succeeded, so its code after a good start
        // runs although no process exists.
        SetProcessLauncherForTesting([this](const LaunchRecord& r) {
            launches.push_back(r);
            return true;
        });
    }
    void TearDown() override
    {
        // The launcher captured this fixture by its pointer, so it must be taken out before the
        // fixture object is destroyed. A start made later would otherwise write into a dead
        // vector.
        SetProcessLauncherForTesting(nullptr);
        ClearOdnBlocks();
        g_OdnCount = 0;
        g_SnapMode = SNAP_FREE;
        g_ContourValid = 0;
        ViewerProgramTest::TearDown();
    }
    // Puts a tiny shell script under the given name in the program folder. Its content is not run
    // here, but the execute bits count: a file without them is answered with the "abnormal program
    // file" message. A failed ASSERT leaves only this helper, not the test that called it.
    void AddSibling(const char* name)
    {
        const std::string path = programFolder.File(name);
        ASSERT_TRUE(WriteFileBytes(path, "#!/bin/sh\n"));
        chmod(path.c_str(), 0755);
    }

    // Starts in the order they were asked for. Tests that run several cases clear it first, so
    // that index 0 is the start of the current case.
    std::vector<LaunchRecord> launches;
};

} // namespace

// The second argument of the start is the data path. It is passed only when the file on disk
// matches the data in memory; otherwise the program still starts, but alone.
TEST_F(ViewerCommandsTest, TheMeshProgramGetsTheDataOnlyWhenTheyAreSaved)
{
    AddSibling(MESH_PROGRAM);
    ASSERT_TRUE(Start());
    // Without points: the program alone.
    Command(ID_START_MESH_PROGRAM);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].argv.size(), 1u);
    // A result of 0 from rfind with position 0 means that the directory begins with the program
    // folder.
    EXPECT_EQ(launches[0].directory.rfind(programFolder.Path(), 0), 0u);

    const std::string site = CopyDemo();
    ASSERT_NE(app.OpenDocumentFile(site.c_str()), nullptr);
    struct Case {
        const char* name;
        bool modified;
        int answer;
        bool withPath;
        size_t questions;
        bool unnamed = false;   // the save asks for a name, and is cancelled
    };
    // The answer 0 is no button's ID and marks a case where no question may appear. The unnamed
    // case has to stay last, because it empties the document's path while the earlier cases expect
    // that path as the argument.
    const Case cases[] = {
        {"saved", false, 0, true, 0},
        {"unsaved, not saved now", true, IDNO, false, 1},
        {"unsaved, saved now", true, IDYES, true, 1},
        {"no name, save cancelled", true, IDYES, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launches.clear();
        ui.ClearMessageBoxes();
        g_RndPoints[1].Z += 0.5;
        CDocument* doc = static_cast<CFrameWnd*>(app.m_pMainWnd)->GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        // Set in both directions, so that a case does not depend on the flag the previous one left
        // behind.
        doc->SetModifiedFlag(c.modified);
        if (c.answer) ui.AnswerMessageBoxes({c.answer});
        if (c.unnamed) {
            // Both the document's path and the global path are emptied, so the save has no name to
            // fall back on and must open the file dialog, which is then cancelled.
            doc->SetPathName("", FALSE);
            g_DataFilePath[0] = '\0';
            ui.NextFileDialogCancel();
        }
        Command(ID_START_MESH_PROGRAM);
        // An ASSERT, since the next line reads the first message and would index an empty list if
        // no box had appeared.
        ASSERT_EQ(ui.MessageBoxes().size(), c.questions);
        if (c.questions) EXPECT_EQ(ui.MessageBoxTexts()[0], U8(u8"上書き保存してよろしいですか"));
        ASSERT_EQ(launches.size(), 1u);
        ASSERT_EQ(launches[0].argv.size(), c.withPath ? 2u : 1u);
        if (c.withPath) EXPECT_EQ(launches[0].argv[1], site);
        // After a yes the flag shows whether the save really happened. The named case expects it
        // cleared; the unnamed case expects it still set, as the cancelled save wrote nothing, and
        // its start carries no path.
        if (c.answer == IDYES) EXPECT_EQ(doc->IsModified(), c.unnamed);
    }
}

// No sibling is added at first, so the start fails before the launcher is reached. The file made
// afterwards exists but may not be executed, which gives a different message.
TEST_F(ViewerCommandsTest, AFailedStartOfTheMeshProgramIsSaid)
{
    ASSERT_TRUE(Start());
    Command(ID_START_MESH_PROGRAM);
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{U8(u8"メッシュ計算プログラムはインストールされていません。")});
    // A program file that cannot run.
    ASSERT_TRUE(WriteFileBytes(programFolder.File(MESH_PROGRAM), "x"));
    chmod(programFolder.File(MESH_PROGRAM).c_str(), 0644);
    ui.ClearMessageBoxes();
    Command(ID_START_MESH_PROGRAM);
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{U8(u8"メッシュ計算プログラムファイルが異常です。")});
    EXPECT_EQ(MeshProgramStartMessage(0), 5386u);
    EXPECT_EQ(MeshProgramStartMessage(3), 5364u);
    // A code without a message of its own gives 0.
    EXPECT_EQ(MeshProgramStartMessage(42), 0u);
}

// The file saved by the command is compared byte for byte with one written directly by
// WriteVewFile from the same data in memory. The failing and cancelled saves that follow must
// leave that first file as it was.
TEST_F(ViewerCommandsTest, TheSnapshotSaveWritesWhatTheViewerReadsBack)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string path = data.File("saved.VEW");
    ui.NextFileDialog({path});
    Command(ID_SAVE_VIEWER_DATA);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    const FileDialogRequest& asked = ui.FileDialogs()[0];
    EXPECT_FALSE(asked.open);
    EXPECT_TRUE(asked.overwritePrompt);
    EXPECT_EQ(asked.title, "Vistola Files");
    EXPECT_EQ(asked.defaultExt, "VEW");
    EXPECT_EQ(asked.initialDir, std::string(g_WorkFolder));
    const std::string expected = data.File("expected.VEW");
    // Written before any point is changed, so both files describe the same state.
    ASSERT_EQ(WriteVewFile(kfopen(expected.c_str(), "wb"), expected.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(expected));

    // A snapshot that cannot be replaced (read-only): said, the old bytes stay
    // and nothing is left beside it.
    const std::string old = ReadFileBytes(path);
    // With the height changed, a save that went through would give other bytes. Without this step
    // the comparison with the old content would prove nothing.
    g_RndPoints[1].Z += 0.5;
    chmod(path.c_str(), 0444);
    ui.ClearMessageBoxes();
    ui.NextFileDialog({path});
    Command(ID_SAVE_VIEWER_DATA);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ReadFileBytes(path), old);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data.Path())) names.push_back(entry.path().filename());
    // A directory iterator promises no order, so the names are sorted before the comparison. The
    // full list is compared, so a temporary file left by the failed save would show up as an extra
    // name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"expected.VEW", "saved.VEW", "site.BND", "site.RND", "site.RND.~lock"}))
        << "the open data set's lock beside its files";
    // A folder that is not there: said.
    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("gone/saved.VEW")});
    Command(ID_SAVE_VIEWER_DATA);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    ui.NextFileDialogCancel();
    Command(ID_SAVE_VIEWER_DATA);
    EXPECT_EQ(ReadFileBytes(path), old);
}

// A stored snap mode that the present data cannot serve falls back to free input as the dialog
// opens. For example, a stored drawing line with a vertex count of 0 becomes SNAP_FREE, while an
// intersection with a count of 2 is kept.
TEST_F(ViewerCommandsTest, TheCoordinateInputDialogOffersWhatTheDataHold)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        bool points, drawing;
        int32_t before, after;
        int checked;
    };
    const Case cases[] = {
        {"no drawing, stored on a line", true, false, SNAP_DXF_LINE, SNAP_FREE, IDC_COORD_FREE},
        {"no points, stored on a point", false, true, SNAP_RANDOM_POINT, SNAP_FREE, IDC_COORD_FREE},
        {"both, stored on an intersection", true, true, SNAP_DXF_INTERSECTION, SNAP_DXF_INTERSECTION,
         IDC_COORD_DXF_INTERSECTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog judges by these globals alone, so the test sets them without loading points
        // or a drawing.
        g_RndValid = c.points ? 1 : 0;
        g_DxfVertexCount = c.drawing ? 2 : 0;
        g_SnapMode = c.before;
        int32_t inside = -1, afterClick = -1;
        ui.OnModal(CCoordInputParamDlg::IDD, [&](DialogDriver& d) {
            // Read inside the handler to show that the fallback is already stored while the dialog
            // is open, not first on OK.
            inside = g_SnapMode;
            EXPECT_EQ(d.Check(c.checked), BST_CHECKED);
            EXPECT_EQ(d.IsEnabled(IDC_COORD_DXF_VERTEX), c.drawing);
            EXPECT_EQ(d.IsEnabled(IDC_COORD_DXF_LINE), c.drawing);
            EXPECT_EQ(d.IsEnabled(IDC_COORD_DXF_INTERSECTION), c.drawing);
            EXPECT_EQ(d.IsEnabled(IDC_COORD_RANDOM_POINT), c.points);
            // A click takes effect at once, before the dialog ends.
            d.Click(c.points ? IDC_COORD_RANDOM_POINT : IDC_COORD_DXF_VERTEX);
            afterClick = g_SnapMode;
            d.Click(IDOK);
        });
        CCoordInputParamDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(inside, c.after);
        EXPECT_EQ(afterClick, c.points ? SNAP_RANDOM_POINT : SNAP_DXF_VERTEX);
    }
    // The count stood for a drawing that was never loaded, so it must not outlive the test.
    g_DxfVertexCount = 0;
}

TEST_F(ViewerCommandsTest, AlignmentInputAsksForTheReferenceFirst)
{
    ASSERT_TRUE(Start());
    CEventModeParent* modes = MainModeHolder();
    ASSERT_NE(modes, nullptr);
    // Counts the openings of the dialog. Without it, the check that no mode was started would also
    // pass if the command did nothing at all.
    int shown = 0;
    // Closing the dialog without 開始 starts nothing.
    ui.OnModal(CCoordInputParamDlg::IDD, [&](DialogDriver& d) {
        ++shown;
        d.PressEscape();
    });
    Command(32808);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(modes->HasMode(MODE_IP_SET));
    // 開始 runs the main program's IP input with the reference chosen.
    ui.OnModal(CCoordInputParamDlg::IDD, [&](DialogDriver& d) {
        ++shown;
        d.Click(IDOK);
    });
    Command(32808);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(modes->HasMode(MODE_IP_SET));
}

// With both sources present the TIN is preselected; with one, that one is. The method is never
// clicked, so the check on m_Method shows that the preselected choice reaches the member, while
// the file format is clicked away from its default.
TEST_F(ViewerCommandsTest, TheTwoPointSectionDialogChoosesWhatCanBeComputed)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        int32_t tin, contours;
        bool tinEnabled, contoursEnabled;
        int method;
    };
    const Case cases[] = {
        {"TIN and contours", 1, 1, true, true, IDC_TWO_POINT_TIN},
        {"TIN only", 1, 0, true, false, IDC_TWO_POINT_TIN},
        {"contours only", 0, 1, false, true, IDC_TWO_POINT_CONTOURS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TriValid = c.tin;
        g_ContourValid = c.contours;
        ui.OnModal(CTwoPointSectionDlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.Caption(), U8(u8"２点間縦横断計算"));
            EXPECT_EQ(d.IsEnabled(IDC_TWO_POINT_TIN), c.tinEnabled);
            EXPECT_EQ(d.IsEnabled(IDC_TWO_POINT_CONTOURS), c.contoursEnabled);
            EXPECT_EQ(d.Check(c.method), BST_CHECKED);
            EXPECT_EQ(d.Check(IDC_TWO_POINT_NO_FILE), BST_CHECKED);
            d.Click(IDC_TWO_POINT_LONG_FILE);
            d.Click(IDOK);
        });
        CTwoPointSectionDlg dlg;
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_Method, c.method == IDC_TWO_POINT_TIN ? TWO_POINT_BY_TIN : TWO_POINT_BY_CONTOURS);
        EXPECT_EQ(dlg.m_SaveFormat, TWO_POINT_FILE_LONGITUDINAL);
    }
}

TEST_F(ViewerCommandsTest, TheTwoPointSectionGoesToItsSiblingProgramByFormat)
{
    AddSibling(CROSS_SECTION_PROGRAM);
    AddSibling(LONG_SECTION_PROGRAM);
    ASSERT_TRUE(Start());
    // The heights form a plane, giving 10 + 1 + 0.2 = 11.2 at x 10, y 20 and 10 + 9 + 0.6 = 19.6
    // at x 90, y 60, the two ends set below.
    LoadTestTin(SquareTin(100.0, [](double x, double y) { return 10.0 + 0.1 * x + 0.01 * y; }));
    g_TriValid = 1;
    g_LineEnds[0] = stLineEnd{10, 20, 0, 0, 0};
    g_LineEnds[1] = stLineEnd{90, 60, 0, 0, 0};
    struct Case {
        const char* name;
        int format;
        const char* file;
        const char* title;
        const char* program;
    };
    const Case cases[] = {
        {"cross", IDC_TWO_POINT_CROSS_FILE, "two.ODN", "横断データの保存", CROSS_SECTION_PROGRAM},
        {"longitudinal", IDC_TWO_POINT_LONG_FILE, "two.JDN", "縦断データの保存", LONG_SECTION_PROGRAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launches.clear();
        ui.OnModal(CTwoPointSectionDlg::IDD, [&](DialogDriver& d) {
            d.Click(c.format);
            d.Click(IDOK);
        });
        // The list of file dialogs is not cleared between the cases, so each case checks that it
        // grew by exactly one.
        const size_t asked = ui.FileDialogs().size();
        // Queued before the call, because RunTwoPointSection opens the section dialog and then the
        // file dialog without returning to the test.
        ui.NextFileDialog({data.File(c.file)});
        EXPECT_TRUE(RunTwoPointSection("P1", "P2"));
        ASSERT_EQ(ui.FileDialogs().size(), asked + 1);
        EXPECT_EQ(ui.FileDialogs().back().title, c.title);
        EXPECT_NE(ReadFileBytes(data.File(c.file)), "");
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_NE(launches[0].program.find(c.program), std::string::npos);
        ASSERT_EQ(launches[0].argv.size(), 2u);
        EXPECT_EQ(launches[0].argv[1], data.File(c.file));
        EXPECT_EQ(std::string(g_DataFolder), data.Path());
    }
    // "しない": the section only; 中止: nothing.
    launches.clear();
    // OK without a click keeps the default of no file, so the run succeeds but starts no program.
    ui.OnModal(CTwoPointSectionDlg::IDD, [](DialogDriver& d) { d.Click(IDOK); });
    EXPECT_TRUE(RunTwoPointSection());
    ui.OnModal(CTwoPointSectionDlg::IDD, [](DialogDriver& d) { d.Click(IDCANCEL); });
    EXPECT_FALSE(RunTwoPointSection());
    EXPECT_TRUE(launches.empty());
    // Three completed runs and one cancelled run still leave a single section: a new result takes
    // the place of the last one instead of being added.
    EXPECT_EQ(g_OdnCount, 1);
}

TEST_F(ViewerCommandsTest, ASectionCutToWhatASideHoldsIsSaid)
{
    ASSERT_TRUE(Start());
    // One more short contour line across the section than a side holds.
    const std::string stream = workFolder.File("kez1"), index = workFolder.File("kez2");
    std::snprintf(g_ContourTempPath1, MAX_PATH, "%s", stream.c_str());
    std::snprintf(g_ContourTempPath2, MAX_PATH, "%s", index.c_str());
    CContourWorkFiles files;
    const double leading[CONTOUR_LEADING_RECORDS] = {0, 0, 1, 5};
    ASSERT_TRUE(files.Open(stream.c_str(), index.c_str(), false, leading));
    // The bound is inclusive, which gives one line more than the limit. Line k runs from y -1 to y
    // 1 at x k + 0.5, so it crosses the section along y 0 exactly once; with a limit of 100000 the
    // last crossing is at x 100000.5.
    for (int k = 0; k <= ODN_SIDE_POINT_LIMIT; ++k) {
        const double x[] = {k + 0.5, k + 0.5}, y[] = {-1.0, 1.0};
        files.WritePart(CONTOUR_CODE_STRAIGHT, 100.0, x, y, 2);
    }
    // The work files have to be complete on disk before the section is computed from them.
    ASSERT_TRUE(files.Close());
    g_ContourValid = 1;
    // With no TIN the dialog preselects the contours, so the handler needs only OK.
    g_TriValid = 0;
    g_LineEnds[0] = stLineEnd{0, 0, 0, 0, 0};
    // Twice the limit in length, so that all the crossings lie between the two ends and on the
    // same side.
    g_LineEnds[1] = stLineEnd{2.0 * ODN_SIDE_POINT_LIMIT, 0, 0, 0, 0};
    ui.OnModal(CTwoPointSectionDlg::IDD, [](DialogDriver& d) { d.Click(IDOK); });
    // The cut is a notice, not a failure: the run returns true and the shortened section is kept.
    EXPECT_TRUE(RunTwoPointSection("P1", "P2"));
    EXPECT_EQ(ui.MessageBoxTexts(),
              std::vector<std::string>{U8(u8"次の測点は片側の点が多すぎるため、100000 点までで計算しました。\nP1")});
    EXPECT_EQ(g_OdnCount, 1);
    // The paths name files of this test's own work folder, so they are emptied before that folder
    // goes out of use.
    g_ContourTempPath1[0] = g_ContourTempPath2[0] = '\0';
}
