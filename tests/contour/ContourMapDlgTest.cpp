// The colour map and its pages driven headless as a user would: the fit of a
// fresh document, presets, 色指定 with the three-colour dialog, the inclined
// reference, Cancel and OK, loading and saving display files, and the page
// edits. Points from 10 m to 30 m; no main view (its repaints are skipped).

#include "contour/ContourMapDlg.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "contour/CdfFile.h"
#include "contour/ContourMapPages.h"
#include "contour/ContourRndDlg.h"
#include "contour/ElevColorRules.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "platform/user/UiHost.h"
#include "render/ElevColorTable.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "ui/ElevLegends.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Edits of the colour map window itself, then its show and shading boxes. The pages are windows of
// their own, reached through ColorMapDialog(), and their controls appear below as plain numbers.
constexpr int IDC_CENTRE = 1368, IDC_STEP = 1375, IDC_HIGH = 1370, IDC_LOW = 1369, IDC_WATER_LEVEL = 1406;
constexpr int IDC_SHOW = 2171, IDC_SHADING = 1166;

// Sets up four corner points, no TIN and fresh colour parameters. The window and its pages work
// straight on g_ElevColorParams, so a test acts through a DialogDriver and reads the result there,
// while g_ElevColorParamsSaved holds the copy for Cancel. A window left open by a test is closed
// in TearDown.
class ContourMapDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        // A range set by an earlier test could be kept when the window opens, so the parameters
        // start anew and the opening fits them to the points below.
        g_ElevColorParams = stElevColorParams{};
        ResetDocumentArrays(100, 100, 10);
        const double points[4][3] = {{0, 0, 10}, {100, 0, 20}, {0, 100, 30}, {100, 100, 15}};
        for (int i = 0; i < 4; ++i) {
            stRndPoint& p = g_RndPoints[i + 1];
            p = {};
            p.X = points[i][0];
            p.Y = points[i][1];
            p.Z = points[i][2];
        }
        g_RndCount = 4;
        g_RndValid = -1;
        g_TriValid = 0;
        g_ShowElevColor = 0;
        g_StripeColorsLoaded = 0;
        g_View3D = 1;
    }
    void TearDown() override
    {
        // OK and Cancel have already cleared the pointer in some tests. The legends that OK opens
        // are separate windows and have to be closed on their own.
        if (g_ContourMapDlg) g_ContourMapDlg->DestroyWindow();
        CloseElevColorLegends();
        ui.Pump();
        EXPECT_EQ(g_ContourMapDlg, nullptr);
    }

    DialogDriver Open()
    {
        new CContourMap(nullptr);
        ui.Pump();
        EXPECT_NE(g_ContourMapDlg, nullptr);
        return DialogDriver(ui, g_ContourMapDlg ? g_ContourMapDlg->m_hWnd : nullptr);
    }
    // Types text into an edit and leaves it, as a user tabbing on.
    void Type(DialogDriver& d, int id, const std::string& text, int next)
    {
        // The text is applied only when the focus leaves the edit, so next has to name a different
        // control.
        d.SetText(id, text);
        UserInputFocus(d.Item(next));
        ui.Pump();
    }
    void Press(HWND dialog, int id)
    {
        // Sends the button's notification straight to the dialog, which also works for a hidden
        // control, as preset 1714 is in the gradient scheme.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        ui.Pump();
    }

    HeadlessUi ui;
    TestTempDir dir;
};

} // namespace

