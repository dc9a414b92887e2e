// The viewer's own readers on files made by other software where it can: DXF
// drawings written by ezdxf (faces, circles, zero elevations, units, object
// coordinate systems computed by ezdxf), ".3dd" lines from one instrument
// position, SkyMaster text in a chosen zone; and the viewer's import dialog
// with its kinds, which routes them to these readers.

#include "viewer/ViewerImport.h"
#include "viewer/ViewerImportDlg.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "dxf/DxfReader.h"
#include "exchange/PointImport.h"
#include "exchange/TextLineSource.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/text/Cp932.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/user/WinUser.h"
#include "resources/ProgramResources.h"
#include "tests/support/BadFields.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/DxfSweepText.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "viewer/SilentRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The DXF fixtures: each file, and beside it "<name>.expected" with the points
// (x y z of the drawing) that ezdxf computes for the entities the reader takes.
constexpr char FIXTURE_SCRIPT[] = R"PY(
import sys, ezdxf
from ezdxf.math import OCS
out = sys.argv[1]

def save(doc, name, expected):
    doc.saveas(f"{out}/{name}.dxf")
    with open(f"{out}/{name}.expected", "w") as f:
        for p in expected:
            f.write("%.9f %.9f %.9f\n" % tuple(p))

doc = ezdxf.new("R2000"); msp = doc.modelspace()
msp.add_3dface([(0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 0, 1)])
msp.add_3dface([(0, 0, 2), (1, 0, 2), (1, 1, 2), (1, 1, 2)])
save(doc, "faces", [(0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 0, 2), (1, 0, 2), (1, 1, 2), (1, 1, 2)])

doc = ezdxf.new("R2000"); msp = doc.modelspace()
msp.add_circle((5, 6, 7), 2)
msp.add_arc((1, 2, 3), 4, 0, 90)
save(doc, "circles", [(5, 6, 7), (1, 2, 3)])

doc = ezdxf.new("R2000"); msp = doc.modelspace()
msp.add_point((1, 2, 0))
msp.add_point((3, 4, 5))
msp.add_lwpolyline([(10, 11), (12, 13)])
msp.add_lwpolyline([(20, 21)], dxfattribs={"elevation": 7})
msp.add_line((1, 1, 0), (2, 2, 9))
msp.add_text('A "b" c12345678', dxfattribs={"insert": (8, 9, 4)})
save(doc, "mixed", [(1, 2, 0), (3, 4, 5), (10, 11, 0), (12, 13, 0), (20, 21, 7), (1, 1, 0), (2, 2, 9), (8, 9, 4)])

doc = ezdxf.new("R2000"); msp = doc.modelspace()
msp.add_point((1.5, 2, 0.1))
save(doc, "km", [(1.5, 2, 0.1)])

doc = ezdxf.new("R2000"); msp = doc.modelspace()
expected = []
for n, verts in (((0.6, 0, 0.8), [(1, 2, 3), (4, -5, 6)]), ((0.001, 0.002, -1), [(7, 8, 9)])):
    pl = msp.add_polyline2d([(0, 0)] * len(verts), dxfattribs={"extrusion": n})
    for v, p in zip(pl.vertices, verts):
        v.dxf.location = p
    expected += [OCS(n).to_wcs(p) for p in verts]
pl = msp.add_polyline3d([(1, 1, 1), (2, 2, 2)])
expected += [(1, 1, 1), (2, 2, 2)]
save(doc, "ocs", expected)
)PY";

using Pts = std::vector<std::array<double, 3>>;

class ViewerImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TestTempDir;
        s_fixtures = PythonFixtures(s_dir->Path(), FIXTURE_SCRIPT, {"ezdxf"});
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        RegisterVistolaResources();
        ResetDocumentArrays(100);
        g_SilentRun = 0;
    }
    void TearDown() override
    {
        g_SilentRun = 0;
        FailNextGlobalAllocations(0);
        FreeDocumentArrays();
    }
    static std::string Fixture(const char* name) { return s_dir->File(std::string(name) + ".dxf"); }
    static Pts Expected(const char* name)
    {
        Pts pts;
        std::istringstream in(ReadFileBytes(s_dir->File(std::string(name) + ".expected")));
        double x, y, z;
        while (in >> x >> y >> z) pts.push_back({x, y, z});
        return pts;
    }
    static Pts Points(int32_t first = 1)
    {
        Pts pts;
        for (int32_t i = first; i <= g_RndCount; ++i) pts.push_back({g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
        return pts;
    }
    static void ExpectPoints(const Pts& got, const Pts& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(got[i][a], want[i][a], 1e-9) << "point " << i << " axis " << a;
    }
    // Every entity tick on, plain axes, metres.
    static stDxfReadOptions AllPlain()
    {
        stDxfReadOptions o;
        o.axisMode = 1;
        o.unit = 0;
        return o;
    }
    static std::string Name(int32_t i) { return std::string(g_RndPoints[i].name, strnlen(g_RndPoints[i].name, 12)); }
    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    static TestTempDir* s_dir;
    // Whether the DXF fixtures were made, else why not.
    static ::testing::AssertionResult s_fixtures;
    HeadlessUi ui;
    TestTempDir dir;
};

TestTempDir* ViewerImportTest::s_dir = nullptr;
::testing::AssertionResult ViewerImportTest::s_fixtures = ::testing::AssertionFailure();

#define NEED_FIXTURES() ASSERT_TRUE(s_fixtures)

TEST_F(ViewerImportTest, DxfEntitiesBecomePointsAsEzdxfPlacesThem)
{
    NEED_FIXTURES();
    stViewerReadArgs keep;
    keep.keepZero = 1;
    keep.plotValue = 2;
    struct Case {
        const char* file;
        Pts want;   // empty: the expected file
    };
    for (const Case& c : {Case{"faces", {}}, Case{"circles", {}}, Case{"mixed", {}}, Case{"ocs", {}}}) {
        SCOPED_TRACE(c.file);
        ResetDocumentArrays(100);
        ASSERT_EQ(ReadDxfEntitiesWith(Fixture(c.file).c_str(), AllPlain(), keep), VIEWER_READ_DONE);
        ExpectPoints(Points(), Expected(c.file));
        EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
        for (int32_t i = 1; i <= g_RndCount; ++i) EXPECT_EQ(g_RndPoints[i].flag3, 2);
    }
    // The text names its point: blanks and quotes gone, the 8 characters the
    // point file's name columns hold (a save would cut more without a word).
    ResetDocumentArrays(100);
    ASSERT_EQ(ReadDxfEntitiesWith(Fixture("mixed").c_str(), AllPlain(), keep), VIEWER_READ_DONE);
    EXPECT_EQ(Name(g_RndCount), "Abc12345");
    EXPECT_EQ(Name(1), "");
}

TEST_F(ViewerImportTest, DxfZeroElevationsTicksAxesAndUnits)
{
    NEED_FIXTURES();
    // Without keep-zero the POINT and the LINE end at 0 go; LWPOLYLINE vertices stay.
    stViewerReadArgs drop;
    ASSERT_EQ(ReadDxfEntitiesWith(Fixture("mixed").c_str(), AllPlain(), drop), VIEWER_READ_DONE);
    ExpectPoints(Points(), {{3, 4, 5}, {10, 11, 0}, {12, 13, 0}, {20, 21, 7}, {2, 2, 9}, {8, 9, 4}});

    // Only the LINE ticked, axes swapped (the dialog's default).
    ResetDocumentArrays(100);
    stDxfReadOptions lines = AllPlain();
    lines.read3DFace = lines.readArc = lines.readCircle = lines.readPoint = lines.readSolid = lines.readText =
        lines.readPolyline = 0;
    lines.axisMode = 0;
    ASSERT_EQ(ReadDxfEntitiesWith(Fixture("mixed").c_str(), lines, drop), VIEWER_READ_DONE);
    ExpectPoints(Points(), {{2, 2, 9}});

    // Kilometres: every axis times 1000; millimetres: times 0.001.
    for (auto [unit, scale] : {std::pair{1, 1000.0}, std::pair{-1, 0.001}}) {
        ResetDocumentArrays(100);
        stDxfReadOptions o = AllPlain();
        o.unit = unit;
        ASSERT_EQ(ReadDxfEntitiesWith(Fixture("km").c_str(), o, drop), VIEWER_READ_DONE);
        ExpectPoints(Points(), {{1.5 * scale, 2 * scale, 0.1 * scale}});
    }
}

TEST_F(ViewerImportTest, DxfDialogCancelAndSilentRun)
{
    NEED_FIXTURES();
    stViewerReadArgs args;
    args.keepZero = 1;
    // 中止 reads nothing; 開始 with "通常" and "Kｍ".
    ui.OnModal(2025, [](DialogDriver& d) { d.Click(1878); });
    EXPECT_EQ(ReadDxfEntitiesAsRnd(Fixture("km").c_str(), args), VIEWER_READ_DONE);
    EXPECT_EQ(g_RndCount, 0);
    ui.OnModal(2025, [](DialogDriver& d) {
        EXPECT_EQ(d.Check(1524), BST_CHECKED);   // ＸＹ反転 by default
        for (int hidden : {1039, 1580, 1788, 1776, 2685, 1594, 1595}) EXPECT_FALSE(d.IsVisible(hidden)) << hidden;
        d.Click(1979);
        d.Click(1522);
        d.Click(1511);
    });
    EXPECT_EQ(ReadDxfEntitiesAsRnd(Fixture("km").c_str(), args), VIEWER_READ_DONE);
    ExpectPoints(Points(), {{1500, 2000, 100}});

    // The hand-off's silent read: POINT and LWPOLYLINE only, no dialog.
    ResetDocumentArrays(100);
    g_SilentRun = 1;
    EXPECT_EQ(ReadDxfEntitiesAsRnd(Fixture("mixed").c_str(), args), VIEWER_READ_DONE);
    ExpectPoints(Points(), {{1, 2, 0}, {3, 4, 5}, {10, 11, 0}, {12, 13, 0}, {20, 21, 7}});
}

// Hand-written: a circle, an arc, a text, a 2D solid and a lightweight
// polyline mirrored in their drawing (extrusion 0, 0, -1, as a mirror command
// leaves them) lie at (-x, y, -z) of their object coordinates; a point and a
// line are world coordinates whatever their extrusion. The main program's DXF
// reader places them so; the viewer must not store them mirrored.
TEST_F(ViewerImportTest, DxfObjectCoordinatesOfEveryEntityGoToTheWorld)
{
    const std::string mirrored = " 210\n0\n 220\n0\n 230\n-1\n";
    const std::string path = File(
        "mirrored.dxf",
        "  0\nSECTION\n  2\nENTITIES\n"
        "  0\nCIRCLE\n  8\n0\n 10\n5\n 20\n6\n 30\n7\n 40\n2\n" + mirrored +
        "  0\nARC\n  8\n0\n 10\n1\n 20\n2\n 30\n3\n 40\n4\n 50\n0\n 51\n90\n" + mirrored +
        "  0\nTEXT\n  8\n0\n 10\n8\n 20\n9\n 30\n4\n 40\n1\n  1\nT1\n" + mirrored +
        "  0\nSOLID\n  8\n0\n 10\n1\n 20\n1\n 30\n2\n 11\n2\n 21\n1\n 31\n2\n 12\n1\n 22\n2\n 32\n2\n"
        " 13\n1\n 23\n1\n 33\n2\n" + mirrored +
        "  0\nLWPOLYLINE\n  8\n0\n 90\n2\n 70\n0\n 38\n7\n 10\n10\n 20\n11\n 10\n12\n 20\n13\n" + mirrored +
        "  0\nPOINT\n  8\n0\n 10\n3\n 20\n4\n 30\n5\n" + mirrored +
        "  0\nLINE\n  8\n0\n 10\n1\n 20\n1\n 30\n1\n 11\n2\n 21\n2\n 31\n9\n" + mirrored +
        "  0\nENDSEC\n  0\nEOF\n");
    stViewerReadArgs keep;
    keep.keepZero = 1;
    ASSERT_EQ(ReadDxfEntitiesWith(path.c_str(), AllPlain(), keep), VIEWER_READ_DONE);
    ExpectPoints(Points(), {{-5, 6, -7}, {-1, 2, -3}, {-8, 9, -4}, {-1, 1, -2}, {-2, 1, -2}, {-1, 2, -2},
                            {-10, 11, -7}, {-12, 13, -7}, {3, 4, 5}, {1, 1, 1}, {2, 2, 9}});
}

TEST_F(ViewerImportTest, DxfStopsAtTheEndOfItsEntitiesAndOnBadText)
{
    // Hand-written: a POINT after ENDSEC (the objects of the file) is not an
    // entity; a file ending early keeps its complete entities and says where
    // it ends; a code line that is no number refuses the file; a file without
    // entities reads nothing; a missing file reads nothing.
    const std::string after = File("after.dxf",
                                   "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n 10\n1\n 20\n2\n 30\n3\n  0\nENDSEC\n"
                                   "  0\nSECTION\n  2\nOBJECTS\n  0\nPOINT\n 10\n9\n 20\n9\n 30\n9\n  0\nENDSEC\n  0\nEOF\n");
    const std::string cut = File("cut.dxf", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n2\n30\n3\n0\nLINE\n10\n4\n20");
    const std::string badCode =
        File("badcode.dxf", "0\nSECTION\n2\nENTITIES\n0\nPOINT\nxx\n7\n10\n1\n20\n2\n30\n3\n0\nENDSEC\n");
    const std::string none = File("none.dxf", "0\nSECTION\n2\nHEADER\n0\nPOINT\n10\n1\n20\n1\n30\n1\n0\nENDSEC\n");
    stViewerReadArgs args;
    struct Case {
        std::string path;
        Pts want;
        int result;
        int64_t endLine, refusedLine;
    };
    for (const Case& c : {Case{after, {{1, 2, 3}}, VIEWER_READ_DONE, 0, 0},
                          Case{cut, {{1, 2, 3}}, VIEWER_READ_DONE, 17, 0},
                          Case{badCode, {}, VIEWER_READ_REFUSED, 0, 7}, Case{none, {}, VIEWER_READ_DONE, 14, 0},
                          Case{dir.File("missing.dxf"), {}, VIEWER_READ_DONE, 0, 0}}) {
        SCOPED_TRACE(c.path);
        ResetDocumentArrays(100);
        EXPECT_EQ(ReadDxfEntitiesWith(c.path.c_str(), AllPlain(), args), c.result);
        ExpectPoints(Points(), c.want);
        EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
        EXPECT_EQ(LastViewerReadNote().endLine, c.endLine);
        EXPECT_EQ(LastViewerReadNote().refusedLine, c.refusedLine);
    }
}

// Each bad number of BadFields in each numeric place of a good line of each
// viewer reader, and the line cut before that place; each way a file ends
// early. Read through the import command over a point already loaded: a
// refused file leaves the points as they were and its message names the
// file, the line and the reason.
TEST_F(ViewerImportTest, BadNumbersRefuseTheFileWithItsLineAndReason)
{
    struct Reader {
        const char* name;
        int32_t kind;
        std::vector<std::string> lines;   // a good file; the line at `at` is the one changed
        size_t at;
        std::vector<std::pair<size_t, size_t>> places;   // [from, to) of each number in that line
        size_t pointsOfGoodFile;
    };
    const std::vector<Reader> readers = {
        {"DXF", IMPORT_KIND_VIEWER_DXF,
         {"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "1.5", "20", "2.5", "30", "3.5", "0", "POINT", "10",
          "4.5", "20", "5.5", "30", "6.5", "0", "ENDSEC", "0", "EOF"},
         0, {}, 2},
        {"RIEGL", IMPORT_KIND_VIEWER_3DD, {"r10.000;eTW0;eTB90;eTI90", "r12.500;eTW0;eTB45;eTI80", "r5;eTW0;eTB0;eTI0"},
         1, {{1, 7}, {11, 12}, {16, 18}, {22, 24}}, 3},
        {"SkyMaster", IMPORT_KIND_VIEWER_LATLON,
         {"1,2026/12/14,P1,36-00-00.000,139-50-00.000,25.5", "2,2026/12/14,P2,36-00-01.000,139-50-01.000,26.5",
          "3,2026/12/14,P3,36-00-02.000,139-50-02.000,27.5"},
         1, {{16, 18}, {19, 21}, {22, 28}, {29, 32}, {33, 35}, {36, 42}, {43, 47}}, 3},
    };
    auto join = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        return text;
    };
    // The dialogs every reader shows first, answered.
    auto script = [&](int32_t kind) {
        if (kind == IMPORT_KIND_VIEWER_3DD) ui.OnModal(217, [](DialogDriver& d) { d.Click(IDOK); });
        if (kind == IMPORT_KIND_VIEWER_LATLON) ui.OnModal(2102, [](DialogDriver& d) { d.Click(IDOK); });
    };
    g_SilentRun = 1;   // the DXF reader without its dialog: POINT entities in plain axes
    g_ImportReadZeroZ = 1;
    for (const Reader& r : readers) {
        // The places: the DXF's value lines of the second POINT, or spans of one line.
        struct Place {
            size_t line, from, to;
        };
        std::vector<Place> places;
        if (r.kind == IMPORT_KIND_VIEWER_DXF)
            for (size_t line : {15u, 17u, 19u}) places.push_back({line, 0, r.lines[line].size()});
        else
            for (auto [from, to] : r.places) places.push_back({r.at, from, to});
        std::vector<stBadField> kinds = BadNumberFields();
        kinds.push_back({"past the end of the line", nullptr});
        for (const Place& place : places) {
            for (const stBadField& bad : kinds) {
                SCOPED_TRACE(std::string(r.name) + ", line " + std::to_string(place.line + 1) + " from " +
                             std::to_string(place.from) + ": " + bad.name);
                std::vector<std::string> lines = r.lines;
                std::string& changed = lines[place.line];
                if (bad.text) changed = changed.substr(0, place.from) + bad.text + changed.substr(place.to);
                else if (r.kind == IMPORT_KIND_VIEWER_DXF) lines.erase(lines.begin() + int(place.line));
                else changed = changed.substr(0, place.from);
                const std::string path = File("bad.txt", join(lines));
                ResetDocumentArrays(100);
                LoadTestPoints({{7, 7, 7, "OLD"}});
                ui.ClearMessageBoxes();
                script(r.kind);
                const int result = ReadViewerFiles(nullptr, r.kind, {CString(path.c_str())});
                const std::string text = bad.text ? bad.text : "";
                // Read as it stands: a RIEGL line without all its marks counts
                // for no point (cut after its last mark, it has them all); a SkyMaster line cut before its longitude has
                // no position, and one with an empty height stands at 0. A
                // decimal comma in a SkyMaster line's last numbers is one more
                // field than the first line has ("12,5" as the height would be
                // 12; as the longitude's seconds, 12 seconds and the height 5):
                // refused. In the others it leaves a field that is no number.
                const bool dmsPart = r.kind == IMPORT_KIND_VIEWER_LATLON && place.from < 43;
                bool readAsItStands = false;
                if (r.kind == IMPORT_KIND_VIEWER_3DD) readAsItStands = !bad.text && place.from != 22;
                if (r.kind == IMPORT_KIND_VIEWER_LATLON)
                    readAsItStands = (!bad.text && place.from <= 29) || (!bad.text && place.from == 43) ||
                                     (place.from == 43 && text.empty());
                if (readAsItStands) {
                    EXPECT_EQ(result, VIEWER_READ_DONE);
                    // A line cut short of a whole record is passed over, counted and named.
                    const bool passedOver = !bad.text && (r.kind == IMPORT_KIND_VIEWER_3DD || place.from <= 29);
                    if (passedOver) {
                        ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
                        EXPECT_NE(ui.MessageBoxTexts()[0].find(U8(u8"最初は ") + std::to_string(place.line + 1) +
                                                               U8(u8" 行目")),
                                  std::string::npos);
                    } else {
                        EXPECT_TRUE(ui.MessageBoxTexts().empty());
                    }
                    EXPECT_GE(g_RndCount, static_cast<int32_t>(r.pointsOfGoodFile));
                    continue;
                }
                EXPECT_EQ(result, VIEWER_READ_FAILED);   // the command's result for a refused file
                ASSERT_EQ(g_RndCount, 1);
                EXPECT_EQ(Name(1), "OLD");
                EXPECT_EQ(g_RndPoints[2].clipCode, RND_END_MARK);
                const char8_t* reason = text.empty() ? u8"値がありません" : u8"数値になっていません";
                if (text == "nan" || text == "inf" || (text == "1e400" && !dmsPart && place.from != 11))
                    reason = u8"有限の数値ではありません";
                if (r.kind == IMPORT_KIND_VIEWER_LATLON && text == "12,5" && (place.from == 36 || place.from == 43))
                    reason = u8"欄の数が最初の点の行と違います（「,」の入った数値は読めません）。";
                int64_t line = static_cast<int64_t>(place.line) + 1;
                if (!bad.text && r.kind == IMPORT_KIND_VIEWER_DXF) {
                    ++line;   // the next code line holds the value, the line after it is no group code
                    reason = u8"グループコードが整数になっていません";
                }
                ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
                EXPECT_EQ(ui.MessageBoxTexts()[0], path + U8(u8"\nは壊れているため読み込みませんでした。\n") +
                                                       std::to_string(line) + U8(u8" 行目: ") + U8(reason));
            }
        }
        // A good file cut each way: the whole lines (entities) there are, and
        // for a DXF a word of where it ends.
        const std::string whole = join(r.lines);
        for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
            SCOPED_TRACE(std::string(r.name) + ": " + CutKindName(cut));
            const std::string path = File("cut.txt", CutFile(whole, cut));
            ResetDocumentArrays(100);
            ui.ClearMessageBoxes();
            script(r.kind);
            ReadViewerFiles(nullptr, r.kind, {CString(path.c_str())});
            if (cut == CUT_EMPTY) {
                EXPECT_EQ(g_RndCount, 0);
                if (r.kind == IMPORT_KIND_VIEWER_DXF) {
                    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
                    EXPECT_EQ(ui.MessageBoxTexts()[0], path + U8(u8"\nは空です。"));
                }
                continue;
            }
            if (r.kind == IMPORT_KIND_VIEWER_DXF) {
                // Cut in the code 0 after the first POINT: it stays; cut before
                // that code: no entity is whole.
                EXPECT_EQ(g_RndCount, cut == CUT_MID_LINE ? 1 : 0);
                ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
                EXPECT_NE(ui.MessageBoxTexts()[0].find(U8(u8"行目で途中で終わっています")), std::string::npos);
            } else {
                EXPECT_EQ(g_RndCount, 1);   // the first line; the cut one has not all its numbers
                // A line cut inside is passed over and named.
                EXPECT_EQ(ui.MessageBoxTexts().size(), cut == CUT_MID_LINE ? 1u : 0u);
                if (cut == CUT_MID_LINE && !ui.MessageBoxTexts().empty())
                    EXPECT_NE(ui.MessageBoxTexts()[0].find(U8(u8"最初は 2 行目")), std::string::npos);
            }
        }
    }
    g_SilentRun = 0;
    g_ImportReadZeroZ = 0;
}

