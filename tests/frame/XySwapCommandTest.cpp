// The X/Y swap command on the demo site with its TIN: the boxes offered, the
// points and TIN swapped and swapped back byte for byte, the alignment with
// a cross section that runs into a continuation record, the drawing, and the
// derived data that go only when something was swapped. Headless.

#include "tests/frame/ProgramFixture.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/XyChangeDlg.h"
#include "contour/ContourState.h"
#include "contour/SliceContours.h"
#include "dxf/DxfStore.h"
#include "mesh/MeshModel.h"
#include "platform/fs/Path.h"
#include "sections/SectionStore.h"

#include <cstring>
#include <string>

namespace {

constexpr int BUTTON_RUN = 1467, BUTTON_STOP = 1072;

class XySwapTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        Command(ID_TIN_CALC);
        ASSERT_GT(g_TriLineCount, 2);
        MarkUnmodified(DATA_PARTS_ALL);
        g_MainDoc->SetModifiedFlag(FALSE);
    }
    void TearDown() override
    {
        g_IpCount = g_RsnStationCount = g_OdnCount = g_DxfVertexCount = 0;
        ProgramTest::TearDown();
    }
    // Runs the command ticking boxes and pressing button; the boxes' enabled states.
    std::vector<bool> Swap(std::vector<int> boxes, int button = BUTTON_RUN)
    {
        std::vector<bool> enabled;
        ui.OnModal(CXY_chg::IDD, [&](DialogDriver& d) {
            for (int id : {CXY_chg::IDC_RANDOM, CXY_chg::IDC_ROUTE, CXY_chg::IDC_DXF}) {
                enabled.push_back(d.IsEnabled(id));
                EXPECT_EQ(d.Check(id), 0);
            }
            for (int id : boxes) d.Click(id);
            d.Click(button);
        });
        Command(ID_XY_SWAP);
        return enabled;
    }
    static std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
    std::string PointAndTinBytes() const
    {
        return Bytes(g_RndPoints + 1, sizeof(stRndPoint) * g_RndCount) +
               Bytes(g_TriLines + 1, sizeof(stTriLine) * g_TriLineCount);
    }
    // Lines whose left apex lies on the right of start -> end.
    static int LeftApexesOnTheRight()
    {
        int wrong = 0;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            const int32_t a = TriPoint(l.start), b = TriPoint(l.end), c = l.left;
            if (c <= 0 || c > g_RndCount) continue;
            const stRndPoint &p = g_RndPoints[a], &q = g_RndPoints[b], &r = g_RndPoints[c];
            // Plan axes: X northing up, Y easting right.
            const double cross = (q.Y - p.Y) * (r.X - p.X) - (q.X - p.X) * (r.Y - p.Y);
            wrong += cross < 0;
        }
        return wrong;
    }
};

} // namespace

