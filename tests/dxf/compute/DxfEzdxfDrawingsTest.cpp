// Drawings written by ezdxf read into the store, against what ezdxf says they
// show: dimensions (their drawing is the block they name), texts of every
// alignment at their first point, the attributes of inserted blocks, and
// ellipses as chords.
// Read with survey X along the drawing's y.

#include "dxf/DxfLayers.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Run once with the output directory as its argument. For each drawing it writes a pair,
// "<name>.dxf" for the reader and "<name>.expected" for the tests, in which the first letter of a
// line gives its kind: p for a corner, t for a text with its point, height and angle in degrees, e
// for an ellipse with its axes, parameters and ends. A change to the order of the fields here
// needs the same change in Shows or in the ellipse test, which read them by position.
constexpr char FIXTURE_SCRIPT[] = R"PY(
import sys, math, ezdxf
from ezdxf.enums import TextEntityAlignment as A
from ezdxf.disassemble import recursive_decompose
out = sys.argv[1]

def write(doc, name, lines):
    doc.saveas(f"{out}/{name}.dxf")
    with open(f"{out}/{name}.expected", "w") as f:
        f.write("".join(l + "\n" for l in lines))

def v(p):
    return "%.12g %.12g %.12g" % tuple(p)

# What a drawing shows, its blocks and dimensions taken apart by ezdxf: the
# corners of its lines, points and faces, and each text's first point (its
# insertion point), height and direction.
def shown(msp):
    lines = []
    for e in recursive_decompose(msp):
        t = e.dxftype()
        if t == "LINE":
            lines += ["p " + v(e.dxf.start), "p " + v(e.dxf.end)]
        elif t == "POINT":
            lines.append("p " + v(e.dxf.location))
        elif t == "LWPOLYLINE":
            lines += ["p " + v(p) for p in e.vertices_in_wcs()]
        elif t in ("SOLID", "3DFACE"):
            lines += ["p " + v(p) for p in e.wcs_vertices()]
        elif t in ("TEXT", "ATTRIB"):
            if t == "ATTRIB" and e.is_invisible:
                continue
            h = e.dxf.halign
            # An aligned or fitted text runs from its first point to its second.
            way = e.dxf.align_point - e.dxf.insert if h in (3, 5) else ezdxf.math.Vec3.from_deg_angle(e.dxf.rotation)
            lines.append("t %s %s %.12g %.12g" % (e.dxf.text, v(e.ocs().to_wcs(e.dxf.insert)), e.dxf.height,
                         math.degrees(e.ocs().to_wcs(way).angle)))
        elif t == "MTEXT":
            lines.append("t %s %s %.12g %.12g" % (e.plain_text(), v(e.dxf.insert), e.dxf.char_height,
                         math.degrees(ezdxf.math.Vec3(e.dxf.text_direction).angle) if e.dxf.hasattr("text_direction")
                         else e.dxf.rotation))
        else:
            lines.append("unknown " + t)
    return lines

doc = ezdxf.new("R2010", setup=True); msp = doc.modelspace()
msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(10, 0), dxfattribs={"layer": "DIM"}).render()
msp.add_aligned_dim(p1=(20, 0), p2=(26, 8), distance=2).render()
msp.add_linear_dim(base=(40, 3), p1=(40, 0), p2=(44, 0), angle=0,
                   override={"dimblk": ezdxf.ARROWS.closed_filled}).render()
write(doc, "dimensions", shown(msp))

doc = ezdxf.new("R2010"); msp = doc.modelspace()
for i, align in enumerate(A):
    t = msp.add_text("T%d" % i, dxfattribs={"height": 2, "rotation": 30})
    t.set_placement((10 * i, 5), (10 * i + 6, 8), align=align)
for a in range(1, 10):
    msp.add_mtext("M%d" % a, dxfattribs={"char_height": 1.5, "attachment_point": a, "insert": (10 * a, 30)})
msp.add_mtext("R", dxfattribs={"char_height": 1, "attachment_point": 5, "insert": (0, 50), "rotation": 90})
write(doc, "texts", shown(msp))

doc = ezdxf.new("R2010"); msp = doc.modelspace()
blk = doc.blocks.new("TAG")
blk.add_line((0, 0), (1, 0))
blk.add_attdef("NAME", (0.5, 0.5), dxfattribs={"height": 1})
blk.add_attdef("NOTE", (0, -1), dxfattribs={"height": 1}).set_placement((0, -1), align=A.TOP_RIGHT)
blk.add_attdef("HIDE", (0, 2), dxfattribs={"height": 1, "flags": 1})
for k, (x, rot) in enumerate(((20, 0), (40, 90))):
    ins = msp.add_blockref("TAG", (x, 20), dxfattribs={"rotation": rot})
    ins.add_auto_attribs({"NAME": "P%d" % k, "NOTE": "N%d" % k, "HIDE": "H"})
