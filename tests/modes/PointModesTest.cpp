// The point tools driven by clicks and keys over a small TIN whose heights are
// X + Y: input by mouse in its three ways, deletion of a free point with the
// TIN renumbered, the two-point information, the four-point intersection, the
// offset from a base point, the edit by dragging and the valid/invalid switch.
// The point dialogs are answered by the scripted user.

#include "tests/modes/EditModeFixture.h"

#include "app/EditPoint.h"
#include "app/ViewRequests.h"
#include "modes/ModeFactory.h"
#include "modes/PointModes.h"
#include "points/RandomOffset.h"
#include "points/RandomPara.h"
#include "points/RandomSet.h"
#include "platform/text/Cp932.h"
#include "tests/support/Utf8.h"
#include "tin/Tin.h"
#include "tin/TinCheck.h"
#include "ui/PointInputSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int DLG_EDIT = 2086, DLG_TWO_POINTS = 2083, DLG_OFFSET = 2085;
constexpr int IDC_REGISTER = 2135, IDC_DISTANCE = 1329, IDC_TWO_POINT_OK = 2178;

class PointModesTest : public EditModeTest {
protected:
    // The outline square (0, 0)-(10, 10) and a lattice 1..4 x 1..4; the
    // lattice point `free` is invalid and stays out of the TIN. Heights X + Y.
    void SetUp() override
    {
        EditModeTest::SetUp();
        LoadDocument(SquareOutline(10), LatticeSites(4));
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = g_RndPoints[k].X + g_RndPoints[k].Y;
        g_RndPoints[free].flag1 = 1;
        PrepareOutline();
        g_TriEditMode = TRI_EDIT_QUIET;
        CalcTin();
        g_TriEditMode = 0;
        ASSERT_EQ(g_TriValid, -1);
        g_PointInputMethod = POINT_INPUT_GIVEN_Z;
        g_NewPointZ = 0;
        std::memset(g_NewPointName, 0, sizeof(g_NewPointName));
        g_NewPointFlag1 = g_NewPointFlag3 = 0;
        g_DxfSnapMode = DXF_SNAP_NONE;
    }
    void TearDown() override
    {
        Modes().ResetModes();
        if (g_RandomParaDlg && IsWindow(g_RandomParaDlg->m_hWnd)) g_RandomParaDlg->DestroyWindow();
        EditModeTest::TearDown();
    }
    // Lattice point (X, Y), 1..4 each (the four outline corners come first).
    static int32_t L(int X, int Y) { return 4 + (X - 1) * 4 + Y; }
    // The TIN's triangles by the coordinates of their corners.
    static std::set<std::array<double, 6>> TrianglesByPlace()
    {
        std::set<std::array<double, 6>> out;
        for (const auto& t : TriangleSet()) {
            std::array<double, 6> c{};
            for (int k = 0; k < 3; ++k) {
                c[static_cast<size_t>(2 * k)] = g_RndPoints[t[static_cast<size_t>(k)]].X;
                c[static_cast<size_t>(2 * k + 1)] = g_RndPoints[t[static_cast<size_t>(k)]].Y;
            }
            out.insert(c);
        }
        return out;
    }
    int Opened(int dialog) const { return opened.count(dialog) ? opened.at(dialog) : 0; }
    // Counts the openings of a dialog and closes it with escape, or runs script.
    void Expect(int dialog, std::function<void(DialogDriver&)> script = nullptr)
    {
        ui.OnModal(dialog, [this, dialog, script](DialogDriver& d) {
            ++opened[dialog];
            if (script) script(d);
            else d.PressEscape();
        });
    }

    const int32_t free = L(2, 2);
    std::map<int, int> opened;
};

} // namespace

