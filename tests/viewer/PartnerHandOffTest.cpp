// Partner requests end to end: the test is the partner. It makes the shared
// block, fills it, runs the request (directly, and once over the local
// channel) and reads codes, messages, the document's data and the result
// files. Crafted blocks must be refused without touching the data. Headless.

#include "viewer/PartnerHandOff.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "exchange/ImportTestSwitches.h"
#include "mesh/MeshElevationRun.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshModel.h"
#include "tin/TinHeight.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileMapping.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/LocalChannel.h"
#include "platform/kernel/KernelObject.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/viewer/ViewerProgramFixture.h"
#include "frame/MainFrm.h"
#include "viewer/HandOffFiles.h"
#include "viewer/SilentRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int32_t OP_CLEAR = 4;

// The partner's block, made by the test as the partner program would.
class PartnerBlock {
public:
    explicit PartnerBlock(size_t size = PB_FURTHER + 2 * PARTNER_PATH_FIELD) : m_size(size)
    {
        m_handle = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size),
                                     PARTNER_MAPPING_NAME);
        m_bytes = static_cast<uint8_t*>(MapViewOfFile(m_handle, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        EXPECT_NE(m_bytes, nullptr);
        std::memset(m_bytes, 0, size);
        if (size < PB_FURTHER) return;
        SetInt(PB_VERSION, PARTNER_BLOCK_VERSION);
        SetInt(PB_READ_MAIN, 1);
        SetInt(PB_RESULT, 12345);   // what the partner left: kept where the code stays unchanged
        SetDouble(PB_WIDTH, 10);
        SetDouble(PB_TOLERANCE, 0.001);
        SetDouble(PB_PITCH, 5);
    }
    ~PartnerBlock()
    {
        UnmapViewOfFile(m_bytes);
        CloseHandle(m_handle);
    }
    void SetInt(size_t at, int32_t v) { std::memcpy(m_bytes + at, &v, sizeof v); }
    void SetDouble(size_t at, double v) { std::memcpy(m_bytes + at, &v, sizeof v); }
    void SetPath(size_t at, const std::string& s) { std::snprintf(reinterpret_cast<char*>(m_bytes + at), 512, "%s", s.c_str()); }
    int32_t Code() const
    {
        int32_t v;
        std::memcpy(&v, m_bytes + PB_RESULT, sizeof v);
        return v;
    }
    double Double(size_t at) const
    {
        double v;
        std::memcpy(&v, m_bytes + at, sizeof v);
        return v;
    }
    std::string Message() const { return reinterpret_cast<const char*>(m_bytes + PB_MESSAGE); }
    uint8_t* Bytes() { return m_bytes; }

private:
    size_t m_size;
    HANDLE m_handle = nullptr;
    uint8_t* m_bytes = nullptr;
};

class PartnerHandOffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(20000, 80000);
        g_DataFilePath[0] = '\0';
    }
    void TearDown() override { ResetDocumentArrays(); }

    int32_t Run(int32_t op)
    {
        char result[MAX_PATH];
        const int32_t answer = RunPartnerHandOff(op, result);
        resultPath = result;
        return answer;
    }
    // The sample site (2,946 points, a 48-point ".BND") copied into the test folder.
    std::string SiteRnd()
    {
        EXPECT_TRUE(WriteFileBytes(dir.File("site.RND"), ReadFileBytes(SampleFilePath("demo_site.RND"))));
        EXPECT_TRUE(WriteFileBytes(dir.File("site.BND"), ReadFileBytes(SampleFilePath("demo_site.BND"))));
        return dir.File("site.RND");
    }
    // A csv of n x n points on a gently sloping grid at (x0, y0), spacing 2 m.
    std::string GridCsv(const char* name, int n, double x0, double y0)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                char line[96];
                std::snprintf(line, sizeof line, "%.3f,%.3f,%.3f\r\n", x0 + 2 * i, y0 + 2 * j, 50 + 0.1 * i + 0.05 * j);
                s += line;
            }
        EXPECT_TRUE(WriteFileBytes(dir.File(name), s));
        return dir.File(name);
    }

    // Operation 3 on now.MSH and plan.MSH holding these texts (empty: no file),
    // writing vol.MVO.
    void RunVolumes(PartnerBlock& block, const std::string& now, const std::string& plan)
    {
        for (const char* f : {"now.MSH", "plan.MSH", "vol.MVO"}) std::remove(dir.File(f).c_str());
        if (!now.empty()) EXPECT_TRUE(WriteFileBytes(dir.File("now.MSH"), now));
        if (!plan.empty()) EXPECT_TRUE(WriteFileBytes(dir.File("plan.MSH"), plan));
        block.SetInt(PB_DECIMALS, 3);
        block.SetPath(PB_MESH1, dir.File("now"));
        block.SetPath(PB_MESH2, dir.File("plan"));
        block.SetPath(PB_BASE, dir.File("vol"));
        Run(3);
    }

    HeadlessUi ui;
    TestTempDir dir;
    std::string resultPath;
};

