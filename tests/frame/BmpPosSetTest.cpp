// The placement window of the main image in the running program: points are
// taken in order; one point shifts the image and keeps its shape; four points
// in a degenerate layout fall back to three with a message; Escape and Enter in
// the coordinate edits; リセット places provisionally and writes nothing;
// キャンセル restores the record exactly.

#include "app/EditState.h"
#include "background/BackImage.h"
#include "background/BmpPosSet.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "platform/fs/Fs.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/frame/ProgramFixture.h"
#include "platform/user/TabCtrl.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tests/support/Utf8.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int IDC_POINT1 = 1174, IDC_EASTING = 1339, IDC_NORTHING = 1341, IDC_REGISTER = 1593;
constexpr int IDC_TAB = 1916, IDC_EASTING_SHOWN = 1976, IDC_MOUSE_START = 1161;

class BmpPosSetTest : public ProgramTest {
protected:
    void TearDown() override
    {
        if (g_BmpPosDlg) g_BmpPosDlg->DestroyWindow();
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
        g_MainImagePath[0] = '\0';
        g_EditOp = 0;
        ProgramTest::TearDown();
    }
    // A 100 x 50 image placed on easting 1000..1100, northing 2000..2050, and the window open.
    DialogDriver Open()
    {
        EXPECT_TRUE(Start());
        stBackImage& r = g_MainImage;
        r = stBackImage{};
        r.width = 100;
        r.height = 50;
        r.stride = ImageStride(100, 32);
        r.source = 1;
        r.overlayMode = 1;
        const double nw[2] = {1000, 2050}, ne[2] = {1100, 2050}, sw[2] = {1000, 2000}, se[2] = {1100, 2000};
        std::memcpy(r.cornerNW, nw, sizeof(nw));
        std::memcpy(r.cornerNE, ne, sizeof(ne));
        std::memcpy(r.cornerSW, sw, sizeof(sw));
        std::memcpy(r.cornerSE, se, sizeof(se));
        r.sideTop = r.sideBottom = 100;
        r.sideLeft = r.sideRight = 50;
        r.placeState = BACK_IMAGE_PLACED;
        PrepareImageMapping(&r);
        g_MainImageBits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(r.stride) * r.height);
        std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", data.File("plan.png").c_str());
        opened = g_MainImage;
        Command(ID_BACK_IMAGE_PLACE);
        EXPECT_NE(g_BmpPosDlg, nullptr);
        EXPECT_TRUE(g_MainView->m_Modes.HasMode(MODE_BMP_POS_SET));
        return DialogDriver(ui, g_BmpPosDlg->m_hWnd);
    }
    // Point k: picked on the picture at ground (e, n) as mode 39 passes a click on.
    void PickOnImage(DialogDriver& d, int k, double e, double n)
    {
        d.Click(IDC_POINT1 + k - 1);
        g_MainImage.editPoint[0] = e;
        g_MainImage.editPoint[1] = n;
        g_BmpPosDlg->SendMessage(WM_TIMER, BMP_POS_CLICK_TIMER);
    }
    void TypeGround(DialogDriver& d, double e, double n)
    {
        d.SetText(IDC_EASTING, std::to_string(e));
        d.SetText(IDC_NORTHING, std::to_string(n));
        d.Click(IDC_REGISTER);
    }
    // Point k: picked at ground (e, n) on the picture and registered at ground (groundE, groundN).
    void GivePoint(DialogDriver& d, int k, double e, double n, double groundE, double groundN)
    {
        PickOnImage(d, k, e, n);
        TypeGround(d, groundE, groundN);
    }
    // Points 1 to 4 picked on the image's NW, NE, SW and SE corner pixels, paired
    // with ground points (easting, northing) in that order.
    void PickCornersOnGround(DialogDriver& d, const double (&ground)[4][2])
    {
        const double image[4][2] = {{1000.5, 2049.5}, {1099.5, 2049.5}, {1000.5, 2000.5}, {1099.5, 2000.5}};
        for (int k = 0; k < 4; ++k) {
            PickOnImage(d, k + 1, image[k][0], image[k][1]);
            TypeGround(d, ground[k][0], ground[k][1]);
        }
    }
    // Clicks page k (0 数値入力, 1 マウス指定) of the tab control.
    static void ClickTab(DialogDriver& d, int k)
    {
        RECT tab{};
        SendMessage(d.Item(IDC_TAB), TCM_GETITEMRECT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&tab));
        d.MouseClick(IDC_TAB, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    }
    stBackImage opened{};
};

using Pt = std::array<double, 2>;
Pt CornerOf(const stBackImage& r, int i)
{
    const double* c[4] = {r.cornerNW, r.cornerNE, r.cornerSW, r.cornerSE};
    return {c[i][0], c[i][1]};
}

} // namespace

