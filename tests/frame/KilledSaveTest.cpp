// A program killed at a random moment while it saves a data set with a TIN, an
// alignment and sections: every time, the files on disk are one save's whole
// set (the point set and the alignment set each), and the next program opens
// them complete, with nothing left beside them and no question about the lock
// the killed program left. The saving program is a second copy of the program
// (helpers/data_set_program.cpp) that saves the two sets over and over, each
// save with the other of two marks in every file; the two whole sets of each
// mark are made first and compared byte for byte.
//
// The suite runs a small grid and a few kills. TERRAVA_KILL_POINTS (points,
// a square number) and TERRAVA_KILL_ROUNDS (kills) make it a long run by hand,
// TERRAVA_KILL_SEED another series of moments.

#include "tests/frame/ProgramFixture.h"
#include "tests/frame/SecondProgram.h"

#include "app/DocFileFormats.h"
#include "tests/support/Utf8.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sys/time.h>
#include <vector>

namespace {

constexpr int DEFAULT_POINTS = 10000;
constexpr int DEFAULT_ROUNDS = 4;
constexpr unsigned DEFAULT_SEED = 72;
constexpr double GRID_FROM = -50.0, GRID_TO = 350.0;   // metres, around the golden alignment
const char* const kPointSet[] = {".RND", ".TRI", ".BND"};
const char* const kAlignmentSet[] = {".ALG", ".RSN", ".YSO", ".RUT", ".ODN", ".JDN"};

long EnvNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atol(text) : fallback;
}

double NowMs()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0;
}

// A grid of side x side points on a gently rolling surface, as the program
// writes it, with the outline of its border points.
void WriteGrid(const std::string& path, const std::string& outline, int side)
{
    const auto index = [side](int i, int j) { return i * side + j + 1; };
    std::vector<int> border;
    for (int j = 0; j < side - 1; ++j) border.push_back(index(0, j));
    for (int i = 0; i < side - 1; ++i) border.push_back(index(i, side - 1));
    for (int j = side - 1; j > 0; --j) border.push_back(index(side - 1, j));
    for (int i = side - 1; i > 0; --i) border.push_back(index(i, 0));
    std::string bnd;
    for (int k = 0; k < RND_HEADER_LINES; ++k) bnd += std::string(DOC_ASTERISK_LINE) + "\r\n";
    bnd += "BOUND1\r\n";
    char number[16];
    std::snprintf(number, sizeof(number), "%6d\r\n", static_cast<int>(border.size()));
    bnd += number;
    for (int b : border) {
        std::snprintf(number, sizeof(number), "%6d\r\n", b);
        bnd += number;
    }
    ASSERT_TRUE(WriteFileBytes(outline, bnd));

    std::string text(RND_HEADER_LINES * (RND_HEADER_ASTERISKS + 2) + 1, '\0');
    text.resize(static_cast<size_t>(FormatRndHeader(0, text.data())));
    std::string line(RND_LINE_BYTES, '\0');
    const double step = (GRID_TO - GRID_FROM) / (side - 1);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            stRndPoint p;
            ClearRndPoint(&p);
            std::snprintf(p.name, sizeof(p.name), "G%d", i * side + j + 1);
            p.X = GRID_FROM + i * step;
            p.Y = GRID_FROM + j * step;
            p.Z = 20.0 + 3.0 * std::sin(p.X / 40.0) + 2.0 * std::cos(p.Y / 55.0);
            ASSERT_TRUE(FormatRndLine(&p, line.data()));
            text += line;
        }
    ASSERT_TRUE(WriteFileBytes(path, text));
}

using SetFiles = std::map<std::string, std::string>;   // extension -> bytes

class KilledSaveTest : public ProgramTest {
protected:
    std::string File(const char* ext) const { return data.File(std::string("site") + ext); }
    template <size_t N>
    SetFiles Read(const char* const (&exts)[N]) const
    {
        SetFiles out;
        for (const char* ext : exts) out[ext] = ReadFileBytes(File(ext));
        return out;
    }
    std::string Step(const char* verb, const std::string& arg) const { return std::string(verb) + ":" + arg; }
    std::string Sets() const { return File(".RND") + ":" + File(".ALG"); }
    // A program that opens both sets, does steps and says what it holds.
    std::string Run(std::vector<std::string> steps)
    {
        steps.insert(steps.begin(), {Step("start", File(".RND")), Step("open", File(".ALG"))});
        steps.push_back("report");
        CSecondProgram program(steps);
        EXPECT_EQ(program.Wait(300), 0) << program.Transcript();
        return program.Transcript();
    }
};

} // namespace