# Texts of blocks inserted mirrored and scaled unevenly.
blk = doc.blocks.new("LBL")
blk.add_text("L", dxfattribs={"height": 1, "rotation": 30, "insert": (1, 0)})
blk = doc.blocks.new("CTR")
blk.add_text("C", dxfattribs={"height": 1}).set_placement((0, 2), align=A.BOTTOM_CENTER)
for x, sx, sy, rot in ((60, -1, 1, 0), (70, -2, 1, 20), (80, 2, 3, 10), (90, 1, -1, 0)):
    msp.add_blockref("LBL", (x, 20), dxfattribs={"xscale": sx, "yscale": sy, "rotation": rot})
for x, s, rot in ((60, -1, 0), (70, 2, 45), (80, -3, 30)):
    msp.add_blockref("CTR", (x, 40), dxfattribs={"xscale": s, "yscale": abs(s), "rotation": rot})
write(doc, "blocks", shown(msp))

# Ellipses: centre, major axis, minor axis (as ezdxf takes it), start and end parameters.
doc = ezdxf.new("R2010"); msp = doc.modelspace()
lines = []
for c, major, ratio, s, e, n in (((1, 2, 0), (3, 1, 0), 0.5, 0, math.tau, (0, 0, 1)),
                                 ((1, 2, 0), (3, 1, 0), 0.5, 0.5, 2.0, (0, 0, 1)),
                                 ((5, 5, 1), (0, 4, 0), 0.1, 5.0, 1.0, (0, 0, 1)),
                                 ((0, 0, 0), (2, 0, 0), 1.0, 1.0, 1.0 + math.tau, (0, 0, 1)),
                                 ((3, 0, 2), (1, 1, 0), 0.3, 0.2, 3.0, (0, 0, -1)),
                                 ((0, 0, 0), (0, 2, 0), 0.4, 4.0, 6.0, (0.6, 0, 0.8)),
                                 ((0, 0, 0), (-2.4, 0, 1.8), 0.7, 0, math.tau, (0.6, 0, 0.8))):
    el = msp.add_ellipse(c, major_axis=major, ratio=ratio, start_param=s, end_param=e,
                         dxfattribs={"extrusion": n})
    lines.append("e %s %s %s %.17g %.17g %s %s" % (v(el.dxf.center), v(el.dxf.major_axis), v(el.minor_axis),
                 el.dxf.start_param, el.dxf.end_param, v(el.start_point), v(el.end_point)))
write(doc, "ellipses", lines)
)PY";

using Point = std::array<double, 3>;

// A text as both sides are brought to it: the point in drawing coordinates (x, y, z) and the angle
// in degrees, where a whole turn more or less means the same direction.
struct stShownText {
    std::string text;
    Point at;
    double height, angle;
};

// What one drawing shows, filled from the store by StoreShows and from the expected file by Shows.
// The points are sorted and distinct on both sides, so they compare index by index; the texts keep
// the order they were read in and have to be searched.
struct stShown {
    std::vector<Point> points;
    std::vector<stShownText> texts;
};

// Points within 1e-6 of each other once.
void SortDistinct(std::vector<Point>& pts)
{
    // Comparing rounded keys keeps the order consistent, which std::sort requires and a plain
    // "closer than a tolerance" test would not give. For example 2.4999999 and 2.5 both become
    // 2500000 and count as one place.
    const auto key = [](Point p) {
        for (double& c : p) c = std::round(c * 1e6);
        return p;
    };
    // Sorting has to come first, since std::unique drops only neighbours that are equal.
    std::sort(pts.begin(), pts.end(), [&](const Point& a, const Point& b) { return key(a) < key(b); });
    // With repeats gone, the counts compare places and not how often a corner is listed, such as
    // one shared by two lines.
    pts.erase(std::unique(pts.begin(), pts.end(), [&](const Point& a, const Point& b) { return key(a) == key(b); }),
              pts.end());
}

// The records of the store in drawing coordinates: line and point corners,
// and each text at its record's point.
stShown StoreShows()
{
    stShown got;
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    // Records count from 1, so the last index is the count itself. A failed lock gives null and
    // leaves the result empty, which then shows up as differing counts.
    for (int32_t i = 1; v && i <= g_DxfVertexCount; ++i) {
        // Y goes first because survey X runs along the drawing's y: a record with X = 5 and Y = 20
        // stands at drawing point (20, 5).
        const stDxfVertex& r = v[i];
        // strnlen stops at the size of the field, so a text that fills it without a closing zero
        // is not read past its end.
        if (r.kind == DXF_KIND_TEXT)
            got.texts.push_back(
                {std::string(r.text, strnlen(r.text, DXF_TEXT_BYTES)), {r.Y, r.X, r.Z}, r.textHeight, r.textAngle});
        else
            got.points.push_back({r.Y, r.X, r.Z});
    }
    // Nothing in the result points into the block, as texts and coordinates were copied, so it can
    // be unlocked before the return.
    GlobalUnlock(g_DxfVertices);
    SortDistinct(got.points);
    return got;
}

