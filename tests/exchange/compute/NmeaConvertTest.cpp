// The GPS log converter: which sentences are fixes, where they land in the
// zone, thinning, the three files (golden copies), the output names, failures
// that leave no file, and a log written by gpsbabel against cs2cs. No window.

#include "exchange/NmeaConvert.h"

#include "alignment/RouteFiles.h"
#include "alignment/RouteText.h"
#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/text/Cp932.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/PointReadBack.h"
#include "tests/support/TestSupport.h"
#include "tests/exchange/NmeaFixture.h"
#include "tests/exchange/TextLines.h"
#include "tests/support/BadFields.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <unistd.h>

TEST_F(NmeaConvertTest, WhichSentencesAreFixes)
{
    struct Case {
        std::string line;
        bool accepted;
    };
    std::string lower = FIX_0A;
    lower.back() = 'a';
    std::string gn = FIX_0A;
    gn[2] = 'N';
    gn.replace(gn.size() - 2, 2, "14");
    const Case cases[] = {
        {FIX_0A, true},
        {lower, true},
        {std::string("noise ") + FIX_0A, true},
        {std::string(FIX_0A).substr(0, sizeof FIX_0A - 4), false},                  // no checksum
        {std::string(FIX_0A).substr(0, sizeof FIX_0A - 2) + "B", false},            // wrong checksum
        {std::string(FIX_0A).substr(0, sizeof FIX_0A - 3), false},                  // "*" without digits
        {gn, false},                                                                // another talker
        {"$GPRMC,000000.000,A,3600.074,N,13950.474,E,0.00,0.00,010126,,*08", false},
    };
    std::vector<std::string> fields;
    for (const Case& c : cases) EXPECT_EQ(ParseGgaSentence(c.line.c_str(), &fields), c.accepted) << c.line;

    // Empty fields keep their place.
    ASSERT_TRUE(ParseGgaSentence(FIX_0A, &fields));
    ASSERT_EQ(fields.size(), 15u);
    EXPECT_EQ(fields[0], "$GPGGA");
    EXPECT_EQ(fields[9], "10.2");
    EXPECT_EQ(fields[12], "");
}

// The zone's origin lands on 0, 0; south, west and no-fix sentences are left
// out; an empty field before the altitude does not move it.
TEST_F(NmeaConvertTest, FixesInTheZone)
{
    const std::string log = std::string(FIX_0A) + "\n" + Gga("3600.0000", "S", "13950.0000", "E", "1", "1", "5") +
                            "\n" + Gga("3600.0000", "N", "13950.0000", "W", "1", "1", "5") + "\n" +
                            Gga("3600.0000", "N", "13950.0000", "E", "0", "1", "5") + "\n" +
                            Gga("3600.0540", "n", "13950.0000", "e", "2", "", "33.25") + "\n";
    const int32_t datum = g_DatumChoice = 0;
    std::vector<stNmeaFix> fixes;
    ASSERT_TRUE(ReadNmeaFixes(Log(log).c_str(), 9, &fixes));
    EXPECT_EQ(g_DatumChoice, datum);
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_NEAR(fixes[0].X, 0, 1e-6);
    EXPECT_NEAR(fixes[0].Y, 0, 1e-6);
    EXPECT_DOUBLE_EQ(fixes[0].Z, 10.2);
    EXPECT_NEAR(fixes[1].X, 99.9, 0.2);   // 0.054' north
    EXPECT_NEAR(fixes[1].Y, 0, 1e-6);
    EXPECT_DOUBLE_EQ(fixes[1].Z, 33.25);
    EXPECT_FALSE(ReadNmeaFixes(dir.File("none.nmea").c_str(), 9, &fixes));
}

