// Ground-surface extraction: the seed step and one pass on small lattices
// (spikes above a plane, the neighbour count, the limit itself, invalid points,
// a retest after a removal), then whole runs on the document's points with
// the result question, Cancel, the abort key in the second pass, no points and
// no memory. Headless: a scripted user, the fake and the stepping clock.

#include "points/GroundExtract.h"
#include "app/UnsavedParts.h"
#include "tests/points/PointDialogsSupport.h"
#include "tests/support/SteppingClock.h"
#include "platform/kernel/TestSwitches.h"
#include "ui/Progress.h"

#include <cmath>

namespace {

constexpr int KEY_NEVER = 1 << 30;

// The rise limit of a pass at cell size s, computed as the filter does.
double Rise(double s) { return s * std::tan(70.0 * 0.017453292519943295); }

class GroundExtractTest : public PointDialogTest {
protected:
    void SetUp() override
    {
        PointDialogTest::SetUp();
        ResetDocumentArrays(5000);
        g_DupTolerance = 1.0;
        g_RndValid = -1;
    }
    void TearDown() override
    {
        SetClock(&ui.clock);
        ui.KeyDownAtPoll('Q', KEY_NEVER);
        FailNextVirtualCommits(0);
        FreeGroundGrid();
        PointDialogTest::TearDown();
        ResetDocumentArrays();
    }
    // A w x h lattice of cell centres 1 m apart at height z, in row order.
    static std::vector<stTestPoint> Lattice(int w, int h, double z = 0.0)
    {
        std::vector<stTestPoint> points;
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j) points.push_back({i + 0.5, j + 0.5, z, ""});
        return points;
    }
    // Seeds at cell size 1 and one pass at s over the loaded points (type 2).
    void SeedsAndPass(double s, int type = GROUND_KEEP_LOW)
    {
        ASSERT_TRUE(grid.Alloc(g_RndCount));
        ComputeDupKeys(g_RndPoints, g_RndCount, 1.0 / DupCellSize(1.0), grid);
        ASSERT_EQ(GroundFilterSeeds(g_RndPoints, g_RndCount, type, 1.0, grid, nullptr), 1);
        ASSERT_EQ(GroundFilterPass(g_RndPoints, g_RndCount, type, s, grid, nullptr), 1);
    }
    uint8_t State(int32_t k) const { return grid.state[k]; }

    stDupGrid grid;
};

TEST_F(GroundExtractTest, OnlyTheLowestOfACellSurvivesTheSeeds)
{
    LoadTestPoints({{0.1, 0.1, 5, ""}, {0.2, 0.3, 3, ""}, {0.7, 0.9, 3, ""}, {0.5, 0.5, 4, ""}, {0.5, 0.5, 1, "", 1}});
    ASSERT_TRUE(grid.Alloc(g_RndCount));
    ComputeDupKeys(g_RndPoints, g_RndCount, 1.0 / DupCellSize(1.0), grid);
    ASSERT_EQ(GroundFilterSeeds(g_RndPoints, g_RndCount, GROUND_KEEP_LOW, 1.0, grid, nullptr), 1);
    EXPECT_EQ(State(1), DUP_REMOVED);
    EXPECT_EQ(State(2), DUP_SEED);      // the first of the two lowest
    EXPECT_EQ(State(3), DUP_REMOVED);
    EXPECT_EQ(State(4), DUP_REMOVED);
    EXPECT_EQ(State(5), DUP_EXCLUDED);
    // On flat ground too one point stays: the first.
    LoadTestPoints({{0.1, 0.1, 2, ""}, {0.2, 0.3, 2, ""}, {0.7, 0.9, 2, ""}});
    ComputeDupKeys(g_RndPoints, g_RndCount, 1.0 / DupCellSize(1.0), grid);
    GroundFilterSeeds(g_RndPoints, g_RndCount, GROUND_KEEP_LOW, 1.0, grid, nullptr);
    EXPECT_EQ(State(1), DUP_SEED);
    EXPECT_EQ(State(2), DUP_REMOVED);
    EXPECT_EQ(State(3), DUP_REMOVED);
}

