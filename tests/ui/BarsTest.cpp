// The top and bottom command bars on a small test frame that creates them as
// the main frame does: layout in size units at two icon sizes, clicks posted to
// the frame, enabled and checked looks from the frame's update rules, hover
// prompts and tips, drop-down menus and keys. Headless, fake clock.

#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "platform/res/Icons.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/Utf8.h"
#include "ui/SideDlgBars.h"
#include "ui/TopDlgBar.h"
#include "ui/UnderDlgBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A frame with a few command handlers and update rules, and the two bars.
class CBarTestFrame : public CMainFrame {
public:
    CTopDlgBar m_wndTopBar;
    CUnderDlgBar m_wndUnderBar;
    // OnAny appends here when the command is handled, not when it is clicked, so a test can tell a
    // posted command from one already run. The drop-down test clears both vectors before each row.
    std::vector<UINT> commands;          // commands handled, in order
    std::vector<int> dropDownIds;        // the layer bar's drop-down id at each
    bool pointsOn = false;

protected:
    // Calls CFrameWnd::OnCreate and skips CMainFrame's own, so the bars on this frame are the ones
    // made below. Returning -1 makes window creation fail, which Open reports through its
    // ASSERT_TRUE. The bars must exist before they are docked.
    int OnCreate(LPCREATESTRUCT cs)
    {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        if (!m_wndTopBar.Create(this, IDD_TOP_BAR, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS, IDD_TOP_BAR))
            return -1;
        // Created without WS_VISIBLE, unlike the top bar. Tests that click or hover on it call
        // ShowUnder first; the layout test measures it while it is still hidden.
        if (!m_wndUnderBar.Create(this, IDD_UNDER_BAR, WS_CHILD | CBRS_ALIGN_BOTTOM | CBRS_TOOLTIPS, IDD_UNDER_BAR))
            return -1;
        static const UINT kIndicators[] = {ID_SEPARATOR};
        if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 1)) return -1;
        // Gives the pane the idle prompt that the hover test expects before each row and again
        // once the mouse has left.
        m_wndStatusBar.SetPaneText(0, LoadStringOrEmpty(AFX_IDS_IDLEMESSAGE));
        g_StatusBar = &m_wndStatusBar;
        DockControlBar(&m_wndTopBar);
        DockControlBar(&m_wndUnderBar);
        return 0;
    }
    // Takes the id as a parameter, which ON_COMMAND_RANGE passes on and plain ON_COMMAND does not.
    // That is why even single commands are mapped as ranges with equal ends.
    void OnAny(UINT id)
    {
        commands.push_back(id);
        // The drop-down id has to be read while the command runs, because this is the moment at
        // which a real handler would ask which button the menu came from.
        dropDownIds.push_back(m_wndUnderBar.m_nDropDownID);
    }
    // Reads pointsOn when the update rules run, so changing the flag shows on the button only
    // after the next idle pass.
    void OnUpdatePoints(CCmdUI* ui) { ui->SetCheck(pointsOn ? 1 : 0); }
    void OnUpdateNever(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }
    DECLARE_MESSAGE_MAP()
};

// Entries here are found before those of CMainFrame, so a handler or rule for the same id replaces
// the frame's. 2348 is forced on so that the left clicks in the drop-down test do not depend on
// the frame's data rules; 2475 is forced off to prove that the replacement works.
BEGIN_MESSAGE_MAP(CBarTestFrame, CMainFrame)
    ON_WM_CREATE()
    ON_COMMAND_RANGE(167, 167, OnAny)
    ON_COMMAND_RANGE(2203, 2206, OnAny)
    ON_COMMAND_RANGE(2227, 2227, OnAny)
    ON_COMMAND_RANGE(2239, 2239, OnAny)
    ON_COMMAND_RANGE(2338, 2339, OnAny)
    ON_COMMAND_RANGE(2348, 2348, OnAny)
    ON_COMMAND_RANGE(2360, 2363, OnAny)
    ON_COMMAND_RANGE(2425, 2431, OnAny)
    ON_COMMAND_RANGE(2462, 2465, OnAny)
    ON_UPDATE_COMMAND_UI(2363, OnUpdatePoints)
    ON_UPDATE_COMMAND_UI(2239, OnUpdateNever)
    // Rules of their own in place of the frame's data rules.
    ON_UPDATE_COMMAND_UI(2475, OnUpdateNever)
    ON_UPDATE_COMMAND_UI(2348, OnUpdateAlways)
