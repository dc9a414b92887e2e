// The lasso and the batch point edit: the lasso mask against an exact winding
// number test, marking points in a plan view, the batch-edit gesture with its
// shortcut keys, applying the choices, the dialog's enabling and the file of
// the points no TIN line uses.

#include "points/Lasso.h"
#include "points/RandomBox.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/StartValues.h"
#include "platform/fs/FileStream.h"
#include "platform/testkit/HeadlessUi.h"
#include "points/VisiblePoints.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/PlanView.h"
#include "tests/support/PointReadBack.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "ui/PointInputSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int VIEW_W = 200, VIEW_H = 150;

// Winding number of the closed polygon around (x, y); exact for integer input.
int Winding(const std::vector<POINT>& loop, double x, double y)
{
    int w = 0;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
        const POINT a = loop[i], b = loop[(i + 1) % n];
        const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y) {
            if (b.y > y && cross > 0) ++w;
        } else if (b.y <= y && cross < 0) {
            --w;
        }
    }
    return w;
}

// Distance from (x, y) to the nearest edge of the closed polygon.
double DistanceToLoop(const std::vector<POINT>& loop, double x, double y)
{
    double best = 1e300;
    for (size_t i = 0; i < loop.size(); ++i) {
        const POINT a = loop[i], b = loop[(i + 1) % loop.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
    }
    return best;
}

std::vector<POINT> Spiral()
{
    // Two and a half turns winding outwards: the inner turns are covered twice.
    std::vector<POINT> loop;
    for (int k = 0; k <= 90; ++k) {
        const double a = k * 2.5 * 2 * 3.141592653589793 / 90, r = 10 + 0.6 * k;
        loop.push_back({static_cast<LONG>(std::lround(100 + r * std::cos(a))), static_cast<LONG>(std::lround(75 + r * std::sin(a)))});
    }
    return loop;
}

// The world point that shows at pixel (px, py) of the plan view of the tests.
stTestPoint AtPixel(int px, int py, const char* name = "P") { return {VIEW_H / 2.0 - py, px - VIEW_W / 2.0, 10.0, name}; }

void SetLoop(const std::vector<POINT>& loop)
{
    g_LassoPointCount = 0;
    for (const POINT& p : loop) AppendLassoPoint(p.x, p.y);
}

int64_t At(int x, int y) { return static_cast<int64_t>(static_cast<uint32_t>(x)) | (static_cast<int64_t>(y) << 32); }

class BatchEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(1000, 100);
        LoadPlanView(VIEW_W, VIEW_H, 1.0, 0.0, 0.0);
        g_VisiblePointCount = 0;
        g_BatchEditZOn = g_BatchEditValidOn = g_BatchEditNameOn = g_BatchEditPlotOn = 0;
        g_BatchEditZMode = 0;
        g_BatchEditValid = BATCH_INVALID;
        g_BatchEditPos[0] = g_BatchEditPos[1] = BATCH_POS_NONE;
        g_DataModified = 0;
        std::memset(g_NewPointName, 0, sizeof(g_NewPointName));
        g_NewPointFlag3 = 0;
    }
    void TearDown() override
    {
        g_VisiblePointCount = 0;
        FreeDocumentArrays();
        g_RndCount = g_TriLineCount = 0;
    }
    // A loop drawn with the batch-edit gesture through the given points.
    int32_t Gesture(const std::vector<POINT>& path)
    {
        int32_t used = OnRndMassChangeMouse(WM_LBUTTONDOWN, MK_LBUTTON, At(path[0].x, path[0].y));
        for (size_t k = 1; k < path.size(); ++k) OnRndMassChangeMouse(WM_MOUSEMOVE, MK_LBUTTON, At(path[k].x, path[k].y));
        used += OnRndMassChangeMouse(WM_LBUTTONUP, 0, At(path.back().x, path.back().y)) * 10;
        return used;
    }

    HeadlessUi ui;
};

} // namespace

