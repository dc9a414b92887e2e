// The heat maps on an offscreen plan view of 800 x 600 pixels at 10 pixels a
// metre around (0, 0), so (X, Y) shows at (400 + 10 Y, 300 - 10 X): the legend
// column and its labels, the orientation figure, TIN lines without no-data
// points, marks and the joined outline, the density fills, label test and
// result panel; then the modes: legend clicks, point and segment input, keys.

#include "mesh/HeatMaps.h"

#include "MeshTestSupport.h"
#include "contour/ElevColorParams.h"
#include "modes/HeatMapModes.h"
#include "render/RenderTarget.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/PlanView.h"

#include <array>
#include <limits>

namespace {

constexpr int W = 800, H = 600;
// Stands in the tests for the elevation of a point without data, so a TIN line or a measured point
// that carries it must leave no pixel.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr COLORREF WHITE = RGB(255, 255, 255);

// A panel TIN from points {X, Y, Z} and lines {start, end, right}, in moveable blocks.
void MakeTin(stHmapTin* tin, const std::vector<stHmapPoint>& points, const std::vector<std::array<int32_t, 3>>& lines)
{
    // Point and line numbers count from 1, so both blocks get one record more than the list holds
    // and record 0 stays zeroed. The old handles are overwritten, not freed: pass an empty TIN.
    // The caller releases the blocks with FreeTin.
    tin->points = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (points.size() + 1) * sizeof(stRndPoint));
    tin->lines = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (lines.size() + 1) * sizeof(stTriLine));
    auto* p = static_cast<stRndPoint*>(GlobalLock(tin->points));
    auto* l = static_cast<stTriLine*>(GlobalLock(tin->lines));
    for (size_t k = 0; k < points.size(); ++k) {
        p[k + 1].X = points[k].X;
        p[k + 1].Y = points[k].Y;
        p[k + 1].Z = points[k].Z;
    }
    // The left side is set to TRI_NO_SIDE on every line; just the right apex comes from the test's
    // list, where 0 is given for a line that needs no triangle.
    for (size_t k = 0; k < lines.size(); ++k) l[k + 1] = {lines[k][0], lines[k][1], TRI_NO_SIDE, lines[k][2], 0};
    GlobalUnlock(tin->points);
    GlobalUnlock(tin->lines);
    tin->pointCount = static_cast<int32_t>(points.size());
    tin->lineCount = static_cast<int32_t>(lines.size());
}

// Takes a TIN with either block absent and clears the struct afterwards, so the counts never
// outlive the blocks and a second call frees nothing.
void FreeTin(stHmapTin* tin)
{
    if (tin->points) GlobalFree(tin->points);
    if (tin->lines) GlobalFree(tin->lines);
    *tin = {};
}