TEST_F(PartnerHandOffTest, WrongVersionRefusedWithItsCode)
{
    PartnerBlock block;
    block.SetInt(PB_VERSION, 102);
    LoadTestPoints({{1, 1, 1, "a"}, {2, 2, 2, "b"}});
    EXPECT_EQ(Run(OP_CLEAR), PARTNER_ANSWER_DONE);
    EXPECT_EQ(block.Code(), PARTNER_WRONG_VERSION);
    EXPECT_EQ(block.Message(), "Terravaのバージョンが異なります");
    EXPECT_EQ(resultPath, "");
    EXPECT_EQ(g_RndCount, 2);   // nothing cleared
}

TEST_F(PartnerHandOffTest, NoBlockNothingHappens)
{
    LoadTestPoints({{1, 1, 1, "a"}});
    EXPECT_EQ(Run(OP_CLEAR), PARTNER_ANSWER_DONE);
    EXPECT_EQ(g_RndCount, 1);
    EXPECT_EQ(resultPath, "");
}

TEST_F(PartnerHandOffTest, CraftedBlocksRefused)
{
    const struct {
        const char* name;
        size_t size;
        int32_t further;
        size_t basePathLength;   // 0: none; >= 512: no NUL in the field
    } cases[] = {
        {"short mapping", 1000, 0, 0},
        {"count 10^6", PB_FURTHER + 2 * PARTNER_PATH_FIELD, 1000000, 0},
        {"count beyond the mapping", PB_FURTHER + 2 * PARTNER_PATH_FIELD, 5, 0},
        {"no NUL in the base", PB_FURTHER + 2 * PARTNER_PATH_FIELD, 0, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTestPoints({{1, 1, 1, "a"}, {2, 2, 2, "b"}});
        PartnerBlock block(c.size);
        if (c.size >= PB_FURTHER) {
            block.SetInt(PB_VERSION, PARTNER_BLOCK_VERSION);
            block.SetInt(PB_FURTHER_COUNT, c.further);
            if (c.basePathLength) std::memset(block.Bytes() + PB_BASE, 'a', std::min<size_t>(c.basePathLength, 512));
        }
        EXPECT_EQ(Run(OP_CLEAR), PARTNER_ANSWER_REFUSED);
        EXPECT_EQ(g_RndCount, 2);
        EXPECT_EQ(resultPath, "");
        if (c.size >= PB_FURTHER) EXPECT_EQ(block.Code(), PARTNER_BAD_BLOCK);
    }
}

TEST_F(PartnerHandOffTest, ClearAndUnknownOperation)
{
    PartnerBlock block;
    LoadTestPoints({{1, 1, 1, "a"}, {2, 2, 2, "b"}, {3, 1, 2, "c"}});
    g_TriValid = -1;
    g_TriLineCount = 3;
    g_MeshValid = 1;
    Run(77);
    EXPECT_EQ(g_RndCount, 3);
    EXPECT_EQ(g_TriLineCount, 3);
    EXPECT_EQ(block.Message(), "正常終了");
    EXPECT_EQ(block.Code(), 12345);

    Run(OP_CLEAR);
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_EQ(g_TriLineCount, 0);
    EXPECT_EQ(g_MeshValid, 0);
    EXPECT_EQ(block.Code(), 12345);
    EXPECT_EQ(block.Message(), "正常終了");
    EXPECT_EQ(resultPath, "");
}

TEST_F(PartnerHandOffTest, OutlineFileOperation)
{
    {
        SCOPED_TRACE("the .BND already holds an outline");
        PartnerBlock block;
        block.SetPath(PB_MAIN_INPUT, SiteRnd());
        Run(5);
        EXPECT_EQ(block.Code(), 12345);
        EXPECT_EQ(ReadFileBytes(dir.File("site.BN5")), "");
    }
    const std::string csv = GridCsv("grid.csv", 12, 100, 200);
    {
        SCOPED_TRACE("outline computed and written");
        PartnerBlock block;
        block.SetPath(PB_MAIN_INPUT, csv);
        Run(5);
        EXPECT_EQ(block.Code(), BN5_WRITTEN);
        EXPECT_EQ(block.Message(), "正常終了");
        EXPECT_NE(ReadFileBytes(dir.File("grid.BN5")), "");
    }
    {
        SCOPED_TRACE("a read-only .BN2 of the same name");
        PartnerBlock block;
        block.SetPath(PB_MAIN_INPUT, csv);
        ASSERT_TRUE(WriteFileBytes(dir.File("grid.BN2"), "1,1,1\r\n"));
        ASSERT_TRUE(SetFileAttributes(dir.File("grid.BN2").c_str(), FILE_ATTRIBUTE_READONLY));
        Run(5);
        EXPECT_EQ(block.Code(), PARTNER_NO_DATA);
        EXPECT_EQ(block.Message(), "外周ファイル保存失敗(読取専用)");
    }
}

TEST_F(PartnerHandOffTest, TinAndMeshWithoutBaseWritesNothing)
{
    PartnerBlock block;
    block.SetPath(PB_MAIN_INPUT, GridCsv("grid.csv", 15, 1000, 2000));
    Run(1);
    EXPECT_EQ(block.Code(), 12345);
    EXPECT_EQ(block.Message(), "正常終了");
    EXPECT_NE(g_TriValid, 0);
    EXPECT_GT(g_TriLineCount, 0);
    EXPECT_EQ(g_MeshValid, 1);
    EXPECT_STREQ(g_DataFilePath, "NoName.RND");
    EXPECT_EQ(resultPath, "");
}

TEST_F(PartnerHandOffTest, OutlinePointsOfTheFirstFilePlusFurtherFiles)
{
    PartnerBlock block;
    block.SetPath(PB_MAIN_INPUT, SiteRnd());
    block.SetInt(PB_FURTHER_COUNT, 2);
    // Two grids inside the site's outline (it spans about -31,230..-31,070 by -10,480..-10,230).
    block.SetPath(PB_FURTHER, GridCsv("a.csv", 5, -31160, -10400));
    block.SetPath(PB_FURTHER + PARTNER_PATH_FIELD, GridCsv("b.csv", 4, -31140, -10300));
    block.SetPath(PB_BASE, dir.File("out"));
    Run(1);
    EXPECT_EQ(block.Message(), "正常終了");
    EXPECT_EQ(g_RndCount, 48 + 25 + 16);
    EXPECT_NE(g_TriValid, 0);
    EXPECT_EQ(resultPath, dir.File("out.RND"));
    for (const char* ext : {".RND", ".TRI", ".BND", ".MSH"}) {
        SCOPED_TRACE(ext);
        EXPECT_NE(ReadFileBytes(dir.File(std::string("out") + ext)), "");
    }
    // The temporary outline copy is gone.
    EXPECT_EQ(ui.MessageBoxes().size(), 0u);

    SCOPED_TRACE("mesh over the written TIN; the header operation without a header");
    PartnerBlock again;
    again.SetPath(PB_MESH1, dir.File("out"));
    again.SetPath(PB_MESH2, dir.File("out"));
    again.SetPath(PB_BASE, dir.File("over"));
    kremove(dir.File("out.MSH").c_str());
    Run(12);
    EXPECT_EQ(again.Code(), PARTNER_FILE_BROKEN);
    EXPECT_EQ(again.Message(), "作業前MSHファイル異常");
    Run(11);
    EXPECT_EQ(again.Code(), PARTNER_FILE_BROKEN);   // left from the run before: 11 leaves it
    EXPECT_EQ(again.Message(), "正常終了");
    EXPECT_EQ(g_RndCount, 48 + 25 + 16);
    EXPECT_NE(ReadFileBytes(dir.File("over.MSH")), "");
    EXPECT_EQ(resultPath, dir.File("over.RND"));
    // The same steps run directly on the data the request left give the same file.
    DefineMeshOverData(5);
    g_SilentRun = 1;   // no offer to save the mesh, as in the request
    CalcMeshElevationsByTriangles(g_MeshMissingRule, g_MeshMissingElev, 0, 0, 0);
    g_SilentRun = 0;
    ASSERT_TRUE(WriteMeshFile(dir.File("direct.MSH").c_str()));
    EXPECT_EQ(ReadFileBytes(dir.File("direct.MSH")), ReadFileBytes(dir.File("over.MSH")));
}

TEST_F(PartnerHandOffTest, ABaseAsLongAsItsFieldHoldsNamesTheResultWhole)
{
    // 511 bytes, the longest a field holds: the result files are written under it, uncut.
    const std::string folder = dir.File(std::string(200, 'f') + "/" + std::string(200, 'g'));
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::string base = folder + "/" + std::string(PARTNER_PATH_FIELD - 1 - folder.size() - 1, 'b');
    ASSERT_EQ(base.size(), PARTNER_PATH_FIELD - 1);
    PartnerBlock block;
    block.SetPath(PB_MAIN_INPUT, SiteRnd());
    block.SetPath(PB_BASE, base);
    Run(1);
    EXPECT_EQ(block.Message(), "正常終了");
    EXPECT_EQ(resultPath, base + ".RND");
    for (const char* ext : {".RND", ".TRI", ".BND", ".MSH"}) {
        SCOPED_TRACE(ext);
        EXPECT_NE(ReadFileBytes(base + ext), "");
    }
}

// The ".BND" beside a ".RND" names its points by their lines: a point of the
// file at 0 m (here the outline's tenth) is one of them, read as the program
// reads its own point file, so that every entry names the point it named.
TEST_F(PartnerHandOffTest, APointAtZeroHeightKeepsTheOutlineOnItsPoints)
{
    std::string rnd = ReadFileBytes(SampleFilePath("demo_site.RND"));
    const std::string b10 = "B10          -31181.1170     -10239.7913      31.926";
    const size_t at = rnd.find(b10);
    ASSERT_NE(at, std::string::npos);
    rnd.replace(at, b10.size(), "B10          -31181.1170     -10239.7913       0.000");
    ASSERT_TRUE(WriteFileBytes(dir.File("site.RND"), rnd));
    ASSERT_TRUE(WriteFileBytes(dir.File("site.BND"), ReadFileBytes(SampleFilePath("demo_site.BND"))));
    PartnerBlock block;
    block.SetPath(PB_MAIN_INPUT, dir.File("site.RND"));
    block.SetInt(PB_KEEP_OUTLINE, 1);
    block.SetPath(PB_BASE, dir.File("out"));
    Run(1);
    EXPECT_EQ(block.Message(), "正常終了");
    EXPECT_EQ(g_RndCount, 2946) << "no point of the file is left out";
    ASSERT_EQ(g_BndList[0], 48);
    std::vector<std::string> names;
    for (int32_t k = 1; k <= g_BndList[0]; ++k) names.emplace_back(g_RndPoints[g_BndList[k]].name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> outline;
    for (int k = 1; k <= 48; ++k) outline.push_back("B" + std::to_string(k));
    std::sort(outline.begin(), outline.end());
    EXPECT_EQ(names, outline);

    // The mesh over that TIN reads the result's points whole, the one at 0 m too:
    // its ".TRI" names them by their lines.
    PartnerBlock over;
    over.SetPath(PB_MESH1, dir.File("out"));
    over.SetPath(PB_BASE, dir.File("over"));
    Run(11);
    EXPECT_EQ(over.Message(), "正常終了");
    EXPECT_EQ(g_RndCount, 2946);
    EXPECT_NE(ReadFileBytes(dir.File("over.MSH")), "");
}

// Two returns a hair apart (2e-5 m, closer than the TIN takes two points) with a
// duplicate tolerance below that: the partner's rule picks the height of the
// place, not the TIN's own choice of the lower point, and the points merged are
// the points the TIN would have left out.
TEST_F(PartnerHandOffTest, TwinsCloserThanTheTinTakesFollowThePartnersRule)
{
    constexpr int N = 12;
    auto plane = [](int i, int j) { return 50 + 0.1 * i + 0.05 * j; };
    std::string csv;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            char line[128];
            std::snprintf(line, sizeof line, "%.6f,%.6f,%.3f\r\n", 100.0 + 2 * i, 200.0 + 2 * j, plane(i, j));
            csv += line;
            // A second return 1 m higher beside every inner point.
            if (i > 0 && j > 0 && i < N - 1 && j < N - 1) {
                std::snprintf(line, sizeof line, "%.6f,%.6f,%.3f\r\n", 100.0 + 2 * i + 2e-5, 200.0 + 2 * j + 2e-5,
                              plane(i, j) + 1);
                csv += line;
            }
        }
    ASSERT_TRUE(WriteFileBytes(dir.File("twins.csv"), csv));
    const struct {
        const char* name;
        int32_t rule;      // as the block: 0 keeps the highest
        double raised;     // the height the inner places keep above the plane
    } cases[] = {{"keep the highest", 0, 1.0}, {"keep the lowest", 1, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartnerBlock block;
        block.SetPath(PB_MAIN_INPUT, dir.File("twins.csv"));
        block.SetInt(PB_DUP_RULE, c.rule);
        block.SetDouble(PB_TOLERANCE, 1e-6);
        Run(1);
        EXPECT_EQ(block.Message(), "正常終了");
        ASSERT_NE(g_TriValid, 0);
        EXPECT_EQ(g_RndCount, N * N);
        for (int i = 1; i < N - 1; ++i)
            for (int j = 1; j < N - 1; ++j) {
                double z = 0;
                ASSERT_NE(TinFindTriangleZ(100.0 + 2 * i, 200.0 + 2 * j, g_RndPoints, g_TriLines, g_TriLineCount, &z,
                                           nullptr),
                          0);
                ASSERT_NEAR(z, plane(i, j) + c.raised, 1e-3) << i << ", " << j;
            }
    }
}

TEST_F(PartnerHandOffTest, BrokenInputsOfTheMeshOperations)
{
    const struct {
        const char* name;
        bool rnd, tri;
        const char* message;
    } cases[] = {
        {"no .RND", false, false, "RNDファイル異常"},
        {"no .TRI", true, false, "TRIファイル異常"},
    };
    const std::string csv = GridCsv("g.csv", 3, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rnd) ASSERT_TRUE(WriteFileBytes(dir.File("in.RND"), ReadFileBytes(SampleFilePath("demo_site.RND"))));
        PartnerBlock block;
        block.SetPath(PB_MESH1, dir.File("in"));
        Run(11);
        EXPECT_EQ(block.Code(), PARTNER_FILE_BROKEN);
        EXPECT_EQ(block.Message(), c.message);
    }
}

// Point files not read whole: cut off in their last line, or read while the
// point array cannot take them all. Each operation answers code 96 naming the
// file and writes no result from the part it read.
TEST_F(PartnerHandOffTest, PointsNotReadWholeAreRefused)
{
    struct LimitGuard {
        ~LimitGuard() { SimulateImportPointLimit(0); }
    } guard;
    // The TIN input of operations 11 and 12 (in.RND, in.TRI), written by operation 1.
    {
        PartnerBlock block;
        block.SetPath(PB_MAIN_INPUT, GridCsv("tin.csv", 8, 0, 0));
        block.SetPath(PB_BASE, dir.File("in"));
        Run(1);
        ASSERT_EQ(block.Message(), "正常終了");
    }
    const std::string rnd = ReadFileBytes(dir.File("in.RND"));
    enum { MAIN, FURTHER, TIN_POINTS };
    enum { CUT, FULL };
    const struct {
        const char* name;
        int32_t op;
        int file;           // which file is spoilt
        int how;            // cut; read with room for 20 points only
        const char* message;
    } cases[] = {
        {"op 1, main file cut", 1, MAIN, CUT, "入力ファイル異常"},
        {"op 1, main file over the limit", 1, MAIN, FULL, "入力ファイル異常"},
        {"op 2, main file cut", 2, MAIN, CUT, "入力ファイル異常"},
        {"op 1, further file cut", 1, FURTHER, CUT, "追加ファイル異常"},
        {"op 1, further file over the limit", 1, FURTHER, FULL, "追加ファイル異常"},
        {"op 5, main file cut", 5, MAIN, CUT, "入力ファイル異常"},
        {"op 5, main file over the limit", 5, MAIN, FULL, "入力ファイル異常"},
        {"op 11, .RND cut", 11, TIN_POINTS, CUT, "RNDファイル異常"},
        {"op 12, .RND over the limit", 12, TIN_POINTS, FULL, "RNDファイル異常"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"res.RND", "res.TRI", "res.BND", "res.MSH", "grid.BN5", "cut.BN5"})
            std::remove(dir.File(f).c_str());
        ASSERT_TRUE(WriteFileBytes(dir.File("in.RND"), rnd));
        // 64 points each; a cut drops the end of the last line.
        const std::string whole = GridCsv("grid.csv", 8, 0, 0);
        const std::string text = ReadFileBytes(whole);
        ASSERT_TRUE(WriteFileBytes(dir.File("cut.csv"), text.substr(0, text.size() - 10)));
        if (c.file == TIN_POINTS && c.how != FULL)
            ASSERT_TRUE(WriteFileBytes(dir.File("in.RND"), rnd.substr(0, rnd.size() - 10)));
        const std::string& read = c.how == CUT ? dir.File("cut.csv") : whole;
        PartnerBlock block;
        block.SetPath(PB_BASE, dir.File("res"));
        block.SetPath(PB_MAIN_INPUT, c.file == FURTHER ? GridCsv("main.csv", 8, 2, 1) : read);
        if (c.file == FURTHER) {
            block.SetInt(PB_FURTHER_COUNT, 1);
            block.SetPath(PB_FURTHER, read);
        }
        block.SetPath(PB_MESH1, dir.File("in"));
        block.SetPath(PB_MESH2, dir.File("in"));
        if (c.how == FULL) SimulateImportPointLimit(c.file == FURTHER ? 64 + 20 : 20);
        Run(c.op);
        SimulateImportPointLimit(0);
        EXPECT_EQ(block.Code(), PARTNER_FILE_BROKEN);
        EXPECT_EQ(block.Message(), c.message);
        for (const char* f : {"res.RND", "res.TRI", "res.BND", "res.MSH", "grid.BN5", "cut.BN5"})
            EXPECT_FALSE(std::filesystem::exists(dir.File(f))) << f;
        ui.ClearMessageBoxes();
    }
}

