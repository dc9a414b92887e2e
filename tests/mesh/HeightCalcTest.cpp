// Heights at listed coordinates: the run's messages, abort and append, and its
// dialog (the searches, the reading of lines and the output lines:
// compute/HeightCalcTest.cpp).

#include "mesh/HeightCalc.h"
#include "mesh/HeightCalcDlg.h"

#include "tests/mesh/HeightCalcReference.h"
#include "tests/mesh/MeshTestSupport.h"
#include "app/DocFileFormats.h"
#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/ReadOnlyDataSet.h"
#include "tests/support/Utf8.h"
#include "tin/TinHeight.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

class HeightCalcTest : public MeshDocTest {
protected:
    void SetUp() override
    {
        MeshDocTest::SetUp();
        tin = Reference();
        LoadTin(tin.points, tin.triangles);
        WriteReference(dir.File("ref"), tin);
        calc.m_ReferencePath = dir.File("ref.rnd").c_str();
    }
    // Lines of a text file without their CR LF.
    std::vector<std::string> Lines(const std::string& path) const
    {
        std::vector<std::string> out;
        const std::string bytes = ReadFileBytes(path);
        size_t at = 0;
        while (at < bytes.size()) {
            const size_t end = bytes.find("\r\n", at);
            out.push_back(bytes.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 2;
        }
        return out;
    }
    bool PostedViewWhole()
    {
        MSG msg;
        bool seen = false;
        while (PeekMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            if (LOWORD(msg.wParam) == ID_VIEW_WHOLE) seen = true;
        return seen;
    }

    GridTin tin;
    CHeightCalcRun calc;
};

}   // namespace

TEST_F(HeightCalcTest, ADamagedReferenceIsRefusedAndLeavesNothingLoaded)
{
    const std::string broken = dir.File("broken");
    WriteReference(broken, tin, 100000);   // more lines than the file holds
    stHeightReference ref;
    const stHeightLoadResult r = LoadHeightReference((broken + ".rnd").c_str(), &ref);
    EXPECT_EQ(r.code, HEIGHT_LOAD_REFUSED);
    EXPECT_EQ(r.failedPath, broken + ".tri");
    EXPECT_EQ(ref.pointCount, 0);
    EXPECT_EQ(ref.lineCount, 0);
    EXPECT_EQ(LoadHeightReference(dir.File("none.rnd").c_str(), &ref).code, HEIGHT_LOAD_OPEN_FAILED);

    calc.m_ReferencePath = (broken + ".rnd").c_str();
    int32_t count = -1;
    EXPECT_FALSE(calc.RunHeightCalc(&count));
    EXPECT_STREQ(calc.m_StatusText, "基準地形データの読込に失敗しました。");
    ASSERT_EQ(BoxTexts().size(), 1u);
}

// A line of the reference's point file that is no point was skipped without a
// word and the points after it moved up a number, while its TIN was read with
// the numbers as they were: heights came from triangles joining other points.
// Such a reference is refused, naming the point file and the line.
TEST_F(HeightCalcTest, AReferenceWithALineThatIsNoPointIsRefused)
{
    std::string rnd = ReadFileBytes(dir.File("ref.rnd"));
    size_t at = 0;
    for (int line = 0; line < 6; ++line) at = rnd.find("\r\n", at) + 2;   // the header and one point
    rnd.insert(at, "remark\r\n");
    ASSERT_TRUE(WriteFileBytes(dir.File("ref.rnd"), rnd));
    ui.ClearMessageBoxes();
    EXPECT_FALSE(calc.LoadReferenceTerrain(dir.File("ref.rnd").c_str()));
    ASSERT_EQ(BoxTexts().size(), 1u);
    const std::string said = BoxTexts()[0];
    EXPECT_EQ(said.find(dir.File("ref.rnd")), 0u) << said;
    EXPECT_NE(said.find(U8(u8"7 行目")), std::string::npos) << said;
}

// A data set's own read tells of triangles its TIN turns over on its points;
// the reference terrain was read without that check, and heights under such a
// triangle came out wrong without a word. Its first inner line turned end for
// end turns the triangles on both its sides: told, naming the reference, and
// the reference is used as read.
TEST_F(HeightCalcTest, TurnedTrianglesOfTheReferenceAreTold)
{
    std::string tri = ReadFileBytes(dir.File("ref.TRI"));
    int32_t line[4] = {0, 0, TRI_NO_SIDE, 0};
    size_t at = 16;
    for (; at + 16 <= tri.size(); at += 16) {
        std::memcpy(line, tri.data() + at, sizeof(line));
        if (line[2] != TRI_NO_SIDE) break;
    }
    ASSERT_LE(at + 16, tri.size());
    std::swap(line[0], line[1]);
    std::memcpy(tri.data() + at, line, sizeof(line));
    ASSERT_TRUE(WriteFileBytes(dir.File("ref.TRI"), tri));
    ui.ClearMessageBoxes();
    EXPECT_TRUE(calc.LoadReferenceTerrain(dir.File("ref.rnd").c_str()));
    ASSERT_EQ(BoxTexts().size(), 1u);
    const std::string said = BoxTexts()[0];
    EXPECT_EQ(said.find(dir.File("ref.rnd")), 0u) << said;
    EXPECT_NE(said.find(U8(u8"裏返った三角形または面積のない三角形が 2 個")), std::string::npos) << said;
}

TEST_F(HeightCalcTest, RunWritesBothLayoutsAndOnlyComputedCoordinates)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("in.csv"), "1005,2005,A 1\n1075.5,2010,B2\n\n5000,2000,FAR\n\n"));
    calc.m_CoordinatePath = dir.File("in.csv").c_str();
    struct Case {
        const char* name;
        bool uncomputed;
        bool rnd;
        int32_t count;
        bool append = false;
    } cases[] = {{"out.Rnd", false, true, 2},
                 {"out.CSV", false, false, 2},
                 {"all.txt", true, false, 3},
                 {"all.rnd", true, true, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calc.m_OutputPath = dir.File(c.name).c_str();
        calc.m_OutputUncomputed = c.uncomputed;
        calc.m_AppendToRandom = c.append;
        const int32_t before = g_RndCount;
        int32_t count = -1;
        ASSERT_TRUE(calc.RunHeightCalc(&count));
        EXPECT_EQ(count, c.count);
        const std::vector<std::string> lines = Lines(dir.File(c.name));
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.count + (c.rnd ? 5 : 0)));
        if (c.rnd) {
            EXPECT_EQ(lines[0], "********************");
            stRndPoint p;
            ASSERT_TRUE(ParseRndLine(lines[5].data(), lines[5].size(), &p));
            EXPECT_STREQ(p.name, "A1");
            double z = 0.0;
            ASSERT_TRUE(BruteForceTinZ(1005, 2005, &z));
            EXPECT_NEAR(p.Z, z, 0.0005);
        } else {
            double z = 0.0;
            ASSERT_TRUE(BruteForceTinZ(1075.5, 2010, &z));
            char expect[128];
            std::snprintf(expect, sizeof(expect), "1075.500,2010.000,%.3f,B2        ", z);
            EXPECT_EQ(lines[1], expect);
        }
        // A coordinate off the reference has no height: the text leaves its Z
        // empty; the point file and the points added keep it out of a TIN, so
        // that no surface is made through a height of 0 no one measured.
        // (blank lines are no coordinate)
        if (c.uncomputed && !c.rnd) EXPECT_EQ(lines[2], "5000.000,2000.000,,FAR       ");
        if (c.uncomputed && c.rnd) {
            stRndPoint p;
            ASSERT_TRUE(ParseRndLine(lines[7].data(), lines[7].size(), &p));
            EXPECT_STREQ(p.name, "FAR");
            EXPECT_NE(p.flag1, 0);
            ASSERT_TRUE(ParseRndLine(lines[6].data(), lines[6].size(), &p));
            EXPECT_EQ(p.flag1, 0);
        }
        if (c.append) {
            ASSERT_EQ(g_RndCount, before + 3);
            EXPECT_EQ(g_RndPoints[before + 2].flag1, 0);
            EXPECT_STREQ(g_RndPoints[before + 3].name, "FAR");
            EXPECT_NE(g_RndPoints[before + 3].flag1, 0);
        }
    }
    EXPECT_TRUE(BoxTexts().empty());
}

