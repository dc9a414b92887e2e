// The mouse trackers on the main view's surface: figures inverted so that a
// second drawing restores every pixel, removed by a move without the button or
// by the repaint of the last frame, the rectangle kept after the button-up, the
// stroke capped at 2000 points, the square's corners. A view that paints a
// fixed pattern stands in for the scene.

#include "modes/Trackers.h"

#include "PatternView.h"
#include "app/StartValues.h"
#include "sections/ProfileOverlay.h"
#include "ui/DisplayPreferences.h"
#include "platform/testkit/HeadlessUi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class TrackersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_View3D = 0;   // the rubber line is inverted in the plan view as well
        g_SampleNormal = 0;   // (with sampling on, the section overlay draws it)
        view = MakePatternView();
        frame = view->Pixels();
        ASSERT_FALSE(frame.empty());
    }
    void TearDown() override
    {
        view->DestroyWindow();
        g_SampleNormal = 1;
    }

    // Pixels that differ from the painted frame.
    int Changed() const
    {
        const std::vector<uint32_t> now = view->Pixels();
        int n = 0;
        for (size_t i = 0; i < now.size(); ++i) n += now[i] != frame[i];
        return n;
    }

    HeadlessUi ui;
    CWinApp app{"Terrava"};
    CPatternView* view = nullptr;
    std::vector<uint32_t> frame;
};

struct TrackerKind {
    const char* name;
    std::function<std::unique_ptr<CMouseModeBase>()> make;
    bool inverted;          // drawn by inverting pixels
    bool keptAfterUp;       // still on the screen after the button-up
};

const TrackerKind kTrackers[] = {
    {"line", [] { return std::make_unique<CMouseRobber>(); }, true, false},
    {"rectangle", [] { return std::make_unique<CMouseRect>(); }, true, true},
    {"square", [] { return std::make_unique<CMouseRotRect>(); }, true, false},
    {"stroke", [] { return std::make_unique<CMouseFreeHand>(); }, false, false},
};

TEST_F(TrackersTest, InvertedFiguresComeOffWhenDrawnAgain)
{
    view->m_Paint = false;   // no repaint helps: only the second drawing can restore
    for (const TrackerKind& k : kTrackers) {
        if (!k.inverted) continue;
        SCOPED_TRACE(k.name);
        auto tracker = k.make();
        tracker->OnLButtonDown(MK_LBUTTON, {10, 8});
        tracker->OnMouseMove(MK_LBUTTON, {40, 30});
        const std::vector<uint32_t> first = view->Pixels();
        EXPECT_GT(Changed(), 20);
        // Every changed pixel is the inverse of the frame's.
        for (size_t i = 0; i < first.size(); ++i)
            if (first[i] != frame[i]) ASSERT_EQ(first[i], ~frame[i] & 0x00FFFFFF) << i;
        tracker->OnMouseMove(MK_LBUTTON, {50, 12});    // the old figure off, a new one on
        tracker->OnMouseMove(MK_LBUTTON, {40, 30});
        EXPECT_EQ(view->Pixels(), first);
        tracker->OnMouseMove(0, {40, 30});              // without the button: drawn once more
        EXPECT_EQ(Changed(), 0);
    }
}

TEST_F(TrackersTest, WhatRemovesEachFigure)
{
    for (const TrackerKind& k : kTrackers) {
        SCOPED_TRACE(k.name);
        auto tracker = k.make();
        // A move without the button during a drag (the button-up went elsewhere).
        tracker->OnLButtonDown(MK_LBUTTON, {10, 8});
        for (int x = 12; x <= 40; x += 4) tracker->OnMouseMove(MK_LBUTTON, {x, 30});
        EXPECT_GT(Changed(), 10);
        tracker->OnMouseMove(0, {41, 30});
        EXPECT_EQ(Changed(), 0);

        // The button-up: the rectangle alone stays, until the next move without the button.
        tracker->OnLButtonDown(MK_LBUTTON, {10, 8});
        for (int x = 12; x <= 40; x += 4) tracker->OnMouseMove(MK_LBUTTON, {x, 30});
        tracker->OnLButtonUp(0, {40, 30});
        EXPECT_EQ(Changed() > 0, k.keptAfterUp);
        tracker->OnMouseMove(0, {41, 30});
        EXPECT_EQ(Changed(), 0);
    }

    // A rectangle reaching the left edge is not taken off by a move without the button.
    CMouseRect rect;
    rect.OnLButtonDown(MK_LBUTTON, {0, 8});
    rect.OnMouseMove(MK_LBUTTON, {30, 30});
    rect.OnMouseMove(0, {31, 30});
    EXPECT_GT(Changed(), 0);
    rect.Reset();                                      // the owner's repaint
    EXPECT_EQ(Changed(), 0);
}

