// Bridge and tunnel surfaces beside the ground, without windows: the crossings
// of two surfaces against an all-pairs search at several thread counts, near
// duplicates; the merge of a point file with its ".tri" ("_FB"/"_CB" doubling,
// damaged files refused through the message service); lines of unused points
// deleted; portal arches from a route file.

#include "tin/TinCrossings.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "platform/fs/FileStream.h"
#include "platform/text/Cp932.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TestTin.h"
#include "tests/tin/TinTestData.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinHeight.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> g_reported;

int Note(HWND, const char* text, const char*, UINT type)
{
    g_reported.push_back(Cp932ToUtf8(text));
    return DefaultButtonOf(type);
}

// Ground (points 1..n) and a bridge over it whose deck dips through the ground
// along its middle; the bridge's lines negated, as a merge leaves them. Every
// point selected.
TestTin BridgeOverGround(int cells)
{
    TestTin ground = JitteredGrid(cells, cells, 10.0, 2.0, 11, [](double x, double y) {
        return 0.3 * std::sin(x / 17.0) + 0.2 * std::cos(y / 13.0);
    });
    const double span = 10.0 * cells;
    TestTin bridge = JitteredGrid(cells, cells / 3, 10.0, 2.0, 12, [span](double x, double) {
        return std::fabs(x - span / 2.0) / 10.0 - 3.0;
    }, 0.0, span / 3.0 + 1.3);
    const int32_t base = ground.PointCount();
    TestTin both = ground;
    both.lines.pop_back();   // the end record
    for (size_t k = 1; k < bridge.points.size(); ++k) both.points.push_back(bridge.points[k]);
    auto neg = [base](int32_t v) { return v == TRI_NO_SIDE ? v : -(v + base); };
    for (int32_t i = 1; i <= bridge.LineCount(); ++i) {
        const stTriLine& l = bridge.lines[i];
        both.lines.push_back({neg(l.start), neg(l.end), neg(l.left), neg(l.right), 0});
    }
    both.lines.push_back({TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0});
    for (size_t k = 1; k < both.points.size(); ++k) both.points[k].state = RND_STATE_MARKED;
    return both;
}

std::vector<uint8_t> Owners(const TestTin& t)
{
    std::vector<uint8_t> owners(t.lines.size() + 16, 0);
    EXPECT_EQ(BuildLineTriangleIndex(t.lines.data(), t.LineCount(), t.PointCount(), nullptr, nullptr, owners.data()),
              -1);
    return owners;
}

// Every owned triangle against every segment of the other sign, in line order,
// near duplicates dropped in that order.
std::vector<stCrossPoint> AllPairs(const TestTin& t, const std::vector<uint8_t>& owners)
{
    const auto& P = t.points;
    auto sel = [&](int32_t v) { return (P[TriPoint(v)].state & RND_STATE_MARKED) != 0; };
    std::vector<stCrossPoint> out;
    for (int32_t i = 1; i <= t.LineCount(); ++i) {
        const stTriLine& tl = t.lines[i];
        if (!owners[i] || !sel(tl.start) || !sel(tl.end) || !sel(tl.right)) continue;
        for (int32_t j = 1; j <= t.LineCount(); ++j) {
            const stTriLine& sl = t.lines[j];
            if ((sl.start < 0) == (tl.start < 0) || !sel(sl.start) || !sel(sl.end)) continue;
            stRndPoint hit;
            if (!IntersectSegmentTriangle(0, &P[TriPoint(tl.start)], &P[TriPoint(tl.end)], &P[TriPoint(tl.right)],
                                          &P[TriPoint(sl.start)], &P[TriPoint(sl.end)], &hit))
                continue;
            bool near = false;
            for (const stCrossPoint& c : out)
                near = near || (std::fabs(c.x - hit.X) < TIN_CROSS_SAME && std::fabs(c.y - hit.Y) < TIN_CROSS_SAME &&
                                std::fabs(c.z - hit.Z) < TIN_CROSS_SAME);
            if (!near) out.push_back({hit.X, hit.Y, hit.Z});
        }
    }
    return out;
}

