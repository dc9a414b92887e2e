// The tunnel window in the running program on the demo site (plan view): the
// command with mode 52, base points by name and by click, the developments
// with their restore and guards, the axis chain clicked, removed and taken
// back by key, the edits' limits, the marker overlay and the two ways to close.

#include "tests/frame/ProgramFixture.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/TerravaView.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/user/UiHost.h"
#include "points/BlockDelete.h"
#include "render/ViewProjection.h"
#include "tests/support/Utf8.h"
#include "tools/TunnelDevelop.h"
#include "tools/TunnelDlg.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int IDC_TWO_POINTS = 1633, IDC_CONTINUOUS = 1636, IDC_REGISTER1 = 1170, IDC_REGISTER2 = 1171;
constexpr int IDC_INFO1 = 1880, IDC_INFO2 = 1891, IDC_HEIGHT = 1320, IDC_WIDTH = 1314, IDC_DUP_DISTANCE = 1321;
constexpr int IDC_CYLINDER = 1938, IDC_SPHERE = 1942, IDC_RESTORE = 1939, IDC_STATUS = 1869;
constexpr int IDC_ROUTE = 1052, IDC_DUP_RUN = 1940, IDC_DUP_RELEASE = 1941, IDC_DOUBLE_SIDE = 1950;
constexpr UINT ID_DUPLICATE_CHECK_COMMAND = 2337;

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

class TunnelWindowTest : public ProgramTest {
protected:
    void TearDown() override
    {
        if (g_TunnelDlg) g_TunnelDlg->DestroyWindow();
        ProgramTest::TearDown();
    }
    CEventModeParent* Modes() { return MainModeHolder(); }
    CTunnelDlg* Tunnel() { return dynamic_cast<CTunnelDlg*>(g_TunnelDlg); }
    DialogDriver Window() { return DialogDriver(ui, g_TunnelDlg ? g_TunnelDlg->GetSafeHwnd() : nullptr); }

    void StartSite()
    {
        const std::string rnd = CopyDemo();
        ASSERT_TRUE(Start({rnd.c_str()}));
        g_View3D = 0;
        ASSERT_GT(g_RndCount, 10);
        ui.Pump();
    }
    void Open()
    {
        Command(ID_TUNNEL);
        ASSERT_NE(Tunnel(), nullptr);
        ASSERT_TRUE(Modes()->HasMode(MODE_TURN_TUNNEL));
    }
    CPoint Screen(double X, double Y)
    {
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        const double w[3] = {X, Y, 0};
        int x = 0, y = 0;
        ProjectPointXY(&g_ViewProj, w, &x, &y);
        return {x, y};
    }
    CPoint PointAt(int32_t i) { return Screen(g_RndPoints[i].X, g_RndPoints[i].Y); }
    void Click(CPoint p, UINT keys = 0)
    {
        Modes()->OnLButtonDown(MK_LBUTTON | keys, p);
        Modes()->OnLButtonUp(keys, p);
        ui.Pump();
    }
    void LeaveEdit(int id, const char* text)
    {
        Window().SetText(id, text);
        g_TunnelDlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Window().Item(id)));
        ui.Pump();
    }
    // Base points 1 and 2 of the two-point method, picked in the view.
    void PickBasePoints(int32_t first, int32_t second)
    {
        Window().Click(IDC_TWO_POINTS);
        Window().SetCheck(IDC_REGISTER1, true);
        Click(PointAt(first));
        Window().SetCheck(IDC_REGISTER2, true);
        Click(PointAt(second));
        ASSERT_EQ(Tunnel()->BasePoint(1), first);
        ASSERT_EQ(Tunnel()->BasePoint(2), second);
    }
    std::vector<double> Coordinates()
    {
        std::vector<double> xyz;
        for (int32_t i = 1; i <= g_RndCount; ++i)
            xyz.insert(xyz.end(), {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
        return xyz;
    }
    uint32_t ViewPixel(CPoint p)
    {
        RedrawMainViewFull();
        ui.Pump();
        UpdateWindow(g_MainView->m_hWnd);
        return UserWindowSurface(g_MainView->m_hWnd)->Pixel(p.x, p.y);
    }
};

} // namespace