TEST_F(ViewerImportTest, GrowthFailureKeepsThePointsRead)
{
    // 60 points into an array of 100 records: the growth for the last ones fails.
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 1; i <= 60; ++i) dxf += "0\nPOINT\n10\n" + std::to_string(i) + "\n20\n0\n30\n1\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    const std::string path = File("many.dxf", dxf);
    FailNextGlobalAllocations(1000);
    EXPECT_EQ(ReadDxfEntitiesWith(path.c_str(), AllPlain(), stViewerReadArgs{}), VIEWER_READ_NO_MEMORY);
    FailNextGlobalAllocations(0);
    EXPECT_GT(g_RndCount, 0);
    EXPECT_LT(g_RndCount, 60);
    EXPECT_EQ(g_RndPoints[g_RndCount].X, g_RndCount);
    EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);

    // An LWPOLYLINE announcing 2^32 - 1 vertices asks for no such room.
    ResetDocumentArrays(100);
    const std::string huge =
        File("huge.dxf", "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n4294967295\n10\n1\n20\n2\n0\nENDSEC\n");
    EXPECT_EQ(ReadDxfEntitiesWith(huge.c_str(), AllPlain(), stViewerReadArgs{}), VIEWER_READ_DONE);
    ExpectPoints(Points(), {{1, 2, 0}});
}