TEST_F(BmpPosSetTest, TheTabsSwitchBetweenTypedAndPickedCoordinates)
{
    DialogDriver d = Open();
    ASSERT_EQ(SendMessage(d.Item(IDC_TAB), TCM_GETITEMCOUNT, 0, 0), 2);
    PickOnImage(d, 1, 1010, 2020);
    struct Page { int tab; bool typed; };
    for (const Page& p : {Page{1, false}, Page{0, true}, Page{1, false}}) {
        SCOPED_TRACE(p.tab);
        ClickTab(d, p.tab);
        EXPECT_EQ(SendMessage(d.Item(IDC_TAB), TCM_GETCURSEL, 0, 0), p.tab);
        EXPECT_EQ(d.IsVisible(IDC_EASTING), p.typed);
        EXPECT_EQ(d.IsVisible(IDC_EASTING_SHOWN), !p.typed);
        EXPECT_EQ(d.IsVisible(IDC_REGISTER), p.typed);
        EXPECT_EQ(d.IsVisible(IDC_MOUSE_START), !p.typed);
    }
    // On the mouse page 設定開始 makes the next click on the plan the ground point.
    d.Click(IDC_MOUSE_START);
    EXPECT_EQ(g_EditOp, EDIT_OP_GROUND_POINT);
}

TEST_F(BmpPosSetTest, PointsAreTakenInOrderAndOnePointShiftsTheImage)
{
    DialogDriver d = Open();
    d.Click(IDC_POINT1 + 1);
    EXPECT_EQ(d.Check(IDC_POINT1 + 1), 0);
    EXPECT_EQ(g_EditOp, 0);
    EXPECT_FALSE(d.IsEnabled(IDOK));

    PickOnImage(d, 1, 1010, 2020);
    EXPECT_EQ(g_MainImage.ctlSet[0], 0);
    EXPECT_DOUBLE_EQ(g_MainImage.imageCtl[0][0], 10);
    EXPECT_DOUBLE_EQ(g_MainImage.imageCtl[0][1], 20);
    EXPECT_TRUE(d.IsVisible(IDC_REGISTER));
    TypeGround(d, 1510, 2520);
    EXPECT_EQ(g_MainImage.ctlSet[0], 1);
    EXPECT_EQ(g_EditOp, 0);
    ASSERT_TRUE(d.IsEnabled(IDOK));

    d.Click(IDOK);
    ui.Pump();
    EXPECT_EQ(g_BmpPosDlg, nullptr);
    EXPECT_FALSE(g_MainView->m_Modes.HasMode(MODE_BMP_POS_SET));
    EXPECT_DOUBLE_EQ(g_MainImage.cornerNW[0], 1500);
    EXPECT_DOUBLE_EQ(g_MainImage.cornerNW[1], 2550);
    EXPECT_DOUBLE_EQ(g_MainImage.cornerSE[0], 1600);
    EXPECT_DOUBLE_EQ(g_MainImage.cornerSE[1], 2500);
    double u, v;
    WorldToImageUV(g_MainImage, 1510, 2520, &u, &v);
    EXPECT_NEAR(u * 100, 10, 1e-9);
    EXPECT_NEAR(v * 50, 20, 1e-9);
    EXPECT_TRUE(PathFileExists(data.File("plan.MPI").c_str()));
}

// A placement the disk cannot take: the placement files of the one before stay
// whole, and the user is told which file was not written.
TEST_F(BmpPosSetTest, APlacementTheDiskCannotTakeKeepsTheFilesBeforeAndSaysSo)
{
    DialogDriver d = Open();
    PickOnImage(d, 1, 1010, 2020);
    TypeGround(d, 1510, 2520);
    d.Click(IDOK);
    ui.Pump();
    const std::string mpi = data.File("plan.MPI"), world = data.File("plan.PGW");
    const std::string placed = ReadFileBytes(mpi), worldBytes = ReadFileBytes(world);
    ASSERT_FALSE(placed.empty());
    ASSERT_FALSE(worldBytes.empty());

    Command(ID_BACK_IMAGE_PLACE);
    ASSERT_NE(g_BmpPosDlg, nullptr);
    DialogDriver again(ui, g_BmpPosDlg->m_hWnd);
    PickOnImage(again, 1, 1510, 2520);
    TypeGround(again, 1700, 2700);
    ui.ClearMessageBoxes();
    SimulateDiskFull(true);
    again.Click(IDOK);
    SimulateDiskFull(false);
    ui.Pump();
    EXPECT_DOUBLE_EQ(g_MainImage.cornerNW[0], 1690);   // the new placement is shown
    EXPECT_EQ(ReadFileBytes(mpi), placed);
    EXPECT_EQ(ReadFileBytes(world), worldBytes);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, mpi + U8(u8"\nに書き込めませんでした。"));
}