// A fix whose altitude field is empty has no height: the point file gives it
// the first flag, so it stays out of the TIN instead of standing at 0 m; the
// route file leaves its height columns blank (its reader takes a blank height
// from the neighbouring stations) instead of writing 0.000.
TEST_F(NmeaConvertTest, AFixWithoutAltitudeHoldsNoHeight)
{
    const std::string log = Gga("3600.0000", "N", "13950.0000", "E", "1", "0.9", "10.2") + "\n" +
                            Gga("3600.0540", "N", "13950.0000", "E", "1", "0.9", "") + "\n";
    std::vector<stNmeaFix> fixes;
    ASSERT_TRUE(ReadNmeaFixes(Log(log).c_str(), 9, &fixes));
    ASSERT_EQ(fixes.size(), 2u);
    const std::string rnd = dir.File("t.RND");
    ASSERT_TRUE(WriteNmeaRandom(rnd.c_str(), fixes));
    const stPointReadBack back = ReadPointsBack(rnd, 4);
    ASSERT_TRUE(back.opened);
    ASSERT_EQ(back.count.count, 2);
    const std::vector<stRndPoint>& read = back.points;
    EXPECT_DOUBLE_EQ(read[0].Z, 10.2);
    EXPECT_EQ(read[0].flag1, 0);
    EXPECT_EQ(read[1].flag1, 1);

    const std::string rut = dir.File("t.RUT");
    ASSERT_TRUE(WriteNmeaRoute(rut.c_str(), fixes));
    const std::vector<std::string> lines = Lines(ReadFileBytes(rut));
    ASSERT_EQ(lines.size(), 5u + 2u);
    double z = 0;
    EXPECT_EQ(ReadColumnNumber(lines[5], 55, 64, &z), NUMBER_OK) << lines[5];
    EXPECT_DOUBLE_EQ(z, 10.2);
    EXPECT_EQ(ReadColumnNumber(lines[6], 55, 64, &z), NUMBER_EMPTY) << lines[6];
    double x = 0;
    EXPECT_EQ(ReadColumnNumber(lines[6], 25, 39, &x), NUMBER_OK) << lines[6];
}

// A log whose lines end with LF, CR LF, a lone CR or a mix of them gives every
// fix, and a bad sentence is named by its line under each.
TEST_F(NmeaConvertTest, EveryKindOfLineEndEndsASentence)
{
    const std::string bad = Gga("3600.0000", "N", "13950.0000", "E", "x", "0.9", "10.2");
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(std::string("line end ") + (end[0] == '\n' ? "LF" : end[1] ? "CR LF" : "CR"));
        std::string log = FixesNorth(4);
        for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 1))
            log.replace(at, 2, end);
        std::vector<stNmeaFix> fixes;
        ASSERT_TRUE(ReadNmeaFixes(Log(log).c_str(), 9, &fixes));
        ASSERT_EQ(fixes.size(), 4u);
        EXPECT_DOUBLE_EQ(fixes[3].Z, 20.3);
        stFileCheck damage;
        EXPECT_FALSE(ReadNmeaFixes(Log(log + bad + end).c_str(), 9, &fixes, &damage));
        EXPECT_EQ(damage.record, 5);
    }
    std::vector<stNmeaFix> fixes;
    const std::string mixed = Gga("3600.0000", "N", "13950.0000", "E", "1", "0.9", "1") + "\r" +
                              Gga("3600.0000", "N", "13950.0000", "E", "1", "0.9", "2") + "\r\n" +
                              Gga("3600.0000", "N", "13950.0000", "E", "1", "0.9", "3") + "\n" + bad;
    stFileCheck damage;
    EXPECT_FALSE(ReadNmeaFixes(Log(mixed).c_str(), 9, &fixes, &damage));
    EXPECT_EQ(damage.record, 4);
}

