// Two copies of the program on one data set, each in its own process: the
// second is told who has the set (since when) and opens it read-only (and
// cannot save over it) or for editing; then a save over files the other program
// saved since they were read asks first (also when a file kept its size and got
// its time back; a file this program's export wrote is named as the export's),
// and a save onto a set another program has open asks too; a lock left by a
// killed program is taken over with a word (found by a save or an export, it
// goes with the same word), and the lock goes when the document
// closes or the set's data are cleared (a new point set keeps the alignment's);
// where no lock can be made the open, or a save under another name, says so.
// The mesh and drawing files are checked on save as the sets are. The second
// program may be another user's; a lock file that holds no lock record names
// nobody; a lock of another host tells its age and is taken over when the user
// says so; of two programs starting at once, the one that
// does not get the set names the one that did. The bytes on disk are checked
// after every save: the old files, or the whole new set. This process runs the
// first program headless; the second is helpers/data_set_program.cpp.

#include "tests/frame/ProgramFixture.h"
#include "tests/frame/SecondProgram.h"
#include "tests/frame/TurnAlignment.h"

#include "app/DataSetGuard.h"
#include "app/UnsavedParts.h"
#include "background/VectorRecords.h"
#include "contour/ContourState.h"
#include "dxf/DxfReadCommand.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfStore.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshModel.h"
#include "mesh/MeshOutputDlg.h"
#include "modes/ToolWindows.h"
#include "platform/fs/DataSetLock.h"
#include "platform/fs/FsTestSwitches.h"
#include "points/RandomBox.h"
#include "sections/SectionCalcDlgs.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Utf8.h"
#include "ui/DataClear.h"

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

constexpr int ANSWER_YES = IDYES, ANSWER_NO = IDNO, ANSWER_CANCEL = IDCANCEL;

// A mesh of 3 x 3 nodes with its outline, as a mesh file holds it.
constexpr const char MESH_TEXT[] = "********************\r\n"
                                   "********************\r\n"
                                   "********************\r\n"
                                   "********************\r\n"
                                   "********************\r\n"
                                   "100.000,200.000,0.0000000,20.000,20.000,10.000,10.000,1,3,3\r\n"
                                   "110.000,210.000,51.500,1,1,1\r\n"
                                   "120.000,210.000,52.000,2,1,1\r\n"
                                   "130.000,210.000,52.500,3,1,1\r\n"
                                   "110.000,220.000,52.500,1,2,1\r\n"
                                   "120.000,220.000,53.000,2,2,1\r\n"
                                   "130.000,220.000,53.500,3,2,1\r\n"
                                   "110.000,230.000,53.500,1,3,1\r\n"
                                   "120.000,230.000,54.000,2,3,1\r\n"
                                   "130.000,230.000,54.500,3,3,1\r\n"
                                   "OUTLINE\r\n"
                                   "3\r\n"
                                   "100.000,200.000,50.000,0.000,1,1,0\r\n"
                                   "130.000,200.000,51.500,30.000,3,1,1\r\n"
                                   "130.000,230.000,54.500,60.000,3,3,2\r\n";

class TwoProgramsTest : public ProgramTest {
protected:
    static std::string Step(const char* verb, const std::string& arg) { return std::string(verb) + ":" + arg; }
    static std::string Answers(std::initializer_list<int> ids)
    {
        std::string text = "answers:";
        for (int id : ids) text += std::to_string(id) + ",";
        text.pop_back();
        return text;
    }
    std::string SetBytes() const { return ReadFileBytes(data.File("site.RND")) + "|" + ReadFileBytes(data.File("site.BND")); }
    std::string Lock() const { return data.File("site.RND.~lock"); }
    static bool Has(const std::string& text, const std::string& utf8) { return text.find(utf8) != std::string::npos; }
    // A point's height edited, then the set saved with answer to the questions the save asks.
    void EditAndSave(int answer)
    {
        g_RndPoints[2].Z += 1.0;
        g_DataModified = -1;
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({answer});
        Command(ID_FILE_SAVE);
    }
    // The golden alignment set's files copied into the data folder as "set"; its .ALG path.
    std::string CopyAlignmentSet() const
    {
        for (const char* ext : {".ALG", ".RSN", ".YSO", ".RUT", ".ODN", ".JDN", ".QDN"})
            std::filesystem::copy_file(TestDataPath("alignment", (std::string("golden/set") + ext).c_str()),
                                       data.File(std::string("set") + ext));
        return data.File("set.ALG");
    }
};

} // namespace

TEST_F(TwoProgramsTest, TheSecondProgramIsToldWhoHasTheSetAndOpensItReadOnlyOrNotAtAll)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    const std::string before = SetBytes();
    const std::string owner = U8(u8"プロセス ") + std::to_string(getpid());

    // Read-only: the edit is not saved over the set; the save offers another name (declined).
    CSecondProgram readOnly({Answers({ANSWER_YES, ANSWER_NO}), Step("start", path), "edit", "save", "report"});
    ASSERT_EQ(readOnly.Wait(), 0) << readOnly.Transcript();
    const std::vector<std::string> boxes = readOnly.Boxes();
    ASSERT_EQ(boxes.size(), 2u) << readOnly.Transcript();
    EXPECT_TRUE(Has(boxes[0], U8(u8"は別のプログラムが開いています"))) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], owner)) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], U8(u8"秒前から"))) << boxes[0];   // since when it has the set
    EXPECT_TRUE(Has(boxes[1], U8(u8"は読み取り専用で開いているため、上書き保存できません"))) << boxes[1];
    EXPECT_TRUE(Has(readOnly.Transcript(), "counts 2946 "));
    EXPECT_EQ(SetBytes(), before);

    // Cancel: the second program does not open it.
    CSecondProgram cancelled({Step("start", ""), Answers({ANSWER_CANCEL}), Step("open", path), "report"});
    ASSERT_EQ(cancelled.Wait(), 0) << cancelled.Transcript();
    EXPECT_TRUE(Has(cancelled.Transcript(), "opened 0\n")) << cancelled.Transcript();
    EXPECT_TRUE(Has(cancelled.Transcript(), "counts 0 ")) << cancelled.Transcript();
    EXPECT_EQ(cancelled.Boxes().size(), 1u);
    // The first program's lock stayed through both.
    EXPECT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(getpid()));
}

