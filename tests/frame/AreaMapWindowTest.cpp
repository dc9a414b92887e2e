// The visible-area command, its window (1984) and mode 51 in the running
// program on the demo site: the command needs a TIN and toggles both; a click
// takes the nearest point within 60 pixels or the TIN height under it, and is
// refused with Ctrl, with Alt at the press and with Shift in 3D; typed values
// are normalised; Escape keeps the old value; records A, B and C; a map is made
// and discarded through the buttons; moved data unset the viewpoints; slot
// changes in the background image list re-enable its buttons.

#include "tests/frame/ProgramFixture.h"

#include "background/AreaMap.h"
#include "background/AreaMapDlg.h"
#include "background/BackImage.h"
#include "background/BmpListDlg.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "render/DataExtents.h"
#include "render/ViewProjection.h"
#include "tests/support/PlanView.h"
#include "tests/support/Utf8.h"
#include "tin/TinHeight.h"
#include "app/TerravaView.h"
#include "app/UndoHistory.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int IDC_NORTH = 1314, IDC_EAST = 1320, IDC_EYE_Z = 1321, IDC_PICK = 1076, IDC_EYE_HEIGHT = 1323;
constexpr int IDC_AZIMUTH = 1326, IDC_WIDTH = 1327, IDC_JUDGE = 1322, IDC_STATUS = 1574;
constexpr int IDC_MAKE = 1052, IDC_DISCARD = 1058, IDC_ADD_VISIBLE = 1053, IDC_SIZE = 1200;

class AreaMapWindowTest : public ProgramTest {
protected:
    CEventModeParent* Modes() { return MainModeHolder(); }
    DialogDriver Window() { return DialogDriver(ui, g_AreaMapDlg ? g_AreaMapDlg->GetSafeHwnd() : nullptr); }
    stAreaObserver& Current() { return g_AreaObservers[AREA_OBSERVER_CURRENT]; }

    void StartTool()
    {
        for (stAreaObserver& o : g_AreaObservers) o = stAreaObserver{};
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        Command(ID_TIN_CALC);
        ASSERT_NE(g_TriValid, 0);
        Command(ID_TIN_VISIBLE_AREA);
        ASSERT_TRUE(Modes()->HasMode(MODE_VISIBLE_AREA_CALC));
        ASSERT_NE(g_AreaMapDlg, nullptr);
    }
    // A plan view 200 pixels a metre centred on point 1.
    CPoint ZoomOnPointOne()
    {
        LoadPlanView(g_ViewWidth, g_ViewHeight, 200.0, g_RndPoints[1].X, g_RndPoints[1].Y);
        return {g_ViewWidth / 2, g_ViewHeight / 2};
    }
    void Click(CPoint p, UINT keys = 0)
    {
        Modes()->OnLButtonDown(MK_LBUTTON | keys, p);
        Modes()->OnLButtonUp(keys, p);
    }
    double Field(int id) { return std::atof(Window().Text(id).c_str()); }
    // The main image's bits: the map as the view shows it.
    static std::vector<uint8_t> MapBits()
    {
        std::vector<uint8_t> bits;
        if (!g_MainImageBits) return bits;
        const auto* p = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
        if (p) bits.assign(p, p + static_cast<size_t>(g_MainImage.stride) * g_MainImage.height);
        GlobalUnlock(g_MainImageBits);
        return bits;
    }
};

} // namespace

TEST_F(AreaMapWindowTest, CommandNeedsATinAndTogglesTheWindowWithTheMode)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_TIN_VISIBLE_AREA).enabled);
    Command(ID_TIN_CALC);
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_TIN_VISIBLE_AREA).enabled);
    Command(ID_TIN_VISIBLE_AREA);
    ASSERT_EQ(Modes()->FrontModeId(), MODE_VISIBLE_AREA_CALC);
    ASSERT_NE(g_AreaMapDlg, nullptr);
    EXPECT_EQ(Window().Caption(), U8(u8"可視領域計算"));
    EXPECT_EQ(Window().Text(IDC_SIZE), "2048");
    EXPECT_EQ(Current().state, AREA_OBSERVER_DEFAULT);
    EXPECT_TRUE(Window().IsEnabled(IDC_MAKE));
    EXPECT_FALSE(Window().IsEnabled(IDC_ADD_VISIBLE));
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_TIN_VISIBLE_AREA).checked, 1);
    Modes()->OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_TRUE(Modes()->HasMode(MODE_VISIBLE_AREA_CALC));

    Command(ID_TIN_VISIBLE_AREA);
    EXPECT_FALSE(Modes()->HasMode(MODE_VISIBLE_AREA_CALC));
    EXPECT_EQ(g_AreaMapDlg, nullptr);
    // Closing the window ends the mode too.
    Command(ID_TIN_VISIBLE_AREA);
    ASSERT_NE(g_AreaMapDlg, nullptr);
    Window().Close();
    EXPECT_EQ(g_AreaMapDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_VISIBLE_AREA_CALC));
}

