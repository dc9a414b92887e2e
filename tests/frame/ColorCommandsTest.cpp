// The elevation colouring in the running program: the colouring switch 2240
// with and without a TIN, the display-file save 2260, and what a display file
// beside the data does when they are loaded (the view it carries, the view of a
// file without view keys, the colouring chosen without a file, the legends of
// viewer data, the distribution data's DATA1.CDF). Headless; the demo site.

#include "tests/frame/ProgramFixture.h"

#include "app/UnsavedParts.h"
#include "background/BackImage.h"
#include "contour/CdfFile.h"
#include "contour/ColorMapModes.h"
#include "contour/ContourMapDlg.h"
#include "contour/ContourRndDlg.h"
#include "contour/ElevColorParams.h"
#include "contour/PointColoring.h"
#include "platform/fs/FileStream.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/ElevColorTable.h"
#include "tests/support/Utf8.h"
#include "ui/ElevLegends.h"

namespace {

// Fixture for the colouring tests. Its helpers drive the commands as a user would, while the
// checks read the program's globals directly, so a test that changes a global by hand must leave
// it usable for the checks and the teardown that follow.
class ColorCommandsTest : public ProgramTest {
protected:
    // The legends are closed before the base teardown. The tests here compare g_StripeDisp and
    // g_SlopeDisp with null, so a legend left over from one test could decide the result of the
    // next.
    void TearDown() override
    {
        CloseElevColorLegends();
        ProgramTest::TearDown();
    }
    // The demo site started with a TIN made by the TIN command and saved.
    std::string StartWithTin()
    {
        const std::string path = CopyDemo();
        // EXPECT and not ASSERT in this helper: a fatal assertion returns without a value, which a
        // function returning a string cannot do.
        EXPECT_TRUE(Start({path.c_str()}));
        // The answer is queued before the command, so that a message box the TIN command raises
        // finds it waiting.
        ui.AnswerMessageBoxes({IDOK});
        Command(ID_TIN_CALC);
        EXPECT_NE(g_TriValid, 0);
        Command(ID_FILE_SAVE);
        // Boxes shown while the TIN was made and saved are forgotten here, so a later check that
        // no message box came up sees only those of the test's own steps.
        ui.ClearMessageBoxes();
        return path;
    }
    void Reopen(const std::string& path)
    {
        // Only the count is zeroed, so the document is opened as if no points were held.
        g_RndCount = 0;
        ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
        ui.Pump();
    }
    CEventModeParent* Modes() { return MainModeHolder(); }
};

} // namespace

TEST_F(ColorCommandsTest, ColouringSwitchWithATinOpensClosesAndReopensTheColourMap)
{
    StartWithTin();
    // A known starting value: the checks below that the first press leaves the colouring off
    // depend on it.
    g_ShowElevColor = 0;
    EXPECT_TRUE(ui.QueryCmdUI(app.m_pMainWnd, ID_VIEW_ELEV_COLOR).enabled);
    EXPECT_EQ(ui.QueryCmdUI(app.m_pMainWnd, ID_VIEW_ELEV_COLOR).checked, 0);

    Command(ID_VIEW_ELEV_COLOR);
    ASSERT_NE(g_ContourMapDlg, nullptr);
    EXPECT_EQ(g_ShowElevColor, 0) << "the colour map switches the colouring on itself";
    Command(ID_VIEW_ELEV_COLOR);
    EXPECT_EQ(g_ContourMapDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_CONT_MAP));
    Command(ID_VIEW_ELEV_COLOR);
    ASSERT_NE(g_ContourMapDlg, nullptr);

    // OK switches the colouring on with the stripe legend; the switch then turns
    // the colouring off and closes the legends.
    DialogDriver(ui, g_ContourMapDlg->m_hWnd).Click(IDOK);
    EXPECT_EQ(g_ShowElevColor, 1);
    EXPECT_EQ(ui.QueryCmdUI(app.m_pMainWnd, ID_VIEW_ELEV_COLOR).checked, 1);
    ASSERT_NE(g_StripeDisp, nullptr);
    // The scheme is set directly and the legends are opened by hand, which brings up the slope
    // legend without another pass through the dialog. The switch must then leave neither kind of
    // legend behind.
    g_ElevColorParams.ColorScheme = ELEV_SCHEME_SLOPE;
    OpenElevColorLegends(nullptr);
    ASSERT_NE(g_SlopeDisp, nullptr);
    Command(ID_VIEW_ELEV_COLOR);
    EXPECT_EQ(g_ShowElevColor, 0);
    EXPECT_EQ(g_StripeDisp, nullptr);
    EXPECT_EQ(g_SlopeDisp, nullptr);
    EXPECT_EQ(g_ContourMapDlg, nullptr);
}