TEST_F(PointModesTest, MouseInputAddsAtTheClickWithTheElevationOfItsMethod)
{
    struct Case {
        const char* name;
        int32_t method;
        double at;   // X and Y of the click
        double z;
    };
    const Case cases[] = {{"given elevation", POINT_INPUT_GIVEN_Z, 6.5, 7.5},
                          {"TIN elevation", POINT_INPUT_TIN_Z, 8.5, 17.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_PointInputMethod = c.method;
        g_NewPointZ = 7.5;
        std::strcpy(g_NewPointName, "NP");
        Start(MODE_RND_MOUSE);
        const int32_t count = g_RndCount;
        Click(Pixel(c.at, c.at));
        ASSERT_EQ(g_RndCount, count + 1);
        const stRndPoint& p = g_RndPoints[g_RndCount];
        EXPECT_DOUBLE_EQ(p.X, c.at);
        EXPECT_DOUBLE_EQ(p.Y, c.at);
        EXPECT_NEAR(p.Z, c.z, 1e-9);
        EXPECT_STREQ(p.name, "NP");
        EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
        EXPECT_EQ(g_PickList[g_PickList[0]], g_RndCount);
        EXPECT_EQ(g_TakeBackCount, -1);
        EXPECT_EQ(g_LastAddedPoint.X, p.X);
        EXPECT_EQ(g_LastAddedPoint.Z, p.Z);
        EXPECT_NE(g_RandomParaDlg, nullptr);   // the settings window beside the tool
        // A drag of more than 10 pixels adds nothing.
        Drag(Pixel(c.at, 7.5), Pixel(c.at, 7.5) + CPoint(11, 0));
        EXPECT_EQ(g_RndCount, count + 1);
        Modes().ResetModes();
        EXPECT_EQ(g_RandomParaDlg, nullptr);
    }
}

TEST_F(PointModesTest, OneByOneInputWithTheEditDialogOpenOnlyStages)
{
    g_PointInputMethod = POINT_INPUT_ONE_BY_ONE;
    Start(MODE_RND_MOUSE);
    const int32_t count = g_RndCount;
    // A second click while the edit dialog of the first is open.
    Expect(DLG_EDIT, [this](DialogDriver& d) {
        Click(Pixel(7.5, 6.5));
        EXPECT_EQ(g_RedrawFlags, 1);
        EXPECT_DOUBLE_EQ(g_EditPoint.X, 7.5);
        d.Click(IDC_REGISTER);
    });
    Click(Pixel(6.5, 6.5));
    EXPECT_EQ(Opened(DLG_EDIT), 1);
    EXPECT_EQ(g_RndCount, count + 1);
    EXPECT_DOUBLE_EQ(g_RndPoints[g_RndCount].X, 7.5);   // the staged record the dialog registered
}

TEST_F(PointModesTest, AClickOnAPointDeletesOnlyAFreeOneAndRenumbersTheTin)
{
    Start(MODE_RND_MOUSE);
    const auto triangles = TrianglesByPlace();
    const int32_t count = g_RndCount;
    // TIN vertices and outline points are neither deleted nor asked about.
    for (int32_t p : {L(3, 3), 1}) {
        ClickPoint(p);
        EXPECT_EQ(g_RndCount, count);
    }
    EXPECT_TRUE(BoxTexts().empty());
    ui.AnswerMessageBoxes({IDNO});
    ClickPoint(free);
    EXPECT_EQ(g_RndCount, count);
    ui.AnswerMessageBoxes({IDYES});
    ClickPoint(free);
    ASSERT_EQ(BoxTexts(), (std::vector<std::string>{U8(u8"削除してよろしいですか？"), U8(u8"削除してよろしいですか？")}));
    EXPECT_EQ(g_RndCount, count - 1);
    EXPECT_EQ(CheckTinLines(), "");
    EXPECT_EQ(TrianglesByPlace(), triangles);
    for (int32_t i = 1; i <= g_BndList[0]; ++i) EXPECT_LE(g_BndList[i], g_RndCount);
    EXPECT_EQ(g_BndList[g_BndList[0] + 1], g_BndList[1]);   // still closed

    // Shift takes a point's attributes for the new points (the lattice numbers
    // above the deleted point came one down).
    const int32_t p33 = L(3, 3) - 1;
    std::strcpy(g_RndPoints[p33].name, "P33");
    ClickPoint(p33, MK_SHIFT);
    EXPECT_EQ(g_NewPointZ, 6.0);
    EXPECT_STREQ(g_NewPointName, "P33");
    EXPECT_EQ(g_RndCount, count - 1);
}

// Shift tells the height the new points take; a point without a height gives
// them none, and no 0.000 is shown for it.
TEST_F(PointModesTest, ShiftOnAPointShowsTheHeightTheNewPointsTake)
{
    static std::string status;
    ViewRequestHandlers handlers;
    handlers.statusText = [](const char* text) { status = text ? text : ""; };
    InstallViewRequests(handlers);
    struct Case {
        int32_t point;
        double z;
        const char8_t* shown;
    } cases[] = {
        {L(3, 3), 6.0, u8"新規点の標高＝ 6.000 P"},
        {free, 0.0, u8"新規点の標高＝ なし P"},   // kept out of the TIN at 0: no height
    };
    Start(MODE_RND_MOUSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        g_RndPoints[c.point].Z = c.z;
        std::strcpy(g_RndPoints[c.point].name, "P");
        status.clear();
        ClickPoint(c.point, MK_SHIFT);
        EXPECT_EQ(Cp932ToUtf8(status.c_str()), U8(c.shown));
    }
    InstallViewRequests(ViewRequestHandlers{});
}

TEST_F(PointModesTest, TwoPointInformationDeselectsAndShiftSkipsTheDialogButEndsTheTool)
{
    const int32_t a = L(1, 1), b = L(4, 3);
    Expect(DLG_TWO_POINTS, [](DialogDriver& d) { d.Click(IDC_TWO_POINT_OK); });
    Start(MODE_RND_2P);
    ClickPoint(a);
    EXPECT_EQ(g_PickPointA, a);
    ClickPoint(a);
    EXPECT_EQ(g_PickPointA, 0);
    ClickPoint(a);
    ClickPoint(b, MK_SHIFT);
    EXPECT_EQ(Opened(DLG_TWO_POINTS), 0);
    EXPECT_FALSE(Modes().HasMode(MODE_RND_2P));   // ended through its command
    EXPECT_EQ(g_PickList2[0], 0);                 // the tool's end empties the chains

    Start(MODE_RND_2P);
    ClickPoint(a);
    ClickPoint(b);
    EXPECT_EQ(Opened(DLG_TWO_POINTS), 1);
    EXPECT_EQ(g_TraceRefPoint1.X, g_RndPoints[a].X);
    EXPECT_EQ(g_TraceRefPoint2.Y, g_RndPoints[b].Y);
    EXPECT_FALSE(Modes().HasMode(MODE_RND_2P));
}

TEST_F(PointModesTest, FourPointIntersectionOfParallelLinesAddsNothing)
{
    Start(MODE_RND_4P);
    const int32_t count = g_RndCount;
    // A-B and C-P parallel (both along Y).
    for (int32_t p : {L(1, 1), L(1, 4), L(3, 1), L(3, 4)}) ClickPoint(p);
    EXPECT_EQ(g_RndCount, count);
    EXPECT_EQ(g_PickPointA, 0);
    EXPECT_EQ(Opened(DLG_EDIT), 0);
    // A-B along Y at X = 1 meets C-P along X at Y = 3: (1, 3), TIN height 4.
    Expect(DLG_EDIT, [](DialogDriver& d) { d.Click(IDC_REGISTER); });
    for (int32_t p : {L(1, 1), L(1, 4), L(3, 3), L(4, 3)}) ClickPoint(p);
    EXPECT_EQ(Opened(DLG_EDIT), 1);
    ASSERT_EQ(g_RndCount, count + 1);
    EXPECT_NEAR(g_RndPoints[g_RndCount].X, 1.0, 1e-9);
    EXPECT_NEAR(g_RndPoints[g_RndCount].Y, 3.0, 1e-9);
    EXPECT_NEAR(g_RndPoints[g_RndCount].Z, 4.0, 1e-9);
    EXPECT_EQ(g_PickPointB, 0);
}

// The plane point of line A-B through triangle C-D-P needs the heights of all
// five: with one of them without a height (its placeholder 0 would tilt the
// line or the plane) nothing is made and the point is named. A measured 0 is
// a height like any other.
TEST_F(PointModesTest, APlanePointThroughAPointWithoutAHeightIsRefused)
{
    const int32_t a = L(1, 1), b = L(4, 4), c = L(1, 4), d = L(4, 1), p = L(3, 4);
    struct Case {
        const char* name;
        int32_t point;
        int16_t flag1;   // at Z 0: 0 measured there, 1 without a height
    } const cases[] = {{"A measured at 0", a, 0}, {"A without a height", a, 1}, {"P without a height", p, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const stRndPoint held = g_RndPoints[k.point], heldB = g_RndPoints[b];
        g_RndPoints[k.point].Z = 0, g_RndPoints[k.point].flag1 = k.flag1;
        g_RndPoints[b].Z = 20;   // A-B crosses the plane Z = X + Y of C-D-P
        ui.ClearMessageBoxes();
        const int32_t count = g_RndCount, edits = Opened(DLG_EDIT);
        Expect(DLG_EDIT, [](DialogDriver& dd) { dd.Click(IDC_REGISTER); });
        Start(MODE_RND_4P);
        ClickPoint(a);
        ClickPoint(b);
        ClickPoint(c);
        ClickPoint(d, MK_SHIFT);
        ClickPoint(p);
        const bool made = k.flag1 == 0;
        EXPECT_EQ(g_RndCount, count + (made ? 1 : 0));
        EXPECT_EQ(Opened(DLG_EDIT), edits + (made ? 1 : 0));
        const std::vector<std::string> texts = BoxTexts();
        if (made) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find(U8(u8"点 ") + std::to_string(k.point) + U8(u8" には標高がありません")),
                      std::string::npos)
                << texts[0];
        }
        Modes().ResetModes();
        if (made) g_RndCount = count;
        g_RndPoints[k.point] = held;
        g_RndPoints[b] = heldB;
    }
}