TEST_F(AreaMapWindowTest, ClickTakesTheNearPointOrTheTinHeightAndRefusesModifiers)
{
    StartTool();
    const CPoint centre = ZoomOnPointOne();
    DialogDriver w = Window();

    // Without "開始" nothing is picked.
    const double north0 = Current().north, east0 = Current().east;
    Click(centre + CPoint(45, 0));
    EXPECT_EQ(Current().north, north0);

    struct Refused { const char* name; UINT keys; bool alt; bool view3D; };
    for (const Refused& r : {Refused{"Ctrl", MK_CONTROL, false, false}, Refused{"Alt", 0, true, false},
                             Refused{"Shift in 3D", MK_SHIFT, false, true}}) {
        SCOPED_TRACE(r.name);
        w.SetCheck(IDC_PICK, true);
        g_View3D = r.view3D ? 1 : 0;
        ui.SetKeyDown(VK_MENU, r.alt);
        Click(centre + CPoint(45, 0), r.keys);
        ui.SetKeyDown(VK_MENU, false);
        EXPECT_EQ(Current().north, north0);
        EXPECT_EQ(Current().east, east0);
        EXPECT_EQ(w.Check(IDC_PICK), BST_CHECKED);
    }
    ZoomOnPointOne();

    // Within 60 pixels: the point itself.
    Click(centre + CPoint(45, 30));
    EXPECT_EQ(Current().north, g_RndPoints[1].X);
    EXPECT_EQ(Current().east, g_RndPoints[1].Y);
    EXPECT_EQ(Current().groundZ, g_RndPoints[1].Z);
    EXPECT_NEAR(Current().eyeZ, g_RndPoints[1].Z + g_AreaEyeHeight, 1e-9);
    EXPECT_EQ(w.Check(IDC_PICK), BST_UNCHECKED);
    char status[32];
    std::snprintf(status, sizeof status, "H= %5.3fm", g_RndPoints[1].Z);
    EXPECT_EQ(w.Text(IDC_STATUS), status);
    EXPECT_NEAR(Field(IDC_NORTH), g_RndPoints[1].X, 0.001);

    // 61 pixels away: the clicked ground with the TIN's height there.
    w.SetCheck(IDC_PICK, true);
    Click(centre + CPoint(0, 61));
    const double north = g_RndPoints[1].X - 61 / 200.0, east = g_RndPoints[1].Y;
    EXPECT_NEAR(Current().north, north, 1e-9);
    EXPECT_NEAR(Current().east, east, 1e-9);
    double z = 0;
    if (TinFindTriangleZ(north, east, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr))
        EXPECT_NEAR(Current().groundZ, z, 1e-9);
}

TEST_F(AreaMapWindowTest, FieldsLeftAsShownKeepTheViewpointAndTypedDecimalsStay)
{
    StartTool();
    // 300 pixels a metre: the ground clicked 61 pixels from point 1 lies at a
    // third of a millimetre, which the fields show rounded.
    LoadPlanView(g_ViewWidth, g_ViewHeight, 300.0, g_RndPoints[1].X, g_RndPoints[1].Y);
    DialogDriver w = Window();
    w.SetCheck(IDC_PICK, true);
    Click(CPoint(g_ViewWidth / 2, g_ViewHeight / 2 + 61));
    ASSERT_NEAR(Current().north, g_RndPoints[1].X - 61 / 300.0, 1e-9);
    g_AreaJudgeHeight = 1.23456;
    const stAreaObserver before = Current();
    for (int id : {IDC_NORTH, IDC_EAST, IDC_EYE_Z, IDC_JUDGE}) w.SetText(id, w.Text(id));
    w.SetText(IDC_AZIMUTH, w.Text(IDC_AZIMUTH));   // the last field left
    EXPECT_EQ(Current().north, before.north);
    EXPECT_EQ(Current().east, before.east);
    EXPECT_EQ(Current().eyeZ, before.eyeZ);
    EXPECT_EQ(g_AreaJudgeHeight, 1.23456);
    // An eye height typed with more decimals than the field shows is kept as typed.
    w.SetText(IDC_EYE_HEIGHT, "1.23456");
    w.SetText(IDC_JUDGE, w.Text(IDC_JUDGE));
    EXPECT_EQ(w.Text(IDC_EYE_HEIGHT), " 1.235");
    w.SetText(IDC_EYE_HEIGHT, w.Text(IDC_EYE_HEIGHT));
    w.SetText(IDC_JUDGE, w.Text(IDC_JUDGE));
    EXPECT_EQ(g_AreaEyeHeight, 1.23456);
}