// The coordinates off the reference terrain written to a point file and added to
// the points: they hold no height of the terrain (a text list's Z 0), so they
// carry the first flag that keeps them out of a TIN, the others none.
TEST_F(HeightCalcTest, UncomputedCoordinatesAreKeptOutOfATin)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("in.csv"), "1005,2005,A1\n5000,2000,FAR\n"));
    calc.m_CoordinatePath = dir.File("in.csv").c_str();
    calc.m_OutputPath = dir.File("all.rnd").c_str();
    calc.m_OutputUncomputed = true;
    calc.m_AppendToRandom = true;
    const int32_t before = g_RndCount;
    int32_t count = -1;
    ASSERT_TRUE(calc.RunHeightCalc(&count));
    ASSERT_EQ(count, 2);
    const std::vector<std::string> lines = Lines(dir.File("all.rnd"));
    ASSERT_EQ(lines.size(), 7u);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        stRndPoint p;
        ASSERT_TRUE(ParseRndLine(lines[5 + k].data(), lines[5 + k].size(), &p));
        EXPECT_EQ(p.flag1, k == 0 ? 0 : 1);
        ASSERT_EQ(g_RndCount, before + 2);
        EXPECT_EQ(g_RndPoints[before + 1 + k].flag1, k == 0 ? 0 : 1);
    }
}

