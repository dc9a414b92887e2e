// The LandXML reader: scan and full pass over generated documents, the files of
// each kind loaded by the program's own readers, and the element rules on small
// inline documents.
#include "xml/LandXml.h"

#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "tests/alignment/RouteDataSet.h"
#include "tests/xml/LandXmlGen.h"
#include "tests/xml/LandXmlTestReader.h"
#include "tests/support/OutsideTools.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// Puts order, kind and name into one string, so a single comparison checks all three. A space
// follows each item, the last one too, and an empty list gives an empty string.
std::string Kinds(const std::vector<LandXmlImportItem>& items)
{
    std::string s;
    for (const LandXmlImportItem& it : items)
        s += std::to_string(it.kind) + ":" + it.name + " ";
    return s;
}

}  // namespace

// ---- Generated documents ---------------------------------------------------------

TEST(LandXmlFixture, IsWellFormedAndScansIntoItemsOfEveryKind)
{
    TwoPasses t;
    ASSERT_TRUE(WriteLandXmlFixture(t.xml, LandXmlGenOptions{}, nullptr));
    EXPECT_TRUE(OutsideTools({"xmllint"}));
    // A check independent of the program's own reader: xmllint exits with 0 only for a well-formed
    // document. The single quotes keep the path one shell argument.
    EXPECT_EQ(std::system(("xmllint --noout '" + t.xml + "'").c_str()), 0);
    ASSERT_TRUE(t.Scan());
    EXPECT_TRUE(t.reader.isLandXml);
    // In the order their elements end; the element ids point at those ends.
    EXPECT_EQ(Kinds(t.reader.items), "5:基準点.rnd 4:地表面.bn2 2:地表面.dxf 3:地表面 1:本線.alg ");
    // The default grid has 12 by 10 points, so 120 points and 11 by 9 cells of two triangles each,
    // 198 faces. Both maxima outlive the point list, which is already empty here.
    EXPECT_EQ(t.reader.maxSurfacePoints, 120);
    EXPECT_EQ(t.reader.maxSurfaceFaces, 2 * 11 * 9);
    EXPECT_EQ(t.reader.surfacePoints.size(), 0u);   // emptied at the end of the definition
}

TEST(LandXmlFixture, PointsBecomeARandomPointFile)
{
    TwoPasses t;
    ASSERT_TRUE(WriteLandXmlFixture(t.xml, LandXmlGenOptions{}, nullptr));
    ASSERT_TRUE(t.Scan());
    ASSERT_TRUE(t.Full(LANDXML_POINTS));
    ASSERT_EQ(t.reader.createdFiles, std::vector<std::string>{"基準点.rnd"});
    // The literal is in code page 932, as createdFiles holds it, while the path to open has to be
    // UTF-8.
    std::vector<std::string> lines = Lines(t.Out(Cp932ToUtf8("基準点.rnd")));
    // Five heading lines and three points, so the points start at index 5 and K2, the second, is
    // at index 6.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "**************");
    char expect[80];
    // Name in 10 columns, X and Y in 14 with four decimals, Z in 10 with three, and two blanks
    // after X and after Y: 52 characters, well within the buffer. The height is rounded to
    // millimetres first, to match its column.
    std::snprintf(expect, sizeof expect, "%-10s%14.4f  %14.4f  %10.3f", "K2", 1060.0, 2070.0,
                  std::round(LandXmlGenTerrain(1060, 2070) * 1000) / 1000);
    EXPECT_EQ(lines[6], expect);
    // Looked for in the raw bytes, because Lines hands out the lines without their carriage
    // returns.
    EXPECT_NE(t.Out(Cp932ToUtf8("基準点.rnd")).find("\r\n"), std::string::npos);
}

TEST(LandXmlFixture, ContourDrawingIsReadByOutsideReaders)
{
    TwoPasses t;
    ASSERT_TRUE(WriteLandXmlFixture(t.xml, LandXmlGenOptions{}, nullptr));
    ASSERT_TRUE(t.Scan());
    ASSERT_TRUE(t.Full(LANDXML_CONTOURS));
    // The drawing is listed with its folder, unlike the point and alignment files, which are
    // listed by bare name.
    const std::string dxf = t.work + "site.dxf";
    ASSERT_EQ(t.reader.createdFiles, std::vector<std::string>{dxf});
    EXPECT_TRUE(PythonModules({"ezdxf"}));
    // A failed Python assert ends the interpreter with a non-zero status, which is all the test
    // sees. The drawing's first coordinate is Y (east) and its second X (north): vertex 1 of the
    // third contour, at X 1027.5 and Y 2016 with height 54, is expected as 2016, 1027.5, 54. The
    // script uses single quotes inside because the shell takes it in double quotes.
    const std::string ezdxf = std::string(SYSTEM_PYTHON) +
                              " -c \"import ezdxf,sys\n"
                              "from ezdxf import recover\n"
                              "doc, auditor = recover.readfile(sys.argv[1])\n"
                              "pl = doc.modelspace().query('POLYLINE')\n"
                              "assert not auditor.has_errors, auditor.errors\n"
                              "assert len(pl) == 3 and all(p.is_3d_polyline for p in pl)\n"
                              "v = list(pl[2].points())\n"
                              "assert len(v) == 4 and abs(v[1][0] - 2016) < 1e-9 and abs(v[1][1] - 1027.5) < 1e-9 "
                              "and v[1][2] == 54, v\n"
                              "\" '" +
                              dxf + "'";
    EXPECT_EQ(std::system(ezdxf.c_str()), 0);
    EXPECT_TRUE(OutsideTools({"ogrinfo"}));
    // The status of a pipeline is that of its last command, so grep decides: 0 only when the
    // summary reports three features.
    const std::string ogr = "ogrinfo -ro -al -so '" + dxf + "' 2>/dev/null | grep -q 'Feature Count: 3'";
    EXPECT_EQ(std::system(ogr.c_str()), 0);
}

