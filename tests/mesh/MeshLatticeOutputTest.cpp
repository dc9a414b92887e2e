// The staggered lattice over the mesh frame written as random points (command
// 三角形配列ランダム出力): a grid TIN over [0, 100]^2 (z = X + 2 Y) and a frame
// reaching beyond it, so that some lattice points are sampled and the others are
// filled in the second pass. Each written point is checked against an
// independent TIN lookup.

#include "frame/MainFrm.h"
#include "mesh/MeshOutputs.h"

#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/mesh/MeshTestSupport.h"
#include "tests/support/PointReadBack.h"
#include "tests/support/Utf8.h"
#include "ui/PointInputSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

namespace {

struct LatticeLine {
    double x, y, z;
    int flag1, flag2, flag3;
};

struct LatticeFile {
    std::vector<std::string> head;
    std::vector<LatticeLine> points;
};

class MeshLatticeOutputTest : public MeshDocTest {
protected:
    void SetUp() override
    {
        MeshDocTest::SetUp();
        const GridTin g = MakeGridTin(11, 11, 0, 0, 10, 10, [](double x, double y) { return x + 2 * y; });
        LoadTin(g.points, g.triangles);
        // X 55..135, Y 57..137: lattice rows 0..5 and the first points of each
        // row fall on the TIN, none exactly on its edge.
        SetMeshFrame(55, 57, 0, 80, 80, 10, 10);
        g_MeshMissingRule = MESH_MISSING_GIVEN;
        g_MeshMissingElev = 7.5;
        path = dir.File("lattice.RND");
    }
    void TearDown() override
    {
        g_PlaneZone = 0;
        g_NewPointFlag1 = 0;
        g_NewPointFlag3 = 0;
        MeshDocTest::TearDown();
    }
    LatticeFile Read() const
    {
        LatticeFile f;
        std::istringstream in(ReadFileBytes(path));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();   // text-mode line ends
            if (f.head.size() < 5) {
                f.head.push_back(line);
                continue;
            }
            LatticeLine p{};
            std::istringstream fields(line);
            fields >> p.x >> p.y >> p.z >> p.flag1 >> p.flag2 >> p.flag3;
            EXPECT_FALSE(fields.fail()) << line;
            f.points.push_back(p);
        }
        return f;
    }
    // The lattice points of the frame (rows up to rowLimit), independently of the
    // program's loop.
    static std::vector<std::pair<double, double>> LatticePoints(int rowLimit = 1000)
    {
        std::vector<std::pair<double, double>> out;
        const double e = 10 * std::sqrt(0.75);
        for (int i = 0; i * e <= 80 && i < rowLimit; ++i)
            for (double u = (i % 2) ? 5 : 0; u <= 80; u += 10) out.emplace_back(55 + i * e, 57 + u);
        return out;
    }
    static bool OnTin(double x, double y) { return x <= 100 && y <= 100; }
    void Command() { testFrame.frame->SendMessage(WM_COMMAND, ID_MESH_LATTICE_POINTS); }

    std::string path;
};

}   // namespace

TEST_F(MeshLatticeOutputTest, EnabledWithAMeshAndATin)
{
    CMainFrame* frame = testFrame.frame;
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_MESH_LATTICE_POINTS).enabled);
    g_MeshValid = 0;
    EXPECT_FALSE(ui.QueryCmdUI(frame, ID_MESH_LATTICE_POINTS).enabled);
    g_MeshValid = 1;
    g_TriValid = 0;
    EXPECT_FALSE(ui.QueryCmdUI(frame, ID_MESH_LATTICE_POINTS).enabled);
}

TEST_F(MeshLatticeOutputTest, SamplesTheTinAndFillsTheRestInTheSecondPass)
{
    g_NewPointFlag1 = 1;
    g_NewPointFlag3 = 2;
    ASSERT_TRUE(WriteFileBytes(dir.File("lattice.tri"), "old"));
    ui.NextFileDialog({path});
    Command();
    ASSERT_FALSE(ui.FileDialogs().empty());
    EXPECT_EQ(ui.FileDialogs().back().title, "メッシュエリアランダム点ファイル作成");
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("lattice.tri")));

    const LatticeFile f = Read();
    ASSERT_EQ(f.head.size(), 5u);
    for (const std::string& h : f.head) EXPECT_EQ(h.find_first_not_of('*'), std::string::npos) << h;
    const auto lattice = LatticePoints();
    ASSERT_EQ(f.points.size(), lattice.size());
    size_t sampled = 0;
    for (const LatticeLine& p : f.points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(p.flag1, 1);
        EXPECT_EQ(p.flag3, 2);
        const bool found = std::any_of(lattice.begin(), lattice.end(), [&](const auto& q) {
            return std::fabs(q.first - p.x) < 1e-3 && std::fabs(q.second - p.y) < 1e-3;
        });
        EXPECT_TRUE(found);
        if (p.flag2 == 0) {
            // Sampled points come first, every one on the TIN with its height.
            EXPECT_EQ(sampled, static_cast<size_t>(&p - f.points.data()));
            ++sampled;
            EXPECT_TRUE(OnTin(p.x, p.y));
            EXPECT_NEAR(p.z, p.x + 2 * p.y, 1e-3);
        } else {
            EXPECT_EQ(p.flag2, 1);
            EXPECT_FALSE(OnTin(p.x, p.y));
            EXPECT_DOUBLE_EQ(p.z, 7.5);
        }
    }
    EXPECT_EQ(sampled, static_cast<size_t>(std::count_if(lattice.begin(), lattice.end(),
                                                         [](const auto& q) { return OnTin(q.first, q.second); })));
}

