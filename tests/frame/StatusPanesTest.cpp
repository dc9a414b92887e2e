// The status-bar panes of the running program: the cursor moved through the
// view fills the X and Y panes, or latitude and longitude once 緯度経度表示
// chose a zone and a datum (checked against PROJ's cs2cs from proj-bin on both
// ellipsoids in several zones); blanks in 3D, the visible size, the point
// count with separators, and the distance and direction of a drag. Headless,
// the idle update as the program runs it.

#include "tests/frame/ProgramFixture.h"

#include "app/Geodesy.h"
#include "app/TerravaView.h"
#include "render/ViewProjection.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/Utf8.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

class StatusPanesTest : public ProgramTest {
protected:
    std::string Pane(int index)
    {
        return Cp932ToUtf8(std::string(g_MainFrame->m_wndStatusBar.GetPaneText(index)));
    }
    // The cursor moved to a view pixel, then an idle time.
    void MoveTo(int x, int y, UINT keys = 0)
    {
        UserInputMouse(g_MainView->m_hWnd, WM_MOUSEMOVE, keys, x, y);
        ui.RunIdle();
    }
    // What the update handler of an indicator sets, asked now.
    CmdUIState Indicator(UINT id) { return ui.QueryCmdUI(g_MainFrame, id, false); }
    std::string IndicatorText(UINT id) { return Indicator(id).text; }
};

// Latitude and longitude (degrees) of plane points (X northing, Y easting) of
// a zone by cs2cs; false when it cannot be run.
bool Cs2csLatLong(int32_t zone, bool grs80, const std::vector<std::pair<double, double>>& xy,
                  std::vector<std::pair<double, double>>* latLong)
{
    TestTempDir dir;
    std::string input;
    char line[128];
    for (const auto& [x, y] : xy) {
        std::snprintf(line, sizeof(line), "%.6f %.6f\n", y, x);
        input += line;
    }
    const std::string file = dir.File("in.txt");
    if (!WriteFileBytes(file, input)) return false;
    const char* ellps = grs80 ? "+ellps=GRS80" : "+ellps=bessel";
    char args[512];
    std::snprintf(args, sizeof(args),
                  "cs2cs -f %%.12f +proj=tmerc +lat_0=%.12f +lon_0=%.12f +k=0.9999 +x_0=0 +y_0=0 %s +units=m "
                  "+to +proj=longlat %s < '%s' 2>&1",
                  g_ZoneOrigins.latitude[zone], g_ZoneOrigins.longitude[zone], ellps, ellps, file.c_str());
    bool succeeded = false;
    std::istringstream out(CommandOutput(args, &succeeded));
    for (std::string line; std::getline(out, line);) {
        std::istringstream s(line);
        double lon, lat;
        if (s >> lon >> lat) latLong->emplace_back(lat, lon);
    }
    return succeeded && latLong->size() == xy.size();
}

// The pane text of a DMS format given as UTF-8.
std::string Dms(const std::string& utf8Format, double degrees)
{
    return Cp932ToUtf8(std::string(FormatDms(Utf8ToCp932(utf8Format).c_str(), degrees)));
}

// printf into UTF-8 text with a UTF-8 format (the program's own formats are CP932).
template <class... Args>
std::string Printed(const std::string& utf8Format, Args... args)
{
    char text[256];
    std::snprintf(text, sizeof(text), Utf8ToCp932(utf8Format).c_str(), args...);
    return Cp932ToUtf8(text);
}

} // namespace

TEST_F(StatusPanesTest, WithoutDataThePanesKeepTheirTextsAndTheCountIsZero)
{
    ASSERT_TRUE(Start());
    MoveTo(50, 40);
    for (int pane : {1, 2, 5, 6}) EXPECT_EQ(Pane(pane), "") << pane;
    EXPECT_EQ(Pane(7), U8(u8" 0 点"));
    for (UINT id : {ID_PANE_X, ID_PANE_Y, ID_PANE_DISTANCE, ID_PANE_DIRECTION, ID_PANE_WIDTH, ID_PANE_HEIGHT})
        EXPECT_FALSE(Indicator(id).textSet) << id;
}