TEST_F(GroundExtractTest, SpikesAgainstTheirNeighbours)
{
    struct Case {
        const char* name;
        std::vector<stTestPoint> points;
        bool removed;   // point 1
    };
    std::vector<stTestPoint> corner = Lattice(5, 5);
    corner[0].Z = 10.0;                                  // three neighbours in the box
    std::vector<stTestPoint> middle = Lattice(3, 1);
    middle[1].Z = 10.0;                                  // two neighbours only
    std::swap(middle[0], middle[1]);
    std::vector<stTestPoint> atLimit = Lattice(2, 2);
    atLimit[0].Z = Rise(1.0);
    std::vector<stTestPoint> aboveLimit = atLimit;
    aboveLimit[0].Z = std::nextafter(Rise(1.0), 100.0);
    std::vector<stTestPoint> invalidNeighbour = corner;
    invalidNeighbour[1].flag1 = 1;                       // does not count: two left
    std::vector<stTestPoint> invalidSpike = corner;
    invalidSpike[0].flag1 = 1;
    const Case cases[] = {
        {"corner spike, three neighbours", corner, true},
        {"spike with two neighbours", middle, false},
        {"exactly at the limit", atLimit, false},
        {"just above the limit", aboveLimit, true},
        {"an invalid neighbour does not count", invalidNeighbour, false},
        {"an invalid spike stays", invalidSpike, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTestPoints(c.points);
        SeedsAndPass(1.0);
        EXPECT_EQ(State(1) == DUP_REMOVED, c.removed);
        for (int32_t k = 2; k <= g_RndCount; ++k) EXPECT_NE(State(k), DUP_REMOVED) << k;
    }
    // Type 1 keeps the top surface: a pit goes, a spike stays.
    std::vector<stTestPoint> both = Lattice(7, 7);
    both[8].Z = -10.0;
    both[40].Z = 10.0;
    LoadTestPoints(both);
    SeedsAndPass(1.0, GROUND_KEEP_HIGH);
    EXPECT_EQ(State(9), DUP_REMOVED);
    EXPECT_EQ(State(41), DUP_KEPT);
}

// A point held up by a higher neighbour is tested again once that neighbour goes.
TEST_F(GroundExtractTest, NeighboursAreRetestedAfterARemoval)
{
    std::vector<stTestPoint> points = Lattice(9, 9);
    points[4 * 9 + 4].Z = 10.0;    // A at (4.5, 4.5), row 4 of the pass (rows run along Y)
    points[4 * 9 + 5].Z = 100.0;   // B at (4.5, 5.5), row 5
    LoadTestPoints(points);
    SeedsAndPass(1.0);
    EXPECT_EQ(State(4 * 9 + 6), DUP_REMOVED);   // A: 10 < 100 / 8 + rise when first met
    EXPECT_EQ(State(4 * 9 + 5), DUP_REMOVED);
    int32_t removed = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) removed += State(k) == DUP_REMOVED;
    EXPECT_EQ(removed, 2);
}

// ---- Whole runs -------------------------------------------------------------------------------------

class GroundRunTest : public GroundExtractTest {
protected:
    // A 40 x 40 lattice on a gentle slope with three spikes and an outline.
    void LoadSpikes()
    {
        std::vector<stTestPoint> points = Lattice(40, 40);
        for (stTestPoint& p : points) p.Z = 100.0 + 0.05 * p.X;
        points[5 * 40 + 7].Z += 10.0;
        points[20 * 40 + 20].Z += 3.0;
        points[33 * 40 + 2].Z += 50.0;
        LoadTestPoints(points);
        before.assign(g_RndPoints + 1, g_RndPoints + 1 + g_RndCount);
        g_BndList[0] = 3;
        g_BndList[1] = 1, g_BndList[2] = 40, g_BndList[3] = 1600, g_BndList[4] = 1;
        MarkUnmodified(DATA_PARTS_ALL);
    }
    bool Unchanged() const
    {
        if (g_RndCount != static_cast<int32_t>(before.size())) return false;
        for (size_t i = 0; i < before.size(); ++i)
            if (std::memcmp(&before[i], &g_RndPoints[i + 1], 3 * sizeof(double) + 20) != 0) return false;
        return g_BndList[0] == 3 && g_DataModified == 0;
    }

    std::vector<stRndPoint> before;
};