TEST_F(TwoProgramsTest, ASaveOverFilesAnotherProgramSavedAsksAndNoneIsLostUnasked)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    g_RndPoints[2].Z += 1.0;
    g_DataModified = -1;

    // The second program opens the set for editing all the same and saves first.
    CSecondProgram second({Answers({ANSWER_NO}), Step("start", path), "edit", "save", Step("signal", data.File("saved")),
                           Step("wait", data.File("go")), "edit", Answers({ANSWER_NO}), "save"});
    ASSERT_TRUE(second.WaitForFile(data.File("saved"))) << second.Transcript();
    const std::string theirs = SetBytes();
    EXPECT_NE(theirs, ReadFileBytes(SampleFilePath("demo_site.RND")) + "|" + ReadFileBytes(SampleFilePath("demo_site.BND")));

    // This program's save asks: No keeps their files; Yes writes the whole new set.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_FILE_SAVE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"読み込んだ後に別のプログラムによって変更されています")));
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, path));
    EXPECT_EQ(SetBytes(), theirs);
    EXPECT_TRUE(g_MainDoc->IsModified());
    ui.AnswerMessageBoxes({IDYES});
    Command(ID_FILE_SAVE);
    EXPECT_FALSE(g_MainDoc->IsModified());
    const std::string ours = SetBytes();
    EXPECT_NE(ours, theirs);

    // Now the second program's next save asks in turn (and is declined): ours stays.
    ASSERT_TRUE(WriteFileBytes(data.File("go"), ""));
    ASSERT_EQ(second.Wait(), 0) << second.Transcript();
    const std::vector<std::string> boxes = second.Boxes();
    ASSERT_EQ(boxes.size(), 2u) << second.Transcript();
    EXPECT_TRUE(Has(boxes[1], U8(u8"読み込んだ後に別のプログラムによって変更されています"))) << boxes[1];
    EXPECT_EQ(SetBytes(), ours);
}

// This program's own export written over the open set's file (the line-code
// points) is named as such by the next save's question, which still asks
// (default No): No keeps the exported file, Yes writes the whole set, and the
// save after asks nothing. A file another program changed before such an export
// is still named as that program's change.
TEST_F(TwoProgramsTest, ASaveOverAFileThisProgramsExportWroteNamesTheExportAndStillAsks)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    std::snprintf(g_RndPoints[1].name, sizeof(g_RndPoints[1].name), "%-10s", "_001");
    const auto exportOverTheSet = [&] {
        Command(ID_LINE_NUMBERS);
        ASSERT_NE(g_LineEditDlg, nullptr);
        ui.NextFileDialog({path});
        DialogDriver(ui, g_LineEditDlg->m_hWnd).Click(1541);   // 保存
        Command(ID_LINE_NUMBERS);
        g_RndPoints[2].Z += 1.0;
        g_DataModified = -1;
    };
    const std::string byExport = U8(u8"読み込んだ後に、このプログラムの書き出しによって書き換えられています");
    const std::string byOther = U8(u8"読み込んだ後に別のプログラムによって変更されています");

    ui.ClearMessageBoxes();
    exportOverTheSet();
    ASSERT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});
    const std::string exported = SetBytes();
    ASSERT_NE(exported, ReadFileBytes(SampleFilePath("demo_site.RND")) + "|" + ReadFileBytes(SampleFilePath("demo_site.BND")));
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_FILE_SAVE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const MessageBoxRecord box = ui.MessageBoxes()[0];
    EXPECT_TRUE(Has(box.text, byExport)) << box.text;
    EXPECT_FALSE(Has(box.text, U8(u8"別のプログラム"))) << box.text;
    EXPECT_TRUE(Has(box.text, path)) << box.text;
    EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
    EXPECT_EQ(SetBytes(), exported);
    EXPECT_TRUE(g_MainDoc->IsModified());
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    Command(ID_FILE_SAVE);
    EXPECT_FALSE(g_MainDoc->IsModified());
    EXPECT_NE(SetBytes(), exported);
    ui.ClearMessageBoxes();
    g_RndPoints[2].Z += 1.0;
    g_DataModified = -1;
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});

    // The outline file rewritten by another program, then the export again.
    ASSERT_TRUE(WriteFileBytes(data.File("site.BND"), ReadFileBytes(data.File("site.BND")) + "\r\n"));
    exportOverTheSet();
    const std::string theirs = SetBytes();
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_FILE_SAVE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, byOther)) << ui.MessageBoxes()[0].text;
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, data.File("site.BND"))) << ui.MessageBoxes()[0].text;
    EXPECT_EQ(SetBytes(), theirs);
}

// An export over the open set's file that failed (a full disk) wrote nothing:
// a change another program makes afterwards is named by the next save's
// question as that program's, not as the export's.
TEST_F(TwoProgramsTest, AnExportThatFailedIsNotNamedAsTheCauseOfAnotherProgramsChange)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    std::snprintf(g_RndPoints[1].name, sizeof(g_RndPoints[1].name), "%-10s", "_001");
    const std::string before = SetBytes();
    Command(ID_LINE_NUMBERS);
    ASSERT_NE(g_LineEditDlg, nullptr);
    ui.ClearMessageBoxes();
    SimulateDiskFull(true);
    ui.NextFileDialog({path});
    DialogDriver(ui, g_LineEditDlg->m_hWnd).Click(1541);   // 保存
    SimulateDiskFull(false);
    Command(ID_LINE_NUMBERS);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << "the failed write is said";
    ASSERT_EQ(SetBytes(), before);

    ASSERT_TRUE(WriteFileBytes(data.File("site.BND"), ReadFileBytes(data.File("site.BND")) + "\r\n"));
    const std::string theirs = SetBytes();
    EditAndSave(IDNO);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string text = ui.MessageBoxes()[0].text;
    EXPECT_TRUE(Has(text, U8(u8"読み込んだ後に別のプログラムによって変更されています"))) << text;
    EXPECT_TRUE(Has(text, data.File("site.BND"))) << text;
    EXPECT_EQ(SetBytes(), theirs);
}