bool Same(const std::vector<stCrossPoint>& a, const std::vector<stCrossPoint>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].x != b[k].x || a[k].y != b[k].y || a[k].z != b[k].z) return false;
    return true;
}

TEST(TinCrossings, EqualAnAllPairsSearchAtEveryThreadCount)
{
    TestTin t = BridgeOverGround(12);
    // Half the ground unselected: its triangles and segments take no part.
    for (int32_t k = 1; k <= 13 * 6; ++k) t.points[k].state = 0;
    const auto owners = Owners(t);
    const auto expected = AllPairs(t, owners);
    ASSERT_GT(expected.size(), 10u);
    for (const int threads : {1, 2, 4}) {
        ThreadCount scope(threads);
        std::vector<stCrossPoint> found;
        ASSERT_TRUE(FindTinCrossings(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount(), owners.data(),
                                     &found));
        EXPECT_TRUE(Same(found, expected)) << threads << " threads: " << found.size() << " vs " << expected.size();
    }
}

TEST(TinCrossings, NearDuplicatesWithinAMillimetreAreOne)
{
    // Two ground triangles and two bridge segments piercing them: at 0.5 mm apart
    // one crossing is kept, just over 1 mm apart both.
    for (const auto& [gap, expected] : {std::pair{0.0005, 1u}, std::pair{0.0011, 2u}}) {
        SCOPED_TRACE(gap);
        TestTin t;
        t.AddPoint(0, 0, 0), t.AddPoint(0, 10, 0), t.AddPoint(10, 5, 0);
        t.AddTriangle(1, 2, 3);
        const int32_t a = t.AddPoint(3, 5, -1), b = t.AddPoint(3, 5, 1);
        const int32_t c = t.AddPoint(3 + gap, 5, -1), d = t.AddPoint(3 + gap, 5, 1);
        t.MakeLines();
        t.lines.pop_back();
        t.lines.push_back({-a, -b, TRI_NO_SIDE, -a, 0});
        t.lines.push_back({-c, -d, TRI_NO_SIDE, -c, 0});
        t.lines.push_back({TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0});
        for (size_t k = 1; k < t.points.size(); ++k) t.points[k].state = RND_STATE_MARKED;
        const auto owners = Owners(t);
        std::vector<stCrossPoint> found;
        ASSERT_TRUE(FindTinCrossings(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount(), owners.data(),
                                     &found));
        EXPECT_EQ(found.size(), expected);
    }
}

// The document's arrays without windows; what the computations report is
// recorded (UTF-8) through the message service.
class TinCrossingsDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        g_reported.clear();
        ReportHandlers handlers;
        handlers.message = [](const char* text, UINT type) { return Note(nullptr, text, "", type); };
        handlers.messageTo = Note;
        InstallReportHandlers(handlers);
    }
    void TearDown() override
    {
        InstallReportHandlers({});
        FreeDocumentArrays();
    }
    // Loads ring and sites and makes their TIN.
    void MakeTin(const std::vector<Site>& ring, const std::vector<Site>& sites)
    {
        ASSERT_TRUE(MakeDocumentTin(ring, sites));
    }
    // A random-point file of the merge (five header lines, fixed columns) and,
    // unless records is null, its ".tri" with count as the header's count.
    std::string WriteMergeFiles(const std::vector<std::pair<std::string, std::array<double, 3>>>& points,
                                const std::vector<std::array<int32_t, 4>>* records, int32_t count)
    {
        std::string text = "h1\nh2\nh3\nh4\nh5\n";
        for (const auto& [name, xyz] : points) {
            char line[128];
            std::snprintf(line, sizeof(line), "%-8s%16.3f%16.3f%12.3f\n", name.c_str(), xyz[0], xyz[1], xyz[2]);
            text += line;
        }
        const std::string path = dir.File("bridge.txt");
        EXPECT_TRUE(WriteFileBytes(path, text));
        if (records) {
            std::string bytes;
            const int32_t header[4] = {0, 0, count, TRI_HEADER_LAST};
            bytes.append(reinterpret_cast<const char*>(header), sizeof(header));
            for (const auto& r : *records) bytes.append(reinterpret_cast<const char*>(r.data()), 16);
            EXPECT_TRUE(WriteFileBytes(dir.File("bridge.tri"), bytes));
        }
        return path;
    }
    int Merge(const std::string& path) { return MergeBridgeTunnelPoints(path.c_str(), kfopen(path.c_str(), "rt")); }

    TestTempDir dir;
};

