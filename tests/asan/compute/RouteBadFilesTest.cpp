// Every reader of an alignment data set over the crafted bad files of
// tests/alignment/data/bad (each named after what is wrong with it), with the
// readers and the tables they fill compiled under AddressSanitizer, so that a
// read or write outside an array fails the run. A damaged file is refused with
// a message naming it and the alignment, stations, sections and quick sections
// held before stay as they were; a file over a limit is cut there, with a
// message where one is due.

#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/RouteSettings.h"
#include "alignment/SectionFiles.h"
#include "alignment/SimaFiles.h"
#include "app/DataStore.h"
#include "platform/fs/FileStream.h"
#include "resources/ProgramResources.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// The alignment data a refused file must leave alone.
struct Held {
    // The tables are kept as raw bytes, so a change in a single field of a copied record shows
    // when two copies are compared.
    std::string ips, stations, profile, paging;
    int32_t ipCount, stationCount, odnCount, profileCount, qdnCount;

    // Takes the copy from the globals as they stand, so it is called once after MakeHeldData and
    // once after the reader has run.
    static Held Now()
    {
        Held h;
        h.ips.assign(reinterpret_cast<const char*>(g_IpPoints), sizeof(g_IpPoints));
        // The tables are filled from index 1, so count + 1 records are needed to take in the last
        // one: with 11 stations, records 0 to 11 are copied.
        h.stations.assign(reinterpret_cast<const char*>(g_RsnStations), sizeof(stRsnStation) * (g_RsnStationCount + 1));
        h.profile.assign(reinterpret_cast<const char*>(g_ProfilePoints), sizeof(stProfilePoint) * (g_ProfilePointCount + 1));
        // MakeHeldData writes its quick section to the paging file, so the file's bytes are
        // compared along with the count.
        h.paging = ReadFileBytes(g_QdnTempPath);
        h.ipCount = g_IpCount;
        h.stationCount = g_RsnStationCount;
        h.odnCount = g_OdnCount;
        h.profileCount = g_ProfilePointCount;
        h.qdnCount = g_QdnCount;
        return h;
    }
};

// Three IPs, their stations every 20 m, one section, two longitudinal points
// and one quick section.
void MakeHeldData(const std::string& paging)
{
    InitRouteSectionSettings();
    ResizeOdnBlocks();
    ResizeOdnSftBlocks();
    ClearSectionData();
    const double xy[3][2] = {{0, 0}, {100, 0}, {100, 100}};
    for (int k = 1; k <= 3; ++k) {
        g_IpPoints[k] = stIpPoint{};
        std::snprintf(g_IpPoints[k].name, IP_NAME_BYTES, "%s", k == 1 ? "BP" : k == 3 ? "EP" : "IP");
        g_IpPoints[k].number = k == 2 ? 1 : 0;
        g_IpPoints[k].x = xy[k - 1][0];
        g_IpPoints[k].y = xy[k - 1][1];
        // The types 41, 42 and 43 differ from point to point, and the YSO case relies on seeing 42
        // and 43 replaced.
        g_IpPoints[k].curveType = 40 + k;
    }
    g_IpCount = 3;
    // Twenty stations are allowed for and eleven filled, which leaves room after the last one.
    ResizeRsnArray(20);
    g_RsnStationCapacity = 20;
    g_RsnStationCount = 11;
    for (int32_t i = 1; i <= g_RsnStationCount; ++i) {
        g_RsnStations[i] = stRsnStation{};
        g_RsnStations[i].kind = RSN_KIND_STRAIGHT;
        g_RsnStations[i].chainage = 20.0 * (i - 1);
        // The stations follow the two legs of the IPs: chainage 80 lies at (80, 0), and chainage
        // 140, past the corner at 100, at (100, 40).
        g_RsnStations[i].x = std::min(100.0, 20.0 * (i - 1));
        g_RsnStations[i].y = std::max(0.0, 20.0 * (i - 1) - 100.0);
        std::snprintf(g_RsnStations[i].name, RSN_NAME_BYTES, "NO%d", i - 1);
    }
    {
        COdnBlockLock lock(g_OdnBlockMem);
        // One record's length past the start of the block is record 1, since this table too is
        // counted from 1. The braces end the lock as soon as the record is filled.
        auto* s = reinterpret_cast<stOdnStation*>(static_cast<uint8_t*>(lock.Block()) + ODN_RECORD_BYTES);
        s->number = 1;
        s->rightCount = 1;
        OdnRow(s, 1)->rightOffset = 5.0;
        g_OdnCount = 1;
    }
    ResizeSectionPointArray(10);
    g_ProfilePointCapacity = 10;
    g_ProfilePointCount = 2;
    g_ProfilePoints[1] = stProfilePoint{10.0, 1.0, 0.0, 10.0, 0.0, -1, "A"};
    g_ProfilePoints[2] = stProfilePoint{20.0, 2.0, 0.0, 20.0, 0.0, 2, "B"};
    std::snprintf(g_QdnTempPath, sizeof(g_QdnTempPath), "%s", paging.c_str());
    FILE* fp = kfopen(g_QdnTempPath, "wb");
    // The page buffer is a global that an earlier file's reader may have filled, so it is zeroed
    // before the one field that matters is set.
    std::memset(static_cast<void*>(&g_QdnPageBuffer), 0, sizeof(g_QdnPageBuffer));
    g_QdnPageBuffer.number = 5;
    WriteQdnPage(fp, g_QdnPageBuffer);
    std::fclose(fp);
    g_QdnCount = 1;
}