TEST_F(PointModesTest, AnOffsetReleaseNearTheBaseKeepsDistanceAndAngle)
{
    CRandomOffset& dialog = ConstructRandomOffsetDialog();
    dialog.m_Distance = 12.5;
    dialog.m_Angle = 45.3;
    Start(MODE_RND_OFFSET);
    const int32_t base = L(2, 3);
    std::string shown;
    Expect(DLG_OFFSET, [&](DialogDriver& d) {
        shown = d.Text(IDC_DISTANCE);
        d.Click(1073);
    });
    Drag(PixelOf(base), PixelOf(base) + CPoint(9, 0));
    EXPECT_EQ(Opened(DLG_OFFSET), 1);
    EXPECT_EQ(dialog.m_Distance, 12.5);
    EXPECT_EQ(dialog.m_Angle, 45.3);
    // Released two metres east of the base: 2 m at 90°.
    Drag(PixelOf(base), PixelOf(base) + CPoint(80, 0));
    EXPECT_EQ(Opened(DLG_OFFSET), 2);
    EXPECT_NEAR(dialog.m_Distance, 2.0, 1e-9);
    EXPECT_NEAR(dialog.m_Angle, 90.0, 1e-9);
    EXPECT_NE(shown.find("2.0"), std::string::npos);
}

