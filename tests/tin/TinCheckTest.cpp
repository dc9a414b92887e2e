// Owner flags on TINs made by CalcTin, the bad-triangle check with its command
// report, and the orientation repair, on triangles planted so that all three of
// their lines see them from the left (owned by no line), as a faulty merge leaves
// them. Headless, with a scripted user.

#include "app/EditState.h"
#include "app/StartValues.h"
#include "platform/kernel/TestSwitches.h"
#include "render/DataExtents.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinCheck.h"

#include <algorithm>
#include <cmath>

namespace {

class TinCheckTest : public TinDocTest {};

// Turning a line round swaps its ends and, with them, its sides, so it still describes the same
// two triangles: {2, 3, 4, 1} becomes {3, 2, 1, 4}. The temporary is complete before it overwrites
// l.
void Reverse(stTriLine& l) { l = stTriLine{l.end, l.start, l.right, l.left, l.flag}; }

// The lines of triangle t (sorted point numbers) that name it on either side.
std::vector<int32_t> LinesOf(const std::array<int32_t, 3>& t)
{
    std::vector<int32_t> found;
    auto in = [&](int32_t k) { return std::find(t.begin(), t.end(), TriPoint(k)) != t.end(); };
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        // Both ends must be corners of t, and so must the apex on one side. TRI_NO_SIDE stands for
        // no point, so it is ruled out before TriPoint reads the apex.
        if (in(l.start) && in(l.end) && ((l.right != TRI_NO_SIDE && in(l.right)) || (l.left != TRI_NO_SIDE && in(l.left))))
            found.push_back(i);
    }
    return found;
}

// Turns the lines that see an inner triangle on their right round, so that all
// three see it on their left, choosing a triangle whose lines share nothing with
// the lines in `used` and of which one line the repair can turn back (its right
// triangle described by two lines). Returns its three lines.
std::vector<int32_t> PlantUnownedTriangle(std::vector<int32_t>& used)
{
    std::vector<int32_t> right(static_cast<size_t>(g_TriLineCount) + 1), left(right.size());
    for (const auto& t : TriangleSet()) {
        const std::vector<int32_t> lines = LinesOf(t);
        if (lines.size() != 3) continue;
        bool usable = true;
        for (const int32_t i : lines) {
            const stTriLine& l = g_TriLines[i];
            // A border line has the outside on its left, so turned round it would have no triangle
            // on its right.
            usable = usable && l.left != TRI_NO_SIDE;
            // No corner may be shared with the lines planted earlier, so that mending one planted
            // triangle leaves the others as they are.
            for (const int32_t u : used)
                for (const int32_t k : {g_TriLines[u].start, g_TriLines[u].end})
                    usable = usable && std::find(t.begin(), t.end(), TriPoint(k)) == t.end();
        }
        if (!usable) continue;
        // Kept so that a triangle that turns out unsuitable can be undone before the next one is
        // tried.
        const std::vector<stTriLine> saved = LineRecords();
        for (const int32_t i : lines) {
            const stTriLine& l = g_TriLines[i];
            if (std::find(t.begin(), t.end(), l.right) != t.end() && l.right != l.start && l.right != l.end)
                Reverse(g_TriLines[i]);
        }
        BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, right.data(), left.data(), nullptr);
        bool repairable = false;
        // The repair gives the triangle an owner by turning one of its lines round, which takes
        // that line away from the triangle on its other side. That neighbour needs a second line
        // to describe it, so right must exceed 1, while left above 2 says that all three lines
        // have the planted triangle on their left.
        for (const int32_t i : lines) repairable = repairable || (left[i] > 2 && right[i] > 1);
        if (repairable && left[lines[0]] == 3) {
            used.insert(used.end(), lines.begin(), lines.end());
            return lines;
        }
        std::copy(saved.begin(), saved.end(), g_TriLines + 1);
    }
    return {};
}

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
        // The set holds a triangle once however many lines own it, so equal sets rule out a
        // missing owner and this count rules out a second one: a triangle owned twice adds 1 to
        // the set but 2 to owners.
        EXPECT_EQ(owners, static_cast<int32_t>(TriangleSet().size()));
    }
}

// What plant leaves in planted decides which expectations apply: empty, no line turns negative and
// the 3D view stays; filled, exactly these lines are marked and the plan view is shown.
struct BadCase {
    const char* name;
    std::function<void(std::vector<int32_t>& planted)> plant;
    std::u8string box;
    UINT icon;
    int32_t lines;                           // change of the line count
};