// The sections written as points over the open set's point file are this
// program's own export: no change to ask the user about, and the next save's
// question names the export as the cause.
TEST_F(TwoProgramsTest, SectionsWrittenAsPointsOverTheSetAreNamedAsTheExport)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    MakeTurnAlignment();
    {
        // One section on station 2, placed across the alignment, a point 5 m either side.
        COdnBlockLock lock(g_OdnBlockMem);
        auto* s = reinterpret_cast<stOdnStation*>(static_cast<uint8_t*>(lock.Block()) + ODN_RECORD_BYTES);
        s->number = 1;
        std::snprintf(s->name, sizeof(s->name), "%s", g_RsnStations[2].name);
        s->chainage = g_RsnStations[2].chainage;
        s->groundHeight = 12.0;
        s->leftCount = s->rightCount = 1;
        s->centreX = 50.0;
        s->leftUnitY = -1.0;
        s->rightUnitY = 1.0;
        OdnRow(s, 1)->leftOffset = -5.0;
        OdnRow(s, 1)->leftHeight = 11.0;
        OdnRow(s, 1)->rightOffset = 5.0;
        OdnRow(s, 1)->rightHeight = 13.0;
        OdnRow(s, 1)->leftX = OdnRow(s, 1)->rightX = 50.0;
        OdnRow(s, 1)->leftY = -5.0;
        OdnRow(s, 1)->rightY = 5.0;
        g_OdnCount = 1;
        g_SectionsComputed = 1;
    }
    const std::string before = SetBytes();
    ui.ClearMessageBoxes();
    ui.OnModal(CJDN_RND_OUT::IDD, [](DialogDriver& d) { d.Click(1793); });
    ui.NextFileDialog({path});
    Command(ID_JODN_RND_WRITE);
    ASSERT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});
    ASSERT_NE(SetBytes(), before) << "the point file written";
    EXPECT_EQ(UnseenDataSetChanges(DATA_SET_POINTS), "");

    EditAndSave(IDNO);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string text = ui.MessageBoxes()[0].text;
    EXPECT_TRUE(Has(text, U8(u8"読み込んだ後に、このプログラムの書き出しによって書き換えられています"))) << text;
    EXPECT_FALSE(Has(text, U8(u8"別のプログラム"))) << text;
    g_OdnCount = 0;
    g_SectionsComputed = 0;
    g_IpCount = g_RsnStationCount = 0;
}

TEST_F(TwoProgramsTest, ASaveOntoASetAnotherProgramHasOpenAsksFirst)
{
    const std::string path = CopyDemo();
    const std::string other = CopyDemo("other");
    CSecondProgram second({Step("start", other), Step("signal", data.File("open")), Step("wait", data.File("done"))});
    ASSERT_TRUE(second.WaitForFile(data.File("open"))) << second.Transcript();
    ASSERT_TRUE(Start({path.c_str()}));
    const std::string otherBytes = ReadFileBytes(other);
    g_RndPoints[2].Z += 1.0;

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_FALSE(g_MainDoc->OnSaveDocument(other.c_str()));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"は別のプログラムが開いています")));
    EXPECT_EQ(ReadFileBytes(other), otherBytes);
    ASSERT_TRUE(WriteFileBytes(data.File("done"), ""));
    EXPECT_EQ(second.Wait(), 0);
}

TEST_F(TwoProgramsTest, ALockLeftByAKilledProgramIsTakenOverWithAWordAndGoesWhenTheDocumentCloses)
{
    const std::string path = CopyDemo();
    CSecondProgram killed({Step("start", path), Step("signal", data.File("open")), Step("wait", data.File("never"))});
    const pid_t gone = killed.Pid();
    ASSERT_TRUE(killed.WaitForFile(data.File("open"))) << killed.Transcript();
    killed.Kill();
    ASSERT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(gone));

    // Taken over with a word naming the program gone; the set opens for editing.
    ASSERT_TRUE(Start({path.c_str()}));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const MessageBoxRecord box = ui.MessageBoxes()[0];
    EXPECT_TRUE(Has(box.text, path)) << box.text;
    EXPECT_TRUE(Has(box.text, U8(u8"プロセス ") + std::to_string(gone) + U8(u8"、"))) << box.text;
    EXPECT_TRUE(Has(box.text, U8(u8"閉じずに終わっています"))) << box.text;
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_FALSE(IsDataSetReadOnly(path.c_str()));
    EXPECT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(getpid()));
    Command(ID_FILE_NEW);
    EXPECT_FALSE(std::filesystem::exists(Lock()));
}

// A lock left by a program of this host that is gone, found by a save under
// its set's name or by an export that writes over the set: removed (the save
// keeps its own in its place) with the same word as an open says.
TEST_F(TwoProgramsTest, AStaleLockFoundByASaveOrAnExportGoesWithAWord)
{
    const std::string path = CopyDemo();
    const std::string other = CopyDemo("other");
    const std::string otherLock = data.File("other.RND.~lock");
    ASSERT_TRUE(Start({path.c_str()}));
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    const std::string stale = std::string(host) + "\n" + std::to_string(gone) + "\n\nkato\n";
    const struct {
        const char* name;
        bool (*write)(const char*);
        bool keepsLock;
    } writes[] = {{"an export", MayWriteOverDataSet, false},
                  {"a save", [](const char* to) { return g_MainDoc->OnSaveDocument(to) != FALSE; }, true}};
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(WriteFileBytes(otherLock, stale));
        ui.ClearMessageBoxes();
        EXPECT_TRUE(w.write(other.c_str()));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string text = ui.MessageBoxes()[0].text;
        EXPECT_TRUE(Has(text, other)) << text;
        EXPECT_TRUE(Has(text, U8(u8"プロセス ") + std::to_string(gone) + U8(u8"、"))) << text;
        EXPECT_TRUE(Has(text, U8(u8"閉じずに終わっています"))) << text;
        if (w.keepsLock) EXPECT_EQ(ReadLockOwner(otherLock).pid, static_cast<long>(getpid()));
        else EXPECT_FALSE(std::filesystem::exists(otherLock));
    }
}