TEST_F(BmpPosSetTest, DegenerateFourPointsFallBackToThree)
{
    DialogDriver d = Open();
    // Image corners paired with ground points, the fourth on the line of two others.
    GivePoint(d, 1, 1000.5, 2049.5, 0, 100);
    GivePoint(d, 2, 1099.5, 2049.5, 200, 100);
    GivePoint(d, 3, 1000.5, 2000.5, 0, 0);
    GivePoint(d, 4, 1099.5, 2000.5, 100, 50);
    ASSERT_TRUE(d.IsEnabled(1085));
    ui.AnswerMessageBoxes({IDOK});
    d.Click(IDOK);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string& text = ui.MessageBoxes()[0].text;
    EXPECT_TRUE(text == U8(u8"座標を決定できません\n３点目までを使用します") ||
                text == U8(u8"画像角の座標を決定できません\n３点目までを使用します"))
        << text;
    // The parallelogram of the first three points: the SE corner completes it.
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
    EXPECT_NEAR(g_MainImage.cornerSE[0], 200, 2.0);
    EXPECT_NEAR(g_MainImage.cornerSE[1], 0, 2.0);
}

// Four points whose ground order turns the other way from their order on the
// picture (the ground is the picture seen from the back) have no least-squares
// similarity: refused with a message, the placement and the points as they were.
TEST_F(BmpPosSetTest, AMirroredLeastSquaresFitIsRefusedAndThePlacementKept)
{
    DialogDriver d = Open();
    PickCornersOnGround(d, {{200, 100}, {0, 100}, {200, 0}, {0, 0}});
    ASSERT_TRUE(d.IsEnabled(1085));
    d.SetCheck(1085, true);
    const stBackImage before = g_MainImage;
    ui.ClearMessageBoxes();
    d.Click(IDOK);
    ui.Pump();
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    if (!ui.MessageBoxes().empty())
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"裏返し")), std::string::npos) << ui.MessageBoxes()[0].text;
    const Pt corners[4] = {{1000, 2050}, {1100, 2050}, {1000, 2000}, {1100, 2000}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CornerOf(g_MainImage, i), corners[i]) << i;
        EXPECT_EQ(g_MainImage.ctlSet[i], 1) << i;
        EXPECT_EQ(g_MainImage.groundCtl[i][0], before.groundCtl[i][0]) << i;
    }
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
    EXPECT_FALSE(PathFileExists(data.File("plan.MPI").c_str()));
}

TEST_F(BmpPosSetTest, EnterRegistersAndEscapeDropsTheTypedValueAndCloses)
{
    DialogDriver d = Open();
    PickOnImage(d, 1, 1010, 2020);
    UserInputFocus(d.Item(IDC_EASTING));
    d.SetText(IDC_EASTING, "7");
    d.PressEnter();
    ui.Pump();
    EXPECT_FALSE(d.IsEnded());
    EXPECT_DOUBLE_EQ(g_MainImage.groundCtl[0][0], 7);
    EXPECT_EQ(g_MainImage.ctlSet[0], 1);

    UserInputFocus(d.Item(IDC_EASTING));
    d.SetText(IDC_EASTING, "5");
    d.PressEscape();
    ui.Pump();
    EXPECT_TRUE(d.IsEnded() || !IsWindowVisible(d.Handle()));
    EXPECT_NE(g_MainImage.groundCtl[0][0], 5);
}

// A point picked on the picture shows its ground coordinates to three decimals:
// registered without typing, or its fields passed through, it keeps them whole.
TEST_F(BmpPosSetTest, APickedPointRegisteredAsShownKeepsItsDecimals)
{
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter);
        DialogDriver d = Open();
        PickOnImage(d, 1, 1010.123456, 2020.654321);
        if (enter) {
            UserInputFocus(d.Item(IDC_EASTING));
            d.PressEnter();
            ui.Pump();
            UserInputFocus(d.Item(IDC_NORTHING));
            d.PressEnter();
            ui.Pump();
        } else {
            for (int id : {IDC_EASTING, IDC_NORTHING, IDC_EASTING}) UserInputFocus(d.Item(id));
            d.Click(IDC_REGISTER);
        }
        EXPECT_EQ(g_MainImage.ctlSet[0], 1);
        EXPECT_EQ(g_MainImage.groundCtl[0][0], 1010.123456);
        EXPECT_EQ(g_MainImage.groundCtl[0][1], 2020.654321);
        g_BmpPosDlg->DestroyWindow();
    }
}

