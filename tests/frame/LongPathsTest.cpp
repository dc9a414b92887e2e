// Data sets under long paths, as a user opens and saves them: the point set by
// ファイル > 開く and its save, the alignment set by 縦横断データ読込 and its save,
// at paths of 259, 260, 300 and 4,000 bytes (nested folders, each name at most
// 255 bytes). The bytes written are those a save under a short path writes, and
// what the document holds stays. The second program opens the set named on its
// command line. A path longer than the system takes, and a name the save's
// temporary file cannot have, are refused with the limit named and nothing
// held lost.

#include "tests/frame/ProgramFixture.h"
#include "tests/frame/SecondProgram.h"

#include "alignment/IpPoints.h"
#include "sections/SectionStore.h"
#include "tests/support/Utf8.h"
#include "ui/DataClear.h"

#include <filesystem>
#include <map>

namespace {

const char* const kPointFiles[] = {".RND", ".BND", ".TRI"};
const char* const kAlignmentFiles[] = {".ALG", ".RSN", ".YSO", ".RUT", ".ODN", ".JDN", ".QDN"};
constexpr size_t NAME_MAX_BYTES = 255;
constexpr int CLEAR_ROUTE_BOX = 1139, CLEAR_RUN = 1467;

using SetBytes = std::map<std::string, std::string>;   // extension -> bytes

class LongPathsTest : public ProgramTest {
protected:
    static void CopySets(const std::string& folder)
    {
        std::filesystem::copy_file(SampleFilePath("demo_site.RND"), folder + "/site.RND");
        std::filesystem::copy_file(SampleFilePath("demo_site.BND"), folder + "/site.BND");
        for (const char* ext : kAlignmentFiles)
            std::filesystem::copy_file(TestDataPath("alignment", (std::string("golden/set") + ext).c_str()),
                                       folder + "/set" + ext);
    }
    static SetBytes Bytes(const std::string& folder)
    {
        SetBytes out;
        for (const char* ext : kPointFiles) out[ext] = ReadFileBytes(folder + "/site" + ext);
        for (const char* ext : kAlignmentFiles) out[ext] = ReadFileBytes(folder + "/set" + ext);
        return out;
    }
    // Opens the point set and the alignment set of folder as a user does, makes
    // the TIN, edits both and saves both, checking what the document holds.
    void OpenEditAndSave(const std::string& folder)
    {
        ui.ClearMessageBoxes();
        ui.NextFileDialog({folder + "/site.RND"});
        Command(ID_FILE_OPEN);
        ASSERT_EQ(g_RndCount, DEMO_POINTS);
        ASSERT_EQ(Cp932ToUtf8(g_DataFilePath), folder + "/site.RND");
        ui.NextFileDialog({folder + "/set.ALG"});
        Command(ID_ROUTE_READ);
        ASSERT_EQ(g_IpCount, 3);
        ASSERT_EQ(g_RsnStationCount, 14);
        ASSERT_EQ(g_OdnCount, 3);
        EXPECT_TRUE(ui.MessageBoxes().empty()) << ui.MessageBoxes()[0].text;

        Command(ID_TIN_CALC);
        g_RndPoints[2].Z += 1.0;
        g_IpPoints[2].x += 1.0;
        g_DataModified = -1;
        ui.ClearMessageBoxes();
        Command(ID_FILE_SAVE);
        ui.NextFileDialog({folder + "/set.ALG"});
        Command(ID_FILE_SAVE_ALG);
        EXPECT_FALSE(g_MainDoc->IsModified());
        EXPECT_TRUE(ui.MessageBoxes().empty()) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(g_IpCount, 3);
        EXPECT_EQ(g_RsnStationCount, 14);
        EXPECT_EQ(g_OdnCount, 3);
        EXPECT_EQ(Cp932ToUtf8(g_DataFilePath), folder + "/site.RND");
    }
};

} // namespace