// A new point set leaves the alignment set held as it was: opened read-only
// (another program has it), it is still not saved over; opened for editing,
// its lock stays, so another program opening it is still told.
TEST_F(TwoProgramsTest, ANewPointSetLeavesTheAlignmentSetReadOnlyOrLockedAsItWas)
{
    const std::string alg = CopyAlignmentSet(), lock = alg + ".~lock";
    const std::string foreign = "far-away\n4242\n\nkato\n";
    ASSERT_TRUE(WriteFileBytes(lock, foreign));
    ASSERT_TRUE(Start());

    // Read-only: not taken over, opened read-only.
    ui.AnswerMessageBoxes({IDNO, IDYES});
    ui.NextFileDialog({alg});
    Command(ID_ROUTE_READ);
    ASSERT_EQ(g_IpCount, 3);
    ASSERT_TRUE(IsDataSetReadOnly(alg.c_str()));
    const std::string before = ReadFileBytes(alg);
    Command(ID_FILE_NEW);
    ASSERT_EQ(g_IpCount, 3);
    g_IpPoints[2].x += 1.0;
    ui.ClearMessageBoxes();
    ui.NextFileDialog({alg});
    Command(ID_FILE_SAVE_ALG);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"は読み取り専用で開いているため、上書き保存できません")))
        << ui.MessageBoxes()[0].text;
    EXPECT_EQ(ReadFileBytes(alg), before);
    EXPECT_EQ(ReadFileBytes(lock), foreign);

    // For editing: this program's lock stays through the new point set.
    ASSERT_TRUE(std::filesystem::remove(lock));
    g_IpPoints[2].x -= 1.0;
    MarkUnmodified(DATA_PARTS_ALIGNMENT_SET);
    ui.ClearMessageBoxes();
    ui.NextFileDialog({alg});
    Command(ID_ROUTE_READ);
    ASSERT_EQ(g_IpCount, 3);
    ASSERT_EQ(ReadLockOwner(lock).pid, static_cast<long>(getpid()));
    Command(ID_FILE_NEW);
    ASSERT_EQ(g_IpCount, 3);
    EXPECT_EQ(ReadLockOwner(lock).pid, static_cast<long>(getpid()));
}

// An alignment set opened over points edited and unsaved, refused because
// another program's save of it stays half done: only the alignment goes; the
// points, their path and their unsaved mark stay (the open asked only about the
// alignment), and so do the station settings and the name the alignment save
// offers, which the refused file's reads had set.
TEST_F(TwoProgramsTest, AnAlignmentSetRefusedWhileAnotherProgramSavesItKeepsThePointsUnsaved)
{
    const std::string path = CopyDemo();
    const std::string alg = CopyAlignmentSet();
    ASSERT_TRUE(Start({path.c_str()}));
    ASSERT_GE(g_RndCount, 1);
    const int32_t count = g_RndCount;
    g_RndPoints[1].Z += 1.0;
    MarkModified(DATA_PART_POINTS);
    const std::string journal =
        alg + ".~save." + std::to_string(static_cast<long>(getppid())) + ".0123abcd.set";
    ASSERT_TRUE(WriteFileBytes(journal, "terrava save set 1\n"));
    std::snprintf(g_DefaultSaveName, sizeof(g_DefaultSaveName), "%s", "mine");
    g_StationPitch[0] = 25.0;
    g_OdnWidth[0] = 7.0;
    ui.ClearMessageBoxes();
    app.OpenDocumentFile(alg.c_str());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << ::testing::PrintToString(ui.MessageBoxTexts());
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"読み込んでいる間に別のプログラムが保存を続けていた")));
    EXPECT_EQ(g_IpCount, 0);
    EXPECT_EQ(g_PlusStationCount, 0) << "the refused set's plus stations stayed";
    EXPECT_EQ(UnsavedParts() & DATA_PARTS_ALIGNMENT_SET, 0u);
    EXPECT_EQ(g_RndCount, count);
    EXPECT_NE(UnsavedParts() & DATA_PART_POINTS, 0u);
    EXPECT_EQ(std::string(g_DataFilePath), path);
    EXPECT_STREQ(g_DefaultSaveName, "mine");
    EXPECT_EQ(g_StationPitch[0], 25.0);
    EXPECT_EQ(g_OdnWidth[0], 7.0);
    ASSERT_EQ(std::remove(journal.c_str()), 0);
}

// The points or the alignment cleared by the clear-data command: the set they
// came from is no longer held here, and its lock goes with them, so that
// another program opening it is not told that this one has it.
TEST_F(TwoProgramsTest, ClearingTheDataOfASetLetsGoOfItsLock)
{
    constexpr int CLEAR_POINTS_BOX = 1136, CLEAR_ROUTE_BOX = 1139, CLEAR_RUN = 1467;
    const std::string path = CopyDemo();
    const std::string alg = CopyAlignmentSet();
    ASSERT_TRUE(Start({path.c_str()}));
    ui.NextFileDialog({alg});
    Command(ID_ROUTE_READ);
    ASSERT_EQ(g_IpCount, 3);
    const struct {
        const char* name;
        int box;
        std::string lock;
    } cases[] = {{"points", CLEAR_POINTS_BOX, Lock()}, {"alignment", CLEAR_ROUTE_BOX, alg + ".~lock"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ReadLockOwner(c.lock).pid, static_cast<long>(getpid()));
        ui.OnModal(CDataClear::IDD, [&c](DialogDriver& d) {
            d.Click(c.box);
            d.Click(CLEAR_RUN);
        });
        Command(ID_FILE_CLEAR_DATA);
        EXPECT_FALSE(std::filesystem::exists(c.lock));
    }
}

TEST_F(TwoProgramsTest, AnotherUsersProgramIsToldWhoHasTheSetAndTellsItInTurn)
{
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody) GTEST_SKIP() << "a second user's program needs root to switch from (and a user nobody)";
    {
        CSecondProgram probe(std::vector<std::string>{}, *nobody);
        if (const int code = probe.Wait(); code != 0)
            GTEST_SKIP() << "the program does not run as nobody here (exit " << code
                         << "): its build folder is closed to other users";
    }
    // A folder both users share.
    const std::string path = CopyDemo();
    ASSERT_EQ(chmod(data.Path().c_str(), 0777), 0);
    for (const char* name : {"site.RND", "site.BND"}) ASSERT_EQ(chmod(data.File(name).c_str(), 0666), 0);
    ASSERT_TRUE(Start({path.c_str()}));
    const std::string before = SetBytes();

    // The other user may not write the lock, and is asked all the same: read-only, and its save is refused.
    CSecondProgram readOnly({Answers({ANSWER_YES, ANSWER_NO}), Step("start", path), "edit", "save", "report"}, *nobody);
    ASSERT_EQ(readOnly.Wait(), 0) << readOnly.Transcript();
    const std::vector<std::string> boxes = readOnly.Boxes();
    ASSERT_EQ(boxes.size(), 2u) << readOnly.Transcript();
    EXPECT_TRUE(Has(boxes[0], U8(u8"プロセス ") + std::to_string(getpid()) + U8(u8"、ユーザー root"))) << boxes[0];
    EXPECT_TRUE(Has(boxes[1], U8(u8"は読み取り専用で開いているため、上書き保存できません"))) << boxes[1];
    EXPECT_TRUE(Has(readOnly.Transcript(), "counts 2946 "));
    EXPECT_EQ(SetBytes(), before);
    EXPECT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(getpid()));

    // The other way round: the other user's program has the set, and this one is told so.
    Command(ID_FILE_NEW);
    ASSERT_FALSE(std::filesystem::exists(Lock()));
    CSecondProgram owner({Step("start", path), Step("signal", data.File("open")), Step("wait", data.File("done"))},
                         *nobody);
    const pid_t ownerPid = owner.Pid();
    ASSERT_TRUE(owner.WaitForFile(data.File("open"))) << owner.Transcript();
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDCANCEL});
    EXPECT_FALSE(g_MainDoc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"プロセス ") + std::to_string(ownerPid) + U8(u8"、ユーザー nobody")))
        << ui.MessageBoxes()[0].text;
    ASSERT_TRUE(WriteFileBytes(data.File("done"), ""));
    EXPECT_EQ(owner.Wait(), 0);
}