END_MESSAGE_MAP()

class BarsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTerravaResources(); }
    // Runs after a failed ASSERT too, so Close has to cope with a frame that is null or whose
    // window was never made. The layout test also closes its last frame itself, which makes this a
    // second call.
    void TearDown() override
    {
        Close();
        SetSystemMetricForTesting(SM_CXICON, -1);
    }
    // The frame with its bars, made at an icon size.
    void Open(int iconSize = 32)
    {
        // The icon size must be set before the frame is created, since the bars are laid out from
        // it. A test that wants another size has to close the frame and open a new one.
        SetSystemMetricForTesting(SM_CXICON, iconSize);
        // Not deleted anywhere in the fixture: an MFC frame window deletes its own object when its
        // window is destroyed, so a delete in Close would free it twice.
        frame = new CBarTestFrame;
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1600, 600, nullptr,
                                    nullptr));
        app.m_pMainWnd = frame;
        ui.Pump();
    }
    void Close()
    {
        // Cleared before the window goes, because MFC posts a quit message when the thread's main
        // window is destroyed, and that would disturb the next frame opened in the same test.
        app.m_pMainWnd = nullptr;
        if (frame && IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        frame = nullptr;
    }
    CTopDlgBar& Top() { return frame->m_wndTopBar; }
    CUnderDlgBar& Under() { return frame->m_wndUnderBar; }
    // Shows the bar at once (the last argument is the delay flag), then runs idle so that layout
    // and update rules are settled before a test clicks or reads pixels.
    void ShowUnder()
    {
        frame->ShowControlBar(&Under(), TRUE, FALSE);
        ui.RunIdle();
    }
    HWND Button(CKEZDialogBar& bar, int id) { return ::GetDlgItem(bar.m_hWnd, id); }
    // A button's rectangle in its bar's client coordinates.
    CRect Placed(CKEZDialogBar& bar, int id)
    {
        CRect r;
        ::GetWindowRect(Button(bar, id), &r);
        // GetWindowRect answers in screen coordinates; converting them makes the expected
        // positions independent of where the frame and the bar are.
        bar.ScreenToClient(&r);
        return r;
    }
    // Sends press and release to the same point, with the left button unless told otherwise. It
    // does not pump, so a command posted by the click is still waiting when it returns; the caller
    // pumps when it wants the command to run.
    void Click(HWND button, int x, int y, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP)
    {
        UserInputMouse(button, down, 0, x, y);
        UserInputMouse(button, up, 0, x, y);
    }
    // The move alone is not enough: the tests read prompt and tip after the queue has been pumped
    // and the fake clock has gone on by 20 ms.
    void Hover(HWND button)
    {
        UserInputMouse(button, WM_MOUSEMOVE, 0, 5, 5);
        ui.Pump();
        ui.AdvanceClock(20);
    }
    // Pane and tip texts are held in code page 932, while the expected strings are UTF-8 literals,
    // so both helpers convert before comparing.
    std::string Pane() { return Cp932ToUtf8(frame->m_wndStatusBar.GetPaneText(0).GetString()); }
    bool TipShown(CKEZDialogBar& bar) { return bar.m_ToolTip.IsWindowVisible() != FALSE; }
    std::string TipText(CKEZDialogBar& bar)
    {
        CString t;
        bar.m_ToolTip.GetWindowText(t);
        return Cp932ToUtf8(t.GetString());
    }

    HeadlessUi ui;
    CWinApp app{"Terrava"};
    CBarTestFrame* frame = nullptr;
};

} // namespace

