// Hole coordinate texts: holes written as the rims of the hole lines and read
// back by the kind chosen in the hole dialog, the match tolerance, a vertex that
// matches no point, and files that cannot be written. Headless; files in a
// private scratch folder.

#include "app/DocFileFormats.h"
#include "app/PickLists.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/support/WriterSweep.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/HoleText.h"
#include "tin/TinHoles.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

namespace {

constexpr int HOLE_KIND_DIALOG = 2033;

class HoleTextTest : public TinDocTest {
protected:
    // A lattice TIN with two square rings apart from each other.
    void Prepare()
    {
        MakeTin(SquareOutline(31), LatticeSites(30));
        ringA = RegionRing([](double x, double y) { return x > 4 && x < 10 && y > 5 && y < 12; });
        ringB = RegionRing([](double x, double y) { return x > 15 && x < 27 && y > 18 && y < 22; });
        ASSERT_GE(ringA.size(), 5u);
        ASSERT_GE(ringB.size(), 5u);
    }
    // The text of a ring: "X,Y,Z" lines, the X of every vertex moved by dx, and "E".
    static std::string RingText(const std::vector<int32_t>& ring, double dx = 0)
    {
        std::ostringstream s;
        for (size_t i = 1; i < ring.size(); ++i) {
            const stRndPoint& p = g_RndPoints[ring[i]];
            char line[96];
            std::snprintf(line, sizeof(line), "%.4f,%.4f,%.3f\r\n", p.X + dx, p.Y, p.Z);
            s << line;
        }
        s << "E\r\n";
        return s.str();
    }
    bool Read(const std::string& text)
    {
        const std::string path = dir.File("holes.HOL");
        EXPECT_TRUE(WriteFileBytes(path, text));
        return ReadHoleText(kfopen(path.c_str(), "rt"), path.c_str());
    }

    // Both rings applied as contour holes, as the text of both reads back.
    void ApplyBothRingsAsContourHoles()
    {
        for (const std::vector<int32_t>* ring : {&ringA, &ringB}) {
            SetPickList(*ring);
            MarkLinesInSelectionPolygon((*ring)[0] + 1, 0);
        }
    }