TEST_F(TunnelWindowTest, CommandModeAndNamedBasePoints)
{
    StartSite();
    std::strcpy(g_RndPoints[3].name, "@BGN");
    std::strcpy(g_RndPoints[7].name, "@END-A");
    Open();
    EXPECT_EQ(Window().Caption(), U8(u8"トンネル展開"));
    EXPECT_EQ(Tunnel()->BasePoint(1), 3);
    EXPECT_EQ(Tunnel()->BasePoint(2), 7);
    EXPECT_EQ(Window().Check(IDC_CONTINUOUS), BST_CHECKED);
    EXPECT_FALSE(Window().IsEnabled(IDC_SPHERE));
    EXPECT_FALSE(Window().IsEnabled(IDC_RESTORE));
    EXPECT_FALSE(Window().IsVisible(IDC_INFO2));
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_DUPLICATE_CHECK_COMMAND).enabled);

    // The named points serve the two-point method.
    Window().Click(IDC_TWO_POINTS);
    EXPECT_EQ(Window().Text(IDC_INFO1), "NO 3");
    EXPECT_EQ(Window().Text(IDC_INFO2), "NO 7");
    EXPECT_TRUE(Window().IsEnabled(IDC_SPHERE));

    // The command again ends the mode and leaves the window; the window's focus brings it back.
    Command(ID_TUNNEL);
    EXPECT_FALSE(Modes()->HasMode(MODE_TURN_TUNNEL));
    ASSERT_NE(Tunnel(), nullptr);
    g_TunnelDlg->SendMessage(WM_ACTIVATE, WA_CLICKACTIVE, 0);
    ui.Pump();
    EXPECT_TRUE(Modes()->HasMode(MODE_TURN_TUNNEL));

    // Closing ends the mode; 2337 comes back.
    Window().Click(IDOK);
    EXPECT_EQ(g_TunnelDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_TURN_TUNNEL));
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_DUPLICATE_CHECK_COMMAND).enabled);
}

TEST_F(TunnelWindowTest, BasePointsByClickAndTheDevelopmentRoundTrip)
{
    StartSite();
    Open();
    Window().Click(IDC_TWO_POINTS);
    Click(PointAt(1));   // no registration: nothing taken
    EXPECT_EQ(Tunnel()->BasePoint(1), 0);
    PickBasePoints(1, 5);
    EXPECT_EQ(Window().Check(IDC_REGISTER2), BST_UNCHECKED);   // a pick ends the registration
    // Registering base point 1 again on itself ends the registration, nothing else.
    Window().SetCheck(IDC_REGISTER1, true);
    Click(PointAt(1));
    EXPECT_EQ(Tunnel()->Registration(), 0);
    EXPECT_EQ(Tunnel()->BasePoint(1), 1);
    // Backspace clears base point 2 first.
    Modes()->OnKeyDown(VK_BACK, 1, 0);
    EXPECT_EQ(Tunnel()->BasePoint(2), 0);
    Window().SetCheck(IDC_REGISTER2, true);
    Click(PointAt(5));

    const std::vector<double> before = Coordinates();
    Window().Click(IDC_CYLINDER);
    EXPECT_EQ(Window().Text(IDC_STATUS), U8(u8"展開完了"));
    EXPECT_NE(Coordinates(), before);
    EXPECT_TRUE(Window().IsEnabled(IDC_RESTORE));
    EXPECT_FALSE(Window().IsEnabled(IDC_CYLINDER));
    EXPECT_FALSE(Window().IsEnabled(IDC_SPHERE));
    EXPECT_FALSE(CheckDataRestored());   // edits are refused while developed
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"展開状態です\n復元処理を行ってください。"));

    Window().Click(IDC_RESTORE);
    EXPECT_EQ(Coordinates(), before);
    EXPECT_FALSE(Window().IsEnabled(IDC_RESTORE));
    EXPECT_TRUE(Window().IsEnabled(IDC_SPHERE));
    EXPECT_EQ(g_TunnelUnfolded, 0);

    // A point added while developed keeps its place and is named at the restore.
    Window().Click(IDC_SPHERE);
    ASSERT_NE(g_TunnelUnfolded, 0);
    const int32_t added = ++g_RndCount;
    g_RndPoints[added] = g_RndPoints[1];
    const double kept[2] = {g_RndPoints[added].X, g_RndPoints[added].Y};
    const size_t boxes = ui.MessageBoxes().size();
    Window().Click(IDC_RESTORE);
    ASSERT_EQ(ui.MessageBoxes().size(), boxes + 1);
    EXPECT_NE(ui.MessageBoxes().back().text.find(std::to_string(added)), std::string::npos);
    const std::vector<double> after = Coordinates();
    EXPECT_EQ(std::vector<double>(after.begin(), after.end() - 3), before);
    EXPECT_EQ(g_RndPoints[added].X, kept[0]);
    EXPECT_EQ(g_RndPoints[added].Y, kept[1]);
}