TEST_F(BarsTest, LayoutInSizeUnits)
{
    struct Place {
        int id;
        int x;
        // For the top bar this is also the expected height, as its buttons are square; the bottom
        // bar's buttons are a fixed 20 units high.
        int width;
    };
    struct Case {
        int iconSize;
        std::vector<Place> top;
        std::vector<int> separators;
        int topHeight;
        std::vector<Place> under;
        int underWidth;
        int underHeight;
    };
    // Removed buttons still take a pixel each: 2425 sits at 10 units + 3 pixels.
    const Case cases[] = {
        {32,
         {{2425, 13, 37}, {2239, 52, 37}, {167, 136, 37}, {2228, 370, 37}, {2297, 418, 37}, {2385, 496, 37}},
         {130, 409, 536, 620},
         41,
         {{2425, 10, 38}, {2239, 86, 38}, {2363, 126, 54}, {2299, 364, 38}, {2364, 404, 38}, {2342, 496, 38},
          {2340, 536, 38}, {2388, 726, 54}, {2367, 782, 38}, {2415, 896, 38}},
         934,
         24},
        {48,
         {{2425, 18, 55}, {2239, 75, 55}, {167, 197, 55}, {2228, 539, 55}, {2297, 607, 55}, {2385, 721, 55}},
         {189, 596, 779, 901},
         61,
         {{2425, 15, 57}, {2239, 129, 57}, {2363, 189, 81}, {2299, 546, 57}, {2364, 606, 57}, {2342, 744, 57},
          {2340, 804, 57}, {2388, 1089, 81}, {2367, 1173, 57}, {2415, 1344, 57}},
         1401,
         36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconSize);
        Open(c.iconSize);
        // One unit is a pixel at icon size 32 and 1.5 pixels at 48. The bottom bar scales exactly,
        // for example 126 to 189 and 934 to 1401. The top bar adds single pixels that do not
        // scale: 2425 is at 10 + 3 = 13, then at 15 + 3 = 18.
        const double unit = c.iconSize / 32.0;
        for (const Place& p : c.top) {
            SCOPED_TRACE(p.id);
            const CRect r = Placed(Top(), p.id);
            EXPECT_EQ(r.left, p.x);
            EXPECT_EQ(r.Width(), p.width);
            EXPECT_EQ(r.top, static_cast<int>(2 * unit));
            EXPECT_EQ(r.Height(), p.width);
        }
        // Compares the whole list, so an extra or missing separator fails as well as a shifted
        // one.
        EXPECT_EQ(std::vector<int>(Top().m_SeparatorPos.begin(), Top().m_SeparatorPos.end()), c.separators);
        for (int p : c.separators) EXPECT_EQ(ui.SurfacePixel(Top().m_hWnd, p + 1, 10), 0xA3A3A3u);
        // The height is a button with 2 units above and below: 2 + 37 + 2 = 41 at size 32, and 3 +
        // 55 + 3 = 61 at size 48.
        EXPECT_EQ(Top().CalcFixedLayout(TRUE, TRUE).cy, c.topHeight);
        for (int removed : {57601, 57603, 2231, 2230, 2266, 2416}) EXPECT_EQ(Button(Top(), removed), nullptr);

        // Label after the end mark, field after the label; the bar ends with the field.
        CRect label, field;
        ::GetWindowRect(::GetDlgItem(Top().m_hWnd, IDC_HEIGHT_SCALE_EDIT), &field);
        Top().ScreenToClient(&field);
        Top().m_HeightScaleLabel.GetWindowRect(&label);
        Top().ScreenToClient(&label);
        // From the last separator, 620 + 4 + 1 = 625 at size 32 and 901 + 6 + 1 = 908 at size 48.
        EXPECT_EQ(label.left, c.separators.back() + static_cast<int>(4 * unit) + 1);
        EXPECT_EQ(field.left, label.right + 2);
        EXPECT_EQ(field.Width(), static_cast<int>(40 * unit));
        EXPECT_EQ(field.top, label.top - 3);
        EXPECT_EQ(Top().CalcFixedLayout(TRUE, TRUE).cx, field.right);

        for (const Place& p : c.under) {
            SCOPED_TRACE(p.id);
            const CRect r = Placed(Under(), p.id);
            EXPECT_EQ(r.left, p.x);
            EXPECT_EQ(r.Width(), p.width);
            EXPECT_EQ(r.top, static_cast<int>(2 * unit));
            EXPECT_EQ(r.Height(), static_cast<int>(20 * unit));
        }
        EXPECT_EQ(Under().CalcFixedLayout(TRUE, TRUE), CSize(c.underWidth, c.underHeight));
        for (int removed : {2347, 2346, 2366, 2365}) EXPECT_EQ(Button(Under(), removed), nullptr);
        // Needed inside the loop: Open overwrites the frame pointer, so the old window must be
        // gone before the next size.
        Close();
    }
}