    TestTempDir dir;
    std::vector<int32_t> ringA, ringB;
};

void ApplyRing(const std::vector<int32_t>& ring, void (*op)(int32_t size))
{
    SetPickList(ring);
    op(ring[0] + 1);
}

// The kinds of the hole dialog: how the dialog is answered and what applying a
// ring of that kind does.
struct stHoleKindCase {
    const char* name;
    std::function<void(DialogDriver&)> script;
    void (*op)(int32_t size);
};
const stHoleKindCase HOLE_KIND_CASES[] = {
    {"contour, OK untouched", [](DialogDriver& d) { d.Click(1065); },
     [](int32_t n) { MarkLinesInSelectionPolygon(n, 0); }},
    {"area and volume", [](DialogDriver& d) { d.Click(1699); d.Click(1065); }, MarkTrianglesInSelectionPolygon},
    {"TIN deletion", [](DialogDriver& d) { d.Click(1637); d.Click(1065); }, CutTinByHole},
};

TEST_F(HoleTextTest, ReadingAppliesEveryHoleByTheKindChosenInTheDialog)
{
    for (const stHoleKindCase& c : HOLE_KIND_CASES) {
        SCOPED_TRACE(c.name);
        Prepare();
        const std::vector<stTriLine> tin = LineRecords();
        ApplyRing(ringA, c.op);
        ApplyRing(ringB, c.op);
        const std::vector<stTriLine> expected = LineRecords();
        std::copy(tin.begin(), tin.end(), g_TriLines + 1);
        g_TriLineCount = static_cast<int32_t>(tin.size());

        ui.OnModal(HOLE_KIND_DIALOG, [&](DialogDriver& d) {
            EXPECT_EQ(d.Caption(), U8(u8"中抜登録"));
            EXPECT_EQ(d.Check(1666), BST_CHECKED);
            c.script(d);
        });
        EXPECT_TRUE(Read(RingText(ringA, 0.0005) + RingText(ringB)));
        EXPECT_TRUE(SameLineRecords(LineRecords(), expected));
        EXPECT_TRUE(ui.MessageBoxes().empty());
        EXPECT_EQ(g_PickList[0], 0);
    }
}

// A vertex written with an exponent ("4.5E+00") is a vertex; only a line that
// is no coordinate and holds an "E" ends a hole.
TEST_F(HoleTextTest, AVertexWithAnExponentIsNoEndOfItsHole)
{
    Prepare();
    const std::vector<stTriLine> tin = LineRecords();
    ApplyRing(ringA, [](int32_t n) { MarkLinesInSelectionPolygon(n, 0); });
    const std::vector<stTriLine> expected = LineRecords();
    std::copy(tin.begin(), tin.end(), g_TriLines + 1);
    g_TriLineCount = static_cast<int32_t>(tin.size());
    std::string text;
    for (size_t i = 1; i < ringA.size(); ++i) {
        const stRndPoint& p = g_RndPoints[ringA[i]];
        char line[96];
        std::snprintf(line, sizeof(line), "%.9E,%.9E,%.3f\r\n", p.X, p.Y, p.Z);
        text += line;
    }
    ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) { d.Click(1065); });
    EXPECT_TRUE(Read(text + "END\r\n"));
    EXPECT_TRUE(SameLineRecords(LineRecords(), expected));
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// Empty lines between the vertices or the holes are read past: every hole after
// them is applied as though they were not there.
TEST_F(HoleTextTest, EmptyLinesAreReadPast)
{
    Prepare();
    const std::vector<stTriLine> tin = LineRecords();
    ApplyBothRingsAsContourHoles();
    const std::vector<stTriLine> expected = LineRecords();
    const std::string a = RingText(ringA), b = RingText(ringB);
    const size_t second = a.find('\n') + 1;   // the start of the second vertex of ring A
    const std::string texts[] = {
        a + "\r\n" + b,
        a.substr(0, second) + "\r\n  \r\n" + a.substr(second) + b,
        "\r\n" + a + b + "\r\n\r\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::copy(tin.begin(), tin.end(), g_TriLines + 1);
        g_TriLineCount = static_cast<int32_t>(tin.size());
        ui.ClearMessageBoxes();
        ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) { d.Click(1065); });
        EXPECT_TRUE(Read(text));
        EXPECT_TRUE(SameLineRecords(LineRecords(), expected));
        EXPECT_TRUE(ui.MessageBoxes().empty());
    }
}

// A vertex line whose number holds an "E" but is no number the program holds
// ("1.0E+400") is a bad vertex, refused naming its line, not the end of a hole.
TEST_F(HoleTextTest, ABadNumberWithAnExponentIsRefusedNotTakenForAnEnd)
{
    Prepare();
    const std::vector<stTriLine> tin = LineRecords();
    const std::string a = RingText(ringA);
    const size_t second = a.find('\n') + 1;
    for (const char* bad : {"1.0E+400,5.0,1.0\r\n", "5.0,-1E+999,1.0\r\n", "5.0,5.0,1.0E400\r\n", "1.5E,5.0,1.0\r\n"}) {
        SCOPED_TRACE(bad);
        ui.ClearMessageBoxes();
        ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) { d.Click(1065); });
        EXPECT_FALSE(Read(a.substr(0, second) + bad + a.substr(second) + RingText(ringB)));
        EXPECT_TRUE(SameLineRecords(LineRecords(), tin));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(dir.File("holes.HOL")), 0u) << said;
        EXPECT_NE(said.find(U8(u8"2 行目")), std::string::npos) << said;
    }
}

TEST_F(HoleTextTest, TheKindDialogClosedWithoutOkAppliesNothing)
{
    Prepare();
    const std::vector<stTriLine> tin = LineRecords();
    ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) {
        d.Click(1637);
        d.PressEscape();
    });
    EXPECT_FALSE(Read(RingText(ringA) + RingText(ringB)));
    EXPECT_TRUE(SameLineRecords(LineRecords(), tin));
    EXPECT_EQ(g_TriLineCount, static_cast<int32_t>(tin.size()));
    EXPECT_EQ(g_PickList[0], 0);
}