// A direction point (Shift) at the base's place in plan, or a millimetre from
// it, has no gradient: the offset dialog reads "---" and 勾配 takes nothing,
// not a gradient of 0.000 or 100000.000 % for the new points' heights.
TEST_F(PointModesTest, AnOffsetDirectionPointOnThePlaceOfTheBaseHasNoGradient)
{
    const int32_t base = L(2, 3), near = L(1, 3);   // near comes first: picked at the shared pixel
    g_RndPoints[near].X = g_RndPoints[base].X + 0.001;
    g_RndPoints[near].Y = g_RndPoints[base].Y;
    g_RndPoints[near].Z = g_RndPoints[base].Z + 1.0;
    for (int32_t direction : {near, base}) {
        SCOPED_TRACE(direction);
        CRandomOffset& dialog = ConstructRandomOffsetDialog();
        dialog.m_ZValue = 0.25;
        g_PickPointA = base;
        std::string gradient, taken;
        Expect(DLG_OFFSET, [&](DialogDriver& d) {
            gradient = d.Text(1610);
            d.Click(2688);   // 勾配: take the gradient
            taken = d.Text(1330);
            d.Click(1073);
        });
        // The release a pixel away from the base: the other point there is picked
        // when it is near, the base itself otherwise.
        if (direction == base) g_RndPoints[near].X = 1.0;   // back in its lattice place
        const CPoint at = PixelOf(base);
        OnRndOffsetRelease(MK_SHIFT, at.x + 1, at.y, true);
        EXPECT_EQ(dialog.m_DirectionPoint, direction);
        EXPECT_EQ(gradient, "---");
        EXPECT_EQ(taken, " 0.250");
    }
}

