// The custom point text export: coordinate and angle texts, the columns of a
// line (colour names, fill colour, blank columns, separators by extension),
// a golden file, latitude and longitude against cs2cs, failures that leave no
// file.

#include "tests/exchange/CustomTextFixture.h"

#include "exchange/PointLines.h"
#include "exchange/SurfaceExport.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/support/OutsideTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>

TEST_F(CustomTextOutTest, CoordinateAndAngleTexts)
{
    struct Case {
        double v;
        bool roundCm;
        const char* text;
    };
    const Case coordinates[] = {
        {-12.3456, true, "-12.350"}, {12.344, true, "12.340"}, {2.005, true, "2.010"},
        {-12.3456, false, "-12.3456"}, {0.00005, false, "0.0001"},
    };
    for (const Case& c : coordinates) EXPECT_EQ(FormatTextOutCoordinate(c.v, c.roundCm), c.text) << c.v;
    const Case angles[] = {
        {36.103774792, true, "360613.58925"}, {36.103774792, false, "36.103774792"},
        {35.999999999, true, "360000.00000"}, {139.5, true, "1393000.00000"},
        // South and west: the sign before the whole number, the parts split from the value without it.
        {-1.5, true, "-13000.00000"}, {-0.5, true, "-03000.00000"}, {-139.5, true, "-1393000.00000"},
        {-33.999999999, true, "-340000.00000"}, {-0.0000000001, true, "00000.00000"}, {-1.5, false, "-1.500000000"},
        // Seconds rounded once, as the windows round them: the value was first
        // rounded to nine decimals of a degree, which took 0.52 of the last
        // decimal of the seconds down to nothing.
        {36.00000000145, true, "360000.00001"}, {-36.00000000145, true, "-360000.00001"},
        // An angle that is no position (not finite, beyond a full turn) is
        // written as no number, as the windows show none, instead of "nan" or
        // the parts of a wrapped whole number.
        {std::nan(""), true, ""}, {std::nan(""), false, ""}, {-HUGE_VAL, true, ""}, {400.0, true, ""},
    };
    for (const Case& c : angles) EXPECT_EQ(FormatTextOutAngle(c.v, c.roundCm), c.text) << c.v;
}

// The columns of a line: colour names decoded (the name column empty), the
// fill colour or no line for points without one, intensity "~" without, blank
// columns, the separator by extension, invalid points by the setting.
TEST_F(CustomTextOutTest, ColumnsOfALine)
{
    EXPECT_EQ(Write("a.XyZ", Columns({COLUMN_X, COLUMN_Y, COLUMN_Z}), 2),
              (std::vector<std::string>{"-12.3456 12.3440 5.5000", "100.0000 200.0000 30.0000"}));
    EXPECT_EQ(Write("a.csv", Columns({COLUMN_R, COLUMN_G, COLUMN_B, COLUMN_I, COLUMN_NAME}), 2),
              (std::vector<std::string>{"255,255,255,126,P1", "255,128,0,65"}));
    g_TextOutUseFillColour = 0;
    g_TextOutValidOnly = 0;
    EXPECT_EQ(Write("b.txt", Columns({COLUMN_Z, COLUMN_G}), 1), std::vector<std::string>{"30.0000,128"});
    EXPECT_EQ(Write("c.txt", Columns({COLUMN_NAME, COLUMN_SKIP, COLUMN_Z, COLUMN_SKIP}), 3),
              (std::vector<std::string>{"P1,,5.5000", ",,30.0000", "bad,,3.0000"}));
    g_TextOutRoundCm = 1;
    g_TextOutFillColour = RGB(1, 2, 3);
    g_TextOutUseFillColour = 1;
    int32_t count = 0;
    const std::string golden = dir.File("golden.txt");
    ASSERT_EQ(WriteCustomPointText(golden.c_str(), Columns({COLUMN_X, COLUMN_Y, COLUMN_Z, COLUMN_R, COLUMN_G,
                                                             COLUMN_B, COLUMN_I}),
                                   &count),
              TEXT_OUT_WRITTEN);
    ExpectGoldenFile(golden, TestDataPath("exchange", "custom_points.txt"));
}