TEST_F(TwoProgramsTest, ALockFileThatHoldsNoLockRecordNamesNobodyAndIsNeverShown)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start());
    std::string binary(4096, '\0');
    for (size_t k = 0; k < binary.size(); ++k) binary[k] = static_cast<char>(k * 7 + 3);
    for (const std::string& garbage : {std::string("hello\nworld\n"), binary}) {
        SCOPED_TRACE(garbage.size());
        ASSERT_TRUE(WriteFileBytes(Lock(), garbage));
        // Held by some program: whoever it is, it is not named after the file's bytes.
        const int holder = open(Lock().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDCANCEL});
        EXPECT_FALSE(g_MainDoc->OnOpenDocument(path.c_str()));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        EXPECT_TRUE(Has(text, U8(u8"（相手は分かりません）"))) << text;
        EXPECT_FALSE(Has(text, "hello") || Has(text, U8(u8"ホスト")) || Has(text, binary.substr(100, 4))) << text;
        EXPECT_EQ(ReadFileBytes(Lock()), garbage);
        EXPECT_EQ(g_RndCount, 0);
        close(holder);

        // Held by nobody, it is no lock: the set opens and the lock is this program's.
        ui.ClearMessageBoxes();
        EXPECT_TRUE(g_MainDoc->OnOpenDocument(path.c_str()));
        EXPECT_TRUE(ui.MessageBoxes().empty());
        EXPECT_EQ(g_RndCount, DEMO_POINTS);
        EXPECT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(getpid()));
        Command(ID_FILE_NEW);
        g_RndCount = 0;
    }
}

TEST_F(TwoProgramsTest, ALockOfAnotherHostShowsItsAgeAndIsTakenOverOnlyWhenTheUserSaysSo)
{
    const std::string path = CopyDemo();
    const std::string other = CopyDemo("other");
    const std::string foreign = "far-away\n4242\n\nkato\n";
    const time_t written = time(nullptr) - (2 * 3600 + 5 * 60 + 10);
    const auto writeForeignLock = [&](const std::string& lock) {
        ASSERT_TRUE(WriteFileBytes(lock, foreign));
        const utimbuf times{written, written};
        ASSERT_EQ(utime(lock.c_str(), &times), 0);
    };
    writeForeignLock(Lock());
    ASSERT_TRUE(Start());
    // Since when, as the clock on the wall of this host reads it (nine hours ahead of UTC here).
    struct stLocalZone {
        struct stReadAgain {
            ~stReadAgain() { tzset(); }   // once the zone of the run is back
        } readAgain;
        ScopedEnv tz{"TZ", "JST-9"};
        stLocalZone() { tzset(); }
    } zone;
    const time_t shifted = written + 9 * 3600;
    tm wall{};
    gmtime_r(&shifted, &wall);
    char since[32];
    std::strftime(since, sizeof since, "%Y/%m/%d %H:%M:%S", &wall);
    const std::string named =
        U8(u8"ホスト far-away、プロセス 4242、ユーザー kato、2時間5分前から（") + since + U8(u8"）");

    // Not taken over: the usual question follows, and Cancel leaves the lock and opens nothing.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO, IDCANCEL});
    EXPECT_FALSE(g_MainDoc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"ロックを引き継ぎますか"))) << ui.MessageBoxes()[0].text;
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, named)) << ui.MessageBoxes()[0].text;
    EXPECT_TRUE(Has(ui.MessageBoxes()[1].text, named)) << ui.MessageBoxes()[1].text;
    EXPECT_EQ(ReadFileBytes(Lock()), foreign);
    EXPECT_EQ(g_RndCount, 0);

    // Taken over: the set opens for editing and the lock names this program.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_TRUE(g_MainDoc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(getpid()));

    // A save onto a set with such a lock asks the same; declined twice, nothing is written.
    const std::string otherLock = data.File("other.RND.~lock");
    writeForeignLock(otherLock);
    const std::string otherBytes = ReadFileBytes(other);
    g_RndPoints[2].Z += 1.0;
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO, IDNO});
    EXPECT_FALSE(g_MainDoc->OnSaveDocument(other.c_str()));
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"ロックを引き継ぎますか")));
    EXPECT_TRUE(Has(ui.MessageBoxes()[1].text, U8(u8"上書き保存しますか")));
    EXPECT_EQ(ReadFileBytes(other), otherBytes);
    EXPECT_EQ(ReadFileBytes(otherLock), foreign);
    // Taken over, the save goes ahead.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_TRUE(g_MainDoc->OnSaveDocument(other.c_str()));
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ReadFileBytes(other), otherBytes);
    EXPECT_EQ(ReadLockOwner(otherLock).pid, static_cast<long>(getpid()));
}

