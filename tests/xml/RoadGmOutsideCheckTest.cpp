// A track read as stations, checked by outside programs: GDAL's ogrinfo lists the
// file's track points and PROJ's cs2cs places them in zone 9; the stations must
// be those points thinned to 1 m, each within 1 mm, with their elevations. The
// same walk is also written by gpsbabel.

#include "alignment/AlignmentRecords.h"
#include "app/DataStore.h"
#include "app/Geodesy.h"
#include "dxf/DxfLayers.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "sections/SectionStore.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"
#include "xml/RoadGmImport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct stTrackPoint {
    double lat, lon, ele, X = 0, Y = 0;
};

// Reads the GPX file at path as stations in zone 9 and checks them against the
// track points ogrinfo lists there, placed by cs2cs and thinned to 1 m.
void ExpectStationsOfOutsideTrack(const TestTempDir& dir, const std::string& path, size_t trackPoints)
{
    std::vector<stTrackPoint> points;
    {
        std::istringstream out(RunCommand("ogrinfo -ro -q -al '" + path + "' track_points"));
        std::string line;
        double ele = 0;
        while (std::getline(out, line)) {
            if (std::sscanf(line.c_str(), " ele (Real) = %lf", &ele) == 1) continue;
            double x, y;
            if (std::sscanf(line.c_str(), " POINT (%lf %lf", &x, &y) == 2) points.push_back({y, x, ele});
        }
    }
    ASSERT_EQ(points.size(), trackPoints);
    std::string input;
    for (const stTrackPoint& p : points) {
        char line[80];
        std::snprintf(line, sizeof line, "%.10f %.10f\n", p.lat, p.lon);
        input += line;
    }
    ASSERT_TRUE(WriteFileBytes(dir.File("geo.txt"), input));
    {
        std::istringstream out(RunCommand("cs2cs -f %.5f EPSG:6668 EPSG:6677 < '" + dir.File("geo.txt") + "'"));
        for (stTrackPoint& p : points) ASSERT_TRUE(out >> p.X >> p.Y >> input);
    }

    g_PlaneZone = 9;
    g_DatumChoice = 1;
    HeadlessUi ui;
    ui.AnswerMessageBoxes({IDNO});
    ASSERT_EQ(ImportGpxFile(GPX_READ, path.c_str()), 0);
    std::vector<const stTrackPoint*> kept{&points[0]};
    for (const stTrackPoint& p : points)
        if (std::hypot(p.X - kept.back()->X, p.Y - kept.back()->Y) >= 1.0) kept.push_back(&p);
    ASSERT_EQ(g_RsnStationCount, int32_t(kept.size()));
    double chainage = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const stRsnStation& s = g_RsnStations[i + 1];
        if (i > 0) chainage += std::hypot(kept[i]->X - kept[i - 1]->X, kept[i]->Y - kept[i - 1]->Y);
        EXPECT_NEAR(s.x, kept[i]->X, 0.001) << i;
        EXPECT_NEAR(s.y, kept[i]->Y, 0.001) << i;
        EXPECT_NEAR(s.chainage, chainage, 0.001) << i;
        EXPECT_NEAR(s.profileHeight, kept[i]->ele, 1e-9) << i;
    }
}

class RoadGmOutsideCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OutsideTools({"ogrinfo", "cs2cs"}));
        RegisterTerravaResources();
        ResetDocumentArrays(100, 100, 16);
        g_RsnStationCapacity = 0;
        g_OdnCapacity = ODN_START_CAPACITY;
        ResizeOdnBlocks();
    }
    void TearDown() override
    {
        FreeOdnBlocks();
        g_RsnStationCount = 0;
    }
    // 60 steps of 0.4, 0.7 and 1.5 m north-east: no run of them ends within a
    // millimetre of 1 m. Each position is (lat, lon, ele).
    static std::vector<std::array<double, 3>> Walk()
    {
        std::mt19937 rng(4812);
        const double steps[] = {0.4, 0.7, 1.5};
        std::vector<std::array<double, 3>> walk;
        double lat = 36.01, lon = 139.85;
        for (int i = 0; i < 60; ++i) {
            walk.push_back({lat, lon, 20 + 0.25 * i});
            const double d = steps[rng() % 3] / std::sqrt(2.0);
            lat += d / 110950.0, lon += d / 90200.0;
        }
        return walk;
    }
    TestTempDir dir;
};

TEST_F(RoadGmOutsideCheck, TrackStationsAgreeWithOgrinfoAndCs2cs)
{
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"t\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>ACTIVE LOG</name><trkseg>\n";
    for (const auto& p : Walk()) {
        char line[200];
        std::snprintf(line, sizeof line, "<trkpt lat=\"%.10f\" lon=\"%.10f\"><ele>%.2f</ele></trkpt>\n", p[0], p[1],
                      p[2]);
        gpx += line;
    }
    gpx += "</trkseg></trk></gpx>\n";
    const std::string path = dir.File("track.gpx");
    ASSERT_TRUE(WriteFileBytes(path, gpx));
    ExpectStationsOfOutsideTrack(dir, path, 60);
}

// The same walk written by gpsbabel (GPX 1.0, a file time, names on every
// point), once as the receiver's active log and once under another title.
TEST_F(RoadGmOutsideCheck, TracksWrittenByGpsbabel)
{
    ASSERT_TRUE(OutsideTools({"gpsbabel"}));
    std::string csv = "lat,lon,ele\n";
    for (const auto& p : Walk()) {
        char line[120];
        std::snprintf(line, sizeof line, "%.9f,%.9f,%.3f\n", p[0], p[1], p[2]);
        csv += line;
    }
    ASSERT_TRUE(WriteFileBytes(dir.File("walk.csv"), csv));
    for (const char* title : {"ACTIVE LOG", "walk"}) {
        SCOPED_TRACE(title);
        const std::string path = dir.File("babel.gpx");
        ASSERT_EQ(std::system(("gpsbabel -i unicsv -f '" + dir.File("walk.csv") +
                               "' -x transform,trk=wpt,del -x track,title=\"" + title + "\" -o gpx -F '" + path + "'")
                                  .c_str()),
                  0);
        ASSERT_NE(ReadFileBytes(path).find(std::string("<name>") + title + "</name>"), std::string::npos);
        ExpectStationsOfOutsideTrack(dir, path, 60);
    }
}

} // namespace