TEST_F(BatchEditTest, MaskFollowsTheWindingRuleAwayFromTheLoop)
{
    struct Case {
        const char* name;
        std::vector<POINT> loop;
    };
    const Case cases[] = {
        {"figure eight", {{20, 20}, {180, 130}, {180, 20}, {20, 130}}},
        {"self-overlapping spiral", Spiral()},
        {"concave", {{10, 10}, {190, 10}, {190, 140}, {100, 40}, {10, 140}}},
        {"loop run twice", {{30, 30}, {170, 30}, {170, 120}, {30, 120}, {30, 30}, {170, 30}, {170, 120}, {30, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> mask;
        int stride = 0;
        ASSERT_TRUE(MakeLassoMask(c.loop.data(), static_cast<int32_t>(c.loop.size()), VIEW_W, VIEW_H, &mask, &stride));
        ASSERT_EQ(stride, (VIEW_W + 32) / 32 * 32 / 8);
        ASSERT_EQ(mask.size(), static_cast<size_t>(stride * (VIEW_H + 1)));
        int checked = 0, inside = 0;
        for (int y = 0; y <= VIEW_H; ++y) {
            for (int x = 0; x < stride * 8; ++x) {
                const bool bit = (mask[static_cast<size_t>(y * stride + x / 8)] >> (7 - x % 8)) & 1;
                if (DistanceToLoop(c.loop, x, y) <= 1.0) {
                    // The loop's own pixels are never inside.
                    if (DistanceToLoop(c.loop, x, y) < 0.01) ASSERT_FALSE(bit) << x << "," << y;
                    continue;
                }
                ++checked;
                const bool expected = Winding(c.loop, x, y) != 0;
                inside += expected;
                ASSERT_EQ(bit, expected) << x << "," << y;
            }
        }
        EXPECT_GT(inside, 100);
        EXPECT_GT(checked, 20000);
    }
}

TEST_F(BatchEditTest, MarksThePointsInsideTheLoop)
{
    LoadTestPoints({AtPixel(50, 50), AtPixel(60, 60), AtPixel(150, 50), AtPixel(55, 55), AtPixel(70, 70), AtPixel(40, 40)});
    g_RndPoints[4].state = RND_STATE_OUTLINE;   // an outline point inside
    g_RndPoints[3].state = RND_STATE_MARKED;     // a mark of an earlier loop outside
    SetLoop({{30, 30}, {80, 30}, {80, 80}, {30, 80}});
    EXPECT_EQ(MarkPointsInLasso(false), 4);      // 1, 2, 5, 6
    for (int i : {1, 2, 5, 6}) EXPECT_EQ(g_RndPoints[i].state & 0x12, 0x12) << i;
    EXPECT_EQ(g_RndPoints[3].state, 0);
    EXPECT_EQ(g_RndPoints[4].state, RND_STATE_OUTLINE);
    EXPECT_EQ(MarkPointsInLasso(true), 5);

    // Hidden points behind the visible count are left alone.
    for (int i = 1; i <= 6; ++i) g_RndPoints[i].state = 0;
    g_VisiblePointCount = 2;
    EXPECT_EQ(MarkPointsInLasso(true), 2);
    EXPECT_EQ(g_RndPoints[5].state, 0);

    // Two vertices make no loop.
    SetLoop({{30, 30}, {80, 80}});
    EXPECT_EQ(MarkPointsInLasso(true), 0);
}

TEST_F(BatchEditTest, TheLoopKeepsAtMost2000Vertices)
{
    g_LassoPointCount = 0;
    for (int k = 0; k < LASSO_MAX_POINTS + 5; ++k) AppendLassoPoint(k, k + 1);
    EXPECT_EQ(g_LassoPointCount, LASSO_MAX_POINTS);
    EXPECT_EQ(g_LassoPoints[LASSO_MAX_POINTS - 1].x, LASSO_MAX_POINTS + 4);
    EXPECT_EQ(g_LassoPoints[LASSO_MAX_POINTS - 2].x, LASSO_MAX_POINTS - 2);
}

TEST_F(BatchEditTest, OnlyAPathLongerThanTenPixelsOpensTheDialog)
{
    LoadTestPoints({AtPixel(53, 51)});
    int opened = 0;
    ui.OnModal(2087, [&](DialogDriver& d) {
        ++opened;
        d.Click(1072);   // 中止
    });
    // A triangle around the point: (50,50) (54,50) (54,54), then 2 or 3 more pixels.
    EXPECT_EQ(Gesture({{50, 50}, {54, 50}, {54, 54}, {52, 54}}), 1);   // 10 pixels
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Gesture({{50, 50}}), 1);                                 // a click
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Gesture({{50, 50}, {54, 50}, {54, 54}, {51, 54}}), 11);  // 11 pixels
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g_BatchEditPointCount, 1);
    EXPECT_EQ(g_RndPoints[1].state, 0);                                 // the marks go after the dialog
    EXPECT_EQ(g_RndPoints[1].flag1, 0);
    EXPECT_EQ(g_LassoPointCount, 0);
    // Ctrl leaves the event to the view.
    EXPECT_EQ(OnRndMassChangeMouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(1, 1)), 0);
}