TEST_F(TinCrossingsDocTest, MergeAppendsNegatedLinesAndDoublesBridgeCodedOnes)
{
    MakeTin(SquareOutline(100.0), {{50, 50}});
    const int32_t points = g_RndCount, lines = g_TriLineCount;
    const std::vector<std::array<int32_t, 4>> records = {
        {1, 2, TRI_NO_SIDE, 3}, {2, 3, TRI_NO_SIDE, 1}, {3, 1, TRI_NO_SIDE, 2}, {1, 9, TRI_NO_SIDE, 2}};
    const std::string path = WriteMergeFiles(
        {{"A_FB", {10, 10, 5}}, {"B_CB", {10, 20, 5}}, {"C", {20, 15, 5}}}, &records, 4);
    ASSERT_EQ(Merge(path), 1);
    ASSERT_EQ(g_RndCount, points + 3);
    for (int32_t k = points + 1; k <= g_RndCount; ++k) EXPECT_EQ(g_RndPoints[k].flag1, 1);
    EXPECT_STREQ(g_RndPoints[points + 1].name, "A_FB");
    // Three records kept (the one naming point 9 is not of the file), A-B twice.
    ASSERT_EQ(g_TriLineCount, lines + 4);
    const int32_t a = points + 1, b = points + 2, c = points + 3;
    const stTriLine first = g_TriLines[lines + 1], second = g_TriLines[lines + 2];
    EXPECT_EQ(std::vector<int32_t>({first.start, first.end, first.left, first.right}),
              std::vector<int32_t>({-a, -b, -c, -c}));
    EXPECT_EQ(std::vector<int32_t>({second.start, second.end}), std::vector<int32_t>({-b, -a}));
    EXPECT_EQ(g_TriLines[g_TriLineCount + 1].start, TRI_END_MARK);
}

TEST_F(TinCrossingsDocTest, ADamagedTriIsRefusedWithAMessageAndAddsNoLine)
{
    MakeTin(SquareOutline(100.0), {{50, 50}});
    const auto before = LineRecords();
    const int32_t points = g_RndCount;
    const std::vector<std::array<int32_t, 4>> records = {{1, 2, TRI_NO_SIDE, 3}, {2, 3, TRI_NO_SIDE, 1}};
    const std::string path = WriteMergeFiles({{"A", {10, 10, 5}}, {"B", {10, 20, 5}}, {"C", {20, 15, 5}}}, &records,
                                             1000);
    EXPECT_EQ(Merge(path), 0);
    EXPECT_EQ(g_RndCount, points + 3);
    EXPECT_TRUE(SameLineRecords(before, LineRecords()));
    EXPECT_EQ(g_reported.size(), 1u);
    EXPECT_NE(g_reported.at(0).find("bridge.tri"), std::string::npos) << g_reported.at(0);
}

// Each bad field in X, Y and Z of a merged point line, a line ending before a
// field and the point file cut each way: read exactly (a blank Z is 0; a cut
// file gives the points of its whole lines) or refused with the file, the line
// and the reason, with no point and no line added.
// The TIN of a bridge or tunnel file was merged without the check a set's own
// read makes: of the two lines below, the same edge with the apex on one side,
// one turns its triangle over whichever way the axes run. Told, naming the file
// and its point numbers; the lines are merged as before.
TEST_F(TinCrossingsDocTest, TurnedTrianglesOfTheMergedTinAreTold)
{
    MakeTin(SquareOutline(100.0), {{50, 50}});
    const int32_t lines = g_TriLineCount;
    const std::vector<std::array<int32_t, 4>> records = {{1, 2, TRI_NO_SIDE, 3}, {2, 1, TRI_NO_SIDE, 3}};
    const std::string path = WriteMergeFiles({{"A", {10, 10, 5}}, {"B", {10, 20, 5}}, {"C", {20, 15, 5}}}, &records, 2);
    g_reported.clear();
    ASSERT_EQ(Merge(path), 1);
    EXPECT_EQ(g_TriLineCount, lines + 2);
    ASSERT_EQ(g_reported.size(), 1u);
    const std::string& said = g_reported[0];
    EXPECT_NE(said.find("bridge.txt"), std::string::npos) << said;
    EXPECT_NE(said.find(U8(u8"裏返った三角形または面積のない三角形が 1 個")), std::string::npos) << said;
}