TEST_F(PartnerHandOffTest, UnwritableResultIsReported)
{
    PartnerBlock block;
    block.SetPath(PB_MAIN_INPUT, GridCsv("grid.csv", 8, 0, 0));
    block.SetPath(PB_BASE, dir.File("missing-folder/out"));
    Run(1);
    EXPECT_EQ(block.Code(), PARTNER_RESULT_NOT_WRITTEN);
    EXPECT_EQ(block.Message(), "結果ファイル保存失敗");
    ui.ClearMessageBoxes();
}

TEST_F(PartnerHandOffTest, RequestOverTheChannel)
{
    CPartnerListener listener;
    ASSERT_TRUE(listener.Start("vistola-partner-test"));
    CPartnerListener second;
    EXPECT_FALSE(second.Start("vistola-partner-test"));   // one listener per name
    PartnerBlock block;
    LoadTestPoints({{1, 1, 1, "a"}});
    const int connection = CLocalChannel::SendRequest("vistola-partner-test", OP_CLEAR);
    ASSERT_GE(connection, 0);
    int run = 0;
    for (int i = 0; i < 100 && run == 0; ++i) run = listener.Poll();
    EXPECT_EQ(run, 1);
    int32_t answer = 99;
    EXPECT_TRUE(CLocalChannel::ReadAnswer(connection, &answer, 1000));
    close(connection);
    EXPECT_EQ(answer, PARTNER_ANSWER_DONE);
    EXPECT_EQ(g_RndCount, 0);
}

} // namespace

