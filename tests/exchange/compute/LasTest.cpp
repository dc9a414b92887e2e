// LAS point clouds through the point-cloud library: files built here byte by
// byte for every point format, round trips through the export for every
// version, the colour and intensity rules, and the library refused when it is
// missing or incomplete. The reader and the writer are called directly.

#include "tests/exchange/LasFiles.h"

#include "app/DocFileFormats.h"
#include "app/UnsavedParts.h"
#include "platform/fs/FileStream.h"
#include "render/PointColors.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

// True when the file system shows a hole in the file before its end.
bool HasHole(const std::string& path)
{
    FILE* fp = kfopen(path.c_str(), "rb");
    if (!fp) return false;
    const bool hole = StreamBytesBeforeHole(fp) < StreamBytes(fp);
    std::fclose(fp);
    return hole;
}

} // namespace


// ---- Reading ---------------------------------------------------------------------

TEST_F(LasTest, ReadsEveryPointFormatWithXAsTheEasting)
{
    const std::vector<LasPoint> pts = {{1234.56, 7890.12, 45.67, 300, 65535, 0, 32768},
                                       {1000.01, 2000.02, -3.5, 100, 0, 0, 0}};
    for (int format = 0; format <= 10; ++format) {
        SCOPED_TRACE(format);
        ResetDocumentArrays();
        const int minor = format >= 6 ? 4 : 2;
        std::vector<CString> files;
        ASSERT_EQ(Import(File("f.las", LasBytes(minor, format, pts)), &files), IMPORT_DONE);
        ASSERT_EQ(g_RndCount, 2);
        EXPECT_NEAR(g_RndPoints[1].X, 7890.12, 1e-6);   // northing from the file's Y
        EXPECT_NEAR(g_RndPoints[1].Y, 1234.56, 1e-6);
        EXPECT_NEAR(g_RndPoints[1].Z, 45.67, 1e-6);
        EXPECT_NEAR(g_RndPoints[2].Z, -3.5, 1e-6);
        const bool colour = RED_AT[format] >= 0;
        // 16-bit channels give their high byte; a black point of a file with colours stays black.
        EXPECT_EQ(Name(1).substr(0, 7), colour ? "#FF0080" : "#FFFFFF");
        EXPECT_EQ(Name(2).substr(0, 7), colour ? "#000000" : "#FFFFFF");
        // Intensity classes: the brighter point has the higher class.
        EXPECT_GT(Name(1)[7], Name(2)[7]);
        ExpectEndMark();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(std::string(files[0].GetString()), "[LAS ver.1." + std::to_string(minor) + "] f.las");
    }
}

TEST_F(LasTest, ColourRulesAndEmptyFiles)
{
    // Colours that never pass 255 are 8-bit values; 0x0000FF is red in the low byte.
    ASSERT_EQ(Import(File("c.las", LasBytes(2, 3, {{1, 2, 3, 0, 255, 0, 0}, {1, 2, 3, 0, 0, 128, 1}}))), IMPORT_DONE);
    EXPECT_EQ(Name(1).substr(0, 7), "#FF0000");
    EXPECT_EQ(Name(2).substr(0, 7), "#008001");

    // A header of no points adds nothing but lists the file.
    std::vector<CString> files;
    const int32_t before = g_RndCount;
    ASSERT_EQ(Import(File("e.las", LasBytes(3, 1, {})), &files), IMPORT_DONE);
    EXPECT_EQ(g_RndCount, before);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::string(files[0].GetString()), "[LAS ver.1.3] e.las");
    EXPECT_TRUE(reports.MessageBoxes().empty());
}

// A point format with colour fields that the file left at 0 everywhere holds
// no colour: its points are named and drawn as those of a format without
// colour fields (not black on the black view). One real colour in the file
// makes every colour real, black too.
TEST_F(LasTest, AFileWhoseColoursAreAllZeroHoldsNoColour)
{
    ASSERT_EQ(Import(File("plain.las", LasBytes(2, 1, {{1, 2, 3, 10}}))), IMPORT_DONE);
    uint32_t uncoloured = 0;
    ASSERT_TRUE(RndPointColor(g_RndPoints[1], &uncoloured));
    ASSERT_NE(uncoloured, 0u) << "points without colour drawn black";
    struct Case {
        const char* name;
        int format;
        std::vector<LasPoint> points;
        std::vector<std::string> colours;   // the names' colour parts
    };
    const Case cases[] = {
        {"all zero, 8-bit form", 2, {{1, 2, 3, 10}, {4, 5, 6, 900}}, {"#FFFFFF", "#FFFFFF"}},
        {"all zero, with GPS time", 3, {{1, 2, 3, 10}, {4, 5, 6, 900}}, {"#FFFFFF", "#FFFFFF"}},
        {"all zero, version 1.4", 7, {{1, 2, 3, 10}, {4, 5, 6, 900}}, {"#FFFFFF", "#FFFFFF"}},
        {"one real colour", 3, {{1, 2, 3, 10}, {4, 5, 6, 900, 255, 0, 0}}, {"#000000", "#FF0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        ASSERT_EQ(Import(File("c.las", LasBytes(c.format >= 6 ? 4 : 2, c.format, c.points))), IMPORT_DONE);
        ASSERT_EQ(g_RndCount, static_cast<int32_t>(c.colours.size()));
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Name(i).substr(0, 7), c.colours[i - 1]);
            uint32_t drawn = 0;
            ASSERT_TRUE(RndPointColor(g_RndPoints[i], &drawn));
            if (c.colours[i - 1] == "#FFFFFF") EXPECT_EQ(drawn, uncoloured);
        }
        EXPECT_LT(Name(1)[7], Name(2)[7]) << "the intensity classes are kept";
    }
}

