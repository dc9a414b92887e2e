// Companions of a data set that the open could not read, through the next save:
// the bytes on disk stay as they were (and so do the files made from them),
// the rest of the set is written as a save of a sound set writes it, and the
// save names the files it left alone. Once the store holds new data the file
// is replaced only when the user agrees. The program headless, with scripted
// answers; the alignment set is the golden set of the alignment tests.

#include "tests/frame/ProgramFixture.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "background/BackImage.h"
#include "tests/support/Utf8.h"

#include <filesystem>
#include <map>
#include <set>

namespace {

const char* const kAlignmentFiles[] = {".ALG", ".RSN", ".YSO", ".RUT", ".ODN", ".JDN", ".QDN"};

using SetBytes = std::map<std::string, std::string>;   // extension -> bytes

class UnreadCompanionsTest : public ProgramTest {
protected:
    // The golden alignment set as "set.*" in folder.
    static void CopyAlignmentSet(const TestTempDir& folder)
    {
        for (const char* ext : kAlignmentFiles)
            std::filesystem::copy_file(TestDataPath("alignment", (std::string("golden/set") + ext).c_str()),
                                       folder.File(std::string("set") + ext));
    }
    static SetBytes AlignmentBytes(const TestTempDir& folder)
    {
        SetBytes out;
        for (const char* ext : kAlignmentFiles) out[ext] = ReadFileBytes(folder.File(std::string("set") + ext));
        return out;
    }
    void OpenAlignment(const TestTempDir& folder)
    {
        ui.ClearMessageBoxes();
        ASSERT_TRUE(g_MainDoc->OnOpenDocument(folder.File("set.ALG").c_str()));
        ui.Pump();
    }
    // The edit every case saves: the second IP moved, which the alignment and
    // curve-element files show.
    static void MoveSecondIp() { g_IpPoints[2].x += 1.0; }
};

// One byte of the file turned into a NUL: refused as no text.
void Damage(const std::string& path)
{
    std::string bytes = ReadFileBytes(path);
    bytes[bytes.size() / 2] = '\0';
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}

} // namespace

TEST_F(UnreadCompanionsTest, AnAlignmentSaveLeavesWhatWasNotReadAndWhatHangsOnItAndSaysSo)
{
    ASSERT_TRUE(Start());
    // What a save of the sound set writes after the same edit.
    TestTempDir sound;
    CopyAlignmentSet(sound);
    OpenAlignment(sound);
    ASSERT_TRUE(ui.MessageBoxes().empty());
    MoveSecondIp();
    ASSERT_TRUE(g_MainDoc->OnSaveDocument(sound.File("set.ALG").c_str()));
    ASSERT_TRUE(ui.MessageBoxes().empty());
    const SetBytes saved = AlignmentBytes(sound);
    ASSERT_NE(saved.at(".ALG"), ReadFileBytes(TestDataPath("alignment", "golden/set.ALG")));

    struct Case {
        const char* name;
        const char* damaged;
        std::function<void(const std::string&)> make;
        std::set<std::string> left;   // the stations carry the sections, the sections the route and profile files
    };
    const auto cutBlock = [](const std::string& p) {
        std::filesystem::copy_file(TestDataPath("alignment", "bad/rsn_cut_block.RSN"), p,
                                   std::filesystem::copy_options::overwrite_existing);
    };
    const auto linkToItself = [](const std::string& p) {
        std::filesystem::remove(p);
        std::filesystem::create_symlink(p, p);
    };
    const Case cases[] = {
        {"stations cut in a block", ".RSN", cutBlock, {".RSN", ".ODN", ".RUT", ".JDN"}},
        {"stations a link to itself", ".RSN", linkToItself, {".RSN", ".ODN", ".RUT", ".JDN"}},
        {"curve elements with a NUL", ".YSO", Damage, {".YSO"}},
        {"cross sections with a NUL", ".ODN", Damage, {".ODN", ".RUT", ".JDN"}},
        {"longitudinal section with a NUL", ".JDN", Damage, {".JDN"}},
        {"quick sections with a NUL", ".QDN", Damage, {".QDN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTempDir folder;
        CopyAlignmentSet(folder);
        const std::string damaged = folder.File(std::string("set") + c.damaged);
        c.make(damaged);
        const SetBytes before = AlignmentBytes(folder);
        OpenAlignment(folder);
        for (const MessageBoxRecord& box : ui.MessageBoxes())   // what the open says names the file
            EXPECT_NE(box.text.find(damaged), std::string::npos) << box.text;

        MoveSecondIp();
        ui.ClearMessageBoxes();
        ASSERT_TRUE(g_MainDoc->OnSaveDocument(folder.File("set.ALG").c_str()));
        const SetBytes after = AlignmentBytes(folder);
        for (const char* ext : kAlignmentFiles) {
            SCOPED_TRACE(ext);
            // A file left alone as it was; everything else as the sound set's save.
            if (c.left.count(ext)) EXPECT_EQ(after.at(ext), before.at(ext));
            else EXPECT_EQ(after.at(ext), saved.at(ext));
        }
        EXPECT_TRUE(std::filesystem::is_symlink(damaged) ||
                    std::filesystem::symlink_status(damaged).type() == std::filesystem::file_type::regular);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.rfind(U8(u8"次のファイルはデータを開いたときに読み込めなかったため、上書きせずにそのまま残しました。"), 0), 0u);
        for (const char* ext : kAlignmentFiles)
            EXPECT_EQ(said.find(folder.File(std::string("set") + ext)) != std::string::npos, c.left.count(ext) == 1)
                << ext << " in " << said;
    }
}

TEST_F(UnreadCompanionsTest, NewDataForAnUnreadFileReplaceItOnlyWhenTheUserAgrees)
{
    ASSERT_TRUE(Start());
    TestTempDir folder;
    CopyAlignmentSet(folder);
    Damage(folder.File("set.RSN"));
    const SetBytes before = AlignmentBytes(folder);
    OpenAlignment(folder);
    ASSERT_EQ(g_RsnStationCount, 0);
    // New stations (those of the sound file): the store holds data again.
    TestTempDir other;
    CopyAlignmentSet(other);
    ASSERT_EQ(ReadRsnFile(other.File("set.ALG").c_str()), 0);
    ASSERT_GT(g_RsnStationCount, 0);

    // No: nothing of the set is saved.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_FALSE(g_MainDoc->OnSaveDocument(folder.File("set.ALG").c_str()));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(folder.File("set.RSN")), std::string::npos);
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(AlignmentBytes(folder), before);

    // Yes: the stations are written; the sections not read stay, and are named.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    ASSERT_TRUE(g_MainDoc->OnSaveDocument(folder.File("set.ALG").c_str()));
    SetBytes after = AlignmentBytes(folder);
    EXPECT_EQ(after.at(".RSN"), ReadFileBytes(other.File("set.RSN")));
    for (const char* ext : {".ODN", ".RUT", ".JDN"}) EXPECT_EQ(after.at(ext), before.at(ext)) << ext;
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text.find(folder.File("set.RSN")), std::string::npos);
    EXPECT_NE(ui.MessageBoxes()[1].text.find(folder.File("set.ODN")), std::string::npos);

    // The stations file holds the store now: the next save asks no more.
    ui.ClearMessageBoxes();
    ASSERT_TRUE(g_MainDoc->OnSaveDocument(folder.File("set.ALG").c_str()));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
}