// A base or direction point without a height gives no height difference or
// gradient: the dialog reads "---" for both and no elevation for that point,
// and their 登録 buttons take nothing; a direction point without a height has
// no elevation to take either.
TEST_F(PointModesTest, AnOffsetWithoutAHeightAtEitherEndHasNoDifferenceOrGradient)
{
    const int32_t base = L(2, 3), direction = L(4, 3);   // heights 5 and 7
    struct Case {
        const char* name;
        int32_t without;
        const char *baseShown, *directionShown, *elevationTaken;
    } const cases[] = {
        {"direction without", direction, "   5.000", "", " 0.250"},
        {"base without", base, "", "7.000", " 7.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RndPoints[base].Z = 5, g_RndPoints[direction].Z = 7;
        g_RndPoints[base].flag1 = g_RndPoints[direction].flag1 = 0;
        g_RndPoints[c.without].Z = 0, g_RndPoints[c.without].flag1 = 1;
        CRandomOffset& dialog = ConstructRandomOffsetDialog();
        dialog.m_ZValue = 0.25;
        dialog.m_ZMethod = OFFSET_Z_GIVEN;
        g_PickPointA = base;
        std::string baseShown, directionShown, difference, gradient, taken, elevation;
        Expect(DLG_OFFSET, [&](DialogDriver& d) {
            baseShown = d.Text(1604);
            directionShown = d.Text(1607);
            difference = d.Text(1609);
            gradient = d.Text(1610);
            d.Click(2686);   // 比高差
            d.Click(2688);   // 勾配
            taken = d.Text(1330);
            d.Click(2687);   // 標高
            elevation = d.Text(1330);
            d.Click(1073);
        });
        OnRndOffsetRelease(MK_SHIFT, PixelOf(direction).x, PixelOf(direction).y, true);
        EXPECT_EQ(dialog.m_DirectionPoint, direction);
        EXPECT_EQ(baseShown, c.baseShown);
        EXPECT_EQ(directionShown, c.directionShown);
        EXPECT_EQ(difference, "---");
        EXPECT_EQ(gradient, "---");
        EXPECT_EQ(taken, " 0.250");
        EXPECT_EQ(elevation, c.elevationTaken);
    }
}

TEST_F(PointModesTest, EditMovesADraggedPointThroughTheEditDialog)
{
    Start(MODE_RND_EDIT);
    const int32_t p = L(3, 2);
    Expect(DLG_EDIT, [](DialogDriver& d) { d.Click(IDC_REGISTER); });
    Drag(PixelOf(p), Pixel(3.5, 2.25));
    EXPECT_EQ(Opened(DLG_EDIT), 1);
    EXPECT_DOUBLE_EQ(g_RndPoints[p].X, 3.5);
    EXPECT_DOUBLE_EQ(g_RndPoints[p].Y, 2.25);
    EXPECT_EQ(g_PickPointA, 0);
    // A click edits the point there without moving it.
    ClickPoint(L(4, 4));
    EXPECT_EQ(Opened(DLG_EDIT), 2);
    EXPECT_DOUBLE_EQ(g_RndPoints[L(4, 4)].X, 4.0);
}

// A TIN vertex dragged past its neighbours folds the triangles round it over
// those beside them: heights there come out wrong, so the move is told at once
// (the point goes where the user put it, the TIN stays as it is). A move that
// keeps every triangle the right way round is not told.
TEST_F(PointModesTest, AMoveThatTurnsTrianglesOverIsTold)
{
    struct Case {
        const char* name;
        double X, Y;   // where L(2, 3) is dragged to
        bool told;
    };
    const Case cases[] = {{"within its triangles", 2.4, 3.0, false}, {"past two neighbours", 2.0, 4.6, true}};
    const int32_t p = L(2, 3);
    const stRndPoint held = g_RndPoints[p];
    const auto lines = LineRecords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        Expect(DLG_EDIT, [](DialogDriver& d) { d.Click(IDC_REGISTER); });
        Start(MODE_RND_EDIT);
        Drag(PixelOf(p), Pixel(c.X, c.Y));
        EXPECT_DOUBLE_EQ(g_RndPoints[p].X, c.X);
        EXPECT_DOUBLE_EQ(g_RndPoints[p].Y, c.Y);
        EXPECT_TRUE(SameLineRecords(LineRecords(), lines));
        EXPECT_EQ(FindTurnedTriangles(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount).count > 0, c.told);
        const std::vector<std::string> texts = BoxTexts();
        if (c.told) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find(U8(u8"裏返る")), std::string::npos) << texts[0];
            EXPECT_NE(texts[0].find(U8(u8"三角網を作り直してください")), std::string::npos) << texts[0];
        } else {
            EXPECT_TRUE(texts.empty());
        }
        Modes().ResetModes();
        g_RndPoints[p] = held;
    }
}

