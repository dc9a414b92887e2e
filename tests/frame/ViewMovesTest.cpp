// Wheel notches and drags of the main view: the last frame's picture moves at
// once, the frame of the new view follows when the moves pause or the drag
// ends, and that frame is the one a redraw from nothing gives. The program as a
// user starts it, on the demo site with its TIN, headless.

#include "tests/frame/ProgramFixture.h"

#include "render/ColorTable.h"
#include "render/RenderTarget.h"
#include "render/Scene.h"
#include "render/ViewState.h"
#include "resources/CommandIds.h"
#include "ui/AlphaMessage.h"

#include <vector>

namespace {

using Picture = std::vector<uint32_t>;

Picture Take(const stRenderTarget& t)
{
    Picture p;
    for (int y = 0; y < t.height; ++y)
        p.insert(p.end(), t.pixels + static_cast<size_t>(y) * t.stride,
                 t.pixels + static_cast<size_t>(y) * t.stride + t.width);
    return p;
}

int64_t Differing(const Picture& a, const Picture& b)
{
    if (a.size() != b.size()) return -1;
    int64_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

class ViewMovesTest : public ProgramTest {
protected:
    HWND view = nullptr;

    void StartPlanWithTin()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        ui.AnswerMessageBoxes({IDOK});
        Command(ID_TIN_CALC);
        ASSERT_NE(g_TriValid, 0);
        ui.ClearMessageBoxes();
        view = g_MainView->m_hWnd;
        g_View3D = 0;
        g_ShowRnd = g_ShowTri = -1;
        g_ShowElevColor = 0;
        RedrawViewFull(g_MainView);
        ui.Pump();
    }
    void Wheel(short delta, POINT at)
    {
        ClientToScreen(view, &at);
        SendMessage(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(at.x, at.y));
    }
    // The picture the view shows now.
    Picture Shown() const { return Take(g_RenderTarget); }
    // The picture a redraw from nothing gives of the view as it is.
    Picture Afresh()
    {
        RedrawViewFull(g_MainView);
        return Shown();
    }
    // The picture p moved as MoveTargetPicture moves the view's picture.
    Picture Moved(const Picture& p, double f, double fx, double fy, int dx, int dy)
    {
        stRenderTarget t{};
        EXPECT_EQ(CreateRenderTarget(g_RenderTarget.width, g_RenderTarget.height, &t), TARGET_OK);
        for (int y = 0; y < t.height; ++y)
            std::copy_n(p.data() + static_cast<size_t>(y) * t.width, t.width, t.pixels + static_cast<size_t>(y) * t.stride);
        MoveTargetPicture(&t, f, fx, fy, dx, dy, g_DisplayPixelColors[PAL_BACKGROUND]);
        Picture moved = Take(t);
        ReleaseRenderTarget(&t);
        return moved;
    }
};

} // namespace

TEST_F(ViewMovesTest, WheelNotchesMoveThePictureAndTheFrameFollowsThePause)
{
    StartPlanWithTin();
    const POINT at{130, 90};
    const Picture before = Shown();
    const double scale = g_ViewScale;

    Wheel(120, at);
    EXPECT_DOUBLE_EQ(g_ViewScale, scale * 1.2);
    EXPECT_TRUE(g_MainView->MovedFramePending());
    EXPECT_EQ(Differing(Shown(), Moved(before, 1.2, at.x, at.y, 0, 0)), 0) << "the last frame, scaled about the cursor";
    UINT period = 0;
    EXPECT_TRUE(ui.IsTimerArmed(view, VIEW_TIMER_MOVED, &period));
    EXPECT_EQ(period, VIEW_MOVE_PAUSE_MS);

    // Notches closer together than the pause: each moves the picture, none draws a frame.
    ui.AdvanceClock(VIEW_MOVE_PAUSE_MS - 20);
    const Picture once = Shown();
    Wheel(120, at);
    EXPECT_EQ(Differing(Shown(), Moved(once, 1.2, at.x, at.y, 0, 0)), 0);
    ui.AdvanceClock(VIEW_MOVE_PAUSE_MS - 20);
    Wheel(-120, at);
    EXPECT_TRUE(g_MainView->MovedFramePending());

    // The pause: the frame of the view as it is now, the same as a redraw from nothing.
    ui.AdvanceClock(VIEW_MOVE_PAUSE_MS);
    EXPECT_FALSE(g_MainView->MovedFramePending());
    EXPECT_FALSE(ui.IsTimerArmed(view, VIEW_TIMER_MOVED));
    const Picture frame = Shown();
    EXPECT_EQ(Differing(frame, Afresh()), 0);
    EXPECT_NE(Differing(frame, before), 0);

    // Zooming out as far as allowed moves nothing and waits for nothing.
    g_ViewScale = 0.0002;
    Wheel(-120, at);
    EXPECT_FALSE(g_MainView->MovedFramePending());
}

TEST_F(ViewMovesTest, DragMovesThePictureAndTheReleaseDrawsTheFrame)
{
    StartPlanWithTin();
    const Picture before = Shown();
    ui.SetKeyDown(VK_RBUTTON, true);
    SendMessage(view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
    SendMessage(view, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(110, 95));
    SendMessage(view, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(125, 97));
    EXPECT_TRUE(g_MainView->MovedFramePending());
    EXPECT_EQ(Differing(Shown(), Moved(Moved(before, 1.0, 0, 0, 10, -5), 1.0, 0, 0, 15, 2)), 0)
        << "the last frame, shifted by every step";
    ui.SetKeyDown(VK_RBUTTON, false);
    SendMessage(view, WM_RBUTTONUP, 0, MAKELPARAM(125, 97));
    EXPECT_FALSE(g_MainView->MovedFramePending());
    ui.Pump();
    const Picture frame = Shown();
    EXPECT_EQ(Differing(frame, Afresh()), 0);
}

// A change of the data between a move and its frame: the frame shows the data
// as they are, not what earlier frames kept of them.
TEST_F(ViewMovesTest, AChangeBeforeThePauseIsDrawnInTheFrame)
{
    StartPlanWithTin();
    const POINT at{60, 70};
    Wheel(120, at);
    ASSERT_TRUE(g_MainView->MovedFramePending());
    for (int32_t k = 1; k <= g_RndCount; k += 2) g_RndPoints[k].state ^= RND_STATE_NO_TIN;
    for (int32_t k = 2; k <= g_RndCount; k += 50) g_RndPoints[k].X += 40.0;
    g_RedrawFlags = REDRAW_ALL;   // as every change asks for its frame
    ui.AdvanceClock(VIEW_MOVE_PAUSE_MS);
    ui.Pump();
    const Picture frame = Shown();
    EXPECT_EQ(Differing(frame, Afresh()), 0);
}
