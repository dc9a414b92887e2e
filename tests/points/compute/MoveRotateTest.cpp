// Moving and turning points in confirmed steps: the angle inputs, confirm,
// undo and cancel-all returning the points, the points that never move, the
// invalidation under the moved TIN patch, and what a save writes.

#include "points/MoveRotate.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "points/RegionRange.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/PointReadBack.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class MoveRotateDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100);
        LoadTestPoints({{10, 20, 5, "base"}, {13, 24, 6, "b"}, {-7, 2, 1, "c"}, {0, 0, 0, "held", 1}});
        g_RndPoints[4].state = RND_STATE_PROTECTED | RND_STATE_PICK2;   // never moves
        before.assign(g_RndPoints + 1, g_RndPoints + 5);
        s.baseIndex = 1;
        s.base[0] = 10, s.base[1] = 20, s.base[2] = 5;
        MarkMovingSet(s);
        s.previewState = PREVIEW_NONE;
    }
    void TearDown() override { FreeDocumentArrays(); }
    void Step(double dx, double dy, double dz, double rot)
    {
        s.moveOffset[0] = dx, s.moveOffset[1] = dy, s.moveOffset[2] = dz;
        s.rotAngle = rot;
        ConfirmMoveRotate(s, 0, 0);
    }
    void ExpectPoints(const std::vector<stRndPoint>& want, double tol)
    {
        for (int i = 1; i <= 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(g_RndPoints[i].X, want[static_cast<size_t>(i - 1)].X, tol);
            EXPECT_NEAR(g_RndPoints[i].Y, want[static_cast<size_t>(i - 1)].Y, tol);
            EXPECT_NEAR(g_RndPoints[i].Z, want[static_cast<size_t>(i - 1)].Z, tol);
        }
    }
    // A marked triangle of points 1-3 (3 invalid) and four points that never
    // move; one of them (4) lies under the triangle.
    void LoadMarkedPatch()
    {
        LoadTestPoints({{0, 0, 0, "m1"}, {0, 10, 0, "m2"}, {10, 0, 0, "m3", 1}, {2, 2, 0, "under"},
                        {50, 50, 0, "f1"}, {60, 50, 0, "f2"}, {70, 50, 0, "f3"}});
        for (int i = 4; i <= 7; ++i) g_RndPoints[i].state = RND_STATE_PROTECTED | RND_STATE_PICK2;
        g_TriLines[1] = {-1, 2, TRI_NO_SIDE, 3, 0};
        g_TriLineCount = 1;
        g_DataSize = 100;
    }
    stMoveRotate s;
    std::vector<stRndPoint> before;
};

}  // namespace

TEST(MoveRotateInput, AnglesAreReducedAndTiltClamped)
{
    struct AngleCase {
        double in, reduced;
    } const kCases[] = {{370, 10}, {-30, 330}, {720, 0}, {359.5, 359.5}};
    for (const auto& c : kCases) EXPECT_NEAR(ReduceAngle360(c.in), c.reduced, 1e-12) << c.in;
    EXPECT_EQ(ClampTilt(200), 180);
    EXPECT_EQ(ClampTilt(-250), -180);
}

TEST_F(MoveRotateDocument, CancelAllAfterSeveralStepsReturnsThePoints)
{
    Step(1, 2, 0.5, 30);
    Step(-3, 1, 0.25, 45);
    Step(0.5, 0, -2, -100);
    EXPECT_NE(g_RndPoints[2].X, before[1].X);
    CancelAllMoveRotate(s);
    ExpectPoints(before, 1e-9);
    EXPECT_EQ(s.stepState, MOVE_STEP_NONE);
}

TEST_F(MoveRotateDocument, UndoTakesBackTheLastStepAndMakesItPending)
{
    Step(1, 2, 0.5, 30);
    const std::vector<stRndPoint> afterFirst(g_RndPoints + 1, g_RndPoints + 5);
    Step(-3, 1, 0.25, 45);
    UndoMoveRotate(s);
    ExpectPoints(afterFirst, 1e-9);
    EXPECT_EQ(s.rotAngle, 45);
    EXPECT_EQ(s.moveOffset[0], -3);
    UndoMoveRotate(s);   // one step back only
    ExpectPoints(afterFirst, 1e-9);
}

TEST_F(MoveRotateDocument, TiltThenUndoReturnsThePoints)
{
    s.tiltDirection = 90;
    s.tiltAngle = 20;
    Step(0, 0, 0, 0);
    EXPECT_NE(g_RndPoints[2].Z, before[1].Z);
    UndoMoveRotate(s);
    ExpectPoints(before, 1e-9);
}