TEST_F(PartnerHandOffTest, DxfInputReadSilentlyAsPoints)
{
    // POINT and LWPOLYLINE vertices only, plain axes, metres; a POINT at
    // elevation 0 and the LINE are not taken.
    const std::string dxf = dir.File("extra.DXF");
    ASSERT_TRUE(WriteFileBytes(dxf, "  0\nSECTION\n  2\nENTITIES\n"
                                    "  0\nPOINT\n  8\nPOINTS\n 10\n-31150\n 20\n-10350\n 30\n50\n"
                                    "  0\nPOINT\n 10\n-31151\n 20\n-10351\n 30\n0\n"
                                    "  0\nLINE\n 10\n-31152\n 20\n-10352\n 30\n5\n 11\n-31153\n 21\n-10353\n 31\n6\n"
                                    "  0\nLWPOLYLINE\n 90\n2\n 38\n51\n 10\n-31140\n 20\n-10340\n 10\n-31130\n 20\n-10330\n"
                                    "  0\nENDSEC\n  0\nEOF\n"));
    PartnerBlock block;
    block.SetPath(PB_MAIN_INPUT, SiteRnd());
    block.SetInt(PB_FURTHER_COUNT, 1);
    block.SetPath(PB_FURTHER, dxf);
    block.SetPath(PB_BASE, dir.File("dxf"));
    Run(1);
    EXPECT_EQ(block.Message(), "正常終了");
    ASSERT_EQ(g_RndCount, 48 + 3);
    const stRndPoint* found = nullptr;
    for (int32_t i = 1; i <= g_RndCount; ++i)
        if (g_RndPoints[i].X == -31130 && g_RndPoints[i].Y == -10330) found = &g_RndPoints[i];
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Z, 51);
    EXPECT_EQ(found->flag3, 3);
    EXPECT_EQ(ui.MessageBoxes().size(), 0u);
}