// A name holding the separator (a comma, or a blank in a blank-separated
// file) is quoted: read back by the layout reader with the same columns, the
// line gives the point's own coordinates and name, not the name's second part
// as X. So is a name holding a double quote (the quote doubled): written bare,
// a quote at its start opened a field that never closed, and one inside a comma
// line hid the commas after it, so the reader refused the line; read back, it
// gives the name the import keeps of it (the import leaves quotes out of names).
TEST_F(CustomTextOutTest, ANameHoldingTheSeparatorReadsBackWhole)
{
    const std::vector<int32_t> ids = {COLUMN_NAME, COLUMN_X, COLUMN_Y, COLUMN_Z};
    for (const char* file : {"n.csv", "n.xyz"})
        for (const char* name : {"B,1", "No 1", "A\"B", "\"A", "A\"", "\"A\""}) {
            SCOPED_TRACE(std::string(file) + " " + name);
            LoadTestPoints({{100, 200, 30, name}});
            const std::vector<std::string> lines = Write(file, Columns({COLUMN_NAME, COLUMN_X, COLUMN_Y, COLUMN_Z}), 1);
            ASSERT_EQ(lines.size(), 1u);
            std::string line = lines[0];
            std::vector<stFieldSpan> spans;
            stParsedPoint p;
            ASSERT_EQ(ParseSeparatedLine(line.data(), line.size(), ids, spans, &p), LINE_POINT) << lines[0];
            EXPECT_EQ(p.x, 100);
            EXPECT_EQ(p.y, 200);
            EXPECT_EQ(p.z, 30);
            if (!std::strchr(name, '"')) {
                EXPECT_EQ(std::string(p.name, p.nameLength), name);
                continue;
            }
            char kept[RND_NAME_BYTES], expected[RND_NAME_BYTES];
            CutImportName(p.name, p.nameLength, kept);
            CutImportName(name, std::strlen(name), expected);
            EXPECT_EQ(std::string(kept), std::string(expected));
        }
}

