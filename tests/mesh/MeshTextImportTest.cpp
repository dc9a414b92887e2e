// The mesh text import through command 2303 as a user runs it (the question, the
// file, the settings dialog), the document's points and TIN it leaves, the files
// it refuses with the loaded data kept, and the mesh data panel's enable rules.
// Headless, with the program frame.

#include "mesh/MeshTextImport.h"

#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "mesh/MeshGridText.h"
#include "platform/base/NumberField.h"
#include "tests/mesh/MeshTestSupport.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

// The process's address space held to what it uses now and `extra` bytes more
// while the object lives, so that a large allocation fails as on a small machine.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(size_t extra)
    {
        getrlimit(RLIMIT_AS, &m_old);
        const std::string statm = ReadFileBytes("/proc/self/statm");   // pages in use first
        int64_t pages = 0;
        const size_t blank = statm.find(' ');
        if (blank == std::string::npos ||
            ReadIntegerField(statm.data(), statm.data() + blank, int64_t{1}, INT64_MAX, &pages) != NUMBER_OK)
            return;
        rlimit held = m_old;
        held.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra;
        m_set = setrlimit(RLIMIT_AS, &held) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (m_set) setrlimit(RLIMIT_AS, &m_old);
    }
    bool Set() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};

// A 3 x 2 grid 10 m apart turned 30 degrees; the second line's middle value is
// missing ("*") and the last one marked C.
constexpr char GRID_TEXT[] = "Ox=100.000\tOy=200.000\tRotate=30.0000000\tl_len=20.000\tw_len=10.000\t"
                             "l_pich=10.000\tw_pich=10.000\t\n"
                             "11.125\t12.125\t13.125\t\n21.125\t*\t23.125C\t\n";

class MeshTextImportTest : public MeshDocTest {
protected:
    void SetUp() override
    {
        MeshDocTest::SetUp();
        LoadTwoPoints();
    }
    // Two points and a line loaded before.
    void LoadTwoPoints()
    {
        ASSERT_EQ(ResizeRndArray(10), 0);
        ASSERT_EQ(ResizeTriLineArray(10), 0);
        g_RndCapacity = g_TriLineCapacity = 10;
        for (int32_t i = 1; i <= 2; ++i) {
            ClearRndPoint(&g_RndPoints[i]);
            g_RndPoints[i].X = i;
            g_RndPoints[i].Z = 5.0;
        }
        g_RndCount = 2;
        WriteRndEndRecord(g_RndPoints, 2);
        g_TriLines[1] = stTriLine{1, 2, TRI_NO_SIDE, TRI_NO_SIDE, 0};
        g_TriLineCount = 1;
        g_RndValid = g_TriValid = -1;
    }
    // 2303 with the file and the settings chosen; OK to giving up the points.
    void Import(const std::string& text, int ruleButton, const char* given = nullptr)
    {
        const std::string path = dir.File("grid.txt");
        ASSERT_TRUE(WriteFileBytes(path, text));
        ui.AnswerMessageBoxes({IDOK, IDOK});
        ui.NextFileDialog({path});
        ui.OnModal(CMeshCsvInp::IDD, [&](DialogDriver& d) {
            EXPECT_FALSE(d.IsEnabled(CMeshCsvInp::IDC_ELEV));
            EXPECT_EQ(d.Text(CMeshCsvInp::IDC_ELEV), "0.000");
            d.Click(ruleButton);
            if (given) {
                EXPECT_TRUE(d.IsEnabled(CMeshCsvInp::IDC_ELEV));
                d.SetText(CMeshCsvInp::IDC_ELEV, given);
            }
            d.Click(CMeshCsvInp::IDC_START);
        });
        testFrame.frame->SendMessage(WM_COMMAND, ID_MESH_TEXT_IMPORT);
    }
    void ExpectPointsKept()
    {
        EXPECT_EQ(g_RndCount, 2);
        EXPECT_EQ(g_RndPoints[2].X, 2.0);
        EXPECT_EQ(g_TriLineCount, 1);
    }
};

}   // namespace