TEST_F(GroundRunTest, RemovesTheSpikesAfterTheQuestion)
{
    LoadSpikes();
    ui.AnswerMessageBoxes({IDOK});
    EXPECT_EQ(ExtractGroundSurface(GROUND_KEEP_LOW), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"フィルタリングが終了しました。    0.00秒\n\n削除点数               3 点\n"
                                            u8"　残点数           1,597 点\n\n外周と三角網は解除されます。\n"));
    EXPECT_EQ(ui.MessageBoxes()[0].type, static_cast<UINT>(MB_OKCANCEL | MB_SYSTEMMODAL | MB_ICONINFORMATION));
    ASSERT_EQ(g_RndCount, 1597);
    for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_NEAR(g_RndPoints[k].Z, 100.0 + 0.05 * g_RndPoints[k].X, 1e-9) << k;
    EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
    EXPECT_EQ(g_BndList[0], 0);
    EXPECT_EQ(g_DataModified, 1);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN));
    EXPECT_EQ(g_ProgressHwnd, nullptr);
    EXPECT_EQ(g_FilterProgressHwnd, nullptr);

    // Nothing more to remove: the count in the plain box.
    ui.ClearMessageBoxes();
    EXPECT_EQ(ExtractGroundSurface(GROUND_KEEP_LOW), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text,
              U8(u8"フィルタリングした結果、削除する点はありませんでした。    0.00秒\n全点数 [ 1597]"));
    EXPECT_EQ(g_RndCount, 1597);
}

// Points with a first flag take no part and stay: the remaining count the
// question gives is the number of points left after the removal.
TEST_F(GroundRunTest, TheRemainingCountHoldsThePointsThatTakeNoPart)
{
    LoadSpikes();
    for (int32_t k = 101; k <= 110; ++k) g_RndPoints[k].flag1 = 1;
    ui.AnswerMessageBoxes({IDOK});
    EXPECT_EQ(ExtractGroundSurface(GROUND_KEEP_LOW), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"フィルタリングが終了しました。    0.00秒\n\n削除点数               3 点\n"
                                            u8"　残点数           1,597 点\n\n外周と三角網は解除されます。\n"));
    EXPECT_EQ(g_RndCount, 1597);
}

TEST_F(GroundRunTest, CancelAbortNoPointsAndNoMemoryChangeNothing)
{
    LoadSpikes();
    ui.AnswerMessageBoxes({IDCANCEL});
    EXPECT_EQ(ExtractGroundSurface(GROUND_KEEP_LOW), 0);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(Unchanged());

    // 'Q' held in the second pass: the polls of the seeds and the first pass counted first.
    SteppingClock stepping;
    SetClock(&stepping);
    ui.KeyDownAtPoll('Q', KEY_NEVER);
    ASSERT_TRUE(GroundExtractBegin(nullptr, GROUND_KEEP_LOW, g_RndPoints));
    ASSERT_EQ(GroundExtractPickSeeds(), 1);
    ASSERT_EQ(GroundExtractRun(1.0), 1);
    const int polls = ui.KeyPolls('Q');
    GroundExtractEnd();
    ASSERT_GT(polls, 0);
    ui.KeyDownAtPoll('Q', polls + 5);
    int32_t stepAtMessage = 0;
    ui.OnMessageBox([&](const MessageBoxRecord&) { stepAtMessage = g_ProgressStep; });
    ui.ClearMessageBoxes();
    EXPECT_EQ(ExtractGroundSurface(GROUND_KEEP_LOW), 0);
    ui.OnMessageBox({});
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"処理を中断しました。"));
    EXPECT_EQ(stepAtMessage, 4);
    EXPECT_TRUE(Unchanged());
    ui.KeyDownAtPoll('Q', KEY_NEVER);
    SetClock(&ui.clock);

    ui.ClearMessageBoxes();
    FailNextVirtualCommits(3);
    EXPECT_EQ(ExtractGroundSurface(GROUND_KEEP_LOW), -1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"メモリ不足で実行できません。"));
    EXPECT_TRUE(Unchanged());

    ui.ClearMessageBoxes();
    g_RndCount = 0;
    EXPECT_EQ(ExtractGroundSurface(GROUND_KEEP_LOW), -1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"ランダム点がありません。"));
    EXPECT_EQ(ExtractGroundSurface(3), 0);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

} // namespace
