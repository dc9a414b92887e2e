// Two copies of the program on one data set, each in its own process: the
// second is told who has the set and opens it read-only (and cannot save over
// it) or for editing; then a save over files the other program saved since
// they were read asks first, and a save onto a set another program has open
// asks too; a lock left by a killed program is taken over, and the lock goes
// when the document closes. The bytes on disk are checked after every save:
// the old files, or the whole new set. This process runs the first program
// headless; the second is helpers/data_set_program.cpp.

#include "tests/frame/ProgramFixture.h"
#include "tests/frame/SecondProgram.h"

#include "platform/fs/DataSetLock.h"
#include "tests/support/Utf8.h"

#include <filesystem>

namespace {

constexpr int ANSWER_YES = IDYES, ANSWER_NO = IDNO, ANSWER_CANCEL = IDCANCEL;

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

TEST_F(TwoProgramsTest, ALockLeftByAKilledProgramIsTakenOverAndGoesWhenTheDocumentCloses)
{
    const std::string path = CopyDemo();
    CSecondProgram killed({Step("start", path), Step("signal", data.File("open")), Step("wait", data.File("never"))});
    const pid_t gone = killed.Pid();
    ASSERT_TRUE(killed.WaitForFile(data.File("open"))) << killed.Transcript();
    killed.Kill();
    ASSERT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(gone));

    ASSERT_TRUE(Start({path.c_str()}));
    EXPECT_EQ(ui.MessageBoxes().size(), 0u);
    EXPECT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(getpid()));
    Command(ID_FILE_NEW);
    EXPECT_FALSE(std::filesystem::exists(Lock()));
}