TEST_F(TunnelWindowTest, ClosingRestoresAndTheCloseBoxFreesMarkedPoints)
{
    StartSite();
    const std::vector<double> before = Coordinates();
    Open();
    PickBasePoints(2, 6);
    Window().Click(IDC_CYLINDER);
    ASSERT_NE(g_TunnelUnfolded, 0);
    g_RndPoints[4].flag1 = TUNNEL_INVALID_MARK;
    g_TunnelDlg->SendMessage(WM_CLOSE);
    ui.Pump();
    EXPECT_EQ(g_TunnelDlg, nullptr);
    EXPECT_EQ(Coordinates(), before);
    EXPECT_EQ(g_RndPoints[4].flag1, 1);
    EXPECT_EQ(g_TunnelUnfolded, 0);
}

TEST_F(TunnelWindowTest, AxisChainByClicksAndKeys)
{
    StartSite();
    Open();
    const CPoint c(g_ViewWidth / 2, g_ViewHeight / 2);
    Click(c);   // no registration yet
    EXPECT_TRUE(Tunnel()->Axis().empty());
    Window().SetCheck(IDC_REGISTER2, true);
    EXPECT_EQ(g_EditOp, EDIT_OP_TUNNEL_AXIS);
    // Clicks land on random points' places (a click needs a point within 10 pixels).
    std::vector<CPoint> at;
    for (int32_t i = 1; i <= g_RndCount && at.size() < 3; ++i) {
        const CPoint p = PointAt(i);
        bool apart = p.x > 20 && p.y > 20 && p.x < g_ViewWidth - 20 && p.y < g_ViewHeight - 20;
        for (const CPoint& q : at) apart = apart && std::abs(p.x - q.x) + std::abs(p.y - q.y) > 40;
        if (apart) at.push_back(p);
    }
    ASSERT_EQ(at.size(), 3u);
    for (const CPoint& p : at) Click(p);
    ASSERT_EQ(Tunnel()->Axis().size(), 3u);
    EXPECT_EQ(Tunnel()->Registration(), 2);   // the registration stays for the next click
    const CPoint first = Screen(Tunnel()->Axis()[0].x, Tunnel()->Axis()[0].y);
    EXPECT_EQ(ViewPixel(CPoint(first.x + 2, first.y + 2)), Rgb(RGB(255, 0, 0)));   // the first entry's square
    // Registration 2 puts the coordinate the height difference below its point.
    const std::string info = Window().Text(IDC_INFO1);
    EXPECT_EQ(info.substr(0, 3), "[3]");

    // A click on a drawn coordinate removes it.
    const stTunnelAxisEntry second = Tunnel()->Axis()[1];
    Click(Screen(second.x, second.y));
    ASSERT_EQ(Tunnel()->Axis().size(), 2u);
    // Delete and Backspace take the last ones off, then nothing.
    Modes()->OnKeyDown(VK_DELETE, 1, 0);
    Window().PressKey(VK_BACK);
    EXPECT_TRUE(Tunnel()->Axis().empty());
    EXPECT_EQ(Window().Text(IDC_INFO1), "");
    Modes()->OnKeyDown(VK_BACK, 1, 0);
    // Developing with fewer than two coordinates does nothing.
    Window().Click(IDC_CYLINDER);
    EXPECT_EQ(g_TunnelUnfolded, 0);
}