TEST_F(ViewerImportTest, AReadErrorIsNeverReportedAsSuccess)
{
    // The memory file of the process opens, and its first read fails (nothing is mapped at 0).
    const std::string unreadable = "/proc/self/mem";
    ui.OnModal(217, [](DialogDriver& d) { d.Click(IDOK); });
    EXPECT_EQ(ReadRiegl3ddFile(unreadable.c_str(), stViewerReadArgs{}), VIEWER_READ_FAILED);
    EXPECT_EQ(ReadDxfEntitiesWith(unreadable.c_str(), AllPlain(), stViewerReadArgs{}), VIEWER_READ_FAILED);
    EXPECT_EQ(ReadSkyMasterLatLonFile(unreadable.c_str(), stViewerReadArgs{}), VIEWER_READ_FAILED);
    EXPECT_EQ(g_RndCount, 0);

    // Among several files: the file is named, the points read stay and the next file is read.
    const std::string good = File("good.3dd", "r10;eTW0;eTB0;eTI0\r\n");
    ui.OnModal(217, [](DialogDriver& d) { d.Click(IDOK); });
    ui.OnModal(217, [](DialogDriver& d) { d.Click(IDOK); });
    ui.OnModal(217, [](DialogDriver& d) { d.Click(IDOK); });
    EXPECT_EQ(ReadViewerFiles(nullptr, IMPORT_KIND_VIEWER_3DD,
                              {CString(good.c_str()), CString(unreadable.c_str()), CString(good.c_str())}),
              VIEWER_READ_FAILED);
    EXPECT_EQ(g_RndCount, 2);
    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(ui.MessageBoxTexts()[0], unreadable + U8(u8"\nは途中までしか読めませんでした（読めた 0 点は読み込みました）。\n"));
}