enum class Outcome {
    Refused,     // a message naming the file; everything as it was
    Cut,         // read up to a limit, with this many messages
};

struct BadFile {
    const char* name;
    // Returns -1 for a refused file. ReadQdnFile tells a refusal by 0, so its rows wrap it in a
    // lambda that turns 0 into -1.
    std::function<int(const char*)> read;
    Outcome outcome;
    // The exact number expected, for both outcomes; a file can also be cut without a message, as
    // the YSO row with 0 shows.
    size_t messages;
    // Also runs for a refused file that has one; an empty function tests false and is skipped.
    std::function<void()> check;   // what a cut file leaves
};

class RouteBadFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(100, 100, 10);
    }
    void TearDown() override
    {
        FreeOdnBlocks();
        FreeDocumentArrays();
        // The path names a file in the temporary directory of the last case, so it must not
        // outlive the test.
        g_QdnTempPath[0] = '\0';
    }
};

} // namespace

TEST_F(RouteBadFiles, EachIsRefusedOrCutAndNothingLeavesItsArray)
{
    const BadFile files[] = {
        {"alg_600_ips.ALG", ReadAlgFile, Outcome::Cut, 1,
         [] {
             // The count stops exactly at the table's size, and the last entry is filled, so the
             // cut comes neither early nor late.
             EXPECT_EQ(g_IpCount, IP_TABLE_SIZE);
             EXPECT_EQ(g_IpPoints[IP_TABLE_SIZE].x, 4990.0);
             EXPECT_EQ(g_PlusStationCount, 1);
         }},
        {"alg_600_ips.ALG", ReadOtherAlgFile, Outcome::Cut, 1,
         [] {
             EXPECT_EQ(g_OtherIpCount, IP_TABLE_SIZE);
             EXPECT_EQ(g_OtherIpPoints[IP_TABLE_SIZE].number, IP_SEPARATOR);
         }},
        {"alg_nul_bytes.ALG", ReadAlgFile, Outcome::Refused, 1, {}},
        {"alg_empty.ALG", ReadAlgFile, Outcome::Refused, 1, {}},
        {"rsn_cut_block.RSN", ReadRsnFile, Outcome::Refused, 1, {}},
        {"rsn_nul_bytes.RSN", ReadRsnFile, Outcome::Refused, 1, {}},
        {"rsn_cut_block.RSN", ReadOtherRsnFile, Outcome::Refused, 1, [] { EXPECT_EQ(g_OtherRsnStationCount, 0); }},
        {"yso_cut_block.YSO", ReadYsoFile, Outcome::Refused, 1, {}},
        {"yso_more_blocks_than_ips.YSO", ReadYsoFile, Outcome::Cut, 0,
         [] {
             // Three IPs are held, so blocks for IPs 2 and 3 take effect. IP 4 lies past the count
             // and must stay without a curve type.
             EXPECT_EQ(g_IpPoints[2].curveType, CURVE_ANGLE);
             EXPECT_EQ(g_IpPoints[3].curveType, CURVE_ANGLE);
             EXPECT_EQ(g_IpPoints[4].curveType, 0);
         }},
        {"odn_cut_header.ODN", ReadOdnFile, Outcome::Refused, 1, {}},
        {"jdn_huge_cross_count.JDN", ReadJdnFile, Outcome::Refused, 1, {}},
        {"qdn_huge_right_count.QDN", [](const char* p) { return ReadQdnFile(p) == 0 ? -1 : 0; }, Outcome::Refused, 1,
         {}},
        {"qdn_left_not_minus_right.QDN", [](const char* p) { return ReadQdnFile(p) == 0 ? -1 : 0; },
         Outcome::Refused, 1, {}},
        {"sima_nul_bytes.SIM", ReadRouteSima, Outcome::Refused, 1, {}},
        {"sima_stakes_past_stations.SIM", ReadRouteSima, Outcome::Cut, 2,
         [] {
             // The file's own two stations have taken the place of the eleven held ones.
             EXPECT_EQ(g_RsnStationCount, 2);
             EXPECT_EQ(g_RsnStations[2].leftX, 100.0);   // the second stake; the others had no station
             EXPECT_EQ(g_RsnStations[1].leftX, 0.0);
         }},
    };
    for (const BadFile& f : files) {
        SCOPED_TRACE(f.name);
        // A new recorder for each file starts the message count from zero.
        ReportRecorder ui;
        TestTempDir dir;
        // The copy keeps the file's name, because the message is searched for it below.
        const std::string copy = dir.File(f.name);
        ASSERT_TRUE(WriteFileBytes(copy, ReadFileBytes(TestDataPath("alignment", (std::string("bad/") + f.name).c_str()))));
        MakeHeldData(dir.File("paging.$$$"));
        // MakeHeldData does not touch the other alignment, so its counts are cleared here; the row
        // for ReadOtherRsnFile expects 0 after a refusal.
        g_OtherIpCount = g_OtherRsnStationCount = 0;
        const Held before = Held::Now();

        const int result = f.read(copy.c_str());
        // An assertion that ends the test, since the text of message 0 is read below for refused
        // files.
        ASSERT_EQ(ui.MessageBoxes().size(), f.messages);
        if (f.check) f.check();
        // A cut file has replaced held data, so the comparison with the earlier copy applies to
        // refused files alone.
        if (f.outcome == Outcome::Cut) continue;

        EXPECT_EQ(result, -1);
        // Drops the dot and the three letters of the extension: alg_empty.ALG is looked for as
        // alg_empty.
        const std::string stem = std::string(f.name).substr(0, std::strlen(f.name) - 4);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(stem), std::string::npos) << ui.MessageBoxes()[0].text;
        const Held after = Held::Now();
        EXPECT_EQ(after.ipCount, before.ipCount);
        // Compared inside EXPECT_TRUE, so a failure prints the short text and not whole tables of
        // raw bytes.
        EXPECT_TRUE(after.ips == before.ips) << "IPs changed";
        EXPECT_EQ(after.stationCount, before.stationCount);
        EXPECT_TRUE(after.stations == before.stations) << "stations changed";
        EXPECT_EQ(after.odnCount, before.odnCount);
        EXPECT_EQ(after.profileCount, before.profileCount);
        EXPECT_TRUE(after.profile == before.profile) << "longitudinal points changed";
        EXPECT_EQ(after.qdnCount, before.qdnCount);
        EXPECT_TRUE(after.paging == before.paging) << "paging file changed";
    }
}
