// The slice area calculation on small TINs: closed contours and their areas in the
// three range modes, contours closed along the wall, erasing what has no area,
// the polylines too short to keep, the Q key, and the TIN given back as it was.
// Headless: scripted user, stepping clock.

#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "contour/ContourProgress.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "contour/SliceCalc.h"
#include "contour/SliceContours.h"
#include "contour/SliceVolumes.h"
#include "app/PickLists.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/Clock.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tin/Tin.h"
#include "tin/TinHoles.h"
#include "ui/Progress.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class StridingClock : public IClock {
public:
    uint64_t NowMs() override { return m_ms += 200; }
    int64_t UnixMs() override { return static_cast<int64_t>(m_ms); }
    void Sleep(DWORD ms) override { m_ms += ms; }

private:
    uint64_t m_ms = 0;
};

// z = 10 - 2 max(|X - 5|, |Y - 5|) on an 11 x 11 grid, every cell split along the
// ridge through it: level h is the square of side 10 - h round (5, 5).
GridTin SquarePyramid()
{
    return MakeGridTin(
        11, 11, 0, 0, 1, 1, [](double x, double y) { return 10 - 2 * std::max(std::fabs(x - 5), std::fabs(y - 5)); },
        [](int r, int c) { return (r + 0.5 - 5) * (c + 0.5 - 5) < 0; });
}

// z = |Y - 5| on an 11 x 11 grid: a trough along X, open at both ends of the TIN.
GridTin Trough()
{
    return MakeGridTin(11, 11, 0, 0, 1, 1, [](double, double y) { return std::fabs(y - 5); },
                       [](int, int c) { return c < 5; });
}

struct StoredContour {
    double level, area;
    int32_t attribute, use, points;
    bool closed;
};

class SliceCalcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetSliceLevels();
        ClearSliceContourFlags();
        g_SliceAreaDecimals = 2;
        g_ContourLevelTolerance = 0.00001;
        ui.ClearMessageBoxes();
    }
    void TearDown() override
    {
        SetClock(&ui.clock);
        if (g_ProgressHwnd) DestroyWindow(g_ProgressHwnd);
        FreeDocumentArrays();
        g_RndCount = g_TriLineCount = 0;
        g_TriValid = g_RndValid = 0;
        g_TriFlag = 0;
        ResetSliceLevels();
        ClearSliceContourFlags();
        g_SliceMode = SLICE_MODE_STORAGE;
    }
    void Load(const GridTin& g)
    {
        LoadTin(g.points, g.triangles);
        g_RndZMin = 1e300;
        g_RndZMax = -1e300;
        for (const TinPoint& p : g.points) {
            g_RndZMin = std::min(g_RndZMin, p.z);
            g_RndZMax = std::max(g_RndZMax, p.z);
        }
    }
    static void SetLevels(const std::vector<double>& levels)
    {
        g_SliceLevelCount = static_cast<int32_t>(levels.size());
        for (size_t i = 0; i < levels.size(); ++i) g_SliceLevels[i + 1].level = levels[i];
    }
    // The calculation as the dialog's button runs it, after its own dialog.
    SliceRunEnd Run(int32_t mode, int32_t erase = 1)
    {
        g_SliceMode = mode;
        AddTinBoundaryWall();
        const SliceRunEnd end = CalcSliceContours(nullptr, 0, 0.0, 0.001, erase);
        RemoveTinBoundaryWall();
        return end;
    }
    // A ground-range run with Q held at the third poll and the stop confirmed.
    SliceRunEnd RunStoppedByQ()
    {
        StridingClock striding;
        SetClock(&striding);
        ui.KeyDownAtPoll('Q', 3);
        ui.AnswerMessageBoxes({IDYES});
        const SliceRunEnd end = Run(SLICE_MODE_GROUND);
        SetClock(&ui.clock);
        ui.SetKeyDown('Q', false);
        return end;
    }
    static std::vector<StoredContour> Stored()
    {
        std::vector<StoredContour> out;
        CSliceBlockLock lock;
        for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
            const stSliceContour* c = lock.Contour(i);
            const stSlicePoint* p = SliceContourPoints(c);
            const int32_t n = c->pointCount;
            out.push_back({c->level, c->area, c->attribute, c->quantityUse, n,
                           n >= 2 && p[1].X == p[n].X && p[1].Y == p[n].Y});
        }
        return out;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& r : ui.MessageBoxes()) texts.push_back(r.text);
        return texts;
    }

    HeadlessUi ui;
};