// Each bad number of BadFields in each number of a GGA sentence with its
// checksum (latitude, longitude, quality, altitude), and the sentence cut
// before it; each way a log ends early: refused with the line and the reason,
// or read as the sentence stands.
TEST_F(NmeaConvertTest, BadNumbersRefuseTheLogWithTheirLine)
{
    const std::vector<std::string> good = {"3600.0000", "N", "13950.0000", "E", "1", "0.9", "10.2"};
    auto sentence = [](const std::vector<std::string>& f) {
        return Gga(f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str(), f[5].c_str(), f[6].c_str());
    };
    const std::string line1 = sentence(good);
    std::vector<stBadField> kinds = BadNumberFields();
    kinds.push_back({"past the end of the sentence", nullptr});
    const size_t places[] = {0, 2, 4, 6};
    for (size_t place : places) {
        for (const stBadField& bad : kinds) {
            SCOPED_TRACE("field " + std::to_string(place) + ": " + bad.name);
            std::string middle;
            if (bad.text) {
                std::vector<std::string> f = good;
                f[place] = bad.text;
                middle = sentence(f);
            } else {
                // The sentence up to that field, with the checksum of what is left.
                const std::string whole = sentence(good);
                std::string body = whole.substr(1, whole.find('*') - 1);
                size_t at = 0;
                for (size_t k = 0; k < place + 2; ++k) at = body.find(',', at) + 1;
                body.resize(at);
                unsigned sum = 0;
                for (char c : body) sum ^= static_cast<unsigned char>(c);
                char tail[8];
                std::snprintf(tail, sizeof tail, "*%02X", sum);
                middle = "$" + body + tail;
            }
            std::vector<stNmeaFix> fixes;
            stFileCheck damage;
            const bool read = ReadNmeaFixes(Log(line1 + "\r\n" + middle + "\r\n" + line1 + "\r\n").c_str(), 9, &fixes,
                                            &damage);
            const std::string text = bad.text ? bad.text : "";
            // As the sentence stands: without a position or a quality it is no
            // fix; a decimal comma in a coordinate puts a digit where N or E
            // belongs (no fix); an empty or missing altitude is 0.
            const bool noFix = (place <= 2 && (text.empty() || text == "12,5")) || (place == 4 && text.empty());
            const bool atZero = place == 6 && text.empty();
            if (noFix || atZero) {
                ASSERT_TRUE(read);
                EXPECT_EQ(fixes.size(), noFix ? 2u : 3u);
                if (atZero) EXPECT_EQ(fixes[1].Z, 0.0);
                continue;
            }
            ASSERT_FALSE(read);
            EXPECT_TRUE(fixes.empty());
            EXPECT_EQ(damage.record, 2);
            const char8_t* reason = u8"数値になっていません";
            if (text == "nan" || text == "inf") reason = u8"有限の数値ではありません";
            if (place == 4 && text == "12,5") reason = u8"範囲外の数値です";   // quality 12
            EXPECT_EQ(std::string(damage.detail ? damage.detail : ""), Utf8ToCp932(U8(reason)));
        }
    }
    // Minutes of 60 or more are no minutes: such a position refuses the log.
    const struct {
        const char *latitude, *longitude;
        bool refused;
    } minutes[] = {
        {"3559.9999", "13959.9999", false},
        {"3560.0000", "13950.0000", true},
        {"3600.0000", "13975.5000", true},
        {"8960.0000", "13950.0000", true},
    };
    for (const auto& m : minutes) {
        SCOPED_TRACE(std::string(m.latitude) + " " + m.longitude);
        std::vector<stNmeaFix> fixes;
        stFileCheck damage;
        const std::string middle = Gga(m.latitude, "N", m.longitude, "E", "1", "0.9", "10.2");
        const bool read =
            ReadNmeaFixes(Log(line1 + "\r\n" + middle + "\r\n").c_str(), 9, &fixes, &damage);
        EXPECT_EQ(read, !m.refused);
        if (!m.refused) continue;
        EXPECT_TRUE(fixes.empty());
        EXPECT_EQ(damage.record, 2);
        EXPECT_EQ(std::string(damage.detail ? damage.detail : ""), Utf8ToCp932(U8(u8"範囲外の数値です")));
    }
    const std::string whole = FixesNorth(4);
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
        SCOPED_TRACE(CutKindName(cut));
        std::vector<stNmeaFix> fixes;
        ASSERT_TRUE(ReadNmeaFixes(Log(CutFile(whole, cut)).c_str(), 9, &fixes));
        // A cut sentence fails its checksum: the whole sentences there are.
        EXPECT_EQ(fixes.size(), cut == CUT_EMPTY ? 0u : 2u);
    }
}

// Interval 3 of seven fixes keeps 1, 4 and 7, numbered 1, 2 and 3; the three
// files byte for byte; the names replace the typed extension.
TEST_F(NmeaConvertTest, ThinnedFilesAndTheirNames)
{
    std::vector<stNmeaFix> fixes;
    ASSERT_TRUE(ReadNmeaFixes(Log(FixesNorth()).c_str(), 9, &fixes));
    ASSERT_EQ(fixes.size(), 7u);
    ThinNmeaFixes(&fixes, 3);
    std::string marks;
    for (const stNmeaFix& f : fixes) marks += f.output ? '1' : '0';
    EXPECT_EQ(marks, "1001001");

    struct Case {
        const char* ext;
        bool (*write)(const char*, const std::vector<stNmeaFix>&, ProgressFeedback*, std::string*);
        const char* golden;
    };
    const Case files[] = {
        {".RUT", WriteNmeaRoute, "nmea_track.RUT"},
        {".RND", WriteNmeaRandom, "nmea_track.RND"},
        {".ALG", WriteNmeaAlignment, "nmea_track.ALG"},
    };
    for (const Case& c : files) {
        const std::string path = NmeaOutputPath(dir.File("track.txt"), c.ext);
        EXPECT_EQ(path, dir.File(std::string("track") + c.ext));
        ASSERT_TRUE(c.write(path.c_str(), fixes, nullptr, nullptr));
        ExpectGoldenFile(path, TestDataPath("exchange", c.golden));

        SimulateDiskFullAfterBytes(40);
        EXPECT_FALSE(c.write(dir.File("full").c_str(), fixes, nullptr, nullptr));
        SimulateDiskFull(false);
        EXPECT_NE(access(dir.File("full").c_str(), F_OK), 0);
        EXPECT_FALSE(c.write(dir.File("none/track").c_str(), fixes, nullptr, nullptr));
    }
    const std::vector<std::string> route = Lines(ReadFileBytes(dir.File("track.RUT")));
    ASSERT_EQ(route.size(), 8u);
    EXPECT_EQ(route[5].substr(0, 24), "1                  0.000");
    EXPECT_EQ(route[7].substr(0, 12), "3           ");

    stAlgFile alignment;   // the alignment reads back through the route reader
    ASSERT_TRUE(LoadAlgFile(dir.File("track.ALG").c_str(), &alignment));
    ASSERT_EQ(alignment.ips.size(), 3u);
    EXPECT_NEAR(alignment.ips[2].x, fixes[6].X, 1e-5);
    EXPECT_NEAR(alignment.ips[2].y, fixes[6].Y, 1e-5);

    EXPECT_EQ(NmeaOutputPath("a.b/track", ".ALG"), "a.b/track.ALG");
    EXPECT_EQ(NmeaOutputPath("track.x.txt", ".RND"), "track.x.RND");
}