TEST_F(ContourMapDlgTest, AFreshDocumentFitsTheRangeAndTurnsShadingOn)
{
    g_ElevColorParams.Shading = 0;
    DialogDriver d = Open();
    const stElevColorParams& p = g_ElevColorParams;
    EXPECT_DOUBLE_EQ(p.LowElev, 10);
    EXPECT_DOUBLE_EQ(p.HighElev, 30);
    // The centre is the middle of the range, (10 + 30) / 2, and not the mean of the four heights,
    // which would be 18.75.
    EXPECT_DOUBLE_EQ(p.CentreElev, 20);
    EXPECT_EQ(p.Shading, 1);
    EXPECT_EQ(d.Check(IDC_SHADING), 1);
    EXPECT_EQ(g_View3D, 1) << "the fit keeps the 3D view";
    EXPECT_EQ(d.Text(IDC_CENTRE), " 20.000");
    EXPECT_EQ(d.Text(IDC_STEP), "");
    EXPECT_EQ(d.Text(1904), U8(u8"最高 30.000"));
    // Twenty bands over a range of 20 m are 1 m each, so the first boundary lies at 10 + 1 = 11.
    EXPECT_EQ(d.Text(1880), "11.000") << "boundary 1 of the stripes";
    EXPECT_EQ(g_StripeColorsLoaded, 1);
    EXPECT_EQ(g_ElevColorParamsSaved.CentreElev, 20) << "Cancel's copy is taken after the fit";

    // The user's range survives a reopening while the data stay.
    Type(d, IDC_HIGH, "50", IDC_LOW);
    EXPECT_DOUBLE_EQ(p.HighElev, 50);
    d.Click(IDOK);
    DialogDriver again = Open();
    EXPECT_DOUBLE_EQ(g_ElevColorParams.HighElev, 50);
    // Data that moved bring the range along.
    g_RndPoints[1].Z = 5;
    again.Click(IDOK);
    Open();
    // The new fit replaces the typed 50 as well: the heights now run from 5 to 30, with the centre
    // at (5 + 30) / 2 = 17.5.
    EXPECT_DOUBLE_EQ(g_ElevColorParams.LowElev, 5);
    EXPECT_DOUBLE_EQ(g_ElevColorParams.HighElev, 30);
    EXPECT_DOUBLE_EQ(g_ElevColorParams.CentreElev, 17.5);
}

TEST_F(ContourMapDlgTest, APresetInTheGradientSchemeChangesOnlyTheStripesAndShowsTheColouring)
{
    g_ElevColorParams.ColorScheme = ELEV_SCHEME_GRADIENT;
    DialogDriver d = Open();
    EXPECT_FALSE(d.IsVisible(1714)) << "the presets belong to the stripe scheme";
    const uint32_t gradient = g_ElevColorParams.GradientColors[0];
    Press(d.Handle(), 1714);   // 赤階調
    const stElevColorParams& p = g_ElevColorParams;
    EXPECT_EQ(p.StripeColors[0], 0xFF0000);
    EXPECT_EQ(p.StripeColors[19], 0xFF99CC);
    // The entry for heights below the range takes the same colour as the first band.
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_BELOW], 0xFF0000);
    EXPECT_EQ(p.ColorScheme, ELEV_SCHEME_GRADIENT);
    EXPECT_EQ(p.GradientColors[0], gradient);
    // A preset also switches the colouring on, which SetUp had left off, and the colour table has
    // to exist from then on.
    EXPECT_EQ(g_ShowElevColor, 1);
    EXPECT_EQ(d.Check(IDC_SHOW), 1);
    EXPECT_NE(g_ElevColorBuf, nullptr);
}

TEST_F(ContourMapDlgTest, StripeColoursFromThreeColours)
{
    DialogDriver d = Open();
    // Starting colours of the ramp. The grey in the middle would bring green and blue into the
    // bands if it still counted, so the pure reds below show that it is ignored.
    g_StripeColorLow = RGB(0, 0, 0);
    g_StripeColorMid = RGB(100, 100, 100);
    g_StripeColorHigh = RGB(255, 255, 255);
    ui.OnModal(2031, [&](DialogDriver& g) {
        // Queued before the mouse button is released over the colour field, because that release
        // opens the modal colour choice.
        ui.NextColor(RGB(200, 0, 0));
        UserInputMouse(g.Item(1266), WM_LBUTTONUP, 0, 2, 2);   // 高
        ui.Pump();
        g.Click(1076);                                          // ←無視
        g.Click(1765);                                          // 登録
    });
    d.Click(1199);
    const stElevColorParams& p = g_ElevColorParams;
    // RGB packs red into the lowest byte, while StripeColors keeps it in the highest of three: 200
    // is 0xC8, so this colour turns up as 0xC80000 in band 19.
    EXPECT_EQ(g_StripeColorHigh, RGB(200, 0, 0));
    EXPECT_EQ(p.StripeColors[0], 0x000000);
    EXPECT_EQ(p.StripeColors[1], 0x0A0000) << "200 / 20 per band in red, the middle ignored";
    EXPECT_EQ(p.StripeColors[19], 0xC80000);
    EXPECT_EQ(g_ShowElevColor, 1);

    ui.OnModal(2031, [](DialogDriver& g) { g.Click(1072); });   // 中止
    d.Click(1199);
    EXPECT_EQ(p.StripeColors[1], 0x0A0000) << "a cancelled ramp changes nothing";
}

