// Map imports checked by outside programs. GDAL reads the same numeric map and
// PROJ's cs2cs places its cell centres in the zone, with and without the datum
// change; a DEM file generated from a GeoTIFF is read and every point, taken
// back to latitude and longitude by cs2cs, finds its own elevation there with
// gdallocationinfo. Basic-item files read through GDAL's templates for them
// give, per feature class, the features and every vertex the store holds.

#include "app/DataStore.h"
#include "app/Geodesy.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"
#include "tests/xml/MapStoreTestSupport.h"
#include "dxf/DxfLayers.h"
#include "tests/support/Utf8.h"
#include "xml/GsiDemImport.h"
#include "xml/GsiXmlImportRun.h"
#include "xml/NumericMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Zone 10 on the Tokyo datum (Bessel, shifted to the world system by the
// program's own translation) and on the world geodetic system.
const char* const kZone10 = "+proj=tmerc +lat_0=40 +lon_0=140.833333333333333 +k=0.9999 +x_0=0 +y_0=0";
const char* const kTokyo = "+ellps=bessel +towgs84=-146.414,507.337,680.507";
const char* const kWorld = "+ellps=GRS80 +towgs84=0,0,0";

// Lines of "a b" pairs through cs2cs from one system to another: the pairs it prints.
std::vector<std::pair<double, double>> Cs2cs(const TestTempDir& dir, const std::string& from, const std::string& to,
                                             const std::string& pairs)
{
    EXPECT_TRUE(WriteFileBytes(dir.File("pairs.txt"), pairs));
    std::istringstream out(RunCommand("cs2cs -f %.9f " + from + " +to " + to + " < '" + dir.File("pairs.txt") + "'"));
    std::vector<std::pair<double, double>> result;
    double a, b;
    std::string rest;
    while (out >> a >> b >> rest) result.push_back({a, b});
    return result;
}

// A numeric map with the dates and the fixed 1011-byte header records of the
// published files, values in decimetres row by row from the north.
std::string PublishedMemFile(int rows, int columns, int datum, const std::vector<int>& dm)
{
    char head[64];
    std::snprintf(head, sizeof head, "      25000%s%4d%03d%03d", "19971998", datum, columns, rows);
    std::string text = std::string(head) + "0380900" "1403830" "0381300" "1404320";
    text.resize(225, ' ');
    text += std::string(size_t(rows), '1');
    text.resize(1009, ' ');
    text += "\r\n";
    return text + NumericMapRows(rows, columns, dm);
}

TEST(GdalOutsideCheck, NumericMapNodesWhereGdalAndCs2csPlaceThem)
{
    ASSERT_TRUE(OutsideTools({"gdal_translate", "cs2cs"}));
    TestTempDir dir;
    const int R = 4, C = 5;
    std::vector<int> dm;
    for (int i = 0; i < R * C; ++i) dm.push_back(1000 + 37 * i - (i % 3) * 5);

    struct Case {
        int datum;          // the header's datum year: 2000 or more is the world system
        bool convert;
        const char* from;   // the file's datum
        const char* to;     // the datum the points are placed on
    };
    const Case cases[] = {
        {1999, false, kTokyo, kTokyo},
        {1999, true, kTokyo, kWorld},
        {2000, false, kWorld, kWorld},
        {2000, true, kWorld, kTokyo},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.datum) + (k.convert ? " converted" : ""));
        const std::string path = dir.File("a.mem");
        ASSERT_TRUE(WriteFileBytes(path, PublishedMemFile(R, C, k.datum, dm)));
        stNumericMap map;
        ASSERT_EQ(ReadNumericMapFile(path.c_str(), &map), "");
        stGridPlace place;
        PlaceZoneGrid(map, 10, k.datum >= 2000 ? 1 : 0, k.convert, &place);

        // GDAL's JDEM driver: one "longitude latitude value" line per cell centre, from the north-west.
        std::istringstream xyz(RunCommand("gdal_translate -q -of XYZ '" + path + "' /vsistdout/"));
        std::string pairs;
        std::vector<double> z;
        double lon, lat, value;
        while (xyz >> lon >> lat >> value) {
            char line[80];
            std::snprintf(line, sizeof line, "%.12f %.12f\n", lon, lat);
            pairs += line;
            z.push_back(value);
        }
        ASSERT_EQ(z.size(), size_t(R * C));
        const auto en = Cs2cs(dir, std::string("+proj=longlat ") + k.from, std::string(kZone10) + " " + k.to, pairs);
        ASSERT_EQ(en.size(), size_t(R * C));
        const double tolerance = k.convert ? 0.01 : 0.001;
        for (size_t i = 0; i < en.size(); ++i) {
            EXPECT_NEAR(place.X[i], en[i].second, tolerance) << i;
            EXPECT_NEAR(place.Y[i], en[i].first, tolerance) << i;
            EXPECT_NEAR(map.z[i], z[i], 1e-4) << i;
        }
    }
}