// Whether the text t of the store is the text w: its point, height and direction.
bool StandsAsSaid(const stShownText& t, const stShownText& w)
{
    // The remainder folds the difference into -180 to 180 degrees, so 270 and -90 agree, and so do
    // 359.9999999 and 0.
    if (t.text != w.text || std::fabs(t.height - w.height) > 1e-9 ||
        std::fabs(std::remainder(t.angle - w.angle, 360.0)) > 1e-6)
        return false;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(t.at[k] - w.at[k]) > 1e-6) return false;
    return true;
}

// The drawings are made once for the whole suite and only read by the tests, while the document
// arrays and the store are set up anew around each test.
class DxfEzdxfDrawingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TestTempDir;
        // The outcome is kept instead of asserted here; each test asserts it first and so stops
        // with its message when the drawings could not be made.
        s_fixtures = PythonFixtures(s_dir->Path(), FIXTURE_SCRIPT, {"ezdxf"});
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ResetDocumentArrays(); }
    void TearDown() override
    {
        DiscardDxfStore();
        FreeDocumentArrays();
    }
    // Reads the drawing name into an empty store: nothing of it may be left out.
    static void Read(const char* name)
    {
        // One test reads several drawings in a row and SetUp runs only before the first, so the
        // records of the drawing before must go here.
        DiscardDxfStore();
        stDxfReadReport report;
        // ASSERT_EQ needs a function that returns void and leaves only this one on failure; the
        // calling test goes on.
        ASSERT_EQ(ReadDxfIntoStore(s_dir->File(std::string(name) + ".dxf").c_str(), stDxfReadOptions{}, {}, &report),
                  DxfReadResult::Ok);
        EXPECT_FALSE(report.Any()) << DxfLeftOutText(name, report);
    }
    // The lines of "<name>.expected" that start with kind, without it.
    static std::vector<std::istringstream> Expected(const char* name, char kind)
    {
        std::vector<std::istringstream> lines;
        std::istringstream in(ReadFileBytes(s_dir->File(std::string(name) + ".expected")));
        // The blank after the letter is checked too, so a longer word that begins with the same
        // letter is not taken. "p 1 2 3" comes back as "1 2 3".
        for (std::string line; std::getline(in, line);)
            if (line.size() > 2 && line[0] == kind && line[1] == ' ') lines.emplace_back(line.substr(2));
        return lines;
    }
    // The counterpart of StoreShows: the same structure from ezdxf's account, with the points put
    // through the same sorting.
    static stShown Shows(const char* name)
    {
        stShown shown;
        for (std::istringstream& in : Expected(name, 'p')) {
            Point p{};
            in >> p[0] >> p[1] >> p[2];
            shown.points.push_back(p);
        }
        for (std::istringstream& in : Expected(name, 't')) {
            // Reading a text with >> ends at the first blank, so the fixture's labels have to be
            // single words such as T0 or M3; a label with a blank would shift the numbers after
            // it.
            stShownText t;
            in >> t.text >> t.at[0] >> t.at[1] >> t.at[2] >> t.height >> t.angle;
            shown.texts.push_back(t);
        }
        SortDistinct(shown.points);
        return shown;
    }
    // Static because googletest makes a new fixture object for each test, while these have to
    // outlast them all.
    static TestTempDir* s_dir;
    static ::testing::AssertionResult s_fixtures;
};

// SetUpTestSuite gives both their real values. The result starts as a success only because
// AssertionResult has no default constructor.
TestTempDir* DxfEzdxfDrawingsTest::s_dir = nullptr;
::testing::AssertionResult DxfEzdxfDrawingsTest::s_fixtures = ::testing::AssertionSuccess();

} // namespace