TEST_F(KilledSaveTest, AKillAtAnyMomentOfASaveLeavesOneSavesWholeSetThatOpensComplete)
{
    const int side = static_cast<int>(std::lround(std::sqrt(EnvNumber("TERRAVA_KILL_POINTS", DEFAULT_POINTS))));
    const long rounds = EnvNumber("TERRAVA_KILL_ROUNDS", DEFAULT_ROUNDS);
    std::mt19937 random(static_cast<unsigned>(EnvNumber("TERRAVA_KILL_SEED", DEFAULT_SEED)));
    WriteGrid(File(".RND"), File(".BND"), side);
    for (const char* ext : kAlignmentSet)
        std::filesystem::copy_file(TestDataPath("alignment", (std::string("golden/set") + ext).c_str()), File(ext));

    // The two whole sets: with the TIN made and mark 0, then mark 1; mark 0 again reads and writes the same bytes.
    const std::string made = Run({"tin", "mark:0", Step("saveset", Sets())});
    const SetFiles points0 = Read(kPointSet), alignment0 = Read(kAlignmentSet);
    Run({"mark:1", Step("saveset", Sets())});
    const SetFiles points1 = Read(kPointSet), alignment1 = Read(kAlignmentSet);
    const std::string counts = made.substr(made.rfind("counts "));
    ASSERT_EQ(counts.rfind("counts " + std::to_string(side * side) + " "), 0u) << made;
    EXPECT_NE(Run({"mark:0", Step("saveset", Sets())}).find(counts), std::string::npos);
    ASSERT_TRUE(Read(kPointSet) == points0);
    ASSERT_TRUE(Read(kAlignmentSet) == alignment0);
    for (const char* ext : kPointSet) ASSERT_TRUE(points0.at(ext) != points1.at(ext)) << ext;
    for (const char* ext : kAlignmentSet) ASSERT_TRUE(alignment0.at(ext) != alignment1.at(ext)) << ext;
    std::set<std::string> setNames;
    for (const auto& e : std::filesystem::directory_iterator(data.Path())) setNames.insert(e.path().filename());

    TestTempDir markers;
    double cycleMs = 0;
    for (long round = 1; round <= rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "kill " << round);
        const std::string ready = markers.File("ready" + std::to_string(round));
        CSecondProgram saving({Step("start", File(".RND")), Step("open", File(".ALG")), Step("signal", ready),
                               Step("loop", Sets())});
        ASSERT_TRUE(saving.WaitForFile(ready, 300)) << saving.Transcript();
        const double start = NowMs();
        if (cycleMs == 0) {
            // The first round learns how long one round of both saves takes.
            ASSERT_TRUE(saving.WaitForFile(File(".RND") + ".cycle", 300)) << saving.Transcript();
            cycleMs = NowMs() - start;
        }
        const double at = std::uniform_real_distribution<double>(0.0, cycleMs * 1.5)(random);
        while (NowMs() - start < at) usleep(1000);
        saving.Kill();
        std::filesystem::remove(File(".RND") + ".cycle");

        // The next program opens both sets complete, asking nothing: the killed
        // one's locks are stale, and it only says it took them over.
        const std::string opened = Run({});
        EXPECT_NE(opened.find(counts), std::string::npos) << opened;
        for (size_t box = opened.find("box "); box != std::string::npos; box = opened.find("box ", box + 1)) {
            const std::string line = opened.substr(box, opened.find('\n', box) - box);
            EXPECT_EQ(line.rfind("box " + std::to_string(IDOK) + " ", 0), 0u) << line;
            EXPECT_NE(line.find(U8(u8"閉じずに終わっています。残っていたロックを引き継ぎました")), std::string::npos) << line;
        }
        const SetFiles points = Read(kPointSet), alignment = Read(kAlignmentSet);
        EXPECT_TRUE(points == points0 || points == points1) << "the point set is no save's whole set";
        EXPECT_TRUE(alignment == alignment0 || alignment == alignment1) << "the alignment set is no save's whole set";
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(data.Path())) names.insert(e.path().filename());
        EXPECT_EQ(names, setNames) << "files of the cut-short save left beside the sets";
    }
}