TEST_F(BatchEditTest, DeleteOrInsertHeldDecideWithoutTheDialog)
{
    LoadTestPoints({AtPixel(60, 60), AtPixel(70, 60), AtPixel(150, 100)});
    g_RndPoints[2].flag1 = 1;
    const std::vector<POINT> loop{{40, 40}, {90, 40}, {90, 90}, {40, 90}, {40, 41}};
    ui.SetKeyDown(VK_DELETE, true);
    EXPECT_EQ(Gesture(loop), 11);
    ui.SetKeyDown(VK_DELETE, false);
    EXPECT_EQ(g_RndPoints[1].flag1, 1);
    EXPECT_EQ(g_RndPoints[2].flag1, 1);
    EXPECT_EQ(g_RndPoints[3].flag1, 0);
    EXPECT_EQ(g_DataModified, -1);

    ui.SetKeyDown(VK_INSERT, true);
    Gesture(loop);
    ui.SetKeyDown(VK_INSERT, false);
    EXPECT_EQ(g_RndPoints[1].flag1, 0);
    EXPECT_EQ(g_RndPoints[2].flag1, 0);
    EXPECT_TRUE(ui.Problems().empty());
}

TEST_F(BatchEditTest, ApplyChangesTheMarkedPoints)
{
    LoadTestPoints({{0, 0, 10, "A"}, {0, 0, 20, "B", 1}, {0, 0, 30, "C"}, {0, 0, 40, "D"}});
    g_RndPoints[1].state = RND_STATE_MARKED;
    g_RndPoints[2].state = RND_STATE_PICK1;
    g_RndPoints[3].state = RND_STATE_MARKED | RND_STATE_OUTLINE;

    // Invert alone: valid and unused swap; the outline point stays valid.
    g_BatchEditValidOn = 1;
    g_BatchEditValid = BATCH_INVERT;
    ApplyBatchEdit(g_RndCount);
    EXPECT_EQ(g_RndPoints[1].flag1, 1);
    EXPECT_EQ(g_RndPoints[2].flag1, 0);
    EXPECT_EQ(g_RndPoints[3].flag1, 0);
    EXPECT_EQ(g_RndPoints[4].flag1, 0);
    EXPECT_DOUBLE_EQ(g_RndPoints[1].Z, 10.0);
    g_BatchEditValidOn = 0;

    g_BatchEditZOn = 1;
    g_BatchEditZMode = 1;
    g_BatchEditDZ = -0.5;
    ApplyBatchEdit(g_RndCount);
    EXPECT_DOUBLE_EQ(g_RndPoints[1].Z, 9.5);
    EXPECT_DOUBLE_EQ(g_RndPoints[3].Z, 29.5);
    EXPECT_DOUBLE_EQ(g_RndPoints[4].Z, 40.0);
    g_BatchEditZMode = 0;
    g_BatchEditZ = 100.0;
    g_BatchEditNameOn = g_BatchEditPlotOn = 1;
    std::strcpy(g_NewPointName, "NEW");
    g_NewPointFlag3 = 3;
    ApplyBatchEdit(2);   // the limit leaves point 3
    EXPECT_DOUBLE_EQ(g_RndPoints[2].Z, 100.0);
    EXPECT_STREQ(g_RndPoints[2].name, "NEW");
    EXPECT_EQ(g_RndPoints[2].flag3, 3);
    EXPECT_DOUBLE_EQ(g_RndPoints[3].Z, 29.5);
    EXPECT_STREQ(g_RndPoints[3].name, "C");
}

