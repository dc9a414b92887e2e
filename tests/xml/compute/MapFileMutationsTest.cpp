// The map readers swept over files one slip away from a good one
// (tests/support/ReaderMutations.h): the numeric map's fixed columns and the
// DEM XML's values each refuse naming a line or load exactly what the file
// holds.

#include "app/DataStore.h"
#include "app/Geodesy.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"
#include "tests/xml/MapStoreTestSupport.h"
#include "xml/GsiDemRead.h"
#include "xml/NumericMapGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace reader_mutations;

class MapFileSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(100, 100, 16);
        g_PlaneZone = 9;
        g_DatumChoice = 1;
    }
    void TearDown() override { FreeDocumentArrays(); }
    std::string Put(const std::string& text)
    {
        const std::string path = dir.File("in.txt");
        WriteFileBytes(path, text);
        return path;
    }
    TestTempDir dir;
};

} // namespace

// A grid of 3 x 3 nodes in decimetres under its header.
TEST_F(MapFileSweep, NumericMap)
{
    std::string header = "      25000        2000003003038090014038300381300140432";
    header.resize(225, ' ');
    const std::string text = header + "111   \r\n" +
                             NumericMapRows(3, 3, {1234, 1251, 1262, 1305, -9999, 1327, 1411, 1420, 1436});
    const Reader read = [this](const std::string& t) {
        stNumericMap map;
        const std::string why = ReadNumericMapFile(Put(t).c_str(), &map);
        if (!why.empty()) {
            // A refusal of the header without a line names the file's first line.
            const std::string text = Cp932ToUtf8(why);
            const int64_t line = LineNamedIn(text);
            return Refused(line > 0 ? line : text.find(U8(u8"ヘッダー")) != std::string::npos ? 1 : 0);
        }
        Loaded r;
        r.kind = Loaded::WHOLE;
        r.values = {static_cast<double>(map.datum), static_cast<double>(map.columns), static_cast<double>(map.rows),
                    map.southLat, map.westLon, map.northLat, map.eastLon, static_cast<double>(map.zeroNodes)};
        r.values.insert(r.values.end(), map.z.begin(), map.z.end());
        return r;
    };
    EXPECT_EQ(Sweep({"numeric map", text, true, ' ', read}, ALL_SLIPS), "");
}

// A grid of 3 x 2 cells of values, the positions computed from the envelope.
TEST_F(MapFileSweep, DemXml)
{
    const std::string text = GsiDemText(3, 2, {"10.25", "11.50", "-1.75", "13.00", "14.125", "15.50"});
    const Reader read = [this](const std::string& t) {
        ResetDocumentArrays(100, 100, 16);
        stMapNumberFault fault;
        const GsiDemResult result = ReadGsiDemFile(DEM_READ, Put(t).c_str(), &fault);
        if (result == GsiDemResult::NoValues) {
            Loaded r;
            r.kind = Loaded::NOTHING;
            return r;
        }
        if (result != GsiDemResult::Read) return Refused(fault.line);
        Loaded r;
        r.kind = Loaded::WHOLE;
        for (int32_t i = 1; i <= g_RndCount; ++i)
            r.values.insert(r.values.end(), {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
        return r;
    };
    Family dem{"DEM XML", text, false, ',', read};
    dem.computed = true;
    EXPECT_EQ(Sweep(dem, ALL_SLIPS), "");
}