TEST_F(TinCrossingsDocTest, EveryMergedCoordinateIsReadWholeOrTheFileRefused)
{
    MakeTin(SquareOutline(100.0), {{50, 50}});
    const int32_t points = g_RndCount;
    const auto lines = LineRecords();
    std::vector<std::pair<std::string, std::array<double, 3>>> ten;
    for (int k = 0; k < 10; ++k) ten.push_back({"P" + std::to_string(k), {10.0 + k, 20.0, 5.0}});
    const std::string path = WriteMergeFiles(ten, nullptr, 0);
    const std::string sound = ReadFileBytes(path);
    std::vector<std::string> text;
    for (size_t at = 0; at < sound.size();) {
        const size_t end = sound.find('\n', at);
        text.push_back(sound.substr(at, end - at));
        at = end + 1;
    }
    auto with = [&](const std::string& line) {
        std::string t;
        for (size_t i = 0; i < text.size(); ++i) t += (i == 6 ? line : text[i]) + "\n";
        return t;
    };
    struct Row {
        std::string name, text, reason;
        int64_t line;    // the line named when refused
        int32_t added;   // points added when read; -1: refused
    };
    std::vector<Row> rows;
    const size_t fields[4] = {RND_X_FIELD, RND_Y_FIELD, RND_Z_FIELD, RND_Z_FIELD_END};
    for (int k = 0; k < 3; ++k)
        for (const stBadField& f : BadNumberFields()) {
            std::string line = text[6];
            const size_t width = fields[k + 1] - fields[k];
            line.replace(fields[k], width, std::string(width - std::strlen(f.text), ' ') + f.text);
            const bool blankZ = k == 2 && std::string(f.text).empty();
            rows.push_back({"field " + std::to_string(k + 1) + ": " + f.name, with(line),
                            FaultReason(BadFieldFault(f, false, false)), 7, blankZ ? 10 : -1});
        }
    rows.push_back({"Z past the end", with(text[6].substr(0, RND_Z_FIELD)), "", 0, 10});
    rows.push_back({"Y past the end", with(text[6].substr(0, RND_Y_FIELD)), FaultReason(NUMBER_EMPTY), 7, -1});
    // Fifteen lines: cut after the seventh, or inside the eighth where its Y begins (blank there).
    rows.push_back({CutKindName(CUT_BETWEEN_RECORDS), CutFile(sound, CUT_BETWEEN_RECORDS), "", 0, 2});
    rows.push_back({CutKindName(CUT_MID_LINE), CutFile(sound, CUT_MID_LINE), FaultReason(NUMBER_EMPTY), 8, -1});
    rows.push_back({CutKindName(CUT_EMPTY), "", U8(u8"点として読める行がありません"), 0, -1});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ResetDocumentArrays();
        MakeTin(SquareOutline(100.0), {{50, 50}});
        g_reported.clear();
        ASSERT_TRUE(WriteFileBytes(path, r.text));
        EXPECT_EQ(Merge(path), 0);   // no ".tri" beside it: points at most
        EXPECT_TRUE(SameLineRecords(lines, LineRecords()));
        if (r.added >= 0) {
            ASSERT_EQ(g_RndCount, points + r.added);
            if (r.added) EXPECT_EQ(g_RndPoints[points + 2].X, 11.0);
            EXPECT_TRUE(g_reported.empty());
            continue;
        }
        EXPECT_EQ(g_RndCount, points);
        ASSERT_EQ(g_reported.size(), 1u);
        const std::string said = g_reported[0];
        EXPECT_EQ(said.find(path), 0u) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        if (r.line) EXPECT_NE(said.find(std::to_string(r.line) + U8(u8" 行目")), std::string::npos) << said;
    }
}

