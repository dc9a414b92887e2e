// The overview window on the demo site: command 2233 opens it with mode 35 and
// closes both; the paint is white without points; a plain click and the right
// button only move the main view's centre, a drag of more than 2 pixels also
// its scale, a mirrored drag the same; Enter leaves the window open; one wheel
// notch zooms the main view once.

#include "tests/frame/ProgramFixture.h"

#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/gdi/Gdi.h"
#include "render/DataExtents.h"
#include "render/OverviewMap.h"

#include <cstdlib>

namespace {

class OverviewWindowTest : public ProgramTest {
protected:
    bool Runs() { return g_MainView->m_Modes.HasMode(MODE_ALL_VIEW); }
    void Send(UINT msg, WPARAM w, int x, int y)
    {
        g_AllViewDlg->SendMessage(msg, w, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        ui.Pump();
    }
    void Drag(int x1, int y1, int x2, int y2)
    {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, x1, y1);
        Send(WM_MOUSEMOVE, MK_LBUTTON, (x1 + x2) / 2, (y1 + y2) / 2);
        Send(WM_MOUSEMOVE, MK_LBUTTON, x2, y2);
        Send(WM_LBUTTONUP, 0, x2, y2);
    }
    CRect Client()
    {
        CRect r;
        g_AllViewDlg->GetClientRect(&r);
        return r;
    }
    // The centre the overview formula gives for the rectangle.
    void ExpectCentreOn(int l, int t, int r, int b)
    {
        const CRect c = Client();
        const double s = g_OverviewScale;
        EXPECT_NEAR(g_ViewCenterY, g_DataCenterY + ((l + r - c.Width()) / 2) / s, 1e-9);
        EXPECT_NEAR(g_ViewCenterX, g_DataCenterX - ((t + b - c.Height()) / 2) / s, 1e-9);
    }
    // Pixels of the overview painted into a 32 x 32 memory picture.
    std::vector<uint32_t> PaintSample()
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        HDC dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bm);
        DrawOverviewMap(g_AllViewDlg->m_hWnd, dc);
        std::vector<uint32_t> px(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + 32 * 32);
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
        for (uint32_t& p : px) p &= 0xFFFFFFu;
        return px;
    }
};

} // namespace

TEST_F(OverviewWindowTest, CommandOpensAndClosesItWithItsMode)
{
    ASSERT_TRUE(Start());
    Command(ID_ALL_VIEW);
    ASSERT_NE(g_AllViewDlg, nullptr);
    EXPECT_TRUE(Runs());
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_ALL_VIEW).checked, 1);
    // Without points the overview is plain white.
    for (uint32_t p : PaintSample()) ASSERT_EQ(p, 0xFFFFFFu);
    // Enter does not close it.
    g_AllViewDlg->SendMessage(WM_COMMAND, IDOK);
    ui.Pump();
    EXPECT_NE(g_AllViewDlg, nullptr);
    Command(ID_ALL_VIEW);
    EXPECT_EQ(g_AllViewDlg, nullptr);
    EXPECT_FALSE(Runs());
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_ALL_VIEW).checked, 0);
}

TEST_F(OverviewWindowTest, ClicksAndDragsSteerTheMainView)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_ALL_VIEW);
    ASSERT_NE(g_AllViewDlg, nullptr);
    g_AllViewDlg->SetWindowPos(nullptr, 0, 0, 300, 240, SWP_NOMOVE | SWP_NOZORDER);
    g_AllViewDlg->Invalidate(FALSE);
    g_AllViewDlg->UpdateWindow();
    ui.Pump();
    ASSERT_GT(g_OverviewScale, 0.0);
    const auto sample = PaintSample();
    EXPECT_NE(std::count(sample.begin(), sample.end(), 0xFFFFFFu), static_cast<long>(sample.size()));

    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        bool scales;
    } cases[] = {
        {"plain click", 60, 50, 60, 50, false},
        {"2 x 2 drag", 60, 50, 62, 52, false},
        {"drag", 40, 30, 120, 90, true},
        {"mirrored drag", 120, 90, 40, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ViewScale = 0.123;
        Drag(c.x1, c.y1, c.x2, c.y2);
        ExpectCentreOn(std::min(c.x1, c.x2), std::min(c.y1, c.y2), std::max(c.x1, c.x2), std::max(c.y1, c.y2));
        if (c.scales)
            EXPECT_NEAR(g_ViewScale, g_OverviewScale * std::max(g_ViewWidth, g_ViewHeight) / 80.0, 1e-9);
        else
            EXPECT_EQ(g_ViewScale, 0.123);
    }
    // The right button centres on its point and keeps the scale.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 200, 100);
    ExpectCentreOn(200, 100, 200, 100);
    EXPECT_NEAR(g_ViewScale, g_OverviewScale * std::max(g_ViewWidth, g_ViewHeight) / 80.0, 1e-9);
}

TEST_F(OverviewWindowTest, OneWheelNotchZoomsOnce)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_ALL_VIEW);
    ASSERT_NE(g_AllViewDlg, nullptr);
    const double start = g_ViewScale;
    CRect view;
    g_MainView->GetWindowRect(&view);
    const CPoint at = view.CenterPoint();
    const WPARAM notch = MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA));
    g_MainView->SendMessage(WM_MOUSEWHEEL, notch, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    ui.Pump();
    const double once = g_ViewScale;
    ASSERT_NE(once, start);
    g_ViewScale = start;
    g_AllViewDlg->SendMessage(WM_MOUSEWHEEL, notch, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    ui.Pump();
    EXPECT_DOUBLE_EQ(g_ViewScale, once);
}
