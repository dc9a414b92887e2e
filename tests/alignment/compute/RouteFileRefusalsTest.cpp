// What the readers of an alignment data set do with files cut short, lines ended
// by a lone CR, NUL bytes, holes of sparse files, files far too long, FIFOs and
// folders: each file is read with the values of the sound file, or refused with
// one message naming the file, the line and what is wrong, and the data set in
// memory stays as it was. Headless, on the document's globals.

#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "tests/alignment/RouteDataSet.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstddef>
#include <sys/stat.h>

namespace {

// How a case puts its file in place of the sound one.
enum class Make {
    Text,       // the text made from the sound file's
    Fifo,       // a FIFO of that name
    Folder,     // a folder of that name
    LongHole,   // the sound file followed by a hole up to 2 GiB
    ShortHole,  // the sound file followed by a hole of 1 MiB
};

constexpr int LAST_LINE = -1;   // the line expected is the last of the text made

struct Case {
    const char* name;
    const char* ext;                                  // the file of the set the case replaces
    Make make;
    std::function<std::string(const std::string&)> text;
    std::function<bool(const char*)> read;            // true when the reader read the file
    bool companion;                                   // a companion of the open set: noted as unread
    int line;                                         // the line named (0: none)
    const char8_t* says;                              // part of the message; null: read, no message
};

std::string Cut(const std::string& s) { return s.substr(0, s.size() / 2); }
std::string CrOnly(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != '\n') out += c;
    return out;
}
std::string WithoutLastLine(const std::string& s) { return s.substr(0, s.rfind('\n', s.size() - 2) + 1); }
// A NUL byte at the start of line 3.
std::string NulOnLine3(const std::string& s)
{
    std::string out = s;
    out[out.find('\n', out.find('\n') + 1) + 1] = '\0';
    return out;
}
std::string Same(const std::string& s) { return s; }

int LinesOf(const std::string& s)
{
    return static_cast<int>(std::count(s.begin(), s.end(), '\n')) + (s.empty() || s.back() == '\n' ? 0 : 1);
}

bool AlgRead(const char* p) { return ReadAlgFile(p) == 0; }
bool RsnRead(const char* p) { return ReadRsnFile(p) == 0; }
bool YsoRead(const char* p) { return ReadYsoFile(p) == 0; }
bool OdnRead(const char* p) { return ReadOdnFile(p) == 0; }
bool JdnRead(const char* p) { return ReadJdnFile(p) == 0; }
bool QdnRead(const char* p) { return ReadQdnFile(p) == -1; }
bool OtherAlgRead(const char* p) { return ReadOtherAlgFile(p) == 0; }
bool OtherRsnRead(const char* p) { return ReadOtherRsnFile(p) == 0; }

class RouteFileRefusals : public RouteDataTest {
protected:
    void SetUp() override
    {
        RouteDataTest::SetUp();
        base = WriteSet();
        // The set as its readers take the sound files.
        for (auto read : {AlgRead, RsnRead, YsoRead, OdnRead, JdnRead, QdnRead}) ASSERT_TRUE(read(base.c_str()));
        ASSERT_TRUE(ui.MessageBoxes().empty());
    }
    std::string File(const char* ext) { return RouteCompanion(base.c_str(), (std::string(".") + ext).c_str()); }

    std::string base;
};

} // namespace