TEST_F(MeshTextImportTest, GridBecomesPointsAndTin)
{
    struct Case {
        const char* name;
        int button;
        const char* given;
        double missingZ;
    };
    const Case cases[] = {
        {"lowest read", CMeshCsvInp::IDC_LOWEST, nullptr, 11.125},
        {"highest read", CMeshCsvInp::IDC_HIGHEST, nullptr, 23.125},
        {"given", CMeshCsvInp::IDC_GIVEN, "7.5", 7.5},
    };
    stMeshTextGrid grid;
    ASSERT_EQ(ParseMeshText(GRID_TEXT, &grid, nullptr), MESH_TEXT_OK);
    const std::vector<stTriLine> lines = MeshTextTinLines(2, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        Import(GRID_TEXT, c.button, c.given);
        // The place without a value is told: it holds the rule's elevation, no height of the file.
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], U8(u8"現在読み込んでいるデータは破棄されますがよろしいですか"));
        EXPECT_EQ(boxes[1].find(dir.File("grid.txt")), 0u) << boxes[1];
        EXPECT_NE(boxes[1].find(U8(u8"値のない 1 点")), std::string::npos) << boxes[1];
        ASSERT_EQ(g_RndCount, 6);
        for (int32_t k = 1; k <= 6; ++k) {
            const stRndPoint& p = g_RndPoints[k];
            EXPECT_NEAR(p.X, grid.points[k - 1].x, 1e-9);
            EXPECT_NEAR(p.Y, grid.points[k - 1].y, 1e-9);
            EXPECT_EQ(p.flag1, k == 5 ? 1 : 0);
        }
        EXPECT_DOUBLE_EQ(g_RndPoints[5].Z, c.missingZ);
        EXPECT_STREQ(g_RndPoints[6].name, "_C");
        EXPECT_EQ(g_RndPoints[7].clipCode, RND_END_MARK);
        // No line or triangle of the TIN uses the missing place: what is left is
        // the triangle 2-3-6, the grid's lines between those points.
        ASSERT_EQ(g_TriLineCount, 3);
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            const auto same = [&](const stTriLine& g) {
                return (g.start == l.start && g.end == l.end) || (g.start == l.end && g.end == l.start);
            };
            EXPECT_NE(std::find_if(lines.begin(), lines.end(), same), lines.end()) << l.start << "-" << l.end;
            for (int32_t end : {l.start, l.end, l.left, l.right}) EXPECT_NE(end, 5) << i;
        }
        EXPECT_EQ(g_TriLines[g_TriLineCount + 1].start, TRI_END_MARK);
        EXPECT_EQ(g_TriValid, -1);
        EXPECT_EQ(g_RndValid, -1);
    }
}

TEST_F(MeshTextImportTest, RefusedFilesKeepTheLoadedData)
{
    struct Case {
        const char* name;
        std::string text;
        const char8_t* said;   // the second message
    };
    // A frame without size, or a pitch of 0 or none: the file, its header line and why.
    const char8_t* const noFrame = u8"メッシュ幅、もしくはメッシュピッチの値が不正です";
    const Case cases[] = {
        {"pitch 0", "0\t0\t0\t20\t10\t0\t10\n1\t2\t3\n", noFrame},
        {"extent below 0", "0\t0\t0\t20\t-10\t10\t10\n1\t2\t3\n", noFrame},
        {"pitch nan", "0\t0\t0\t20\t10\t10\tnan\n1\t2\t3\n", nullptr},
        {"a line missing", "0\t0\t0\t20\t10\t10\t10\n1\t2\t3\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        Import(c.text, CMeshCsvInp::IDC_LOWEST);
        ExpectPointsKept();
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        const std::string& said = ui.MessageBoxes()[1].text;
        EXPECT_NE(said.find(dir.File("grid.txt")), std::string::npos) << said;
        if (c.said) {
            EXPECT_NE(said.find(U8(c.said)), std::string::npos) << said;
            EXPECT_NE(said.find(U8(u8"1 行目")), std::string::npos) << said;
        }
    }
}

// A header whose grid cannot be held (400 million places of one line, 16 bytes
// of file) is told as memory that cannot be had, the loaded data kept.
TEST_F(MeshTextImportTest, AGridTooLargeForTheMemoryKeepsTheLoadedData)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer ends the program where an allocation fails instead of throwing";
#endif
    {
        AddressSpaceLimit limit(size_t{1} << 30);
        ASSERT_TRUE(limit.Set());
        Import("0,0,0,400000000,0.5,1,1\n1\n", CMeshCsvInp::IDC_LOWEST);
    }
    ExpectPointsKept();
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text, U8(u8"ランダム点データのメモリ確保に失敗しました。"));
}

// Every line of the grid's TIN is kept (5 x 5: 56 lines); a grid of one line or
// of one value gives its points and no TIN.
TEST_F(MeshTextImportTest, TheTinHoldsEveryLineOfTheGrid)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t points, lines;
    };
    std::string fiveByFive = "0\t0\t0\t40\t40\t10\t10\n";
    for (int j = 0; j < 5; ++j) fiveByFive += "1\t2\t3\t4\t5\n";
    const Case cases[] = {
        {"5 x 5", fiveByFive, 25, 56},
        {"one line", "0\t0\t0\t20\t5\t10\t10\n1\t2\t3\n", 3, 0},
        {"one value", "0\t0\t0\t5\t5\t10\t10\n7\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTwoPoints();
        Import(c.text, CMeshCsvInp::IDC_LOWEST);
        ASSERT_EQ(g_RndCount, c.points);
        EXPECT_EQ(g_TriLineCount, c.lines);
        EXPECT_EQ(g_TriValid, c.lines > 0 ? -1 : 0);
        EXPECT_EQ(g_TriLines[c.lines + 1].start, TRI_END_MARK);
        if (c.lines) {
            const std::vector<stTriLine> lines = MeshTextTinLines(5, 5);
            for (int32_t i = 1; i <= c.lines; ++i) EXPECT_EQ(g_TriLines[i].end, lines[static_cast<size_t>(i - 1)].end);
        }
    }
}