// A point without a height (flag 1, Z 0) keeps no height through moves, turns,
// steps back and cancel-all, while its plan position follows; a kept-out point
// with a height that a step brings to exactly 0 gets its height back.
TEST_F(MoveRotateDocument, APointWithoutHeightKeepsNoHeight)
{
    g_RndPoints[2].Z = 0, g_RndPoints[2].flag1 = 1;   // "b" read without a height
    g_RndPoints[3].Z = 2, g_RndPoints[3].flag1 = 1;   // "c" kept out at 2 m
    before.assign(g_RndPoints + 1, g_RndPoints + 5);
    auto expectNoHeight = [] {
        EXPECT_TRUE(RndPointWithoutHeight(g_RndPoints[2]));
        EXPECT_EQ(g_RndPoints[2].Z, 0.0);
    };
    Step(1, 2, -2, 30);
    expectNoHeight();
    EXPECT_NE(g_RndPoints[2].X, before[1].X);
    EXPECT_DOUBLE_EQ(g_RndPoints[3].Z, 0.0);
    UndoMoveRotate(s);
    expectNoHeight();
    ExpectPoints(before, 1e-9);

    Step(1, 2, -2, 30);
    Step(-3, 1, 0.75, 45);
    expectNoHeight();
    CancelAllMoveRotate(s);
    expectNoHeight();
    ExpectPoints(before, 1e-9);
}

// Tilted, a point without a height moves in plan as a point at the base's
// height at its place does (its placeholder 0 is no height to turn with), and
// a step back or cancel-all returns it to where it was.
TEST_F(MoveRotateDocument, APointWithoutHeightTiltsAndComesBack)
{
    for (const bool cancelAll : {false, true}) {
        SCOPED_TRACE(cancelAll ? "cancel all" : "step back");
        s = stMoveRotate{};
        SetUp();
        g_RndPoints[2].Z = 0, g_RndPoints[2].flag1 = 1;                       // "b" without a height
        g_RndPoints[3].X = 13, g_RndPoints[3].Y = 24, g_RndPoints[3].Z = 5;   // "c" there at the base's height
        before.assign(g_RndPoints + 1, g_RndPoints + 5);
        s.tiltDirection = 90;
        s.tiltAngle = 20;
        Step(1, 2, 0, 30);
        EXPECT_EQ(g_RndPoints[2].Z, 0.0);
        EXPECT_NEAR(g_RndPoints[2].X, g_RndPoints[3].X, 1e-9);
        EXPECT_NEAR(g_RndPoints[2].Y, g_RndPoints[3].Y, 1e-9);
        if (cancelAll) CancelAllMoveRotate(s);
        else UndoMoveRotate(s);
        ExpectPoints(before, 1e-9);
    }
}