// A save under another name or in another folder: what the open could not read
// is carried there byte for byte (an emptied file would lose it), what has no
// bytes (a link to itself) is not made there, and the save names both. Saves at
// the new place then treat the carried files as unread there.
TEST_F(UnreadCompanionsTest, ASaveElsewhereTakesWhatWasNotReadAlongAsItIsAndSaysSo)
{
    ASSERT_TRUE(Start());
    TestTempDir sound;
    CopyAlignmentSet(sound);
    OpenAlignment(sound);
    MoveSecondIp();
    ASSERT_TRUE(g_MainDoc->OnSaveDocument(sound.File("set.ALG").c_str()));
    const SetBytes saved = AlignmentBytes(sound);

    struct Case {
        const char* name;
        const char* damaged;
        std::function<void(const std::string&)> make;
        std::set<std::string> carried;   // the stations carry the sections, the sections the route and profile files
        std::set<std::string> notMade;
    };
    const Case cases[] = {
        {"stations cut in a block", ".RSN",
         [](const std::string& p) {
             std::filesystem::copy_file(TestDataPath("alignment", "bad/rsn_cut_block.RSN"), p,
                                        std::filesystem::copy_options::overwrite_existing);
         },
         {".RSN", ".ODN", ".RUT", ".JDN"}, {}},
        {"stations a link to itself", ".RSN",
         [](const std::string& p) {
             std::filesystem::remove(p);
             std::filesystem::create_symlink(p, p);
         },
         {".ODN", ".RUT", ".JDN"}, {".RSN"}},
        {"cross sections with a NUL", ".ODN", Damage, {".ODN", ".RUT", ".JDN"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTempDir folder, elsewhere;
        CopyAlignmentSet(folder);
        c.make(folder.File(std::string("set") + c.damaged));
        const SetBytes before = AlignmentBytes(folder);
        OpenAlignment(folder);
        MoveSecondIp();

        // 縦横断データ保存 into another folder.
        ui.ClearMessageBoxes();
        ui.NextFileDialog({elsewhere.File("set.ALG")});
        Command(ID_FILE_SAVE_ALG);
        for (const char* ext : {".ALG", ".RSN", ".YSO", ".RUT", ".ODN", ".JDN"}) {
            SCOPED_TRACE(ext);
            const std::string file = elsewhere.File(std::string("set") + ext);
            if (c.notMade.count(ext)) EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
            else if (c.carried.count(ext)) EXPECT_EQ(ReadFileBytes(file), before.at(ext));
            else EXPECT_EQ(ReadFileBytes(file), saved.at(ext));
        }
        EXPECT_EQ(AlignmentBytes(folder), before);   // the set read stays as it was
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_NE(said.find(U8(u8"元のファイルの内容をそのまま書き込みました。")), std::string::npos) << said;
        EXPECT_EQ(said.find(U8(u8"作りませんでした。")) != std::string::npos, !c.notMade.empty()) << said;
        for (const char* ext : kAlignmentFiles)
            EXPECT_EQ(said.find(elsewhere.File(std::string("set") + ext)) != std::string::npos,
                      c.carried.count(ext) + c.notMade.count(ext) == 1)
                << ext << " in " << said;

        // Saved again there: the carried files are left as they are, and named so.
        const SetBytes carried = AlignmentBytes(elsewhere);
        ui.ClearMessageBoxes();
        ASSERT_TRUE(g_MainDoc->OnSaveDocument(elsewhere.File("set.ALG").c_str()));
        for (const std::string& ext : c.carried) EXPECT_EQ(ReadFileBytes(elsewhere.File("set" + ext)), carried.at(ext)) << ext;
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(u8"次のファイルはデータを開いたときに読み込めなかったため、上書きせずにそのまま残しました。"), 0), 0u);
    }
}