// A point without a height (flag 1, Z 0) is neither raised nor made valid,
// which would put its placeholder 0 into the TIN as a height; one message says
// how many were kept so. A height set for it is a height.
TEST_F(BatchEditTest, APointWithoutHeightKeepsNoHeight)
{
    struct Case {
        const char* name;
        int32_t zOn, zMode, validOn;
        int16_t valid;
        double z2;          // Z of the point without a height after the edit
        int16_t flag2;      // and its flag1
        int kept;           // points the message counts; 0: no message
    } const kCases[] = {
        {"raised",              1, 1, 0, BATCH_VALID,   0.0, 1, 2},
        {"made valid",          0, 0, 1, BATCH_VALID,   0.0, 1, 2},
        {"inverted",            0, 0, 1, BATCH_INVERT,  0.0, 1, 2},
        {"made unused",         0, 0, 1, BATCH_INVALID, 0.0, 1, 1},   // the outline point alone
        {"given a height",      1, 0, 1, BATCH_VALID,   7.0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LoadTestPoints({{0, 0, 10, "A", 1}, {5, 5, 0, "2D", 1}, {9, 9, 0, "edge", 1}});
        for (int i = 1; i <= 3; ++i) g_RndPoints[i].state = RND_STATE_MARKED;
        g_RndPoints[3].state |= RND_STATE_OUTLINE;   // an outline point is made valid by any validity edit
        g_BatchEditZOn = c.zOn, g_BatchEditZMode = c.zMode, g_BatchEditDZ = 1.5, g_BatchEditZ = 7.0;
        g_BatchEditValidOn = c.validOn, g_BatchEditValid = c.valid;
        ui.ClearMessageBoxes();
        ApplyBatchEdit(g_RndCount);
        EXPECT_EQ(g_RndPoints[2].Z, c.z2);
        EXPECT_EQ(g_RndPoints[2].flag1, c.flag2);
        EXPECT_EQ(g_RndPoints[3].Z, c.z2);
        EXPECT_EQ(g_RndPoints[3].flag1, c.validOn && c.z2 != 0 ? 0 : 1);
        ASSERT_EQ(ui.MessageBoxes().size(), c.kept ? 1u : 0u);
        if (c.kept) EXPECT_NE(ui.MessageBoxTexts()[0].find(std::to_string(c.kept) + U8(u8" 点")), std::string::npos);
    }
    EXPECT_DOUBLE_EQ(g_RndPoints[1].Z, 7.0);
}

TEST_F(BatchEditTest, EditNeedsOneBoxOn)
{
    ui.OnModal(2087, [](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"ランダム点一括編集"));
        EXPECT_FALSE(d.IsEnabled(1765));
        EXPECT_FALSE(d.IsEnabled(1274));
        d.SetCheck(1109, true);
        EXPECT_TRUE(d.IsEnabled(1765));
        EXPECT_TRUE(d.IsEnabled(162));
        d.Click(162);
        d.SetCheck(1119, true);
        EXPECT_TRUE(d.IsEnabled(1427));
        EXPECT_FALSE(d.IsEnabled(1372));
        d.Click(1476);   // 比高差
        EXPECT_FALSE(d.IsEnabled(1427));
        EXPECT_TRUE(d.IsEnabled(1372));
        d.SetCheck(1109, false);
        d.SetCheck(1119, false);
        EXPECT_FALSE(d.IsEnabled(1765));
        d.Click(1072);
    });
    CRandom_Box dialog;
    EXPECT_EQ(dialog.DoModal(), 0);
    // The choices outlive the dialog.
    EXPECT_EQ(g_BatchEditValid, BATCH_INVERT);
    EXPECT_EQ(g_BatchEditZMode, 1);
    EXPECT_EQ(g_BatchEditValidOn, 0);
}

TEST_F(BatchEditTest, UnusedPointsFileReadsBackAsPoints)
{
    LoadTestPoints({{1, 2, 3, "ABCDEFGHIJKL"}, {4, 5, 6, "B"}, {7, 8, 9, "C"}, {10.25, -11.5, 12.125, "D", 1}});
    std::memcpy(g_RndPoints[1].name, "ABCDEFGHIJK", 12);   // 11 bytes: the longest a name holds
    g_TriLines[1] = {2, -3, TRI_NO_SIDE, 0, 0};               // uses 2 and 3 (a hole mark negated)
    g_TriLineCount = 1;
    TestTempDir dir;
    const std::string path = dir.File("unused.RND");
    ui.NextFileDialog({path});
    WriteTinUnusedPoints();
    EXPECT_TRUE(ui.MessageBoxes().empty());
    const std::string bytes = ReadFileBytes(path);
    const std::string header = "********************\r\n";
    ASSERT_EQ(bytes.substr(0, 5 * header.size()), header + header + header + header + header);
    const std::string first = bytes.substr(5 * header.size(), 10);
    EXPECT_EQ(first, "ABCDEFGHIJ");

    const stPointReadBack back = ReadPointsBack(path, 4, "rt");
    ASSERT_TRUE(back.opened);
    EXPECT_TRUE(back.whole);
    ASSERT_EQ(back.count.count, 2);
    const std::vector<stRndPoint>& read = back.points;
    EXPECT_STREQ(read[0].name, "ABCDEFGH");
    EXPECT_DOUBLE_EQ(read[0].X, 1.0);
    EXPECT_DOUBLE_EQ(read[1].X, 10.25);
    EXPECT_DOUBLE_EQ(read[1].Y, -11.5);
    EXPECT_DOUBLE_EQ(read[1].Z, 12.125);
    EXPECT_EQ(read[1].flag1, 1);

    // A TIN over every point: nothing to write, and no file.
    g_TriLines[2] = {1, 4, TRI_NO_SIDE, 0, 0};
    g_TriLineCount = 2;
    const std::string none = dir.File("none.RND");
    ui.NextFileDialog({none});
    WriteTinUnusedPoints();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"該当する点がありませんでした。"));
    EXPECT_EQ(ReadFileBytes(none), "");
    EXPECT_EQ(kfopen(none.c_str(), "rb"), nullptr);
}