// A fix whose numbers are wider than their columns (the altitude of a damaged
// log, a position far outside the zone, a long way travelled) would run into
// the next field, or past the line: such a file is not written, and the fix
// and the field are named. The widest numbers the columns hold are written and
// read back.
TEST_F(NmeaConvertTest, NumbersWiderThanTheirColumnsAreRefused)
{
    struct Case {
        const char* name;
        std::vector<stNmeaFix> fixes;
        bool route, random, alignment;   // written
    };
    const Case cases[] = {
        {"the widest numbers", {{-99999999.9999, 99999999.9999, -99999.999, 1}}, true, true, true},
        {"an altitude of eleven columns", {{1, 2, 1000000, 1}}, false, false, true},
        {"a northing of fifteen columns", {{-100000000, 2, 3, 1}}, true, false, false},
        {"a way of thirteen columns", {{-99999999, 0, 3, 1}, {99999999, 0, 3, 1}}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rut = dir.File("w.RUT"), rnd = dir.File("w.RND"), alg = dir.File("w.ALG");
        for (const std::string& f : {rut, rnd, alg}) unlink(f.c_str());
        std::string why;
        EXPECT_EQ(WriteNmeaRoute(rut.c_str(), c.fixes, nullptr, &why), c.route) << why;
        EXPECT_EQ(WriteNmeaRandom(rnd.c_str(), c.fixes, nullptr, &why), c.random) << why;
        EXPECT_EQ(WriteNmeaAlignment(alg.c_str(), c.fixes, nullptr, &why), c.alignment) << why;
        if (!c.route || !c.random || !c.alignment) EXPECT_NE(why.find(Utf8ToCp932(U8(u8"桁"))), std::string::npos) << why;
        EXPECT_EQ(access(rut.c_str(), F_OK) == 0, c.route);
        EXPECT_EQ(access(rnd.c_str(), F_OK) == 0, c.random);
        EXPECT_EQ(access(alg.c_str(), F_OK) == 0, c.alignment);
        if (c.route) {
            const std::vector<std::string> lines = Lines(ReadFileBytes(rut));
            ASSERT_EQ(lines.size(), 5 + c.fixes.size());
            double way = 0;
            for (size_t i = 0; i < c.fixes.size(); ++i) {
                const std::string& line = lines[5 + i];
                ASSERT_EQ(line.size(), 64u) << line;
                double v[4];
                ASSERT_EQ(ReadColumnNumber(line, 13, 24, &v[0]), NUMBER_OK) << line;
                ASSERT_EQ(ReadColumnNumber(line, 25, 39, &v[1]), NUMBER_OK) << line;
                ASSERT_EQ(ReadColumnNumber(line, 40, 54, &v[2]), NUMBER_OK) << line;
                ASSERT_EQ(ReadColumnNumber(line, 55, 64, &v[3]), NUMBER_OK) << line;
                if (i > 0) way += std::hypot(c.fixes[i].X - c.fixes[i - 1].X, c.fixes[i].Y - c.fixes[i - 1].Y);
                EXPECT_NEAR(v[0], way, 5e-4);
                EXPECT_NEAR(v[1], c.fixes[i].X, 5e-5);
                EXPECT_NEAR(v[2], c.fixes[i].Y, 5e-5);
                EXPECT_NEAR(v[3], c.fixes[i].Z, 5e-4);
            }
        }
        if (c.random) {
            const stPointReadBack back = ReadPointsBack(rnd, static_cast<int32_t>(c.fixes.size()) + 2);
            ASSERT_TRUE(back.opened);
            ASSERT_EQ(back.count.count, static_cast<int32_t>(c.fixes.size()));
            const std::vector<stRndPoint>& read = back.points;
            for (size_t i = 0; i < c.fixes.size(); ++i) {
                EXPECT_NEAR(read[i].X, c.fixes[i].X, 5e-5);
                EXPECT_NEAR(read[i].Y, c.fixes[i].Y, 5e-5);
                EXPECT_NEAR(read[i].Z, c.fixes[i].Z, 5e-4);
            }
        }
        if (c.alignment) {
            stAlgFile read;
            ASSERT_TRUE(LoadAlgFile(alg.c_str(), &read));
            ASSERT_EQ(read.ips.size(), c.fixes.size());
            for (size_t i = 0; i < c.fixes.size(); ++i) {
                EXPECT_NEAR(read.ips[i].x, c.fixes[i].X, 5e-6);
                EXPECT_NEAR(read.ips[i].y, c.fixes[i].Y, 5e-6);
            }
        }
    }
}

// A log written by gpsbabel from a generated track: its fixes (unicsv lists
// them) come back in order, each within 1 mm of cs2cs's transverse Mercator
// of its sentence; the track point without a fix is left out.
TEST_F(NmeaConvertTest, GpsbabelLogAgainstCs2cs)
{
    ASSERT_TRUE(OutsideTools({"gpsbabel", "cs2cs"}));
    std::ostringstream gpx;
    gpx << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
           "<trk><trkseg>\n";
    for (int k = 0; k < 6; ++k) {
        char point[300];
        std::snprintf(point, sizeof point,
                      "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>2026-01-01T00:00:%02dZ</time>%s</trkpt>\n",
                      35.71 + k * 0.0031, 139.76 + k * 0.0047, 10 + k * 1.5, k,
                      k == 3 ? "" : "<fix>3d</fix><sat>8</sat>");
        gpx << point;
    }
    gpx << "</trkseg></trk></gpx>\n";
    ASSERT_TRUE(WriteFileBytes(dir.File("t.gpx"), gpx.str()));
    const std::string nmea = dir.File("t.nmea"), csv = dir.File("t.csv");
    ASSERT_EQ(std::system(("gpsbabel -i gpx -f " + dir.File("t.gpx") + " -o nmea -F " + nmea).c_str()), 0);
    ASSERT_EQ(std::system(("gpsbabel -t -i gpx -f " + dir.File("t.gpx") + " -o unicsv -F " + csv).c_str()), 0);

    std::vector<std::string> listed = Lines(ReadFileBytes(csv));
    ASSERT_EQ(listed.size(), 7u);   // head and six points
    std::vector<double> altitudes;   // of the points with a fix
    for (size_t row = 1; row < listed.size(); ++row) {
        std::stringstream fields(listed[row]);
        std::string f[5];
        for (std::string& field : f) std::getline(fields, field, ',');
        if (f[4] == "\"3d\"") altitudes.push_back(std::strtod(f[3].c_str(), nullptr));
    }
    ASSERT_EQ(altitudes.size(), 5u);

    std::vector<stNmeaFix> fixes;
    ASSERT_TRUE(ReadNmeaFixes(nmea.c_str(), 9, &fixes));
    ASSERT_EQ(fixes.size(), altitudes.size());
    size_t k = 0;
    std::vector<std::string> fieldsOf;
    for (const std::string& line : Lines(ReadFileBytes(nmea))) {
        if (!ParseGgaSentence(line.c_str(), &fieldsOf) || fieldsOf[6] == "0") continue;
        ASSERT_LT(k, fixes.size());
        auto degrees = [](const std::string& v, int degreeDigits) {
            return std::stod(v.substr(0, degreeDigits)) + std::stod(v.substr(degreeDigits)) / 60;
        };
        char command[400];
        std::snprintf(command, sizeof command,
                      "echo '%.12f %.12f' | cs2cs -f %%.6f +proj=longlat +ellps=GRS80 +to +proj=tmerc +lat_0=36 "
                      "+lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80",
                      degrees(fieldsOf[4], 3), degrees(fieldsOf[2], 2));
        double east = 0, north = 0;
        ASSERT_EQ(std::sscanf(RunCommand(command).c_str(), "%lf %lf", &east, &north), 2);
        EXPECT_NEAR(fixes[k].X, north, 0.001) << line;
        EXPECT_NEAR(fixes[k].Y, east, 0.001) << line;
        EXPECT_DOUBLE_EQ(fixes[k].Z, altitudes[k]);
        ++k;
    }
    EXPECT_EQ(k, fixes.size());
}