// The writer's grid through GDAL's reader of the format: a node that came in
// without data (the invalid first flag) reads as the format's no-data value
// (-9999 decimetres, -999.9), every other node as its height to the decimetre.
TEST(GdalOutsideCheck, TheWrittenNumericMapHoldsNoDataWhereGdalFindsIt)
{
    ASSERT_TRUE(OutsideTools({"gdal_translate"}));
    TestTempDir dir;
    ResetDocumentArrays(30000, 16, 16);
    g_RndCount = MESH_COLUMNS * MESH_ROWS;
    for (int i = 1; i <= g_RndCount; ++i) g_RndPoints[i].Z = (i % 991) * 0.41 - 20;
    for (int i : {1, 200, 5000, MESH_COLUMNS * MESH_ROWS}) g_RndPoints[i].flag1 = 1, g_RndPoints[i].Z = 0;
    const std::string path = dir.File("mesh.mem");
    ASSERT_TRUE(WriteNumericMapMeshFile(path));
    // GDAL knows the file by the survey and revision years, which the writer
    // leaves blank, and reads a header record of 1011 bytes (the writer's has
    // 1010): both as published before the rows go to it.
    std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.substr(11, 8), std::string(8, ' '));
    ASSERT_EQ(bytes.find("\r\n"), 1008u);
    ASSERT_TRUE(WriteFileBytes(path, bytes.replace(11, 8, "19971998").insert(1008, " ")));
    std::istringstream xyz(RunCommand("gdal_translate -q -of XYZ '" + path + "' /vsistdout/"));
    std::vector<double> z;
    for (double lon, lat, value; xyz >> lon >> lat >> value;) z.push_back(value);
    ASSERT_EQ(z.size(), size_t(g_RndCount));
    for (int i = 1; i <= g_RndCount; ++i) {
        const double want = g_RndPoints[i].flag1 == 1 ? -999.9 : std::round(g_RndPoints[i].Z * 10) / 10;
        ASSERT_NEAR(z[size_t(i - 1)], want, 1e-4) << i;
    }
}

// The generator: a GeoTIFF's cells (read back by GDAL as an ASCII grid) written
// as a DEM file over the same envelope.
std::string DemFileFromGeoTiff(const std::string& tiff)
{
    std::istringstream grid(RunCommand("gdal_translate -q -of AAIGrid '" + tiff + "' /vsistdout/"));
    int nx = 0, ny = 0;
    double west = 0, south = 0, cell = 0;
    std::string key;
    for (int i = 0; i < 5 && grid >> key; ++i) {
        if (key == "ncols") grid >> nx;
        else if (key == "nrows") grid >> ny;
        else if (key == "xllcorner") grid >> west;
        else if (key == "yllcorner") grid >> south;
        else if (key == "cellsize") grid >> cell;
    }
    std::vector<std::string> values;
    for (std::string v; values.size() < size_t(nx) * size_t(ny) && grid >> v;) values.push_back(v);
    if (nx <= 0 || ny <= 0 || values.size() != size_t(nx) * size_t(ny)) return "";
    return GsiDemText(nx, ny, values, "0 0", south, west, south + ny * cell, west + nx * cell);
}

