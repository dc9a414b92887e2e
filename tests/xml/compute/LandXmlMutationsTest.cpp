// The LandXML reader's points swept over documents one slip away from a good
// one (tests/support/ReaderMutations.h): a point list or surface refuses its
// document naming a line, leaves a point out and tells its line, or keeps
// exactly what the document holds.

#include "app/DocFileFormats.h"
#include "platform/base/NumberField.h"
#include "platform/fs/FileStream.h"
#include "tests/support/ReaderMutations.h"
#include "tests/xml/LandXmlTestReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace reader_mutations;

// A full pass of the document's items of kind: refused, or the values take()
// finds in each file it wrote, told when points or lines were left out.
Loaded ReadFull(const std::string& text, int kind, const std::function<void(const std::string& path, Loaded*)>& take)
{
    TwoPasses t(text);
    // A refused document is told in a message naming its line.
    if (!t.Scan() || !t.Full(kind)) return Refused(t.reader.messages.empty() ? 0 : 1);
    Loaded r;
    // Points left out are told in a notice naming their lines.
    const bool told = !t.reader.notices.empty() || !t.reader.messages.empty();
    r.kind = told ? Loaded::LINES_LEFT_OUT : Loaded::WHOLE;
    r.line = told ? 1 : 0;
    for (const std::string& made : t.reader.createdFiles)
        take(made.find('/') == std::string::npos ? t.work + made : made, &r);
    if (r.values.empty() && r.kind == Loaded::WHOLE) r.kind = Loaded::NOTHING;
    return r;
}

// The points of every point file the full pass wrote, in the order of their
// names (a surface writes its points sorted by position, which a changed
// number may change; the fixtures name their points in document order).
Loaded ReadPoints(const std::string& text, int kind)
{
    return ReadFull(text, kind, [](const std::string& path, Loaded* r) {
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".rnd") != 0) return;
        FILE* fp = kfopen(path.c_str(), "rb");
        if (!fp) return;
        std::vector<stRndPoint> dest(66);
        stRndReadCount count;
        int32_t zone = 0;
        ReadRndLines(fp, &count, &zone, 64, dest.data());
        std::fclose(fp);
        dest.resize(static_cast<size_t>(std::max(count.count, 0)));
        std::stable_sort(dest.begin(), dest.end(),
                         [](const stRndPoint& a, const stRndPoint& b) { return std::strncmp(a.name, b.name, sizeof a.name) < 0; });
        for (const stRndPoint& p : dest) r->values.insert(r->values.end(), {p.X, p.Y, p.Z});
    });
}

} // namespace

TEST(LandXmlMutations, PointsAndSurfacePoints)
{
    const std::string points = Doc("\n<CgPoints name=\"c\">\n<CgPoint name=\"a\">100.125 200.250 10.500</CgPoint>\n"
                                   "<CgPoint name=\"b\">101.000 201.000 11.250</CgPoint>\n"
                                   "<CgPoint name=\"d\">102.500 -202.750 12.000</CgPoint>\n</CgPoints>\n");
    const std::string surface =
        Doc("\n<Surfaces><Surface name=\"s\"><Definition surfType=\"TIN\"><Pnts>\n"
            "<P id=\"1\" name=\"a\">100.125 200.250 10.500</P>\n<P id=\"2\" name=\"b\">101.000 201.000 11.250</P>\n"
            "<P id=\"3\" name=\"d\">102.500 -202.750 12.000</P>\n</Pnts><Faces>\n<F>1 2 3</F>\n</Faces></Definition>"
            "</Surface></Surfaces>\n");
    // A point without elevation is kept out of the TIN and told; a list of numbers
    // split at blanks has no empty field (two numbers are northing and easting).
    const std::vector<Family> families = {
        {"CgPoints", points, false, ' ', [](const std::string& t) { return ReadPoints(t, LANDXML_POINTS); }, {0.0},
         nullptr, [](const std::string& change, const std::string&) { return change == "empty"; }},
        {"surface", surface, false, ' ', [](const std::string& t) { return ReadPoints(t, LANDXML_SURFACE); }},
    };
    std::string faults;
    for (const Family& f : families) faults += Sweep(f, ALL_SLIPS);
    EXPECT_EQ(faults, "");
}

