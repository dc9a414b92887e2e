// The LandXML reader's element rules, the alignment geometry and the converters'
// formats, each on a small inline document.
#include "tests/xml/LandXmlTestReader.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "alignment/RouteText.h"
#include "alignment/SectionText.h"
#include "app/DocFileFormats.h"
#include "platform/text/Cp932.h"
#include "tests/xml/NumberVariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

std::string Pt(const char* tag, double x, double y, const char* extra = "")
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "<%s%s>%.4f %.4f</%s>", tag, extra, x, y, tag);
    return buf;
}

std::string Line(double x0, double y0, double x1, double y1, const char* attrs = "", const char* startName = "",
                 const char* endName = "")
{
    return std::string("<Line") + attrs + ">" + Pt("Start", x0, y0, startName) + Pt("End", x1, y1, endName)
        + "</Line>";
}

std::string Align(const std::string& geometry, const std::string& rest = "")
{
    return Doc("<Alignments><Alignment name=\"A\"><CoordGeom>" + geometry + "</CoordGeom>" + rest
               + "</Alignment></Alignments>");
}

std::vector<double> Chainages(const TestReader& r)
{
    std::vector<double> v;
    for (const stLandXmlStation& s : r.lastStations)
        v.push_back(std::round(s.chainage * 1e6) / 1e6);
    return v;
}

std::string IpText(const TestReader& r)
{
    std::string s;
    for (const stLandXmlIp& ip : r.lastIps) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "%s(%g,%g R%g %g/%g) ", ip.name.c_str(), ip.x, ip.y, ip.radius,
                      ip.entryLength, ip.exitLength);
        s += buf;
    }
    return s;
}

}  // namespace

TEST(LandXmlGeometry, LinesCurvesAndSpirals)
{
    const std::string quarterCurve = "<Curve rot=\"ccw\" radius=\"200\">" + Pt("Start", 0, 0) + Pt("Center", 200, 0)
        + Pt("End", 200, 200) + "</Curve>";
    struct Case {
        const char* title;
        std::string doc;
        const char* ips;
        std::vector<double> chainages;
    } cases[] = {
        {"a line without length runs its plan distance", Align(Line(100, 200, 103, 204)),
         "(100,200 R0 0/0) (103,204 R0 0/0) ", {0, 5}},
        {"two lines share their joint",
         Align(Line(0, 0, 0, 10, "", " name=\"a\"", " name=\"b\"") + Line(0, 10, 0, 30, "", " name=\"b\"")),
         "a(0,0 R0 0/0) b(0,10 R0 0/0) (0,30 R0 0/0) ", {0, 10, 30}},
        {"a start chainage never goes back",
         Align(Line(0, 0, 0, 150, " staStart=\"0\"") + Line(0, 150, 0, 160) + Line(0, 160, 0, 170, " staStart=\"120\"")),
         "(0,0 R0 0/0) (0,150 R0 0/0) (0,160 R0 0/0) (0,170 R0 0/0) ", {0, 150, 160, 170}},
        {"a curve without length advances by its arc", Align(quarterCurve),
         "(0,0 R0 0/0) (0,200 R200 0/0) (200,200 R0 0/0) ", {0, 100 * std::numbers::pi}},
        {"a curve's rotation is case-sensitive",
         Align("<Curve rot=\"CW\" radius=\"5\">" + Pt("Start", 0, 0) + Pt("Center", 5, 0) + Pt("End", 5, 5)
               + "</Curve>"),
         "", {}},
        {"a half circle without PI has no corner",
         Align("<Curve rot=\"cw\" radius=\"5\">" + Pt("Start", 0, 0) + Pt("Center", 5, 0) + Pt("End", 10, 0)
               + "</Curve>"),
         "", {}},
        {"an infinite radius takes the nearer centre distance",
         Align("<Curve rot=\"cw\" radius=\"INF\" length=\"1\">" + Pt("Start", 0, 0) + Pt("Center", 30, 0)
               + Pt("End", 30, 40) + "</Curve>"),
         "(0,0 R0 0/0) (0,40 R30 0/0) (30,40 R0 0/0) ", {0, 1}},
        {"an infinite radius is the plan distance to the centre, whatever the heights",
         Align("<Curve rot=\"cw\" radius=\"INF\" length=\"1\"><Start>0 0 100</Start>" + Pt("Center", 30, 0)
               + "<End>30 40 100</End></Curve>"),
         "(0,0 R0 0/0) (0,40 R30 0/0) (30,40 R0 0/0) ", {0, 1}},
        {"a spiral from a straight into R 300",
         Align("<Spiral spiType=\"clothoid\" rot=\"cw\" radiusStart=\"INF\" radiusEnd=\"300\" length=\"80\">"
               + Pt("Start", 0, 0) + Pt("PI", 0, 50) + Pt("End", 10, 80) + "</Spiral>"),
         "(0,0 R0 0/0) (0,50 R300 80/0) (10,80 R0 0/0) ", {0, 80}},
        {"a spiral from R 500 to R 300",
         Align("<Spiral spiType=\"clothoid\" rot=\"cw\" radiusStart=\"5E+2\" radiusEnd=\"300\" length=\"40\">"
               + Pt("Start", 0, 0) + Pt("PI", 0, 20) + Pt("End", 5, 40) + "</Spiral>"),
         "(0,0 R0 0/0) (0,20 R200 40/0) (5,40 R0 0/0) ", {0, 40}},
        {"a spiral from R 300 to R 500",
         Align("<Spiral spiType=\"clothoid\" rot=\"cw\" radiusStart=\"300\" radiusEnd=\"500\" length=\"40\">"
               + Pt("Start", 0, 0) + Pt("PI", 0, 20) + Pt("End", 5, 40) + "</Spiral>"),
         "(0,0 R0 0/0) (0,20 R200 0/40) (5,40 R0 0/0) ", {0, 40}},
        {"a spiral of another type is dropped",
         Align("<Spiral spiType=\"cubic\" rot=\"cw\" radiusStart=\"INF\" radiusEnd=\"300\" length=\"80\">"
               + Pt("Start", 0, 0) + Pt("PI", 0, 50) + Pt("End", 10, 80) + "</Spiral>"),
         "", {}},
        {"a spiral without rotation is dropped",
         Align("<Spiral spiType=\"clothoid\" radiusStart=\"INF\" radiusEnd=\"300\" length=\"80\">" + Pt("Start", 0, 0)
               + Pt("PI", 0, 50) + Pt("End", 10, 80) + "</Spiral>"),
         "", {}},
        {"a start naming no CgPoint leaves the line without start",
         Align("<Line>" + Pt("Start", 0, 0, " pntRef=\"nope\"") + Pt("End", 0, 9) + "</Line>"), "", {}},
        {"a start naming a CgPoint of an earlier CgPoints element takes it",
         Doc("<CgPoints><CgPoint name=\"k\">7 8 9</CgPoint></CgPoints><Alignments><Alignment><CoordGeom><Line>"
             + Pt("Start", 0, 0, " pntRef=\"k\"") + Pt("End", 7, 18)
             + "</Line></CoordGeom></Alignment></Alignments>"),
         "(7,8 R0 0/0) (7,18 R0 0/0) ", {0, 10}},
    };
    for (const Case& c : cases) {
        TwoPasses t(c.doc);
        t.Both();
        EXPECT_EQ(IpText(t.reader), c.ips) << c.title;
        std::vector<double> expected;
        for (double v : c.chainages)
            expected.push_back(std::round(v * 1e6) / 1e6);
        EXPECT_EQ(Chainages(t.reader), expected) << c.title;
        EXPECT_TRUE(t.reader.messages.empty()) << c.title;
    }
}