TEST_F(TinCrossingsDocTest, UnusedPointLinesGo)
{
    std::vector<Site> sites;
    for (int i = 1; i < 5; ++i)
        for (int j = 1; j < 5; ++j) sites.push_back({20.0 * i, 20.0 * j});
    MakeTin(SquareOutline(100.0), sites);
    const int32_t unused = g_RndCount;   // an inner point at (80, 80)
    g_RndPoints[unused].flag1 = 1;
    const stUnusedLineCount count = CountUnusedPointLines();
    DeleteUnusedPointTriangles();
    EXPECT_EQ(CheckTinLines(), "");
    for (int32_t i = 1; i <= g_TriLineCount; ++i)
        for (const int32_t v : {g_TriLines[i].start, g_TriLines[i].end, g_TriLines[i].left, g_TriLines[i].right})
            EXPECT_NE(TriPoint(v), unused);
    EXPECT_GT(count.lines, 0);
    EXPECT_EQ(count.marked, 0);
    for (const auto& t : TriangleSet()) EXPECT_TRUE(t[0] != unused && t[1] != unused && t[2] != unused);
}

TEST_F(TinCrossingsDocTest, PortalArchesStandAtTheTunnelEnds)
{
    struct Case {
        const char* name;
        std::vector<int> kinds;
        double width;
        int32_t added;
    };
    const Case cases[] = {
        {"entrance, inside, inside, exit", {0, 2, -2, -2, 2, 0}, 8.0, 18},
        {"width 0", {2, -2, -2, 2}, 0.0, 0},
        {"no portal", {0, 1, -1, 0}, 8.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        std::string text = "h1\nh2\nh3\nh4\nh5\n";
        for (size_t k = 0; k < c.kinds.size(); ++k) {
            char line[160];
            std::snprintf(line, sizeof(line), "%-24s%15.3f%15.3f%10.3f%3d%10.3f%10.3f\n", "NO", 100.0 + 20.0 * k,
                          50.0, 30.0, c.kinds[k], c.width, 6.0);
            text += line;
        }
        const std::string path = dir.File("route.txt");
        ASSERT_TRUE(WriteFileBytes(path, text));
        EXPECT_EQ(GetTunnelOpeningPoints(kfopen(path.c_str(), "rt"), path.c_str()), 1);
        ASSERT_EQ(g_RndCount, c.added);
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            const stRndPoint& p = g_RndPoints[k];
            EXPECT_STREQ(p.name, "T");
            EXPECT_GE(p.Z, 31.0 - 1e-9);
            EXPECT_LE(p.Z, 36.0 + 1e-9);
            EXPECT_NEAR(std::fabs(p.Y - 50.0) <= 4.0 + 1e-9, true, 0);
        }
        if (c.added == 18) {
            // Crowns in the middle of each arch, 0.5 m inside the tunnel.
            EXPECT_NEAR(g_RndPoints[5].Z, 36.0, 1e-9);
            EXPECT_NEAR(g_RndPoints[5].X, 120.5, 1e-9);
            EXPECT_NEAR(g_RndPoints[14].X, 179.5, 1e-9);
            EXPECT_NEAR(g_RndPoints[1].Z, 31.0, 1e-9);
        }
        EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
    }
}