TEST_F(ViewerImportTest, Riegl3ddFromTheInstrumentPosition)
{
    const std::string path = File("scan.3dd",
                                  "m...header;r1;eTW0;eTB0;eTI0\r\n"
                                  "r10.000;eTW0;eTB90;eTI90\r\n"
                                  "r10.000;eTW1;eTB90;eTI90\r\n"
                                  "r10.000;eTW0;eTB90\r\n"
                                  "r5;eTW0;eTB0;eTI0\r\n");
    ui.OnModal(217, [](DialogDriver& d) {
        EXPECT_EQ(d.Text(1288), "0.000");
        d.SetText(1288, "100");
        d.SetText(1289, "200");
        d.SetText(1292, "50");
        d.Click(IDOK);
    });
    stViewerReadArgs args;
    ASSERT_EQ(ReadRiegl3ddFile(path.c_str(), args), VIEWER_READ_DONE);
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_NEAR(g_RndPoints[1].X, 100, 1e-9);
    EXPECT_NEAR(g_RndPoints[1].Y, 190, 1e-9);
    EXPECT_NEAR(g_RndPoints[1].Z, 50, 1e-9);
    EXPECT_NEAR(g_RndPoints[2].X, 100, 1e-9);   // straight up: above the instrument
    EXPECT_NEAR(g_RndPoints[2].Z, 55, 1e-9);
    EXPECT_EQ(g_RndPoints[3].clipCode, RND_END_MARK);

    // The jitter goes on before the position; the dialog closed by its close box
    // still gives its position.
    ResetDocumentArrays(100);
    ui.OnModal(217, [](DialogDriver& d) {
        d.SetText(1288, "1000");
        d.Close();
    });
    args.jitter = 1;
    args.precision = 2;
    ASSERT_EQ(ReadRiegl3ddFile(path.c_str(), args), VIEWER_READ_DONE);
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_NEAR(g_RndPoints[1].X, 1000.01, 1e-9);
    EXPECT_NEAR(g_RndPoints[1].Y, -10 + 0.02, 1e-9);
    EXPECT_NEAR(g_RndPoints[2].X, 1000.02, 1e-9);
    EXPECT_NEAR(g_RndPoints[2].Y, 0.03, 1e-9);
}

// A shot lies at its measured range from the instrument: the vertical angle is
// the one from the zenith (Z = r cos), so the plan distance is r sin of it. With
// the instrument on survey coordinates, X = N + r sin(i) cos(b), Y = E - r sin(i) sin(b).
TEST_F(ViewerImportTest, Riegl3ddShotsLieAtTheirRangeFromTheInstrument)
{
    struct Shot {
        const char* line;
        double r, b, i;   // range, horizontal and vertical angle in degrees
    };
    const Shot shots[] = {
        {"r10.000;eTW0;eTB0;eTI90", 10, 0, 90},      // level, north
        {"r5;eTW0;eTB0;eTI0", 5, 0, 0},              // straight up
        {"r12.500;eTW0;eTB45;eTI80", 12.5, 45, 80},  // a little up, north-west
        {"r20.002;eTW0;eTB270;eTI120", 20.002, 270, 120},
    };
    std::string text;
    for (const Shot& s : shots) text += std::string(s.line) + "\r\n";
    const std::string path = File("range.3dd", text);
    const double N = 4000000.0, E = 500000.0, H = 50.0;
    ui.OnModal(217, [](DialogDriver& d) {
        d.SetText(1288, "4000000");
        d.SetText(1289, "500000");
        d.SetText(1292, "50");
        d.Click(IDOK);
    });
    ASSERT_EQ(ReadRiegl3ddFile(path.c_str(), stViewerReadArgs{}), VIEWER_READ_DONE);
    ASSERT_EQ(g_RndCount, static_cast<int32_t>(std::size(shots)));
    const double deg = std::acos(-1.0) / 180.0;
    for (size_t k = 0; k < std::size(shots); ++k) {
        const Shot& s = shots[k];
        SCOPED_TRACE(s.line);
        const stRndPoint& p = g_RndPoints[k + 1];
        const double plan = s.r * std::sin(s.i * deg);
        EXPECT_NEAR(p.X, N + plan * std::cos(s.b * deg), 1e-6);
        EXPECT_NEAR(p.Y, E - plan * std::sin(s.b * deg), 1e-6);
        EXPECT_NEAR(p.Z, H + s.r * std::cos(s.i * deg), 1e-6);
        EXPECT_NEAR(std::sqrt((p.X - N) * (p.X - N) + (p.Y - E) * (p.Y - E) + (p.Z - H) * (p.Z - H)), s.r, 1e-6);
    }
}

// The instrument position keeps what was typed: a value with more decimals
// than three is shown and taken whole (the position moves every point), and a
// small negative one is not made zero.
TEST_F(ViewerImportTest, TheInstrumentPositionTypedIsTheOneTaken)
{
    const std::string path = File("one.3dd", "r10.000;eTW0;eTB0;eTI90\r\n");
    std::string shownX, shownY;
    ui.OnModal(217, [&](DialogDriver& d) {
        d.SetText(1288, "12.3456");
        d.SetText(1289, "-0.0004");
        d.SetText(1292, "7.25");   // each edit left shows its value again
        shownX = d.Text(1288);
        shownY = d.Text(1289);
        d.Click(IDOK);
    });
    stViewerReadArgs args;
    ASSERT_EQ(ReadRiegl3ddFile(path.c_str(), args), VIEWER_READ_DONE);
    ASSERT_EQ(g_RndCount, 1);
    EXPECT_EQ(shownX, "12.3456");
    EXPECT_EQ(shownY, "-0.0004");
    EXPECT_DOUBLE_EQ(g_RndPoints[1].X, 12.3456 + 10.0);
    EXPECT_DOUBLE_EQ(g_RndPoints[1].Y, -0.0004);
    EXPECT_NEAR(g_RndPoints[1].Z, 7.25, 1e-12);
}