namespace {

// The lines of a text file without their ends.
std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> out;
    std::istringstream in(ReadFileBytes(path));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

constexpr char MESH_STAR_LINES[] =
    "********************\r\n********************\r\n********************\r\n********************\r\n"
    "********************\r\n";

// A mesh file of 3 x 2 nodes, pitches 2 and 3 (cells of 6 m2), origin (x0, 0);
// the nodes of column c at z[c - 1].
std::string VolumeMesh(double x0, double z1, double z2, double z3)
{
    char head[64];
    std::snprintf(head, sizeof head, "%.3f,0,0,4,3,2,3,1,3,2\r\n", x0);
    std::string text = std::string(MESH_STAR_LINES) + head;
    const double z[3] = {z1, z2, z3};
    for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= 3; ++col) {
            char line[96];
            std::snprintf(line, sizeof line, "%.3f,%.3f,%.3f,%d,%d,1\r\n", x0 + 2.0 * (col - 1), 3.0 * (row - 1),
                          z[col - 1], col, row);
            text += line;
        }
    return text + "OUTLINE\r\n0\r\n";
}

} // namespace

TEST_F(PartnerHandOffTest, MeshTakenFromAHeaderFile)
{
    // A frame of its own over the 2 m grid: origin (1004, 2006), pitches 3 and 2.5.
    ASSERT_TRUE(WriteFileBytes(dir.File("frame.MSH"), std::string(MESH_STAR_LINES) + "1004,2006,0,12,10,3,2.5,0,5,5\r\n"));
    PartnerBlock block;
    block.SetPath(PB_MAIN_INPUT, GridCsv("grid.csv", 15, 1000, 2000));
    block.SetPath(PB_MESH1, dir.File("frame"));
    block.SetPath(PB_BASE, dir.File("out"));
    Run(2);
    EXPECT_EQ(block.Code(), 12345);
    EXPECT_EQ(block.Message(), "正常終了");
    EXPECT_EQ(g_MeshValid, 1);
    EXPECT_EQ(resultPath, dir.File("out.RND"));
    const std::vector<std::string> lines = FileLines(dir.File("out.MSH"));
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[5].rfind("1004.000,2006.000,0.0000000,12.000,10.000,3.000,2.500,1,", 0), 0u) << lines[5];
    // The first node on the origin, its height from the TIN of the grid
    // (Z = 50 + 0.05 (X - 1000) + 0.025 (Y - 2000)).
    EXPECT_EQ(lines[6], "1004.000,2006.000,50.350,1,1,1");
}