TEST_F(MeshLatticeOutputTest, MissingPointsTakeTheRuleOfTheMissingNodes)
{
    struct Case {
        const char* name;
        int32_t rule;
        bool withArea;
    };
    // Inside the area (X up to 90) the sampled heights lie between 55 + 2 x 57
    // and 90 + 2 x 97 or so; the rule picks the lowest or the highest of them.
    const Case cases[] = {{"lowest", MESH_MISSING_LOWEST, false},
                          {"highest", MESH_MISSING_HIGHEST, false},
                          {"given, inside an area", MESH_MISSING_GIVEN, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_MeshMissingRule = c.rule;
        g_MeshAreaPolyCount = 0;
        if (c.withArea) SetMeshArea({{50, 50}, {90, 50}, {90, 120}, {50, 120}});
        g_PlaneZone = c.withArea ? 9 : 0;
        ASSERT_EQ(WriteTriangleArrayRnd(path.c_str()), LATTICE_RND_DONE);
        const LatticeFile f = Read();
        ASSERT_EQ(f.head.size(), 5u);
        EXPECT_EQ(f.head[0], c.withArea ? "BL 9" : std::string(f.head[1]));
        double lo = 1e9, hi = -1e9;
        for (const LatticeLine& p : f.points)
            if (p.flag2 == 0) {
                lo = std::min(lo, p.z);
                hi = std::max(hi, p.z);
            }
        const double expected = c.rule == MESH_MISSING_LOWEST ? lo : c.rule == MESH_MISSING_HIGHEST ? hi : 7.5;
        // A filled point holds the rule's value, no height of the ground: it
        // carried only the work mark (flag2 1), which keeps nothing out of a TIN
        // made from the file, and now the invalid first flag too.
        size_t filled = 0;
        for (const LatticeLine& p : f.points) {
            if (c.withArea) EXPECT_LE(p.x, 90.0);
            EXPECT_EQ(p.flag1, p.flag2 == 0 ? 0 : 1) << p.x << ", " << p.y;
            if (p.flag2 == 0) continue;
            ++filled;
            EXPECT_DOUBLE_EQ(p.z, expected);
        }
        EXPECT_GT(filled, 0u);
        EXPECT_LT(filled, f.points.size());
    }
}

// A frame 0.7 m square at 0.1 m on the TIN: 7 x 0.1 comes out a hair above 0.7 in
// binary, and the last point of each even row (on the frame's side) was left out.
TEST_F(MeshLatticeOutputTest, PointsOnTheFramesFarSideAreWritten)
{
    SetMeshFrame(20, 30, 0, 0.7, 0.7, 0.1, 0.1);
    ASSERT_EQ(WriteTriangleArrayRnd(path.c_str()), LATTICE_RND_DONE);
    const LatticeFile f = Read();
    // Rows 0..8 (8 x 0.0866 = 0.693); 8 points on even rows, 7 on odd ones.
    EXPECT_EQ(f.points.size(), 5u * 8u + 4u * 7u);
    size_t onFarSide = 0;
    for (const LatticeLine& p : f.points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(p.flag2, 0);
        EXPECT_NEAR(p.z, p.x + 2 * p.y, 1e-3);
        if (std::fabs(p.y - 30.7) < 1e-6) ++onFarSide;
    }
    EXPECT_EQ(onFarSide, 5u);
}

// The flags stand at the point file's columns, so that the point reader gives
// each back: a flag1 of two characters written in one column moved flag3 off
// its column, and it read back as 0.
TEST_F(MeshLatticeOutputTest, FlagsOfTwoCharactersReadBack)
{
    stLatticeRndOptions options;
    options.flag1 = 12;
    options.flag3 = 4;
    ASSERT_EQ(WriteTriangleArrayRnd(path.c_str(), options), LATTICE_RND_DONE);
    const size_t written = Read().points.size();
    const stPointReadBack back = ReadPointsBack(path, static_cast<int32_t>(written));
    ASSERT_TRUE(back.opened);
    ASSERT_TRUE(back.whole);
    ASSERT_EQ(back.count.count, static_cast<int32_t>(written));
    EXPECT_EQ(back.count.skipped, 0);
    for (size_t i = 0; i < written; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.points[i].flag1, back.points[i].flag2 == 0 ? 12 : 1);   // a filled point is invalid
        EXPECT_EQ(back.points[i].flag3, 4);
    }
}