// A point with a fourth number (a number split at a blank) is left out and its
// line told, in a point list and in a surface: its first three are not read as
// a point.
TEST(LandXmlMutations, APointWithAFourthNumberIsLeftOutAndTold)
{
    const std::string points = Doc("\n<CgPoints name=\"c\">\n<CgPoint name=\"a\">100.125 200.250 10.500</CgPoint>\n"
                                   "<CgPoint name=\"b\">101 000 201.000 11.250</CgPoint>\n"
                                   "<CgPoint name=\"d\">102.500 -202.750 12.000</CgPoint>\n</CgPoints>\n");
    const std::string surface =
        Doc("\n<Surfaces><Surface name=\"s\"><Definition surfType=\"TIN\"><Pnts>\n"
            "<P id=\"1\">100.125 200.250 10.500</P>\n<P id=\"2\">101 000 201.000 11.250</P>\n"
            "<P id=\"3\">102.500 -202.750 12.000</P>\n<P id=\"4\">103.500 -203.750 13.000</P>\n</Pnts><Faces>\n"
            "<F>1 3 4</F>\n</Faces></Definition></Surface></Surfaces>\n");
    struct Case {
        const char* what;
        std::string text;
        int kind;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"CgPoints", points, LANDXML_POINTS, {100.125, 200.25, 10.5, 102.5, -202.75, 12.0}},
        {"surface", surface, LANDXML_SURFACE, {100.125, 200.25, 10.5, 102.5, -202.75, 12.0, 103.5, -203.75, 13.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded r = ReadPoints(c.text, c.kind);
        EXPECT_EQ(r.kind, Loaded::LINES_LEFT_OUT);
        // The points as triples, in any order (a surface writes its points its own way).
        auto triples = [](const std::vector<double>& v) {
            std::vector<std::vector<double>> t;
            for (size_t i = 0; i + 2 < v.size(); i += 3) t.push_back({v[i], v[i + 1], v[i + 2]});
            std::sort(t.begin(), t.end());
            return t;
        };
        EXPECT_EQ(triples(r.values), triples(c.values));
        TwoPasses t(c.text);
        ASSERT_TRUE(t.Scan() && t.Full(c.kind));
        ASSERT_FALSE(t.reader.notices.empty());
        EXPECT_NE(t.reader.notices[0].find("座標がそろっていないか数値でない点: 1（5 行目）"), std::string::npos)
            << t.reader.notices[0];
    }
}

namespace {

// The numbers of every file the full pass wrote for items of kind (through
// their own writers' text). The station and section files of an alignment
// stand beside its alignment file, which alone is named as made.
Loaded ReadWritten(const std::string& text, int kind)
{
    return ReadFull(text, kind, [](const std::string& path, Loaded* r) {
        std::vector<std::string> files = {path};
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".alg") == 0)
            for (const char* beside : {".rsn", ".odn"}) files.push_back(path.substr(0, path.size() - 4) + beside);
        for (const std::string& file : files) {
            const std::vector<double> numbers = NumbersOf(ReadFileBytes(file));
            r->values.insert(r->values.end(), numbers.begin(), numbers.end());
        }
    });
}

Loaded ReadAlignment(const std::string& text) { return ReadWritten(text, LANDXML_ALIGNMENT); }

// The outline file's words, each read whole as the outline reader reads it (in
// metres the words are the document's own: "-1e-400" is one number, -0); a
// word that is no number is NaN.
Loaded ReadOutline(const std::string& text)
{
    return ReadFull(text, LANDXML_OUTLINE, [](const std::string& path, Loaded* r) {
        const std::string bytes = ReadFileBytes(path);
        size_t b = 0;
        while (b < bytes.size()) {
            const size_t e = std::min(bytes.find_first_of(", \r\n", b), bytes.size());
            if (e > b) {
                double v = std::nan("");
                ReadNumberField(bytes.data() + b, bytes.data() + e, &v);
                r->values.push_back(v);
            }
            b = e + 1;
        }
    });
}

} // namespace

// An alignment with a cross section, as the route data load takes it: refused
// naming a line, told, or written as exactly the alignment the document holds.
TEST(LandXmlMutations, Alignments)
{
    const std::string alignment =
        Doc("\n<Alignments><Alignment name=\"A\"><CoordGeom>\n"
            "<Line><Start>1100.125 2050.250</Start><End>1100.125 2150.500</End></Line>\n"
            "<Line><Start>1100.125 2150.500</Start><End>1200.750 2250.500</End></Line>\n</CoordGeom>\n"
            "<CrossSects><CrossSect sta=\"50.25\" angleSkew=\"0\"><CrossSectSurf>\n"
            "<PntList2D>-10.5 55.5 0 56.25 10.5 56.5</PntList2D>\n</CrossSectSurf></CrossSect></CrossSects>\n"
            "</Alignment></Alignments>\n");
    Family f{"alignment", alignment, false, ' ', ReadAlignment};
    f.computed = true;   // chainages and coordinates are computed from the elements
    EXPECT_EQ(Sweep(f, ALL_SLIPS), "");
}