TEST_F(LasTest, BadFilesAreRefusedWholeWithAMessage)
{
    std::string compressed = LasBytes(2, 3, {{1, 2, 3}});
    compressed[104] = static_cast<char>(3 | 0x80);
    // Version 1.4 with an extended record after the points that the file lacks.
    std::string cut = LasBytes(4, 6, {{1, 2, 3}});
    PutAt<uint64_t>(cut, 235, cut.size());
    PutAt<uint32_t>(cut, 243, 1);
    // Version 1.4 claiming three points where two stand before an extended
    // record of 60 + 40 bytes: the record is no third point.
    std::string intoRecords = LasBytes(4, 1, {{1, 2, 3}, {4, 5, 6}}, 3);
    PutAt<uint64_t>(intoRecords, 235, intoRecords.size());
    PutAt<uint32_t>(intoRecords, 243, 1);
    intoRecords.resize(intoRecords.size() + 100, '\x7f');
    PutAt<uint64_t>(intoRecords, intoRecords.size() - 100 + 20, 40);
    // Compressed format 4 whose compression record lists wave packets (item 9),
    // an item the library does not decode: its record of 54 + 34 + 3 x 6 bytes.
    std::string waves = LasBytes(2, 4, {});
    const size_t vlr = 227, record = vlr + 54;
    waves.resize(record + 34 + 18);
    waves[104] = static_cast<char>(4 | 0x80);
    PutAt<uint32_t>(waves, 96, static_cast<uint32_t>(waves.size()));
    std::memcpy(&waves[vlr + 2], "laszip encoded", 14);
    PutAt<uint16_t>(waves, vlr + 18, 22204);
    PutAt<uint16_t>(waves, vlr + 20, 34 + 18);
    PutAt<uint16_t>(waves, record, 2);             // point-wise chunks
    PutAt<uint32_t>(waves, record + 12, 50000);    // points a chunk
    PutAt<uint16_t>(waves, record + 32, 3);
    const uint16_t items[3][3] = {{6, 20, 2}, {7, 8, 2}, {9, 29, 1}};   // type, size, version
    for (size_t i = 0; i < 3; ++i)
        for (size_t k = 0; k < 3; ++k) PutAt<uint16_t>(waves, record + 34 + 6 * i + 2 * k, items[i][k]);
    // Header fields the points cannot be read by: each refuses the file.
    const auto withHeader = [](auto change) {
        std::string bytes = LasBytes(2, 1, {{1, 2, 3}});
        change(bytes);
        return bytes;
    };
    const double nan = std::nan(""), inf = HUGE_VAL;
    enum class Make { File, Missing, Fifo, Folder, Sparse };
    struct Case {
        const char* what;
        Make make;
        std::string name, bytes;
        const char8_t* reason;   // after the file's name
    } cases[] = {
        {"fewer records than the header", Make::File, "short.las", LasBytes(2, 1, {{1, 2, 3}, {4, 5, 6}}, 3),
         u8"ファイルの点数がヘッダーの点数より少なくなっています"},
        {"not LAS", Make::File, "text.las", std::string(400, 'x'), u8"LASファイルではありません"},
        {"compressed data", Make::File, "packed.las", compressed, u8"圧縮情報のレコードがない圧縮点データです"},
        {"compressed without its compression record", Make::File, "cloud.laz", compressed,
         u8"圧縮情報のレコードがない圧縮点データです"},
        {"no such file", Make::Missing, "missing.las", "", u8"ファイルを開けません"},
        {"extended records cut off", Make::File, "cut.las", cut, u8"拡張可変長レコードの前でファイルが終わっています"},
        {"a scale of 0", Make::File, "scale0.las", withHeader([](std::string& b) { PutAt<double>(b, 139, 0.0); }),
         u8"スケールまたはオフセットが壊れています"},
        {"a scale of no number", Make::File, "scalenan.las",
         withHeader([&](std::string& b) { PutAt<double>(b, 147, nan); }), u8"スケールまたはオフセットが壊れています"},
        {"an infinite offset", Make::File, "offset.las",
         withHeader([&](std::string& b) { PutAt<double>(b, 155, -inf); }), u8"スケールまたはオフセットが壊れています"},
        {"a scale that makes the farthest record infinite", Make::File, "hugescale.las",
         withHeader([](std::string& b) { PutAt<double>(b, 131, 1e300); }), u8"スケールまたはオフセットが壊れています"},
        {"a finite scale and offset whose sum is infinite", Make::File, "hugesum.las", withHeader([](std::string& b) {
             PutAt<double>(b, 147, -5e298);
             PutAt<double>(b, 171, 1.7e308);
         }),
         u8"スケールまたはオフセットが壊れています"},
        {"an offset so large that neighbouring records read as one value", Make::File, "hugeoffset.las",
         withHeader([](std::string& b) { PutAt<double>(b, 163, 1e17); }), u8"スケールの細かさで表せません"},
        {"records shorter than their format", Make::File, "record.las",
         withHeader([](std::string& b) { PutAt<uint16_t>(b, 105, 27); }), u8"点レコードが形式の長さに足りません"},
        {"points beyond the end of the file", Make::File, "beyond.las", withHeader([](std::string& b) {
             PutAt<uint32_t>(b, 96, static_cast<uint32_t>(b.size() + 1));
             PutAt<uint32_t>(b, 107, 0);
         }),
         u8"ファイルの点数がヘッダーの点数より少なくなっています"},
        {"points running into the extended records", Make::File, "into.las", intoRecords,
         u8"ファイルの点数がヘッダーの点数より少なくなっています"},
        {"an item the library does not decode", Make::File, "waves.laz", waves, u8"このLAZの項目には対応していません"},
        // 50 million points claimed, all but the first in a hole of 1 GB.
        {"points in a hole of a sparse file", Make::Sparse, "sparse.las", LasBytes(2, 0, {{1, 2, 3}}, 50000000),
         u8"ファイルに書き込まれていない部分があります"},
        {"a FIFO", Make::Fifo, "pipe.las", "", u8"を開けないため読み込みませんでした"},
        {"a folder", Make::Folder, "folder.las", "", u8"を開けないため読み込みませんでした"},
    };
    SetPoints({"A"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.ClearMessageBoxes();
        const std::string path = dir.File(c.name);
        if (c.make == Make::File) File(c.name, c.bytes);
        if (c.make == Make::Fifo) ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        if (c.make == Make::Folder) ASSERT_TRUE(std::filesystem::create_directory(path));
        if (c.make == Make::Sparse) {
            File(c.name, c.bytes);
            std::filesystem::resize_file(path, c.bytes.size() + uint64_t{50000000 - 1} * RECORD_BYTES[0]);
            if (!HasHole(path)) continue;   // a file system that shows no holes
        }
        EXPECT_EQ(Import(path), IMPORT_UNUSABLE);
        EXPECT_EQ(g_RndCount, 1);
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        const std::string& said = reports.MessageBoxes()[0].text;
        EXPECT_NE(said.find(c.name), std::string::npos) << said;
        EXPECT_NE(said.find(U8(c.reason)), std::string::npos) << said;
    }
}

namespace {

// The file with its one empty variable-length record replaced by coordinate
// system records (record number, contents).
std::string WithProjection(const std::string& las, const std::vector<std::pair<uint16_t, std::string>>& records)
{
    uint16_t header = 0;
    uint32_t points = 0;
    std::memcpy(&header, &las[94], 2);
    std::memcpy(&points, &las[96], 4);
    std::string vlrs;
    for (const auto& [id, payload] : records) {
        std::string v(54, '\0');
        std::memcpy(&v[2], "LASF_Projection", 15);
        PutAt<uint16_t>(v, 18, id);
        PutAt<uint16_t>(v, 20, static_cast<uint16_t>(payload.size()));
        vlrs += v + payload;
    }
    std::string out = las.substr(0, header) + vlrs + las.substr(points);
    PutAt<uint32_t>(out, 96, static_cast<uint32_t>(header + vlrs.size()));
    PutAt<uint32_t>(out, 100, static_cast<uint32_t>(records.size()));
    return out;
}

// A GeoKey directory of (key, value) pairs given in place; key 3077 points into
// the double parameters instead.
std::pair<uint16_t, std::string> GeoKeys(const std::vector<std::pair<uint16_t, uint16_t>>& keys)
{
    std::vector<uint16_t> v = {1, 1, 0, static_cast<uint16_t>(keys.size())};
    for (const auto& [key, value] : keys) v.insert(v.end(), {key, uint16_t(key == 3077 ? 34736 : 0), 1, value});
    return {uint16_t{34735}, std::string(reinterpret_cast<const char*>(v.data()), v.size() * 2)};
}

std::pair<uint16_t, std::string> GeoDoubles(double d)
{
    return {uint16_t{34736}, std::string(reinterpret_cast<const char*>(&d), 8)};
}

std::pair<uint16_t, std::string> Wkt(const std::string& text) { return {uint16_t{2112}, text + '\0'}; }

} // namespace

// Coordinates in feet are read as metres, plan and heights each by their own
// unit (a US survey foot is 1200/3937 m, 2 ppm more than a foot: 2.4 m at a
// northing of 4,000,000 ft). Latitudes and longitudes refuse the file; a unit
// the reader does not know leaves the numbers as the file holds them, and the
// user is told so with the reason (never a silent "metres"). A file that names
// its system only by its EPSG number has the unit of that system; a unit key
// still wins, and knows every unit a system's number may give. A projected
// system of the file's own without a unit key is told as a unit not read. Heights
// whose system the file names without a unit the reader knows are in the plan
// unit, and the user is told that of the heights alone. The vertical
// systems of WKT 1, WKT 2 and the VERTCS keyword give the heights' unit.
TEST_F(LasTest, CoordinatesInFeetAreReadAsMetres)
{
    const double FT = 0.3048, US = 1200.0 / 3937.0;
    const std::vector<LasPoint> pts = {{1000000.0, 4000000.0, 100.0}};
    const std::string usFoot = R"(UNIT["US survey foot",0.304800609601219,AUTHORITY["EPSG","9003"]])";
    const std::string compound =
        R"(COMPD_CS["NAD83 / ftUS + NAVD88",PROJCS["NAD83 / ftUS",GEOGCS["NAD83",DATUM["North_American_Datum_1983",)"
        R"(SPHEROID["GRS 1980",6378137,298.257222101]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],)"
        R"(PROJECTION["Lambert_Conformal_Conic_2SP"],PARAMETER["false_easting",6561666.667],)" + usFoot +
        R"(,AXIS["Easting",EAST],AXIS["Northing",NORTH]],VERT_CS["NAVD88 height",VERT_DATUM["NAVD88",2005],)"
        R"(UNIT["metre",1.0],AXIS["Up",UP]]])";
    const std::string wkt2 =
        R"(PROJCRS["local grid",BASEGEOGCRS["WGS 84",DATUM["WGS 84",ELLIPSOID["WGS 84",6378137,298.257223563,)"
        R"(LENGTHUNIT["metre",1]]],ANGLEUNIT["degree",0.0174532925199433]],CONVERSION["grid",METHOD["TM"],)"
        R"(PARAMETER["False easting",0,LENGTHUNIT["metre",1]]],CS[Cartesian,2],)"
        R"(AXIS["easting",east,LENGTHUNIT["foot",0.3048]],AXIS["northing",north,LENGTHUNIT["foot",0.3048]]])";
    const std::string compound2 =
        R"(COMPOUNDCRS["UTM 54N + height in US feet",PROJCRS["UTM 54N",BASEGEOGCRS["WGS 84",DATUM["WGS 84",)"
        R"(ELLIPSOID["WGS 84",6378137,298.257223563]]],CONVERSION["UTM zone 54N",METHOD["TM"]],CS[Cartesian,2],)"
        R"(AXIS["easting",east],AXIS["northing",north],LENGTHUNIT["metre",1]],VERTCRS["height in US feet",)"
        R"(VDATUM["a vertical datum"],CS[vertical,1],AXIS["gravity-related height",up,)"
        R"(LENGTHUNIT["US survey foot",0.3048006096012192]]]])";
    const std::string compoundVertcs =
        R"(COMPD_CS["ftUS + NAVD88",PROJCS["ftUS",GEOGCS["NAD83",DATUM["D_North_American_1983",)"
        R"(SPHEROID["GRS_1980",6378137.0,298.257222101]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
        R"(PROJECTION["Lambert_Conformal_Conic"],)" + usFoot + R"(],VERTCS["NAVD_1988",)"
        R"(VDATUM["North_American_Vertical_Datum_1988"],PARAMETER["Vertical_Shift",0.0],UNIT["Meter",1.0]]])";
    struct Case {
        const char* what;
        int minor, format;
        std::vector<std::pair<uint16_t, std::string>> records;
        double plan, height;       // metres per unit; 0: refused
        const char8_t* reason;     // of a refusal, or of the unit not read
        bool heightsOnly = false;  // only the heights' unit was not read: the plan is in its unit
    } cases[] = {
        {"feet plan, metre heights", 2, 1, {GeoKeys({{1024, 1}, {3076, 9002}, {4099, 9001}})}, FT, 1.0, u8""},
        {"US survey feet, heights in the plan unit", 2, 1, {GeoKeys({{3076, 9003}})}, US, US, u8""},
        {"a unit of the file's own", 2, 3, {GeoKeys({{3076, 32767}, {3077, 0}, {4099, 9003}}), GeoDoubles(0.5)}, 0.5,
         US, u8""},
        {"metres", 2, 1, {GeoKeys({{3076, 9001}})}, 1.0, 1.0, u8""},
        {"height unit undefined", 2, 1, {GeoKeys({{3076, 9002}, {4099, 0}})}, FT, FT, u8""},
        {"metre heights beside a plan unit not given", 2, 1, {GeoKeys({{1024, 1}, {3072, 32632}, {4099, 9001}})}, 1.0,
         1.0, u8""},
        {"feet heights beside a plan unit not given", 2, 1, {GeoKeys({{1024, 1}, {3072, 32767}, {4099, 9003}})},
         1.0, 1.0, u8"平面の長さの単位がありません"},
        {"feet heights beside a system in feet by number", 2, 1, {GeoKeys({{1024, 1}, {3072, 2263}, {4099, 9003}})},
         US, US, u8""},
        {"a system's number only, in US survey feet", 2, 1, {GeoKeys({{1024, 1}, {3072, 2227}})}, US, US, u8""},
        {"numbers of a plan in feet and heights in feet", 2, 1, {GeoKeys({{1024, 1}, {3072, 2227}, {4096, 6360}})},
         US, US, u8""},
        {"numbers of a plan in feet and heights in metres", 2, 1,
         {GeoKeys({{1024, 1}, {3072, 2227}, {4096, 5703}})}, US, 1.0, u8""},
        {"a system's number in metres beside its geographic base", 2, 1,
         {GeoKeys({{1024, 1}, {2048, 4269}, {3072, 26910}})}, 1.0, 1.0, u8""},
        {"a system's number in Clarke's feet", 2, 1, {GeoKeys({{1024, 1}, {3072, 2314}})}, 0.3047972654,
         0.3047972654, u8""},
        {"a unit key wins over the system's number", 2, 1, {GeoKeys({{1024, 1}, {3072, 2227}, {3076, 9002}})}, FT,
         FT, u8""},
        {"a height unit key wins over the height system's number", 2, 1,
         {GeoKeys({{1024, 1}, {3072, 2227}, {4096, 6360}, {4099, 9001}})}, US, 1.0, u8""},
        {"a system's number not known", 2, 1, {GeoKeys({{1024, 1}, {3072, 1999}})}, 1.0, 1.0,
         u8"座標系の番号 1999"},
        {"a height system's number not known: heights in the plan unit, told", 2, 1,
         {GeoKeys({{1024, 1}, {3072, 2227}, {4096, 5103}})}, US, US, u8"番号 5103", true},
        {"a height system of the file's own without a unit: told", 2, 1, {GeoKeys({{3076, 9002}, {4096, 32767}})},
         FT, FT, u8"高さの座標系はファイル独自", true},
        {"a GeoTIFF vertical datum code, no EPSG vertical system: told", 2, 1,
         {GeoKeys({{3076, 9002}, {4096, 5002}})}, FT, FT, u8"番号 5002", true},
        {"a projected number as the height system: told", 2, 1, {GeoKeys({{3076, 9002}, {4096, 2227}})}, FT, FT,
         u8"番号 2227", true},
        {"a vertical datum alone: told", 2, 1, {GeoKeys({{3076, 9002}, {4098, 5103}})}, FT, FT,
         u8"高さの長さの単位がありません", true},
        {"a height system of the file's own with a height unit key: not told", 2, 1,
         {GeoKeys({{3076, 9002}, {4096, 32767}, {4098, 5103}, {4099, 9001}})}, FT, 1.0, u8""},
        {"feet plan by key, metre heights by number", 2, 1, {GeoKeys({{3076, 9002}, {4096, 5703}})}, FT, 1.0, u8""},
        {"feet plan by key, US feet heights by number", 2, 1, {GeoKeys({{3076, 9002}, {4096, 6360}})}, FT, US,
         u8""},
        {"heights in feet by number beside no plan unit", 2, 1, {GeoKeys({{1024, 1}, {4096, 6360}})}, 1.0, 1.0,
         u8"平面の長さの単位がありません"},
        {"WKT compound system", 4, 6, {Wkt(compound)}, US, 1.0, u8""},
        {"WKT 2 with the unit on the axes", 4, 7, {Wkt(wkt2)}, FT, FT, u8""},
        {"WKT 2 compound, heights in US feet", 4, 6, {Wkt(compound2)}, 1.0, US, u8""},
        {"WKT compound with a VERTCS in metres", 4, 6, {Wkt(compoundVertcs)}, US, 1.0, u8""},
        {"WKT and keys, the header naming WKT", 4, 6, {GeoKeys({{3076, 9001}}), Wkt(wkt2)}, FT, FT, u8""},
        {"WKT and keys, the header not naming WKT", 2, 1, {GeoKeys({{3076, 9001}}), Wkt(wkt2)}, 1.0, 1.0, u8""},
        {"Clarke's foot by key as by number", 2, 1, {GeoKeys({{3076, 9005}})}, 0.3047972654, 0.3047972654, u8""},
        {"a unit no system uses", 2, 1, {GeoKeys({{3076, 9014}})}, 1.0, 1.0,
         u8"長さの単位 (コード 9014) には対応していません"},
        {"a height unit not known", 2, 1, {GeoKeys({{3076, 9001}, {4099, 9014}})}, 1.0, 1.0,
         u8"長さの単位 (コード 9014) には対応していません"},
        {"latitudes and longitudes by key", 2, 1, {GeoKeys({{1024, 2}})}, 0, 0, u8"緯度経度"},
        {"latitudes and longitudes by the system's number alone", 2, 1, {GeoKeys({{2048, 4326}})}, 0, 0,
         u8"緯度経度"},
        {"a geocentric system by number", 2, 1, {GeoKeys({{2048, 4978}})}, 0, 0, u8"緯度経度"},
        {"a projected system of the file's own beside its geographic base, no unit: told", 2, 1,
         {GeoKeys({{2048, 4269}, {3072, 32767}})}, 1.0, 1.0, u8"平面の長さの単位がありません"},
        {"a projected system of the file's own, no unit: told", 2, 1, {GeoKeys({{1024, 1}, {3072, 32767}})}, 1.0,
         1.0, u8"平面の長さの単位がありません"},
        {"a projected system of the file's own in feet", 2, 1, {GeoKeys({{1024, 1}, {3072, 32767}, {3076, 9002}})},
         FT, FT, u8""},
        {"latitudes and longitudes by WKT", 4, 6,
         {Wkt(R"(GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563]],UNIT["degree",0.0174532925199433]])")},
         0, 0, u8"緯度経度"},
        {"a unit factor that is no number", 4, 6, {Wkt(R"(PROJCS["x",UNIT["foot","0.3048x"]])")}, 1.0, 1.0,
         u8"\"foot\" を読めません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDocumentArrays();
        reports.ClearMessageBoxes();
        std::string bytes = WithProjection(LasBytes(c.minor, c.format, pts), c.records);
        if (c.format >= 6) PutAt<uint16_t>(bytes, 6, 0x10);   // the file gives its system as WKT
        const std::string path = File("units.las", bytes);
        if (c.plan == 0) {
            EXPECT_EQ(Import(path), IMPORT_UNUSABLE);
            EXPECT_EQ(g_RndCount, 0);
            ASSERT_EQ(reports.MessageBoxes().size(), 1u);
            const std::string& said = reports.MessageBoxes()[0].text;
            EXPECT_NE(said.find("units.las"), std::string::npos) << said;
            EXPECT_NE(said.find(U8(c.reason)), std::string::npos) << said;
            continue;
        }
        ASSERT_EQ(Import(path), IMPORT_DONE);
        ASSERT_EQ(g_RndCount, 1);
        if (*c.reason) {
            ASSERT_EQ(reports.MessageBoxes().size(), 1u);
            const std::string& said = reports.MessageBoxes()[0].text;
            EXPECT_NE(said.find("units.las"), std::string::npos) << said;
            EXPECT_NE(said.find(U8(u8"単位を読めませんでした")), std::string::npos) << said;
            EXPECT_NE(said.find(U8(c.reason)), std::string::npos) << said;
            // The message says which numbers stand as the file holds them.
            EXPECT_EQ(said.find(U8(u8"高さの長さの単位を読めませんでした")) != std::string::npos, c.heightsOnly)
                << said;
        } else {
            EXPECT_TRUE(reports.MessageBoxes().empty());
        }
        EXPECT_NEAR(g_RndPoints[1].X, 4000000.0 * c.plan, 1e-6);
        EXPECT_NEAR(g_RndPoints[1].Y, 1000000.0 * c.plan, 1e-6);
        EXPECT_NEAR(g_RndPoints[1].Z, 100.0 * c.height, 1e-6);
    }
    // A scale whose farthest record is finite in kilometres but not in metres.
    SCOPED_TRACE("a unit that makes the farthest record infinite");
    ResetDocumentArrays();
    reports.ClearMessageBoxes();
    std::string huge = WithProjection(LasBytes(2, 1, {{0, 0, 0}}), {GeoKeys({{3076, 9036}})});
    PutAt<double>(huge, 131, 1e297);
    EXPECT_EQ(Import(File("huge.las", huge)), IMPORT_UNUSABLE);
    EXPECT_EQ(g_RndCount, 0);
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    EXPECT_NE(reports.MessageBoxes()[0].text.find(U8(u8"スケールまたはオフセットが壊れています")), std::string::npos)
        << reports.MessageBoxes()[0].text;
}

// The header's count is what the reader goes by: records the file holds
// beyond it are told (the file's name and both numbers), not left out without
// a word. Waveform data after the points of version 1.3 and a few bytes less
// than a record are no records.
TEST_F(LasTest, RecordsBeyondTheHeaderCountAreTold)
{
    const std::vector<LasPoint> three = {{1001, 2001, 1}, {1002, 2002, 2}, {1003, 2003, 3}};
    std::string waves = LasBytes(3, 4, {{1001, 2001, 1}, {1002, 2002, 2}});
    PutAt<uint16_t>(waves, 6, 0x02);   // waveform packets inside the file
    PutAt<uint64_t>(waves, 227, waves.size());
    waves.resize(waves.size() + 60 + 3 * RECORD_BYTES[4], '\x11');
    std::string padded = LasBytes(2, 1, {{1001, 2001, 1}, {1002, 2002, 2}});
    padded.resize(padded.size() + RECORD_BYTES[1] - 1, '\0');
    struct Case {
        const char* what;
        std::string name, bytes;
        int32_t points;      // read
        bool told;
    } cases[] = {
        {"one record beyond the count", "more.las", LasBytes(2, 1, three, 2), 2, true},
        {"version 1.4, two beyond", "more14.las", LasBytes(4, 6, three, 1), 1, true},
        {"waveform data after the points", "waves.las", waves, 2, false},
        {"bytes short of a record", "padded.las", padded, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPoints({"A"});
        reports.ClearMessageBoxes();
        ASSERT_EQ(Import(File(c.name, c.bytes)), IMPORT_DONE);
        EXPECT_EQ(g_RndCount, 1 + c.points);
        ExpectEndMark();
        if (!c.told) {
            EXPECT_TRUE(reports.MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        const std::string& said = reports.MessageBoxes()[0].text;
        EXPECT_NE(said.find(c.name), std::string::npos) << said;
        EXPECT_NE(said.find(U8(u8"ヘッダーの点数")), std::string::npos) << said;
        EXPECT_NE(said.find(std::to_string(c.points) + U8(u8" 点")), std::string::npos) << said;
    }
}

// Version 1.4 holds the point count twice: the 32-bit count of older versions
// and the 64-bit one. A count left at 0 leaves the other to say it; two counts
// that disagree leave the number of points unknown and the file is refused.
TEST_F(LasTest, TheTwoPointCountsOfVersion14)
{
    const std::vector<LasPoint> pts = {{1, 2, 3}, {4, 5, 6}};
    struct Case {
        int format;
        uint32_t legacy;
        uint64_t wide;
        int32_t read;   // points read; -1: refused
    } cases[] = {
        {1, 2, 2, 2}, {1, 0, 2, 2}, {1, 2, 0, 2}, {1, 2, 1, -1}, {1, 1, 2, -1},
        {6, 0, 2, 2}, {6, 2, 0, 2}, {6, 1, 2, -1}, {6, 2, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + ": " + std::to_string(c.legacy) + " / " + std::to_string(c.wide));
        ResetDocumentArrays();
        reports.ClearMessageBoxes();
        std::string bytes = LasBytes(4, c.format, pts);
        PutAt<uint32_t>(bytes, 107, c.legacy);
        PutAt<uint64_t>(bytes, 247, c.wide);
        if (c.read < 0) {
            EXPECT_EQ(Import(File("counts.las", bytes)), IMPORT_UNUSABLE);
            EXPECT_EQ(g_RndCount, 0);
            ASSERT_EQ(reports.MessageBoxes().size(), 1u);
            const std::string& said = reports.MessageBoxes()[0].text;
            EXPECT_NE(said.find("counts.las"), std::string::npos) << said;
            EXPECT_NE(said.find(U8(u8"ヘッダーの二つの点数が合いません")), std::string::npos) << said;
        } else {
            EXPECT_EQ(Import(File("counts.las", bytes)), IMPORT_DONE);
            EXPECT_EQ(g_RndCount, c.read);
            EXPECT_TRUE(reports.MessageBoxes().empty());
        }
    }
}

TEST_F(LasTest, MissingLibraryOrEntryPointStopsTheReadAndTheExport)
{
    const std::string file = File("a.las", LasBytes(2, 1, {{1, 2, 3}}));
    struct Case {
        const char* library;
        const char* says;
    } cases[] = {{nullptr, "LAS(LAZ)ファイルを読み込むためのDLLが見つかりませんでした"},
                 {CLOUDLINK_PARTIAL_LIBRARY, "DLL内に必要な関数が見つからない"}};
    for (const Case& c : cases) {
        UseLibrary(c.library);
        reports.ClearMessageBoxes();
        EXPECT_EQ(Import(file), IMPORT_UNUSABLE);
        EXPECT_EQ(g_RndCount, 0);
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        EXPECT_EQ(reports.MessageBoxes()[0].text, Utf8(c.says));
    }
    EXPECT_EQ(LoadCloudlink(), 1);
    EXPECT_EQ(WriteLasPoints(dir.File("o.las").c_str(), stLasHeaderInfo{}, nullptr), LAS_OUT_NO_ENTRY);
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.las")));
}

// ---- Export and round trips ------------------------------------------------------

TEST_F(LasTest, ExportRecordsFollowTheNamesAndSettings)
{
    SetPoints({"#00FF00X", "P1", "#0000ff", "#12"});
    g_LasOutFillColour = RGB(255, 0, 0);
    stLasPointRecord r;
    ASSERT_TRUE(LasOutRecord(g_RndPoints[1], &r));
    EXPECT_EQ(r.colour, 65280u);
    EXPECT_EQ(r.intensity, 88);
    ASSERT_TRUE(LasOutRecord(g_RndPoints[2], &r));
    EXPECT_EQ(r.colour, 255u);
    EXPECT_EQ(r.intensity, 126);
    ASSERT_TRUE(LasOutRecord(g_RndPoints[3], &r));
    EXPECT_EQ(r.colour, 255u * 65536);
    g_RndPoints[1].flag1 = 1;   // invalid: left out while only valid points go
    EXPECT_FALSE(LasOutRecord(g_RndPoints[1], &r));
    g_LasOutUseFillColour = 0;
    EXPECT_FALSE(LasOutRecord(g_RndPoints[2], &r));
    EXPECT_FALSE(LasOutRecord(g_RndPoints[4], &r));   // "#12" is too short for a colour
    const stLasHeaderInfo h = LasOutHeader(nullptr);
    EXPECT_EQ(h.count, 1u);
    EXPECT_EQ(h.minX, g_RndPoints[3].X);
    EXPECT_EQ(h.maxX, g_RndPoints[3].X);
    SetPoints({"P1", "P2"});
    EXPECT_EQ(LasOutHeader(nullptr).count, 0u);   // "出力しない" and no colours: nothing to write
}

// A point read without a height (out of the TIN, Z 0) has no height a LAS
// record can hold: with the points out of the TIN written too, it is left out
// and counted, not written as ground at 0. One kept out with a height of its
// own goes with it.
TEST_F(LasTest, APointWithoutHeightIsLeftOutAndCounted)
{
    SetPoints({"#102030", "#405060", "#708090"});
    g_RndPoints[2].flag1 = 1;
    g_RndPoints[2].Z = 0;
    g_RndPoints[3].flag1 = 1;
    g_LasOutValidOnly = 0;
    stLasPointRecord r;
    EXPECT_FALSE(LasOutRecord(g_RndPoints[2], &r));
    int32_t withoutHeight = -1;
    const stLasHeaderInfo h = LasOutHeader(nullptr, &withoutHeight);
    EXPECT_EQ(h.count, 2u);
    EXPECT_EQ(withoutHeight, 1);
    EXPECT_EQ(h.minZ, g_RndPoints[1].Z);
    ASSERT_EQ(LoadCloudlink(), 1);
    const std::string path = dir.File("noheight.las");
    ASSERT_EQ(WriteLasPoints(path.c_str(), h, nullptr), LAS_OUT_DONE);
    const std::vector<stRndPoint> kept = {g_RndPoints[1], g_RndPoints[3]};
    ResetDocumentArrays();
    ASSERT_EQ(Import(path), IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 2);
    for (int32_t i = 1; i <= 2; ++i) EXPECT_NEAR(g_RndPoints[i].Z, kept[static_cast<size_t>(i - 1)].Z, 0.0005);
    // Left out while only valid points go, it is not counted.
    SetPoints({"#102030", "#405060"});
    g_RndPoints[2].flag1 = 1;
    g_RndPoints[2].Z = 0;
    g_LasOutValidOnly = 1;
    EXPECT_EQ(LasOutHeader(nullptr, &withoutHeight).count, 1u);
    EXPECT_EQ(withoutHeight, 0);
}

TEST_F(LasTest, RoundTripThroughEveryVersion)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        char n[16];
        std::snprintf(n, sizeof(n), "#%02X%02X%02X", (i * 37) & 0xFF, (i * 11) & 0xFF, (i * 5) & 0xFF);
        names.push_back(n);
    }
    names[7] = "#000000";
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        SetPoints(names);
        // Class characters as an import gives them.
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            const float v = static_cast<float>(i % 50);
            std::memcpy(&g_RndPoints[i].work[IMPORT_WORK_INTENSITY_F], &v, sizeof(v));
        }
        AssignIntensityClasses(g_RndPoints, 1);
        std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 1 + g_RndCount);
        g_LasOutVersionIndex = index;
        ASSERT_EQ(LoadCloudlink(), 1);
        const stLasHeaderInfo h = LasOutHeader(nullptr);
        const std::string path = dir.File("rt.las");
        ASSERT_EQ(WriteLasPoints(path.c_str(), h, nullptr), LAS_OUT_DONE);
        ResetDocumentArrays();
        std::vector<CString> files;
        ASSERT_EQ(Import(path, &files), IMPORT_DONE);
        EXPECT_EQ(std::string(files[0].GetString()), "[LAS ver.1." + std::to_string(index + 1) + "] rt.las");
        ASSERT_EQ(g_RndCount, static_cast<int32_t>(before.size()));
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            const stRndPoint& a = before[i - 1];
            const stRndPoint& b = g_RndPoints[i];
            ASSERT_NEAR(b.X, a.X, 0.0005);
            ASSERT_NEAR(b.Y, a.Y, 0.0005);
            ASSERT_NEAR(b.Z, a.Z, 0.0005);
            // Version 1.1 writes no colour: every point comes back white.
            ASSERT_EQ(Name(i).substr(0, 7), index == 0 ? "#FFFFFF" : std::string(a.name, 7)) << i;
        }
        // The class characters go out as intensities and come back as classes in the same order.
        const stCloudlinkReadCalls las = CloudlinkReadCalls();
        ASSERT_TRUE(las.ok && las.open(path.c_str()));
        std::vector<stLasPointRecord> records(before.size() + 1);
        stLasBatch batch{records.data(), records.size(), 0};
        ASSERT_NE(las.next(&batch), 0);
        las.close();
        ASSERT_EQ(batch.count, before.size());
        std::vector<std::pair<char, char>> classes;
        for (size_t i = 0; i < before.size(); ++i) {
            ASSERT_EQ(records[i].intensity, static_cast<uint16_t>(before[i].name[7]));
            classes.emplace_back(before[i].name[7], g_RndPoints[i + 1].name[7]);
        }
        std::sort(classes.begin(), classes.end());
        for (size_t i = 1; i < classes.size(); ++i) ASSERT_LE(classes[i - 1].second, classes[i].second);
    }
}