TEST_F(RouteFileRefusals, EachFileIsReadWholeOrRefusedWithItsLineAndTheSetStays)
{
    const Case cases[] = {
        {"alignment cut in half", "ALG", Make::Text, Cut, AlgRead, false, LAST_LINE, u8"値がありません"},
        {"alignment with lines ended by CR only", "ALG", Make::Text, CrOnly, AlgRead, false, 0, nullptr},
        {"empty alignment", "ALG", Make::Text, [](const std::string&) { return std::string(); }, AlgRead, false, 0,
         u8"ファイルが空です"},
        {"alignment with a NUL byte", "ALG", Make::Text, NulOnLine3, AlgRead, false, 0,
         u8"テキストファイルではありません（3 行目）"},
        {"alignment that is a FIFO", "ALG", Make::Fifo, Same, AlgRead, false, 0, u8"を開けないため"},
        {"alignment followed by a 2 GiB hole", "ALG", Make::LongHole, Same, AlgRead, false, 0, u8"長すぎます"},
        {"another route's alignment cut in half", "ALG", Make::Text, Cut, OtherAlgRead, false, LAST_LINE,
         u8"値がありません"},
        {"stations cut in half", "RSN", Make::Text, Cut, RsnRead, true, LAST_LINE, u8"測点の途中で"},
        {"stations without their end line", "RSN", Make::Text, WithoutLastLine, RsnRead, true, LAST_LINE,
         u8"終わりの「**」の行の前で"},
        {"stations with lines ended by CR only", "RSN", Make::Text, CrOnly, RsnRead, true, 0, nullptr},
        {"stations that are a FIFO", "RSN", Make::Fifo, Same, RsnRead, true, 0, u8"を開けないため"},
        {"stations that are a folder", "RSN", Make::Folder, Same, RsnRead, true, 0, u8"を開けないため"},
        {"stations followed by a 1 MiB hole", "RSN", Make::ShortHole, Same, RsnRead, true, 0,
         u8"テキストファイルではありません"},
        {"stations followed by a 2 GiB hole", "RSN", Make::LongHole, Same, RsnRead, true, 0, u8"長すぎます"},
        {"another route's stations cut in half", "RSN", Make::Text, Cut, OtherRsnRead, false, LAST_LINE,
         u8"測点の途中で"},
        {"curve elements cut in half", "YSO", Make::Text, Cut, YsoRead, true, LAST_LINE, u8"途中で切れています"},
        {"curve elements without EP", "YSO", Make::Text,
         [](const std::string& s) { return s.substr(0, s.rfind("_E\r\n") + 4); }, YsoRead, true, LAST_LINE,
         u8"終点（EP）の要素の前で"},
        {"curve elements with lines ended by CR only", "YSO", Make::Text, CrOnly, YsoRead, true, 0, nullptr},
        {"curve elements followed by a 2 GiB hole", "YSO", Make::LongHole, Same, YsoRead, true, 0, u8"長すぎます"},
        {"sections cut in half", "ODN", Make::Text, Cut, OdnRead, true, LAST_LINE, u8"値がありません"},
        {"sections with lines ended by CR only", "ODN", Make::Text, CrOnly, OdnRead, true, 0, nullptr},
        {"sections that are a FIFO", "ODN", Make::Fifo, Same, OdnRead, true, 0, u8"を開けないため"},
        {"sections that are a folder", "ODN", Make::Folder, Same, OdnRead, true, 0, u8"を開けないため"},
        {"sections followed by a 2 GiB hole", "ODN", Make::LongHole, Same, OdnRead, true, 0, u8"長すぎます"},
        {"longitudinal points with lines ended by CR only", "JDN", Make::Text, CrOnly, JdnRead, true, 0, nullptr},
        {"longitudinal points followed by a 2 GiB hole", "JDN", Make::LongHole, Same, JdnRead, true, 0,
         u8"長すぎます"},
        {"quick sections cut in half", "QDN", Make::Text, Cut, QdnRead, true, LAST_LINE, u8"値がありません"},
        {"quick sections with lines ended by CR only", "QDN", Make::Text, CrOnly, QdnRead, true, 0, nullptr},
        {"quick sections that are a FIFO", "QDN", Make::Fifo, Same, QdnRead, true, 0, u8"を開けないため"},
        {"quick sections followed by a 2 GiB hole", "QDN", Make::LongHole, Same, QdnRead, true, 0, u8"長すぎます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the reader makes of the sound file.
        ASSERT_TRUE(c.read(base.c_str()));
        const SetState loaded = SetState::Now();
        const std::string path = File(c.ext);
        const std::string sound = ReadFileBytes(path);
        const std::string text = c.text(sound);
        std::filesystem::remove(path);
        switch (c.make) {
        case Make::Text: ASSERT_TRUE(WriteFileBytes(path, text)); break;
        case Make::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        case Make::Folder: ASSERT_TRUE(std::filesystem::create_directory(path)); break;
        case Make::LongHole:
        case Make::ShortHole:
            ASSERT_TRUE(WriteFileBytes(path, text));
            std::filesystem::resize_file(path, c.make == Make::LongHole ? uint64_t{1} << 31 : text.size() + (1 << 20));
            break;
        }
        ForgetUnreadCompanions();
        ui.ClearMessageBoxes();

        EXPECT_EQ(c.read(base.c_str()), c.says == nullptr);
        EXPECT_TRUE(SetState::Now() == loaded) << "the set in memory changed";
        if (c.says) {
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            const std::string& said = ui.MessageBoxes()[0].text;
            EXPECT_EQ(said.find(path), 0u) << said;
            EXPECT_NE(said.find(U8(c.says)), std::string::npos) << said;
            if (c.line != 0) {
                const int line = c.line == LAST_LINE ? LinesOf(text) : c.line;
                EXPECT_NE(said.find(std::to_string(line) + U8(u8" 行目")), std::string::npos) << said;
            }
        } else {
            EXPECT_TRUE(ui.MessageBoxes().empty());
        }
        EXPECT_EQ(IsUnreadCompanion(path.c_str()), c.says && c.companion);

        std::filesystem::remove(path);
        ASSERT_TRUE(WriteFileBytes(path, sound));
        g_OtherIpCount = g_OtherRsnStationCount = 0;
    }
}