TEST_F(LongPathsTest, SetsUnderLongPathsOpenAndSaveAsUnderShortOnes)
{
    ASSERT_TRUE(Start());
    TestTempDir shortRoot;
    const std::string reference = shortRoot.Path();
    CopySets(reference);
    OpenEditAndSave(reference);
    const SetBytes expected = Bytes(reference);
    ASSERT_FALSE(expected.at(".TRI").empty());

    for (size_t total : {259u, 260u, 300u, 4000u}) {
        SCOPED_TRACE(total);
        const std::string folder = FolderForPathOf(data.Path() + "/" + std::to_string(total), total, "site.RND");
        ASSERT_EQ((folder + "/site.RND").size(), total);
        CopySets(folder);
        OpenEditAndSave(folder);
        const SetBytes saved = Bytes(folder);
        for (const auto& [ext, bytes] : expected) EXPECT_TRUE(saved.at(ext) == bytes) << ext;

        // Named on the command line of the second program, the set opens whole
        // (this program has cleared the alignment and taken a new point set).
        ui.OnModal(CDataClear::IDD, [](DialogDriver& d) {
            d.Click(CLEAR_ROUTE_BOX);
            d.Click(CLEAR_RUN);
        });
        Command(ID_FILE_CLEAR_DATA);
        Command(ID_FILE_NEW);
        CSecondProgram second({"start:" + folder + "/site.RND", "open:" + folder + "/set.ALG", "report"});
        ASSERT_EQ(second.Wait(), 0) << second.Transcript();
        EXPECT_NE(second.Transcript().find("opened 1\ncounts 2946 "), std::string::npos) << second.Transcript();
        EXPECT_TRUE(second.Boxes().empty()) << second.Transcript();
    }
}

TEST_F(LongPathsTest, APathLongerThanTheSystemTakesIsRefusedNamingTheLimitAndNothingHeldIsLost)
{
    ASSERT_TRUE(Start());
    TestTempDir folder;
    CopySets(folder.Path());
    OpenEditAndSave(folder.Path());
    const std::string held = g_DataFilePath;
    const SetBytes before = Bytes(folder.Path());
    const auto expectAllHeld = [&] {
        EXPECT_EQ(g_RndCount, DEMO_POINTS);
        EXPECT_NE(g_TriValid, 0);
        EXPECT_EQ(g_IpCount, 3);
        EXPECT_EQ(g_RsnStationCount, 14);
        EXPECT_EQ(g_OdnCount, 3);
        EXPECT_EQ(std::string(g_DataFilePath), held);
        EXPECT_TRUE(Bytes(folder.Path()) == before);
    };

    // A path of more than 4,095 bytes (a name the user typed): not opened, and said why.
    std::string tooLong = folder.Path();
    while (tooLong.size() < 4200) tooLong += "/" + std::string(200, 'd');
    tooLong += "/site.RND";
    ui.ClearMessageBoxes();
    ui.NextFileDialog({tooLong});
    Command(ID_FILE_OPEN);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"パスは 4095 バイト")), std::string::npos) << ui.MessageBoxes()[0].text;
    expectAllHeld();
    // Named on the command line, the program says so before it ends.
    CSecondProgram started({"start:" + tooLong});
    EXPECT_EQ(started.Wait(), 2);
    ASSERT_EQ(started.Boxes().size(), 1u) << started.Transcript();
    EXPECT_NE(started.Boxes()[0].find(U8(u8"パスは 4095 バイト")), std::string::npos) << started.Boxes()[0];

    // A name the save's temporary file cannot have: not saved, and said why.
    const std::string longName = folder.File(std::string(250, 'n') + ".RND");
    g_DataModified = -1;
    ui.ClearMessageBoxes();
    ui.NextFileDialog({longName});
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"ファイル名は 255 バイトまで")), std::string::npos)
        << ui.MessageBoxes()[0].text;
    EXPECT_FALSE(std::filesystem::exists(longName));
    EXPECT_TRUE(g_MainDoc->IsModified());
    expectAllHeld();
}

// A point file whose name fits but whose lock's name (the name and ".~lock")
// is longer than 255 bytes opens, and says that no lock shows it open here;
// one whose lock's name fits opens without a word.
TEST_F(LongPathsTest, ANameTooLongForItsLockOpensAndSaysSo)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        size_t nameBytes;   // with ".RND"
        bool said;
    };
    const Case cases[] = {
        {"lock's name of 255 bytes", NAME_MAX_BYTES - 6, false},
        {"lock's name of 256 bytes", NAME_MAX_BYTES - 5, true},
        {"name of 255 bytes", NAME_MAX_BYTES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = data.File(std::string(c.nameBytes - 4, 'n') + ".RND");
        std::filesystem::copy_file(SampleFilePath("demo_site.RND"), path);
        g_DataModified = 0;
        ui.ClearMessageBoxes();
        ui.NextFileDialog({path});
        Command(ID_FILE_OPEN);
        EXPECT_EQ(g_RndCount, DEMO_POINTS);
        EXPECT_EQ(std::string(g_DataFilePath), path);
        std::error_code tooLong;
        EXPECT_EQ(std::filesystem::exists(path + ".~lock", tooLong), !c.said);
        ASSERT_EQ(ui.MessageBoxes().size(), c.said ? 1u : 0u);
        if (c.said)
            EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"ロックファイル（名前の後に .~lock）を作れません")),
                      std::string::npos)
                << ui.MessageBoxes()[0].text;
    }
}