TEST_F(ViewerImportTest, SkyMasterZoneChoiceAndPoints)
{
    // Zone IX's origin (36°N, 139°50'E) is X 0, Y 0 there.
    const std::string path = File("sky.txt",
                                  "1,2026/12/14,ORIGIN-POINT,36-00-00.000,139-50-00.000,25.5\n"
                                  "2,2026/12/14,B,36-00-00.000,139-50-00.000,0\n");
    stViewerReadArgs args;
    g_PlaneZone = 0;
    int offered = 0;
    ui.OnModal(2102, [&](DialogDriver& d) {
        offered = static_cast<int>(SendMessage(d.Item(1200), CB_GETCURSEL, 0, 0)) + 1;
        d.Close();
    });
    EXPECT_EQ(ReadSkyMasterLatLonFile(path.c_str(), args), VIEWER_READ_STOPPED);
    EXPECT_EQ(offered, 9);
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    ui.OnModal(2102, [](DialogDriver& d) { d.Click(IDOK); });
    ASSERT_EQ(ReadSkyMasterLatLonFile(path.c_str(), args), VIEWER_READ_DONE);
    ASSERT_EQ(g_RndCount, 1);   // the zero height is dropped
    EXPECT_EQ(g_PlaneZone, 9);
    EXPECT_NEAR(g_RndPoints[1].X, 0, 1e-6);
    EXPECT_NEAR(g_RndPoints[1].Y, 0, 1e-6);
    EXPECT_EQ(g_RndPoints[1].Z, 25.5);
    EXPECT_EQ(Name(1), "ORIGIN-P");   // what the point file's 8 name columns hold

    // With zero heights kept, a line without a position is still no point.
    ResetDocumentArrays(100);
    args.keepZero = 1;
    ui.OnModal(2102, [](DialogDriver& d) { d.Click(IDOK); });
    ASSERT_EQ(ReadSkyMasterLatLonFile(File("sky2.txt", ReadFileBytes(path) + "\n3,x\n").c_str(), args),
              VIEWER_READ_DONE);
    EXPECT_EQ(g_RndCount, 2);

    // An empty file gives 1 and asks nothing.
    EXPECT_EQ(ReadSkyMasterLatLonFile(File("empty.txt", "").c_str(), args), VIEWER_READ_STOPPED);
}

// A line cut short or split in two holds no whole point: its points are not
// read, and the lines passed over are counted and the first named, while the
// lines a format passes over by its own rules (a RIEGL header or a measurement
// without an echo, an empty line) are not.
TEST_F(ViewerImportTest, LinesPassedOverAreCountedAndTheFirstNamed)
{
    struct Case {
        const char* name;
        int32_t kind;
        std::string text;
        int32_t points;
        int64_t passed, first;
    };
    const Case cases[] = {
        {"RIEGL line cut short", IMPORT_KIND_VIEWER_3DD,
         "m...header\r\nr10.000;eTW0;eTB90;eTI90\r\nr10.000;eTW1;eTB90;eTI90\r\nr12.500;eTW0\r\n\r\nr5;eTW0;eTB0;eTI0\r\n",
         2, 1, 4},
        {"RIEGL line split in two", IMPORT_KIND_VIEWER_3DD,
         "r10.000;eTW0;eTB90;eTI90\r\nr12.500;eTW0\r\n;eTB45;eTI80\r\nr5;eTW0;eTB0;eTI0\r\n", 2, 2, 2},
        {"SkyMaster line cut short", IMPORT_KIND_VIEWER_LATLON,
         "1,2026/12/14,P1,36-00-00.000,139-50-00.000,25.5\r\n2,2026/12/14,P2,36-00-01.000\r\n"
         "3,2026/12/14,P3,36-00-02.000,139-50-02.000,27.5\r\n\r\n",
         2, 1, 2},
        {"SkyMaster line split in two", IMPORT_KIND_VIEWER_LATLON,
         "1,2026/12/14,P1,36-00-00.000,139-50-00.000,25.5\r\n2,2026/12/14,P2,36-00-01.000\r\n,139-50-01.000,26.5\r\n"
         "3,2026/12/14,P3,36-00-02.000,139-50-02.000,27.5\r\n",
         2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays(100);
        ui.ClearMessageBoxes();
        ui.OnModal(c.kind == IMPORT_KIND_VIEWER_3DD ? 217 : 2102, [](DialogDriver& d) { d.Click(IDOK); });
        const std::string path = File("passed.txt", c.text);
        EXPECT_EQ(ReadViewerFiles(nullptr, c.kind, {CString(path.c_str())}), VIEWER_READ_DONE);
        EXPECT_EQ(g_RndCount, c.points);
        EXPECT_EQ(LastViewerReadNote().linesPassedOver, c.passed);
        EXPECT_EQ(LastViewerReadNote().firstPassedOver, c.first);
        ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
        const std::string said = ui.MessageBoxTexts()[0];
        EXPECT_EQ(said.find(path), 0u) << said;
        EXPECT_NE(said.find(std::to_string(c.first) + U8(u8" 行目")), std::string::npos) << said;
        EXPECT_NE(said.find(U8(u8"の ") + std::to_string(c.passed) + U8(u8" 行は")), std::string::npos) << said;
    }
}

TEST_F(ViewerImportTest, ANulByteInsideALineIsNoEndOfItsLastNumber)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        int32_t kind;
        std::string second;   // the second line of a file of two
    } cases[] = {
        {"RIEGL vertical angle", IMPORT_KIND_VIEWER_3DD, "r12.500;eTW0;eTB45;eTI8\0" "0"s},
        {"RIEGL bytes after the angle", IMPORT_KIND_VIEWER_3DD, "r12.500;eTW0;eTB45;eTI80\0\0"s},
        {"SkyMaster height", IMPORT_KIND_VIEWER_LATLON, "2,2026/12/14,P2,36-00-01.000,139-50-01.000,2\0" "6.5"s},
    };
    g_ImportReadZeroZ = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = c.kind == IMPORT_KIND_VIEWER_3DD
                                      ? "r10.000;eTW0;eTB90;eTI90"
                                      : "1,2026/12/14,P1,36-00-00.000,139-50-00.000,25.5";
        const std::string path = File("nul.txt", first + "\r\n" + c.second + "\r\n");
        ResetDocumentArrays(100);
        LoadTestPoints({{7, 7, 7, "OLD"}});
        ui.ClearMessageBoxes();
        if (c.kind == IMPORT_KIND_VIEWER_3DD) ui.OnModal(217, [](DialogDriver& d) { d.Click(IDOK); });
        else ui.OnModal(2102, [](DialogDriver& d) { d.Click(IDOK); });
        EXPECT_EQ(ReadViewerFiles(nullptr, c.kind, {CString(path.c_str())}), VIEWER_READ_FAILED);
        EXPECT_EQ(g_RndCount, 1);
        ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
        EXPECT_EQ(ui.MessageBoxTexts()[0], path + U8(u8"\nは壊れているため読み込みませんでした。\n2 行目: 数値になっていません"));
    }
    g_ImportReadZeroZ = 0;
}