TEST_F(ColorCommandsTest, ClicksOnTheViewReachTheColourMapsPlaneTool)
{
    StartWithTin();
    // Plan view with the plane point at the view centre makes the pixel (width / 2, height / 2)
    // fall on that point. The parameters are set before the command so that they are in place when
    // the dialog opens.
    g_View3D = 0;
    stElevColorParams& p = g_ElevColorParams;
    p.InclinedReference = 1;
    p.ColorScheme = ELEV_SCHEME_STRIPES;
    p.PlaneX = g_ViewCenterX;
    p.PlaneY = g_ViewCenterY;
    Command(ID_VIEW_ELEV_COLOR);
    ASSERT_NE(ColorMapDialog(), nullptr);
    ASSERT_TRUE(Modes()->HasMode(MODE_CONT_MAP));

    // The plane point lies at the view's centre: a press there starts its drag.
    const CPoint centre(g_ViewWidth / 2, g_ViewHeight / 2);
    // The press goes to the mode holder and not to the dialog, so the drag starts only if the
    // colour map's mode is registered and passes the click on.
    Modes()->OnLButtonDown(MK_LBUTTON, centre);
    EXPECT_EQ(ColorMapDialog()->m_PlaneTool.m_DragMode, PLANE_DRAG_POINT);
    Modes()->OnLButtonUp(0, centre);
    EXPECT_EQ(ColorMapDialog()->m_PlaneTool.m_DragMode, PLANE_DRAG_NONE);
    Command(ID_VIEW_ELEV_COLOR);
    EXPECT_FALSE(Modes()->HasMode(MODE_CONT_MAP));
}

TEST_F(ColorCommandsTest, ColouringSwitchWithoutATinTogglesThePointColouring)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ASSERT_EQ(g_TriValid, 0);
    Command(ID_VIEW_ELEV_COLOR);
    ASSERT_NE(g_ContourRndDlg, nullptr);
    DialogDriver d(ui, g_ContourRndDlg->m_hWnd);
    EXPECT_EQ(d.Caption(), U8(u8"頂点段彩設定"));
    d.Click(1085);   // 色情報を更新する: colour names
    // Cleared right before the click, so that ModifiedParts() afterwards reports what applying the
    // colours changed and nothing from earlier steps.
    MarkUnmodified(DATA_PARTS_ALL);
    d.Click(IDOK);   // 適用
    int named = 0;
    // Points are numbered from 1. A name starting with '#' counts as a colour name, and more than
    // half of the points must have one.
    for (int32_t i = 1; i <= g_RndCount; ++i) named += g_RndPoints[i].name[0] == '#';
    EXPECT_GT(named, g_RndCount / 2);
    // The colours are in the points' names, which the point file holds.
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS));
    MarkUnmodified(DATA_PARTS_ALL);
    d.Click(1048);   // 全クリア
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS));
    EXPECT_EQ(g_ColorNameMarker, '#');
    EXPECT_EQ(g_PointColorKept, 1);

    Command(ID_VIEW_ELEV_COLOR);
    EXPECT_EQ(g_ContourRndDlg, nullptr);
    EXPECT_EQ(ui.QueryCmdUI(app.m_pMainWnd, ID_VIEW_ELEV_COLOR).checked, 0);
    g_RndCount = 1;
    EXPECT_FALSE(ui.QueryCmdUI(app.m_pMainWnd, ID_VIEW_ELEV_COLOR).enabled) << "one point cannot be coloured";
    // Only the count was lowered and the points stayed in their array, so putting the count back
    // restores the whole set.
    g_RndCount = DEMO_POINTS;
}