// A name longer than the point file's name columns is shortened in a point-file
// output as in the points added, and the user told once: the file would
// otherwise give names other than the list's without a word.
TEST_F(HeightCalcTest, NamesShortenedForAPointFileOutputAreToldOnce)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("in.csv"), "1005,2005,STATION-B12\n1010,2010,P2\n"));
    calc.m_CoordinatePath = dir.File("in.csv").c_str();
    calc.m_OutputPath = dir.File("out.rnd").c_str();
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "points added too" : "file only");
        calc.m_AppendToRandom = append;
        ui.ClearMessageBoxes();
        int32_t count = -1;
        ASSERT_TRUE(calc.RunHeightCalc(&count));
        const std::vector<std::string> lines = Lines(dir.File("out.rnd"));
        ASSERT_EQ(lines.size(), 7u);
        stRndPoint p;
        ASSERT_TRUE(ParseRndLine(lines[5].data(), lines[5].size(), &p));
        EXPECT_STREQ(p.name, "STATIO12");
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_NE(BoxTexts()[0].find("STATION-B12 -> STATIO12"), std::string::npos) << BoxTexts()[0];
    }
}

// A name longer than the list keeps (11 bytes, blanks and quotes taken out) is
// cut as it is read: the user is told with the file, the count and the first
// line, as read and as kept; the names that fit are not told.
TEST_F(HeightCalcTest, NamesCutOnReadingTheListAreTold)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("in.csv"), "1005,2005,P1\n1010,2010,STATION-B12-EAST\n"
                                                   "1011,2011,\"BRIDGE 7 NORTH\"\n1012,2012,ABCDEFGHIJK\n"));
    calc.m_CoordinatePath = dir.File("in.csv").c_str();
    calc.m_OutputPath = dir.File("out.csv").c_str();
    int32_t count = -1;
    ASSERT_TRUE(calc.RunHeightCalc(&count));
    const std::vector<std::string> lines = Lines(dir.File("out.csv"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(lines[1].find("STATION-B12"), std::string::npos) << lines[1];
    ASSERT_EQ(BoxTexts().size(), 1u);
    const std::string text = BoxTexts()[0];
    EXPECT_NE(text.find(dir.File("in.csv")), std::string::npos) << text;
    EXPECT_NE(text.find(U8(u8"点名 2 個")), std::string::npos) << text;
    EXPECT_NE(text.find(U8(u8"2 行目: STATION-B12-EAST -> STATION-B12")), std::string::npos) << text;
}

// Two names shortened into one, or one shortened into a name the set holds, are
// told as meeting: the points are kept under their shortened names.
TEST_F(HeightCalcTest, ShortenedNamesThatMeetAreTold)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("in.csv"), "1005,2005,STATION-B12\n1010,2010,STATION-A12\n"
                                                   "1011,2011,BRIDGE-7\n1012,2012,BRIDGE-77\n"));
    calc.m_CoordinatePath = dir.File("in.csv").c_str();
    calc.m_OutputPath = dir.File("out.rnd").c_str();
    calc.m_AppendToRandom = true;
    const int32_t before = g_RndCount;
    std::memcpy(g_RndPoints[1].name, "BRIDGE77", 9);
    int32_t count = -1;
    ASSERT_TRUE(calc.RunHeightCalc(&count));
    EXPECT_EQ(g_RndCount, before + 4);
    EXPECT_STREQ(g_RndPoints[before + 2].name, "STATIO12");
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find(U8(u8"2 点は、ほかの点と同じ名前")), std::string::npos) << BoxTexts()[0];
    EXPECT_NE(BoxTexts()[0].find("STATION-A12 -> STATIO12"), std::string::npos) << BoxTexts()[0];
}