TEST(GdalOutsideCheck, DemFileFromAGeoTiffGivesEveryPointItsOwnElevation)
{
    ASSERT_TRUE(OutsideTools({"gdal_translate", "gdallocationinfo", "cs2cs"}));
    RegisterTerravaResources();
    ResetDocumentArrays(100, 100, 16);
    TestTempDir dir;
    HeadlessUi ui;

    // 24 x 16 cells of 0.0002 degrees; elevations that differ from every neighbour.
    const int nx = 24, ny = 16;
    const double cell = 0.0002, west = 139.75, south = 35.66;
    std::string asc = "ncols 24\nnrows 16\nxllcorner 139.75\nyllcorner 35.66\ncellsize 0.0002\n";
    for (int r = 0; r < ny; ++r) {
        for (int c = 0; c < nx; ++c) asc += std::to_string(40 + 1.5 * r + 0.25 * c + 0.01 * ((r * 7 + c * 3) % 11)) + " ";
        asc += "\n";
    }
    ASSERT_TRUE(WriteFileBytes(dir.File("g.asc"), asc));
    const std::string tiff = dir.File("g.tif");
    ASSERT_EQ(std::system(("gdal_translate -q -ot Float32 -a_srs EPSG:6668 -of GTiff '" + dir.File("g.asc") + "' '" +
                           tiff + "'")
                              .c_str()),
              0);
    const std::string dem = DemFileFromGeoTiff(tiff);
    ASSERT_FALSE(dem.empty());
    ASSERT_TRUE(WriteFileBytes(dir.File("g.xml"), dem));

    g_PlaneZone = 9;
    g_DatumChoice = 1;
    ASSERT_EQ(ImportGsiDemXml(DEM_READ, dir.File("g.xml").c_str()), 0);
    ASSERT_EQ(g_RndCount, nx * ny);
    std::string pairs;
    for (int i = 1; i <= g_RndCount; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "%.6f %.6f\n", g_RndPoints[i].Y, g_RndPoints[i].X);
        pairs += line;
    }
    const char* const zone9 = "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80";
    const auto geo = Cs2cs(dir, zone9, "+proj=longlat +ellps=GRS80", pairs);
    ASSERT_EQ(geo.size(), size_t(nx * ny));
    // Each point at the centre of its cell, within about a centimetre (the reader places the points
    // between the corner cells in the plane), and on it its own value.
    std::string lonLat;
    for (size_t i = 0; i < geo.size(); ++i) {
        const auto [lon, lat] = geo[i];
        EXPECT_NEAR(lon, west + (double(i % nx) + 0.5) * cell, 1e-7) << i;
        EXPECT_NEAR(lat, south + ny * cell - (double(i / nx) + 0.5) * cell, 1e-7) << i;
        char line[80];
        std::snprintf(line, sizeof line, "%.12f %.12f\n", lon, lat);
        lonLat += line;
    }
    ASSERT_TRUE(WriteFileBytes(dir.File("lonlat.txt"), lonLat));
    std::istringstream found(
        RunCommand("gdallocationinfo -valonly -geoloc '" + tiff + "' < '" + dir.File("lonlat.txt") + "'"));
    for (int i = 1; i <= g_RndCount; ++i) {
        double z;
        ASSERT_TRUE(found >> z) << i;
        EXPECT_NEAR(g_RndPoints[i].Z, z, 1e-4) << i;
    }
}

// One feature of a basic-item file: a line (posList) or a point (pos), with an
// elevation when alti is not empty.
struct stFgdFeature {
    std::vector<std::pair<double, double>> latLon;
    const char* alti;
    int klass;   // the class the store must put it in
};

std::string FgdFile(const char* tag, bool point, const std::vector<stFgdFeature>& features)
{
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataset xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" "
                    "xmlns:gml=\"http://www.opengis.net/gml/3.2\" gml:id=\"D1\">\n";
    int id = 0;
    for (const stFgdFeature& f : features) {
        const std::string gid = std::string(tag) + std::to_string(++id);
        t += std::string("<") + tag + " gml:id=\"" + gid + "\">\n<fid>" + gid + "</fid>\n<orgGILvl>2500</orgGILvl>\n";
        char pos[64];
        if (point) {
            std::snprintf(pos, sizeof pos, "%.9f %.9f", f.latLon[0].first, f.latLon[0].second);
            t += "<pos>\n<gml:Point gml:id=\"" + gid + "-g\" srsName=\"fguuid:jgd2011.bl\">\n<gml:pos>" + pos +
                 "</gml:pos>\n</gml:Point>\n</pos>\n";
        } else {
            t += "<loc>\n<gml:Curve gml:id=\"" + gid + "-g\" srsName=\"fguuid:jgd2011.bl\">\n<gml:segments>\n"
                 "<gml:LineStringSegment>\n<gml:posList>\n";
            for (const auto& [lat, lon] : f.latLon) {
                std::snprintf(pos, sizeof pos, "%.9f %.9f\n", lat, lon);
                t += pos;
            }
            t += "</gml:posList>\n</gml:LineStringSegment>\n</gml:segments>\n</gml:Curve>\n</loc>\n";
        }
        if (*f.alti) t += std::string("<alti>") + f.alti + "</alti>\n";
        t += std::string("</") + tag + ">\n";
    }
    return t + "</Dataset>\n";
}