// A SkyMaster position that is none: a latitude beyond 90 degrees, minutes or
// seconds of 60 (the next minute or degree). The file is refused at its line,
// the points stay as they were.
TEST_F(ViewerImportTest, SkyMasterAnglesOutsideTheirRangeRefuseTheFile)
{
    struct Case {
        const char* name;
        const char* latitude;
        const char* longitude;
    } cases[] = {
        {"latitude beyond 90 degrees", "96-00-00.000", "139-50-00.000"},
        {"latitude minutes of 60", "35-60-00.000", "139-50-00.000"},
        {"longitude seconds of 60", "36-00-00.000", "139-49-60.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("angle.txt", std::string("1,2026/12/14,P1,36-00-00.000,139-50-00.000,25.5\r\n") +
                                                       "2,2026/12/14,P2," + c.latitude + "," + c.longitude + ",26.5\r\n");
        ResetDocumentArrays(100);
        LoadTestPoints({{7, 7, 7, "OLD"}});
        ui.ClearMessageBoxes();
        ui.OnModal(2102, [](DialogDriver& d) { d.Click(IDOK); });
        EXPECT_EQ(ReadViewerFiles(nullptr, IMPORT_KIND_VIEWER_LATLON, {CString(path.c_str())}), VIEWER_READ_FAILED);
        EXPECT_EQ(g_RndCount, 1);
        EXPECT_EQ(Name(1), "OLD");
        ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
        EXPECT_EQ(ui.MessageBoxTexts()[0], path + U8(u8"\nは壊れているため読み込みませんでした。\n2 行目: ") +
                                               Cp932ToUtf8(NumberFaultText(NUMBER_OUT_OF_RANGE)));
    }
}

// A line past the 64 KiB a reader sees, whose cut falls inside a value (the
// zeros of "000...080" before its digits): no shorter value is read, the file
// is refused with that line and the points stay as they were.
TEST_F(ViewerImportTest, ALineTooLongForItsValueRefusesTheFile)
{
    const std::string zeros(IMPORT_LINE_MAX_BYTES, '0');
    struct Case {
        const char* name;
        int32_t kind;
        std::string text;
        int64_t line;
    } cases[] = {
        {"RIEGL", IMPORT_KIND_VIEWER_3DD, "r10.000;eTW0;eTB90;eTI90\r\nr12.500;eTW0;eTB45;eTI" + zeros + "80\r\n", 2},
        {"SkyMaster", IMPORT_KIND_VIEWER_LATLON,
         "1,2026/12/14,P1,36-00-00.000,139-50-00.000,25.5\r\n2,2026/12/14,P2,36-00-01.000,139-50-01.000," + zeros +
             "26.5\r\n",
         2},
        {"DXF", IMPORT_KIND_VIEWER_DXF,
         "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1.5\n20\n2.5\n30\n" + zeros + "3.5\n0\nENDSEC\n0\nEOF\n", 12},
    };
    g_SilentRun = 1;
    g_ImportReadZeroZ = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("long.txt", c.text);
        ResetDocumentArrays(100);
        LoadTestPoints({{7, 7, 7, "OLD"}});
        ui.ClearMessageBoxes();
        if (c.kind == IMPORT_KIND_VIEWER_3DD) ui.OnModal(217, [](DialogDriver& d) { d.Click(IDOK); });
        if (c.kind == IMPORT_KIND_VIEWER_LATLON) ui.OnModal(2102, [](DialogDriver& d) { d.Click(IDOK); });
        EXPECT_EQ(ReadViewerFiles(nullptr, c.kind, {CString(path.c_str())}), VIEWER_READ_FAILED);
        ASSERT_EQ(g_RndCount, 1);
        EXPECT_EQ(Name(1), "OLD");
        ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
        EXPECT_EQ(ui.MessageBoxTexts()[0], path + U8(u8"\nは壊れているため読み込みませんでした。\n") +
                                               std::to_string(c.line) + U8(u8" 行目: ") + Cp932ToUtf8(LINE_TOO_LONG_TEXT));
    }
    g_SilentRun = 0;
    g_ImportReadZeroZ = 0;
}

TEST_F(ViewerImportTest, ViewerImportDialogRoutesItsKinds)
{
    const std::string path = File("one.3dd", "r10;eTW0;eTB0;eTI0\r\n");
    g_ImportKindIndex = 0;
    g_ImportReadZeroZ = 0;
    g_ImportPlotMode = 1;
    g_ImportAddError = 0;
    bool ran = false;
    ui.OnModal(117, [&](DialogDriver& d) {
        ran = true;
        EXPECT_EQ(d.Caption(), U8(u8"データ取り込み"));
        const int count = static_cast<int>(SendMessage(d.Item(2442), CB_GETCOUNT, 0, 0));
        d.Select(2442, count - 2);   // RIEGL (3dd)
        EXPECT_EQ(g_ImportKind, IMPORT_KIND_VIEWER_3DD);
        EXPECT_TRUE(d.IsEnabled(1937));    // zero elevations
        EXPECT_TRUE(d.IsEnabled(1620));    // plot value
        EXPECT_TRUE(d.IsEnabled(1127));    // jitter
        EXPECT_FALSE(d.IsEnabled(1314));   // no intensity
        ui.NextFileDialogScript([&](FileDialogDriver& f) { f.Accept({path}); });
        ui.OnModal(217, [](DialogDriver& p) { p.Click(IDOK); });
        d.Click(2125);
        EXPECT_TRUE(d.IsEnded());
    });
    CViewerImportDlg dialog;
    dialog.DoModal();
    EXPECT_TRUE(ran);
    ASSERT_EQ(g_RndCount, 1);
    EXPECT_NEAR(g_RndPoints[1].Z, 10, 1e-9);   // straight up from the instrument
    EXPECT_EQ(g_RndPoints[1].flag3, 1);
    EXPECT_EQ(g_RndValid, -1);

    // A growth failure is named.
    ResetDocumentArrays(2);
    g_RndValid = 0;
    FailNextGlobalAllocations(1000);
    ui.OnModal(217, [](DialogDriver& p) { p.Click(IDOK); });
    EXPECT_EQ(ReadViewerFiles(nullptr, IMPORT_KIND_VIEWER_3DD, {CString(path.c_str())}), VIEWER_READ_NO_MEMORY);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Memory ERROR!");
}

} // namespace