TEST_F(SliceCalcTest, APyramidGivesOneClosedGroundSquarePerLevel)
{
    Load(SquarePyramid());
    const std::vector<double> levels = {1.5, 4.0, 7.2};
    SetLevels(levels);
    ASSERT_EQ(Run(SLICE_MODE_CLOSED_ONLY), SliceRunEnd::Finished);
    const std::vector<StoredContour> stored = Stored();
    ASSERT_EQ(stored.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i]);
        const double side = 10 - levels[i];
        EXPECT_EQ(stored[i].level, levels[i]);
        EXPECT_TRUE(stored[i].closed);
        EXPECT_EQ(stored[i].attribute, SLICE_ATTR_GROUND);
        EXPECT_EQ(stored[i].use, SLICE_USE_VALID);
        EXPECT_DOUBLE_EQ(stored[i].area, std::round(side * side * 100) / 100);
        EXPECT_DOUBLE_EQ(g_SliceLevels[i + 1].area, stored[i].area);
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"面積計算終了")});
}

// Traced without a tolerance, a level at the height of TIN points counts them as
// below it, as the level tolerance does: the square through the pyramid's points
// at 6 and its foot (all of the TIN: the ground wall stands at that height) have
// their areas, the top and a top cut flat at the level have none, and a basin's
// flat floor at the level is its storage area. Each contour once.
TEST_F(SliceCalcTest, ALevelAtTinPointHeightsGivesEachContourOnceWithItsArea)
{
    const GridTin pyramid = SquarePyramid();
    GridTin plateau = pyramid, basin = pyramid;
    for (TinPoint& p : plateau.points) p.z = std::min(p.z, 6.0);
    for (TinPoint& p : basin.points) p.z = std::max(10 - p.z, 4.0);
    struct Case {
        const char* name;
        const GridTin* tin;
        int32_t mode;
        double level;
        double area;   // 0: nothing stored
    };
    const Case cases[] = {
        {"through points", &pyramid, SLICE_MODE_GROUND, 6.0, 16.0},
        {"the foot", &pyramid, SLICE_MODE_GROUND, 0.0, 100.0},
        {"the top", &pyramid, SLICE_MODE_GROUND, 10.0, 0.0},
        {"a plateau", &plateau, SLICE_MODE_GROUND, 6.0, 0.0},
        {"a flat floor", &basin, SLICE_MODE_STORAGE, 4.0, 16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(*c.tin);
        g_ContourLevelTolerance = 0;
        ResetSliceLevels();
        SetLevels({c.level});
        ASSERT_EQ(Run(c.mode), SliceRunEnd::Finished);
        const std::vector<StoredContour> stored = Stored();
        ASSERT_EQ(stored.size(), c.area > 0 ? 1u : 0u);
        const bool ground = c.mode == SLICE_MODE_GROUND;
        EXPECT_EQ(g_SliceLevels[1].area, ground ? c.area : -c.area);
        if (stored.empty()) continue;
        EXPECT_TRUE(stored[0].closed);
        EXPECT_EQ(stored[0].attribute, ground ? SLICE_ATTR_GROUND : SLICE_ATTR_STORAGE);
        EXPECT_EQ(stored[0].area, c.area);
    }
}

TEST_F(SliceCalcTest, ABasinOffTheEdgeClosesAlongTheWallAsStorage)
{
    Load(Trough());
    SetLevels({2.0, 3.5});
    ASSERT_EQ(Run(SLICE_MODE_STORAGE), SliceRunEnd::Finished);
    const std::vector<StoredContour> stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(stored[i].closed);
        EXPECT_EQ(stored[i].attribute, SLICE_ATTR_STORAGE);
        EXPECT_EQ(stored[i].use, SLICE_USE_VALID);
    }
    // The trough between Y = 5 - h and 5 + h over X = 0..10.
    EXPECT_DOUBLE_EQ(stored[0].area, 40.0);
    EXPECT_DOUBLE_EQ(stored[1].area, 70.0);
    EXPECT_DOUBLE_EQ(g_SliceLevels[1].area, -40.0);
    EXPECT_DOUBLE_EQ(g_SliceLevels[2].area, -70.0);
}