class HeatMapTest : public MeshDocTest {
protected:
    void SetUp() override
    {
        MeshDocTest::SetUp();
        LoadPlanView(W, H, 10, 0, 0);
        ASSERT_EQ(CreateRenderTarget(W, H, &g_RenderTarget, &g_ViewProj), TARGET_OK);
        hdc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(W, H, 1, 32, nullptr);
        old = SelectObject(hdc, bitmap);
        dc = CDC::FromHandle(hdc);
        Clear();
        // Each class gets a colour of its own, red rising by 10 a class, so one pixel tells which
        // class was painted: class 19 is RGB(190, 105, 119).
        for (int k = 0; k < HMAP_CLASS_COLORS; ++k) colors[k] = RGB(10 * k, 200 - 5 * k, 100 + k);
    }
    void TearDown() override
    {
        // The panels are locals of the test bodies and are gone by now; the pointers are reset
        // before the base class tears down, so that nothing there can reach a dead panel.
        g_HmapListPanel = nullptr;
        g_HmapHosouPanel = nullptr;
        g_HmapSyunPanel = nullptr;
        g_HmapPmitudoPanel = nullptr;
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // in first.
        SelectObject(hdc, old);
        DeleteObject(bitmap);
        DeleteDC(hdc);
        ReleaseRenderTarget(&g_RenderTarget);
        MeshDocTest::TearDown();
    }
    void Clear()
    {
        dc->FillSolidRect(0, 0, W, H, WHITE);
        // Rows are addressed by stride, which may be larger than the width; an index by width
        // would then clear the wrong pixels.
        for (int y = 0; y < g_RenderTarget.height; ++y)
            for (int x = 0; x < g_RenderTarget.width; ++x) g_RenderTarget.pixels[y * g_RenderTarget.stride + x] = 0;
    }
    COLORREF At(int x, int y) const { return GetPixel(hdc, x, y); }
    // The top byte is masked off, so expected values are compared by their 24 colour bits alone.
    uint32_t Frame(int x, int y) const { return g_RenderTarget.pixels[y * g_RenderTarget.stride + x] & 0xFFFFFF; }
    // A template because the panels are separate classes that share just these member names. It
    // puts a panel into the result stage with legend and figure switched on; tests then change
    // single switches.
    template <class P> void ShowResult(P& p)
    {
        p.m_Result = p.m_Stage = p.m_Legend = p.m_Figure = 1;
        std::copy(std::begin(colors), std::end(colors), p.m_ClassColors);
    }

    HDC hdc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    CDC* dc = nullptr;
    COLORREF colors[HMAP_CLASS_COLORS] = {};
};

std::vector<std::string> Labels(const std::vector<stHmapLegendBox>& boxes)
{
    std::vector<std::string> labels;
    for (const stHmapLegendBox& b : boxes) labels.push_back(b.label);
    return labels;
}

}   // namespace