TEST_F(TinCheckTest, BadTriangleCommandMarksTheLinesOfUnownedTrianglesAndReports)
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
             // An apex of 0 is no point. The record is expected to leave the array, with the end
             // record moving up by one, and not to be counted as bad.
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
        g_ViewCenterX = g_ViewCenterY = -1;
        std::vector<int32_t> planted;
        c.plant(planted);
        const std::vector<stTriLine> before = LineRecords();
        const int32_t count = g_TriLineCount;
        RunBadTriangleCheck();
        FailNextGlobalAllocations(0);

        ASSERT_EQ(BoxTexts(), std::vector<std::string>{U8(c.box.c_str())});
        EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, c.icon);
        EXPECT_EQ(g_TriLineCount, count + c.lines);
        EXPECT_EQ(g_TriLines[g_TriLineCount + 1].start, TRI_END_MARK);
        int32_t negated = 0;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) negated += g_TriLines[i].start < 0;
        EXPECT_EQ(negated, static_cast<int32_t>(planted.size()));
        if (planted.empty()) {
            EXPECT_EQ(g_View3D, 1);
            if (c.lines == 0) EXPECT_TRUE(SameLineRecords(LineRecords(), before));
            continue;
        }
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        const stTriLine& first = before[static_cast<size_t>(*std::min_element(planted.begin(), planted.end()) - 1)];
        for (const int32_t k : {first.start, first.end, first.left, first.right}) {
            minX = std::min(minX, g_RndPoints[k].X);
            maxX = std::max(maxX, g_RndPoints[k].X);
            minY = std::min(minY, g_RndPoints[k].Y);
            maxY = std::max(maxY, g_RndPoints[k].Y);
        }
        for (const int32_t i : planted) {
            // Marking negates both point numbers; the abs keeps the expectation negative even for
            // a number that was negative before.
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

TEST_F(TinCheckTest, MarkingNamesTheFirstBadLineAndLeavesTheViewAndTheUserAlone)
{
    ui.ClearMessageBoxes();
    MakeTin(SquareOutline(100), UniformSites(300, 0.5, 99.5, 33));
    g_View3D = 1;
    g_ViewCenterX = g_ViewCenterY = -1;
    // Neither a line number nor the 0 for none, so the 0 expected below proves that the call wrote
    // it.
    int32_t first = -5;
    EXPECT_EQ(MarkBadTriangles(&first), 0);
    EXPECT_EQ(first, 0);

    std::vector<int32_t> used;
    const std::vector<int32_t> planted = PlantUnownedTriangle(used);
    ASSERT_EQ(planted.size(), 3u);
    // The result counts lines, not triangles, so one unowned triangle gives 3. Reporting and
    // moving the view are left to RunBadTriangleCheck, as the expectations below confirm.
    EXPECT_EQ(MarkBadTriangles(&first), 3);
    EXPECT_EQ(first, *std::min_element(planted.begin(), planted.end()));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(g_View3D, 1);
    EXPECT_EQ(g_ViewCenterX, -1);
    EXPECT_EQ(g_ViewCenterY, -1);
}

// The expected numbers follow from one triangle mended per pass. A single planted triangle is gone
// within the limit; of six, five passes mend five, and the sixth keeps its three lines on the
// wrong side, so these are marked and the repair returns false.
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
        ui.ClearMessageBoxes();
        MakeTin(SquareOutline(100), UniformSites(400, 0.5, 99.5, 34));
        const TriangleSetT triangles = TriangleSet();
        std::vector<int32_t> used;
        for (int i = 0; i < c.planted; ++i) ASSERT_EQ(PlantUnownedTriangle(used).size(), 3u);
        g_PickPointA = g_PickPointB = 0;

        EXPECT_EQ(RepairTinOrientation(c.quiet), c.repaired);
        // quiet holds back the message alone: the result and the marks are the same as in the loud
        // run.
        ASSERT_EQ(BoxTexts().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(BoxTexts()[0], U8(u8"三角網発生に問題があります\n再計算が必要です"));
            EXPECT_EQ(ui.MessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONQUESTION));
        }
        // Neither turning a line round nor marking it changes which triangles there are, so the
        // set must match even after a failed repair.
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