TEST_F(AreaMapWindowTest, TypedValuesAreNormalisedAndEscapeDropsTheTypedOneAndCloses)
{
    StartTool();
    DialogDriver w = Window();
    struct Typed { int id; const char* text; const char* shown; };
    for (const Typed& t : {Typed{IDC_AZIMUTH, "-30", "330.0"}, Typed{IDC_AZIMUTH, "400", " 40.0"},
                           Typed{IDC_WIDTH, "400", "360.0"}, Typed{IDC_WIDTH, "-500", "-360.0"},
                           Typed{IDC_JUDGE, "1.5", "1.500"}}) {
        SCOPED_TRACE(t.text);
        w.SetText(t.id, t.text);
        w.SetText(IDC_EYE_HEIGHT, w.Text(IDC_EYE_HEIGHT));   // leaving the edit takes its value
        EXPECT_EQ(w.Text(t.id), std::string(" ") + t.shown);
    }
    EXPECT_EQ(g_AreaSectorAzimuth, 40.0);
    EXPECT_EQ(g_AreaJudgeHeight, 1.5);

    // Enter in the eye height moves the eye elevation with it.
    w.SetText(IDC_EYE_HEIGHT, "5");
    w.PressEnter();
    EXPECT_NEAR(Current().eyeZ, Current().groundZ + 5.0, 1e-9);
    EXPECT_NEAR(Field(IDC_EYE_Z), Current().groundZ + 5.0, 0.001);

    // Escape leaves the edit without its typed value, and the window closes.
    const double before = Current().north;
    w.SetText(IDC_NORTH, "12345");
    w.PressEscape();
    EXPECT_EQ(Current().north, before);
    EXPECT_EQ(g_AreaMapDlg, nullptr);
}

TEST_F(AreaMapWindowTest, RecordsKeepTheirViewpoints)
{
    StartTool();
    DialogDriver w = Window();
    // Every record starts as the default viewpoint; B takes the current one.
    w.SetText(IDC_NORTH, "10");
    w.SetText(IDC_EAST, "20");
    w.SetText(IDC_EYE_Z, w.Text(IDC_EYE_Z));
    ASSERT_EQ(g_AreaObservers[0].north, 10.0);
    w.Click(1636);
    EXPECT_EQ(g_AreaObserverIndex, 1);
    EXPECT_EQ(g_AreaObservers[1].north, 10.0);
    w.SetText(IDC_NORTH, "30");
    w.SetText(IDC_EAST, w.Text(IDC_EAST));
    EXPECT_EQ(g_AreaObservers[1].north, 30.0);
    // A (set) becomes current again.
    w.Click(1633);
    EXPECT_EQ(Current().north, 10.0);
    EXPECT_NEAR(Field(IDC_NORTH), 10.0, 1e-9);
}

TEST_F(AreaMapWindowTest, ButtonsMakeAndDiscardAMapAndMovedDataUnsetTheViewpoints)
{
    StartTool();
    DialogDriver w = Window();
    w.Select(IDC_SIZE, 0);   // 1024
    w.Click(IDC_MAKE);
    ASSERT_NE(g_MainImageBits, nullptr);
    EXPECT_STREQ(g_MainImagePath, "AREAMAP01.TIF");
    EXPECT_EQ(g_MainImage.width, 1024);
    EXPECT_EQ(w.Text(IDC_STATUS), "Complete");
    EXPECT_TRUE(w.IsEnabled(IDC_ADD_VISIBLE));
    EXPECT_TRUE(w.IsEnabled(IDC_DISCARD));
    // Another size no longer matches the map.
    w.Select(IDC_SIZE, 2);
    EXPECT_FALSE(w.IsEnabled(IDC_ADD_VISIBLE));
    w.Select(IDC_SIZE, 0);
    w.Click(IDC_DISCARD);
    EXPECT_EQ(g_MainImageBits, nullptr);
    EXPECT_FALSE(w.IsEnabled(IDC_DISCARD));

    for (int k = 0; k < AREA_OBSERVER_RECORDS; ++k) g_AreaObservers[k].state = AREA_OBSERVER_SET;
    g_DataCenterX += 1500.0;
    RedrawMainViewFull();
    ui.Pump();
    for (const stAreaObserver& o : g_AreaObservers) EXPECT_EQ(o.state, AREA_OBSERVER_UNSET);
    EXPECT_FALSE(w.IsEnabled(IDC_MAKE));
}