// Each step that moves points leaves them marked unsaved, also after a save.
TEST_F(MoveRotateDocument, EveryStepMarksThePointsUnsaved)
{
    struct StepCase {
        const char* name;
        void (*act)(stMoveRotate&);
    } const kCases[] = {
        {"確定", [](stMoveRotate& t) { t.moveOffset[0] = 2, ConfirmMoveRotate(t, 0, 0); }},
        {"戻す", [](stMoveRotate& t) { EXPECT_TRUE(UndoMoveRotate(t)); }},
        {"全取消", [](stMoveRotate& t) { EXPECT_TRUE(CancelAllMoveRotate(t)); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Step(1, 0, 0, 10);
        MarkUnmodified(DATA_PARTS_ALL);   // saved
        c.act(s);
        EXPECT_EQ(ModifiedParts(), uint32_t{DATA_PART_POINTS});
    }
}

// 戻す and 全取消 after other commands changed the data (their records now
// other points, or other values) are refused and move nothing; the steps can
// then be dropped, leaving nothing to take back.
TEST_F(MoveRotateDocument, StepsBackAfterOtherChangesAreRefused)
{
    struct ChangeCase {
        const char* name;
        void (*change)();
    } const kChanges[] = {
        {"a height typed", [] { g_RndPoints[2].Z = 50; }},
        {"another point set of the same count",
         [] { LoadTestPoints({{1, 1, 1, "p"}, {2, 2, 2, "q"}, {3, 3, 3, "r"}, {4, 4, 4, "s"}}); }},
        {"a point removed", [] { g_RndCount = 3; WriteRndEndRecord(g_RndPoints, 3); }},
    };
    for (const auto& c : kChanges) {
        for (const bool all : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (all ? ", 全取消" : ", 戻す"));
            s = stMoveRotate{};
            SetUp();
            Step(1, 2, 0.5, 30);
            c.change();
            for (int i = 1; i <= g_RndCount; ++i) g_RndPoints[i].state |= RND_STATE_MOVE_MARK;
            const std::vector<stRndPoint> changed(g_RndPoints + 1, g_RndPoints + 1 + g_RndCount);
            EXPECT_FALSE(all ? CancelAllMoveRotate(s) : UndoMoveRotate(s));
            for (int i = 1; i <= g_RndCount; ++i) {
                EXPECT_EQ(g_RndPoints[i].X, changed[size_t(i - 1)].X) << i;
                EXPECT_EQ(g_RndPoints[i].Y, changed[size_t(i - 1)].Y) << i;
                EXPECT_EQ(g_RndPoints[i].Z, changed[size_t(i - 1)].Z) << i;
            }
            DropMoveRotateSteps(s);
            EXPECT_EQ(s.stepState, MOVE_STEP_NONE);
            EXPECT_TRUE(CancelAllMoveRotate(s));
            EXPECT_TRUE(UndoMoveRotate(s));
            EXPECT_EQ(g_RndPoints[1].X, changed[0].X);
        }
    }
}

TEST_F(MoveRotateDocument, ConfirmRevalidatesOnlyWhatTheToolInvalidated)
{
    LoadMarkedPatch();
    stMoveRotate t;
    t.baseIndex = 1;
    MarkMovingSet(t);
    t.moveOffset[2] = 1;   // a height change leaves the patch in place
    ConfirmMoveRotate(t, 0, 0);
    EXPECT_EQ(g_RndPoints[4].flag1, 1);    // covered by the moved patch
    EXPECT_EQ(g_RndPoints[5].flag1, 0);
    EXPECT_EQ(g_RndPoints[3].flag1, 1);    // invalid before: stays so

    g_RndPoints[4].state = 0;              // now it moves with the others
    MarkMovingSet(t);
    t.moveOffset[2] = 1;
    ConfirmMoveRotate(t, 0, 0);
    EXPECT_EQ(g_RndPoints[4].flag1, 0);    // the tool's own mark is lifted
    EXPECT_EQ(g_RndPoints[3].flag1, 1);
}

// 戻す puts back the validity its confirm changed, and 全取消 makes the points
// the tool made invalid valid again; points invalid before stay so.
TEST_F(MoveRotateDocument, StepsBackPutTheValidityBack)
{
    LoadMarkedPatch();
    stMoveRotate t;
    t.baseIndex = 1;
    auto confirm = [&t] {
        MarkMovingSet(t);
        t.moveOffset[2] = 1;
        ConfirmMoveRotate(t, 0, 0);
    };
    confirm();
    ASSERT_EQ(g_RndPoints[4].flag1, 1);
    EXPECT_TRUE(UndoMoveRotate(t));
    EXPECT_EQ(g_RndPoints[4].flag1, 0);    // valid, as before the step
    EXPECT_EQ(g_RndPoints[3].flag1, 1);

    confirm();
    ASSERT_EQ(g_RndPoints[4].flag1, 1);
    g_RndPoints[4].state = 0;              // now it moves with the others
    confirm();
    ASSERT_EQ(g_RndPoints[4].flag1, 0);
    EXPECT_TRUE(UndoMoveRotate(t));
    EXPECT_EQ(g_RndPoints[4].flag1, 1);    // as the step before left it
    EXPECT_TRUE(CancelAllMoveRotate(t));
    EXPECT_EQ(g_RndPoints[4].flag1, 0);    // as before the tool
    EXPECT_EQ(g_RndPoints[3].flag1, 1);
}

// The saved points read back by the point file reader as they were held: flags
// of more than one digit stand in their columns (a flag2 of 12 written with one
// column moved flag3 past its column, and flag3 read back as 0). A value the
// columns cannot hold leaves no file (the caller says it was not written).
TEST_F(MoveRotateDocument, SavedPointsReadBackWithTheirFlags)
{
    TestTempDir dir;
    const std::string path = dir.File("moved.RND");
    g_RndPoints[1].flag2 = 12;
    g_RndPoints[1].flag3 = 3;
    g_RndPoints[2].flag3 = 123;
    g_RndPoints[3].flag1 = -5;
    g_RndPoints[3].flag3 = 7;
    ASSERT_EQ(SaveMoveRotatePoints(s, path.c_str()), 0);
    const stPointReadBack back = ReadPointsBack(path, 8);
    ASSERT_TRUE(back.opened);
    ASSERT_TRUE(back.whole);
    ASSERT_EQ(back.count.count, 4);
    EXPECT_EQ(back.count.skipped, 0);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const stRndPoint &p = g_RndPoints[i], &q = back.points[static_cast<size_t>(i - 1)];
        EXPECT_STREQ(q.name, p.name);
        EXPECT_EQ(q.X, p.X);
        EXPECT_EQ(q.Y, p.Y);
        EXPECT_EQ(q.Z, p.Z);
        EXPECT_EQ(q.flag1, p.flag1);
        EXPECT_EQ(q.flag2, p.flag2);
        EXPECT_EQ(q.flag3, p.flag3);
    }

    g_RndPoints[2].X = 1e13;
    const std::string wide = dir.File("wide.RND");
    EXPECT_EQ(SaveMoveRotatePoints(s, wide.c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(wide));
}

TEST_F(MoveRotateDocument, SaveWritesTheMovingSetAfterAConfirmedPreview)
{
    TestTempDir dir;
    const std::string path = dir.File("moved.RND");
    auto lines = [&] {
        const std::string text = ReadFileBytes(path);
        return std::count(text.begin(), text.end(), '\n');
    };
    ASSERT_EQ(SaveMoveRotatePoints(s, path.c_str()), 0);
    EXPECT_EQ(lines(), 5 + 4);
    MarkMovingSet(s);
    Step(1, 0, 0, 0);
    ASSERT_EQ(SaveMoveRotatePoints(s, path.c_str()), 0);
    EXPECT_EQ(lines(), 5 + 3);
    EXPECT_NE(ReadFileBytes(path).find("base"), std::string::npos);
    EXPECT_EQ(SaveMoveRotatePoints(s, dir.File("no/such/x.RND").c_str()), -1);
}

// A point file chosen to be overwritten stays whole when the new one cannot be
// written: nothing of it is cut short or removed.
TEST_F(MoveRotateDocument, AFailedSaveLeavesTheFileItWouldReplace)
{
    TestTempDir dir;
    const std::string path = dir.File("moved.RND");
    ASSERT_EQ(SaveMoveRotatePoints(s, path.c_str()), 0);
    const std::string held = ReadFileBytes(path);
    struct Case {
        const char* name;
        double x;         // of point 2
        uint64_t room;    // bytes the disk takes; 0 room enough
    };
    const Case cases[] = {
        {"a value wider than its columns", 1e13, 0},
        {"a disk full in the middle", 14, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RndPoints[2].X = c.x;
        if (c.room) SimulateDiskFullAfterBytes(c.room);
        EXPECT_EQ(SaveMoveRotatePoints(s, path.c_str()), -1);
        SimulateDiskFull(false);
        EXPECT_EQ(ReadFileBytes(path), held);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
}

// A turn is clockwise seen from above about the base point, which follows the
// move of the same step: north goes east, east goes south. Far coordinates as
// a national grid gives them; the last step and then all taken back.
TEST_F(MoveRotateDocument, TurnsClockwiseAboutTheMovedBaseAtFarCoordinates)
{
    for (const double far : {0.0, 123456.789}) {
        SCOPED_TRACE(far);
        LoadTestPoints({{10 + far, 20 - far, 5, "base"}, {13 + far, 24 - far, 6, "b"}, {-7 + far, 2 - far, 1, "c"},
                        {0, 0, 0, "held", 1}});
        g_RndPoints[4].state = RND_STATE_PROTECTED | RND_STATE_PICK2;
        s = stMoveRotate{};
        s.baseIndex = 1;
        s.base[0] = 10 + far, s.base[1] = 20 - far, s.base[2] = 5;
        MarkMovingSet(s);
        s.previewState = PREVIEW_NONE;
        const std::vector<stRndPoint> start(g_RndPoints + 1, g_RndPoints + 5);
        // Turned by a about base (bx, by): north component n, east component e
        // become n cos a - e sin a, e cos a + n sin a.
        auto turned = [](double x, double y, double bx, double by, double deg) {
            const double a = deg * 3.14159265358979323846 / 180.0, n = x - bx, e = y - by;
            return std::pair<double, double>{bx + n * std::cos(a) - e * std::sin(a), by + e * std::cos(a) + n * std::sin(a)};
        };
        Step(1, 2, 0.5, 0);
        Step(0, 0, 0, 90);
        EXPECT_NEAR(g_RndPoints[2].X, 7 + far, 1e-9);   // 3 north, 4 east of the base: 4 south, 3 east
        EXPECT_NEAR(g_RndPoints[2].Y, 25 - far, 1e-9);
        const std::vector<stRndPoint> turnedOnce(g_RndPoints + 1, g_RndPoints + 5);
        Step(-2, 3, 0, 30);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            auto [x1, y1] = turned(start[i - 1].X + 1, start[i - 1].Y + 2, 11 + far, 22 - far, 90);
            auto [x2, y2] = turned(x1, y1, 11 + far, 22 - far, 30);
            EXPECT_NEAR(g_RndPoints[i].X, x2 - 2, 1e-8);
            EXPECT_NEAR(g_RndPoints[i].Y, y2 + 3, 1e-8);
        }
        EXPECT_EQ(g_RndPoints[4].X, 0);
        UndoMoveRotate(s);
        ExpectPoints(turnedOnce, 1e-8);
        Step(0, 0, 0, 0);   // the step taken back no longer pending
        CancelAllMoveRotate(s);
        ExpectPoints(start, 1e-8);
    }
}