// Each bad value in each place of a tab-separated grid, each line without its
// last field and the file cut each way: read exactly (an empty value or a
// value past the end of its line is a missing place) or refused with the
// file, the line and the reason, the loaded points and TIN kept.
TEST_F(MeshTextImportTest, EveryValueIsReadWholeOrTheFileRefused)
{
    struct Row {
        std::string name, text, reason;
        int line;        // 1-based line named; 0: none
        int missing;     // read: the point (1-based) that is missing; 0: refused
    };
    std::vector<Row> rows;
    const std::string sound = GRID_TEXT;
    std::vector<std::string> lines;
    for (size_t at = 0; at < sound.size();) {
        const size_t lf = sound.find('\n', at);
        lines.push_back(sound.substr(at, lf - at));
        at = lf + 1;
    }
    auto with = [&](size_t index, const std::string& line) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += (i == index ? line : lines[i]) + "\n";
        return text;
    };
    const size_t fieldsOf[] = {7, 3, 3};
    for (size_t l = 0; l < lines.size(); ++l) {
        for (size_t k = 0; k < fieldsOf[l]; ++k)
            for (const stBadField& f : BadNumberFields()) {
                Row r{"line " + std::to_string(l + 1) + " field " + std::to_string(k + 1) + ": " + f.name,
                      with(l, ReplaceField(lines[l], '\t', k, f.text)), FaultReason(BadFieldFault(f, false)),
                      static_cast<int>(l + 1), 0};
                if (l > 0 && std::string(f.text).empty()) r.missing = static_cast<int>((l - 1) * 3 + k + 1);
                rows.push_back(r);
            }
        const std::string shorter = lines[l].substr(0, lines[l].rfind('\t', lines[l].size() - 2));
        rows.push_back({"line " + std::to_string(l + 1) + ": a field past the end", with(l, shorter),
                        U8(u8"見出しの値が足りません"), 1, l > 0 ? static_cast<int>(l * 3) : 0});
    }
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY})
        rows.push_back({CutKindName(cut), CutFile(sound, cut),
                        cut == CUT_EMPTY ? U8(u8"見出しの値が足りません") : U8(u8"標高の行が足りません"), 0, 0});

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LoadTwoPoints();
        ui.ClearMessageBoxes();
        Import(r.text, CMeshCsvInp::IDC_LOWEST);
        if (r.missing) {
            ASSERT_EQ(ui.MessageBoxes().size(), 2u);   // the question, then the places without a value
            const std::string told = U8(u8"値のない ") + (r.missing == 5 ? "1" : "2") + U8(u8" 点");
            EXPECT_NE(ui.MessageBoxes()[1].text.find(told), std::string::npos) << ui.MessageBoxes()[1].text;
            ASSERT_EQ(g_RndCount, 6);
            for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(g_RndPoints[k].flag1, k == r.missing || k == 5 ? 1 : 0) << k;
            continue;
        }
        ExpectPointsKept();
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        const std::string& said = ui.MessageBoxes()[1].text;
        EXPECT_EQ(said.find(dir.File("grid.txt")), 0u) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        if (r.line) EXPECT_NE(said.find(std::to_string(r.line) + U8(u8" 行目")), std::string::npos) << said;
    }
}

TEST_F(MeshTextImportTest, CancelAskedFirstShowsNoFileDialog)
{
    ui.AnswerMessageBoxes({IDCANCEL});
    testFrame.frame->SendMessage(WM_COMMAND, ID_MESH_TEXT_IMPORT);
    EXPECT_TRUE(ui.FileDialogs().empty());
    ExpectPointsKept();

    // 中止 in the settings: nothing read.
    ui.AnswerMessageBoxes({IDOK});
    ui.NextFileDialog({dir.File("any.txt")});
    ui.OnModal(CMeshCsvInp::IDD, [](DialogDriver& d) { d.Click(CMeshCsvInp::IDC_STOP); });
    testFrame.frame->SendMessage(WM_COMMAND, ID_MESH_TEXT_IMPORT);
    EXPECT_EQ(ui.FileDialogs().size(), 1u);
    ExpectPointsKept();
}

TEST_F(MeshTextImportTest, DataPanelFollowsTheMesh)
{
    struct Case {
        const char* name;
        int32_t mesh, elevations;
        bool plan, write;
    };
    const Case cases[] = {{"no mesh", 0, 0, false, false}, {"frame only", 1, 0, false, true}, {"elevations", 1, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_MeshValid = c.mesh;
        g_MeshElevValid = c.elevations;
        ui.OnModal(CMeshFile::IDD, [&](DialogDriver& d) {
            EXPECT_TRUE(d.IsEnabled(CMeshFile::IDC_READ_CURRENT));
            for (int id : {CMeshFile::IDC_READ_PLAN, CMeshFile::IDC_RANDOM, CMeshFile::IDC_CLIPBOARD})
                EXPECT_EQ(d.IsEnabled(id), c.plan) << id;
            EXPECT_EQ(d.IsEnabled(CMeshFile::IDC_WRITE), c.write);
            d.Close();
        });
        CMeshFile panel;
        panel.DoModal();
    }
}