TEST(LandXmlReader, SurfaceElements)
{
    auto surface = [](const char* type, const std::string& pnts, const std::string& faces) {
        return Doc("<Surfaces><Surface name=\"s\"><Definition" + std::string(type) + "><Pnts>" + pnts
                   + "</Pnts><Faces>" + faces + "</Faces></Definition></Surface></Surfaces>");
    };
    const std::string pnts = "<P id=\"1\">0 0 1</P><P id=\"2\">10 0 2</P><P id=\"3\">0 10 3</P><P>5 5 5</P>"
                             "<P id=\"0\">6 6 6</P><P id=\"4\">10 10 4</P>";
    struct Case {
        const char* title;
        std::string doc;
        std::vector<std::array<int32_t, 3>> faces;
    } cases[] = {
        {"a grid face of four words is two triangles", surface(" surfType=\"grid\"", pnts, "<F>1 2 4 3</F>"),
         {{1, 2, 4}, {2, 3, 1}}},
        {"a TIN face takes three words", surface(" surfType=\"TIN\"", pnts, "<F>1 2 4 3</F>"), {{1, 2, 4}}},
        {"an invisible face is dropped", surface(" SurfType=\"TIN\"", pnts, "<F i=\"0\">1 2 3</F><F>2 4 3</F>"),
         {{2, 4, 3}}},
        {"another surface type reads nothing", surface(" surfType=\"other\"", pnts, "<F>1 2 3</F>"), {}},
    };
    for (const Case& c : cases) {
        TwoPasses t(c.doc);
        t.Both(LANDXML_SURFACE);
        std::vector<std::array<int32_t, 3>> got;
        for (const stLandXmlFace& f : t.reader.lastFaces)
            got.push_back({f.a, f.b, f.c});
        EXPECT_EQ(got, c.faces) << c.title;
    }
    // Points without an id, or with id 0, are dropped; a face naming one of
    // them is lost alone.
    TwoPasses t(surface(" surfType=\"TIN\"", pnts, "<F>1 2 3</F><F>2 4 3</F><F>2 4 5</F>"));
    ASSERT_TRUE(t.Both(LANDXML_SURFACE));
    EXPECT_EQ(Lines(t.Out("site.rnd")).size(), 5u + 4u);
    EXPECT_EQ(ReadFileBytes(t.work + "site.tri").size(), 16u + 16u * 5u);
}

// Lines past 65535 (where the parser's own node lines stop) are told exactly.
TEST(LandXmlReader, LeftOutElementsAreToldByTheirLinesInLongDocuments)
{
    std::string pnts;
    for (int i = 1; i <= 70000; ++i)
        pnts += "<P id=\"" + std::to_string(i) + "\">" + std::to_string(i) + " 0 1</P>\n";
    pnts += "<P id=\"x\">1 1 1</P>\n<P id=\"70001\">0 5</P>\n";
    TwoPasses t("<?xml version=\"1.0\"?>\n<LandXML><Surfaces><Surface name=\"s\"><Definition surfType=\"TIN\">"
                "<Pnts>\n"
                + pnts + "</Pnts><Faces><F>1 2 70000</F>\n<F>1 2 70003</F>\n</Faces></Definition></Surface>"
                         "</Surfaces></LandXML>\n");
    ASSERT_TRUE(t.Both(LANDXML_SURFACE));
    ASSERT_EQ(t.reader.notices.size(), 1u);
    const std::string& text = t.reader.notices[0];
    EXPECT_NE(text.find("id が 1 以上の整数でない点: 1（70003 行目）"), std::string::npos) << text;
    EXPECT_NE(text.find("座標がそろっていないか数値でない点: 1（70004 行目）"), std::string::npos) << text;
    EXPECT_NE(text.find("数値でない三角形: 1（70006 行目）"), std::string::npos) << text;
}

TEST(LandXmlReader, ContoursCgPointsAndNames)
{
    TwoPasses t(Doc("<CgPoints><CgPoint name=\"a\">1 2 3</CgPoint></CgPoints><CgPoints><CgPoint>4 5</CgPoint>"
                    "</CgPoints><CgPoints/><CgPoints name=\"../up\"><CgPoint>1 1 1</CgPoint></CgPoints>"
                    "<Surfaces><Surface><SourceData><Contours><Contour elev=\"7\"><PntList2D>1 2 3 4</PntList2D>"
                    "</Contour><Contour><PntList2D>1 2 3 4</PntList2D></Contour></Contours></SourceData>"
                    "</Surface></Surfaces>"));
    ASSERT_TRUE(t.Both());
    // Unnamed elements count up one default name per load; a name that would
    // leave the work folder is refused.
    std::vector<std::string> names;
    for (const LandXmlImportItem& it : t.reader.items)
        names.push_back(std::to_string(it.kind) + ":" + it.name);
    EXPECT_EQ(names, (std::vector<std::string>{"5:NoName_000.rnd", "5:NoName_001.rnd", "2:NoName_002.dxf"}));
    EXPECT_EQ(t.reader.createdFiles,
              (std::vector<std::string>{"NoName_000.rnd", "NoName_001.rnd", t.work + "site.dxf"}));
    EXPECT_FALSE(std::filesystem::exists(t.dir.File("up.rnd")));
    ASSERT_EQ(t.reader.lastLinePoints.size(), 3u);
    EXPECT_EQ(t.reader.lastLinePoints[1].y, 4.0);
    EXPECT_EQ(t.reader.lastLinePoints[1].z, 7.0);
    EXPECT_TRUE(std::isinf(t.reader.lastLinePoints[2].x));
    EXPECT_EQ(Lines(t.Out("NoName_001.rnd"))[5], std::string(18, ' ') + "4.0000          5.0000       0.000  1  0  0");
}

