// The outline and hole tools driven by clicks, keys and drags: outline input
// that closes and reopens, deletion with the last point put back, the stretch
// replacement in both directions and through the closing point, the limits of
// the lists, and the hole rings and rectangles.

#include "tests/modes/EditModeFixture.h"

#include "modes/ModeFactory.h"
#include "modes/OutlineModes.h"
#include "modes/TinEditModes.h"
#include "points/HoleSel.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Steps share one list with point numbers, which start at 1, so negative values cannot be mistaken
// for a point.
constexpr int STEP_DELETE = -1;
constexpr int STEP_ENTER = -2;
constexpr int HOLE_KIND_DIALOG = 2033;

// The outline as a list of points and whether it is closed.
struct Outline {
    // Each point stands here once; the repeated first point that closes the list in g_BndList is
    // expressed by closed instead.
    std::vector<int32_t> points;
    bool closed;
    bool operator==(const Outline& o) const { return points == o.points && closed == o.closed; }
};

// Lets a failed comparison print the point numbers in place of raw bytes.
std::ostream& operator<<(std::ostream& s, const Outline& o)
{
    for (int32_t p : o.points) s << p << " ";
    return s << (o.closed ? "closed" : "open");
}

class OutlineModesTest : public EditModeTest {
protected:
    // 25 points 2 m (80 pixels) apart at X, Y = 1, 3, 5, 7, 9: point (X, Y) is P(X, Y).
    void LoadGrid()
    {
        std::vector<Site> sites;
        // X is the outer loop, so numbers run along Y first: (1, 1) is 1, (1, 9) is 5, (3, 1) is
        // 6. P depends on this order and on the empty outline passed to LoadDocument, which would
        // otherwise take the first numbers.
        for (int i = 1; i <= 9; i += 2)
            for (int j = 1; j <= 9; j += 2) sites.push_back({double(i), double(j)});
        LoadDocument({}, sites);
        std::fill(g_BndList, g_BndList + 8, 0);
        // The outline tools are tested without a TIN, so no lines are left from an earlier case.
        g_TriLineCount = 0;
        g_TriValid = 0;
    }
    // For odd X and Y from 1 to 9 only. P(5, 1) = 2 * 5 + 0 + 1 = 11 and P(9, 9) = 4 * 5 + 4 + 1 =
    // 25.
    static int32_t P(int X, int Y) { return (X - 1) / 2 * 5 + (Y - 1) / 2 + 1; }
    static void SetOutline(const Outline& o)
    {
        // g_BndList holds the count at 0, the points from 1 on, then the first point again if
        // closed or 0 if open. Clearing first supplies that 0; the outline state in the points has
        // to be set along with the list.
        std::fill(g_BndList, g_BndList + 64, 0);
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state = 0;
        g_BndList[0] = static_cast<int32_t>(o.points.size());
        for (size_t i = 0; i < o.points.size(); ++i) {
            g_BndList[i + 1] = o.points[i];
            g_RndPoints[o.points[i]].state = RND_STATE_OUTLINE;
        }
        if (o.closed) g_BndList[o.points.size() + 1] = o.points[0];
    }
    // Reads the list back and checks its rules on the way: an open outline ends with 0, and each
    // listed point carries the outline state. An empty list counts as open.
    static Outline Current()
    {
        const int32_t n = g_BndList[0];
        Outline o{std::vector<int32_t>(g_BndList + 1, g_BndList + 1 + n), n > 0 && g_BndList[n + 1] == g_BndList[1]};
        if (!o.closed) EXPECT_EQ(g_BndList[n + 1], 0);
        for (int32_t p : o.points) EXPECT_EQ(g_RndPoints[p].state & RND_STATE_OUTLINE, RND_STATE_OUTLINE);
        return o;
    }
    // A closed ring compared from its lowest point on, in either sense kept.
    static std::vector<int32_t> Canonical(std::vector<int32_t> ring)
    {
        // Turning {11, 1, 5} gives {1, 5, 11}. The ring is never reversed, so one running the
        // other way still compares unequal.
        std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
        return ring;
    }
    void Run(const std::vector<int>& steps)
    {
        for (int s : steps) {
            if (s == STEP_DELETE) Key(VK_DELETE);
            else if (s == STEP_ENTER) Key(VK_RETURN);
            else ClickPoint(s);
        }
    }
};

} // namespace