// With the inclined reference the edits show offsets from the centre, while g_ElevColorParams goes
// on holding heights: 30 - 20 is shown as 10, 10 - 20 as -10, and the first boundary as -10 + 1 =
// -9. A typed 4 is therefore stored as 20 + 4 = 24.
TEST_F(ContourMapDlgTest, InclinedReferenceShowsOffsetsAndLeavesTheCentreEmpty)
{
    DialogDriver d = Open();
    EXPECT_FALSE(ColorMapDialog()->m_Page51->GetDlgItem(1314)->IsWindowEnabled());
    d.Click(1640);
    EXPECT_EQ(g_ElevColorParams.InclinedReference, 1u);
    EXPECT_EQ(d.Text(IDC_CENTRE), "");
    EXPECT_FALSE(d.IsEnabled(IDC_CENTRE));
    EXPECT_EQ(d.Text(IDC_HIGH), " 10.000");
    EXPECT_EQ(d.Text(IDC_LOW), " -10.000");
    EXPECT_EQ(d.Text(1880), "-9.000");
    EXPECT_TRUE(ColorMapDialog()->m_Page51->GetDlgItem(1314)->IsWindowEnabled());

    Type(d, IDC_HIGH, "4", IDC_LOW);
    EXPECT_DOUBLE_EQ(g_ElevColorParams.HighElev, 24) << "the offset from the centre";
    d.Click(1637);   // bird's-eye: no ranges
    EXPECT_FALSE(d.IsEnabled(1640));
    EXPECT_FALSE(d.IsEnabled(IDC_HIGH));
    EXPECT_TRUE(d.IsEnabled(1179));
}

// Cancel does not undo everything: the scheme and the display flag return to their state at the
// opening, but the water level and the water mode stay as set.
TEST_F(ContourMapDlgTest, CancelKeepsTheWaterLevelAndRestoresTheScheme)
{
    DialogDriver d = Open();
    d.Click(1637);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, ELEV_SCHEME_CLASSES);
    EXPECT_TRUE(ColorMapDialog()->m_Page52->IsWindowVisible());
    Type(d, IDC_WATER_LEVEL, "55", IDC_CENTRE);
    d.Click(1159);   // 水面 表示
    EXPECT_EQ(g_ElevColorParams.WaterMode, 1);
    // Set by hand, so that its return to 0 through Cancel can be seen.
    g_ShowElevColor = 1;
    d.Click(IDCANCEL);
    EXPECT_EQ(g_ContourMapDlg, nullptr);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, ELEV_SCHEME_STRIPES);
    EXPECT_DOUBLE_EQ(g_ElevColorParams.WaterLevel, 55);
    EXPECT_EQ(g_ElevColorParams.WaterMode, 1);
    EXPECT_EQ(g_ShowElevColor, 0);
}

TEST_F(ContourMapDlgTest, OkOpensTheLegendOfTheScheme)
{
    DialogDriver d = Open();
    d.Click(IDOK);
    EXPECT_EQ(g_ContourMapDlg, nullptr);
    EXPECT_EQ(g_ShowElevColor, 1);
    EXPECT_NE(g_StripeDisp, nullptr);
    EXPECT_EQ(g_SlopeDisp, nullptr);
    // Closing the window does not close the legend, so it is closed here and the second half
    // starts with none open.
    CloseElevColorLegends();
    ui.Pump();

    DialogDriver slope = Open();
    EXPECT_EQ(g_StripeDisp, nullptr);
    slope.Click(1638);
    // Choosing the slope scheme takes the shading off.
    EXPECT_EQ(g_ElevColorParams.Shading, 0);
    slope.Click(IDOK);
    EXPECT_EQ(g_StripeDisp, nullptr);
    EXPECT_NE(g_SlopeDisp, nullptr);
}