// Each bad field in each number place of a coordinate line, in both layouts, a
// line ending before a field and the list cut each way: the run reads the list
// exactly or refuses it, naming the file, the line and the reason, and writes
// nothing.
TEST_F(HeightCalcTest, EveryCoordinateIsReadWholeOrTheListRefused)
{
    // Three coordinates in each layout; the second line is the one made bad.
    std::string rnd = "********************\r\n********************\r\n********************\r\n"
                      "********************\r\n********************\r\n";
    for (const double x : {1005.0, 1010.0, 1075.5}) {
        stRndPoint p{};
        std::strcpy(p.name, "P");
        p.X = x;
        p.Y = 2010.0;
        p.Z = 3.0;
        char line[RND_LINE_BYTES];
        ASSERT_TRUE(FormatRndLine(&p, line));
        rnd.append(line, RND_LINE_BYTES);
    }
    const std::string text = "1005,2010,A\r\n1010,2010,B\r\n1075.5,2010,C\r\n";
    const std::string rndLine = rnd.substr(5 * 22 + RND_LINE_BYTES, RND_LINE_CHARS);
    const std::string textLine = "1010,2010,B";
    auto withLine = [](const std::string& file, size_t index, const std::string& line) {
        size_t begin = 0;
        for (size_t i = 0; i < index; ++i) begin = file.find('\n', begin) + 1;
        return file.substr(0, begin) + line + file.substr(file.find('\r', begin));
    };
    // A number field of a point line holding text, right-aligned as numbers are.
    auto inColumns = [&](int field, int fieldEnd, const std::string& value) {
        std::string line = rndLine;
        const size_t width = static_cast<size_t>(fieldEnd - field - 2);
        const std::string shown = value.size() < width ? std::string(width - value.size(), ' ') + value : value;
        return line.replace(static_cast<size_t>(field) + 2, width, shown);
    };
    struct Row {
        std::string name, file, text, reason;
        int64_t line;   // 0: read
    };
    std::vector<Row> rows;
    const int fields[4] = {RND_X_FIELD, RND_Y_FIELD, RND_Z_FIELD, RND_Z_FIELD_END};
    for (const stBadField& f : BadNumberFields()) {
        for (int k = 0; k < 3; ++k) {
            const bool emptyZ = k == 2 && std::string(f.text).empty();
            rows.push_back({std::string(".rnd field ") + std::to_string(k + 1) + ": " + f.name, "in.rnd",
                            withLine(rnd, 6, inColumns(fields[k], fields[k + 1], f.text)),
                            FaultReason(BadFieldFault(f, false, false)), emptyZ ? 0 : 7});
        }
        for (size_t k = 0; k < 2; ++k)
            rows.push_back({std::string("text field ") + std::to_string(k + 1) + ": " + f.name, "in.csv",
                            withLine(text, 1, ReplaceField(textLine, ',', k, f.text)),
                            FaultReason(BadFieldFault(f, false)), 2});
    }
    rows.push_back({".rnd: Z past the end", "in.rnd", withLine(rnd, 6, rndLine.substr(0, RND_Z_FIELD)), "", 0});
    rows.push_back({".rnd: Y past the end", "in.rnd", withLine(rnd, 6, rndLine.substr(0, RND_Y_FIELD)),
                    FaultReason(NUMBER_EMPTY), 7});
    rows.push_back({"text: the name past the end", "in.csv", withLine(text, 1, "1010,2010"), "", 0});
    rows.push_back({"text: Y past the end", "in.csv", withLine(text, 1, "1010"), FaultReason(NUMBER_EMPTY), 2});
    rows.push_back({"text: a line too long", "in.csv", withLine(text, 1, "1010,2010,B" + std::string(250, ' ')),
                    U8(u8"行が長すぎます"), 2});
    // Cut after the first line, or inside the second just after its X.
    rows.push_back({"text cut between records", "in.csv", CutFile(text, CUT_BETWEEN_RECORDS), "", 0});
    rows.push_back({"text cut mid-line", "in.csv", CutFile(text, CUT_MID_LINE), FaultReason(NUMBER_EMPTY), 2});
    rows.push_back({"text empty", "in.csv", "", U8(u8"点数が 0点です"), -1});

    calc.m_OutputPath = dir.File("out.csv").c_str();
    const int32_t points = g_RndCount;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = dir.File(r.file);
        ASSERT_TRUE(WriteFileBytes(path, r.text));
        std::remove(dir.File("out.csv").c_str());
        calc.m_CoordinatePath = path.c_str();
        ui.ClearMessageBoxes();
        int32_t count = -1;
        EXPECT_EQ(calc.RunHeightCalc(&count), r.line == 0);
        EXPECT_EQ(g_RndCount, points);
        if (r.line == 0) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
            continue;
        }
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(path), 0u) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        if (r.line > 0) EXPECT_NE(said.find(std::to_string(r.line) + U8(u8" 行目")), std::string::npos) << said;
    }
}