TEST_F(OutlineModesTest, OutlineInputClosesPastTwoPointsAndOpensAgain)
{
    const int32_t a = P(1, 1), b = P(1, 5), c = P(5, 5), d = P(5, 1);
    struct Case {
        const char* name;
        std::vector<int> steps;
        Outline expected;
    };
    // Closing writes the first point after the last and leaves the count alone. So the first
    // Delete removes just that closing entry and keeps three points; a second one is needed to
    // take c.
    const Case cases[] = {
        {"the first of two points does not close", {a, b, a}, {{a, b}, false}},
        {"the first of three closes", {a, b, c, a}, {{a, b, c}, true}},
        {"a click after closing opens and appends", {a, b, c, a, d}, {{a, b, c, d}, false}},
        {"Delete first opens a closed outline", {a, b, c, a, STEP_DELETE}, {{a, b, c}, false}},
        {"the next Delete takes the last point", {a, b, c, a, STEP_DELETE, STEP_DELETE}, {{a, b}, false}},
        {"a point already in the outline is not appended", {a, b, c, b}, {{a, b, c}, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LoadGrid();
        Start(MODE_OUTLINE_MOUSE);
        Run(k.steps);
        EXPECT_EQ(Current(), k.expected);
        // Ends the tool before the next case loads a new document under it.
        Modes().ResetModes();
    }
    // Closing says so.
    LoadGrid();
    Start(MODE_OUTLINE_MOUSE);
    // Cleared after the start, so the first box recorded comes from the clicks.
    ui.ClearMessageBoxes();
    Run({a, b, c, a});
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"外周が閉じました。"));
    EXPECT_EQ(ui.MessageBoxes()[0].caption, U8(u8"外周登録終了"));
}

TEST_F(OutlineModesTest, OutlineInputRefusesAtTheListLimit)
{
    LoadGrid();
    SetOutline({{P(1, 1)}, false});
    // Fills entries 1 to OUTLINE_INPUT_LIMIT - 1 and puts the open end at OUTLINE_INPUT_LIMIT. One
    // more point would need that entry and push the end mark beyond it.
    g_BndList[0] = OUTLINE_INPUT_LIMIT - 1;   // entries beyond the first name point 1 again
    std::fill(g_BndList + 2, g_BndList + OUTLINE_INPUT_LIMIT, P(1, 1));
    g_BndList[OUTLINE_INPUT_LIMIT] = 0;
    Start(MODE_OUTLINE_MOUSE);
    ui.ClearMessageBoxes();
    ClickPoint(P(5, 5));
    // A refusal must leave no half-done change: count, end mark and the point's state are each
    // checked.
    EXPECT_EQ(g_BndList[0], OUTLINE_INPUT_LIMIT - 1);
    EXPECT_EQ(g_BndList[OUTLINE_INPUT_LIMIT], 0);
    EXPECT_FALSE(g_RndPoints[P(5, 5)].state & RND_STATE_OUTLINE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"外周点数が制限に達しています。"));
    EXPECT_EQ(ui.MessageBoxes()[0].caption, "Information");
}