TEST_F(ContourMapDlgTest, LoadingSettingsChangesOnlyColours)
{
    const std::string path = dir.File("look.CDF");
    // The colour in the c line is hexadecimal, 123456 becoming 0x123456. The v lines must have no
    // effect here: the view centre and the 3D state are compared with their values from before the
    // load.
    ASSERT_TRUE(WriteFileBytes(path, "d001, 3\r\nd021, 1\r\nc401,123456\r\nv001, 777.0\r\nv006, 0\r\np001,ABCDEF\r\n"));
    DialogDriver d = Open();
    const double centreX = g_ViewCenterX;
    const int32_t view3D = g_View3D;
    ui.NextFileDialog({path});
    d.Click(1190);
    const stElevColorParams& p = g_ElevColorParams;
    EXPECT_EQ(p.ColorScheme, ELEV_SCHEME_SLOPE);
    EXPECT_EQ(d.Check(1638), 1);
    EXPECT_TRUE(ColorMapDialog()->m_Page53->IsWindowVisible());
    EXPECT_EQ(d.Check(1640), 1);
    EXPECT_EQ(p.SlopeColors[0], 0x123456);
    EXPECT_DOUBLE_EQ(g_ViewCenterX, centreX);
    EXPECT_EQ(g_View3D, view3D);
    EXPECT_EQ(ui.FileDialogs().back().title, Utf8ToCp932(U8(u8"段彩設定ファイルの選択")));
}

TEST_F(ContourMapDlgTest, SavingSettingsProposesTheDataNameAndReportsAFailure)
{
    std::snprintf(g_DataName, sizeof(g_DataName), "%s", "site");
    std::snprintf(g_DataFolder, sizeof(g_DataFolder), "%s", dir.Path().c_str());
    DialogDriver d = Open();
    const std::string path = dir.File("site.CDF");
    ui.NextFileDialog({path});
    d.Click(1191);
    const FileDialogRequest& r = ui.FileDialogs().back();
    EXPECT_FALSE(r.open);
    // The proposal is the data name with the extension CDF, in the data folder. The file itself
    // goes to the path that the scripted dialog returns.
    EXPECT_EQ(r.fileName, "site.CDF");
    EXPECT_EQ(r.initialDir, dir.Path());
    EXPECT_EQ(r.defaultExt, "CDF");
    uint32_t mask = 0;
    // Reading the file back shows that it was written and that the reader accepts it.
    EXPECT_EQ(ReadCdfFile(path.c_str(), CDF_READ_COLORS_ONLY, &mask), 1);

    ui.ClearMessageBoxes();
    // The folder named here does not exist, so the file cannot be created and exactly one message
    // is expected.
    ui.NextFileDialog({dir.File("missing/site.CDF")});
    d.Click(1191);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"書き込めませんでした")), std::string::npos);
}

TEST_F(ContourMapDlgTest, PageEditsWrapAndClamp)
{
    g_ElevColorParams.ColorScheme = ELEV_SCHEME_SLOPE;
    DialogDriver d = Open();
    // The edits of a page belong to the page's own window, so it needs a driver of its own beside
    // the one for the main window.
    DialogDriver slope(ui, ColorMapDialog()->m_Page53->m_hWnd);
    Type(slope, 1429, "0", 1097);
    // The angle is held between 0.001 and 200: the typed 0 is raised to the lower end, and 500 is
    // cut to the upper.
    EXPECT_DOUBLE_EQ(g_ElevColorParams.MaxSlopeAngle, 0.001);
    Type(slope, 1429, "500", 1097);
    EXPECT_DOUBLE_EQ(g_ElevColorParams.MaxSlopeAngle, 200);
    EXPECT_EQ(slope.Text(1429), " 200.0");

    d.Click(1636);   // gradient
    d.Click(1640);   // inclined
    DialogDriver plane(ui, ColorMapDialog()->m_Page51->m_hWnd);
    Type(plane, 1324, "-30", 1325);
    // A direction wraps round the circle and is not cut off: -30 + 360 = 330.
    EXPECT_DOUBLE_EQ(g_ElevColorParams.PlaneDirection, 330);
    EXPECT_EQ(plane.Text(1324), "330.000");
    Type(plane, 1325, "90", 1314);
    // Edits 1325 and 1326 show one slope, in degrees and in per cent. The tangent of 90 degrees
    // has no finite value, so the slope is held at 89.9, where 100 times the tangent is 57295.72.
    // A typed 100 per cent turns the stored slope into 45 degrees.
    EXPECT_EQ(plane.Text(1326), "57295.721") << "the per cent of 89.9 degrees";
    Type(plane, 1326, "100", 1314);
    EXPECT_NEAR(g_ElevColorParams.PlaneSlope, 45, 1e-9);
}