TEST_F(HoleTextTest, AVertexThatMatchesNoPointAppliesNoHole)
{
    Prepare();
    const std::vector<stTriLine> tin = LineRecords();
    ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) { d.Click(1065); });
    EXPECT_FALSE(Read(RingText(ringA) + RingText(ringB, 0.001)));   // 0.001 is not within the tolerance
    // The message names the file and a line of ring B (its vertices come after
    // the ringA.size() lines of ring A).
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string& said = ui.MessageBoxes()[0].text;
    EXPECT_EQ(said.find(dir.File("holes.HOL")), 0u) << said;
    EXPECT_GT(reader_mutations::LineNamedIn(said), static_cast<int64_t>(ringA.size())) << said;
    EXPECT_NE(said.find(U8(u8"中抜になるランダム点が見つかりません。")), std::string::npos) << said;
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_TRUE(SameLineRecords(LineRecords(), tin));
}

// Each bad field in X, Y and Z of a vertex, a vertex without its last field and
// the text cut each way: read exactly (an empty or missing Z is 0, a cut text
// gives the holes of its whole lines) or refused with the file, the line and
// the reason, the TIN as it was.
TEST_F(HoleTextTest, EveryCoordinateIsReadWholeOrTheTextRefused)
{
    Prepare();
    const std::vector<stTriLine> tin = LineRecords();
    for (const stCoordinateRow& r : CoordinateTextRows(RingText(ringA))) {
        SCOPED_TRACE(r.name);
        std::copy(tin.begin(), tin.end(), g_TriLines + 1);
        g_TriLineCount = static_cast<int32_t>(tin.size());
        ui.ClearMessageBoxes();
        ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) { d.Click(1065); });
        EXPECT_EQ(Read(r.text), r.read);
        if (r.read) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
            continue;
        }
        EXPECT_TRUE(SameLineRecords(LineRecords(), tin));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(dir.File("holes.HOL")), 0u) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        if (!r.text.empty()) EXPECT_NE(said.find(U8(u8"1 行目")), std::string::npos) << said;
    }
    // A text cut between its lines or inside one holds the holes of its whole
    // lines and the last line as it stands: read, or refused when that line is
    // no coordinate.
    const std::string two = RingText(ringA) + RingText(ringB);
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS}) {
        SCOPED_TRACE(CutKindName(cut));
        std::copy(tin.begin(), tin.end(), g_TriLines + 1);
        g_TriLineCount = static_cast<int32_t>(tin.size());
        ui.ClearMessageBoxes();
        ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) { d.Click(1065); });
        const bool read = Read(CutFile(two, cut));
        EXPECT_EQ(ui.MessageBoxes().empty(), read);
        if (!read) EXPECT_TRUE(SameLineRecords(LineRecords(), tin));
    }
}

TEST_F(HoleTextTest, WrittenHolesReadBackToTheSameHoleLines)
{
    Prepare();
    const std::vector<stTriLine> tin = LineRecords();
    ApplyBothRingsAsContourHoles();
    const std::vector<stTriLine> holes = LineRecords();
    ClearPointSelection();

    const std::string path = dir.File("written.HOL");
    ASSERT_EQ(WriteHoleText(path.c_str()), HOLE_TEXT_WRITTEN);
    const std::string text = ReadFileBytes(path);
    size_t rings = 0, lines = 0;
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    for (size_t at = 0; (at = text.find("E\r\n", at)) != std::string::npos; at += 3) ++rings;
    EXPECT_EQ(rings, 2u);
    EXPECT_EQ(lines, ringA.size() - 1 + ringB.size() - 1 + 2);   // each vertex once, the first twice, "E"
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    for (int32_t i = 1; i <= g_TriLineCount; ++i) ASSERT_EQ(g_TriLines[i].flag, 0);

    std::copy(tin.begin(), tin.end(), g_TriLines + 1);
    ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) { d.Click(1065); });
    EXPECT_TRUE(ReadHoleText(kfopen(path.c_str(), "rt")));
    EXPECT_TRUE(SameLineRecords(LineRecords(), holes));
}