TEST_F(HeightCalcTest, DisjointExtentsAreReportedAndNothingIsWritten)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("far.csv"), "5000,2000,A\n"));
    ASSERT_TRUE(WriteFileBytes(dir.File("out.csv"), "kept\n"));
    calc.m_CoordinatePath = dir.File("far.csv").c_str();
    calc.m_OutputPath = dir.File("out.csv").c_str();
    int32_t count = -1;
    EXPECT_FALSE(calc.RunHeightCalc(&count));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"【基準地形データ】 ref.rnd\n【任意座標データ】 far.csv\n\n"
                                                      u8"【基準地形データ】上に【任意座標データ】がありません。")});
    EXPECT_EQ(ReadFileBytes(dir.File("out.csv")), "kept\n");
}

// Coordinates around the reference terrain but none on it: nothing to write,
// the file the user chose stays as it was, the message names it and says why,
// and the status counts no file.
TEST_F(HeightCalcTest, NoCoordinateOnTheTerrainKeepsTheChosenFile)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("around.csv"), "500,2050,W\n5000,2050,E\n"));
    calc.m_CoordinatePath = dir.File("around.csv").c_str();
    for (const char* name : {"out.csv", "out.RND"}) {
        SCOPED_TRACE(name);
        ui.ClearMessageBoxes();
        ASSERT_TRUE(WriteFileBytes(dir.File(name), "kept\n"));
        calc.m_OutputPath = dir.File(name).c_str();
        int32_t count = -1;
        EXPECT_FALSE(calc.RunHeightCalc(&count));
        EXPECT_EQ(count, 0);
        EXPECT_EQ(ReadFileBytes(dir.File(name)), "kept\n");
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0].find(dir.File(name)), 0u) << BoxTexts()[0];
        EXPECT_NE(BoxTexts()[0].find(U8(u8"書き込んでいません")), std::string::npos) << BoxTexts()[0];
        EXPECT_EQ(std::string(calc.m_StatusText).find(" 0 点"), std::string::npos);
    }
}