// The features GDAL finds in a file: each one's positions as longitude, latitude.
std::vector<std::vector<std::pair<double, double>>> OgrFeatures(const std::string& path)
{
    std::vector<std::vector<std::pair<double, double>>> features;
    std::istringstream out(RunCommand("ogrinfo -ro -q -al '" + path + "'"));
    for (std::string line; std::getline(out, line);) {
        const size_t open = line.find('(');
        if (line.rfind("  LINESTRING (", 0) != 0 && line.rfind("  POINT (", 0) != 0) continue;
        std::string list = line.substr(open + 1, line.rfind(')') - open - 1);
        for (char& ch : list)
            if (ch == ',') ch = ' ';
        std::istringstream pairs(list);
        features.emplace_back();
        for (double lon, lat; pairs >> lon >> lat;) features.back().push_back({lon, lat});
    }
    return features;
}

TEST(GdalOutsideCheck, BasicItemFilesHoldWhatGdalFindsInThem)
{
    ASSERT_TRUE(OutsideTools({"ogrinfo", "cs2cs"}));
    RegisterTerravaResources();
    ResetDocumentArrays(100, 100, 16);
    TestTempDir dir;
    HeadlessUi ui;
    const stMapClassStyle style = ClassStyle(30, 3.0);
    const std::vector<std::pair<double, double>> line3 = {{35.5, 139.5}, {35.5012345678, 139.5023456789},
                                                          {35.503, 139.4987654321}};
    const std::vector<std::pair<double, double>> line2 = {{35.61, 139.61}, {35.6111, 139.6122}};
    struct Case {
        const char* tag;
        bool point;
        std::vector<stFgdFeature> features;
    };
    const Case cases[] = {
        {"Cntr", false,
         {{line3, "100", GSI_INDEX_CONTOUR}, {line2, "-50", GSI_INDEX_CONTOUR}, {line2, "110", GSI_MAIN_CONTOUR}}},
        {"Cstline", false, {{line3, "", GSI_COAST}, {line2, "", GSI_COAST}}},
        {"AdmBdry", false, {{line3, "", GSI_BOUNDARY}}},
        {"RdEdg", false, {{line3, "", GSI_ROAD_EDGE}, {line2, "", GSI_ROAD_EDGE}}},
        {"RailCL", false, {{line2, "", GSI_RAILWAY}}},
        {"WL", false, {{line3, "", GSI_WATER_LINE}}},
        {"BldL", false, {{line2, "", GSI_BUILDING}, {line3, "", GSI_BUILDING}}},
        {"ElevPt", true, {{{{35.52, 139.52}}, "123.4", GSI_ELEVATION_POINT}, {{{35.53, 139.51}}, "7", GSI_ELEVATION_POINT}}},
        {"GCP", true, {{{{35.54, 139.55}}, "40.0", GSI_CONTROL_POINT}}},
    };
    const char* const zone9 = "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        const std::string path = dir.File(std::string(k.tag) + ".xml");
        ASSERT_TRUE(WriteFileBytes(path, FgdFile(k.tag, k.point, k.features)));
        const auto found = OgrFeatures(path);
        ASSERT_EQ(found.size(), k.features.size());
        std::string pairs;
        for (const auto& f : found)
            for (const auto& [lon, lat] : f) {
                char line[80];
                std::snprintf(line, sizeof line, "%.12f %.12f\n", lon, lat);
                pairs += line;
            }
        const auto en = Cs2cs(dir, "+proj=longlat +ellps=GRS80", zone9, pairs);

        DiscardDxfStore();
        g_PlaneZone = 9;
        g_DatumChoice = 1;
        ASSERT_EQ(ImportGsiXml(GSI_READ, path.c_str(), 0, style), 0);
        const std::vector<stDxfVertex> r = StoredVectors();
        ASSERT_EQ(r.size(), en.size());
        size_t at = 0;
        for (size_t f = 0; f < found.size(); ++f)
            for (size_t v = 0; v < found[f].size(); ++v, ++at) {
                SCOPED_TRACE(at);
                EXPECT_EQ(r[at].kind, k.point ? DXF_KIND_TEXT : v == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE);
                EXPECT_EQ(r[at].layer, style.layer[k.features[f].klass]);
                EXPECT_NEAR(r[at].X, en[at].second, 0.001);
                EXPECT_NEAR(r[at].Y, en[at].first, 0.001);
            }
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

} // namespace