// A surface's outline and contours, which the import writes as an outline file
// and a drawing: refused naming a line, told, or written as exactly the lines
// the document holds.
TEST(LandXmlMutations, OutlineAndContours)
{
    const std::string source =
        "\n<Surfaces><Surface name=\"s\"><SourceData>\n"
        "<Boundaries><Boundary bndType=\"outer\" name=\"o\"><PntList2D>\n"
        "100.125 200.250 130.500 200.250\n130.500 240.750 100.125 240.750\n100.125 200.250\n"
        "</PntList2D></Boundary></Boundaries>\n"
        "<Contours>\n<Contour elev=\"52.5\"><PntList2D>\n110.125 205.250 113.625 216.250\n"
        "117.125 227.250\n</PntList2D></Contour>\n"
        "<Contour elev=\"54\"><PntList2D>\n120.500 210.750 124.000 221.750\n</PntList2D></Contour>\n"
        "</Contours>\n</SourceData>\n"
        "<Definition surfType=\"TIN\"><Pnts>\n<P id=\"1\">100 200 50</P>\n<P id=\"2\">130 200 51</P>\n"
        "<P id=\"3\">130 240 52</P>\n</Pnts><Faces>\n<F>1 2 3</F>\n</Faces></Definition></Surface></Surfaces>\n";
    // A ring closes where its last point repeats the first word for word: a
    // change there that still reads as a number (a cut number, a fraction,
    // eleven digits, a number too small) opens the ring, which then keeps its
    // last point: the reader is right and the list is longer (not tried).
    const auto closing = [](const std::string& change, const std::string& line) {
        return (change == "cut number" || change == "fraction" || change == "eleven digits" || change == "too small") &&
               line.rfind("100.125 200.250", 0) == 0;
    };
    const std::vector<Family> families = {
        {"LandXML outline", Doc(source), false, ' ', ReadOutline, {}, nullptr, closing},
        {"LandXML contours", Doc(source), false, ' ', [](const std::string& t) { return ReadWritten(t, LANDXML_CONTOURS); }},
    };
    // In feet the outline's words are written again as metres: computed.
    Family feet{"LandXML outline in feet", Doc("\n<Units><Imperial linearUnit=\"foot\"/></Units>" + source), false, ' ',
                ReadOutline, {}, nullptr, closing};
    feet.computed = true;
    std::string faults;
    for (const Family& f : families) faults += Sweep(f, ALL_SLIPS);
    EXPECT_EQ(faults + Sweep(feet, ALL_SLIPS), "");
}

// An alignment with a ground profile: the profile's heights go to the sections
// of the stations they fall on (the ends of the elements).
TEST(LandXmlMutations, AlignmentProfile)
{
    const std::string alignment =
        Doc("\n<Alignments><Alignment name=\"A\"><CoordGeom>\n"
            "<Line><Start>1100.125 2050.250</Start><End>1100.125 2110.250</End></Line>\n"
            "<Line><Start>1100.125 2110.250</Start><End>1100.125 2150.500</End></Line>\n</CoordGeom>\n"
            "<Profile><ProfSurf name=\"ground\"><PntList2D>\n0 55.25 60 56.5\n100.25 57.75\n"
            "</PntList2D></ProfSurf></Profile>\n"
            "<CrossSects><CrossSect sta=\"0\" angleSkew=\"0\"><CrossSectSurf>\n"
            "<PntList2D>-10.5 55.5 10.5 55.125</PntList2D>\n</CrossSectSurf></CrossSect>\n"
            "<CrossSect sta=\"60\" angleSkew=\"0\"><CrossSectSurf>\n"
            "<PntList2D>-10.5 56.25 10.5 56.75</PntList2D>\n</CrossSectSurf></CrossSect>\n"
            "<CrossSect sta=\"100.25\" angleSkew=\"0\"><CrossSectSurf>\n"
            "<PntList2D>-10.5 57.5 10.5 57.625</PntList2D>\n</CrossSectSurf></CrossSect></CrossSects>\n"
            "</Alignment></Alignments>\n");
    // The good document's heights are written (a profile read as nothing would pass the sweep).
    const std::vector<double> good = ReadAlignment(alignment).values;
    for (double height : {55.25, 56.5, 57.75})
        EXPECT_NE(std::find(good.begin(), good.end(), height), good.end()) << height;
    Family f{"alignment profile", alignment, false, ' ', ReadAlignment};
    f.computed = true;   // chainages and coordinates are computed from the elements
    EXPECT_EQ(Sweep(f, ALL_SLIPS), "");
}

// A ground profile holding a word CP932 cannot spell is refused naming its
// line: it is not read as an empty profile, whose stations would take the
// heights of their cross sections instead (told only as a name not read).
TEST(LandXmlMutations, AProfileWordCp932CannotSpellIsRefused)
{
    const std::string alignment =
        Doc("\n<Alignments><Alignment name=\"A\"><CoordGeom>\n"
            "<Line><Start>1100.125 2050.250</Start><End>1100.125 2110.250</End></Line>\n</CoordGeom>\n"
            "<Profile><ProfSurf name=\"ground\"><PntList2D>\n0 \xD9\xA1\xD9\xA2 60 56.5\n"
            "</PntList2D></ProfSurf></Profile>\n"
            "<CrossSects><CrossSect sta=\"0\" angleSkew=\"0\"><CrossSectSurf>\n"
            "<PntList2D>-10.5 55.5 10.5 55.125</PntList2D>\n</CrossSectSurf></CrossSect></CrossSects>\n"
            "</Alignment></Alignments>\n");
    TwoPasses t(alignment);
    ASSERT_TRUE(t.Scan());
    t.Full(LANDXML_ALIGNMENT);
    EXPECT_TRUE(t.reader.createdFiles.empty());
    ASSERT_FALSE(t.reader.notices.empty());
    // The line the list starts on, as for any number of the list that is none.
    EXPECT_NE(t.reader.notices[0].find("線形 \"A\" を読み込みませんでした。\n6 行目: 数値になっていません"),
              std::string::npos)
        << t.reader.notices[0];
}