TEST_F(SliceCalcTest, ContoursWithoutAreaAreKeptOnlyWithEraseOff)
{
    // Closed parts only: the trough's lines stay open and have no area.
    struct Case {
        int32_t erase;
        size_t stored;
    };
    for (const Case c : {Case{1, 0}, Case{0, 2}}) {
        SCOPED_TRACE(c.erase);
        Load(Trough());
        SetLevels({2.0});
        ui.ClearMessageBoxes();
        ASSERT_EQ(Run(SLICE_MODE_CLOSED_ONLY, c.erase), SliceRunEnd::Finished);
        const std::vector<StoredContour> stored = Stored();
        ASSERT_EQ(stored.size(), c.stored);
        for (const StoredContour& s : stored) {
            EXPECT_FALSE(s.closed);
            EXPECT_EQ(s.area, 0.0);
            EXPECT_EQ(s.attribute, SLICE_ATTR_UNDECIDED);
            EXPECT_EQ(s.use, SLICE_USE_INVALID);
        }
        EXPECT_EQ(g_SliceLevels[1].area, 0.0);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"面積計算終了")});   // no open-line notes in this mode
    }
}

TEST_F(SliceCalcTest, PolylinesOfFewerThanFivePointsAreNeverStored)
{
    // A closed triangle (4 traced points), then a square (5): only the square stays.
    const double sx[] = {0, 0, 1, 0, 0, 2, 2, 4, 4, 2};
    const double sy[] = {0, 0, 0, 1, 0, 2, 4, 4, 2, 2};
    const int32_t pen[] = {0, 3, 2, 2, 2, 3, 2, 2, 2, 2};
    const int32_t none[10] = {};
    stSliceTrace t{sx, sy, none, none, pen, 9};
    stSliceLevelParams params;
    params.mode = SLICE_MODE_GROUND;
    params.erase = 0;
    const stSliceLevelResult r = TraceSliceLevelOn(t, nullptr, params);
    ASSERT_EQ(r.contours.size(), 1u);
    EXPECT_EQ(r.contours[0].points.size(), 5u);
    EXPECT_DOUBLE_EQ(r.contours[0].area, 4.0);
    EXPECT_EQ(r.contours[0].attribute, SLICE_ATTR_GROUND);   // no votes: by the mode
    EXPECT_DOUBLE_EQ(r.totalArea, 4.0);
}

TEST_F(SliceCalcTest, TheTinKeepsItsHolesAndFlagsAfterwards)
{
    const GridTin g = SquarePyramid();
    Load(g);
    auto id = [](int r, int c) { return static_cast<int32_t>(r * 11 + c + 1); };
    const int32_t ring[] = {id(1, 1), id(1, 2), id(2, 2), id(2, 1)};
    g_PickList[0] = 4;
    for (int i = 0; i < 4; ++i) g_PickList[i + 1] = ring[i];
    g_PickList[5] = ring[0];
    MarkLinesInSelectionPolygon(5, 0);
    g_TriFlag = 1;
    const std::vector<stTriLine> before(g_TriLines, g_TriLines + g_TriLineCount + 1);
    const int32_t points = g_RndCount, lines = g_TriLineCount;
    SetLevels({6.0});   // clear of the hole
    ASSERT_EQ(Run(SLICE_MODE_GROUND), SliceRunEnd::Finished);
    EXPECT_EQ(g_TriFlag, 1);
    EXPECT_EQ(g_RndCount, points);
    ASSERT_EQ(g_TriLineCount, lines);
    for (int32_t i = 1; i <= lines; ++i) {
        const stTriLine& a = before[static_cast<size_t>(i)];
        const stTriLine& b = g_TriLines[i];
        ASSERT_TRUE(a.start == b.start && a.end == b.end && a.left == b.left && a.right == b.right && a.flag == b.flag)
            << "line " << i;
    }
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].area, 16.0);
}