TEST_F(HeightCalcTest, AbortKeepsTheFileAndThePointsAppendAddsAndZooms)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("in.csv"), "1005,2005,A\n1010,2010,STATION-B12\n5000,2000,FAR\n"));
    ASSERT_TRUE(WriteFileBytes(dir.File("out.csv"), "kept\n"));
    calc.m_CoordinatePath = dir.File("in.csv").c_str();
    calc.m_OutputPath = dir.File("out.csv").c_str();
    calc.m_AppendToRandom = true;
    const int32_t before = g_RndCount;
    PostedViewWhole();

    ui.KeyDownAtPoll('Q', 1);
    ui.AnswerMessageBoxes({IDYES});
    int32_t count = -1;
    EXPECT_FALSE(calc.RunHeightCalc(&count));
    ui.KeyDownAtPoll('Q', INT_MAX);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"中止しますか ?")});
    EXPECT_STREQ(calc.m_StatusText, "処理は中断されました。");
    EXPECT_EQ(ReadFileBytes(dir.File("out.csv")), "kept\n");
    EXPECT_EQ(g_RndCount, before);
    EXPECT_TRUE(PostedViewWhole());

    g_DataModified = 0;
    ui.ClearMessageBoxes();
    ASSERT_TRUE(calc.RunHeightCalc(&count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(g_RndCount, before + 2);
    EXPECT_STREQ(g_RndPoints[before + 1].name, "A");
    // A name longer than the point file's 8 name columns is shortened as the
    // point is added, its trailing number kept, and the user is told so then:
    // the save would otherwise cut it without a word.
    EXPECT_STREQ(g_RndPoints[before + 2].name, "STATIO12");
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("STATION-B12 -> STATIO12"), std::string::npos) << BoxTexts()[0];
    double z = 0.0;
    ASSERT_TRUE(BruteForceTinZ(1010, 2010, &z));
    EXPECT_NEAR(g_RndPoints[before + 2].Z, z, 1e-9);
    EXPECT_EQ(g_RndPoints[before + 3].clipCode, RND_END_MARK);
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_TRUE(PostedViewWhole());
    EXPECT_EQ(std::string(calc.m_StatusText), " 2 点 ( " + dir.File("out.csv") + " )");
}

TEST(HeightCalcDialog, OutputExtensionFollowsTheFilterInUse)
{
    struct Case {
        const char* path;
        DWORD filter;
        const char* expect;
    } cases[] = {
        {"/d/out", 1, "/d/out.RND"}, {"/d/out", 4, "/d/out.RND"}, {"/d/out", 3, "/d/out.CSV"},
        {"/d/out", 2, "/d/out.TXT"}, {"/d/out", 5, "/d/out.TXT"}, {"/d/out.csv", 1, "/d/out.csv"},
    };
    for (const Case& c : cases) EXPECT_STREQ(CompleteOutputExtension(c.path, c.filter), c.expect) << c.filter;
}