// A rim that cannot be closed (here one of its lines has the same triangle on
// both sides) is left out of the file, the other rims are written, and the one
// left out is named once, by a point of it.
TEST_F(HoleTextTest, WritingNamesTheRimsLeftOut)
{
    Prepare();
    ApplyBothRingsAsContourHoles();
    ClearPointSelection();
    int32_t broken = 0;
    for (int32_t i = 1; i <= g_TriLineCount && !broken; ++i) {
        const int32_t a = TriPoint(g_TriLines[i].start), b = TriPoint(g_TriLines[i].end);
        if ((a == ringA[1] && b == ringA[2]) || (a == ringA[2] && b == ringA[1])) broken = i;
    }
    ASSERT_NE(broken, 0);
    g_TriLines[broken].left = g_TriLines[broken].right;

    ui.ClearMessageBoxes();
    const std::string path = dir.File("rims.HOL");
    ASSERT_EQ(WriteHoleText(path.c_str()), HOLE_TEXT_WRITTEN);
    const std::string text = ReadFileBytes(path);
    size_t rings = 0;
    for (size_t at = 0; (at = text.find("E\r\n", at)) != std::string::npos; at += 3) ++rings;
    EXPECT_EQ(rings, 1u);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string& said = ui.MessageBoxes()[0].text;
    EXPECT_NE(said.find("rims.HOL"), std::string::npos) << said;
    const std::string rimWord = U8(u8"からの縁");
    const size_t first = said.find(rimWord);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(rimWord, first + 1), std::string::npos) << "one rim named once: " << said;
    bool namesRingA = false;
    for (size_t i = 1; i < ringA.size(); ++i)
        namesRingA = namesRingA || said.find(U8(u8"点 ") + std::to_string(ringA[i]) + " ") != std::string::npos;
    EXPECT_TRUE(namesRingA) << said;
}

// A hole vertex 0.4 mm from another point of a lower number (a merged scan):
// the text keeps the vertex's decimals and reading takes the nearest point, so
// the holes read back run through the points they were written from, by every
// kind chosen in the dialog.
TEST_F(HoleTextTest, VerticesAHairFromOtherPointsReadBackAsThemselves)
{
    for (const stHoleKindCase& c : HOLE_KIND_CASES) {
        SCOPED_TRACE(c.name);
        Prepare();
        const int32_t v = *std::max_element(ringA.begin() + 1, ringA.end());
        int32_t u = 1;
        while (std::count(ringA.begin() + 1, ringA.end(), u) || std::count(ringB.begin() + 1, ringB.end(), u)) ++u;
        ASSERT_LT(u, v);
        g_RndPoints[u].X = g_RndPoints[v].X;
        g_RndPoints[u].Y = g_RndPoints[v].Y;
        g_RndPoints[v].X += 0.0004;
        const std::vector<stTriLine> tin = LineRecords();
        ApplyBothRingsAsContourHoles();
        ClearPointSelection();
        const std::string path = dir.File("near.HOL");
        ASSERT_EQ(WriteHoleText(path.c_str()), HOLE_TEXT_WRITTEN);

        std::copy(tin.begin(), tin.end(), g_TriLines + 1);
        g_TriLineCount = static_cast<int32_t>(tin.size());
        ApplyRing(ringA, c.op);
        ApplyRing(ringB, c.op);
        const std::vector<stTriLine> expected = LineRecords();
        const int32_t expectedCount = g_TriLineCount;
        std::copy(tin.begin(), tin.end(), g_TriLines + 1);
        g_TriLineCount = static_cast<int32_t>(tin.size());
        ui.ClearMessageBoxes();
        ui.OnModal(HOLE_KIND_DIALOG, c.script);
        EXPECT_TRUE(ReadHoleText(kfopen(path.c_str(), "rt"), path.c_str()));
        EXPECT_EQ(g_TriLineCount, expectedCount);
        EXPECT_TRUE(SameLineRecords(LineRecords(), expected));
        EXPECT_TRUE(ui.MessageBoxes().empty());
    }
}