TEST_F(AreaMapWindowTest, ButtonsFollowSlotChangesMadeInTheImageList)
{
    StartTool();
    DialogDriver w = Window();
    w.Select(IDC_SIZE, 0);
    w.Click(IDC_MAKE);
    ASSERT_TRUE(w.IsEnabled(IDC_ADD_VISIBLE));
    // The list opened beside the window (its command would end mode 51 and close it).
    new CBmpListDlg(nullptr);
    ASSERT_NE(g_BackImageListDlg, nullptr);
    DialogDriver list(ui, g_BackImageListDlg->m_hWnd);
    constexpr int LIST = 1545, ADD_IMAGE = 1018, DELETE_SLOT = 1290, MAKE_MAIN = 1959;
    const std::string photo = data.File("photo.png");
    std::filesystem::copy_file(TestDataPath("background", "png24.png"), photo);
    ui.NextFileDialog({photo});
    ui.AnswerMessageBoxes({IDYES});
    list.Click(ADD_IMAGE);
    ui.Pump();
    ASSERT_NE(g_BackImageBits[1], nullptr);

    // Each step changes the main image: the map, the photo, or none.
    struct Step { const char* name; int row; int button; bool mapTools; bool discard; };
    for (const Step& s : {Step{"photo made main", 1, MAKE_MAIN, false, true},
                          Step{"map made main again", 1, MAKE_MAIN, true, true},
                          Step{"map deleted", 0, DELETE_SLOT, false, true},
                          Step{"photo deleted", 0, DELETE_SLOT, false, false}}) {
        SCOPED_TRACE(s.name);
        list.ClickListCell(LIST, s.row, 0);
        list.Click(s.button);
        EXPECT_EQ(w.IsEnabled(IDC_ADD_VISIBLE), s.mapTools);
        EXPECT_EQ(w.IsEnabled(IDC_DISCARD), s.discard);
    }
    EXPECT_EQ(g_MainImageBits, nullptr);
    list.Close();
}