// A CgPoint of northing and easting alone holds no height: the point file
// keeps it with the first flag (out of any TIN) and the notice tells it; a
// surface point naming it is left out with its faces, as the TIN would hold a
// height the document does not.
TEST(LandXmlReader, ACgPointWithoutElevationHoldsNoHeight)
{
    const std::string doc = Doc(
        "\n<CgPoints name=\"c\">\n<CgPoint name=\"a\">0 0 5</CgPoint>\n<CgPoint name=\"b\">10 0</CgPoint>\n"
        "<CgPoint name=\"d\">0 10 7</CgPoint>\n<CgPoint name=\"e\">10 10 8</CgPoint>\n</CgPoints>\n"
        "<Surfaces><Surface name=\"s\"><Definition surfType=\"TIN\"><Pnts>\n<P id=\"1\" pntRef=\"a\"/>\n"
        "<P id=\"2\" pntRef=\"b\"/>\n<P id=\"3\" pntRef=\"d\"/>\n<P id=\"4\" pntRef=\"e\"/>\n</Pnts>"
        "<Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition></Surface></Surfaces>\n");
    auto points = [](const std::string& text) {
        std::vector<stRndPoint> out;
        const std::vector<std::string> lines = Lines(text);
        for (size_t i = 5; i < lines.size(); ++i) {
            stRndPoint p{};
            EXPECT_TRUE(ParseRndLine(lines[i].c_str(), lines[i].size(), &p)) << lines[i];
            out.push_back(p);
        }
        return out;
    };
    {
        TwoPasses t(doc);
        ASSERT_TRUE(t.Both(LANDXML_POINTS));
        const std::vector<stRndPoint> read = points(t.Out("c.rnd"));
        ASSERT_EQ(read.size(), 4u);
        for (const stRndPoint& p : read)
            EXPECT_EQ(p.flag1, std::string(p.name) == "b" ? 1 : 0) << p.name;
        ASSERT_EQ(t.reader.notices.size(), 1u);
        EXPECT_NE(t.reader.notices[0].find(": 1（5 行目）"), std::string::npos) << t.reader.notices[0];
    }
    TwoPasses t(doc);
    ASSERT_TRUE(t.Both(LANDXML_SURFACE));
    const std::vector<stRndPoint> read = points(t.Out("site.rnd"));
    ASSERT_EQ(read.size(), 3u);
    for (const stRndPoint& p : read) EXPECT_FALSE(p.X == 10 && p.Y == 0) << p.Z;
    EXPECT_EQ(ReadFileBytes(t.work + "site.tri").size(), 16u + 16u * 3u);   // the lines of one triangle
    ASSERT_FALSE(t.reader.notices.empty());
    EXPECT_NE(t.reader.notices.back().find("標高のない点を参照する点: 1（11 行目）"), std::string::npos) << t.reader.notices.back();
}

// The contour drawing's coordinates and levels: three decimals, more (up to
// six) for a value three do not hold, and no "-0.000" for a value that reads as zero.
TEST(LandXmlReader, ContourDrawingKeepsTheDecimalsOfItsValues)
{
    TwoPasses t(Doc("<Surfaces><Surface name=\"s\"><SourceData><Contours>"
                    "<Contour elev=\"-0.0004\"><PntList2D>-0.0 20.5 -0.0000001 40.0625</PntList2D></Contour>"
                    "<Contour elev=\"100.0625\"><PntList2D>1.23456789 -2 3 4</PntList2D></Contour>"
                    "<Contour elev=\"-0\"><PntList2D>5 6 7 8</PntList2D></Contour>"
                    "</Contours></SourceData></Surface></Surfaces>"));
    ASSERT_TRUE(t.Both(LANDXML_CONTOURS));
    const std::vector<std::string> lines = Lines(t.Out("site.dxf"));
    std::vector<std::string> vertices;   // "Y X Z" of each vertex
    for (size_t i = 0; i + 8 < lines.size(); ++i)
        if (lines[i] == "VERTEX")
            vertices.push_back(lines[i + 4] + " " + lines[i + 6] + " " + lines[i + 8]);
    EXPECT_EQ(vertices, (std::vector<std::string>{"20.500 0.000 -0.0004", "40.0625 0.000 -0.0004",
                                                  "-2.000 1.234568 100.0625", "4.000 3.000 100.0625",
                                                  "6.000 5.000 0.000", "8.000 7.000 0.000"}));
}