TEST_F(StatusPanesTest, PlanPanesShowTheCursorTheSizeAndTheCount)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_View3D = 0;
    MoveTo(120, 90);
    double X = 0, Y = 0;
    ViewPixelToWorld(120, 90, &X, &Y);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "X : %10.3f", X);
    EXPECT_EQ(Pane(1), expected);
    std::snprintf(expected, sizeof(expected), "Y : %10.3f", Y);
    EXPECT_EQ(Pane(2), expected);
    EXPECT_EQ(Pane(5), Printed(U8(u8"横: %10.3fm"), g_ViewWidth / g_ViewScale));
    EXPECT_EQ(Pane(7), U8(u8" 2,946 点"));

    // A view 1000 pixels wide at 25.6 pixels a metre is 39.0625 m across.
    g_ViewWidth = 1000;
    g_ViewScale = 25.6;
    EXPECT_EQ(IndicatorText(ID_PANE_WIDTH), Printed(U8(u8"横: %10.3fm"), 39.0625));
    // 1,234,567 points with separators after the leading blank.
    const int32_t count = g_RndCount;
    g_RndCount = 1234567;
    ui.RunIdle();
    EXPECT_EQ(Pane(7), U8(u8" 1,234,567 点"));
    g_RndCount = count;
    // Latitude and longitude on with zone 0: still X and Y.
    g_ShowLatLong = 1;
    g_PlaneZone = 0;
    EXPECT_EQ(IndicatorText(ID_PANE_X).substr(0, 4), "X : ");
    EXPECT_EQ(IndicatorText(ID_PANE_Y).substr(0, 4), "Y : ");
    g_ShowLatLong = 0;
}

TEST_F(StatusPanesTest, TheCursorOnTheDrawnPixelOfAPlaceReadsThatPlace)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_View3D = 0;
    const HWND view = g_MainView->m_hWnd;
    struct Case { double X, Y, scale; };
    const Case cases[] = {{0, 0, 1}, {4000000.25, 500000.75, 40}, {10000000.5, 500000.5, 2000}, {-35.5, 12.25, 0.01}};
    // A view of an even and of an odd height: the picture carries a spare row below.
    for (int frameHeight : {600, 601}) {
        app.m_pMainWnd->MoveWindow(0, 0, 900, frameHeight);
        CRect client;
        g_MainView->GetClientRect(&client);
        for (const Case& c : cases) {
            g_ViewCenterX = c.X + 3.0 / c.scale;   // the place a little off the centre
            g_ViewCenterY = c.Y - 5.0 / c.scale;
            g_ViewScale = c.scale;
            g_RedrawFlags = -1;
            g_MainView->Invalidate();
            g_MainView->UpdateWindow();
            ASSERT_EQ(g_ViewHeight, client.Height());
            // Where the picture shows the place, as the drawing projects it.
            SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
            const double world[3] = {c.X, c.Y, 0};
            int x = 0, y = 0;
            ASSERT_EQ(ProjectPointXY(&g_ViewProj, world, &x, &y), 0);
            MoveTo(x, y);
            // Within half a pixel of the place.
            const double halfPixel = 0.5 / c.scale + 1e-9;
            EXPECT_NEAR(g_CursorWorldX, c.X, halfPixel) << client.Height() << " " << c.X;
            EXPECT_NEAR(g_CursorWorldY, c.Y, halfPixel) << client.Height() << " " << c.Y;
        }
    }
}

TEST_F(StatusPanesTest, ThreeDimensionalViewBlanksTheCursorPanes)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    MoveTo(60, 60);
    g_View3D = 1;
    g_SideView = 0;
    EXPECT_EQ(IndicatorText(ID_PANE_X), " ");
    EXPECT_EQ(IndicatorText(ID_PANE_Y), " ");
    EXPECT_EQ(IndicatorText(ID_PANE_WIDTH), " ");
    const CmdUIState height = Indicator(ID_PANE_HEIGHT);
    EXPECT_TRUE(height.textSet);
    EXPECT_EQ(height.text, "");
    // The distance pane is empty; the direction shows the view's azimuth, unconverted.
    g_ViewProj.azimuth = -0.5 * std::acos(-1.0);
    EXPECT_EQ(IndicatorText(ID_PANE_DISTANCE), "");
    EXPECT_EQ(IndicatorText(ID_PANE_DIRECTION), U8(u8"方位: 270.0000"));
    // An azimuth that rounds up to a full turn is shown as 0.
    g_ViewProj.azimuth = -1e-7;
    EXPECT_EQ(IndicatorText(ID_PANE_DIRECTION), U8(u8"方位: 0.0000"));
    // In the side view of the last set-up the height under the cursor.
    g_SideView = 1;
    g_ViewProj.sideView = 1;
    g_CursorWorldZ = 12.5;
    EXPECT_EQ(IndicatorText(ID_PANE_X), "H :     12.500");
    g_View3D = 0;
    g_SideView = 0;
}