TEST_F(AreaMapWindowTest, ShownScanDarkensTheViewPaintsTheCellsAndKeepsItsPace)
{
    StartTool();
    DialogDriver w = Window();
    w.Select(IDC_SIZE, 0);   // 1024
    w.Click(IDC_MAKE);       // the grid, without the show
    ASSERT_NE(g_AreaGrid, nullptr);
    const double* x = g_AreaGridExtent;
    const double size = std::max(x[AREA_EXT_EMAX] - x[AREA_EXT_EMIN], x[AREA_EXT_NMAX] - x[AREA_EXT_NMIN]);
    // The data in the middle half of the view, a margin of bare view around them.
    LoadPlanView(g_ViewWidth, g_ViewHeight, 0.5 * std::min(g_ViewWidth, g_ViewHeight) / size,
                 0.5 * (x[AREA_EXT_NMAX] + x[AREA_EXT_NMIN]), 0.5 * (x[AREA_EXT_EMAX] + x[AREA_EXT_EMIN]));
    const HWND view = g_MainView->GetSafeHwnd();
    const uint32_t bare = ui.SurfacePixel(view, 2, 2);
    const stAreaObserver& o = Current();
    POINT eye{};
    stViewProj screen = g_ViewProj;
    SetupViewProjection(&screen, VIEW_MODE_SCREEN);
    const double eyeWorld[3] = {o.north, o.east, o.groundZ};
    ASSERT_NE(ProjectPoint(&screen, eyeWorld, &eye), OUT_DEPTH);

    stAreaScanParams p;
    p.size = g_AreaGridSize;
    std::copy(x, x + 4, p.extent);
    p.east = o.east;
    p.north = o.north;
    p.eyeZ = o.eyeZ;
    std::vector<uint8_t> bits(static_cast<size_t>(ImageStride(p.size, 1)) * p.size, 0xFF);
    std::unique_ptr<CAreaScanView> painter = NewAreaScanPainter(p, g_AreaGrid, o.groundZ);
    ASSERT_NE(painter, nullptr);
    const DWORD t0 = GetTickCount();
    ASSERT_TRUE(ScanAreaRays(p, g_AreaGrid, bits.data(), ImageStride(p.size, 1), 0, {}, painter.get()));
    const DWORD spent = GetTickCount() - t0;
    painter.reset();
    // Paced over the show's length, one wait step either way.
    EXPECT_GE(spent, AREA_SHOW_MS - AREA_SHOW_STEP_MS);
    EXPECT_LE(spent, AREA_SHOW_MS + 2 * AREA_SHOW_STEP_MS);
    // Bare view: halved with its lowest bit cleared; next to the eye: a cell
    // decided, half its colour added and marked.
    EXPECT_EQ(ui.SurfacePixel(view, 2, 2), (bare >> 1) & 0x7F7F7Eu);
    const uint32_t near = ui.SurfacePixel(view, eye.x + 1, eye.y);
    EXPECT_EQ(near & 1u, 1u);
    int painted = 0;
    for (int yy = 0; yy < g_ViewHeight; yy += 3)
        for (int xx = 0; xx < g_ViewWidth; xx += 3) painted += (ui.SurfacePixel(view, xx, yy) & 1u) ? 1 : 0;
    EXPECT_GT(painted, g_ViewWidth * g_ViewHeight / 9 / 25);   // the data fill about a tenth of the view

    // Shown from the window, Escape stops the scan with "Break" long before its end.
    w.SetCheck(1078, true);
    ASSERT_EQ(g_AreaShowProcess, 1);
    ui.KeyDownAtPoll(VK_ESCAPE, 20);
    const DWORD t1 = GetTickCount();
    const HGLOBAL first = g_MainImageBits;
    w.Click(IDC_MAKE);
    EXPECT_EQ(w.Text(IDC_STATUS), "Break");
    EXPECT_LT(GetTickCount() - t1, AREA_SHOW_MS / 10);
    EXPECT_EQ(g_MainImageBits, first);   // no new map: a scan cut short makes none
    EXPECT_EQ(g_BackImageBits[1], nullptr);
}

// The map's height grid is sampled from the ground when a map is made: a change
// of the ground while the window stays open (here the main window's undo of an
// earlier edit) leaves it behind, so that adding a viewpoint to the map is no
// longer offered and the next map samples the ground as it is now, not the
// ground the grid was sampled from.
TEST_F(AreaMapWindowTest, AGroundChangedWhileTheWindowIsOpenIsSampledAgain)
{
    StartTool();
    DialogDriver w = Window();
    w.Select(IDC_SIZE, 0);   // 1024
    // An earlier edit raised the northern half of the site by 300 m, a wall
    // across the view; its undo step holds the ground before it.
    double north = 0.0;
    for (int32_t k = 1; k <= g_RndCount; ++k) north += g_RndPoints[k].X / g_RndCount;
    CUndoEntry* step = BeginUndoStep(g_MainView->m_Undo, {UNDO_KIND_POINTS}, "raise", "x");
    ASSERT_NE(step, nullptr);
    for (int32_t k = 1; k <= g_RndCount; ++k)
        if (g_RndPoints[k].X > north) g_RndPoints[k].Z += 300.0;
    ASSERT_TRUE(g_MainView->m_Undo.Push(step));
    w.Click(IDC_MAKE);
    const std::vector<uint8_t> onTheWall = MapBits();
    ASSERT_FALSE(onTheWall.empty());
    ASSERT_TRUE(w.IsEnabled(IDC_ADD_VISIBLE));

    Command(ID_VIEW_UNDO);
    ui.Pump();
    EXPECT_FALSE(w.IsEnabled(IDC_ADD_VISIBLE));
    w.Click(IDC_MAKE);
    const std::vector<uint8_t> afterUndo = MapBits();

    // The same map made in a window opened on the ground as it is.
    Command(ID_TIN_VISIBLE_AREA);
    ASSERT_EQ(g_AreaMapDlg, nullptr);
    Command(ID_TIN_VISIBLE_AREA);
    ASSERT_NE(g_AreaMapDlg, nullptr);
    DialogDriver again = Window();
    again.Select(IDC_SIZE, 0);
    again.Click(IDC_MAKE);
    const std::vector<uint8_t> fresh = MapBits();
    ASSERT_TRUE(fresh != onTheWall);   // the wall hides part of the site
    EXPECT_TRUE(afterUndo == fresh);
}