TEST_F(OutlineModesTest, OutlineDeletePutsTheLastPointBackWhereItWas)
{
    const int32_t a = P(1, 1), b = P(1, 5), c = P(5, 5), d = P(5, 1);
    struct Case {
        const char* name;
        Outline start;
        std::vector<int> clicks;
        Outline expected;
    };
    // Only the latest removal is remembered. In the fourth case b goes, then c, which leaves a and
    // d, too few to stay closed; the last click on b finds neither a listed nor the remembered
    // point and does nothing. Removing the only point cannot be undone by a second click.
    const Case cases[] = {
        {"removed and clicked again", {{a, b, c, d}, true}, {b, b}, {{a, b, c, d}, true}},
        {"the first point removed and put back", {{a, b, c, d}, true}, {a, a}, {{a, b, c, d}, true}},
        {"the first point of a closed four", {{a, b, c, d}, true}, {a}, {{b, c, d}, true}},
        {"another point between forgets the first", {{a, b, c, d}, true}, {b, c, b}, {{a, d}, false}},
        {"a closed three minus one is open", {{a, b, c}, true}, {b}, {{a, c}, false}},
        {"an open outline", {{a, b, c, d}, false}, {d, d}, {{a, b, c, d}, false}},
        {"a point of no outline", {{a, b, c}, true}, {d}, {{a, b, c}, true}},
        {"the only point", {{a}, false}, {a, a}, {{}, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LoadGrid();
        SetOutline(k.start);
        Start(MODE_OUTLINE_DELETE);
        Run(k.clicks);
        EXPECT_EQ(Current(), k.expected);
        Modes().ResetModes();
        // The remembered point goes with the tool, so a later run cannot put it back into another
        // outline.
        EXPECT_EQ(g_OutlineRemovedPoint, 0);
    }
}

TEST_F(OutlineModesTest, StretchReplacementInEitherDirectionAndThroughTheClosingPoint)
{
    // A closed ring of eight points around the grid, and two points inside.
    const int32_t p1 = P(1, 1), p2 = P(1, 5), p3 = P(1, 9), p4 = P(5, 9), p5 = P(9, 9), p6 = P(9, 5), p7 = P(9, 1),
                  p8 = P(5, 1);
    const int32_t x = P(3, 5), y = P(3, 7), z = P(5, 5);
    const Outline ring{{p1, p2, p3, p4, p5, p6, p7, p8}, true};
    struct Case {
        const char* name;
        Outline start;
        std::vector<int> steps;
        int answer;
        Outline expected;
    };
    // The steps before Enter pick the stretch, those after it the new points, ending on the
    // stretch's last point. Forwards, p3 gives way to x and y: 8 - 1 + 2 = 9 points. Through the
    // closing point p8 and p1 give way to z: 8 - 2 + 1 = 7 points.
    const Case cases[] = {
        {"forwards", ring, {p2, p3, p4, STEP_ENTER, x, y, p4}, IDOK, {{p1, p2, x, y, p4, p5, p6, p7, p8}, true}},
        {"backwards gives the same", ring, {p4, p3, p2, STEP_ENTER, y, x, p2}, IDOK,
         {{p1, p2, x, y, p4, p5, p6, p7, p8}, true}},
        {"a shorter chain", ring, {p2, p3, p4, p5, STEP_ENTER, z, p5}, IDOK, {{p1, p2, z, p5, p6, p7, p8}, true}},
        {"through the closing point", ring, {p7, p8, p1, p2, STEP_ENTER, z, p2}, IDOK,
         {{p2, p3, p4, p5, p6, p7, z}, true}},
        {"cancelled", ring, {p2, p3, STEP_ENTER, x, p3}, IDCANCEL, ring},
        {"an open outline, inside", {{p1, p2, p3, p4}, false}, {p2, p3, STEP_ENTER, x, y, p3}, IDOK,
         {{p1, p2, x, y, p3, p4}, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LoadGrid();
        SetOutline(k.start);
        Start(MODE_OUTLINE_MODIFY);
        ui.ClearMessageBoxes();
        // Answers are used up in order, so the prompt after Enter needs its own IDOK before the
        // case's answer reaches the replacement question.
        ui.AnswerMessageBoxes({IDOK, k.answer});   // the second step's prompt, the question
        Run(k.steps);
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"置き換えを行います"));
        const Outline now = Current();
        EXPECT_EQ(now.closed, k.expected.closed);
        // A replacement across the closing point may change which point the ring starts with, so
        // rings are compared after turning. An open outline has fixed ends and must match exactly.
        if (k.expected.closed) EXPECT_EQ(Canonical(now.points), Canonical(k.expected.points));
        else EXPECT_EQ(now.points, k.expected.points);
        // Both pick lists are emptied after OK and after Cancel alike, ready for the next stretch.
        EXPECT_EQ(g_PickList[0], 0);
        EXPECT_EQ(g_PickList2[0], 0);
        EXPECT_EQ(g_TriEditMode, 33);
        Modes().ResetModes();
    }
}

TEST_F(OutlineModesTest, StretchPicksFollowTheOutlineInOneDirection)
{
    const int32_t p1 = P(1, 1), p2 = P(1, 5), p3 = P(1, 9), p4 = P(5, 9), p5 = P(9, 9), p6 = P(9, 1);
    const int32_t x = P(5, 5);
    const Outline ring{{p1, p2, p3, p4, p5, p6}, true};
    struct Case {
        const char* name;
        Outline start;
        std::vector<int> steps;
        std::vector<int32_t> stretch;   // g_PickList afterwards
        std::vector<int32_t> chain;     // g_PickList2 afterwards
    };
    // The second pick fixes the direction: after p2 and p3 only p4 may follow, though p1 is also a
    // neighbour of p2. The chain receives the stretch's start together with the first accepted new
    // point, not at Enter. So it is empty when p2 is refused, but still holds p2 after x was taken
    // back.
    const Case cases[] = {
        {"Enter with one point does nothing", ring, {p2, STEP_ENTER, x}, {p2}, {}},
        {"a point against the direction is refused", ring, {p2, p3, p1}, {p2, p3}, {}},
        {"a point that does not follow is refused", ring, {p2, p4}, {p2}, {}},
        {"the last point clicked again goes", ring, {p2, p3, p3}, {p2}, {}},
        {"across the ends of an open outline", {{p1, p2, p3, p4, p5, p6}, false}, {p6, p1}, {p6}, {}},
        {"around the closing point of a ring", ring, {p6, p1}, {p6, p1}, {}},
        {"the stretch's start is no new point", ring, {p2, p3, STEP_ENTER, p2}, {p2, p3}, {}},
        {"the last new point clicked again goes", ring, {p2, p3, STEP_ENTER, x, x}, {p2, p3}, {p2}},
        {"Delete in the second step takes back a new point", ring, {p2, p3, STEP_ENTER, x, STEP_DELETE}, {p2, p3},
         {p2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LoadGrid();
        SetOutline(k.start);
        Start(MODE_OUTLINE_MODIFY);
        Run(k.steps);
        EXPECT_EQ(std::vector<int32_t>(g_PickList + 1, g_PickList + 1 + g_PickList[0]), k.stretch);
        EXPECT_EQ(std::vector<int32_t>(g_PickList2 + 1, g_PickList2 + 1 + g_PickList2[0]), k.chain);
        Modes().ResetModes();
    }
}

TEST_F(OutlineModesTest, ReplacementRefusedAtTheOutlineLimit)
{
    LoadGrid();
    const int32_t p1 = P(1, 1), p2 = P(1, 5), p3 = P(1, 9), x = P(5, 5), y = P(5, 7);
    SetOutline({{p1, p2, p3}, false});
    // The outline one short of the limit: one more point makes too many.
    g_BndList[0] = OUTLINE_INPUT_LIMIT - 1;
    // Fills the list up to OUTLINE_INPUT_LIMIT - 1 with one point. The stretch p2, p3 has no inner
    // point to drop, so x and y would raise the count by two, to OUTLINE_INPUT_LIMIT + 1.
    std::fill(g_BndList + 4, g_BndList + OUTLINE_INPUT_LIMIT, P(9, 9));
    g_RndPoints[P(9, 9)].state = RND_STATE_OUTLINE;
    Start(MODE_OUTLINE_MODIFY);
    ui.ClearMessageBoxes();
    Run({p2, p3, STEP_ENTER, x, y, p3});
    // Exactly two boxes means the replacement question was never asked; the limit is checked
    // before it.
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);   // the second step's prompt, the refusal
    EXPECT_EQ(ui.MessageBoxes()[1].text, U8(u8"外周点数が制限に達しています。"));
    EXPECT_EQ(g_BndList[0], OUTLINE_INPUT_LIMIT - 1);
    // p3 still at its index shows that no entry was moved to make room before the refusal.
    EXPECT_EQ(g_BndList[3], p3);
    EXPECT_EQ(g_PickList2[0], 0);
}

// ---- Holes --------------------------------------------------------------------------------------

class HoleModesTest : public EditModeTest {
protected:
    void SetUp() override
    {
        EditModeTest::SetUp();
        // Needs the document and view from the base SetUp. The four corners of the square become
        // points 1 to 4, and the 81 lattice points follow.
        MakeTin(SquareOutline(10), LatticeSites(9));
    }
    // The lattice point (X, Y), 1..9 each.
    static int32_t L(int X, int Y) { return 4 + (X - 1) * 9 + Y; }
    static int32_t HoleLines()
    {
        int32_t n = 0;
        // A hole line is marked by a negative start point, so counting the signs counts the hole
        // lines.
        for (int32_t i = 1; i <= g_TriLineCount; ++i) n += g_TriLines[i].start < 0;
        return n;
    }
    // Three lattice points that form a TIN triangle.
    std::array<int32_t, 3> Triangle() const
    {
        const auto triangles = TriangleSet();
        // Looking at t[0] alone keeps the corners 1 to 4 out only as long as TriangleSet puts the
        // lowest number of a triangle first.
        for (const auto& t : triangles)
            if (t[0] > 4) return t;
        // Zeros if no such triangle exists; callers have to check t[0], as 0 is no point number.
        return {};
    }
};

TEST_F(HoleModesTest, ARingNeedsThreePointsJoinedByTinEdges)
{
    const auto t = Triangle();
    ASSERT_NE(t[0], 0);
    int32_t far = L(9, 9);
    // Makes sure of the premise: if the two points shared an edge, the refused click below would
    // prove nothing.
    ASSERT_FALSE(TinEdgeBetween(far, t[0]));
    Start(MODE_HOLE_SET);
    ClickPoint(t[0]);
    ClickPoint(far);                    // no TIN edge to the last point
    EXPECT_EQ(g_PickList[0], 1);
    // Accepted because t[1] shares a triangle edge with t[0], which is still the last pick after
    // the refusal.
    ClickPoint(t[1]);
    ClickPoint(t[0]);                   // two points do not close
    EXPECT_EQ(g_PickList[0], 2);
    ClickPoint(t[1]);                   // the last point again goes
    EXPECT_EQ(g_PickList[0], 1);
    ClickPoint(t[1]);
    ClickPoint(t[2]);
    ClickPoint(t[1]);                   // a middle point does nothing
    EXPECT_EQ(g_PickList[0], 3);
    EXPECT_TRUE(Modes().HasMode(MODE_HOLE_SET));

    // Closing asks the kind; closed without OK nothing is marked, and the tool ends.
    ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) {
        d.Click(1637);
        d.PressEscape();
    });
    ClickPoint(t[0]);
    EXPECT_EQ(HoleLines(), 0);
    EXPECT_EQ(CheckTinLines(), "");
    EXPECT_FALSE(Modes().HasMode(MODE_HOLE_SET));
    EXPECT_EQ(g_PickList[0], 0);
    EXPECT_EQ(g_HoleSetDlg, nullptr);   // the ground-kind window went with the tool

    // With OK the ring's lines become hole lines; mode 9 releases them again.
    Start(MODE_HOLE_SET);
    ui.OnModal(HOLE_KIND_DIALOG, [](DialogDriver& d) { d.Click(1065); });
    // The fourth click returns to the first point and closes the ring of three edges, so exactly
    // three lines become hole lines.
    for (int32_t p : {t[0], t[1], t[2], t[0]}) ClickPoint(p);
    EXPECT_EQ(HoleLines(), 3);
    Start(MODE_HOLE_DEL);
    for (int32_t p : {t[0], t[1], t[2], t[0]}) ClickPoint(p);
    EXPECT_EQ(HoleLines(), 0);
    EXPECT_FALSE(Modes().HasMode(MODE_HOLE_DEL));
}

TEST_F(HoleModesTest, AWideDragSelectsByRectangleAndANarrowFarReleaseDoesNothing)
{
    Start(MODE_HOLE_SET);
    // Narrow (10 pixels) but released 60 pixels below the press: nothing.
    Drag(PixelOf(L(5, 5)), PixelOf(L(5, 5)) + CPoint(10, 60));
    // The press was on a point, yet it is not picked either: the release is too far away for a
    // click and the drag too narrow for a rectangle.
    EXPECT_EQ(g_PickList[0], 0);
    EXPECT_TRUE(BoxTexts().empty());
    // Wide: the points inside, after the question, make their lines hole lines.
    ui.AnswerMessageBoxes({IDYES});
    // The corners lie halfway between lattice points, so none is on the border. The drag is 3 m or
    // 120 pixels each way and encloses the nine points with X and Y from 4 to 6.
    Drag(Pixel(6.5, 3.5), Pixel(3.5, 6.5));
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"選択範囲を中抜登録します")});
    // No exact number: in a square lattice either diagonal of a cell is a valid Delaunay edge, so
    // the lines inside are not fixed by the points alone.
    EXPECT_GT(HoleLines(), 0);
    EXPECT_TRUE(Modes().HasMode(MODE_HOLE_SET));   // a rectangle leaves the tool running
    EXPECT_EQ(CheckTinLines(), "");
}