// Where no lock can be made beside a set (a folder this user may not write; a
// folder standing where the lock file would be), the set opens all the same and
// the user is told that another program opening it will not learn that this
// one has it.
TEST_F(TwoProgramsTest, ASetBesideWhichNoLockCanBeMadeOpensAndSaysSo)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start());
    const struct {
        const char* name;
        bool (*block)(const std::string& folder, const std::string& lock);
        void (*unblock)(const std::string& folder, const std::string& lock);
    } cases[] = {
        {"a folder in place of the lock", [](const std::string&, const std::string& lock) {
             return std::filesystem::create_directory(lock);
         }, [](const std::string&, const std::string& lock) { std::filesystem::remove(lock); }},
        // Root writes into any folder: that case is left to other users.
        {"a folder this user may not write", [](const std::string& folder, const std::string&) {
             return geteuid() != 0 && chmod(folder.c_str(), 0555) == 0;
         }, [](const std::string& folder, const std::string&) { chmod(folder.c_str(), 0755); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.block(data.Path(), Lock())) continue;
        ui.ClearMessageBoxes();
        const bool opened = g_MainDoc->OnOpenDocument(path.c_str());
        c.unblock(data.Path(), Lock());
        EXPECT_TRUE(opened);
        EXPECT_EQ(g_RndCount, DEMO_POINTS);
        EXPECT_FALSE(IsDataSetReadOnly(path.c_str()));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        EXPECT_TRUE(Has(text, path)) << text;
        EXPECT_TRUE(Has(text, U8(u8"ロックファイル（名前の後に .~lock）を作れません"))) << text;
        EXPECT_TRUE(Has(text, U8(u8"ここで開いていることは伝わりません"))) << text;
        Command(ID_FILE_NEW);
        g_RndCount = 0;
    }
}

// A save under another name beside which no lock can be made (a folder stands
// where the lock file would be) writes the set, lets go of the old name's lock
// and says that another program opening the new one will not learn that this
// one has it.
TEST_F(TwoProgramsTest, ASaveUnderANameBesideWhichNoLockCanBeMadeSaysSo)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    ASSERT_TRUE(std::filesystem::exists(Lock()));
    const std::string other = data.File("other.RND");
    ASSERT_TRUE(std::filesystem::create_directory(other + ".~lock"));
    g_RndPoints[2].Z += 1.0;
    ui.ClearMessageBoxes();
    EXPECT_TRUE(g_MainDoc->OnSaveDocument(other.c_str()));
    EXPECT_FALSE(ReadFileBytes(other).empty());
    EXPECT_FALSE(std::filesystem::exists(Lock()));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string& text = ui.MessageBoxes()[0].text;
    EXPECT_TRUE(Has(text, other)) << text;
    EXPECT_TRUE(Has(text, U8(u8"ロックファイル（名前の後に .~lock）を作れません"))) << text;
}

TEST_F(TwoProgramsTest, AnExportOfPointsWritesOverNoSetOpenReadOnlyNorOneAnotherProgramHasUnasked)
{
    const std::string path = CopyDemo();
    const std::string other = CopyDemo("other");
    const std::string foreign = "far-away\n4242\n\nkato\n";
    const std::string otherLock = data.File("other.RND.~lock");
    ASSERT_TRUE(WriteFileBytes(Lock(), foreign));
    ASSERT_TRUE(WriteFileBytes(otherLock, foreign));
    ASSERT_TRUE(Start());
    // Not taken over, opened read-only.
    ui.AnswerMessageBoxes({IDNO, IDYES});
    ASSERT_TRUE(g_MainDoc->OnOpenDocument(path.c_str()));
    ui.AnswerMessageBoxes({IDOK});
    Command(ID_TIN_CALC);
    ASSERT_EQ(g_TriValid, -1);
    // Each set with a TIN beside its points, which a point export writes or removes.
    const auto setBytes = [&](const std::string& stem) {
        return ReadFileBytes(data.File(stem + ".RND")) + "|" + ReadFileBytes(data.File(stem + ".TRI"));
    };
    for (const char* stem : {"site", "other"}) ASSERT_TRUE(WriteFileBytes(data.File(std::string(stem) + ".TRI"), "a TIN"));
    const std::string ours = setBytes("site"), theirs = setBytes("other");
    const std::string named = U8(u8"ホスト far-away、プロセス 4242、ユーザー kato");

    const struct {
        const char* name;
        void (*run)();
    } exports[] = {{"unused points", WriteTinUnusedPoints}, {"lattice points", RunTriangleArrayCommand}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        // Onto the set opened read-only: refused, and said.
        ui.ClearMessageBoxes();
        ui.NextFileDialog({path});
        e.run();
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"は読み取り専用で開いているため"))) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(setBytes("site"), ours);
        // Onto a set another program has open: asked, and No writes nothing.
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO});
        ui.NextFileDialog({other});
        e.run();
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"は別のプログラムが開いています"))) << ui.MessageBoxes()[0].text;
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, named)) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(setBytes("other"), theirs);
        EXPECT_EQ(ReadFileBytes(otherLock), foreign);
    }
    // Yes writes the lattice over it, and its lock stays the other program's. A
    // mesh frame inside the TIN gives the lattice points to write (without one
    // nothing is written, and the files stay).
    g_MeshOriginX = -31300;
    g_MeshOriginY = -10530;
    g_MeshRotation = 0;
    g_MeshLength = g_MeshWidth = 100;
    g_MeshPitchL = g_MeshPitchW = 10;
    g_MeshValid = 1;
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({other});
    RunTriangleArrayCommand();
    g_MeshValid = 0;
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);   // the question only
    EXPECT_NE(setBytes("other"), theirs);
    EXPECT_EQ(ReadFileBytes(otherLock), foreign);
}

TEST_F(TwoProgramsTest, ClearingTheContoursOfASetOpenReadOnlyKeepsItsSavedFilesAndSaysWhy)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(WriteFileBytes(Lock(), "far-away\n4242\n\nkato\n"));
    ASSERT_TRUE(Start());
    // Not taken over, opened read-only.
    ui.AnswerMessageBoxes({IDNO, IDYES});
    ASSERT_TRUE(g_MainDoc->OnOpenDocument(path.c_str()));
    for (const char* ext : {".ct1", ".ct2"}) ASSERT_TRUE(WriteFileBytes(data.File(std::string("site") + ext), "x"));
    g_ContourValid = -1;
    ui.ClearMessageBoxes();
    ui.OnModal(CDataClear::IDD, [](DialogDriver& d) {
        d.Click(1111);   // the contours
        d.Click(1467);   // run
    });
    // No question about deleting them: a note that they stay (one button).
    Command(ID_FILE_CLEAR_DATA);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"は読み取り専用で開いているため、保存済みのファイルは削除しません")))
        << ui.MessageBoxes()[0].text;
    for (const char* ext : {".ct1", ".ct2"}) EXPECT_EQ(ReadFileBytes(data.File(std::string("site") + ext)), "x") << ext;
    EXPECT_EQ(g_ContourValid, 0);
}

