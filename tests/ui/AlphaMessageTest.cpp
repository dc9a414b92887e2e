// The fading message: its timers (80 -> 40 -> 0 % and the end after 10 s),
// hover and click rules, the view mask, and the box composited over what the
// view painted. Headless, fake clock.

#include "app/StartValues.h"
#include "app/ViewRequests.h"
#include "platform/testkit/HeadlessUi.h"
#include "ui/AlphaMessage.h"

#include <gtest/gtest.h>

namespace {

// A view that paints a red picture through the overlay, as the main view does.
class CRedView : public CWnd {
public:
    void OnPaint()
    {
        PAINTSTRUCT ps;
        CDC* dc = CDC::FromHandle(::BeginPaint(m_hWnd, &ps));
        CAlphaPaintDC overlay;
        BeginAlphaMessagePaint(&overlay, &dc, this);
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, RGB(200, 0, 0));
        EndAlphaMessagePaint(&overlay);
        ::EndPaint(m_hWnd, &ps);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRedView, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class AlphaMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = new CRedView;
        ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
        g_View3D = 0;
        HideAlphaMessage();   // auto-hide on, every view
        view->UpdateWindow();
        ASSERT_EQ(g_AlphaMessageReady, 1);
    }
    void TearDown() override
    {
        HideAlphaMessage();
        view->DestroyWindow();
        delete view;
    }
    // The centre of the box as last drawn.
    CPoint BoxCentre()
    {
        CRect box;
        g_AlphaMessageRegion.GetRgnBox(&box);
        return box.CenterPoint();
    }
    HeadlessUi ui;
    CRedView* view = nullptr;
};

} // namespace

TEST_F(AlphaMessageTest, FadesInTwoStepsAndEndsAfterTenSeconds)
{
    ShowAlphaMessage("計算エリアをマウスで囲ってください。");
    EXPECT_EQ(g_AlphaMessageLevel, 80);
    ui.AdvanceClock(5000);
    EXPECT_EQ(g_AlphaMessageLevel, 40);
    EXPECT_EQ(g_AlphaMessageShown, 1);
    ui.AdvanceClock(5000);
    EXPECT_EQ(g_AlphaMessageShown, 0);
    EXPECT_FALSE(IsWindow(g_AlphaMessage.GetSafeHwnd()));
}

TEST_F(AlphaMessageTest, ComputationsReachItThroughTheOverlayService)
{
    ShowOverlayMessage("回転中心を固定しました。");
    EXPECT_EQ(g_AlphaMessageShown, 1);
    EXPECT_STREQ(g_AlphaMessageText.GetString(), "回転中心を固定しました。");
    HideOverlayMessage();
    EXPECT_EQ(g_AlphaMessageShown, 0);
}

TEST_F(AlphaMessageTest, BoxIsBlendedOverThePicture)
{
    ShowAlphaMessage("一行目\n二行目");
    view->UpdateWindow();
    // Opacity 80 %: a = 51; each product is shifted on its own, so even the
    // picture outside the box comes out one step darker.
    const uint32_t outside = ((51 * 200) >> 8) + ((205 * 200) >> 8);
    EXPECT_EQ(ui.SurfacePixel(view->m_hWnd, 5, 590), outside << 16);
    CRect box;
    g_AlphaMessageRegion.GetRgnBox(&box);
    const uint32_t edgeInside = ui.SurfacePixel(view->m_hWnd, box.left + box.Width() / 2, box.top + 3);
    EXPECT_EQ(edgeInside, static_cast<uint32_t>((200 * 51) >> 8) << 16);   // the black box
    // Two lines make the box two lines high, 15 pixels of margin each side, at
    // a twentieth of the height, ending 30 + 15 pixels left of the right edge.
    EXPECT_EQ(box.right, 800 - 30 + 15);
    EXPECT_EQ(box.top, 600 / 2 / 10 - 15);
    EXPECT_GT(box.Height(), 30 + 2 * 12);
}

TEST_F(AlphaMessageTest, ClickInsideClosesAndHoverRestoresStrength)
{
    ShowAlphaMessage("メッセージ");
    view->UpdateWindow();
    const CPoint c = BoxCentre();
    // Press inside, release outside: the message stays.
    EXPECT_TRUE(PressAlphaMessage(c));
    EXPECT_FALSE(HitTestAlphaMessage(CPoint(5, 590)));
    EXPECT_EQ(g_AlphaMessageShown, 1);
    // Hover after 6 s: back to 80 % and another 10 s.
    ui.AdvanceClock(6000);
    EXPECT_EQ(g_AlphaMessageLevel, 40);
    TrackAlphaMessageHover(CPoint(5, 590));
    TrackAlphaMessageHover(c);
    EXPECT_EQ(g_AlphaMessageLevel, 80);
    ui.AdvanceClock(9000);
    EXPECT_EQ(g_AlphaMessageShown, 1);
    // Press and release inside: gone.
    EXPECT_TRUE(PressAlphaMessage(c));
    EXPECT_TRUE(HitTestAlphaMessage(c));
    EXPECT_EQ(g_AlphaMessageShown, 0);
}

TEST_F(AlphaMessageTest, MaskKeepsThePlanMessageOutOfThe3DView)
{
    g_AlphaMessage.m_ViewMask = 1;
    g_AlphaMessage.m_AutoHide = false;
    ShowAlphaMessage("平面のみ");
    g_View3D = 1;
    g_SideView = 0;
    view->InvalidateRect(nullptr, TRUE);
    view->UpdateWindow();
    EXPECT_EQ(ui.SurfacePixel(view->m_hWnd, 790 - 40, 600 / 20 + 2), 0xC80000u);   // no box in 3D
    ui.AdvanceClock(20000);
    EXPECT_EQ(g_AlphaMessageShown, 1);   // without auto-hide it stays
    g_View3D = 0;
}