// The millimetres of every point survive the export where the extent is wide:
// one stray point at 0 beside data at a UTM northing of 4,000 km, or an extent
// wider than a 32-bit integer holds in mm on one axis only.
TEST_F(LasTest, ExportKeepsMillimetresOverWideExtents)
{
    struct Case {
        const char* name;
        double strayX, strayY, strayZ;   // point 1; the others lie near the northing 4,000,000
        double heightTolerance;          // of Z after the round trip; X and Y always keep the mm
    };
    const Case cases[] = {
        {"a stray point at 0", 0.0, 0.0, 0.0, 0.0005},
        // 5,000 km of height: Z alone is held in centimetres.
        {"a height range wider than the integers hold in mm", 4000000.0, 500000.0, -5000000.0, 0.005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPoints({"#102030", "#405060", "#708090", "#A0B0C0"});
        g_RndPoints[1].X = c.strayX, g_RndPoints[1].Y = c.strayY, g_RndPoints[1].Z = c.strayZ;
        for (int32_t i = 2; i <= g_RndCount; ++i) {
            g_RndPoints[i].X = 4000000.123 + i * 10.007;
            g_RndPoints[i].Y = 500000.456 + i * 3.001;
            g_RndPoints[i].Z = 12.345 + i * 0.011;
        }
        const std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 1 + g_RndCount);
        g_LasOutVersionIndex = 1;
        ASSERT_EQ(LoadCloudlink(), 1);
        const std::string path = dir.File("wide.las");
        ASSERT_EQ(WriteLasPoints(path.c_str(), LasOutHeader(nullptr), nullptr), LAS_OUT_DONE);
        ResetDocumentArrays();
        ASSERT_EQ(Import(path), IMPORT_DONE);
        ASSERT_EQ(g_RndCount, static_cast<int32_t>(before.size()));
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            SCOPED_TRACE(i);
            const stRndPoint& a = before[static_cast<size_t>(i - 1)];
            EXPECT_NEAR(g_RndPoints[i].X, a.X, 0.0005);
            EXPECT_NEAR(g_RndPoints[i].Y, a.Y, 0.0005);
            EXPECT_NEAR(g_RndPoints[i].Z, a.Z, c.heightTolerance);
        }
    }
}