TEST_F(PointModesTest, ValidInvalidByClickAndNamesByTheKeyHeld)
{
    struct Case {
        const char* name;
        int key;           // held during the click, 0 none
        int32_t point;
        int16_t flagAfter;
        const char* nameAfter;
    };
    const int32_t inner = L(3, 3);
    const Case cases[] = {
        {"a click invalidates", 0, inner, 1, "N"},
        {"the blank key clears the name only", 0x20, inner, 0, ""},
        {"a digit key clears the name only", '5', inner, 0, ""},
        {"a letter key names it", 'A', inner, 0, "_A"},
        {"an outline point stays valid", 0, 2, 0, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        g_RndPoints[c.point].flag1 = 0;
        std::strcpy(g_RndPoints[c.point].name, "N");
        Start(MODE_RND_ON_OFF);
        if (c.key) ui.SetKeyDown(c.key, true);
        ClickPoint(c.point);
        if (c.key) ui.SetKeyDown(c.key, false);
        EXPECT_EQ(g_RndPoints[c.point].flag1, c.flagAfter);
        EXPECT_STREQ(g_RndPoints[c.point].name, c.nameAfter);
        EXPECT_EQ(g_DataModified, -2);
        if (c.point == 2) EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"外周の点は無効にできません。")});
        else EXPECT_TRUE(BoxTexts().empty());
        Modes().ResetModes();
    }
    // Clicked again, an invalid point becomes valid.
    g_RndPoints[inner].flag1 = 1;
    Start(MODE_RND_ON_OFF);
    ClickPoint(inner);
    EXPECT_EQ(g_RndPoints[inner].flag1, 0);
    // A point without a height (flag 1, Z 0) stays out of the TIN, and is told so.
    Modes().ResetModes();
    g_RndPoints[inner].flag1 = 1;
    g_RndPoints[inner].Z = 0;
    ui.ClearMessageBoxes();
    Start(MODE_RND_ON_OFF);
    ClickPoint(inner);
    EXPECT_EQ(g_RndPoints[inner].flag1, 1);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind(U8(u8"標高のない点 1 点 (例: 点 ") + std::to_string(inner) + ")", 0), 0u) << BoxTexts()[0];
}
