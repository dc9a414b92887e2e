/*
 * Fills the document's globals with one known alignment and its sections, and takes snapshots of
 * that state as bytes. RouteDataTest empties the globals before each test. MakeAlignment then
 * computes the stations, and MakeSections builds on them, since AddSection reads a station's
 * centre and stakes; WriteSet runs the two in that order and then calls the file writers.
 * SetState::Now copies the same globals into strings and vectors, so a test can compare the state
 * from before a read with the state after it. The paging file at g_QdnTempPath is shared:
 * MakeSections writes it and the snapshot reads it back.
 */
#pragma once
// A small alignment data set on the document's globals for the file tests: a
// 90-degree right turn with R 100 and kanji names (IA 90: TL 100.00000,
// CL 157.07963, SL 41.42136), stations every 50 m with one plus station, three
// sections with named points, two longitudinal points and two quick sections in
// a paging file of the test's own; and the state of the set's globals, to
// compare before and after a file is refused.

#include "alignment/MainPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/RouteSettings.h"
#include "alignment/SectionFiles.h"
#include "alignment/StationCalc.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "platform/fs/FileStream.h"
#include "resources/ProgramResources.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/alignment/AlignmentFixture.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Every global the readers of the set fill, as bytes, and the paging file: the
// head, the counts and the first points of each of its records.
struct SetState {
    // Raw bytes of the tables, in which element 0 is included although the records count from 1.
    std::string ips, plus, stations, otherIps, otherStations, sections, profile, paging, names, mainPoints, points;
    std::vector<int32_t> counts;
    std::vector<double> settings;

    static SetState Now()
    {
        SetState s;
        // The IP table is taken at its full size whatever g_IpCount says, so a change beyond the
        // last IP shows too. The tables below end at their own counts.
        s.ips = Bytes(g_IpPoints, IP_TABLE_SIZE + 1);
        s.plus = Bytes(g_PlusStations, g_PlusStationCount + 1);
        s.stations = Bytes(g_RsnStations, g_RsnStationCount + 1);
        s.otherIps = Bytes(g_OtherIpPoints, g_OtherIpCount + 1);
        s.otherStations = Bytes(g_OtherRsnStations, g_OtherRsnStationCount + 1);
        {
            // The block is held only while its bytes are copied; the inner scope releases it
            // before the other tables are read.
            COdnBlockLock lock(g_OdnBlockMem);
            s.sections.assign(static_cast<const char*>(lock.Block()),
                              ODN_RECORD_BYTES * static_cast<size_t>(g_OdnCount + g_OdnExtraRecords + 1));
        }
        s.profile = Bytes(g_ProfilePoints, g_ProfilePointCount + 1);
        s.mainPoints = Bytes(g_MainPoints, g_MainPointCount + 1);
        s.points = Bytes(g_RndPoints, g_RndCount + 1);
        s.paging = PagingDigest();
        s.names = std::string(g_DefaultSaveName) + "|" + g_DataName;
        s.counts = {g_IpCount, g_PlusStationCount, g_RsnStationCount, g_OtherIpCount, g_OtherRsnStationCount,
                    g_OdnCount, g_ProfilePointCount, g_QdnCount, g_RsnStartNumber, g_RsnCalcMode, g_MainPointCount,
                    g_RndCount, g_MainPointNaming};
        s.settings = {g_AlgExtension[0], g_AlgExtension[1], g_StationPitch[0], g_StationPitch[1], g_OdnWidth[0],
                      g_OdnWidth[1], g_RsnStartChainage};
        return s;
    }
    // Compares member by member. The tables compare by bit pattern, where -0.0 differs from 0.0,
    // while the doubles in settings compare by value.
    bool operator==(const SetState&) const = default;

private:
    // Reads the file through a handle of its own. A file that cannot be opened gives an empty
    // digest, the same as a file with no records.
    static std::string PagingDigest()
    {
        constexpr size_t POINTS = 8;
        std::string digest;
        FILE* fp = kfopen(g_QdnTempPath, "rb");
        if (!fp) return digest;
        // Adds a range whole or not at all, so a truncated file yields a shorter digest and
        // compares unequal to the full one.
        const auto take = [&](off_t at, size_t bytes) {
            std::string part(bytes, '\0');
            if (fseeko(fp, at, SEEK_SET) == 0 && std::fread(part.data(), 1, bytes, fp) == bytes) digest += part;
        };
        for (off_t record = 0; record < g_QdnCount; ++record) {
            // Records lie back to back from the start of the file; record 1 begins at
            // sizeof(stQdnSection).
            const off_t at = record * static_cast<off_t>(sizeof(stQdnSection));
            take(at, offsetof(stQdnSection, left));
            // Both sides have the same layout, so the field offsets within stQdnSide are added to
            // the offset of the side. The four bytes at the start of a side are taken first.
            for (size_t side : {offsetof(stQdnSection, left), offsetof(stQdnSection, right)}) {
                take(at + side, sizeof(int32_t));
                for (size_t field : {offsetof(stQdnSide, distance), offsetof(stQdnSide, height),
                                     offsetof(stQdnSide, x), offsetof(stQdnSide, y)})
                    take(at + side + field, POINTS * sizeof(double));
            }
        }
        std::fclose(fp);
        return digest;
    }
    template <typename T>
    static std::string Bytes(const T* records, int32_t count)
    {
        // A table that is not allocated gives an empty string, so two unallocated tables compare
        // equal.
        return records ? std::string(reinterpret_cast<const char*>(records), sizeof(T) * static_cast<size_t>(count))
                       : std::string();
    }
};

class RouteDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays();
        InitRouteSectionSettings();
        ResizeOdnBlocks();
        ResizeOdnSftBlocks();
        ClearSectionData();
        g_IpCount = g_RsnStationCount = g_OtherIpCount = g_OtherRsnStationCount = g_PlusStationCount = 0;
        g_MainPointCount = 0;
        g_ProfilePointCount = 0;
        g_QdnCount = 0;
        // Set for each test anew, because dir is a member of the fixture and each test gets its
        // own fixture object.
        std::snprintf(g_QdnTempPath, sizeof(g_QdnTempPath), "%s", dir.File("paging.$$$").c_str());
    }
    void TearDown() override
    {
        FreeOdnBlocks();
        g_QdnTempPath[0] = '\0';
    }

    // The alignment with its stations.
    void MakeAlignment()
    {
        // Has to come first: it restores the route settings and sets the plus station count to 0,
        // which would undo the assignments below.
        SetDocumentIps(RightAngleCurve("起点", "交差点", "終点"));
        g_StationPitch[0] = 50.0;
        g_OdnWidth[0] = g_OdnWidth[1] = 10.0;
        // Lies inside the arc, which runs from 300 - 100 = 200 to 357.08 with BP at chainage 0.
        g_PlusStations[1] = 250.0;
        g_PlusStationCount = 1;
        CalcAlignmentStations();
        ResizeOdnBlocks();
        ResizeOdnSftBlocks();
        ClearSectionData();
    }

    struct PointSpec {
        double offset, height;
        const char* name;
    };
    // Section n on route station n: its points placed along the stakes.
    void AddSection(int32_t n, double ground, std::vector<PointSpec> left, std::vector<PointSpec> right)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        // Record n starts n fixed-size records into the block; record 0 is left alone, as the
        // sections count from 1.
        stOdnStation* s = reinterpret_cast<stOdnStation*>(static_cast<uint8_t*>(lock.Block()) + ODN_RECORD_BYTES * n);
        const stRsnStation& r = g_RsnStations[n];
        s->number = n;
        std::snprintf(s->name, sizeof(s->name), "%s", r.name);
        s->chainage = r.chainage;
        s->distance = n == 1 ? 0.0 : r.chainage - g_RsnStations[n - 1].chainage;
        s->groundHeight = ground;
        s->planHeight = n == 2 ? 12.25 : 0.0;
        s->centreX = r.x;
        s->centreY = r.y;
        // The stakes stand 10 m out, the width MakeAlignment sets, so a tenth of the way from
        // centre to stake is a unit vector. A different g_OdnWidth needs a different divisor here.
        s->leftUnitX = (r.leftX - r.x) / 10;
        s->leftUnitY = (r.leftY - r.y) / 10;
        s->rightUnitX = (r.rightX - r.x) / 10;
        s->rightUnitY = (r.rightY - r.y) / 10;
        s->leftCount = static_cast<int32_t>(left.size());
        s->rightCount = static_cast<int32_t>(right.size());
        // Left and right points share the rows: row k holds the k-th point of either side, and
        // rows start at 1.
        for (size_t k = 0; k < left.size(); ++k) {
            stOdnPoint* p = OdnRow(s, static_cast<int32_t>(k) + 1);
            p->leftOffset = left[k].offset;
            p->leftHeight = left[k].height;
            // Left offsets are stored negative but measured along the left unit vector, so -5.0
            // places the point 5 m out on the left. Right offsets are positive and need no fabs.
            p->leftX = s->centreX + std::fabs(left[k].offset) * s->leftUnitX;
            p->leftY = s->centreY + std::fabs(left[k].offset) * s->leftUnitY;
            p->leftNamed = left[k].name ? 1 : 0;
            std::snprintf(p->leftName, sizeof(p->leftName), "%s", left[k].name ? left[k].name : "");
        }
        for (size_t k = 0; k < right.size(); ++k) {
            stOdnPoint* p = OdnRow(s, static_cast<int32_t>(k) + 1);
            p->rightOffset = right[k].offset;
            p->rightHeight = right[k].height;
            p->rightX = s->centreX + right[k].offset * s->rightUnitX;
            p->rightY = s->centreY + right[k].offset * s->rightUnitY;
            p->rightNamed = right[k].name ? 1 : 0;
            std::snprintf(p->rightName, sizeof(p->rightName), "%s", right[k].name ? right[k].name : "");
        }
        // Keeps the highest section number, so adding a lower section later does not shrink the
        // count.
        g_OdnCount = std::max(g_OdnCount, n);
    }

    // Three sections, two longitudinal points, two quick sections.
    void MakeSections()
    {
        // The left offset -0.0 puts a point on the centre line while its sign bit still marks a
        // bit pattern other than 0.0.
        AddSection(1, 10.5, {{-0.0, 10.45, nullptr}, {-5.0, 10.0, "法肩"}}, {{5.0, 11.0, nullptr}, {10.0, 11.5, "法尻"}});
        AddSection(2, 11.25, {{-10.0, 10.0, nullptr}}, {{2.5, 11.5, nullptr}});
        AddSection(3, 12.0, {}, {{7.5, 13.0, "杭"}});
        g_SectionsComputed = 1;
        ResizeSectionPointArray(10);
        g_ProfilePointCapacity = 10;
        // The first point lies halfway between sections 1 and 2, with the mean of their ground
        // heights: (10.5 + 11.25) / 2 = 10.875. It has no name and -1 where the second point, on
        // section 2, has 2.
        g_ProfilePoints[1] = stProfilePoint{25.0, 10.875, 10.8, 25.0, 0.0, -1, ""};
        g_ProfilePoints[2] = stProfilePoint{50.0, 11.25, 0.0, 50.0, 0.0, 2, "NO1"};
        g_ProfilePointCount = 2;

        FILE* fp = kfopen(g_QdnTempPath, "wb");
        stQdnSection& q = g_QdnPageBuffer;
        std::memset(static_cast<void*>(&q), 0, sizeof(q));
        q.number = 7;
        std::snprintf(q.name, sizeof(q.name), "%s", "断面A");
        q.chainage = 50.0;
        q.groundHeight = 11.25;
        q.startX = 50.0;
        q.right.count = 2;
        q.left.count = -2;
        // Right points lie at distances 4 and 8, left points at 8 and 12, so a mix-up of the sides
        // changes the values.
        for (int j = 1; j <= 2; ++j) {
            q.right.distance[j] = 4.0 * j;
            q.right.height[j] = 11.0 + j;
            q.right.x[j] = 50.0;
            q.right.y[j] = 4.0 * j;
            q.left.distance[j] = 4.0 * j + 4.0;
            q.left.height[j] = 11.5 + j;
            q.left.x[j] = 50.0;
            q.left.y[j] = 4.0 * j + 4.0;
        }
        WriteQdnPage(fp, q);
        // The buffer is reused without clearing: the second record keeps the right points 1 and 2,
        // the ground height and the start of the first, and adds a third right point. Its left
        // count is 0 although the left arrays still hold values.
        q.number = 8;
        std::snprintf(q.name, sizeof(q.name), "%s", "NO2");
        q.chainage = 100.0;
        q.right.count = 3;
        q.left.count = 0;
        q.right.distance[3] = 12.5;
        q.right.height[3] = 9.75;
        WriteQdnPage(fp, q);
        std::fclose(fp);
        g_QdnCount = 2;
    }

    // The alignment and the sections, and every file of their set "set.ALG"
    // written; the path of its ".ALG".
    std::string WriteSet()
    {
        MakeAlignment();
        MakeSections();
        const std::string base = dir.File("set.ALG");
        // The writers report success with -1. EXPECT is used because an ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_EQ(SaveAlgFile(base.c_str()), -1);
        EXPECT_EQ(WriteRsnFile(base.c_str()), -1);
        EXPECT_EQ(WriteYsoFile(base.c_str()), -1);
        EXPECT_EQ(WriteOdnJdnFiles(base.c_str()), -1);
        EXPECT_EQ(WriteQdnFile(base.c_str()), -1);
        return base;
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const ReportedBox& box : ui.MessageBoxes()) texts.push_back(box.text);
        return texts;
    }

    ReportRecorder ui;
    TestTempDir dir;
};