// The values have more decimals than the edits show, and the comparisons are exact, so a field
// that stored its rounded text on being left would fail: a MaxSlopeAngle of 45.678 shown with one
// decimal would come back as 45.7.
TEST_F(ContourMapDlgTest, FieldsLeftAsShownKeepTheirValuesAndTypedDecimalsStay)
{
    struct Case {
        const char* name;
        int typedField;   // 0: only passed through
        const char* typed;
        double step;      // expected afterwards
    };
    const Case cases[] = {
        {"every field passed through", 0, "", 0.0},
        {"a step typed with six decimals", IDC_STEP, "2.123456", 2.123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ElevColorParams = stElevColorParams{};
        g_RndPoints[1].Z = 10.12345;
        g_RndPoints[3].Z = 30.98765;
        stElevColorParams& p = g_ElevColorParams;
        p.MaxSlopeAngle = 45.678;
        p.SteepSlopeAngle = 30.1234;
        DialogDriver d = Open();
        ASSERT_EQ(p.HighElev, 30.98765);
        p.WaterLevel = 12.34567;
        // The water level was set behind the window's back, so the controls are refreshed;
        // otherwise the loop below would type the old text back into its edit.
        ColorMapDialog()->UpdateColorMapControls();
        const double centre = p.CentreElev;
        if (c.typedField) Type(d, c.typedField, c.typed, IDC_CENTRE);
        // Read after the step is typed, whereas the centre is read before it: the step may move
        // the ends of the range, but not the centre.
        const double low = p.LowElev, high = p.HighElev;
        for (int id : {IDC_CENTRE, IDC_HIGH, IDC_LOW, IDC_WATER_LEVEL, IDC_STEP}) Type(d, id, d.Text(id), IDC_SHOW);
        EXPECT_EQ(p.CentreElev, centre);
        EXPECT_EQ(p.HighElev, high);
        EXPECT_EQ(p.LowElev, low);
        EXPECT_EQ(p.ElevStep, c.step);
        EXPECT_EQ(p.WaterLevel, 12.34567);

        d.Click(1636);   // gradient: the plane page shows
        d.Click(1640);   // inclined: its edits open
        p.PlaneX = 1234.56789;
        p.PlaneH = 5.4321;
        p.PlaneSlope = 12.34567;
        p.PlaneDirection = 45.67891;
        ColorMapDialog()->m_Page51->ShowPlaneValues();
        DialogDriver plane(ui, ColorMapDialog()->m_Page51->m_hWnd);
        // The slope is passed through twice, in degrees and in per cent, and neither rounded text
        // may replace the stored 12.34567.
        for (int id : {1314, 1320, 1321, 1324, 1325, 1326}) Type(plane, id, plane.Text(id), 1076);
        EXPECT_EQ(p.PlaneX, 1234.56789);
        EXPECT_EQ(p.PlaneH, 5.4321);
        EXPECT_EQ(p.PlaneSlope, 12.34567);
        EXPECT_EQ(p.PlaneDirection, 45.67891);

        d.Click(1638);   // slope colouring
        DialogDriver slope(ui, ColorMapDialog()->m_Page53->m_hWnd);
        for (int id : {1429, 1451, 1450}) Type(slope, id, slope.Text(id), 1097);
        EXPECT_EQ(p.MaxSlopeAngle, 45.678);
        EXPECT_EQ(p.SteepSlopeAngle, 30.1234);
        // Closed so that the next pass opens a new window and fits the range to the points again.
        g_ContourMapDlg->DestroyWindow();
        ui.Pump();
    }

    // The point colouring's range, the same way.
    stElevColorParams& p = g_ElevColorParams;
    p.CentreElev = 20.55555;
    p.HighElev = 30.98765;
    p.LowElev = 10.12345;
    p.ElevStep = 0.0;
    // The point colouring has a window of its own, which works on the same g_ElevColorParams and
    // uses the same ids for centre, highest and lowest. The values are set before it is created,
    // so that its edits show them.
    auto* points = new CContourRnd;
    ASSERT_TRUE(points->Create(CContourRnd::IDD, nullptr));
    ui.Pump();
    DialogDriver range(ui, points->m_hWnd);
    for (int id : {IDC_CENTRE, IDC_HIGH, IDC_LOW}) Type(range, id, range.Text(id), IDC_CENTRE == id ? IDC_LOW : IDC_CENTRE);
    EXPECT_EQ(p.CentreElev, 20.55555);
    EXPECT_EQ(p.HighElev, 30.98765);
    EXPECT_EQ(p.LowElev, 10.12345);
    points->DestroyWindow();
    ui.Pump();
}