// A point without a height gives the tunnel axis no height: as a base point it
// is refused naming it (the registration stays for another point), and an
// axis coordinate is never taken from it (a click where it alone lies takes
// nothing).
TEST_F(TunnelWindowTest, APointWithoutAHeightGivesTheAxisNoHeight)
{
    StartSite();
    const CPoint lone(12, 12);   // a place of the view no other point is near
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const CPoint p = PointAt(i);
        ASSERT_GT(std::abs(p.x - lone.x) + std::abs(p.y - lone.y), 40) << i;
    }
    ViewPixelToWorld(lone.x, lone.y, &g_RndPoints[5].X, &g_RndPoints[5].Y);
    g_RndPoints[5].Z = 0, g_RndPoints[5].flag1 = 1;
    Open();
    Window().Click(IDC_TWO_POINTS);
    Window().SetCheck(IDC_REGISTER1, true);
    ui.ClearMessageBoxes();
    Click(PointAt(5));
    EXPECT_NE(Tunnel()->BasePoint(1), 5);
    EXPECT_EQ(Tunnel()->Registration(), 1);
    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
    EXPECT_NE(ui.MessageBoxTexts()[0].find(U8(u8"点 5")), std::string::npos) << ui.MessageBoxTexts()[0];
    EXPECT_NE(ui.MessageBoxTexts()[0].find(U8(u8"には標高がありません")), std::string::npos);

    Window().Click(IDC_CONTINUOUS);
    Window().SetCheck(IDC_REGISTER1, true);
    Click(PointAt(5));
    EXPECT_TRUE(Tunnel()->Axis().empty());
}

TEST_F(TunnelWindowTest, EditsKeepTheirLimits)
{
    StartSite();
    Open();
    struct Case {
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {IDC_WIDTH, "0.05", " 0.1"},
        {IDC_WIDTH, "5000", " 1000"},
        {IDC_DUP_DISTANCE, "0", " 0.001"},
        {IDC_DUP_DISTANCE, "0.25", " 0.250"},
        {IDC_HEIGHT, "2.5", " 2.5"},
        {IDC_HEIGHT, "", " 2.5"},   // an empty box keeps the value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        LeaveEdit(c.id, c.typed);
        Window().Click(IDC_CONTINUOUS);   // the focus goes; the texts are shown afresh
        EXPECT_EQ(Window().Text(c.id), c.shown);
    }
    EXPECT_DOUBLE_EQ(Tunnel()->Width(), 1000);
}

// A height or distance typed as text that is no number is refused with the
// message and the focus back in the edit; the value held is kept.
TEST_F(TunnelWindowTest, AnEditHoldingNoNumberIsRefusedAndTheValueKept)
{
    StartSite();
    Open();
    struct Case {
        int id;
        const char* good;
        const char* shown;
    } cases[] = {{IDC_HEIGHT, "2.5", " 2.5"}, {IDC_DUP_DISTANCE, "0.25", " 0.250"}};
    for (const Case& c : cases) {
        for (const char* typed : {"12,5", "1O.5", "abc", "nan", "0x10"}) {
            SCOPED_TRACE(std::to_string(c.id) + " " + typed);
            LeaveEdit(c.id, c.good);
            ui.ClearMessageBoxes();
            LeaveEdit(c.id, typed);
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"数値を入力してください。"));
            EXPECT_EQ(::GetFocus(), Window().Item(c.id));
            EXPECT_EQ(Window().Text(c.id), typed);   // left for the user to mend
            LeaveEdit(c.id, "");                     // an empty edit keeps the value
            Window().Click(IDC_CONTINUOUS);
            EXPECT_EQ(Window().Text(c.id), c.shown);
        }
    }
}

TEST_F(TunnelWindowTest, MarkersInThePlanAndTheGuideInThreeDimensions)
{
    StartSite();
    Open();
    const CPoint p = PointAt(1);
    const CPoint inside(p.x + 2, p.y + 2);   // in the 8 x 8 square, off the point's own mark
    EXPECT_NE(ViewPixel(inside), Rgb(RGB(255, 0, 0)));
    PickBasePoints(1, 5);
    EXPECT_EQ(ViewPixel(inside), Rgb(RGB(255, 0, 0)));

    const auto guidePixels = [&] {
        ViewPixel(CPoint(0, 0));
        Surface* s = UserWindowSurface(g_MainView->m_hWnd);
        int n = 0;
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x) n += s->Pixel(x, y) == Rgb(RGB(192, 192, 64));
        return n;
    };
    EXPECT_EQ(guidePixels(), 0);   // the plan view has no guide
    Command(ID_VIEW_3D);
    ASSERT_EQ(g_View3D, 1);
    EXPECT_GT(guidePixels(), 0);
}