// Dimensions (with the arrows their blocks insert), texts of every alignment
// and attachment at their first point, the visible attributes of inserted
// blocks and the texts of blocks inserted mirrored or scaled unevenly stand
// where ezdxf shows them.
TEST_F(DxfEzdxfDrawingsTest, DrawingsShowWhatEzdxfShows)
{
    ASSERT_TRUE(s_fixtures);
    for (const char* name : {"dimensions", "texts", "blocks"}) {
        SCOPED_TRACE(name);
        Read(name);
        const stShown want = Shows(name), got = StoreShows();
        EXPECT_EQ(got.points.size(), want.points.size());
        // The size check in the condition skips the comparison when the counts differ: it keeps
        // the index inside both lists and spares a row of failures caused by one point too many.
        for (size_t i = 0; i < want.points.size() && got.points.size() == want.points.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got.points[i][k], want.points[i][k], 1e-6) << i;
        EXPECT_EQ(got.texts.size(), want.texts.size());
        // Looked up by content, since the reader and ezdxf may take the texts of blocks and
        // dimensions in different orders. The count above catches a text too many.
        for (const stShownText& w : want.texts) {
            const bool found = std::any_of(got.texts.begin(), got.texts.end(),
                                           [&](const stShownText& t) { return StandsAsSaid(t, w); });
            EXPECT_TRUE(found) << w.text << " at " << w.at[0] << " " << w.at[1] << " " << w.at[2] << ", height "
                               << w.height << ", angle " << w.angle;
        }
    }
}

// Ellipses, whole and in part, flat, thin, seen from below and tilted: every
// chord point lies on the ellipse, between its ends in its own sense, and the
// chords start and end where ezdxf puts the ends.
TEST_F(DxfEzdxfDrawingsTest, EllipsesAreReadAsChordsOfTheirCurve)
{
    ASSERT_TRUE(s_fixtures);
    Read("ellipses");
    // One list of points for each ellipse, in the order of the store, which has to match the order
    // of the lines in the expected file.
    std::vector<std::vector<Point>> elements;
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    for (int32_t i = 1; v && i <= g_DxfVertexCount; ++i) {
        if (v[i].kind == DXF_KIND_FIRST) elements.emplace_back();
        // Records before the first start of a polyline are passed over, because back() on an empty
        // list is undefined.
        if (!elements.empty()) elements.back().push_back({v[i].Y, v[i].X, v[i].Z});
    }
    GlobalUnlock(g_DxfVertices);
    std::vector<std::istringstream> want = Expected("ellipses", 'e');
    // Has to stop the test, as the loop below indexes elements by the position in want.
    ASSERT_EQ(elements.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(k);
        Point c, major, minor, start, end;
        double s = 0, e = 0;
        std::istringstream& in = want[k];
        // The fields come in the order the script writes them: centre, major axis, minor axis, the
        // two parameters, then the two end points.
        for (Point* p : {&c, &major, &minor}) in >> (*p)[0] >> (*p)[1] >> (*p)[2];
        in >> s >> e;
        for (Point* p : {&start, &end}) in >> (*p)[0] >> (*p)[1] >> (*p)[2];
        const std::vector<Point>& pts = elements[k];
        ASSERT_GE(pts.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pts.front()[i], start[i], 1e-9);
            EXPECT_NEAR(pts.back()[i], end[i], 1e-9);
        }
        const auto dot = [](const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
        // The sweep from start to end, folded into one turn. Adding 4 pi keeps the dividend
        // positive, since fmod takes its sign: from 5.0 to 1.0 gives -4 + 12.566 = 8.566, folded
        // to 2.283. A sweep that folds to nothing is a whole ellipse and counts as 2 pi.
        const double span = std::fmod(e - s + 4 * M_PI, 2 * M_PI) > 1e-9 ? std::fmod(e - s + 4 * M_PI, 2 * M_PI)
                                                                          : 2 * M_PI;
        // Below zero means that no point has been seen yet, so the first one has no step to check.
        double last = -1;
        for (const Point& p : pts) {
            const Point d{p[0] - c[0], p[1] - c[1], p[2] - c[2]};
            // The offset from the centre measured in the two axes, so that on the ellipse a is the
            // cosine and b the sine of the parameter. At the end of the minor axis a is 0 and b is
            // 1.
            const double a = dot(d, major) / dot(major, major), b = dot(d, minor) / dot(minor, minor);
            // Building the offset again from a and b fails for a point off the plane of the axes,
            // which the sum of squares alone would not notice.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], a * major[i] + b * minor[i], 1e-9);
            EXPECT_NEAR(a * a + b * b, 1.0, 1e-9);
            // The parameter from the start, rising by at most a step of the circle's chord rule.
            double t = std::fmod(std::atan2(b, a) - s + 4 * M_PI, 2 * M_PI);
            // The last point of a whole ellipse falls on the start and folds to 0; once a later
            // point has been seen it stands for the full turn, or the rise would seem to break.
            if (last > 0 && t < 1e-9) t = 2 * M_PI;
            EXPECT_LE(t, span + 1e-9);
            if (last >= 0) {
                // Strictly greater, so a doubled point fails as well as chords that run the wrong
                // way round.
                EXPECT_GT(t, last);
                // At 40 degrees a step, a whole ellipse needs at least 9 chords.
                EXPECT_LE(t - last, 40 * M_PI / 180 + 1e-9);
            }
            last = t;
        }
    }
}