TEST_F(HeatMapTest, LegendColumnTakesTheEndColoursOfTheEvaluatedSides)
{
    CHmapListPanel panel;
    ShowResult(panel);
    g_HmapListPanel = &panel;
    // Boxes are 25 pixels high from y 20: the top end box at 20, classes 19 down to 0 from 45 to
    // 544, the bottom end box from 545 to 569. The ends are normally 22 and 21; colour 23 replaces
    // the top one for side A -1 and the bottom one for side A 1.
    struct Case {
        int sideA, sideB, top, bottom;
    } const cases[] = {{-1, 0, 23, 21}, {1, 0, 22, 23}, {0, 0, 22, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sides " << c.sideA << ", " << c.sideB);
        panel.m_SideA = c.sideA;
        panel.m_SideB = c.sideB;
        Clear();
        DrawHmapLegend(dc);
        EXPECT_EQ(At(750, 20), colors[c.top]);
        EXPECT_EQ(At(789, 569), colors[c.bottom]);
        EXPECT_EQ(At(770, 45), colors[19]);
        EXPECT_EQ(At(770, 544), colors[0]);
        EXPECT_EQ(At(790, 100), WHITE) << "boxes are 40 pixels wide from width - 50";
    }
    panel.m_Stage = 0;
    Clear();
    DrawHmapLegend(dc);
    EXPECT_EQ(At(770, 100), WHITE) << "no legend while setting up";

    // This panel has one side instead of two; -1 must give the same ends as the pair -1, 0 above.
    // The box list is checked here, not the pixels.
    CHmapHosouPanel paving;
    ShowResult(paving);
    paving.m_Side = -1;
    const auto boxes = HosouLegend(paving);
    EXPECT_EQ(boxes.front().color, colors[23]);
    EXPECT_EQ(boxes.back().color, colors[21]);
}

TEST_F(HeatMapTest, LegendLabelsRunFromTheUpperBoundDown)
{
    CHmapListPanel list;
    ShowResult(list);
    // The top end box has no figure, so the list starts with an empty label; the 21 bounds from
    // +100 to -100 fill the other 22 - 1 boxes. Zero carries a plus, and a blank ends every
    // figure.
    std::vector<std::string> percent{""};
    for (int v = 100; v >= -100; v -= 10) percent.push_back((v >= 0 ? "+" : "") + std::to_string(v) + " ");
    EXPECT_EQ(Labels(HmapListLegend(list)), percent);

    CHmapSyunPanel work;
    ShowResult(work);
    // Twenty classes span -10 to +10, a step of 2 * 10 / 20 = 1, which is whole, so the labels
    // have no decimals.
    work.m_Range = 10;
    std::vector<std::string> cm{""};
    for (int v = 10; v >= -10; --v) cm.push_back((v >= 0 ? "+" : "") + std::to_string(v) + " ");
    const auto boxes = SyunLegend(work);
    EXPECT_EQ(Labels(boxes), cm);
    EXPECT_EQ(boxes.front().color, colors[22]);
    EXPECT_EQ(boxes.back().color, colors[21]);
    EXPECT_EQ(boxes[1].top, 45);
    EXPECT_EQ(boxes.back().top, 545);
}

// A completed-work range whose class step is no whole centimetre labels every
// class bound with the decimals the step has, so that no two boxes carry the
// same figure and the middle bound reads as zero, without a sign of its own.
TEST_F(HeatMapTest, LegendLabelsOfAFractionalStepShowTheirDecimals)
{
    CHmapSyunPanel work;
    ShowResult(work);
    // The step is 2 * range / 20: range 5 gives 0.5 and range 3 gives 0.3. Box 12 is ten steps
    // below the top, 3 - 10 * 0.3 = 0, and must read "+0.0 ", not "-0.0 ".
    const struct {
        double range;
        std::vector<std::string> some;   // labels of boxes 2, 3, 12 and 22
    } cases[] = {{5, {"+5.0 ", "+4.5 ", "+0.0 ", "-5.0 "}}, {3, {"+3.0 ", "+2.7 ", "+0.0 ", "-3.0 "}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        work.m_Range = c.range;
        const std::vector<std::string> labels = Labels(SyunLegend(work));
        ASSERT_EQ(labels.size(), 22u);
        EXPECT_EQ((std::vector<std::string>{labels[1], labels[2], labels[11], labels[21]}), c.some);
        // Starts at 2 because label 0 is the empty one of the end box; comparing neighbours is
        // enough, as the bounds run steadily down.
        for (size_t k = 2; k < labels.size(); ++k) EXPECT_NE(labels[k], labels[k - 1]) << k;
    }
}

TEST_F(HeatMapTest, OrientationFigureStandsAtTheTopLeft)
{
    CHmapSyunPanel panel;
    ShowResult(panel);
    g_HmapSyunPanel = &panel;
    DrawSyunFigure(dc);
    const POINT inked[] = {{60, 10}, {60, 109}, {70, 25}, {60, 30}, {84, 80}, {36, 80}};
    for (const POINT& p : inked) EXPECT_EQ(At(p.x, p.y), RGB(0, 0, 0)) << p.x << ", " << p.y;
    panel.m_Figure = 0;
    Clear();
    DrawSyunFigure(dc);
    EXPECT_EQ(At(60, 60), WHITE);
}

TEST_F(HeatMapTest, TinLinesSkipNoDataPointsAndFollowTheStage)
{
    CHmapListPanel panel;
    g_HmapListPanel = &panel;
    // 1 (0, 0) and 2 (0, 10) by negative numbers; 2-3 touches a point without
    // data; 4-99 names no point.
    MakeTin(&panel.m_Tin, {{0, 0, 1}, {0, 10, 1}, {10, 0, INF}, {10, 10, 2}}, {{-1, -2, 0}, {2, 3, 0}, {4, 99, 0}});
    // Stage 0 draws the TIN whatever the switch says, stage 1 asks the switch, and stage 2 draws
    // nothing even with it on.
    struct Case {
        int32_t stage, tinInResult;
        bool drawn;
    } const cases[] = {{0, 0, true}, {1, 1, true}, {1, 0, false}, {2, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " switch " << c.tinInResult);
        panel.m_Stage = c.stage;
        panel.m_TinInResult = c.tinInResult;
        Clear();
        DrawHmapTinLines();
        EXPECT_EQ(Frame(450, 300), c.drawn ? HMAP_TIN_PIXEL : 0u);
        EXPECT_EQ(Frame(450, 250), 0u) << "the line to the no-data point";
    }
    FreeTin(&panel.m_Tin);
}

TEST_F(HeatMapTest, MarksDropSegmentsAtFarPointsAndTheOutlineClosesWithoutCrossing)
{
    CHmapListPanel panel;
    g_HmapListPanel = &panel;
    // Line 3 runs (300, 300) - (500, 300), then up to a point 50,000 pixels away and back to (500, 400).
    panel.m_Line3 = {{0, -10, 0}, {0, 10, 0}, {5000, 10, 0}, {-10, 10, 0}};
    panel.m_Line6 = {{0, 0, 0}, {-100, 0, 0}};   // leaves the window downwards
    DrawHmapMarks(dc);
    EXPECT_EQ(At(350, 300), HMAP_RED_LINE_COLOR);
    // The far point lies at (500, -49700). The segment up to it would pass (500, 250) and the one
    // back down would pass (500, 350); both are left out, while the near segment before them is
    // still drawn.
    EXPECT_EQ(At(500, 250), WHITE);
    EXPECT_EQ(At(500, 350), WHITE);
    EXPECT_EQ(At(400, 500), HMAP_ORANGE_LINE_COLOR) << "clipped by the device context, not dropped";

    panel.m_Stage = 1;
    panel.m_Outline = 1;
    panel.m_Line1 = {{0, -10, 0}, {0, 10, 0}};
    const HmapPointList forward{{10, -10, 0}, {10, 10, 0}}, backward{{10, 10, 0}, {10, -10, 0}};
    for (const HmapPointList* line2 : {&forward, &backward}) {
        panel.m_Line2 = *line2;
        Clear();
        DrawHmapMarks(dc);
        EXPECT_EQ(At(300, 250), RGB(0, 0, 0));
        EXPECT_EQ(At(500, 250), RGB(0, 0, 0));
        EXPECT_EQ(At(400, 250), WHITE) << "the joins do not cross";
        EXPECT_EQ(At(400, 300), RGB(0, 0, 0)) << "line 1 black in the result stage";
    }
}

TEST_F(HeatMapTest, DensityCellsAreFilledByTheJudgement)
{
    CHmapPmitudoPanel panel;
    g_HmapPmitudoPanel = &panel;
    // 6 m are 60 pixels, so the three cells lie side by side. Against a threshold of 4, the value
    // 3 is short, 4 is exact and 5 is more than enough.
    panel.m_GridWidth = 6;
    panel.m_Threshold = 4;
    panel.m_DisplayKind = 1;
    panel.m_Cells = {{0, 0, 3}, {0, 6, 4}, {0, 12, 5}};   // centres at x 400, 460, 520
    DrawPmitudoPanel(dc);
    EXPECT_EQ(At(410, 310), HMAP_FILL_SHORT);
    EXPECT_EQ(At(470, 310), HMAP_FILL_EXACT);
    EXPECT_EQ(At(530, 310), HMAP_FILL_OK);

    // In the precision judgement smaller is better and values count in 0.0001 m: 510 is 0.0510 m,
    // over 0.050, hence short. Meeting the criterion exactly (500) is OK, with no separate exact
    // colour. Four decimals keep 104 readable as 0.0104; three would show 0.010, the criterion
    // itself.
    panel.m_Precision = 1;
    // A cell short of the criterion by less than its last shown decimal still
    // shows a figure above it.
    const struct {
        double criterion;
        int32_t value;
        COLORREF fill;
        const char* text;
    } cases[] = {{0.050, 510, HMAP_FILL_SHORT, "0.0510"}, {0.050, 500, HMAP_FILL_OK, "0.0500"},
                 {0.010, 149, HMAP_FILL_SHORT, "0.0149"}, {0.010, 104, HMAP_FILL_SHORT, "0.0104"},
                 {0.010, 99, HMAP_FILL_OK, "0.0099"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        panel.m_Criterion = c.criterion;
        EXPECT_EQ(PmitudoCellFill(panel, c.value), c.fill);
        EXPECT_EQ(PmitudoValueText(panel, c.value), c.text);
    }
}

TEST_F(HeatMapTest, CellValuesOnlyWhenCentresLieFarEnoughApart)
{
    CHmapPmitudoPanel panel;
    // The limit is 60 pixels between centres, inclusive: 6 m at 10 pixels a metre passes, 5.9 m
    // gives 59 and fails.
    struct Case {
        std::vector<stHmapCell> cells;
        bool labels;
    } const cases[] = {
        {{{0, 0, 1}, {0, 6, 2}}, true},    // 60 pixels
        {{{0, 0, 1}, {0, 5.9, 2}}, false},
        {{{0, 0, 1}}, true},                // a single cell writes its value
        {{}, false},
    };
    for (const Case& c : cases) {
        panel.m_Cells = c.cells;
        EXPECT_EQ(PmitudoLabelTest(panel), c.labels) << c.cells.size() << " cells";
    }
    panel.m_GridWidth = 2.5;
    panel.m_Cells = {{0, 0, 1}, {0, 6, 2}, {0, 12, 2}};
    panel.m_ShortCount = 1;
    // The rate is printed as stored, rounded to one decimal, and not worked out from the counts:
    // one short cell of three would give 66.7%.
    panel.m_Achievement = 87.26;
    panel.m_Threshold = 4;
    EXPECT_EQ(PmitudoPanelLines(panel), (std::vector<std::string>{"点密度判定", "格子幅：2.500m", "判定個数：4",
                                                                  "全格子数：3", "点不足格子数：1", "達成率：87.3%"}));
    panel.m_Precision = 1;
    panel.m_Criterion = 0.05;
    EXPECT_EQ(PmitudoPanelLines(panel), (std::vector<std::string>{"精度判定（井桁計測）", "格子幅：2.500m",
                                                                  "評価基準：0.050m", "全格子数：3",
                                                                  "精度不足格子数：1", "達成率：87.3%"}));
}

TEST_F(HeatMapTest, TriangleListOfAnOlderTinIsDropped)
{
    CHmapPmitudoPanel panel;
    g_HmapPmitudoPanel = &panel;
    panel.m_Listed = {1};
    panel.m_ListedCount = 1;
    // The list holds numbers into the document's TIN and remembers the line count it was made for.
    // A different count means the numbers may name other triangles, so drawing empties the list
    // instead of using it.
    panel.m_ListedLineCount = g_TriLineCount + 5;
    DrawPmitudoTriangles();
    EXPECT_EQ(panel.m_ListedCount, 0);
}

// ---- Modes ------------------------------------------------------------------------------------

TEST(HeatMapLegend, ClickHeightsChooseTheClass)
{
    // Inside the column the box is (y - 20) / 25, and box k from 1 to 20 is class 20 - k: y 300
    // gives box 11, class 9. Edges differ: 70 and 95 go to the lower box, but 45 still belongs to
    // the top end and 545 to class 0. Both x 750 and x 790 count as inside.
    struct Case {
        int x, y, cls;
    } const cases[] = {{770, 20, 22}, {770, 45, 22}, {770, 70, 18}, {770, 100, 17}, {770, 545, 0},
                       {770, 560, 21}, {770, 571, -1}, {750, 300, 9}, {790, 300, 9}, {770, 95, 17}, {791, 300, -1}, {749, 300, -1}};
    for (const Case& c : cases) EXPECT_EQ(HmapLegendClass(W, c.x, c.y), c.cls) << c.x << ", " << c.y;
}

TEST_F(HeatMapTest, LegendClickSetsTheClassColourAndNamesItsPoints)
{
    const stElevColorParams saved = g_ElevColorParams;
    ResetDocumentArrays(100, 100, 10);
    LoadTestPoints({{0, 0, 1, "A"}, {1, 1, 1, "B"}});
    // Ties point 1 to class 18, the class a click at y 70 picks; point 2 is not in it and must
    // keep its name.
    g_RndPoints[1].flag3 = 18;
    CHmapSyunPanel panel;
    ShowResult(panel);
    panel.m_ApplyToPoints = 1;
    CEModeHmapList_syun mode;
    mode.OnLButtonUp(0, CPoint(770, 70));   // no panel: nothing
    g_HmapSyunPanel = &panel;
    ui.NextColorCancel();
    mode.OnLButtonUp(0, CPoint(770, 70));
    EXPECT_EQ(panel.m_ClassColors[18], colors[18]);
    ui.NextColor(RGB(0x12, 0x34, 0x56));
    mode.OnLButtonUp(0, CPoint(770, 70));
    EXPECT_EQ(panel.m_ClassColors[18], RGB(0x12, 0x34, 0x56));
    // A COLORREF keeps red in the lowest byte, so the panel's value is 0x563412; the stripe
    // colours and the point name have red first, 0x123456.
    EXPECT_EQ(g_ElevColorParams.StripeColors[18], 0x123456);
    EXPECT_STREQ(g_RndPoints[1].name, "#123456~");
    EXPECT_STREQ(g_RndPoints[2].name, "B");
    EXPECT_EQ(g_ElevColorParams.UseVertexColors, 1);
    g_ElevColorParams = saved;
}

TEST_F(HeatMapTest, SegmentChainsWithDeleteAndEnter)
{
    CHmapListPanel panel;
    panel.m_InputKind = HMAP_INPUT_SEGMENTS;
    g_HmapListPanel = &panel;
    CEModeHmapList mode;
    auto click = [&](double X, double Y) { mode.OnLButtonUp(0, CPoint(400 + int(10 * Y), 300 - int(10 * X))); };
    auto xs = [](const HmapPointList& l) {
        std::vector<double> v;
        for (const stHmapPoint& p : l) v.push_back(p.Y);
        return v;
    };
    // Each click adds a start, and from the second one on also the end of the previous segment.
    // While a chain is open there is thus one start more than ends: segments 1-2 and 2-3, with 3
    // waiting.
    click(0, 1);
    click(1, 2);
    click(0, 3);
    EXPECT_EQ(xs(panel.m_SegStarts), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(xs(panel.m_SegEnds), (std::vector<double>{2, 3}));
    // Enter drops the waiting start, which makes both lists equally long again; the next click
    // then opens a new chain not joined to point 3.
    mode.OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(xs(panel.m_SegStarts), (std::vector<double>{1, 2}));
    EXPECT_TRUE(mode.InputLine().empty());
    click(0, 4);
    EXPECT_EQ(xs(panel.m_SegStarts), (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(xs(panel.m_SegEnds), (std::vector<double>{2, 3}));
    mode.OnKeyDown(VK_DELETE, 1, 0);   // the single point of the new chain
    EXPECT_EQ(xs(panel.m_SegStarts), (std::vector<double>{1, 2}));
    EXPECT_EQ(xs(panel.m_SegEnds), (std::vector<double>{2, 3}));

    // Deleting segment 2-3 by a click on it, after a Yes.
    panel.m_InputKind = HMAP_INPUT_DELETE_SEGMENT;
    ui.AnswerMessageBoxes({IDNO, IDYES});
    // (0.5, 2.5) is the middle of segment 2-3. The No comes first and must leave both lists alone;
    // the Yes removes the entry from starts and ends together, so the pairs stay matched.
    click(0.5, 2.5);
    EXPECT_EQ(xs(panel.m_SegEnds), (std::vector<double>{2, 3}));
    click(0.5, 2.5);
    EXPECT_EQ(xs(panel.m_SegStarts), (std::vector<double>{1}));
    EXPECT_EQ(xs(panel.m_SegEnds), (std::vector<double>{2}));
}

TEST_F(HeatMapTest, PointInputStepsBackNearTheLastPointAndTakesTinHeights)
{
    CHmapSyunPanel panel;
    panel.m_InputKind = 1;
    // Entries 2 and 5 are the lowest and highest elevation; without a TIN a new point takes their
    // mean, (10 + 20) / 2 = 15.
    panel.m_Extents[2] = 10;
    panel.m_Extents[5] = 20;
    g_HmapSyunPanel = &panel;
    CEModeHmapList_syun mode;
    mode.OnLButtonUp(0, CPoint(400, 300));
    mode.OnLButtonUp(0, CPoint(500, 300));
    // The click is 5 pixels off in x and in y, about 7 in a straight line, so nearness is judged
    // per axis. It removes the last point and adds none itself.
    mode.OnLButtonUp(0, CPoint(505, 295));   // within 5 pixels: the last point goes
    ASSERT_EQ(panel.m_Line1.size(), 1u);
    EXPECT_DOUBLE_EQ(panel.m_Line1[0].Z, 15) << "no TIN: the mean elevation";
    mode.OnLButtonUp(0, CPoint(506, 300));
    EXPECT_EQ(panel.m_Line1.size(), 2u);
    EXPECT_EQ(mode.InputLine().size(), 2u);

    // The panel's own TIN gives the height: the plane Z = 1 + X over (0..10, 0..10).
    MakeTin(&panel.m_Tin, {{0, 0, 1}, {0, 10, 1}, {10, 0, 11}}, {{1, 2, 3}, {2, 1, 3}});
    // The height comes from the plane at X 2, 1 + 2 = 3, and no longer from the mean of 15.
    mode.OnLButtonUp(0, CPoint(420, 280));   // (X 2, Y 2)
    ASSERT_EQ(panel.m_Line1.size(), 3u);
    EXPECT_NEAR(panel.m_Line1[2].Z, 3, 1e-9);
    mode.OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(panel.m_Line1.size(), 2u);
    EXPECT_EQ(mode.InputLine().size(), 2u);
    FreeTin(&panel.m_Tin);
}

TEST_F(HeatMapTest, OverlayTakesTheListBackAndDrawsThePanelOnlyWhileItsWindowIsEnabled)
{
    CHmapListPanel panel;
    panel.m_InputKind = 1;
    panel.m_Line1 = {{0, -10, 0}, {0, 10, 0}};   // (300, 300) - (500, 300)
    panel.m_Line3 = {{5, -10, 0}, {5, 10, 0}};   // (300, 250) - (500, 250)
    panel.m_Refresh = 1;
    g_HmapListPanel = &panel;
    CEModeHmapList mode;
    mode.DrawOverlay(dc);   // no window yet: the input line only
    EXPECT_EQ(panel.m_Refresh, 0);
    EXPECT_EQ(mode.InputLine().size(), 2u);
    EXPECT_EQ(At(350, 300), COLORREF(0x00FFF500));
    EXPECT_EQ(At(350, 250), WHITE);

    // The window is created without WS_VISIBLE: being enabled is what counts for the panel's
    // marks, not being shown.
    ASSERT_TRUE(panel.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    Clear();
    mode.DrawOverlay(dc);
    EXPECT_EQ(At(350, 250), HMAP_RED_LINE_COLOR);
    panel.EnableWindow(FALSE);
    panel.m_Stage = 1;   // the result stage hides the input line
    Clear();
    mode.DrawOverlay(dc);
    EXPECT_EQ(At(350, 250), WHITE);
    EXPECT_EQ(At(350, 300), WHITE);
    panel.DestroyWindow();

    // In the 3D view a click needs a snap or a random point nearby.
    g_View3D = 1;
    mode.OnLButtonUp(0, CPoint(100, 100));
    EXPECT_EQ(panel.m_Line1.size(), 2u);
    g_View3D = 0;
}

TEST_F(HeatMapTest, PavingBackBufferDrawsPointsWhileRandomPointsExistAndTheDesignTinInEveryStage)
{
    CHmapHosouPanel panel;
    panel.m_ShowPoints = panel.m_ShowDesignTin = 1;
    panel.m_Stage = 1;   // the panel's own TIN only with the TIN-in-result switch
    MakeTin(&panel.m_Tin, {{5, -10, 0}, {5, 10, 0}}, {{1, 2, 0}});            // y 250
    MakeTin(&panel.m_DesignTin, {{-5, -10, 0}, {-5, 10, 0}}, {{1, 2, 0}});    // y 350
    stHmapTin measured;
    // The third point falls at x = 400 - 401 = -1. It must be dropped, not moved to column 0,
    // which is why (0, 300) is looked at below.
    MakeTin(&measured, {{0, 0, 1}, {1, 0, INF}, {0, -40.1, 1}}, {});   // (400, 300), no data, x = -1
    // The panel borrows the block; it still belongs to the local TIN, which frees it at the end.
    panel.m_Measured = measured.points;
    panel.m_MeasuredCount = 3;
    g_HmapHosouPanel = &panel;
    CEModeHmapList_hosou mode;
    mode.DrawBackBuffer();
    EXPECT_EQ(Frame(400, 300), 0u) << "no random points in the document";
    // The count alone switches the measured points on; no random point is loaded, and what is
    // drawn comes from the panel's own block.
    g_RndCount = 1;
    mode.DrawBackBuffer();
    EXPECT_EQ(Frame(400, 300), HMAP_POINT_PIXEL);
    EXPECT_EQ(Frame(400, 290), 0u);
    EXPECT_EQ(Frame(0, 300), 0u);
    EXPECT_EQ(Frame(400, 350), HMAP_DESIGN_TIN_PIXEL);
    EXPECT_EQ(Frame(400, 250), 0u);
    g_RndCount = 0;
    FreeTin(&panel.m_Tin);
    FreeTin(&panel.m_DesignTin);
    FreeTin(&measured);
}

TEST_F(HeatMapTest, DensityBackBufferDrawsGridOutlinesAndListedTriangles)
{
    ResetDocumentArrays(100, 100, 10);
    LoadTestPoints({{-10, -10, 0, "1"}, {-10, 10, 0, "2"}, {-20, 0, 0, "3"}});
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};   // side 1-2 at y 400 from x 300 to 500
    g_TriLineCount = 1;
    CHmapPmitudoPanel panel;
    panel.m_GridWidth = 6;
    panel.m_Cells = {{0, 0, 3}};   // outline from (370, 270) to (430, 330)
    panel.m_Listed = {1};
    panel.m_ListedCount = 1;
    // Equal to the document's line count, so the list is taken as current and is still there after
    // both draws.
    panel.m_ListedLineCount = 1;
    g_HmapPmitudoPanel = &panel;
    CEModeHmapList_pmitudo mode;
    mode.DrawBackBuffer();
    EXPECT_EQ(Frame(400, 270), HMAP_GRID_PIXEL);
    EXPECT_EQ(Frame(350, 400), HMAP_TRIANGLE_PIXEL);
    panel.m_DisplayKind = 1;
    Clear();
    mode.DrawBackBuffer();
    EXPECT_NE(Frame(400, 270), HMAP_GRID_PIXEL) << "the filled evaluation has no grid outlines";
    EXPECT_EQ(panel.m_ListedCount, 1);
}