TEST_F(SliceCalcTest, QAndYesKeepsTheLevelsTracedWithoutTheFinishedNote)
{
    Load(SquarePyramid());
    SetLevels({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(RunStoppedByQ(), SliceRunEnd::Stopped);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], U8(u8"面積計算を中止してよろしいですか"));
    EXPECT_EQ(texts[1], U8(u8"面積計算を中止しました。\n中止までに計算した標高の面積は残っています。"));
    const std::vector<StoredContour> stored = Stored();
    ASSERT_FALSE(stored.empty());
    ASSERT_LT(stored.size(), 8u);
    for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].level, static_cast<double>(i + 1));
    // The rows traced show this run's areas, the rest none (no earlier run's area).
    for (int32_t i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        const double side = 10.0 - i;
        EXPECT_EQ(g_SliceLevels[i].area, static_cast<size_t>(i) <= stored.size() ? side * side : 0.0);
    }
    EXPECT_EQ(g_ProgressHwnd, nullptr);
}

// Every row's area is the total of the contours the block holds at its level:
// rows a stopped run did not reach hold no area of the run before.
TEST_F(SliceCalcTest, AStoppedRunLeavesNoEarlierAreaOnTheRowsItDidNotReach)
{
    Load(SquarePyramid());
    SetLevels({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(Run(SLICE_MODE_GROUND), SliceRunEnd::Finished);
    ASSERT_GT(g_SliceLevels[8].area, 0.0);

    ASSERT_EQ(RunStoppedByQ(), SliceRunEnd::Stopped);
    const std::vector<StoredContour> stored = Stored();
    ASSERT_LT(stored.size(), 8u);
    for (int32_t i = 1; i <= g_SliceLevelCount; ++i) {
        SCOPED_TRACE(i);
        double total = 0.0;
        for (const StoredContour& c : stored)
            if (c.level == g_SliceLevels[i].level) total += c.attribute == SLICE_ATTR_GROUND ? c.area : -c.area;
        EXPECT_EQ(g_SliceLevels[i].area, total);
    }
}

// An open contour is told with its level as it is: no "-0.000" for a level a
// hair below zero, and the decimals of a level three do not hold.
TEST_F(SliceCalcTest, AnOpenContourIsToldWithItsLevel)
{
    const double x[] = {0, 0, 1, 2, 3, 4, 5}, y[] = {0, 0, 0, 0, 1, 1, 2};
    const int32_t ends[] = {0, 1, 1, 1, 1, 1, 1};
    const int32_t pen[] = {0, CONTOUR_PEN_MOVE, CONTOUR_PEN_DRAW, CONTOUR_PEN_DRAW, CONTOUR_PEN_DRAW,
                           CONTOUR_PEN_DRAW, CONTOUR_PEN_DRAW};
    g_TraceX = x;
    g_TraceY = y;
    g_TraceFrom = g_TraceTo = ends;
    g_TracePen = pen;
    g_TracePointCount = 6;
    g_SliceMode = SLICE_MODE_STORAGE;
    std::vector<std::string> levels;
    for (const double level : {-0.0000001, 100.0625}) {
        ui.ClearMessageBoxes();
        g_ContourCurrentLevel = level;
        double area = 0.0;
        TraceSliceLevel(0, CONTOUR_METHOD_LINES, 0.0, 0.001, 0, &area);
        const std::vector<std::string> texts = BoxTexts();
        ASSERT_EQ(texts.size(), 1u);
        const size_t from = texts[0].find(U8(u8"［"));
        ASSERT_NE(from, std::string::npos) << texts[0];
        levels.push_back(texts[0].substr(from, texts[0].find("m]") - from));
    }
    g_TraceX = g_TraceY = nullptr;
    g_TraceFrom = g_TraceTo = g_TracePen = nullptr;
    g_TracePointCount = 0;
    EXPECT_EQ(levels, (std::vector<std::string>{U8(u8"［   0.000"), U8(u8"［100.0625")}));
}

// The volume command after a stopped area run names the levels of its range the
// run did not reach (their area counts as 0) before the total; after a whole run
// the total comes alone.
TEST_F(SliceCalcTest, TheVolumeCommandNamesTheLevelsAStoppedRunDidNotReach)
{
    Load(SquarePyramid());
    SetLevels({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(RunStoppedByQ(), SliceRunEnd::Stopped);
    const size_t traced = Stored().size();   // one square a level, from level 1 on
    ASSERT_LT(traced, 8u);
    auto runVolumes = [&] {
        ui.ClearMessageBoxes();
        ui.OnModal(1999, [](DialogDriver& d) { d.Click(1793); });   // "開始"
        RunSliceVolumeCommand(nullptr);
        if (g_ContVolListDlg) g_ContVolListDlg->DestroyWindow();
        return BoxTexts();
    };
    std::vector<std::string> texts = runVolumes();
    ASSERT_EQ(texts.size(), 2u);
    std::string levels;
    for (size_t i = traced + 1; i <= 8; ++i) levels += (i > traced + 1 ? ", " : "") + std::to_string(i) + ".000";
    EXPECT_EQ(texts[0], U8(u8"次の標高は面積計算で等高線を求めていないため面積がありません（面積計算の中止など）。\n"
                           u8"数量合計はこれらの標高の面積を 0 として計算しています。\n") + levels);
    EXPECT_EQ(texts[1].rfind(U8(u8"数量合計["), 0), 0u) << texts[1];

    ASSERT_EQ(Run(SLICE_MODE_GROUND), SliceRunEnd::Finished);
    texts = runVolumes();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind(U8(u8"数量合計["), 0), 0u) << texts[0];
}

// A new area run replaces the contours the volumes were summed from: their mean
// areas, layers and running totals go with them, as the areas do, and are not
// shown beside the new areas (64 and 36 m2 beside a layer worked from 81 and 64).
TEST_F(SliceCalcTest, ANewAreaRunLeavesNoVolumesOfTheContoursBefore)
{
    Load(SquarePyramid());
    SetLevels({2, 4, 6});
    ASSERT_EQ(Run(SLICE_MODE_GROUND), SliceRunEnd::Finished);
    g_SliceStartRow = 1;
    g_SliceEndRow = 3;
    ASSERT_EQ(CalcSliceVolumes(), 0);
    ASSERT_EQ(g_SliceLevels[2].meanArea, 50.0);   // (64 + 36) / 2
    ASSERT_GT(g_SliceTotalVolume, 0.0);

    // Twice as steep: the squares of side 9, 8 and 7.
    Load(MakeGridTin(
        11, 11, 0, 0, 1, 1, [](double x, double y) { return 20 - 4 * std::max(std::fabs(x - 5), std::fabs(y - 5)); },
        [](int r, int c) { return (r + 0.5 - 5) * (c + 0.5 - 5) < 0; }));
    ASSERT_EQ(Run(SLICE_MODE_GROUND), SliceRunEnd::Finished);
    EXPECT_EQ(g_SliceLevels[1].area, 81.0);
    EXPECT_EQ(g_SliceLevels[2].area, 64.0);
    for (int32_t i = 1; i <= g_SliceLevelCount; ++i) {
        SCOPED_TRACE(i);
        const stSliceLevel& r = g_SliceLevels[i];
        for (double v : {r.meanArea, r.layerVolume, r.cumulativeVolume, r.remainingVolume, r.capacityAboveLwl})
            EXPECT_EQ(v, 0.0);
    }
    EXPECT_EQ(g_SliceTotalVolume, 0.0);
}

TEST_F(SliceCalcTest, WithoutATinNothingChanges)
{
    SetLevels({1.0});
    g_SliceLevels[1].area = 5.0;
    g_TriValid = 0;
    EXPECT_EQ(CalcSliceContours(nullptr, 0, 0.0, 0.001, 1), SliceRunEnd::NoTin);
    EXPECT_EQ(g_SliceLevels[1].area, 5.0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"三角網作成が終了していません。")});
}

} // namespace