// The point set saved as another name with a TIN file the open refused: the
// TIN file goes along as it was.
TEST_F(UnreadCompanionsTest, APointSetSavedAsAnotherNameTakesTheRefusedTinAlong)
{
    const std::string path = CopyDemo();
    std::filesystem::copy_file(TestDataPath("app", "bad/truncated_record.TRI"), data.File("site.TRI"));
    const std::string tin = ReadFileBytes(data.File("site.TRI"));
    ASSERT_TRUE(Start({path.c_str()}));
    ASSERT_EQ(g_TriValid, 0);

    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("copy.RND")});
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(ReadFileBytes(data.File("copy.TRI")), tin);
    EXPECT_EQ(ReadFileBytes(data.File("site.TRI")), tin);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(data.File("copy.TRI")), std::string::npos);
}

TEST_F(UnreadCompanionsTest, APlacementCutShortStaysBesideTheUnplacedImage)
{
    const std::string path = CopyDemo();
    std::filesystem::copy_file(TestDataPath("background", "bmp24.bmp"), data.File("site.BMP"));
    // Two corners of four: the image comes unplaced.
    const std::string placement = "*\r\n*\r\n*\r\n      100.000      200.000 \r\n      100.000      213.000 \r\n";
    ASSERT_TRUE(WriteFileBytes(data.File("site.MPI"), placement));
    ASSERT_TRUE(Start({path.c_str()}));
    ASSERT_NE(g_MainImageBits, nullptr);
    ASSERT_EQ(g_MainImage.placeState, BACK_IMAGE_UNPLACED);

    g_RndPoints[1].Z += 1.0;
    ui.ClearMessageBoxes();
    ASSERT_TRUE(g_MainDoc->OnSaveDocument(path.c_str()));
    EXPECT_EQ(ReadFileBytes(data.File("site.MPI")), placement);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(data.File("site.MPI")), std::string::npos);
}

// An image placed on four corners that are no parallelogram: the world file
// cannot hold the south-east corner, which is told, but only once the save has
// put all its files in place, never between them.
TEST_F(UnreadCompanionsTest, TheWorldFileCornerGapIsToldAfterTheSaveHasWrittenItsFiles)
{
    const std::string path = CopyDemo();
    std::filesystem::copy_file(TestDataPath("background", "bmp24.bmp"), data.File("site.BMP"));
    const std::string placement = "*\r\n*\r\n*\r\n      100.000      200.000 \r\n      100.000      213.000 \r\n"
                                  "       90.000      200.000 \r\n       93.000      217.000 \r\n";
    ASSERT_TRUE(WriteFileBytes(data.File("site.MPI"), placement));
    ASSERT_TRUE(Start({path.c_str()}));
    ASSERT_NE(g_MainImage.placeState, BACK_IMAGE_UNPLACED);

    const std::string copy = data.File("copy.RND");
    int told = 0;
    bool pointsInPlace = false;
    ui.ClearMessageBoxes();
    ui.OnMessageBox([&](const MessageBoxRecord& box) {
        if (box.text.find(U8(u8"南東の隅")) == std::string::npos) return;
        ++told;
        pointsInPlace = std::filesystem::exists(copy);
    });
    ASSERT_TRUE(g_MainDoc->OnSaveDocument(copy.c_str()));
    ui.OnMessageBox({});
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(pointsInPlace) << "told while the save was still writing its files";
}
