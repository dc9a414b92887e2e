// The bad-triangle command: the lines of unowned triangles marked, its report
// and the plan view centred on the first of them. Headless, with a scripted user.

#include "app/EditState.h"
#include "app/StartValues.h"
#include "platform/kernel/TestSwitches.h"
#include "render/DataExtents.h"
#include "resources/CommandIds.h"
#include "tests/support/AtFirstPump.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinDocFixture.h"
#include "tests/tin/UnownedTriangles.h"
#include "tin/TinCheck.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Has static lifetime, so the address handed to SetClock stays valid until the test puts the
// fixture's clock back.
SteppingClock checkClock;

class TinCheckCommandTest : public TinDocTest {};

// plant damages the freshly made TIN and fills planted with the numbers of the lines the command
// should mark; left empty, it means that no line may be marked and the 3D view must stay.
struct BadCase {
    const char* name;
    std::function<void(std::vector<int32_t>& planted)> plant;
    std::u8string box;
    UINT icon;
    int32_t lines;                           // change of the line count
};

TEST_F(TinCheckCommandTest, BadTriangleCommandMarksTheLinesOfUnownedTrianglesAndReports)
{
    const BadCase cases[] = {
        {"a clean TIN", [](std::vector<int32_t>&) {}, u8"不良三角網はありませんでした。", MB_ICONINFORMATION, 0},
        {"a planted unowned triangle",
         [](std::vector<int32_t>& planted) {
             std::vector<int32_t> used;
             planted = PlantUnownedTriangle(used);
         },
         u8"不良三角網が 3個あります。", MB_ICONINFORMATION, 0},
        {"an unfinished line",
         [](std::vector<int32_t>&) {
             // The command is expected to drop a line whose right apex is 0, so the count falls by
             // one, and not to report it as bad.
             g_TriLines[20].right = 0;
         },
         u8"不良三角網はありませんでした。", MB_ICONINFORMATION, -1},
        {"no work memory", [](std::vector<int32_t>&) { FailNextGlobalAllocations(1); }, u8"メモリ不足で実行できません。",
         MB_ICONERROR, 0},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        MakeTin(SquareOutline(100), UniformSites(300, 0.5, 99.5, 33));
        g_View3D = 1;
        // The sites lie between 0 and 100, so a centre of -1 cannot pass for one worked out from
        // the points.
        g_ViewCenterX = g_ViewCenterY = -1;
        std::vector<int32_t> planted;
        c.plant(planted);
        const std::vector<stTriLine> before = LineRecords();
        const int32_t count = g_TriLineCount;
        RunBadTriangleCheck();
        // Cancels a planned failure before the next case allocates its TIN.
        FailNextGlobalAllocations(0);

        ASSERT_EQ(BoxTexts(), std::vector<std::string>{U8(c.box.c_str())});
        EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, c.icon);
        EXPECT_EQ(g_TriLineCount, count + c.lines);
        EXPECT_EQ(g_TriLines[g_TriLineCount + 1].start, TRI_END_MARK);
        int32_t negated = 0;
        // Negative point numbers are the marks. This total, together with the check of each
        // planted line below, shows that no other line was marked.
        for (int32_t i = 1; i <= g_TriLineCount; ++i) negated += g_TriLines[i].start < 0;
        EXPECT_EQ(negated, static_cast<int32_t>(planted.size()));
        if (planted.empty()) {
            EXPECT_EQ(g_View3D, 1);
            if (c.lines == 0) EXPECT_TRUE(SameLineRecords(LineRecords(), before));
            continue;
        }
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        // The view goes to the bad line with the lowest number: to the middle of the box round its
        // two ends and the apices on both sides. A planted line has a triangle on each side, so
        // all four are point numbers.
        const stTriLine& first = before[static_cast<size_t>(*std::min_element(planted.begin(), planted.end()) - 1)];
        for (const int32_t k : {first.start, first.end, first.left, first.right}) {
            minX = std::min(minX, g_RndPoints[k].X);
            maxX = std::max(maxX, g_RndPoints[k].X);
            minY = std::min(minY, g_RndPoints[k].Y);
            maxY = std::max(maxY, g_RndPoints[k].Y);
        }
        for (const int32_t i : planted) {
            EXPECT_EQ(g_TriLines[i].start, -std::abs(before[static_cast<size_t>(i - 1)].start));
            EXPECT_EQ(g_TriLines[i].end, -std::abs(before[static_cast<size_t>(i - 1)].end));
        }
        EXPECT_EQ(g_View3D, 0);
        EXPECT_DOUBLE_EQ(g_ViewCenterX, (minX + maxX) / 2);
        EXPECT_DOUBLE_EQ(g_ViewCenterY, (minY + maxY) / 2);
        EXPECT_DOUBLE_EQ(g_DataCenterX, g_ViewCenterX);
        EXPECT_DOUBLE_EQ(g_DataCenterY, g_ViewCenterY);
    }
}

// The check lets the screen run while it marks the lines; the main window takes
// no input meanwhile: the TIN calculation chosen from the menu would rebuild the
// lines under the marking. The check marks the planted triangle's lines and
// reports them alone.
TEST_F(TinCheckCommandTest, TheMainWindowTakesNoInputWhileTheCheckMarksTheLines)
{
    MakeTin(SquareOutline(100), UniformSites(3000, 0.5, 99.5, 33));
    std::vector<int32_t> used;
    const std::vector<int32_t> planted = PlantUnownedTriangle(used);
    ASSERT_FALSE(planted.empty());
    ui.ClearMessageBoxes();
    g_RndValid = 1;   // the points are the document's: the menu offers the calculation
    SetClock(&checkClock);
    {
        AtFirstPump tinCalc([this] { UserInputMenuCommand(frame->m_hWnd, ID_TIN_CALC); });
        RunBadTriangleCheck();
        // Put back before the assertion, which may leave the test at once, so that teardown runs
        // on the fixture's own clock.
        SetClock(&ui.clock);
        // If the check never let the screen run, the menu command would not have been tried and
        // the expectations below would prove nothing.
        ASSERT_TRUE(tinCalc.HasRun()) << "the check let the screen run";
    }
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"不良三角網が 3個あります。")});
    int32_t negated = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) negated += g_TriLines[i].start < 0;
    EXPECT_EQ(negated, static_cast<int32_t>(planted.size()));
}

} // namespace