TEST_F(TwoProgramsTest, TwoProgramsStartedAtOnceOnASetOneHasItAndTheOtherNamesIt)
{
    const std::string path = CopyDemo();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string go = data.File("go" + std::to_string(round));
        const auto steps = [&](const char* tag) {
            return std::vector<std::string>{Step("start", ""), Answers({ANSWER_CANCEL}), Step("wait", go),
                                            Step("open", path), Step("signal", go + tag), Step("wait", go + ".end")};
        };
        CSecondProgram first(steps(".a")), second(steps(".b"));
        const pid_t firstPid = first.Pid(), secondPid = second.Pid();
        ASSERT_TRUE(WriteFileBytes(go, ""));
        ASSERT_TRUE(first.WaitForFile(go + ".a")) << first.Transcript();
        ASSERT_TRUE(second.WaitForFile(go + ".b")) << second.Transcript();
        ASSERT_TRUE(WriteFileBytes(go + ".end", ""));
        ASSERT_EQ(first.Wait(), 0) << first.Transcript();
        ASSERT_EQ(second.Wait(), 0) << second.Transcript();
        // The questions about the set (a start-up may say other things too).
        const auto lockBoxes = [](const CSecondProgram& p) {
            std::vector<std::string> out;
            for (const std::string& box : p.Boxes())
                if (Has(box, U8(u8"は別のプログラムが開いています"))) out.push_back(box);
            return out;
        };
        const std::vector<std::string> askedFirst = lockBoxes(first), askedSecond = lockBoxes(second);
        ASSERT_EQ(askedFirst.size() + askedSecond.size(), 1u) << first.Transcript() << second.Transcript();
        const bool firstHasIt = askedFirst.empty();
        const std::string& asked = firstHasIt ? askedSecond[0] : askedFirst[0];
        const pid_t winner = firstHasIt ? firstPid : secondPid;
        EXPECT_TRUE(Has(asked, U8(u8"プロセス ") + std::to_string(winner) + U8(u8"、"))) << asked;
        EXPECT_TRUE(Has((firstHasIt ? first : second).Transcript(), "opened 1\n"));
        EXPECT_TRUE(Has((firstHasIt ? second : first).Transcript(), "opened 0\n"));
        std::filesystem::remove(Lock());
    }
}

TEST_F(TwoProgramsTest, AFileRewrittenAtTheSameSizeWithItsTimeRestoredIsNotSavedOverUnasked)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    for (const char* name : {"site.RND", "site.BND"}) {
        SCOPED_TRACE(name);
        // Another program changes one digit and gives the file its old time back.
        const std::string file = data.File(name);
        struct stat was;
        ASSERT_EQ(stat(file.c_str(), &was), 0);
        std::string bytes = ReadFileBytes(file);
        const size_t digit = bytes.find_first_of("123456789", bytes.size() / 2);
        ASSERT_NE(digit, std::string::npos);
        bytes[digit] = bytes[digit] == '9' ? '8' : static_cast<char>(bytes[digit] + 1);
        ASSERT_TRUE(WriteFileBytes(file, bytes));
        const timespec times[2] = {was.st_atim, was.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        struct stat now;
        ASSERT_EQ(stat(file.c_str(), &now), 0);
        ASSERT_EQ(now.st_size, was.st_size);
        ASSERT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);

        EditAndSave(IDNO);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"読み込んだ後に別のプログラムによって変更されています")));
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, file)) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(ReadFileBytes(file), bytes);
        EXPECT_TRUE(g_MainDoc->IsModified());
        // Saved over when the user says so; the set is as it was read from then on.
        ui.AnswerMessageBoxes({IDYES});
        Command(ID_FILE_SAVE);
        EXPECT_FALSE(g_MainDoc->IsModified());
        EXPECT_NE(ReadFileBytes(file), bytes);
    }
}

// On a file system that keeps two-second times and no change time of its own
// (FAT, a share over it), a file rewritten at the same size and given its old
// time back (as a copy tool keeping times does; a write within the same two
// seconds is the same) shows the times it had: a save over it still asks, of
// the data set and of the mesh alike, and a save over a file as saved here asks
// nothing.
TEST_F(TwoProgramsTest, OnAFileSystemOfTwoSecondTimesARewriteOfTheSameSizeIsNotSavedOverUnasked)
{
    const std::string path = CopyDemo(), mesh = data.File("site.MSH");
    ASSERT_TRUE(WriteFileBytes(mesh, MESH_TEXT));
    // Both copied long ago with their times kept.
    const timespec old[2] = {{1500000000, 0}, {1500000000, 0}};
    for (const std::string& file : {path, mesh}) ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    struct TwoSecondTimes {
        TwoSecondTimes() { SimulateTwoSecondFileTimes(true); }
        ~TwoSecondTimes() { SimulateTwoSecondFileTimes(false); }
    } twoSecondTimes;
    ASSERT_TRUE(Start({path.c_str()}));
    ui.NextFileDialog({mesh});
    ASSERT_EQ(OpenMeshFileDialog(), 1);

    const struct {
        const char* name;
        std::string path;
        std::function<bool()> save;
    } cases[] = {
        {"points", path,
         [&] {
             g_RndPoints[2].Z += 1.0;
             g_DataModified = -1;
             Command(ID_FILE_SAVE);
             return !g_MainDoc->IsModified();
         }},
        {"mesh", mesh,
         [&] {
             ui.NextFileDialog({mesh});
             return SaveMeshFileDialog();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = ReadFileBytes(c.path);
        const size_t digit = bytes.find_first_of("123456789", bytes.size() / 2);
        ASSERT_NE(digit, std::string::npos);
        bytes[digit] = bytes[digit] == '9' ? '8' : static_cast<char>(bytes[digit] + 1);
        ASSERT_TRUE(WriteFileBytes(c.path, bytes));
        ASSERT_EQ(utimensat(AT_FDCWD, c.path.c_str(), old, 0), 0);
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO});
        EXPECT_FALSE(c.save());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"読み込んだ後に別のプログラムによって変更されています")));
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, c.path)) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(ReadFileBytes(c.path), bytes);
        ui.AnswerMessageBoxes({IDYES});
        EXPECT_TRUE(c.save());
        EXPECT_NE(ReadFileBytes(c.path), bytes);
        ui.ClearMessageBoxes();
        EXPECT_TRUE(c.save());
        EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});
    }
}