TEST_F(BarsTest, ClicksGoToTheFrameAndUpdateRulesSetTheLooks)
{
    Open();
    ShowUnder();
    // Posted: the frame runs the command once the bar's own message is done.
    Click(Button(Top(), 2425), 5, 5);
    EXPECT_TRUE(frame->commands.empty());
    ui.Pump();
    EXPECT_EQ(frame->commands, std::vector<UINT>{2425});

    // Disabled by a rule; the bar asks the frame too.
    EXPECT_FALSE(Top().IsButtonEnabled(2239));
    EXPECT_FALSE(Top().IsButtonEnabled(2475));
    EXPECT_TRUE(Top().IsButtonEnabled(2227));
    EXPECT_FALSE(ui.QueryCmdUI(&Top(), 2239).enabled);
    Click(Button(Top(), 2239), 5, 5);
    ui.Pump();
    // Still the one command from the first click; the click on the disabled button added nothing.
    EXPECT_EQ(frame->commands.size(), 1u);

    // An icon button draws its disabled icon while disabled, 2 units in, over the button face.
    auto showsIcon = [&](HWND button, UINT iconId) {
        std::vector<uint32_t> pixels;
        RenderProgramIcon(iconId, 32, &pixels);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        // A COLORREF keeps red in the low byte, whereas the surface pixels have it in the high
        // one, so the channels are swapped before comparing.
        const uint32_t faceRgb = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const uint32_t p = pixels[y * 32 + x], alpha = p >> 24;
                uint32_t expected = 0;
                // Blends channel by channel. The icon's colours are already multiplied by their
                // alpha, so only the face is weighted: channel 64 with alpha 128 over face 240
                // gives 64 + 240 * 127 / 255 = 183. The cap at 255 keeps a rounding excess from
                // running into the next channel.
                for (int shift = 0; shift < 24; shift += 8)
                    expected |= std::min<uint32_t>(255, ((p >> shift) & 0xFF) + ((faceRgb >> shift) & 0xFF) * (255 - alpha) / 255)
                                << shift;
                if (ui.SurfacePixel(button, 2 + x, 2 + y) != expected) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(showsIcon(Button(Top(), 2425), 184));
    EXPECT_TRUE(showsIcon(Button(Top(), 2239), 187));

    // The layer switch shows its state: checked is a white face, unchecked the bar's grey.
    struct Case {
        bool on;
        int check;
        uint32_t face;
    };
    // Starts with the checked state because pointsOn begins as false, so both rows are real
    // changes of look.
    for (const Case c : {Case{true, 1, 0xFFFFFF}, Case{false, 0, 0x666666}}) {
        SCOPED_TRACE(c.on);
        frame->pointsOn = c.on;
        ui.RunIdle();
        EXPECT_EQ(Under().GetButtonCheck(2363), c.check);
        EXPECT_EQ(ui.SurfacePixel(Button(Under(), 2363), 3, 9), c.face);
    }
}

TEST_F(BarsTest, HoverShowsPromptAndTip)
{
    Open();
    ShowUnder();
    struct Case {
        const char* name;
        CKEZDialogBar* bar;
        int id;
        // Runs just before the hover. The help entry one row adds for 167 stays in the table, so
        // the row expecting no help for 167 has to come before it.
        std::function<void()> before;
        std::u8string pane;
        std::u8string tip;   // empty: no tip shows
    };
    const Case cases[] = {
        {"prompt and tip", &Top(), 2425, [] {}, u8"範囲指定拡大", u8"拡大"},
        {"no string-table entry", &Top(), 167, [] {}, u8"", u8""},
        {"frame's help text, pane left alone", &Top(), 167,
         [this] { Top().m_HelpTable.push_back({167, "3D回転中心を指定"}); }, u8"レディ", u8"3D回転中心を指定"},
        {"entry without a tip", &Under(), 2391, [] {}, u8"テキストフラグ表示／非表示", u8""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        // Takes the mouse off the bars so that each row starts from the idle prompt; otherwise the
        // text of the previous button could pass for the result of this one.
        UserInputMouseGone();
        ui.Pump();
        EXPECT_EQ(Pane(), U8(u8"レディ"));
        Hover(Button(*c.bar, c.id));
        EXPECT_EQ(c.bar->m_nHoverID, c.id);
        EXPECT_EQ(Pane(), U8(c.pane.c_str()));
        EXPECT_EQ(TipShown(*c.bar), !c.tip.empty());
        if (!c.tip.empty()) EXPECT_EQ(TipText(*c.bar), U8(c.tip.c_str()));
    }

    // Resting again on the same button does not reload the help.
    frame->m_wndStatusBar.SetPaneText(0, "x");
    UserInputMouse(Button(Under(), 2391), WM_MOUSEMOVE, 0, 9, 9);
    ui.AdvanceClock(20);
    EXPECT_EQ(Pane(), "x");
    // Another button replaces prompt and tip; leaving the bar restores the idle prompt.
    Hover(Button(Under(), 2425));
    EXPECT_EQ(Pane(), U8(u8"範囲指定拡大"));
    EXPECT_EQ(TipText(Under()), U8(u8"拡大"));
    UserInputMouseGone();
    ui.Pump();
    EXPECT_EQ(Pane(), U8(u8"レディ"));
    EXPECT_FALSE(TipShown(Under()));
    EXPECT_EQ(Under().m_nHoverID, -1);
}

TEST_F(BarsTest, DropDownMenusOpenUnderTheirButtons)
{
    Open();
    ShowUnder();
    struct Case {
        const char* name;
        int id;
        bool rightClick;
        // Matters for 2348, which has two parts: a left click at x = 45 opens its menu, while one
        // at x = 10 sends the button's own command.
        int x;                      // client x of the click in the button
        std::vector<UINT> items;    // empty: no menu
        UINT choice;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {"right click on a button with a menu", 2363, true, 5, {2203, 2204, 2205, 2206, 2360, 2361, 2362}, 2204, {2204}},
        {"right click on a button without one", 2338, true, 5, {}, 0, {}},
        {"left click in the arrow part", 2348, false, 45, {2462, 2463, 2464, 2465}, 2463, {2463}},
        {"left click on the caption part", 2348, false, 10, {}, 0, {2348}},
        {"digits of the elevations", 2339, true, 5, {2462, 2463, 2464, 2465, 2428, 2429, 2430, 2431}, 2430, {2430}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->commands.clear();
        frame->dropDownIds.clear();
        // The popup records pile up over the rows, so each row compares against the count from
        // before its click.
        const size_t before = ui.Popups().size();
        // The answer must be queued before the click, as the menu opens while the click is being
        // handled. Rows without a menu queue nothing, or the choice would be left over for a later
        // row.
        if (!c.items.empty()) ui.NextPopupChoice(c.choice);
        HWND button = Button(Under(), c.id);
        if (c.rightClick) Click(button, c.x, 5, WM_RBUTTONDOWN, WM_RBUTTONUP);
        else Click(button, c.x, 5);
        ui.Pump();
        EXPECT_EQ(frame->commands, c.commands);
        // An ASSERT rather than an EXPECT, because the lines below read the last record, which
        // would be missing or belong to an earlier row.
        ASSERT_EQ(ui.Popups().size(), before + (c.items.empty() ? 0 : 1));
        if (c.items.empty()) continue;
        const PopupRecord& popup = ui.Popups().back();
        EXPECT_EQ(popup.ids, c.items);
        EXPECT_EQ(popup.owner, frame->m_hWnd);
        CRect r;
        ::GetWindowRect(button, &r);
        // The menu hangs from the button's lower left corner, in screen coordinates, so the
        // rectangle is not converted to the bar's here.
        EXPECT_EQ(popup.at.x, r.left);
        EXPECT_EQ(popup.at.y, r.bottom);
        // The frame's menu command knows which button the menu came from.
        EXPECT_EQ(frame->dropDownIds, std::vector<int>{c.id});
        // The button must not stay pressed after its menu has closed or a right click has ended.
        EXPECT_EQ(::SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    }
}

TEST_F(BarsTest, KeysReachOnlyTheExaggerationField)
{
    Open();
    HWND button = Button(Top(), 2425);
    HWND field = Top().m_HeightScaleEdit.m_hWnd;
    EXPECT_FALSE(::IsWindowVisible(field));
    EXPECT_EQ(Top().m_HeightScaleEdit.GetValue(), g_HeightScale);
    CString shown;
    Top().m_HeightScaleEdit.GetWindowText(shown);
    EXPECT_EQ(shown, " 1.0");
    // Space would press a focused push button, so the keys must be held back from the button,
    // where the result is true, yet let through to the edit field, where it is false.
    for (int vk : {VK_SPACE, VK_RETURN, VK_LEFT}) {
        SCOPED_TRACE(vk);
        ::SetFocus(button);
        EXPECT_TRUE(UserInputKey(button, WM_KEYDOWN, vk));
        UserInputKey(button, WM_KEYUP, vk);
        ::SetFocus(field);
        EXPECT_FALSE(UserInputKey(field, WM_KEYDOWN, vk));
    }
    // Button commands are posted, so without pumping the check below would pass even if a key had
    // pressed the button.
    ui.Pump();
    EXPECT_TRUE(frame->commands.empty());
}

TEST_F(BarsTest, SideBarsStackTheirButtons)
{
    Open();
    struct Case {
        const char* name;
        CSideDlgBar* bar;
        UINT templateId;
        std::vector<std::pair<int, int>> tops;   // button id, y
        int width;
        int height;
    };
    // Both bars are locals, so they are destroyed at the end of the test body, before TearDown
    // closes their parent frame.
    CSideCategoryDlgBar category;
    CSideGeoDlgBar geo;
    // The category bar closes up where its as-built button was; separators leave 2 units.
    const Case cases[] = {
        {"category", &category, IDD_CSideCategoryDlgBar, {{2407, 10}, {2255, 98}, {2234, 120}}, 48, 144},
        {"TIN and points", &geo, IDD_CSideGeoDlgBar, {{2332, 120}, {2399, 144}, {2283, 190}, {2409, 566}}, 74, 590},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.bar->Create(frame, c.templateId, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT, c.templateId));
        for (const auto& [id, y] : c.tops) {
            SCOPED_TRACE(id);
            const CRect r = Placed(*c.bar, id);
            // Buttons fill the width and are 22 pixels high at this icon size. With 2 pixels after
            // each, 2332 at 120 puts 2399 at 144, and the last button at 566 ends the bar at 566 +
            // 22 + 2 = 590.
            EXPECT_EQ(r, CRect(0, y, c.width, y + 22));
        }
        EXPECT_EQ(c.bar->CalcFixedLayout(TRUE, FALSE), CSize(c.width, c.height));
    }
    EXPECT_EQ(Button(category, 397), nullptr);
    EXPECT_EQ(geo.FindButton(2409)->m_TextColor, RGB(181, 230, 29));
    // White on RGB(102, 102, 102) is the plain look, the same grey as an unchecked layer switch;
    // 2409 above differs in its text colour.
    EXPECT_EQ(geo.FindButton(2399)->m_TextColor, RGB(255, 255, 255));
    EXPECT_EQ(geo.FindButton(2399)->m_FaceColor, RGB(102, 102, 102));
}

TEST(BarButtonList, SeparatorsCompactAndWindowlessQueriesAnswer)
{
    // A bar that is never created: its list and queries still work.
    struct ListBar : CKEZDialogBar {
        UINT lo = 0, hi = 0;
        // Builds the list, removes some buttons, closes up the separators and writes the result as
        // text: "|" for a separator, an id for a button, and an id with "-" for a removed one.
        std::string Compact(std::vector<int> ids, std::vector<int> removed)
        {
            m_Buttons.RemoveAll();
            BuildButtons(ids, lo, hi);
            for (int id : removed) RemoveButton(id);
            // Has to follow the removals, since they are what brings separators together. From 1 |
            // 2 3 | 4 without 2 and 3, nothing live is left between the two separators, so the
            // second goes and "1 | 2- 3- 4" remains.
            CompactSeparators();
            std::string out;
            for (const stMenuInfo& e : m_Buttons) {
                if (!out.empty()) out += ' ';
                // A removed button keeps its entry and loses its pButton, which is how it is told
                // apart here. Buttons that were not removed have a pButton even though no window
                // was ever created.
                out += e.nID == BAR_SEPARATOR ? std::string("|") : std::to_string(e.nID) + (e.pButton ? "" : "-");
            }
            return out;
        }
    };
    struct Case {
        const char* name;
        std::vector<int> ids;
        std::vector<int> removed;
        std::string expected;
    };
    const int S = BAR_SEPARATOR;
    const Case cases[] = {
        {"leading and trailing separators stay", {S, 1, 2, S}, {}, "| 1 2 |"},
        {"consecutive separators collapse", {1, S, S, 2}, {}, "1 | 2"},
        {"removed buttons between separators leave one", {1, S, 2, 3, S, 4}, {2, 3}, "1 | 2- 3- 4"},
        {"everything removed", {S, 1, S, 2, S}, {1, 2}, "| 1- 2-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListBar bar;
        EXPECT_EQ(bar.Compact(c.ids, c.removed), c.expected);
    }
    ListBar bar;
    bar.Compact({S, 7, 3, 9}, {});
    // Lowest and highest id, found by value and not by position: 7 comes first in the list, and
    // the separator does not affect the range.
    EXPECT_EQ(bar.lo, 3u);
    EXPECT_EQ(bar.hi, 9u);
    RECT r{};
    // Without a window the queries give a plain negative answer: no rectangle, not enabled, not
    // checked.
    EXPECT_FALSE(bar.GetButtonRect(7, &r));
    EXPECT_FALSE(bar.IsButtonEnabled(7));
    EXPECT_EQ(bar.GetButtonCheck(7), 0);
    EXPECT_TRUE(bar.RemoveButton(7));
    // The entry for 7 is still in the list, but its button is already gone, so a second removal
    // reports false.
    EXPECT_FALSE(bar.RemoveButton(7));
}