TEST_F(StatusPanesTest, DragDistanceAndDirection)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_View3D = 0;
    MoveTo(10, 10);
    // From (X 100, Y 100) to (X 100, Y 110) with the button down: east, 10 m.
    g_ClickWorldX = 100;
    g_ClickWorldY = 100;
    g_CursorWorldX = 100;
    g_CursorWorldY = 110;
    ui.SetKeyDown(VK_LBUTTON, true);
    EXPECT_EQ(IndicatorText(ID_PANE_DISTANCE), U8(u8"距離:     10.000"));
    EXPECT_EQ(IndicatorText(ID_PANE_DIRECTION), U8(u8"方位: 90.0000"));
    // To the south-west: an azimuth of 180 to 270 degrees as d.mmss (3-4-5: 233°07′48.37″).
    g_CursorWorldX = 97;
    g_CursorWorldY = 96;
    EXPECT_EQ(IndicatorText(ID_PANE_DIRECTION), U8(u8"方位: 233.0748"));
    // A long drag gets separators in the distance.
    g_CursorWorldX = 100 + 12345.678;
    g_CursorWorldY = 100;
    EXPECT_EQ(IndicatorText(ID_PANE_DISTANCE), U8(u8"距離:  12,345.678"));
    // With the button up the direction is a blank and the distance empty.
    ui.SetKeyDown(VK_LBUTTON, false);
    EXPECT_EQ(IndicatorText(ID_PANE_DIRECTION), " ");
    EXPECT_EQ(IndicatorText(ID_PANE_DISTANCE), "");

    // A real drag through the view: press, move with the button.
    const HWND view = g_MainView->m_hWnd;
    UserInputMouse(view, WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    ui.SetKeyDown(VK_LBUTTON, true);
    MoveTo(130, 140, MK_LBUTTON);
    double X0, Y0, X1, Y1;
    ViewPixelToWorld(100, 100, &X0, &Y0);
    ViewPixelToWorld(130, 140, &X1, &Y1);
    EXPECT_EQ(Pane(3), Printed(U8(u8"距離: %10.3f"), std::hypot(X1 - X0, Y1 - Y0)));
    UserInputMouse(view, WM_LBUTTONUP, 0, 130, 140);
    ui.SetKeyDown(VK_LBUTTON, false);
}

TEST_F(StatusPanesTest, LatitudeAndLongitudeMatchProjInSeveralZonesOnBothDatums)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_View3D = 0;
    // Far from the origins, where the series matter.
    g_ViewCenterX = -85000.0;
    g_ViewCenterY = 62000.0;
    g_ViewScale = 0.02;
    const std::vector<POINT> pixels = {{40, 30}, {200, 150}, {310, 20}};
    struct Case {
        int32_t zone;
        bool world;
    };
    const Case cases[] = {{9, true}, {2, false}, {13, true}, {16, false}, {11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("zone " + std::to_string(c.zone) + (c.world ? " GRS80" : " Bessel"));
        // 緯度経度表示 with the zone and datum chosen in its dialog.
        ui.OnModal(2102, [&](DialogDriver& d) {
            EXPECT_TRUE(d.IsVisible(1633));
            d.Select(1200, c.zone - 1);
            d.Click(c.world ? 1636 : 1633);
            d.Click(IDOK);
        });
        g_ShowLatLong = 0;
        Command(ID_VIEW_LAT_LONG);
        ASSERT_EQ(g_ShowLatLong, 1);
        EXPECT_EQ(g_PlaneZone, c.zone);
        EXPECT_EQ(g_DatumChoice, c.world ? 1 : 0);
        EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_VIEW_LAT_LONG).checked, 1);

        std::vector<std::pair<double, double>> xy;
        std::vector<std::pair<std::string, std::string>> shown;
        for (POINT p : pixels) {
            MoveTo(p.x, p.y);
            xy.emplace_back(g_CursorWorldX, g_CursorWorldY);
            shown.emplace_back(Pane(1), Pane(2));
        }
        std::vector<std::pair<double, double>> proj;
        ASSERT_TRUE(Cs2csLatLong(c.zone, c.world, xy, &proj)) << "cs2cs (proj-bin) did not run";
        for (size_t i = 0; i < xy.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown[i].first, Dms(U8(u8"B:%3d°%2d′%7.4f″"), proj[i].first));
            EXPECT_EQ(shown[i].second, Dms(U8(u8"L:%3d°%2d′%7.4f″"), proj[i].second));
        }
    }
    // Chosen again: switched off without a dialog.
    Command(ID_VIEW_LAT_LONG);
    EXPECT_EQ(g_ShowLatLong, 0);
    MoveTo(40, 30);
    EXPECT_EQ(Pane(1).substr(0, 4), "X : ");
    // Cancelling the dialog leaves it off.
    ui.OnModal(2102, [](DialogDriver& d) { d.Close(); });
    Command(ID_VIEW_LAT_LONG);
    EXPECT_EQ(g_ShowLatLong, 0);
}