// A plan outline (two numbers a point) holds no height: its lines were written
// with Z 0.0, which the outline reader takes as a height for a point it makes.
// They are written as X, Y only.
TEST(LandXmlFixture, OutlineDropsItsClosingPointAndHasNoHeights)
{
    TwoPasses t;
    ASSERT_TRUE(WriteLandXmlFixture(t.xml, LandXmlGenOptions{}, nullptr));
    ASSERT_TRUE(t.Scan());
    ASSERT_TRUE(t.Full(LANDXML_OUTLINE));
    // The corners of the default grid: 11 steps of 10 from X 1000 give 1110, and 9 steps from Y
    // 2000 give 2090. A fifth line repeating the first corner would fail here.
    EXPECT_EQ(Lines(t.Out("site.bn2")),
              (std::vector<std::string>{"1000.000, 2000.000", "1110.000, 2000.000", "1110.000, 2090.000",
                                        "1000.000, 2090.000"}));
}

// ---- Alignment files through the alignment readers ---------------------------------

class LandXmlAlignmentTest : public RouteDataTest {};

// Compares the three written files as text first, then loads them with the program's own readers,
// so a layout that looks right but cannot be read still fails.
TEST_F(LandXmlAlignmentTest, AlignmentStationsAndSectionsLoad)
{
    TwoPasses t;
    ASSERT_TRUE(WriteLandXmlFixture(t.xml, LandXmlGenOptions{}, nullptr));
    ASSERT_TRUE(t.Scan());
    ASSERT_TRUE(t.Full(LANDXML_ALIGNMENT));
    // Only the alignment file is listed, although the same pass also writes site.rsn and site.odn,
    // checked below.
    EXPECT_EQ(t.reader.createdFiles, std::vector<std::string>{"site.alg"});
    // X stands before Y here, whereas site.rsn puts Y first. The curve is a quarter turn from east
    // to north: with radius 100 the tangents are 100 long, so IP1 lies 100 east of BC and 100
    // south of EC.
    EXPECT_EQ(Lines(t.Out("site.alg")),
              (std::vector<std::string>{
                  "    10.000     0.000     0.000     0.000     0.000   0 0 0",
                  "BP           1100.00000     2050.00000     0.000     0.000     0.000     0.000",
                  "BC           1100.00000     2150.00000     0.000     0.000     0.000     0.000",
                  "IP1          1100.00000     2250.00000   100.000     0.000     0.000     0.000",
                  "EC           1200.00000     2250.00000     0.000     0.000     0.000     0.000",
                  "EP           1300.00000     2250.00000     0.000     0.000     0.000     0.000",
                  "++++++++        0.00000", "--------        0.00000"}));
    // Stations BP, BC, EC, EP (the shared joints merged), heights from the profile.
    ASSERT_EQ(t.reader.lastStations.size(), 4u);
    // Index 1 is BC, and its 56.0 is also the centre height of the section in site.odn; index 3 is
    // EP.
    EXPECT_EQ(t.reader.lastStations[1].z, 56.0);
    EXPECT_EQ(t.reader.lastStations[3].z, 58.0);
    // The one section stands at BC, heading +Y (east): its left is north.
    EXPECT_EQ(Lines(t.Out("site.rsn")),
              (std::vector<std::string>{"      100.00000   11    1       BC", "     2150.00000     1100.00000",
                                        "     2150.00000     1110.00000", "     2150.00000     1090.00000", "E",
                                        "**"}));
    // Offsets left of the centre are negative: -10 with height 55.5 belongs to the point at X 1110
    // in site.rsn, and 10 with 56.5 to the one at X 1090.
    EXPECT_EQ(Lines(t.Out("site.odn")),
              (std::vector<std::string>{"********************", "********************", "********************",
                                        "********************", "********************",
                                        "  1BC               100.000      56.000       0.000  0",
                                        "   -10.000    55.500", "     0.000    56.000", "    10.000    56.500",
                                        "E"}));

    stAlgFile alg;
    ASSERT_TRUE(LoadAlgFile((t.work + "site.alg").c_str(), &alg));
    // BP, BC, IP1, EC and EP each count as a point, so index 2 is IP1, the one row with a radius.
    ASSERT_EQ(alg.ips.size(), 5u);
    EXPECT_EQ(alg.ips[2].radius, 100.0);
    ApplyAlgFile((t.work + "site.alg").c_str(), alg);
    // Both section readers are given the path of the alignment file, not of their own files, and
    // return 0 on success.
    ASSERT_EQ(ReadRsnFile((t.work + "site.alg").c_str()), 0);
    EXPECT_EQ(g_RsnStationCount, 1);
    EXPECT_EQ(ReadOdnFile((t.work + "site.alg").c_str()), 0);
    // A reader that complained in a message box would fail here, even if its result looked good.
    EXPECT_TRUE(ui.MessageBoxes().empty());
}