TEST_F(ColorCommandsTest, DisplayFileSaveProposesTheDataNameAndNeedsPoints)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(ui.QueryCmdUI(app.m_pMainWnd, ID_FILE_SAVE_DISPLAY).enabled);
    Reopen(CopyDemo());
    EXPECT_TRUE(ui.QueryCmdUI(app.m_pMainWnd, ID_FILE_SAVE_DISPLAY).enabled);
    const std::string path = data.File("saved.CDF");
    // The chosen name, saved.CDF, differs on purpose from the expected proposal, site.CDF, so the
    // check on the dialog's file name cannot pass on the answer given.
    ui.NextFileDialog({path});
    Command(ID_FILE_SAVE_DISPLAY);
    EXPECT_EQ(ui.FileDialogs().back().fileName, "site.CDF");
    EXPECT_EQ(ui.FileDialogs().back().initialDir, data.Path());
    EXPECT_EQ(ReadCdfFile(path.c_str(), CDF_READ_COLORS_ONLY), 1);
}

TEST_F(ColorCommandsTest, APointFileTakesTheViewAndColouringOfItsDisplayFile)
{
    const std::string path = StartWithTin();
    // The values are picked to be recognised after loading: 1234.5 returns as the view centre's X,
    // ABCDEF as the first stripe colour 0xABCDEF, and d001 with 0 as the stripe scheme.
    ASSERT_TRUE(WriteFileBytes(data.File("site.CDF"),
                               "d001, 0\r\nc101,ABCDEF\r\nv001,  1234.5000\r\nv006, 0\r\nv007, 1\r\nv008, 1\r\n"
                               "v012, 1\r\n"));
    Reopen(path);
    EXPECT_DOUBLE_EQ(g_ViewCenterX, 1234.5) << "no fit to the data over the file's view";
    EXPECT_EQ(g_View3D, 0);
    EXPECT_EQ(g_ShowTri, 1);
    EXPECT_EQ(g_ShowElevColor, 1);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, ELEV_SCHEME_STRIPES);
    EXPECT_EQ(g_ElevColorParams.StripeColors[0], 0xABCDEF);
    EXPECT_NE(g_StripeDisp, nullptr) << "the stripe legend of the colouring shown";
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "the display file is no longer an unread companion";

    // A file of colour keys only: the data are seen in 3D with the TIN and the points hidden.
    CloseElevColorLegends();
    // The open before this left a plan view, the TIN shown and the stripe colouring on. The values
    // expected now are the opposite, so they cannot be leftovers.
    ASSERT_TRUE(WriteFileBytes(data.File("site.CDF"), "d001, 1\r\nd006,  50.0\r\n"));
    Reopen(path);
    EXPECT_EQ(g_View3D, 1);
    EXPECT_EQ(g_ShowTri, 0);
    EXPECT_EQ(g_ShowRnd, 0);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, ELEV_SCHEME_GRADIENT) << "read, so not the bird's-eye default";
    EXPECT_EQ(g_ShowElevColor, 0);
    EXPECT_EQ(g_StripeDisp, nullptr);

    // No file: the bird's-eye scheme with the colouring on.
    std::remove(data.File("site.CDF").c_str());
    Reopen(path);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, ELEV_SCHEME_CLASSES);
    EXPECT_EQ(g_ElevColorParams.PlannedOnly, 0u);
    EXPECT_EQ(g_ShowElevColor, 1);
}