// The points, TIN, outline and mesh of a request are one result: a mesh that
// cannot be written (a folder holds its name) leaves the files of an earlier
// result as they were, and the request fails with the code that says so.
TEST_F(PartnerHandOffTest, AMeshNotWrittenKeepsTheEarlierResultWhole)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("frame.MSH"), std::string(MESH_STAR_LINES) + "1004,2006,0,12,10,3,2.5,0,5,5\r\n"));
    for (const char* f : {"out.RND", "out.TRI", "out.BND"}) ASSERT_TRUE(WriteFileBytes(dir.File(f), std::string("old ") + f));
    std::filesystem::create_directory(dir.File("out.MSH"));
    PartnerBlock block;
    block.SetPath(PB_MAIN_INPUT, GridCsv("grid.csv", 15, 1000, 2000));
    block.SetPath(PB_MESH1, dir.File("frame"));
    block.SetPath(PB_BASE, dir.File("out"));
    Run(2);
    EXPECT_EQ(block.Code(), PARTNER_RESULT_NOT_WRITTEN);
    EXPECT_EQ(block.Message(), "結果ファイル保存失敗");
    for (const char* f : {"out.RND", "out.TRI", "out.BND"}) EXPECT_EQ(ReadFileBytes(dir.File(f)), std::string("old ") + f);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("out.MSH")));
    ui.ClearMessageBoxes();
}