TEST_F(TunnelWindowTest, RouteFileDuplicatesAndDoubleSiding)
{
    StartSite();
    Open();
    // A route file becomes the axis, each station the height difference higher.
    std::string route = "****\n****\n****\n****\n****\n";
    for (int i = 0; i < 3; ++i) {
        char line[96];
        std::snprintf(line, sizeof(line), "%-12s%12s%15.3f%15.3f%15.3f\n", "P", "0", g_RndPoints[i + 1].X,
                      g_RndPoints[i + 1].Y, 20.0);
        route += line;
    }
    ASSERT_TRUE(WriteFileBytes(data.File("axis.RUT"), route));
    ui.NextFileDialog({data.File("axis.RUT")});
    Window().Click(IDC_ROUTE);
    ASSERT_EQ(Tunnel()->Axis().size(), 3u);
    EXPECT_DOUBLE_EQ(Tunnel()->Axis()[2].z, 25);
    EXPECT_EQ(Window().Text(IDC_STATUS), U8(u8"3 点の路線データを取込"));
    EXPECT_EQ(Window().Text(IDC_INFO1), "[3] 25.0m");

    // Two points at one place: the lower is marked (the highest is kept), then released.
    const stRndPoint moved = g_RndPoints[2];
    g_RndPoints[2].X = g_RndPoints[1].X, g_RndPoints[2].Y = g_RndPoints[1].Y;
    g_RndPoints[2].Z = g_RndPoints[1].Z - 1;
    Window().Click(IDC_DUP_RUN);
    EXPECT_EQ(g_RndPoints[1].flag1, 0);
    EXPECT_EQ(g_RndPoints[2].flag1, TUNNEL_INVALID_MARK);
    Window().Click(IDC_DUP_RELEASE);
    EXPECT_EQ(g_RndPoints[2].flag1, 0);
    // Both are outline points of the demo site: at one place they would make an
    // outline line of no length, which the TIN refuses. Back to where it was.
    g_RndPoints[2] = moved;

    Command(ID_TIN_CALC);
    const int32_t lines = g_TriLineCount;
    ASSERT_GT(lines, 2);
    Window().Click(IDC_DOUBLE_SIDE);
    EXPECT_EQ(g_TriLineCount, 2 * lines);
    EXPECT_EQ(Window().Text(IDC_STATUS), U8(u8"両面化完了"));
    Window().Click(IDC_DOUBLE_SIDE);
    EXPECT_EQ(g_TriLineCount, 2 * lines);
    EXPECT_EQ(Window().Text(IDC_STATUS), U8(u8"既に両面化されています"));
}

namespace {

// The test's clock moved on by 150 ms at every reading, noting the status
// text of the window at each one: the development reads the clock first at
// every progress step, so the text of the step before can be seen.
class StatusWatchingClock : public IClock {
public:
    explicit StatusWatchingClock(FakeClock* inner) : m_inner(inner) {}
    uint64_t NowMs() override
    {
        m_inner->Advance(150);
        if (m_status) seen.push_back(WindowText(m_status));
        return m_inner->NowMs();
    }
    int64_t UnixMs() override { return m_inner->UnixMs(); }
    void Sleep(DWORD ms) override { m_inner->Sleep(ms); }
    void Watch(HWND status) { m_status = status; }
    static std::string WindowText(HWND h)
    {
        char text[128] = "";
        GetWindowText(h, text, sizeof text);
        return text;
    }
    std::vector<std::string> seen;

private:
    FakeClock* m_inner;
    HWND m_status = nullptr;
};

} // namespace

TEST_F(TunnelWindowTest, ProgressTextAtTheStepOf65536Points)
{
    StartSite();
    Open();
    PickBasePoints(1, 5);
    // 70,000 points: the demo site repeated.
    const int32_t site = g_RndCount, total = 70000;
    ASSERT_EQ(ResizeRndArray(total + 100), 0);
    g_RndCapacity = total + 100;
    for (int32_t i = site + 1; i <= total; ++i) g_RndPoints[i] = g_RndPoints[(i - 1) % site + 1];
    g_RndCount = total;
    WriteRndEndRecord(g_RndPoints, g_RndCount);

    StatusWatchingClock clock(&ui.clock);
    clock.Watch(Window().Item(IDC_STATUS));
    SetClock(&clock);
    Window().Click(IDC_CYLINDER);
    clock.Watch(nullptr);
    SetClock(&ui.clock);
    EXPECT_NE(std::find(clock.seen.begin(), clock.seen.end(), " 65536/ 70000"), clock.seen.end());
    EXPECT_EQ(Window().Text(IDC_STATUS), U8(u8"展開完了"));
    Window().Click(IDC_RESTORE);
}