// Points out of the TIN written too: one read without a height (Z 0) has its
// Z field empty, and reads back as no height instead of as ground at 0; one
// kept out with a height of its own keeps it. Between blanks no field can be
// empty (a quoted "" is refused by some readers, read as 0 by others): there
// the point is left out and counted, unless no Z column is written.
TEST_F(CustomTextOutTest, APointWithoutHeightHasItsZEmpty)
{
    LoadTestPoints({{1, 2, 0, "NH", 1}, {1, 2, 3, "OUT", 1}, {1, 2, 0, "AT0"}});
    g_TextOutValidOnly = 0;
    struct Case {
        const char* file;
        std::vector<int32_t> ids;
        std::vector<std::string> lines;
        int32_t withoutHeight;   // left out
    };
    const Case cases[] = {
        {"h.csv", {COLUMN_NAME, COLUMN_X, COLUMN_Y, COLUMN_Z},
         {"NH,1.0000,2.0000,", "OUT,1.0000,2.0000,3.0000", "AT0,1.0000,2.0000,0.0000"}, 0},
        {"h.xyz", {COLUMN_X, COLUMN_Y, COLUMN_Z, COLUMN_NAME},
         {"1.0000 2.0000 3.0000 OUT", "1.0000 2.0000 0.0000 AT0"}, 1},
        {"p.xyz", {COLUMN_NAME, COLUMN_X, COLUMN_Y}, {"NH 1.0000 2.0000", "OUT 1.0000 2.0000", "AT0 1.0000 2.0000"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int32_t count = -1, withoutHeight = -1;
        const std::string path = dir.File(c.file);
        ASSERT_EQ(WriteCustomPointText(path.c_str(), Columns(c.ids), &count, nullptr, &withoutHeight),
                  TEXT_OUT_WRITTEN);
        EXPECT_EQ(withoutHeight, c.withoutHeight);
        const std::vector<std::string> lines = Lines(ReadFileBytes(path));
        EXPECT_EQ(count, static_cast<int32_t>(lines.size()));
        EXPECT_EQ(lines, c.lines);
        if (std::find(c.ids.begin(), c.ids.end(), COLUMN_Z) == c.ids.end()) continue;
        for (size_t k = 0; k < lines.size(); ++k) {
            std::string line = lines[k];
            std::vector<stFieldSpan> spans;
            stParsedPoint p;
            ASSERT_EQ(ParseSeparatedLine(line.data(), line.size(), c.ids, spans, &p), LINE_POINT) << line;
            EXPECT_EQ(p.hasZ, std::string(p.name, p.nameLength) != "NH") << line;
        }
    }
    // Only points without a height to write: no file, and they are counted.
    LoadTestPoints({{1, 2, 0, "NH", 1}});
    int32_t count = -1, withoutHeight = -1;
    EXPECT_EQ(WriteCustomPointText(dir.File("none.xyz").c_str(), Columns({COLUMN_X, COLUMN_Y, COLUMN_Z}), &count,
                                   nullptr, &withoutHeight),
              TEXT_OUT_NO_POINT);
    EXPECT_EQ(withoutHeight, 1);
}

// A coordinate however far is written whole: read back, 1e200 is 1e200, not
// its first 63 characters (1e62).
TEST_F(CustomTextOutTest, AFarCoordinateIsWrittenWhole)
{
    const std::vector<int32_t> ids = {COLUMN_NAME, COLUMN_X, COLUMN_Y, COLUMN_Z};
    LoadTestPoints({{1e200, -2e200, 123456.789, "FAR"}});
    for (uint8_t roundCm : {0, 1}) {
        g_TextOutRoundCm = roundCm;
        std::vector<std::string> lines = Write("far.csv", Columns({COLUMN_NAME, COLUMN_X, COLUMN_Y, COLUMN_Z}), 1);
        ASSERT_EQ(lines.size(), 1u);
        std::vector<stFieldSpan> spans;
        stParsedPoint p;
        ASSERT_EQ(ParseSeparatedLine(lines[0].data(), lines[0].size(), ids, spans, &p), LINE_POINT);
        EXPECT_EQ(p.x, 1e200);
        EXPECT_EQ(p.y, -2e200);
        EXPECT_NEAR(p.z, 123456.789, 0.005);
    }
}

// A line longer than 511 bytes (many blank columns before the last) is written
// whole: the columns past byte 511 are not lost.
TEST_F(CustomTextOutTest, ALongLineIsWrittenWhole)
{
    LoadTestPoints({{1, 2, 123456.789, "P"}});
    std::vector<stColumnItem> columns = Columns({COLUMN_NAME});
    for (int i = 0; i < 600; ++i) columns.push_back(TextOutBlankItem());
    const std::vector<stColumnItem> last = Columns({COLUMN_Z});
    columns.insert(columns.end(), last.begin(), last.end());
    EXPECT_EQ(Write("wide.csv", columns, 1), std::vector<std::string>{"P" + std::string(601, ',') + "123456.7890"});
}

// Latitude and longitude equal cs2cs's inverse of the plane position to 1e-9
// degrees, on the world datum and on the Tokyo datum.
TEST_F(CustomTextOutTest, LatitudeAndLongitudeAgainstCs2cs)
{
    ASSERT_TRUE(OutsideTools({"cs2cs"}));
    LoadTestPoints({{-3456.789, 12345.678, 1, "A"}});
    g_PlaneZone = 9;
    g_TextOutLatLong = 1;
    for (uint8_t world : {1, 0}) {
        g_TextOutWorldDatum = world;
        const std::vector<std::string> l = Write("ll.csv", Columns({COLUMN_X, COLUMN_Y}), 1);
        ASSERT_EQ(l.size(), 1u);
        double lat = 0, lon = 0;
        ASSERT_EQ(std::sscanf(l[0].c_str(), "%lf,%lf", &lat, &lon), 2);
        const std::string ellps = world ? "GRS80" : "bessel";
        const std::string out = RunCommand("echo '12345.678 -3456.789' | cs2cs -f %.12f +proj=tmerc +lat_0=36 "
                                           "+lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=" +
                                           ellps + " +to +proj=longlat +ellps=" + ellps);
        double eLon = 0, eLat = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &eLon, &eLat), 2) << out;
        EXPECT_NEAR(lat, eLat, 1e-9);
        EXPECT_NEAR(lon, eLon, 1e-9);
    }
}

TEST_F(CustomTextOutTest, FailuresLeaveNoFile)
{
    int32_t count = 7;
    EXPECT_EQ(WriteCustomPointText(dir.File("none/a.txt").c_str(), Columns({COLUMN_X}), &count), TEXT_OUT_NOT_OPENED);
    EXPECT_EQ(count, 0);
    SimulateDiskFullAfterBytes(20);
    EXPECT_EQ(WriteCustomPointText(dir.File("a.txt").c_str(), Columns({COLUMN_X, COLUMN_Y}), &count), TEXT_OUT_FAILED);
    SimulateDiskFull(false);
    EXPECT_NE(access(dir.File("a.txt").c_str(), F_OK), 0);
}