// Operation 2 with a mesh header that is missing or damaged: the mesh asked
// for was not read, so the request fails with code 96 naming the mesh file, as
// the mesh over a TIN does, and writes no result from the rest. A request that
// asks for no mesh is not held up by the file.
TEST_F(PartnerHandOffTest, MeshHeaderNotReadFailsTheRequest)
{
    const std::string frame = std::string(MESH_STAR_LINES) + "1004,2006,0,12,10,3,2.5,0,5,5\r\n";
    const struct {
        const char* name;
        std::string header;   // empty: no file
        int32_t skipMesh;
        bool fails;
    } cases[] = {
        {"no header file", "", 0, true},
        {"header cut in its frame line", frame.substr(0, frame.size() - 12), 0, true},
        {"frame line with a word for a count", std::string(MESH_STAR_LINES) + "1004,2006,0,12,10,3,2.5,0,5,five\r\n", 0,
         true},
        {"no header file, no mesh asked for", "", 1, false},
    };
    const std::string csv = GridCsv("grid.csv", 15, 1000, 2000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"frame.MSH", "out.RND", "out.TRI", "out.BND", "out.MSH"}) std::remove(dir.File(f).c_str());
        if (!c.header.empty()) ASSERT_TRUE(WriteFileBytes(dir.File("frame.MSH"), c.header));
        PartnerBlock block;
        block.SetPath(PB_MAIN_INPUT, csv);
        block.SetPath(PB_MESH1, dir.File("frame"));
        block.SetPath(PB_BASE, dir.File("out"));
        block.SetInt(PB_SKIP_MESH, c.skipMesh);
        Run(2);
        if (c.fails) {
            EXPECT_EQ(block.Code(), PARTNER_FILE_BROKEN);
            EXPECT_EQ(block.Message(), "作業前MSHファイル異常");
            for (const char* f : {"out.RND", "out.TRI", "out.BND", "out.MSH"})
                EXPECT_FALSE(std::filesystem::exists(dir.File(f))) << f;
        } else {
            EXPECT_EQ(block.Code(), 12345);
            EXPECT_EQ(block.Message(), "正常終了");
            EXPECT_NE(ReadFileBytes(dir.File("out.TRI")), "");
            EXPECT_FALSE(std::filesystem::exists(dir.File("out.MSH")));
        }
        ui.ClearMessageBoxes();
    }
}