// Each bad field in the kind and in X, Y, Z, width and height of a portal
// record: read exactly (a blank kind is 0 and takes no part) or refused with the
// file, the line and the reason, with no arch added.
TEST_F(TinCrossingsDocTest, EveryPortalValueIsReadWholeOrTheFileRefused)
{
    std::string sound = "h1\nh2\nh3\nh4\nh5\n";
    const int kinds[] = {0, 2, -2, 2, 0};
    for (size_t k = 0; k < std::size(kinds); ++k) {
        char line[160];
        std::snprintf(line, sizeof(line), "%-24s%15.3f%15.3f%10.3f%3d%10.3f%10.3f", "NO", 100.0 + 20.0 * k, 50.0, 30.0,
                      kinds[k], 8.0, 6.0);
        sound += std::string(line) + "\n";
    }
    const std::string portal = sound.substr(sound.find("\n", sound.find("h5") + 3) + 1, 87);   // line 7, kind 2
    struct Place {
        size_t from, to;
        bool integer;
    };
    const Place places[] = {{64, 67, true},  {24, 39, false}, {39, 54, false},
                            {54, 64, false}, {67, 77, false}, {77, 87, false}};
    const std::string path = dir.File("route.txt");
    for (const Place& p : places)
        for (const stBadField& f : BadNumberFields()) {
            SCOPED_TRACE(std::to_string(p.from) + ": " + f.name);
            std::string line = portal;
            const size_t width = p.to - p.from;
            line.replace(p.from, width, std::string(width - std::min(width, std::strlen(f.text)), ' ') + f.text);
            std::string text = sound;
            text.replace(text.find(portal), portal.size(), line);
            ResetDocumentArrays();
            g_reported.clear();
            ASSERT_TRUE(WriteFileBytes(path, text));
            const bool blankKind = p.integer && std::string(f.text).empty();
            EXPECT_EQ(GetTunnelOpeningPoints(kfopen(path.c_str(), "rt"), path.c_str()), blankKind ? 1 : 0);
            if (blankKind) {
                EXPECT_TRUE(g_reported.empty());
                continue;
            }
            EXPECT_EQ(g_RndCount, 0);
            ASSERT_EQ(g_reported.size(), 1u);
            const std::string said = g_reported[0];
            EXPECT_EQ(said.find(path), 0u) << said;
            EXPECT_NE(said.find(FaultReason(BadFieldFault(f, p.integer))), std::string::npos) << said;
            EXPECT_NE(said.find(U8(u8"7 行目")), std::string::npos) << said;
        }
}

// The merge's point file and the portals' route file swept over files one slip
// away from a good one (tests/support/ReaderMutations.h): each refused naming
// its file and line, nothing added, or read as exactly what the file holds.
TEST_F(TinCrossingsDocTest, MutationSweep)
{
    const std::string path = dir.File("in.txt");
    // The points a read added, or the line its refusal names.
    auto reader = [&](bool portals) {
        return [&, portals](const std::string& text) {
            ResetDocumentArrays();
            g_reported.clear();
            WriteFileBytes(path, text);
            const int read = portals ? GetTunnelOpeningPoints(kfopen(path.c_str(), "rt"), path.c_str())
                                     : MergeBridgeTunnelPoints(path.c_str(), kfopen(path.c_str(), "rt"));
            if (!g_reported.empty() || (portals && read != 1)) {
                const std::string said = g_reported.size() == 1 ? g_reported[0] : "";
                return reader_mutations::Refused(said.find(path) == 0 ? reader_mutations::LineNamedIn(said) : 0);
            }
            reader_mutations::Loaded r;
            r.kind = g_RndCount == 0 ? reader_mutations::Loaded::NOTHING : reader_mutations::Loaded::WHOLE;
            for (int32_t i = 1; i <= g_RndCount; ++i)
                r.values.insert(r.values.end(), {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
            return r;
        };
    };
    std::string route = "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\n";
    const int kinds[] = {0, 2, -2, 2, 0};
    for (size_t k = 0; k < std::size(kinds); ++k) {
        char line[160];
        std::snprintf(line, sizeof(line), "%-24s%15.3f%15.3f%10.3f%3d%10.3f%10.3f\r\n", "NO", 100.125 + 20.0 * k,
                      50.25, 30.5, kinds[k], 8.5, 6.25);
        route += line;
    }
    // A blank Z of a merged point is 0. The arches are computed from the
    // portals, and a blank kind takes no part.
    reader_mutations::Family portals{"tunnel portals", route, true, ' ', reader(true), {}, nullptr,
                                     [](const std::string& change, const std::string&) { return change == "empty"; }};
    portals.computed = true;
    const std::vector<reader_mutations::Family> families = {
        {"bridge and tunnel merge", ReadFileBytes(TestDataPath("alignment", "golden/points.RND")), true, ' ',
         reader(false), {0.0}},
        portals,
    };
    std::string faults;
    for (const reader_mutations::Family& f : families) faults += reader_mutations::Sweep(f, reader_mutations::ALL_SLIPS);
    EXPECT_EQ(faults, "");
}

} // namespace