// Point names longer than the point file's 8 bytes are shortened with their
// trailing number kept, a name ends at a control character, and the user is
// told with the document's lines: how many were changed, the first as read and
// as kept, and which now meet another name of the list or of the points held.
TEST(LandXmlReader, PointNamesShortenedOrChangedAreTold)
{
    TwoPasses t(Doc("<CgPoints name=\"c\">\n<CgPoint name=\"P1\">1 2 3</CgPoint>\n"
                    "<CgPoint name=\"STATION-A12\">1 2 3</CgPoint>\n<CgPoint name=\"STATION-B12\">1 2 3</CgPoint>\n"
                    "<CgPoint name=\"BRIDGE-77\">1 2 3</CgPoint>\n<CgPoint name=\"a&#9;b\">1 2 3</CgPoint>\n"
                    "</CgPoints>"));
    t.Scan();
    NoteHeldName("BRIDGE77", &t.reader.heldNames);
    ASSERT_TRUE(t.Full(LANDXML_POINTS));
    const std::vector<std::string> lines = Lines(t.Out("c.rnd"));
    ASSERT_EQ(lines.size(), 10u);
    const char* kept[] = {"P1", "STATIO12", "STATIO12", "BRIDGE77", "a"};
    for (size_t i = 0; i < 5; ++i) {
        stRndPoint p{};
        ASSERT_TRUE(ParseRndLine(lines[5 + i].data(), lines[5 + i].size(), &p));
        EXPECT_STREQ(p.name, kept[i]);
    }
    ASSERT_EQ(t.reader.notices.size(), 1u);
    const std::string& text = t.reader.notices[0];
    for (const char* part : {"点群 \"c\"", "点名 4 個", "4 行目: STATION-A12 -> STATIO12", "そのうち 2 点",
                             "5 行目: STATION-B12 -> STATIO12"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST(LandXmlReader, DocumentsThatGiveNothing)
{
    struct Case {
        const char* title;
        std::string text;
        bool isLandXml;
        size_t messages;
    } cases[] = {
        {"another root", "<?xml version=\"1.0\"?><Other><CgPoints><CgPoint>1 2 3</CgPoint></CgPoints></Other>", false, 0},
        {"outlines only", Doc("<Surfaces><Surface><SourceData><Boundaries><Boundary><PntList2D>1 2</PntList2D>"
                              "</Boundary></Boundaries></SourceData></Surface></Surfaces>"),
         true, 0},
        {"a truncated document", Doc("<CgPoints><CgPoint>1 2 3</CgPoint></CgPoints>").substr(0, 90), true, 1},
    };
    for (const Case& c : cases) {
        TwoPasses t(c.text);
        t.Scan();
        // Outlines are registered but never offered for import.
        for (const LandXmlImportItem& it : t.reader.items)
            EXPECT_EQ(it.kind, LANDXML_OUTLINE) << c.title;
        EXPECT_EQ(t.reader.isLandXml, c.isLandXml) << c.title;
        EXPECT_EQ(t.reader.messages.size(), c.messages) << c.title;
        // A full pass over a broken document fails as a whole.
        EXPECT_EQ(t.Full(0), c.messages == 0) << c.title;
    }
}

TEST(LandXmlConverters, AlignmentAndSectionFormats)
{
    // 600 IPs: the first 499 written, the cut reported.
    std::string lines;
    for (int i = 0; i < 599; ++i)
        lines += Line(0, i, 0, i + 1);
    TwoPasses many(Align(lines));
    ASSERT_TRUE(many.Both(LANDXML_ALIGNMENT));
    EXPECT_EQ(Lines(many.Out("site.alg")).size(), 1u + 499u + 2u);
    ASSERT_EQ(many.reader.notices.size(), 1u);

    // Unnamed IPs count 0, 1 among named ones; names are cut on a character.
    // (A joint takes the name of the later element's start.)
    TwoPasses named(Cp932ToUtf8(Align(Line(0, 0, 0, 10, "", "", " name=\"点点点\"")
                                      + Line(0, 10, 0, 20, "", " name=\"点点点\"", " name=\"bb\"")
                                      + Line(0, 20, 0, 30, "", " name=\"bb\""))));
    ASSERT_TRUE(named.Both(LANDXML_ALIGNMENT));
    std::vector<std::string> alg = Lines(named.Out("site.alg"));
    ASSERT_EQ(alg.size(), 7u);
    EXPECT_EQ(alg[1].substr(0, 8), "0       ");
    EXPECT_EQ(alg[2].substr(0, 8), "点点    ");
    EXPECT_EQ(alg[3].substr(0, 8), "bb      ");
    EXPECT_EQ(alg[4].substr(0, 8), "1       ");

    // A CoordGeom of no usable element registers nothing.
    TwoPasses empty(Align("<Line>" + Pt("Start", 0, 0) + "</Line>"));
    EXPECT_FALSE(empty.Scan());

    // A single station with a section keeps it, facing the alignment's way.
    TwoPasses one(Align(Line(0, 0, 0, 10, " length=\"0.0005\""),
                        "<CrossSects><CrossSect sta=\"0\" angleSkew=\"0\"><CrossSectSurf><PntList2D>0 5 -2 4"
                        "</PntList2D></CrossSectSurf></CrossSect></CrossSects>"));
    ASSERT_TRUE(one.Both(LANDXML_ALIGNMENT));
    std::vector<std::string> rsn = Lines(one.Out("site.rsn"));
    ASSERT_EQ(rsn.size(), 6u);
    EXPECT_EQ(rsn[0], "        0.00000   40    0       ");
    EXPECT_EQ(rsn[2], "        0.00000        2.00000");
    EXPECT_EQ(Lines(one.Out("site.odn")),
              (std::vector<std::string>{"********************", "********************", "********************",
                                        "********************", "********************",
                                        "  0                   0.000       5.000       0.000  0",
                                        "    -2.000     4.000", "     0.000     5.000", "E"}));
}

// The centre height of each section written is one the document holds: a
// height of the station (its point or the ground profile through it), else the
// section's own line where it crosses the centre. A section all on one side
// has none: its nearest point's height is copied with the centre flag 1 (the
// section file's mark of a copied centre), and the notice says so. Without
// elevations the geometry's points read 0, which was written as ground.
TEST(LandXmlConverters, ASectionsCentreHeightIsOneTheDocumentHolds)
{
    auto doc = [](const char* middle, const char* profile, const char* section) {
        return Align("<Line><Start>0 0</Start><End>" + std::string(middle) + "</End></Line><Line><Start>" + middle
                         + "</Start><End>0 20</End></Line>",
                     std::string(profile) + "<CrossSects><CrossSect sta=\"10\" angleSkew=\"0\"><CrossSectSurf>"
                         + "<PntList2D>" + section + "</PntList2D></CrossSectSurf></CrossSect></CrossSects>");
    };
    const auto prof = [](const char* list) {
        return "<Profile><ProfSurf><PntList2D>" + std::string(list) + "</PntList2D></ProfSurf></Profile>";
    };
    struct Case {
        const char* title;
        std::string doc;
        double height;
        int32_t flag;
        bool told;
    };
    const Case cases[] = {
        {"a section point on the centre line", doc("0 10", "", "-2 4 0 5 2 6"), 5.0, 0, false},
        {"a section across the centre line", doc("0 10", "", "-2 4 2 6"), 5.0, 0, false},
        {"a ground profile through the station", doc("0 10", prof("0 10 20 12").c_str(), "-2 4 2 6"),
         11.0, 0, false},
        {"a profile point at the station", doc("0 10", prof("0 10 10 30 20 12").c_str(), "-2 4 2 6"),
         30.0, 0, false},
        {"a station point with an elevation", doc("0 10 50", "", "-2 4 2 6"), 50.0, 0, false},
        {"a section on one side", doc("0 10", "", "3 7 2 6"), 6.0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TwoPasses t(c.doc);
        ASSERT_TRUE(t.Both(LANDXML_ALIGNMENT));
        std::vector<stOdnSectionIn> sections;
        stFileCheck why;
        ASSERT_TRUE(ParseOdnText(t.Out("site.odn"), &sections, &why));
        ASSERT_EQ(sections.size(), 1u);
        EXPECT_EQ(sections[0].chainage, 10.0);
        EXPECT_EQ(sections[0].groundHeight, c.height);
        EXPECT_EQ(sections[0].centreFlag, c.flag);
        EXPECT_EQ(t.reader.notices.size(), c.told ? 1u : 0u);
        if (c.told && !t.reader.notices.empty())
            EXPECT_NE(t.reader.notices[0].find("1 "), std::string::npos) << t.reader.notices[0];
    }
}

// The cross-section file of a long road reads back through the section reader
// with every chainage and height: the station number has three columns, so from
// station 1000 on it is written 0 (as the program's own section writer does)
// instead of pushing the name and numbers a column to the right, where the
// reader took 2000.00 for a chainage of 2000.005 and refused the heights.
TEST(LandXmlConverters, ALongRoadsSectionsReadBackWhole)
{
    TestTempDir dir;
    TestReader reader;
    constexpr int STATIONS = 1003;
    for (int k = 0; k < STATIONS; ++k) {
        stLandXmlStation s;
        s.name = "No." + std::to_string(k);
        s.chainage = 2.0 * k + 0.005;
        s.z = 50.0 + k * 0.001;
        s.hasZ = true;
        s.section = {{-5.0, 49.5}, {5.0, 50.5}};
        reader.stationRecords.push_back(s);
    }
    const std::string path = dir.File("long.odn");
    ASSERT_TRUE(reader.WriteCrossSectionFile(path));
    std::vector<stOdnSectionIn> sections;
    stFileCheck why;
    ASSERT_TRUE(ParseOdnText(ReadFileBytes(path), &sections, &why)) << why.record << " " << why.detail;
    ASSERT_EQ(sections.size(), static_cast<size_t>(STATIONS));
    for (int k : {0, 999, 1000, STATIONS - 1}) {
        SCOPED_TRACE(k);
        const stOdnSectionIn& s = sections[static_cast<size_t>(k)];
        EXPECT_EQ(s.name, "No." + std::to_string(k));
        EXPECT_NEAR(s.chainage, 2.0 * k + 0.005, 1e-9);
        EXPECT_NEAR(s.groundHeight, 50.0 + k * 0.001, 1e-9);
        ASSERT_EQ(s.left.size(), 1u);
        ASSERT_EQ(s.right.size(), 1u);
    }
}

// The station file of a long road reads back through the station reader with
// every number and name: the station number has five columns, so from station
// 100,000 on it is written 0 (as the cross-section file does) instead of pushing
// the name a column to the right, where the reader took 10000 for 100000.
TEST(LandXmlConverters, ALongRoadsStationsReadBackWhole)
{
    TestTempDir dir;
    TestReader reader;
    constexpr int STATIONS = 100002;
    reader.stationRecords.reserve(STATIONS);
    for (int k = 0; k < STATIONS; ++k) {
        stLandXmlStation s;
        s.name = "No." + std::to_string(k);
        s.chainage = 2.0 * k + 0.005;
        s.x = 100.0 + k;
        s.y = 200.0;
        s.section = {{-5.0, 49.5}, {5.0, 50.5}};
        reader.stationRecords.push_back(s);
    }
    const std::string path = dir.File("long.rsn");
    ASSERT_TRUE(reader.WriteStationFile(path));
    std::vector<stRsnStation> stations;
    stFileCheck why;
    ASSERT_TRUE(ParseRsnText(ReadFileBytes(path), &stations, &why)) << why.record << " " << why.detail;
    ASSERT_EQ(stations.size(), static_cast<size_t>(STATIONS));
    for (int k : {0, 99999, 100000, STATIONS - 1}) {
        SCOPED_TRACE(k);
        const stRsnStation& s = stations[static_cast<size_t>(k)];
        EXPECT_STREQ(s.name, ("No." + std::to_string(k)).c_str());
        EXPECT_EQ(s.number, k > 99999 ? 0 : k);
        EXPECT_NEAR(s.chainage, 2.0 * k + 0.005, 1e-9);
        EXPECT_NEAR(s.x, 100.0 + k, 1e-9);
    }
}

// The station and cross-section files of a very long road were written past
// the size their readers take (the file opened with the alignment was then
// refused); they are now left out before anything is written, with a notice
// naming the alignment, the size and the readers' limit, and no file of that
// name is made.
TEST(LandXmlConverters, RouteFilesPastTheirReadersLimitAreNotWritten)
{
    TestTempDir dir;
    struct Case {
        const char* name;
        int stations, pointsASide;   // a station file of about 148 bytes a station, a section point of 22
        int64_t limit;
        bool (landxml::*write)(const std::string&);
    } cases[] = {
        {"stations.rsn", 460000, 1, RSN_FILE_MAX_BYTES, &landxml::WriteStationFile},
        {"sections.odn", 62, 50000, ODN_FILE_MAX_BYTES, &landxml::WriteCrossSectionFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReader reader;
        reader.fileName = "road.xml";
        reader.alignmentAttributes = {{"name", "Long"}};
        reader.stationRecords.resize(static_cast<size_t>(c.stations));
        for (int k = 0; k < c.stations; ++k) {
            stLandXmlStation& s = reader.stationRecords[static_cast<size_t>(k)];
            s.name = "No." + std::to_string(1000000000 + k);   // 15 bytes
            s.chainage = 20.0 * k;
            s.x = 100.0 + 20.0 * k;
            s.section.reserve(2 * static_cast<size_t>(c.pointsASide));
            for (int j = 1; j <= c.pointsASide; ++j) s.section.push_back({-0.001 * j, 50.0});
            for (int j = 1; j <= c.pointsASide; ++j) s.section.push_back({0.001 * j, 50.0});
        }
        const std::string path = dir.File(c.name);
        EXPECT_FALSE((reader.*c.write)(path));
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_EQ(reader.notices.size(), 1u);
        const std::string& notice = reader.notices[0];
        EXPECT_NE(notice.find("road.xml\n線形 \"Long\" の"), std::string::npos) << notice;
        EXPECT_NE(notice.find("（" + std::to_string(c.limit) + " バイト）"), std::string::npos) << notice;
    }
}

// A name ends at its first control character, as the point file's own writer
// cuts it: a line break or a tab from the document (a character reference)
// split the point's line or moved its numbers, so the point file read the
// line as no point.
TEST(LandXmlConverters, PointNameField)
{
    Rndout r;
    struct Case {
        const char* name;
        const char* field;
    } cases[] = {
        {"abcdefgh", "abcdefgh  "},    {"abcdefghij", "abcdefgh  "}, {"abc点", "abc点     "},
        {"abcdef点", "abcdef点  "},    {"abcdefg点", "abcdefg   "},  {"", "          "},
        {"a\nb", "a         "},       {"a\r\nb", "a         "},   {"\tab", "          "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = r.FormatPoint(c.name, 1, 2, 3);
        EXPECT_EQ(line.substr(0, 10), c.field);
        ASSERT_EQ(line.size(), 52u);
        stRndPoint p{};
        ASSERT_TRUE(ParseRndLine(line.data(), line.size(), &p));
        EXPECT_EQ(std::string(p.name), std::string(c.field).substr(0, std::string(c.field).find_last_not_of(' ') + 1));
        EXPECT_EQ(p.X, 1);
        EXPECT_EQ(p.Y, 2);
        EXPECT_EQ(p.Z, 3);
    }
}

// Each bad number of BadFields in each number of a CgPoint, a contour, an
// outline and an alignment (its start, a Line's length and points, its
// profile): the item is not written and a notice names the line and the
// reason (a CgPoint is left out of its list and counted); the other items are
// written. Where an attribute may be left out (a contour's elevation, a start
// or a length) an empty one reads as it stands.
TEST(LandXmlReader, BadNumbersLeaveTheirItemOutWithTheLine)
{
    const std::vector<std::string> lines = {
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>",
        "<LandXML version=\"1.2\">",
        "<CgPoints name=\"P\">",
        "<CgPoint name=\"a\">1.5 2.5 3.5</CgPoint>",
        "</CgPoints>",
        "<Surfaces><Surface name=\"S\"><SourceData>",
        "<Contours><Contour elev=\"7.5\"><PntList2D>10.5 20.5 30.5 40.5</PntList2D></Contour></Contours>",
        "<Boundaries><Boundary><PntList2D>1.25 2.25 3.25 4.25 5.25 6.25</PntList2D></Boundary></Boundaries>",
        "</SourceData></Surface></Surfaces>",
        "<Alignments><Alignment name=\"A\" staStart=\"5.5\"><CoordGeom>",
        "<Line length=\"10.5\"><Start>100.5 200.5</Start><End>110.5 200.5</End></Line>",
        "</CoordGeom>",
        "<Profile><ProfSurf><PntList2D>5.5 50.5 15.5 51.5</PntList2D></ProfSurf></Profile>",
        "</Alignment></Alignments>",
        "</LandXML>",
    };
    const std::vector<stNumberPlace> places = {
        {4, "1.5"},  {4, "3.5"},  {7, "7.5"},   {7, "10.5"},  {7, "40.5"}, {8, "1.25"}, {8, "6.25"},
        {10, "5.5"}, {11, "10.5"}, {11, "100.5"}, {11, "110.5"}, {13, "50.5"}, {13, "51.5"},
    };
    {
        TwoPasses whole(JoinLines(lines));
        ASSERT_TRUE(whole.Both());
        EXPECT_TRUE(whole.reader.notices.empty());
        ASSERT_EQ(whole.reader.createdFiles.size(), 4u);   // points, contours, outline, alignment
    }
    for (const stNumberVariant& v : NumberVariants(lines, places)) {
        if (!v.bad) continue;   // a line of markup cut short is no document: the XML layer refuses it
        SCOPED_TRACE(v.name);
        TwoPasses t(v.file);
        ASSERT_TRUE(t.Both());
        const bool empty = !*v.bad;
        if (empty && ((v.place.line == 7 && v.place.text == "7.5") || v.place.line == 10 ||
                      (v.place.line == 11 && v.place.text == "10.5"))) {
            // An empty start or length is left out; a contour without elevation
            // is no contour: nothing to write, nothing to tell.
            EXPECT_TRUE(t.reader.notices.empty());
            EXPECT_EQ(t.reader.createdFiles.size(), v.place.line == 7 ? 3u : 4u);
            continue;
        }
        ASSERT_EQ(t.reader.notices.size(), 1u);
        const std::string& notice = t.reader.notices[0];
        if (v.place.line == 4) {
            // A list of words has no empty field: two numbers are a point without elevation,
            // kept out of the TIN.
            const char* told = empty ? "標高がなく TIN に使わない点: 1（4 行目）" : "座標がそろっていないか数値でない点: 1（4 行目）";
            EXPECT_NE(notice.find(told), std::string::npos) << notice;
            continue;
        }
        const char* what = v.place.line == 7 ? "等高線 \"S.dxf\"" : v.place.line == 8 ? "外周 \"S.bn2\"" : "線形 \"A\"";
        EXPECT_EQ(notice, t.xml + "\n" + what + " を読み込みませんでした。\n" + std::to_string(v.place.line) + " 行目: " +
                              Utf8ToCp932(NumberVariantReason(v)) + "\n");
        EXPECT_EQ(t.reader.createdFiles.size(), 3u);
    }
}

namespace {

// Every kind of length and angle the reader takes (a point list, a surface, a
// contour, a line with a start chainage and a cross section), in the units the
// Units element given declares.
std::string InUnits(const std::string& units, const std::string& skew, bool unitsLast = false)
{
    const std::string data =
        "<CgPoints name=\"c\"><CgPoint name=\"a\">1000 2000 30</CgPoint></CgPoints>"
        "<Surfaces><Surface name=\"s\"><Definition surfType=\"TIN\"><Pnts><P id=\"1\" name=\"p1\">0 0 10</P>"
        "<P id=\"2\">0 100 10</P><P id=\"3\">100 0 10</P></Pnts><Faces><F>1 2 3</F></Faces></Definition>"
        "<SourceData><Contours><Contour elev=\"100\"><PntList2D>10 20 30 40</PntList2D></Contour></Contours>"
        "</SourceData></Surface></Surfaces>"
        "<Alignments><Alignment name=\"A\"><CoordGeom><Line staStart=\"100\"><Start>0 0</Start><End>0 1000</End>"
        "</Line></CoordGeom><CrossSects><CrossSect sta=\"100\" angleSkew=\""
        + skew
        + "\"><CrossSectSurf><PntList2D>-5 20 5 30</PntList2D></CrossSectSurf></CrossSect></CrossSects>"
          "</Alignment></Alignments>";
    return Doc(unitsLast ? data + units : units + data);
}

std::string CreatedText(TwoPasses& t)
{
    std::string all;
    for (const std::string& f : t.reader.createdFiles)
        all += ReadFileBytes(f.find('/') == std::string::npos ? t.work + f : f);
    return all;
}

}  // namespace

// A document in feet, survey feet, millimetres and so on is read in metres,
// its angles in degrees; one in metres, or without units, reads as it stands.
TEST(LandXmlReader, UnitsOfTheDocumentReadAsMetresAndDegrees)
{
    struct Case {
        const char* title;
        std::string units;
        const char* skew;
        double metres;    // per unit of the document
        double degrees;   // the skew read
        bool unitsLast = false;
        double heights = 0;   // metres per unit of the heights; 0: as the lengths
    } cases[] = {
        {"no units", "", "45", 1.0, 45},
        {"metres and degrees",
         "<Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" angularUnit=\"decimal degrees\"/></Units>", "45",
         1.0, 45},
        {"metres declared after the data", "<Units><Metric linearUnit=\"meter\"/></Units>", "45", 1.0, 45, true},
        {"US survey feet, degrees minutes seconds",
         "<Units><Imperial linearUnit=\"USSurveyFoot\" angularUnit=\"decimal dd.mm.ss\"/></Units>", "12.3045",
         1200.0 / 3937.0, 12.5125},
        {"feet and grads", "<Units><Imperial linearUnit=\"foot\" angularUnit=\"grads\"/></Units>", "50", 0.3048, 45},
        {"millimetres and radians", "<Units><Metric linearUnit=\"millimeter\" angularUnit=\"radians\"/></Units>", "0.5",
         0.001, 90 / std::numbers::pi},
        {"centimetres", "<Units><Metric linearUnit=\"centimeter\"/></Units>", "45", 0.01, 45},
        {"kilometres", "<Units><Metric linearUnit=\"kilometer\"/></Units>", "45", 1000, 45},
        {"US survey feet in plan, heights in metres",
         "<Units><Imperial linearUnit=\"USSurveyFoot\" elevationUnit=\"meter\"/></Units>", "45", 1200.0 / 3937.0, 45,
         false, 1.0},
        {"heights in the plan's feet", "<Units><Imperial linearUnit=\"USSurveyFoot\" elevationUnit=\"feet\"/></Units>",
         "45", 1200.0 / 3937.0, 45, false, 1200.0 / 3937.0},
        {"millimetres in plan, heights in metres",
         "<Units><Metric linearUnit=\"millimeter\" elevationUnit=\"meter\"/></Units>", "45", 0.001, 45, false, 1.0},
    };
    for (const Case& c : cases) {
        TwoPasses t(InUnits(c.units, c.skew, c.unitsLast));
        ASSERT_TRUE(t.Both()) << c.title;
        EXPECT_TRUE(t.reader.messages.empty()) << c.title;
        const double s = c.metres, h = c.heights > 0 ? c.heights : c.metres;
        const std::string out = CreatedText(t);
        Rndout rnd;
        EXPECT_NE(out.find(rnd.FormatPoint("a", 1000 * s, 2000 * s, 30 * h)), std::string::npos) << c.title;
        EXPECT_NE(out.find(rnd.FormatPoint("p1", 0, 0, 10 * h)), std::string::npos) << c.title;
        ASSERT_EQ(t.reader.lastLinePoints.size(), 3u) << c.title;
        EXPECT_DOUBLE_EQ(t.reader.lastLinePoints[1].x, 30 * s) << c.title;
        EXPECT_DOUBLE_EQ(t.reader.lastLinePoints[1].z, 100 * h) << c.title;
        ASSERT_EQ(t.reader.lastStations.size(), 2u) << c.title;
        EXPECT_DOUBLE_EQ(t.reader.lastStations[0].chainage, 100 * s) << c.title;
        EXPECT_NEAR(t.reader.lastStations[1].chainage, 1100 * s, 1e-9 * s) << c.title;
        EXPECT_NEAR(t.reader.lastStations[0].skew, c.degrees, 1e-9) << c.title;
        ASSERT_EQ(t.reader.lastStations[0].section.size(), 2u) << c.title;
        EXPECT_DOUBLE_EQ(t.reader.lastStations[0].section[0].offset, -5 * s) << c.title;
        EXPECT_DOUBLE_EQ(t.reader.lastStations[0].section[1].elevation, 30 * h) << c.title;
    }
}

// A unit the reader cannot turn into metres or degrees refuses the document by
// the unit's name, in the scan as in the full pass: no number of it is taken
// for metres. (Units declared after the data: what came before was read as
// metres already.)
TEST(LandXmlReader, UnitsItCannotConvertRefuseTheDocument)
{
    struct Case {
        const char* title;
        std::string text;
        const char* named;
    } cases[] = {
        {"an unknown length", InUnits("<Units><Imperial linearUnit=\"furlong\"/></Units>", "45"), "\"furlong\""},
        {"imperial without its length", InUnits("<Units><Imperial/></Units>", "45"), "\"Imperial\""},
        {"an unknown angle", InUnits("<Units><Metric linearUnit=\"meter\" angularUnit=\"mils\"/></Units>", "45"),
         "\"mils\""},
        {"feet declared after the data", InUnits("<Units><Imperial linearUnit=\"foot\"/></Units>", "45", true),
         "(foot)"},
        {"an unknown height unit",
         InUnits("<Units><Imperial linearUnit=\"foot\" elevationUnit=\"miles\"/></Units>", "45"), "\"miles\""},
        {"heights in feet beside metres, which foot not told",
         InUnits("<Units><Metric linearUnit=\"meter\" elevationUnit=\"feet\"/></Units>", "45"), "\"feet\""},
    };
    for (const Case& c : cases) {
        TwoPasses t(c.text);
        t.Scan();
        ASSERT_EQ(t.reader.messages.size(), 1u) << c.title;
        EXPECT_NE(t.reader.messages[0].find(t.xml), std::string::npos) << c.title;
        EXPECT_NE(t.reader.messages[0].find(c.named), std::string::npos) << t.reader.messages[0];
        EXPECT_FALSE(t.Full(0)) << c.title;
        EXPECT_EQ(t.reader.messages.size(), 2u) << c.title;
    }
}

// A skew in d.mmss with 60 minutes or seconds is no angle: the alignment is
// refused at its line, not read as the next degree or minute.
TEST(LandXmlReader, AnAngleOfSixtyMinutesInDmsIsRefused)
{
    const std::string units = "<Units><Metric linearUnit=\"meter\" angularUnit=\"decimal dd.mm.ss\"/></Units>";
    for (const char* skew : {"12.6000", "12.5960"}) {
        TwoPasses t(InUnits(units, skew));
        ASSERT_TRUE(t.Both()) << skew;
        ASSERT_EQ(t.reader.notices.size(), 1u) << skew;
        EXPECT_NE(t.reader.notices[0].find("線形 \"A\" を読み込みませんでした。"), std::string::npos) << t.reader.notices[0];
    }
    TwoPasses sound(InUnits(units, "12.5959"));
    ASSERT_TRUE(sound.Both());
    EXPECT_TRUE(sound.reader.notices.empty());
}

// A spiral the reader cannot turn into IPs, between elements it can, would
// leave the alignment bent where the document does not bend it: the alignment
// is refused, naming the spiral's line and why. The same road with a clothoid
// is read.
TEST(LandXmlReader, AnAlignmentWithASpiralItCannotTakeIsRefused)
{
    const auto road = [](const char* spiral) {
        return Align(Line(0, 0, 0, 100) + spiral + Pt("Start", 0, 100) + Pt("PI", 0, 150) + Pt("End", 10, 180)
                     + "</Spiral>" + Line(10, 180, 60, 280));
    };
    const struct {
        const char* name;
        const char* spiral;
        const char* says;   // nullptr: read
    } cases[] = {
        {"clothoid", "<Spiral spiType=\"clothoid\" rot=\"cw\" radiusStart=\"INF\" radiusEnd=\"300\" length=\"80\">",
         nullptr},
        {"cubic parabola",
         "<Spiral spiType=\"cubicParabola\" rot=\"cw\" radiusStart=\"INF\" radiusEnd=\"300\" length=\"80\">",
         "緩和曲線を読み込めません"},
        {"without rotation", "<Spiral spiType=\"clothoid\" radiusStart=\"INF\" radiusEnd=\"300\" length=\"80\">",
         "緩和曲線を読み込めません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPasses t(road(c.spiral));
        ASSERT_TRUE(t.Both());
        if (!c.says) {
            EXPECT_TRUE(t.reader.notices.empty());
            EXPECT_FALSE(t.Out("site.alg").empty());
            continue;
        }
        ASSERT_EQ(t.reader.notices.size(), 1u);
        const std::string& notice = t.reader.notices[0];
        EXPECT_NE(notice.find("線形 \"A\" を読み込みませんでした。\n2 行目: " + std::string(c.says)), std::string::npos)
            << notice;
        EXPECT_TRUE(t.Out("site.alg").empty());
    }
}

// A name CP932 cannot spell is passed over (the point takes no name of it):
// the load says how many and where the first is, and a document without one
// says nothing of it.
TEST(LandXmlReader, NamesCp932CannotSpellAreTold)
{
    const std::string doc = Doc("<CgPoints name=\"c\">\n<CgPoint name=\"a\">1 2 3</CgPoint>\n"
                                "<CgPoint name=\"b\xF0\x9F\x98\x80\">4 5 6</CgPoint>\n"
                                "<CgPoint name=\"\xE2\x82\xAC\">7 8 9</CgPoint>\n</CgPoints>");
    TwoPasses t(doc);
    ASSERT_TRUE(t.Both());
    std::string told;
    for (const std::string& n : t.reader.notices)
        if (n.find("CP932") != std::string::npos) told = n;
    // The declaration is line 1: the first name that cannot be spelled is on line 4.
    EXPECT_EQ(told, t.xml + "\nCP932 で表せない文字を含む名前や文字列 2 か所を読み込みませんでした（最初は 4 行目）。\n");

    TwoPasses plain(Doc("<CgPoints name=\"c\"><CgPoint name=\"a\">1 2 3</CgPoint></CgPoints>"));
    ASSERT_TRUE(plain.Both());
    EXPECT_TRUE(plain.reader.notices.empty());
}

// The alignment, station and cross-section files hold names of 5, 14 (as the
// station reader keeps them) and 12 bytes: a longer name is cut on a character,
// and one
// notice tells how many names each file cut, the first of them, and those that
// now meet another name of the same file.
TEST(LandXmlConverters, RouteNamesCutToTheirColumnsAreTold)
{
    const std::string sections = "<CrossSects><CrossSect sta=\"0\" angleSkew=\"0\"><CrossSectSurf><PntList2D>-2 4 2 4</PntList2D>"
                                 "</CrossSectSurf></CrossSect><CrossSect sta=\"10\" angleSkew=\"0\"><CrossSectSurf><PntList2D>-2 4 2 4"
                                 "</PntList2D></CrossSectSurf></CrossSect></CrossSects>";
    TwoPasses cut(Align(Line(0, 0, 0, 10, "", " name=\"BRIDGE-START-POINT\"", " name=\"BRIDGE-START-PIER\"")
                            + Line(0, 10, 0, 20, "", " name=\"BRIDGE-START-PIER\"", " name=\"E\""),
                        sections));
    ASSERT_TRUE(cut.Both(LANDXML_ALIGNMENT));
    std::vector<std::string> alg = Lines(cut.Out("site.alg"));
    ASSERT_GE(alg.size(), 4u);
    EXPECT_EQ(alg[1].substr(0, 8), "BRIDG   ");
    EXPECT_EQ(alg[2].substr(0, 8), "BRIDG   ");
    ASSERT_EQ(cut.reader.notices.size(), 1u);
    const std::string& text = cut.reader.notices[0];
    for (const char* part : {"線形 \"A\"", "線形ファイル", "2 個", "1 番目: BRIDGE-START-POINT -> BRIDG）", "5 バイト",
                             "測点ファイル", "14 バイト", "BRIDGE-START-POINT -> BRIDGE-START-P）", "横断ファイル",
                             "12 バイト", "BRIDGE-START-POINT -> BRIDGE-START）", "2 番目: BRIDGE-START-PIER -> BRIDG）",
                             "BRIDGE-START-PIER -> BRIDGE-START）"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    // Names that fit are written as they are, without a word.
    TwoPasses fit(Align(Line(0, 0, 0, 10, "", " name=\"BP\"", " name=\"IP1\"") + Line(0, 10, 0, 20, "", "", " name=\"EP\""),
                        sections));
    ASSERT_TRUE(fit.Both(LANDXML_ALIGNMENT));
    EXPECT_TRUE(fit.reader.notices.empty()) << fit.reader.notices[0];
}