// The panes follow the datum of the data: an import that changes it (a DEM
// or map file read on the other datum) after the panes were switched on moves
// the latitude and longitude shown with it, not the datum of the switch.
TEST_F(StatusPanesTest, LatitudeAndLongitudeFollowADatumChangedAfterTheyWereSwitchedOn)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_View3D = 0;
    g_ViewCenterX = -85000.0;
    g_ViewCenterY = 62000.0;
    g_ViewScale = 0.02;
    ui.OnModal(2102, [&](DialogDriver& d) {
        d.Select(1200, 9 - 1);
        d.Click(1633);   // Tokyo datum
        d.Click(IDOK);
    });
    g_ShowLatLong = 0;
    Command(ID_VIEW_LAT_LONG);
    ASSERT_EQ(g_ShowLatLong, 1);
    ASSERT_EQ(g_DatumChoice, 0);
    for (const bool world : {true, false}) {
        SCOPED_TRACE(world ? "GRS80" : "Bessel");
        g_DatumChoice = world ? 1 : 0;   // as an import on that datum leaves it
        MoveTo(40, 30);
        const std::vector<std::pair<double, double>> xy = {{g_CursorWorldX, g_CursorWorldY}};
        std::vector<std::pair<double, double>> proj;
        ASSERT_TRUE(Cs2csLatLong(9, world, xy, &proj)) << "cs2cs (proj-bin) did not run";
        EXPECT_EQ(Pane(1), Dms(U8(u8"B:%3d°%2d′%7.4f″"), proj[0].first));
        EXPECT_EQ(Pane(2), Dms(U8(u8"L:%3d°%2d′%7.4f″"), proj[0].second));
    }
    g_ShowLatLong = 0;
}

// One sign in front of the whole angle, as the point edit window shows it, "-0"
// included; an angle that is no position (not finite, beyond a full turn) shows none.
TEST(DegreesMinutesSeconds, SecondsRoundedAsPrintedCarryAndOneSignIsInFrontOfTheWholeAngle)
{
    EXPECT_EQ(std::string(FormatDms("%d %d %.4f", 36.5)), "36 30 0.0000");
    EXPECT_EQ(std::string(FormatDms("%d %d %.4f", 139.8333333333)), "139 50 0.0000");
    EXPECT_EQ(std::string(FormatDms("%d %d %.4f", -1.5)), "-1 30 0.0000");
    EXPECT_EQ(std::string(FormatDms("%d %d %.4f", -139.8333333333)), "-139 50 0.0000");
    EXPECT_EQ(std::string(FormatDms("%d %d %.4f", 35.999999)), "35 59 59.9964");
    EXPECT_EQ(std::string(FormatDms("%d %d %.0f", 35.9999)), "36 0 0");
    EXPECT_EQ(Dms(U8(u8"B:%3d°%2d′%7.4f″"), 35 + 59 / 60.0 + 59.99996 / 3600.0), U8(u8"B: 36° 0′ 0.0000″"));
    EXPECT_EQ(Dms(U8(u8"B:%3d°%2d′%7.4f″"), -0.5), U8(u8"B: -0°30′ 0.0000″"));
    EXPECT_EQ(Dms(U8(u8"L:%3d°%2d′%7.4f″"), -0.5 / 3600), U8(u8"L: -0° 0′ 0.5000″"));
    EXPECT_EQ(Dms(U8(u8"B:%3d°%2d′%7.4f″"), -0.00000001), U8(u8"B:  0° 0′ 0.0000″"));
    for (const double absurd : {1e10, -1e10, 361.0, std::nan("")})
        EXPECT_EQ(Dms(U8(u8"B:%3d°%2d′%7.4f″"), absurd), "B:---") << absurd;
}

// A cursor far beyond any zone shows no angle rather than an overflowed one.
TEST_F(StatusPanesTest, ACursorFarOutShowsNoLatitudeOrLongitude)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_View3D = 0;
    g_ShowLatLong = 1;
    g_PlaneZone = 9;
    MoveTo(40, 30);
    g_CursorWorldX = 1e9;
    ui.RunIdle();
    EXPECT_EQ(IndicatorText(ID_PANE_X), "B:---");
    g_ShowLatLong = 0;
}