TEST_F(TrackersTest, RectangleSquareAndStrokeResults)
{
    CMouseRect rect;
    rect.OnLButtonDown(MK_LBUTTON, {30, 40});
    rect.OnMouseMove(MK_LBUTTON, {10, 5});             // dragged up and to the left
    rect.OnLButtonUp(0, {10, 5});
    EXPECT_EQ(rect.m_Result.left, 10);
    EXPECT_EQ(rect.m_Result.top, 5);
    EXPECT_EQ(rect.m_Result.right, 30);
    EXPECT_EQ(rect.m_Result.bottom, 40);

    struct Case {
        const char* name;
        CPoint press, cursor;
        CPoint third, fourth;
    };
    const Case cases[] = {
        {"a side of 10 pixels", {10, 30}, {20, 30}, {20, 20}, {10, 20}},
        {"a drag under 2 pixels: no width", {20, 20}, {21, 20}, {21, 20}, {21, 20}},
        {"no drag at all", {20, 20}, {20, 20}, {20, 20}, {20, 20}},
        {"one pixel diagonally is more than 1", {20, 20}, {21, 21}, {22, 20}, {21, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMouseRotRect square;
        square.OnLButtonDown(MK_LBUTTON, c.press);
        square.OnMouseMove(MK_LBUTTON, c.cursor);
        EXPECT_EQ(square.m_Corners[0], c.press);
        EXPECT_EQ(square.m_Corners[1], c.cursor);
        EXPECT_EQ(square.m_Corners[2], c.third);
        EXPECT_EQ(square.m_Corners[3], c.fourth);
    }

    // The stroke keeps 2000 points but goes on being drawn.
    CMouseFreeHand stroke;
    stroke.OnLButtonDown(MK_LBUTTON, {1, 1});
    for (int i = 0; i < 2500; ++i) stroke.OnMouseMove(MK_LBUTTON, {1 + i % 60, 1 + (i / 60) % 40});
    EXPECT_EQ(stroke.m_Stroke.size(), FREEHAND_MAX_POINTS);
    EXPECT_EQ(stroke.m_Stroke.front(), CPoint(2, 1));   // the first move only sets the start
    const int drawn = Changed();
    stroke.OnMouseMove(MK_LBUTTON, {63, 47});
    EXPECT_GT(Changed(), drawn);
    stroke.OnLButtonUp(0, {63, 47});
    EXPECT_EQ(stroke.m_Finished.size(), FREEHAND_MAX_POINTS);
    EXPECT_TRUE(stroke.m_Stroke.empty());
    EXPECT_EQ(Changed(), 0);
}

// With sampling on, the line dragged in the plan view is the section overlay's
// request: nothing is inverted on the surface.
TEST_F(TrackersTest, SampledLineIsLeftToTheSectionOverlay)
{
    g_SampleNormal = 1;
    g_ProfileOverlay = {};
    CMouseRobber robber;
    robber.OnLButtonDown(MK_LBUTTON, CPoint(20, 30));
    robber.OnMouseMove(MK_LBUTTON, CPoint(120, 60));
    EXPECT_EQ(g_ProfileOverlay.pending, 1);
    EXPECT_EQ(g_ProfileOverlay.start.x, 20);
    EXPECT_EQ(g_ProfileOverlay.end.y, 60);
    EXPECT_EQ(Changed(), 0);
}

} // namespace