TEST_F(HeightCalcTest, DialogEnablesOutputRefusesInputsAndShowsTheResult)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("lone.rnd"), ReadFileBytes(dir.File("ref.rnd"))));
    ASSERT_TRUE(WriteFileBytes(dir.File("in.csv"), "1005,2005,A\n1010,2010,B\n"));
    ASSERT_EQ(symlink(dir.File("in.csv").c_str(), dir.File("alias.csv").c_str()), 0);
    bool ran = false;
    ui.OnModal(CHightCalcNew::IDD, [&](DialogDriver& d) {
        ran = true;
        EXPECT_FALSE(d.IsEnabled(IDOK));
        ui.NextFileDialog({dir.File("lone.rnd")});
        d.Click(CHightCalcNew::IDC_BROWSE_REFERENCE);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"計算に必要な三角網データがありません。\n( ") +
                                                      dir.File("lone.TRI") + U8(u8" が必要です。)")});
        EXPECT_EQ(d.Text(CHightCalcNew::IDC_REFERENCE_PATH), "");
        ui.NextFileDialog({dir.File("ref.rnd")});
        d.Click(CHightCalcNew::IDC_BROWSE_REFERENCE);
        EXPECT_FALSE(d.IsEnabled(IDOK));
        ui.NextFileDialog({dir.File("in.csv")});
        d.Click(CHightCalcNew::IDC_BROWSE_INPUT);
        EXPECT_TRUE(d.IsEnabled(IDOK));

        for (const char* same : {"IN.CSV", "alias.csv", "REF.RND"}) {
            ui.ClearMessageBoxes();
            ui.NextFileDialog({dir.File(same)});
            d.Click(IDOK);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"入力ファイルと同じファイルは選択できません。")}) << same;
        }
        EXPECT_EQ(ReadFileBytes(dir.File("out.CSV")), "");

        ui.ClearMessageBoxes();
        ui.NextFileDialogScript([&](FileDialogDriver& f) {
            f.SelectType(3);
            f.Accept(dir.File("out"));
        });
        d.Click(IDOK);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{" 2 " + U8(u8"点 ( ") + dir.File("out.CSV") +
                                                      U8(u8" )\n\n 出力されました。")});
        EXPECT_EQ(Lines(dir.File("out.CSV")).size(), 2u);
        EXPECT_FALSE(d.IsEnded());
        d.Click(IDCANCEL);
    });
    RunHeightCalcDialog();
    EXPECT_TRUE(ran);
    EXPECT_EQ(g_HeightCalcDlg, nullptr);
}

// The heights are not written over a point file opened read-only, named whole
// or completed by the type chosen: refused, said, and the dialog stays for
// another name.
TEST_F(HeightCalcTest, TheOutputIsNotWrittenOverASetOpenReadOnly)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("in.csv"), "1005,2005,A\n1010,2010,B\n"));
    const std::string site = dir.File("site.RND");
    const std::string held = "held points\r\n";
    ASSERT_TRUE(WriteFileBytes(site, held));
    const ReadOnlyDataSet set(ui, site);
    ASSERT_TRUE(set.Held());
    const struct {
        const char* typed;
        int type;   // of the file dialog
    } names[] = {{"site.RND", 1}, {"site", 4}};
    bool ran = false;
    ui.OnModal(CHightCalcNew::IDD, [&](DialogDriver& d) {
        ran = true;
        ui.NextFileDialog({dir.File("ref.rnd")});
        d.Click(CHightCalcNew::IDC_BROWSE_REFERENCE);
        ui.NextFileDialog({dir.File("in.csv")});
        d.Click(CHightCalcNew::IDC_BROWSE_INPUT);
        for (const auto& n : names) {
            SCOPED_TRACE(n.typed);
            ui.ClearMessageBoxes();
            ui.NextFileDialogScript([&](FileDialogDriver& f) {
                f.SelectType(n.type);
                f.Accept(dir.File(n.typed));
            });
            d.Click(IDOK);
            EXPECT_TRUE(set.RefusalShown());
            EXPECT_EQ(ReadFileBytes(site), held);
            EXPECT_FALSE(d.IsEnded());
        }
        d.Click(IDCANCEL);
    });
    RunHeightCalcDialog();
    EXPECT_TRUE(ran);
}