TEST_F(XySwapTest, PointsAndTinSwappedTwiceComeBackByteForByte)
{
    const std::string before = PointAndTinBytes();
    const int wrongBefore = LeftApexesOnTheRight();
    const stRndPoint first = g_RndPoints[1];
    const stTriLine line = g_TriLines[1];

    // Only the random data are there to swap.
    EXPECT_EQ(Swap({CXY_chg::IDC_RANDOM}), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(g_RndPoints[1].X, first.Y);
    EXPECT_EQ(g_RndPoints[1].Y, first.X);
    EXPECT_EQ(g_TriLines[1].start, line.end);
    EXPECT_EQ(g_TriLines[1].end, line.start);
    EXPECT_EQ(g_TriLines[1].left, line.left);
    // The mirror keeps every apex on its side.
    EXPECT_EQ(LeftApexesOnTheRight(), wrongBefore);
    EXPECT_TRUE(g_MainDoc->IsModified());
    // The reversed lines are the TIN's change: both parts are named unsaved.
    EXPECT_EQ(ModifiedParts(), DATA_PART_POINTS | DATA_PART_TIN);

    Swap({CXY_chg::IDC_RANDOM});
    EXPECT_EQ(PointAndTinBytes(), before);
}

TEST_F(XySwapTest, DerivedDataGoOnlyWhenSomethingWasSwapped)
{
    // The slice contours saved with the set too (".ct3"); the program does not read them back.
    const char* exts[] = {".ct1", ".ct2", ".ct3"};
    for (const char* ext : exts) ASSERT_TRUE(WriteFileBytes(data.File(std::string("site") + ext), "x"));
    ASSERT_EQ(g_SliceContourMem, nullptr);
    const auto derivedHeld = [] { return g_ContourValid != 0 && g_MeshValid != 0; };

    struct Case {
        const char* name;
        std::vector<int> boxes;
        int button;
        bool swapped;
    };
    const Case cases[] = {
        {"stop", {CXY_chg::IDC_RANDOM}, BUTTON_STOP, false},
        {"run with no box ticked", {}, BUTTON_RUN, false},
        {"run with the points", {CXY_chg::IDC_RANDOM}, BUTTON_RUN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ContourValid = g_ShowContours = -1;
        g_MeshValid = 1;
        const std::string before = PointAndTinBytes();
        Swap(c.boxes, c.button);
        EXPECT_EQ(PointAndTinBytes() != before, c.swapped);
        EXPECT_EQ(derivedHeld(), !c.swapped);
        EXPECT_EQ(g_MainDoc->IsModified() != FALSE, c.swapped);
        // The saved contour files still fit the saved points: they stay until a save over the set.
        for (const char* ext : exts) EXPECT_TRUE(PathFileExists(data.File(std::string("site") + ext).c_str()));
        EXPECT_EQ(g_ContourFilesStale != 0, c.swapped);
    }
    ASSERT_TRUE(g_MainDoc->DoFileSave());
    for (const char* ext : exts) EXPECT_FALSE(PathFileExists(data.File(std::string("site") + ext).c_str()));
}

TEST_F(XySwapTest, AlignmentSectionsAndDrawingSwap)
{
    // Two IPs, one station, two cross sections: the first one so wide that its
    // rows run into a continuation record.
    g_IpCount = 2;
    g_IpPoints[1].x = 1.0, g_IpPoints[1].y = 2.0;
    g_IpPoints[2].x = 3.0, g_IpPoints[2].y = 4.0;
    ASSERT_EQ(ResizeRsnArray(4), 0);
    g_RsnStationCapacity = 3;
    g_RsnStationCount = 1;
    stRsnStation& st = g_RsnStations[1];
    st.x = 10, st.y = 20, st.leftX = 11, st.leftY = 21, st.rightX = 12, st.rightY = 22;

    g_OdnCapacity = 8;
    ASSERT_EQ(ResizeOdnBlocks(), 0);
    constexpr int32_t WIDE = 300;
    {
        COdnBlockLock lock(g_OdnBlockMem);
        ASSERT_NE(lock.Block(), nullptr);
        stOdnStation* s1 = GetOdnRecord(lock.Block(), 1);
        s1->leftCount = WIDE;
        s1->rightCount = 2;
        s1->extraRecords = OdnExtraRecordsFor(WIDE);
        ASSERT_EQ(s1->extraRecords, 1);
        s1->centreX = 5, s1->centreY = 6;
        for (int32_t r = 1; r <= WIDE; ++r) OdnRow(s1, r)->leftX = r, OdnRow(s1, r)->leftY = -r;
        OdnRow(s1, 2)->rightX = 7, OdnRow(s1, 2)->rightY = 8;
        OdnRow(s1, 3)->rightX = 70, OdnRow(s1, 3)->rightY = 80;   // beyond its right count
        g_OdnCount = 2;
        g_OdnExtraRecords = 1;
        stOdnStation* s2 = GetOdnRecord(lock.Block(), 2);
        ASSERT_EQ(reinterpret_cast<uint8_t*>(s2) - reinterpret_cast<uint8_t*>(s1), 2 * static_cast<ptrdiff_t>(ODN_RECORD_BYTES));
        s2->leftCount = 1;
        s2->centreX = 30, s2->centreY = 40;
        OdnRow(s2, 1)->leftX = 31, OdnRow(s2, 1)->leftY = 41;
    }
    ASSERT_EQ(ResizeDxfVertexArray(3), 0);
    g_DxfVertexCount = 2;
    {
        auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
        v[1].X = 100, v[1].Y = 200;
        v[2].X = 300, v[2].Y = 400;
        GlobalUnlock(g_DxfVertices);
    }

    g_ContourValid = 1;   // contours of the points, which stay as they are
    EXPECT_EQ(Swap({CXY_chg::IDC_ROUTE, CXY_chg::IDC_DXF}), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(g_ContourValid, 1);
    EXPECT_EQ(g_ContourFilesStale, 0);
    EXPECT_EQ(g_IpPoints[2].x, 4.0);
    EXPECT_EQ(g_IpPoints[2].y, 3.0);
    EXPECT_EQ(st.x, 20);
    EXPECT_EQ(st.leftY, 11);
    EXPECT_EQ(st.rightX, 22);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s1 = GetOdnRecord(lock.Block(), 1);
        EXPECT_EQ(s1->centreX, 6);
        EXPECT_EQ(OdnRow(s1, 1)->leftX, -1);
        EXPECT_EQ(OdnRow(s1, WIDE)->leftX, -WIDE);   // in the continuation record
        EXPECT_EQ(OdnRow(s1, WIDE)->leftY, WIDE);
        EXPECT_EQ(OdnRow(s1, 2)->rightX, 8);
        EXPECT_EQ(OdnRow(s1, 3)->rightX, 70);        // not a row of the section
        stOdnStation* s2 = GetOdnRecord(lock.Block(), 2);
        EXPECT_EQ(s2->centreX, 40);
        EXPECT_EQ(OdnRow(s2, 1)->leftX, 41);
    }
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    EXPECT_EQ(v[1].X, 200);
    EXPECT_EQ(v[2].Y, 300);
    GlobalUnlock(g_DxfVertices);
    // The points stayed.
    EXPECT_EQ(Swap({}, BUTTON_STOP).size(), 3u);
}