TEST_F(MeshLatticeOutputTest, EscapeInEitherPassEndsBothAndWritesNothing)
{
    // The command reads the key before each lattice row: the ten rows of the
    // first pass, then those of the second. A lattice cut short replaces neither
    // the file of that name nor the TIN beside it.
    struct EscapeCase {
        const char* name;
        int poll;
    };
    const EscapeCase cases[] = {
        {"first pass, third row", 3},
        {"second pass, second row", 12},
    };
    const std::string tri = dir.File("lattice.TRI");
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(path, "old points"));
        ASSERT_TRUE(WriteFileBytes(tri, "old tin"));
        const auto entries = [this] { return std::distance(std::filesystem::directory_iterator(dir.File("")), {}); };
        const auto before = entries();
        ui.ClearMessageBoxes();
        ui.KeyDownAtPoll(VK_ESCAPE, c.poll);
        ui.NextFileDialog({path});
        Command();
        EXPECT_GE(ui.KeyPolls(VK_ESCAPE), c.poll);
        ui.KeyDownAtPoll(VK_ESCAPE, std::numeric_limits<int>::max());
        EXPECT_TRUE(ui.MessageBoxes().empty());
        EXPECT_EQ(ReadFileBytes(path), "old points");
        EXPECT_EQ(ReadFileBytes(tri), "old tin");
        // Nothing of the run is left beside them.
        EXPECT_EQ(entries(), before);
    }
    // Without the key the same command writes the lattice.
    ui.NextFileDialog({path});
    Command();
    EXPECT_EQ(Read().points.size(), LatticePoints().size());
}

TEST_F(MeshLatticeOutputTest, NothingToWriteOrNoRoom)
{
    EXPECT_EQ(WriteTriangleArrayRnd("a.R"), LATTICE_RND_BAD_PATH);

    // A lattice of 10^12 points is refused before anything is written.
    SetMeshFrame(0, 0, 0, 1e6, 1e6, 1, 1);
    ui.NextFileDialog({path});
    Command();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"メモリーが不足しています。")});

    // A folder that does not exist: the file is named.
    SetMeshFrame(55, 57, 0, 80, 80, 10, 10);
    ui.ClearMessageBoxes();
    const std::string missing = dir.File("none/lattice.RND");
    ui.NextFileDialog({missing});
    Command();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("lattice.RND"), std::string::npos);

    // A disk that fills while the file is written: the point file and the TIN
    // held under that name stay as they were.
    const std::string tri = dir.File("lattice.TRI");
    ASSERT_TRUE(WriteFileBytes(path, "old points"));
    ASSERT_TRUE(WriteFileBytes(tri, "old tin"));
    SimulateDiskFullAfterBytes(200);
    EXPECT_EQ(WriteTriangleArrayRnd(path.c_str()), LATTICE_RND_CANNOT_WRITE);
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(path), "old points");
    EXPECT_EQ(ReadFileBytes(tri), "old tin");
}

// A lattice without a point to write is no file: the file the user chose (here
// the point file of the open set) and the TIN beside it stay as they were, the
// user is told why nothing was written, and the status line claims no file.
TEST_F(MeshLatticeOutputTest, NothingToWriteLeavesTheChosenFileAndItsTin)
{
    struct Case {
        const char* name;
        void (*setUp)();
        const char8_t* reason;
    };
    const Case cases[] = {
        {"frame beyond the TIN, no height for the missing points",
         [] {
             SetMeshFrame(500, 500, 0, 80, 80, 10, 10);
             g_MeshMissingRule = MESH_MISSING_LOWEST;
         },
         u8"TIN"},
        {"area beside the frame",
         [] { SetMeshArea({{300, 300}, {320, 300}, {320, 320}, {300, 320}}); },
         u8"エリア"},
    };
    const std::string site = dir.File("site.RND"), tri = dir.File("site.TRI");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_MeshAreaPolyCount = 0;
        g_MeshMissingRule = MESH_MISSING_GIVEN;
        SetMeshFrame(55, 57, 0, 80, 80, 10, 10);
        c.setUp();
        ASSERT_TRUE(WriteFileBytes(site, "the set's points"));
        ASSERT_TRUE(WriteFileBytes(tri, "the set's tin"));
        const auto entries = [this] { return std::distance(std::filesystem::directory_iterator(dir.File("")), {}); };
        const auto before = entries();
        ui.ClearMessageBoxes();
        ui.NextFileDialog({site});
        Command();
        EXPECT_EQ(ReadFileBytes(site), "the set's points");
        EXPECT_EQ(ReadFileBytes(tri), "the set's tin");
        EXPECT_EQ(entries(), before);
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_NE(BoxTexts()[0].find("site.RND"), std::string::npos) << BoxTexts()[0];
        EXPECT_NE(BoxTexts()[0].find(U8(c.reason)), std::string::npos) << BoxTexts()[0];
        const std::string status = g_StatusBar->GetPaneText(0).GetString();
        EXPECT_EQ(status.find("created"), std::string::npos) << status;
    }
}