TEST_F(LasTest, FailedWritesLeaveNoFile)
{
    SetPoints({"#FF0000", "#00FF00"});
    ASSERT_EQ(LoadCloudlink(), 1);
    stLasHeaderInfo h = LasOutHeader(nullptr);
    struct Case {
        const char* what;
        std::string path;
        const stLasHeaderInfo& header;
        eLasOutResult result;
    } cases[] = {
        {"folder missing", dir.File("none/o.las"), h, LAS_OUT_OPEN_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WriteLasPoints(c.path.c_str(), c.header, nullptr), c.result);
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
    // A point beyond what the header's extents can encode fails the write.
    g_RndPoints[2].X = 1e12;
    const std::string path = dir.File("far.las");
    EXPECT_EQ(WriteLasPoints(path.c_str(), h, nullptr), LAS_OUT_WRITE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(path));
    // An earlier file of the name stays as it was, and nothing is left beside it.
    for (const char* name : {"old.las", "old.LAZ"}) {
        SCOPED_TRACE(name);
        const std::string earlier = "earlier points of the survey\n";
        const std::string target = File(name, earlier);
        EXPECT_EQ(WriteLasPoints(target.c_str(), h, nullptr), LAS_OUT_WRITE_FAILED);
        EXPECT_EQ(ReadFileBytes(target), earlier);
        size_t files = 0;   // the file and any temporary beside it
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(target).parent_path()))
            files += e.path().filename().string().rfind(name, 0) == 0;
        EXPECT_EQ(files, 1u);
    }
}