// A vertex a hair below zero is written with the decimals that hold it, never
// as "-0.000", and reads back as itself.
TEST_F(HoleTextTest, WrittenVerticesShowNoNegativeZero)
{
    Prepare();
    ApplyBothRingsAsContourHoles();
    ClearPointSelection();
    // The whole site moved so that a vertex of the first ring lies a hair below
    // the origin, every point a hair below zero in height.
    const stRndPoint first = g_RndPoints[ringA[1]];
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        g_RndPoints[i].X -= first.X + 0.0004;
        g_RndPoints[i].Y -= first.Y + 0.0004;
        g_RndPoints[i].Z = -0.0004;
    }
    const std::string path = dir.File("written.HOL");
    ASSERT_EQ(WriteHoleText(path.c_str()), HOLE_TEXT_WRITTEN);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(writer_sweep::BadNumberText(text), "") << text;
    const stRndPoint& vertex = g_RndPoints[ringA[1]];
    bool found = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        double x = 0, y = 0, z = 0;
        int field = 0;
        if (ReadCoordinateLine(line.data(), line.data() + line.size(), &x, &y, &z, &field) != NUMBER_OK) continue;
        found = found || (x == vertex.X && y == vertex.Y && z == vertex.Z);
    }
    EXPECT_TRUE(found) << text;
}

TEST_F(HoleTextTest, WritingReportsNoHolesAndFilesThatCannotBeWritten)
{
    struct Case {
        const char* name;
        bool holes;
        std::string path;
        bool diskFull;
        int result;
        const char* held = nullptr;   // the file there before, which a failed write leaves whole
    };
    const Case cases[] = {
        {"no hole lines", false, dir.File("none.HOL"), false, HOLE_TEXT_NO_HOLES},
        {"a folder that does not exist", true, dir.File("missing/holes.HOL"), false, HOLE_TEXT_NOT_WRITTEN},
        {"a full disk", true, dir.File("full.HOL"), true, HOLE_TEXT_NOT_WRITTEN},
        {"a full disk over a file held", true, dir.File("held.HOL"), true, HOLE_TEXT_NOT_WRITTEN, "1,2,3\r\nE\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        if (c.held) ASSERT_TRUE(WriteFileBytes(c.path, c.held));
        if (c.holes) ApplyRing(ringA, [](int32_t n) { MarkLinesInSelectionPolygon(n, 0); });
        SimulateDiskFull(c.diskFull);
        EXPECT_EQ(WriteHoleText(c.path.c_str()), c.result);
        SimulateDiskFull(false);
        if (c.held) EXPECT_EQ(ReadFileBytes(c.path), c.held);
        if (!c.holes) EXPECT_EQ(ReadFileBytes(c.path), "");
        for (int32_t i = 1; i <= g_TriLineCount; ++i) ASSERT_EQ(g_TriLines[i].flag, 0);
    }
}

} // namespace

// The text swept over texts one slip away from a good one
// (tests/support/ReaderMutations.h): each refused naming its file and line, the
// TIN as it was, or read as exactly the holes the text holds.
TEST_F(HoleTextTest, MutationSweep)
{
    Prepare();
    const std::vector<stTriLine> tin = LineRecords();
    const reader_mutations::Reader read = [&](const std::string& text) {
        std::copy(tin.begin(), tin.end(), g_TriLines + 1);
        g_TriLineCount = static_cast<int32_t>(tin.size());
        ui.ClearMessageBoxes();
        ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) { d.Click(1065); });
        if (!Read(text)) {
            const std::vector<std::string> said = BoxTexts();
            const bool named = said.size() == 1 && said[0].find(dir.File("holes.HOL")) == 0;
            return reader_mutations::Refused(named ? reader_mutations::LineNamedIn(said[0]) : 0);
        }
        reader_mutations::Loaded r;
        r.kind = reader_mutations::Loaded::WHOLE;
        for (const stTriLine& l : LineRecords())
            r.values.insert(r.values.end(), {static_cast<double>(l.start), static_cast<double>(l.end),
                                             static_cast<double>(l.left), static_cast<double>(l.right)});
        return r;
    };
    // A missing Z is 0; Z takes no part in finding a vertex's point.
    const reader_mutations::Family holes{"hole text", RingText(ringA) + RingText(ringB), false, ',', read, {0.0}};
    EXPECT_EQ(reader_mutations::Sweep(holes, reader_mutations::ALL_SLIPS), "");
}