TEST_F(BmpPosSetTest, ResetWritesNothingAndCancelRestoresExactly)
{
    {
        DialogDriver d = Open();
        PickOnImage(d, 1, 1010, 2020);
        TypeGround(d, 1, 2);
        PickOnImage(d, 2, 1050, 2040);
        TypeGround(d, 30, 40);
        d.Click(IDCANCEL);
        ui.Pump();
        EXPECT_EQ(g_BmpPosDlg, nullptr);
        EXPECT_EQ(std::memcmp(&g_MainImage, &opened, sizeof(opened)), 0);
    }
    g_ViewWidth = 400;
    g_ViewHeight = 300;
    Command(ID_BACK_IMAGE_PLACE);
    ASSERT_NE(g_BmpPosDlg, nullptr);
    DialogDriver d(ui, g_BmpPosDlg->m_hWnd);
    d.Click(1723);
    EXPECT_EQ(g_MainImage.placeState, -1);
    const double width = g_MainImage.cornerNE[0] - g_MainImage.cornerNW[0];
    const double height = g_MainImage.cornerNW[1] - g_MainImage.cornerSW[1];
    EXPECT_NEAR(width / height, 2.0, 1e-9);
    EXPECT_FALSE(d.IsEnabled(IDOK));
    // 登録 is not offered without a point; the window's OK path writes nothing either.
    g_BmpPosDlg->SendMessage(WM_COMMAND, IDOK);
    ui.Pump();
    EXPECT_FALSE(PathFileExists(data.File("plan.MPI").c_str()));
    EXPECT_EQ(g_MainImage.placeState, -1);
    EXPECT_NEAR(g_MainImage.cornerNE[0] - g_MainImage.cornerNW[0], width, 1e-9);
}

// Two points picked at one place on the picture fix no placement: OK says so,
// the placement stays as it was (no corners of NaN drawn or written) and the
// window stays open with the points for the user to mend.
TEST_F(BmpPosSetTest, PointsThatFixNoPlacementAreRefusedWithAMessage)
{
    DialogDriver d = Open();
    GivePoint(d, 1, 1010, 2020, 500000, 4000000);
    GivePoint(d, 2, 1010, 2020, 500100, 4000000);
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDOK});
    d.Click(IDOK);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(g_BmpPosDlg, nullptr);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(g_MainImage.cornerNW[k], opened.cornerNW[k]);
        EXPECT_EQ(g_MainImage.cornerSE[k], opened.cornerSE[k]);
    }
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
    EXPECT_EQ(g_MainImage.ctlSet[1], 1);
    EXPECT_FALSE(PathFileExists(data.File("plan.MPI").c_str()));
}

// While the window is open, each registered point shows a line from where the
// picture now puts its image point to the ground point given for it: with the
// image placed 1 m a pixel on easting 1000, northing 2000, image point (10, 20)
// lies at (1010, 2020), whatever ground points the other control points hold.
TEST_F(BmpPosSetTest, TheLineOfAPointStartsWhereThePictureNowPutsIt)
{
    DialogDriver d = Open();
    g_ViewCenterY = 1020;   // easting
    g_ViewCenterX = 2020;   // northing
    g_ViewScale = 4.0;
    GivePoint(d, 1, 1010, 2020, 1030, 2032);
    auto* window = dynamic_cast<CBmpPosSet*>(g_BmpPosDlg);
    ASSERT_NE(window, nullptr);
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const int w = g_ViewProj.screenWidth, h = g_ViewProj.screenHeight;
    ASSERT_GT(w, 0);
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC mem = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(mem, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bits, nullptr);
    HGDIOBJ old = SelectObject(mem, bm);
    std::memset(bits, 0, static_cast<size_t>(w) * h * 4);
    window->DrawImageControlPoints(CDC::FromHandle(mem));
    auto pixel = [&](double east, double north) {
        const double world[3] = {north, east, 0.0};
        POINT p{};
        ProjectPoint(&g_ViewProj, world, &p);
        return p;
    };
    const POINT from = pixel(1010, 2020), to = pixel(1030, 2032);
    ASSERT_TRUE(from.x > 2 && from.y > 2 && from.x < w - 2 && from.y < h - 2);
    const auto* px = static_cast<const uint32_t*>(bits);
    for (const double t : {0.0, 0.3, 0.5, 0.7}) {
        SCOPED_TRACE(t);
        const int x = static_cast<int>(std::lround(from.x + t * (to.x - from.x)));
        const int y = static_cast<int>(std::lround(from.y + t * (to.y - from.y)));
        bool seen = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) seen = seen || (px[(y + dy) * w + x + dx] & 0xFFFFFFu) == 0x98F5FFu;
        EXPECT_TRUE(seen);
    }
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
}