// The mesh and the drawing are saved apart from the data set, each through its
// own save dialog: a save over the file read, changed on disk by another program
// since, asks (default No), No leaves that program's file as it is, and Yes
// writes and makes the file as saved the one the next save compares with.
TEST_F(TwoProgramsTest, ASaveOverAMeshOrDrawingFileAnotherProgramChangedAsksFirst)
{
    ASSERT_TRUE(Start());
    const std::string mesh = data.File("site.MSH"), drawing = data.File("site.DXF");
    ASSERT_TRUE(WriteFileBytes(mesh, MESH_TEXT));
    ASSERT_TRUE(WriteFileBytes(drawing, ReadFileBytes(TestDataPath("dxf", "entities.dxf"))));
    ui.NextFileDialog({mesh});
    ASSERT_EQ(OpenMeshFileDialog(), 1);
    ASSERT_TRUE(ReadBackgroundDxf(drawing.c_str(), DefaultDxfReadOptions(), false));
    ASSERT_GT(g_DxfVertexCount, 0);

    const struct {
        const char* name;
        std::string path;
        bool (*save)();
    } cases[] = {
        {"mesh", mesh, [] { return SaveMeshFileDialog(); }},
        {"drawing", drawing, [] { return SaveVectorDataAs(nullptr, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto save = [&](std::initializer_list<int> answers) {
            ui.ClearMessageBoxes();
            ui.AnswerMessageBoxes(answers);
            ui.NextFileDialog({c.path});
            return c.save();
        };
        // Another program changes the file read here.
        const std::string theirs = ReadFileBytes(c.path) + "\r\n";
        ASSERT_TRUE(WriteFileBytes(c.path, theirs));
        EXPECT_FALSE(save({IDNO}));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const MessageBoxRecord box = ui.MessageBoxes()[0];
        EXPECT_TRUE(Has(box.text, U8(u8"読み込んだ後に別のプログラムによって変更されています"))) << box.text;
        EXPECT_TRUE(Has(box.text, c.path)) << box.text;
        EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
        EXPECT_EQ(ReadFileBytes(c.path), theirs);
        EXPECT_TRUE(save({IDYES}));
        EXPECT_NE(ReadFileBytes(c.path), theirs);
        // Saved here, unchanged since: the next save asks nothing.
        EXPECT_TRUE(save({}));
        EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});
    }
}

namespace {

// The demo set as another program's save leaves it: the first point 1 m higher
// and the outline without its last point.
struct stOtherSave {
    std::string rnd, bnd;
};

stOtherSave OtherSaveOfDemo()
{
    stOtherSave s{ReadFileBytes(SampleFilePath("demo_site.RND")), ReadFileBytes(SampleFilePath("demo_site.BND"))};
    const size_t z = s.rnd.find("33.812");
    const size_t count = s.bnd.find("    48\r\n");
    const size_t last = s.bnd.rfind("    48\r\n");
    if (z == std::string::npos || count == std::string::npos || last == count) return {};
    s.rnd.replace(z, 6, "34.812");
    s.bnd.erase(last);
    s.bnd.replace(count, 8, "    47\r\n");
    return s;
}

// Puts bytes in place at path as a save does: a whole new file renamed over it.
void PutInPlace(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(WriteFileBytes(path + ".new", bytes));
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

} // namespace

// A set read while another program's save puts its files in place: the data file
// read before the save and its companions after it would pair the old points with
// the new outline (or TIN). The open reads the set again once the save is done,
// and refuses a set that keeps changing, or whose save stays half done, rather
// than hold such a pair.
TEST_F(TwoProgramsTest, ASetSavedByAnotherProgramWhileItIsReadIsReadAgainOrRefused)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start());
    const stOtherSave other = OtherSaveOfDemo();
    ASSERT_FALSE(other.rnd.empty());

    // The save lands once, between the data file and its outline.
    int saves = 0;
    SetBetweenSetFilesHook([&] {
        if (saves++ > 0) return;
        PutInPlace(path, other.rnd);
        PutInPlace(data.File("site.BND"), other.bnd);
    });
    ui.ClearMessageBoxes();
    EXPECT_TRUE(g_MainDoc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});
    ASSERT_GE(g_RndCount, 1);
    EXPECT_DOUBLE_EQ(g_RndPoints[1].Z, 34.812);
    EXPECT_EQ(g_BndList[0], 47);
    EXPECT_FALSE(g_MainDoc->IsModified());

    // A save at every read: refused, naming the file, and nothing of it held.
    ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(SampleFilePath("demo_site.RND"))));
    SetBetweenSetFilesHook([&] {
        static int turn = 0;
        PutInPlace(data.File("site.BND"), ++turn % 2 ? other.bnd : ReadFileBytes(SampleFilePath("demo_site.BND")));
    });
    ui.ClearMessageBoxes();
    EXPECT_FALSE(g_MainDoc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << ::testing::PrintToString(ui.MessageBoxTexts());
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"読み込んでいる間に別のプログラムが保存を続けていた")));
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, path));
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_TRUE(g_MainDoc->GetPathName().IsEmpty());
    EXPECT_EQ(g_DataFilePath[0], '\0');
    SetBetweenSetFilesHook(nullptr);

    // Another set's save under way in the folder leaves this one alone.
    const std::string theirs =
        data.File("other.RND.~save." + std::to_string(static_cast<long>(getppid())) + ".0123abcd.set");
    ASSERT_TRUE(WriteFileBytes(theirs, "terrava save set 1\n"));
    ui.ClearMessageBoxes();
    EXPECT_TRUE(g_MainDoc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});
    ASSERT_EQ(std::remove(theirs.c_str()), 0);

    // A running program's save of this set whose journal stays beside it (it is
    // putting the files in place): the open waits for it, then refuses.
    const std::string journal =
        data.File("site.RND.~save." + std::to_string(static_cast<long>(getppid())) + ".0123abcd.set");
    ASSERT_TRUE(WriteFileBytes(journal, "terrava save set 1\n"));
    ui.ClearMessageBoxes();
    EXPECT_FALSE(g_MainDoc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << ::testing::PrintToString(ui.MessageBoxTexts());
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"読み込んでいる間に別のプログラムが保存を続けていた")));
    EXPECT_EQ(g_RndCount, 0);
    // Its save done, the set opens.
    ASSERT_EQ(std::remove(journal.c_str()), 0);
    ui.ClearMessageBoxes();
    EXPECT_TRUE(g_MainDoc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(g_RndPoints[1].Z, 33.812);
}