// The file is written under a temporary name without the extension: the form
// still follows the target's name, and the new file replaces an earlier one.
TEST_F(LasTest, ExportFormFollowsTheTargetsName)
{
    SetPoints({"#FF0000", "#00FF00", "#0000FF"});
    ASSERT_EQ(LoadCloudlink(), 1);
    constexpr size_t AT_FORMAT = 104;
    for (const char* name : {"form.las", "form.LAZ"}) {
        SCOPED_TRACE(name);
        const std::string path = File(name, "earlier");
        ASSERT_EQ(WriteLasPoints(path.c_str(), LasOutHeader(nullptr), nullptr), LAS_OUT_DONE);
        const std::string bytes = ReadFileBytes(path);
        ASSERT_GT(bytes.size(), AT_FORMAT);
        EXPECT_EQ((static_cast<unsigned char>(bytes[AT_FORMAT]) & 0x80) != 0, name[5] == 'L');
        ResetDocumentArrays();
        ASSERT_EQ(Import(path), IMPORT_DONE);
        EXPECT_EQ(g_RndCount, 3);
        SetPoints({"#FF0000", "#00FF00", "#0000FF"});
    }
}

TEST_F(LasTest, ReadFilesListBoxesHoldTwentyFilesEach)
{
    struct Case {
        int files;
        std::vector<std::string> ranges;   // the last line of each box ("" without one)
    } cases[] = {{45, {"[1～20 / 45]", "[21～40 / 45]", "[41～45 / 45]"}},
                 {40, {"[1～20 / 40]", "[21～40 / 40]"}},
                 {7, {""}},
                 {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        std::vector<CString> list;
        for (int i = 0; i < c.files; ++i) {
            CString line;
            line.Format("[LAS ver.1.2] f%d.las", i + 1);
            list.push_back(line);
        }
        const std::vector<CString> boxes = ReadFilesBoxTexts(list);
        ASSERT_EQ(boxes.size(), c.ranges.size());
        for (size_t b = 0; b < boxes.size(); ++b) {
            const std::string text = Utf8(boxes[b].GetString());
            EXPECT_EQ(text.rfind(std::to_string(c.files) + Utf8("ファイル、正常に読み込みました") + "\n\n", 0), 0u);
            if (c.ranges[b].empty())
                EXPECT_EQ(text.find(Utf8("～")), std::string::npos);
            else
                EXPECT_EQ(text.substr(text.size() - Utf8(c.ranges[b].c_str()).size()), Utf8(c.ranges[b].c_str()));
        }
    }
}

// ---- Worker ----------------------------------------------------------------------

TEST_F(LasTest, ImportWorkerListsTheFilesRead)
{
    const std::string a = File("a.las", LasBytes(2, 3, {{1, 2, 3, 5, 1, 2, 3}}));
    const std::string b = File("b.las", LasBytes(4, 6, {{4, 5, 6, 7}, {7, 8, 9, 8}}));
    g_ImportKind = IMPORT_KIND_LAS;
    RunImportWorker({CString(a.c_str()), CString(b.c_str())}, {});
    g_ImportKind = IMPORT_KIND_TEXT;
    EXPECT_EQ(g_RndCount, 3);
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    EXPECT_EQ(reports.MessageBoxes()[0].text,
              "2" + Utf8("ファイル、正常に読み込みました") + "\n\n[LAS ver.1.2] a.las\n[LAS ver.1.4] b.las\n");
}

// The reader swept over files one slip away from a good one
// (tests/support/ReaderMutations.h): the offset of the points, the count of
// variable-length records and the point count made larger than the file or
// negative, each scale and offset not finite, the file cut before and inside
// each: refused, or read as exactly the points the file holds.
TEST_F(LasTest, BinaryMutationSweep)
{
    const std::string good = LasBytes(2, 1, {{1001.25, 2002.5, 3.75}, {1004.5, 2005.25, 6.5}, {998.75, 1997.5, -1.25}});
    std::vector<reader_mutations::BinaryField> fields = {
        {96, reader_mutations::BinaryField::COUNT}, {100, reader_mutations::BinaryField::COUNT},
        {107, reader_mutations::BinaryField::COUNT}};
    for (size_t at = 131; at <= 171; at += 8) fields.push_back({at, reader_mutations::BinaryField::REAL});
    SetPoints({"A"});
    const reader_mutations::Reader read = [&](const std::string& bytes) {
        SetPoints({"A"});
        reports.ClearMessageBoxes();
        if (Import(File("in.las", bytes)) == IMPORT_UNUSABLE) return reader_mutations::Refused(0);
        reader_mutations::Loaded r;
        r.kind = m_damaged ? reader_mutations::Loaded::LINES_LEFT_OUT : reader_mutations::Loaded::WHOLE;
        for (int32_t i = 2; i <= g_RndCount; ++i)
            r.values.insert(r.values.end(), {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
        return r;
    };
    EXPECT_EQ(reader_mutations::BinarySweep({"LAS", good, fields, read}), "");
}

// A file refused whole, or one that holds no point, adds nothing: the points
// held stay as saved, not marked changed (a later close asks nothing of them).
TEST_F(LasTest, AFileThatAddsNothingLeavesThePointsUnchanged)
{
    std::string cut = LasBytes(2, 3, {{1, 2, 3}, {4, 5, 6}});
    cut.resize(cut.size() - 10);
    const std::string refused = File("cut.las", cut);
    const std::string empty = File("empty.las", LasBytes(2, 3, {}));
    g_ImportKind = IMPORT_KIND_LAS;
    RunImportWorker({CString(File("held.las", LasBytes(2, 3, {{1, 2, 3}})).c_str())}, {});
    ASSERT_EQ(g_RndCount, 1);
    for (const std::string& path : {refused, empty}) {
        MarkUnmodified(DATA_PARTS_ALL);
        RunImportWorker({CString(path.c_str())}, {});
        EXPECT_EQ(g_RndCount, 1) << path;
        EXPECT_EQ(ModifiedParts(), 0u) << path;
    }
    g_ImportKind = IMPORT_KIND_TEXT;
}