TEST_F(ColorCommandsTest, WithoutADisplayFileAColourImageLimitsTheBirdsEyeSchemeToPlannedSurfaces)
{
    ASSERT_TRUE(Start());
    g_TriValid = 0;
    g_MainImageBits = GlobalAlloc(GMEM_MOVEABLE, 16);
    g_MainImage.source = 1;
    for (const int32_t oneBit : {0, 1}) {
        SCOPED_TRACE(oneBit);
        g_MainImage.is1Bit = oneBit;
        // Reset in each round, otherwise the second round could pass on what the first had set.
        // PlannedOnly needs no reset, as its expected value goes from 1 to 0.
        g_ElevColorParams.ColorScheme = 0;
        g_ShowElevColor = 0;
        g_ShowRnd = 0;
        ChooseColouringAfterLoad(false, 0);
        EXPECT_EQ(g_ElevColorParams.ColorScheme, ELEV_SCHEME_CLASSES);
        EXPECT_EQ(g_ElevColorParams.PlannedOnly, oneBit ? 0u : 1u);
        EXPECT_EQ(g_ShowElevColor, 1);
        EXPECT_EQ(g_ShowRnd, 1) << "without a TIN the points are shown";
    }
    GlobalFree(g_MainImageBits);
    // The handle was freed by the test itself, so the global is cleared to keep later code from
    // using or freeing it again.
    g_MainImageBits = nullptr;
    g_MainImage.source = 0;
}

TEST_F(ColorCommandsTest, ViewerDataOpenTheLegendOfTheirColouringOnce)
{
    // The snapshot is made from the demo points before the program starts. Count and path are then
    // emptied, so that Start() begins without data and the points can only come from the .VEW
    // file.
    InitDocumentData();
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", CopyDemo().c_str());
    ASSERT_EQ(LoadRndDocument(), -1);
    const std::string snapshot = data.File("view.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(snapshot.c_str(), "wb"), snapshot.c_str()), 0);
    g_RndCount = 0;
    g_DataFilePath[0] = '\0';
    ASSERT_TRUE(Start());

    ASSERT_TRUE(WriteFileBytes(data.File("view.CDF"), "d001, 0\r\nv012, 1\r\n"));
    Reopen(snapshot);
    EXPECT_NE(g_StripeDisp, nullptr);
    EXPECT_EQ(g_SlopeDisp, nullptr);

    ASSERT_TRUE(WriteFileBytes(data.File("view.CDF"), "d001, 3\r\nd013, 0\r\nv012, 1\r\n"));
    Reopen(snapshot);
    EXPECT_EQ(g_ShowElevColor, 1);
    ASSERT_NE(g_SlopeDisp, nullptr);
    EXPECT_EQ(g_StripeDisp, nullptr);
    // The reopen uses the same files and the same scheme, and a new window object may even get the
    // old address, so a changed field is what tells a kept legend from a new one.
    g_SlopeDisp->m_MinAngle = 5.0;   // marks this legend
    Reopen(snapshot);
    ASSERT_NE(g_SlopeDisp, nullptr);
    EXPECT_EQ(g_SlopeDisp->m_MinAngle, 0.0) << "a new data set closes the old legend and opens its own";
}

TEST_F(ColorCommandsTest, TheDistributionDisplayFileColoursTheNewDocument)
{
    // Written to the program folder before Start(), which is given no data set: the colours
    // checked below have to come from this file at startup.
    ASSERT_TRUE(WriteFileBytes(programFolder.File("DATA1.CDF"), "d001, 1\r\nc201,00FF00\r\n"));
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_ElevColorParams.ColorScheme, ELEV_SCHEME_GRADIENT);
    EXPECT_EQ(g_ElevColorParams.GradientColors[0], 0x00FF00u);
    EXPECT_EQ(g_DisplayFileRead, 1);
    EXPECT_NE(g_ElevColorBuf, nullptr) << "the table is built from the file's colours";
    EXPECT_TRUE(ui.MessageBoxes().empty());
}