// Points read or cleared while the tunnel window holds the site unfolded: the
// window puts the site's points back and closes first, so its copy of the site
// is never put over the points that came after, and nothing is left unfolded.
TEST_F(TunnelWindowTest, PointsReplacedWhileUnfoldedAreNotTouchedByTheSitesCopy)
{
    // "other.RND": the site moved 100 m north, with as many points.
    const std::string site = data.File("site.RND"), other = data.File("other.RND");
    StartSite();
    for (int32_t i = 1; i <= g_RndCount; ++i) g_RndPoints[i].X += 100.0;
    ASSERT_TRUE(g_MainDoc->OnSaveDocument(other.c_str()));
    WriteSnapshotBeside(other);
    const std::vector<double> otherPoints = Coordinates();

    for (const PointsReplaced how : ALL_POINT_REPLACEMENTS) {
        SCOPED_TRACE(static_cast<int>(how));
        ASSERT_NE(app.OpenDocumentFile(site.c_str()), nullptr);
        ui.Pump();
        Open();
        PickBasePoints(1, 5);
        Window().Click(IDC_CYLINDER);
        ASSERT_NE(g_TunnelUnfolded, 0);

        ReplacePoints(how, other);
        ui.ClearMessageBoxes();
        EXPECT_EQ(g_TunnelDlg, nullptr);
        EXPECT_EQ(g_TunnelUnfolded, 0);
        EXPECT_FALSE(TunnelBackupHeld());
        // A window left open would put the site back over what is held now.
        if (g_TunnelDlg) Window().Click(IDC_RESTORE);
        if (how == PointsReplaced::OtherFileOpened || how == PointsReplaced::ViewerSnapshotOpened)
            EXPECT_EQ(Coordinates(), otherPoints);
        // What is held now is saved as it is: nothing calls it unfolded.
        EXPECT_TRUE(CheckDataRestored());
        EXPECT_TRUE(ui.MessageBoxes().empty());
        if (g_TunnelDlg) g_TunnelDlg->DestroyWindow();
        ui.Pump();
    }
}

// Points held unfolded are put back by the window before they go, and a save
// refuses them: the question before another set replaces them does not name
// them for their unfolded coordinates alone, but still for a change marked.
TEST_F(TunnelWindowTest, UnfoldedPointsAloneAreNoUnsavedChange)
{
    StartSite();
    Open();
    PickBasePoints(1, 5);
    Window().Click(IDC_CYLINDER);
    ASSERT_NE(g_TunnelUnfolded, 0);
    ASSERT_EQ(ModifiedParts() & DATA_PART_POINTS, 0u);
    ui.ClearMessageBoxes();

    EXPECT_TRUE(g_MainDoc->SaveModified());
    EXPECT_TRUE(ui.MessageBoxes().empty());

    MarkModified(DATA_PART_POINTS);
    ui.AnswerMessageBoxes({IDCANCEL});
    EXPECT_FALSE(g_MainDoc->SaveModified());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"ランダムデータ")), std::string::npos);
    ui.ClearMessageBoxes();
    Window().Click(IDC_RESTORE);
}

// The tunnel window stays open while points are deleted elsewhere (here the
// unused invalid points, by the frame's command): its base points follow their
// points to their new numbers, and one that went is no base point any more.
TEST_F(TunnelWindowTest, BasePointsFollowTheirPointsAcrossADeletion)
{
    StartSite();
    Open();
    PickBasePoints(5, 9);
    const double x5 = g_RndPoints[5].X, y5 = g_RndPoints[5].Y;
    // No TIN and no outline hold the points: the invalid ones go.
    g_TriLineCount = 0;
    g_TriValid = 0;
    if (g_BndList) g_BndList[0] = 0;
    g_RndPoints[2].flag1 = 1;
    g_RndPoints[9].flag1 = 1;
    ui.AnswerMessageBoxes({IDYES});
    Command(ID_DELETE_UNUSED_POINTS);
    ASSERT_NE(Tunnel(), nullptr);
    ASSERT_EQ(Tunnel()->BasePoint(1), 4);
    EXPECT_EQ(g_RndPoints[4].X, x5);
    EXPECT_EQ(g_RndPoints[4].Y, y5);
    EXPECT_EQ(Tunnel()->BasePoint(2), 0);
}
