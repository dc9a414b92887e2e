// The files the LandXML conversion writes (alignment, stations, cross
// sections, points) given awkward values (coordinates beyond the plane
// extents, offsets and heights wider than their columns, values a hair below
// zero) and read back with the program's own readers: every number comes back
// as the document holds it to the file's decimals, or the conversion leaves
// the part out and says so. No text holds a negative zero, "nan" or "inf".

#include "alignment/RouteText.h"
#include "alignment/SectionText.h"
#include "app/DocFileFormats.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "tests/support/WriterSweep.h"
#include "tests/xml/LandXmlTestReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace writer_sweep;

struct Site {
    const char* what;
    double bpX, bpY;        // BP; the line runs 100 east
    double offset, height;  // the right point of the one cross section
};

std::string AlignmentDoc(const Site& s)
{
    const auto xy = [](double x, double y) { return std::to_string(x) + " " + std::to_string(y); };
    return Doc(" <Alignments>\n  <Alignment name=\"a\" staStart=\"0\" length=\"100\">\n   <CoordGeom>\n"
               "    <Line staStart=\"0\" length=\"100\">\n     <Start name=\"BP\">" +
               xy(s.bpX, s.bpY) + "</Start>\n     <End name=\"EP\">" + xy(s.bpX, s.bpY + 100) +
               "</End>\n    </Line>\n   </CoordGeom>\n"
               "   <Profile><ProfSurf name=\"ground\"><PntList2D>0 " + std::to_string(s.height) + " 100 " +
               std::to_string(s.height) + "</PntList2D></ProfSurf></Profile>\n"
               "   <CrossSects><CrossSect sta=\"0\" angleSkew=\"0\"><CrossSectSurf name=\"ground\"><PntList2D>" +
               std::to_string(s.offset) + " " + std::to_string(s.height) + " -0.0004 " + std::to_string(s.height) +
               "</PntList2D></CrossSectSurf></CrossSect></CrossSects>\n  </Alignment>\n </Alignments>\n");
}

// Whether the point file's columns hold a point: X and Y in 14 with four decimals, Z in 10 with three.
bool FitsRnd(double x, double y, double z)
{
    return StringPrintf("%.4f", x).size() <= 14 && StringPrintf("%.4f", y).size() <= 14 &&
           StringPrintf("%.3f", z).size() <= 10;
}

} // namespace

TEST(LandXmlWriterSweep, AlignmentStationAndSectionFiles)
{
    const Site sites[] = {
        {"beyond the plane extents", -1e7, 1e7, 10.0 / 3, -0.0004},
        {"far beyond", -123456789.125, 9876543210.5, 2.5, 12.0},
        {"a wide offset and height", 1000, 2000, 1234567.125, -123456789.25},
    };
    for (const Site& s : sites) {
        SCOPED_TRACE(s.what);
        TwoPasses t(AlignmentDoc(s));
        ASSERT_TRUE(t.Scan());
        t.Full(0);
        const bool said = !t.reader.notices.empty() || !t.reader.messages.empty();
        for (const char* name : {"site.alg", "site.rsn", "site.odn"}) {
            SCOPED_TRACE(name);
            if (!std::filesystem::exists(t.work + name)) {
                EXPECT_TRUE(said) << "a file left out without a word";
                continue;
            }
            const std::string text = t.Out(name);
            EXPECT_EQ(BadNumberText(text), "") << text;
            stFileCheck why;
            if (name == std::string("site.alg")) {
                stAlgFile alg;
                ASSERT_TRUE(ParseAlgText(text, 100, &alg, &why)) << text;
                ASSERT_EQ(alg.ips.size(), 2u) << text;
                ExpectHeld(alg.ips[0].x, s.bpX, 5, "BP X");
                ExpectHeld(alg.ips[0].y, s.bpY, 5, "BP Y");
                ExpectHeld(alg.ips[1].y, s.bpY + 100, 5, "EP Y");
            } else if (name == std::string("site.rsn")) {
                std::vector<stRsnStation> rsn;
                ASSERT_TRUE(ParseRsnText(text, &rsn, &why)) << text;
                ASSERT_EQ(rsn.size(), 1u) << text;
                ExpectHeld(rsn[0].x, s.bpX, 5, "X");
                ExpectHeld(rsn[0].y, s.bpY, 5, "Y");
            } else {
                std::vector<stOdnSectionIn> odn;
                ASSERT_TRUE(ParseOdnText(text, &odn, &why)) << text;
                ASSERT_EQ(odn.size(), 1u) << text;
                // The point a hair left of the centre is on it: the first right point.
                ASSERT_EQ(odn[0].right.size(), 2u) << text;
                ExpectHeld(odn[0].right[0].offset, 0, 3, "offset");
                ExpectHeld(odn[0].right[1].offset, s.offset, 3, "offset");
                ExpectHeld(odn[0].right[1].height, s.height, 3, "height");
            }
        }
    }
}

// The point file of a point list: each point comes back to four decimals (Z to
// three), or is left out and told.
TEST(LandXmlWriterSweep, PointFile)
{
    const double points[][3] = {{-1e7, 1e7, -0.0004},      {-299999.9995, 299999.9995, 1.0 / 3},
                                {-0.00004, -0.0, 9999.9995}, {123456789.125, 1, 2},
                                {1, 2, -123456789.0005},    {2.0 / 3, -2.0 / 3, -0.0}};
    std::string list = "\n<CgPoints name=\"c\">\n";
    for (const auto& p : points) list += StringPrintf("<CgPoint>%.17g %.17g %.17g</CgPoint>\n", p[0], p[1], p[2]);
    TwoPasses t(Doc(list + "</CgPoints>\n"));
    ASSERT_TRUE(t.Scan());
    ASSERT_TRUE(t.Full(LANDXML_POINTS));
    const std::string text = t.Out("c.rnd");
    EXPECT_EQ(BadNumberText(text), "") << text;
    FILE* fp = kfopen((t.work + "c.rnd").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    std::vector<stRndPoint> dest(66);
    stRndReadCount count;
    int32_t zone = 0;
    ReadRndLines(fp, &count, &zone, 64, dest.data());
    std::fclose(fp);
    size_t k = 0;
    for (const auto& p : points) {
        if (!FitsRnd(p[0], p[1], p[2])) continue;
        ASSERT_LT(k, static_cast<size_t>(count.count)) << text;
        ExpectHeld(dest[k].X, p[0], 4, "X");
        ExpectHeld(dest[k].Y, p[1], 4, "Y");
        ExpectHeld(dest[k].Z, p[2], 3, "Z");
        ++k;
    }
    EXPECT_EQ(static_cast<int32_t>(k), count.count) << text;
    EXPECT_FALSE(t.reader.notices.empty()) << "points left out without a word";
}
