// Owner flags on TINs made by CalcTin, the marking of bad triangles and the
// orientation repair, on triangles planted so that all three of their lines see
// them from the left (owned by no line), as a faulty merge leaves them. The
// reports are read without windows.

#include "app/EditState.h"
#include "app/StartValues.h"
#include "platform/kernel/TestSwitches.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/UnownedTriangles.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinCheck.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace {

class TinCheckTest : public TinReportedTest {};

TEST_F(TinCheckTest, EveryTriangleOfATinHasExactlyOneOwner)
{
    const std::function<void()> loads[] = {
        [this] { MakeTin(SquareOutline(100), UniformSites(1000, 0.5, 99.5, 31)); },
        [this] { MakeTin(SquareOutline(31), LatticeSites(30)); },
        [this] { MakeTin(CombOutline(), UniformSites(1000, 0.3, 99.7, 32)); },
    };
    for (size_t c = 0; c < std::size(loads); ++c) {
        SCOPED_TRACE(c);
        loads[c]();
        int32_t owners = 0;
        EXPECT_EQ(OwnedTriangles(&owners), TriangleSet());
        EXPECT_EQ(owners, static_cast<int32_t>(TriangleSet().size()));
    }
}

TEST_F(TinCheckTest, MarkingNamesTheFirstBadLineAndLeavesTheViewAndTheUserAlone)
{
    reports.ClearMessageBoxes();
    MakeTin(SquareOutline(100), UniformSites(300, 0.5, 99.5, 33));
    g_View3D = 1;
    g_ViewCenterX = g_ViewCenterY = -1;
    int32_t first = -5;
    EXPECT_EQ(MarkBadTriangles(&first), 0);
    EXPECT_EQ(first, 0);

    std::vector<int32_t> used;
    const std::vector<int32_t> planted = PlantUnownedTriangle(used);
    ASSERT_EQ(planted.size(), 3u);
    EXPECT_EQ(MarkBadTriangles(&first), 3);
    EXPECT_EQ(first, *std::min_element(planted.begin(), planted.end()));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(g_View3D, 1);
    EXPECT_EQ(g_ViewCenterX, -1);
    EXPECT_EQ(g_ViewCenterY, -1);
}

TEST_F(TinCheckTest, OrientationRepairTurnsLinesBackForFivePassesThenMarksWhatIsLeft)
{
    struct Case {
        const char* name;
        int planted;
        uint8_t quiet;
        bool repaired;
        size_t boxes;
    };
    for (const Case c : {Case{"one triangle", 1, 0, true, 0}, Case{"six triangles", 6, 0, false, 1},
                         Case{"six triangles, quiet", 6, 1, false, 0}}) {
        SCOPED_TRACE(c.name);
        reports.ClearMessageBoxes();
        MakeTin(SquareOutline(100), UniformSites(400, 0.5, 99.5, 34));
        const TriangleSetT triangles = TriangleSet();
        std::vector<int32_t> used;
        for (int i = 0; i < c.planted; ++i) ASSERT_EQ(PlantUnownedTriangle(used).size(), 3u);
        g_PickPointA = g_PickPointB = 0;

        EXPECT_EQ(RepairTinOrientation(c.quiet), c.repaired);
        ASSERT_EQ(BoxTexts().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(BoxTexts()[0], U8(u8"三角網発生に問題があります\n再計算が必要です"));
            EXPECT_EQ(reports.MessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONQUESTION));
        }
        EXPECT_EQ(TriangleSet(), triangles);
        int32_t owners = 0, negated = 0;
        const TriangleSetT owned = OwnedTriangles(&owners);
        for (int32_t i = 1; i <= g_TriLineCount; ++i) negated += g_TriLines[i].start < 0;
        if (c.repaired) {
            EXPECT_EQ(owned, triangles);
            EXPECT_EQ(CheckTinLines(), "");
        } else {
            EXPECT_EQ(owned.size() + 1, triangles.size());   // five turned back, one left
        }
        EXPECT_EQ(negated, c.repaired ? 0 : 3);
        EXPECT_EQ(g_PickPointA, 0);
        EXPECT_EQ(g_PickPointB, 0);
    }
}

} // namespace