// The RIEGL and SkyMaster readers swept over files one slip away from a good
// one (tests/support/ReaderMutations.h): each refused naming its line, the
// points before it kept, or read as exactly the points the file holds.
TEST_F(ViewerImportTest, MutationSweep)
{
    auto reader = [&](int kind) {
        return [&, kind](const std::string& text) {
            ResetDocumentArrays(100);
            ui.ClearMessageBoxes();
            ui.OnModal(kind == IMPORT_KIND_VIEWER_3DD ? 217 : 2102, [](DialogDriver& d) { d.Click(IDOK); });
            stViewerReadArgs args;
            args.keepZero = 1;
            const std::string path = File("in.txt", text);
            const int result = kind == IMPORT_KIND_VIEWER_3DD ? ReadRiegl3ddFile(path.c_str(), args)
                                                              : ReadSkyMasterLatLonFile(path.c_str(), args);
            if (result != VIEWER_READ_DONE) return reader_mutations::Refused(LastViewerReadNote().refusedLine);
            reader_mutations::Loaded r;
            r.kind = g_RndCount == 0 ? reader_mutations::Loaded::NOTHING : reader_mutations::Loaded::WHOLE;
            if (LastViewerReadNote().linesPassedOver > 0) {
                r.kind = reader_mutations::Loaded::LINES_LEFT_OUT;
                r.line = LastViewerReadNote().firstPassedOver;
            }
            for (int32_t i = 1; i <= g_RndCount; ++i)
                r.values.insert(r.values.end(), {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
            return r;
        };
    };
    // Positions computed from polar measurements and latitudes. A SkyMaster
    // record without its latitude or longitude (no fix) counts for no point; a
    // line cut short or split is passed over, counted and named.
    const auto noPoint = [](const std::string& change, const std::string&) { return change == "empty"; };
    reader_mutations::Family riegl{"RIEGL", "r10.000;eTW0;eTB90;eTI90\r\nr12.500;eTW0;eTB45;eTI80\r\nr5;eTW0;eTB0;eTI0\r\n",
                                   false, ' ', reader(IMPORT_KIND_VIEWER_3DD), {}, nullptr, noPoint};
    reader_mutations::Family sky{"SkyMaster",
                                 "1,2026/12/14,P1,36-00-00.000,139-50-00.000,25.5\r\n"
                                 "2,2026/12/14,P2,36-00-01.000,139-50-01.000,26.5\r\n"
                                 "3,2026/12/14,P3,36-00-02.000,139-50-02.000,27.5\r\n",
                                 false, ',', reader(IMPORT_KIND_VIEWER_LATLON), {0.0}, nullptr, noPoint};
    riegl.computed = sky.computed = true;
    EXPECT_EQ(reader_mutations::Sweep(riegl, reader_mutations::ALL_SLIPS) + reader_mutations::Sweep(sky, reader_mutations::ALL_SLIPS), "");
}

// The DXF point reader swept as above: refused naming its line, a drawing cut
// short keeping its complete entities and naming where it ends, or read as
// exactly the points the drawing holds.
TEST_F(ViewerImportTest, DxfMutationSweep)
{
    const reader_mutations::Reader read = [&](const std::string& text) {
        ResetDocumentArrays(100);
        ui.ClearMessageBoxes();
        stViewerReadArgs args;
        args.keepZero = 1;
        const int result = ReadDxfEntitiesWith(File("in.dxf", text).c_str(), AllPlain(), args);
        const stViewerReadNote& note = LastViewerReadNote();
        if (result != VIEWER_READ_DONE) return reader_mutations::Refused(note.refusedLine);
        reader_mutations::Loaded r;
        r.kind = g_RndCount == 0 ? reader_mutations::Loaded::NOTHING : reader_mutations::Loaded::WHOLE;
        if (note.endedEarly || note.linesPassedOver > 0) {
            r.kind = reader_mutations::Loaded::LINES_LEFT_OUT;
            r.line = note.endedEarly ? note.endLine : note.firstPassedOver;
        }
        for (int32_t i = 1; i <= g_RndCount; ++i)
            r.values.insert(r.values.end(), {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
        return r;
    };
    EXPECT_EQ(reader_mutations::Sweep({"viewer DXF points", DXF_SWEEP_TEXT, false, ' ', read}, reader_mutations::ALL_SLIPS), "");
}

// A SkyMaster file written in UTF-8 gives its names in the program's
// characters; a character CP932 lacks becomes "?", and the lines that held one
// are told.
TEST_F(ViewerImportTest, SkyMasterUtf8NamesReadAsTheirCharacters)
{
    const std::string path = File("sky.txt", "1,2026/12/14," + U8(u8"湖") + ",36-00-00.000,139-50-00.000,25.5\n"
                                             "2,2026/12/14,Caf" + U8(u8"é") + ",36-00-00.000,139-50-00.000,26\n");
    ui.OnModal(2102, [](DialogDriver& d) { d.Click(IDOK); });
    ASSERT_EQ(ReadSkyMasterLatLonFile(path.c_str(), stViewerReadArgs{}), VIEWER_READ_DONE);
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_EQ(Name(1), Utf8ToCp932(U8(u8"湖")));
    EXPECT_EQ(Name(2), "Caf?");
    const std::string note = ViewerReadNoteText(path.c_str(), LastViewerReadNote());
    EXPECT_NE(note.find(Utf8ToCp932(U8(u8"UTF-8 のテキストとして読みました。1 行に"))), std::string::npos) << note;
    EXPECT_NE(note.find(Utf8ToCp932(U8(u8"最初: 2 行目"))), std::string::npos) << note;
}

// The viewer's DXF reader names points by their texts in the encoding the
// drawing's version gives (UTF-8 from AC1021 on); a drawing that names neither
// version nor code page is judged by its bytes. Characters CP932 lacks become
// "?" and are told.
TEST_F(ViewerImportTest, DxfTextsFollowTheDrawingsEncodingOrItsBytes)
{
    const auto dxf = [](const std::string& header, const std::string& value) {
        return header + "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n1\n20\n2\n30\n3\n1\n" + value
            + "\n0\nENDSEC\n0\nEOF\n";
    };
    const std::string lake = U8(u8"湖"), lakeCp932 = Utf8ToCp932(lake);
    const struct {
        const char* title;
        std::string bytes, name;
        bool told;
    } cases[] = {
        {"no header, UTF-8", dxf("", lake), lakeCp932, false},
        {"no header, CP932", dxf("", lakeCp932), lakeCp932, false},
        {"AC1021", dxf("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n", "Caf" + U8(u8"é")), "Caf?", true},
        {"AC1015 with its code page", dxf("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_932\n"
                                          "0\nENDSEC\n", lakeCp932), lakeCp932, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ResetDocumentArrays(100);
        const std::string path = File("t.dxf", c.bytes);
        ASSERT_EQ(ReadDxfEntitiesWith(path.c_str(), AllPlain(), stViewerReadArgs{}), VIEWER_READ_DONE);
        ASSERT_EQ(g_RndCount, 1);
        EXPECT_EQ(Name(1), c.name);
        const std::string note = ViewerReadNoteText(path.c_str(), LastViewerReadNote());
        EXPECT_EQ(note.find(Utf8ToCp932(U8(u8"UTF-8 のテキストとして読みました。1 行に"))) != std::string::npos, c.told)
            << note;
    }
}