TEST_F(PartnerHandOffTest, VolumesBetweenTwoMeshFiles)
{
    // 3 x 2 nodes, pitches 2 and 3 (cells of 6 m2). The current surface is 10
    // everywhere; the plan is 12, 10 and 6 along the columns, so the first cell
    // fills 1 x 6 and the second cuts 2 x 6.
    PartnerBlock block;
    RunVolumes(block, VolumeMesh(0, 10, 10, 10), VolumeMesh(0, 12, 10, 6));
    EXPECT_EQ(block.Code(), PARTNER_VOLUMES_DONE);
    EXPECT_EQ(block.Message(), "正常終了");
    EXPECT_DOUBLE_EQ(block.Double(PB_CUT), 12.0);
    EXPECT_DOUBLE_EQ(block.Double(PB_FILL), 6.0);
    const std::vector<std::string> mvo = FileLines(dir.File("vol.MVO"));
    ASSERT_GT(mvo.size(), 6u);
    EXPECT_EQ(mvo[5].rfind("0.000,0.000,0.0000000,4.000,3.000,2.000,3.000,", 0), 0u) << mvo[5];
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "the volumes are not shown";
    EXPECT_TRUE(ui.ClipboardText().empty()) << "nor copied";
}

// Operation 3 with a mesh file that is missing, cut short or of another grid:
// the code 96 naming the mesh, no volumes and no volume file.
TEST_F(PartnerHandOffTest, VolumesRefusedWhenAMeshFileIsNotRead)
{
    const std::string now = VolumeMesh(0, 10, 10, 10), plan = VolumeMesh(0, 12, 10, 6);
    const struct {
        const char* name;
        std::string now, plan;   // empty: no file
        const char* message;
    } cases[] = {
        {"no current mesh", "", plan, "作業前MSHファイル異常"},
        {"no plan mesh", now, "", "作業後MSHファイル異常"},
        {"plan mesh cut short", now, plan.substr(0, plan.size() - 30), "作業後MSHファイル異常"},
        {"plan mesh of another grid", now, VolumeMesh(5, 12, 10, 6), "作業後MSHファイル異常"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartnerBlock block;
        RunVolumes(block, c.now, c.plan);
        EXPECT_EQ(block.Code(), PARTNER_FILE_BROKEN);
        EXPECT_EQ(block.Message(), c.message);
        EXPECT_EQ(block.Double(PB_CUT), 0.0);
        EXPECT_EQ(block.Double(PB_FILL), 0.0);
        EXPECT_FALSE(std::filesystem::exists(dir.File("vol.MVO")));
        ui.ClearMessageBoxes();
    }
}

// Operation 0 in the running viewer: the code 103 and the frame's command that
// shows the TIN and point editing bar.
class PartnerToolbarTest : public ViewerProgramTest {};

TEST_F(PartnerToolbarTest, OperationZeroShowsTheTinAndPointBar)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(g_MainFrame, nullptr);
    g_MainFrame->ShowSideBar(2);
    ui.Pump();
    ASSERT_NE(g_MainFrame->m_CurrentSideBar, 1);
    PartnerBlock block;
    HandlePartnerHandOff(0);
    ui.Pump();
    EXPECT_EQ(block.Code(), PARTNER_DONE_TOOLBAR);
    EXPECT_EQ(block.Message(), "正常終了");
    EXPECT_EQ(g_MainFrame->m_CurrentSideBar, 1);
}
