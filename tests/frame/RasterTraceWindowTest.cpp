// The raster tracing command, its window (2089) and mode 19 in the running
// program, over a one-bit main image with a drawn line placed one metre a
// pixel: the command needs a main image and toggles window and mode; a start
// on blank paper and in the 3D view; a start click asks for the direction
// (fine search) and the direction click traces; the view shows the trace;
// Delete and Insert; the cut; points by interval with the elevation and their
// undo (refused once other points were added); points by turns with drawing
// records and their save as DXF.

#include "tests/frame/ProgramFixture.h"

#include "app/EditState.h"
#include "app/UnsavedParts.h"
#include "background/BackImage.h"
#include "background/RasVecDlg.h"
#include "background/RasterTracer.h"
#include "background/VectorRecords.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "tests/support/Utf8.h"
#include "app/ViewRequests.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr int IDC_START = 1164, IDC_ADD = 1165, IDC_CUT = 1178, IDC_ELEVATION = 1742, IDC_INTERVAL = 1746;
constexpr int IDC_GENERATE = 1741, IDC_UNDO = 1739, IDC_STATUS = 1710, IDC_DETAILS = 1152, IDC_SLOPE = 1153;
constexpr int IDC_SLOPE_DIFF = 1155, IDC_CHANGE_POINTS = 1730, IDC_MAKE_VECTORS = 1146, IDC_SAVE = 1457;
constexpr int IDC_NAME = 1437, IDC_VECTOR_GROUP = 1711, IDC_END_VALUE = 1743;
constexpr int IMAGE_W = 400, IMAGE_H = 200;

class RasterTraceWindowTest : public ProgramTest {
protected:
    void TearDown() override
    {
        g_VectorDataUnsaved = 0;
        if (g_RasVecDlg) g_RasVecDlg->DestroyWindow();
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
        g_EditOp = 0;
        g_TraceMakesVectors = 0;
        g_TraceElevationSaved = 0;
        ProgramTest::TearDown();
    }
    CEventModeParent* Modes() { return MainModeHolder(); }
    DialogDriver Window() { return DialogDriver(ui, g_RasVecDlg ? g_RasVecDlg->GetSafeHwnd() : nullptr); }

    // A one-bit image, easting 0..400 and northing 0..200 at a metre a pixel,
    // with a stroke three pixels wide along row 100 from column 20 to 380.
    void PlaceImage()
    {
        stBackImage& r = g_MainImage;
        r = stBackImage{};
        r.width = IMAGE_W;
        r.height = IMAGE_H;
        r.is1Bit = 1;
        r.stride = ImageStride(IMAGE_W, 1);
        r.source = 1;
        r.overlayMode = 1;
        const double nw[2] = {0, IMAGE_H}, ne[2] = {IMAGE_W, IMAGE_H}, sw[2] = {0, 0}, se[2] = {IMAGE_W, 0};
        std::memcpy(r.cornerNW, nw, sizeof nw);
        std::memcpy(r.cornerNE, ne, sizeof ne);
        std::memcpy(r.cornerSW, sw, sizeof sw);
        std::memcpy(r.cornerSE, se, sizeof se);
        r.sideTop = r.sideBottom = IMAGE_W;
        r.sideLeft = r.sideRight = IMAGE_H;
        r.placeState = BACK_IMAGE_PLACED;
        PrepareImageMapping(&r);
        g_MainImageBits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(r.stride) * r.height);
        auto* bits = static_cast<uint8_t*>(GlobalLock(g_MainImageBits));
        for (int row = 99; row <= 101; ++row)
            for (int c = 20; c <= 380; ++c) bits[size_t(row) * r.stride + (c >> 3)] |= uint8_t(0x80u >> (c & 7));
        GlobalUnlock(g_MainImageBits);
    }
    void OpenTool()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        PlaceImage();
        Command(ID_RASTER_TRACE);
        ASSERT_NE(g_RasVecDlg, nullptr);
        ASSERT_TRUE(Modes()->HasMode(MODE_TRACE_RASTER));
        // A plan view one pixel a metre over the image.
        g_ViewScale = 1.0;
        g_ViewCenterX = IMAGE_H / 2.0;
        g_ViewCenterY = IMAGE_W / 2.0;
        RedrawMainViewFull();
        ui.Pump();
    }
    // Screen position of the ground point (easting e, northing n).
    CPoint At(double e, double n) const
    {
        return {static_cast<int>(std::lround(g_ViewWidth / 2.0 + g_ViewScale * (e - g_ViewCenterY))),
                static_cast<int>(std::lround(g_ViewHeight / 2.0 - g_ViewScale * (n - g_ViewCenterX)))};
    }
    void Click(CPoint p)
    {
        Modes()->OnLButtonDown(MK_LBUTTON, p);
        Modes()->OnLButtonUp(0, p);
        ui.Pump();
    }
    // A trace from the line's point at easting 100 towards the east.
    void TraceEast()
    {
        Window().Click(IDC_START);
        ASSERT_EQ(g_EditOp, TRACE_OP_START);
        Click(At(100.5, 100.5));
        ASSERT_EQ(Window().Text(IDC_STATUS), U8(u8"方向を指示してください"));
        ASSERT_EQ(g_EditOp, TRACE_OP_DIRECTION);
        Click(At(150.5, 100.5));
        ASSERT_GT(g_RasterTracer.lastIndex, 0);
    }
};

} // namespace

TEST_F(RasterTraceWindowTest, CommandNeedsAMainImageAndTogglesWindowAndMode)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_RASTER_TRACE).enabled);
    PlaceImage();
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_RASTER_TRACE).enabled);
    Command(ID_RASTER_TRACE);
    ASSERT_NE(g_RasVecDlg, nullptr);
    EXPECT_EQ(Modes()->FrontModeId(), MODE_TRACE_RASTER);
    EXPECT_EQ(Window().Caption(), U8(u8"ラスター追跡"));
    EXPECT_EQ(Window().Text(IDC_START), U8(u8"開始"));
    EXPECT_FALSE(Window().IsEnabled(IDC_GENERATE));
    EXPECT_FALSE(Window().IsEnabled(IDC_ADD));
    EXPECT_FALSE(Window().IsVisible(IDC_STATUS));
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_RASTER_TRACE).checked, 1);

    // The details show below their check box; the slope part shows instead of them.
    Window().Click(IDC_DETAILS);
    EXPECT_TRUE(Window().IsVisible(IDC_STATUS));
    EXPECT_TRUE(Window().IsVisible(IDC_VECTOR_GROUP));
    Window().Click(IDC_DETAILS);
    Window().Click(IDC_SLOPE);
    EXPECT_FALSE(Window().IsVisible(IDC_STATUS));
    EXPECT_TRUE(Window().IsVisible(IDC_SLOPE_DIFF));

    // Another tool ends mode 19; the window stays and its activation starts the mode again.
    Modes()->ResetModes();
    EXPECT_FALSE(Modes()->HasMode(MODE_TRACE_RASTER));
    ASSERT_NE(g_RasVecDlg, nullptr);
    g_RasVecDlg->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(Modes()->HasMode(MODE_TRACE_RASTER));
    // So does the command, keeping the window.
    Modes()->ResetModes();
    CWnd* const window = g_RasVecDlg;
    Command(ID_RASTER_TRACE);
    EXPECT_TRUE(Modes()->HasMode(MODE_TRACE_RASTER));
    EXPECT_EQ(g_RasVecDlg, window);

    Command(ID_RASTER_TRACE);
    EXPECT_EQ(g_RasVecDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_TRACE_RASTER));
    // Closing the window ends the mode too.
    Command(ID_RASTER_TRACE);
    ASSERT_NE(g_RasVecDlg, nullptr);
    Window().Close();
    EXPECT_EQ(g_RasVecDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_TRACE_RASTER));
}

TEST_F(RasterTraceWindowTest, StartAsksTheDirectionTracesAndShowsTheTrace)
{
    OpenTool();
    // Blank paper: the start stays armed.
    Window().Click(IDC_START);
    Click(At(100.5, 40.5));
    EXPECT_EQ(Window().Text(IDC_STATUS), U8(u8"線が見つかりません"));
    EXPECT_EQ(g_EditOp, TRACE_OP_START);
    // The 3D view gives no position to start from.
    ui.ClearMessageBoxes();
    g_View3D = 1;
    Modes()->OnLButtonDown(MK_LBUTTON, At(100.5, 100.5));
    Modes()->OnLButtonUp(0, At(100.5, 100.5));
    g_View3D = 0;
    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(ui.MessageBoxTexts()[0], U8(u8"立体表示中は座標を決定できません。"));
    EXPECT_EQ(g_EditOp, TRACE_OP_START);
    Window().Click(IDC_START);
    EXPECT_EQ(g_EditOp, 0);

    TraceEast();
    RasterTracer& t = g_RasterTracer;
    EXPECT_EQ(g_EditOp, 0);
    EXPECT_EQ(Window().Check(IDC_START), BST_UNCHECKED);
    EXPECT_EQ(Window().Text(IDC_START), U8(u8"やり直し"));
    char expected[48];
    std::snprintf(expected, sizeof expected, "%5d ", t.lastIndex);
    EXPECT_EQ(Window().Text(IDC_STATUS), expected + U8(u8"ベクトル検出"));
    EXPECT_TRUE(Window().IsEnabled(IDC_GENERATE));
    // Traced towards the line's east end.
    EXPECT_NEAR(t.traceX[0], 100.5, 1.5);
    EXPECT_GT(t.traceX[t.lastIndex], 370.0);
    EXPECT_NEAR(t.traceY[t.lastIndex], 100.5, 2.0);

    // The view shows point 0 as a red square and the others as yellow circles.
    ui.Pump();
    const CPoint first = At(t.traceX[0], t.traceY[0]);
    EXPECT_EQ(ui.SurfacePixel(g_MainView->m_hWnd, first.x - 3, first.y - 3), 0xFF0000u);
    const CPoint last = At(t.traceX[t.lastIndex], t.traceY[t.lastIndex]);
    EXPECT_EQ(ui.SurfacePixel(g_MainView->m_hWnd, last.x, last.y), 0xFFFF00u);

    // Delete drops the last point, Insert brings it back; a second Insert does nothing.
    const int32_t n = t.lastIndex;
    const double endX = t.traceX[n];
    Modes()->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(t.lastIndex, n - 1);
    Modes()->OnKeyDown(VK_INSERT, 1, 0);
    EXPECT_EQ(t.lastIndex, n);
    EXPECT_EQ(t.traceX[n], endX);
    Modes()->OnKeyDown(VK_INSERT, 1, 0);
    EXPECT_EQ(t.lastIndex, n);

    // Home arms the add, End the cut; the cut near the trace's middle ends it before that point.
    Modes()->OnKeyDown(VK_HOME, 1, 0);
    EXPECT_EQ(g_EditOp, TRACE_OP_ADD);
    Modes()->OnKeyDown(VK_END, 1, 0);
    EXPECT_EQ(g_EditOp, TRACE_OP_CUT);
    EXPECT_EQ(Window().Check(IDC_ADD), BST_UNCHECKED);
    Click(At(250, 100.5));
    EXPECT_EQ(g_EditOp, 0);
    EXPECT_LT(t.traceX[t.lastIndex], 250.0);
    EXPECT_GT(t.lastIndex, 0);
    EXPECT_LT(t.lastIndex, n);

    // 開始 again discards the trace.
    Window().Click(IDC_START);
    EXPECT_EQ(t.lastIndex, 0);
    EXPECT_EQ(Window().Text(IDC_START), U8(u8"開始"));
}

TEST_F(RasterTraceWindowTest, PointsByIntervalWithElevationsAndTheirUndo)
{
    OpenTool();
    Window().SetText(IDC_ELEVATION, "120");
    Window().SetText(IDC_INTERVAL, "50");
    Window().Click(IDC_DETAILS);
    // A name longer than the point file's 8 name columns is cut without splitting
    // a character, and the field shows the kept name at once.
    Window().SetText(IDC_NAME, U8(u8"等高線あいう"));
    Window().Click(IDC_DETAILS);
    EXPECT_EQ(Window().Text(IDC_NAME), U8(u8"等高線あ"));
    Window().Click(IDC_SLOPE);
    Window().Click(IDC_SLOPE_DIFF);   // the end lies 1 m higher
    EXPECT_EQ(std::atof(Window().Text(IDC_END_VALUE).c_str()), 1.0);
    TraceEast();
    const double length = g_RasterTracer.LengthUpTo(g_RasterTracer.lastIndex);
    const int32_t before = g_RndCount;
    Window().Click(IDC_GENERATE);
    const int32_t made = g_RndCount - before;
    ASSERT_EQ(made, static_cast<int32_t>(length / 50) + 2);
    EXPECT_EQ(g_RasterTracer.lastIndex, 0);
    const stRndPoint& first = g_RndPoints[before + 1];
    const stRndPoint& end = g_RndPoints[g_RndCount];
    EXPECT_NEAR(first.Y, 100.5, 1.5);
    EXPECT_DOUBLE_EQ(first.Z, 120.0);
    EXPECT_DOUBLE_EQ(end.Z, 121.0);
    EXPECT_NEAR(g_RndPoints[before + 2].Z, 120.0 + 50.0 / length, 1e-9);
    EXPECT_EQ(std::strlen(first.name), 8u);   // 等高線あ: eight bytes; い would make ten
    EXPECT_TRUE(Window().IsEnabled(IDC_UNDO));

    // Undo restores the trace and drops the points.
    Window().Click(IDC_UNDO);
    EXPECT_EQ(g_RndCount, before);
    EXPECT_GT(g_RasterTracer.lastIndex, 0);
    EXPECT_FALSE(Window().IsEnabled(IDC_UNDO));

    // Once another point was added the undo is refused.
    Window().Click(IDC_GENERATE);
    ASSERT_EQ(g_RndCount, before + made);
    g_RndPoints[++g_RndCount] = g_RndPoints[1];
    Window().Click(IDC_UNDO);
    EXPECT_EQ(g_RndCount, before + made + 1);
}

// An undo after a save leaves the points it took away marked unsaved; one after
// other commands changed the data but not their count is refused by name, the
// data and their marks as they were, and the step goes.
TEST_F(RasterTraceWindowTest, UndoMarksWhatItTookAndIsRefusedAfterOtherChanges)
{
    struct Case {
        const char* name;
        void (*change)();
        bool refused;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"a height typed", [] { g_RndPoints[1].Z += 1; }, true},
        {"points of the same count read over them",
         [] {
             for (int32_t i = 1; i <= g_RndCount; ++i) g_RndPoints[i].X += 1000;
         },
         true},
    };
    OpenTool();
    Window().SetText(IDC_INTERVAL, "50");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (g_RasterTracer.lastIndex == 0) TraceEast();
        const int32_t before = g_RndCount;
        Window().Click(IDC_GENERATE);
        const int32_t after = g_RndCount;
        ASSERT_GT(after, before);
        c.change();
        MarkUnmodified(DATA_PARTS_ALL);   // saved
        ui.ClearMessageBoxes();
        Window().Click(IDC_UNDO);
        EXPECT_FALSE(Window().IsEnabled(IDC_UNDO));
        if (c.refused) {
            EXPECT_EQ(g_RndCount, after);
            EXPECT_EQ(ModifiedParts(), 0u);
            ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
            EXPECT_EQ(ui.MessageBoxTexts()[0], U8(u8"\"点発生\" の後でデータが変更されたため、元に戻せません。"));
        } else {
            EXPECT_EQ(g_RndCount, before);
            EXPECT_EQ(ModifiedParts(), uint32_t{DATA_PART_POINTS});
            EXPECT_TRUE(ui.MessageBoxTexts().empty());
        }
    }
}

TEST_F(RasterTraceWindowTest, TurnsWithVectorsAreUndoneTogetherAndSavedAsDxf)
{
    OpenTool();
    g_DxfVertexCount = 0;
    Window().Click(IDC_DETAILS);
    Window().Click(IDC_MAKE_VECTORS);
    Window().Click(IDC_CHANGE_POINTS);
    Window().SetText(IDC_INTERVAL, "100");
    TraceEast();
    const int32_t before = g_RndCount;
    Window().Click(IDC_GENERATE);
    const int32_t made = g_RndCount - before;
    ASSERT_GE(made, 3);   // a straight line: its ends and the points between at most 100 m apart
    EXPECT_EQ(g_DxfVertexCount, made);
    EXPECT_EQ(g_VectorDataUnsaved, 1);
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    EXPECT_EQ(v[1].kind, DXF_KIND_FIRST);
    EXPECT_EQ(v[2].kind, DXF_KIND_CONTINUE);
    EXPECT_DOUBLE_EQ(v[1].X, g_RndPoints[before + 1].X);
    EXPECT_DOUBLE_EQ(v[1].Y, g_RndPoints[before + 1].Y);
    GlobalUnlock(g_DxfVertices);

    // Saved as DXF; the unsaved flag clears.
    const std::string path = data.File("trace.dxf");
    ui.NextFileDialog({path});
    Window().Click(IDC_SAVE);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(g_VectorDataUnsaved, 0);

    Window().Click(IDC_UNDO);
    EXPECT_EQ(g_RndCount, before);
    EXPECT_EQ(g_DxfVertexCount, 0);

    // Nothing to save now.
    ui.ClearMessageBoxes();
    Window().Click(IDC_SAVE);
    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(ui.MessageBoxTexts()[0], U8(u8"保存するデータがありません"));
}

TEST_F(RasterTraceWindowTest, UndoTakesTheRecordsMadeOnlyWhileTheDrawingIsAsLeft)
{
    OpenTool();
    g_DxfVertexCount = g_DxfElementCount = 0;
    Window().Click(IDC_DETAILS);
    Window().Click(IDC_MAKE_VECTORS);
    Window().SetText(IDC_INTERVAL, "100");
    TraceEast();
    const int32_t before = g_RndCount;
    Window().Click(IDC_GENERATE);
    const int32_t made = g_DxfVertexCount;
    ASSERT_GE(made, 2);
    // Unticking the box after the generation: the undo still takes its records,
    // and the vector window's restore cannot bring them back.
    Window().Click(IDC_MAKE_VECTORS);
    ASSERT_EQ(g_TraceMakesVectors, 0);
    Window().Click(IDC_UNDO);
    EXPECT_EQ(g_RndCount, before);
    EXPECT_EQ(g_DxfVertexCount, 0);
    EXPECT_EQ(g_DxfElementCount, 0);

    // A record drawn after the generation: the undo leaves the drawing alone.
    Window().Click(IDC_MAKE_VECTORS);
    Window().Click(IDC_GENERATE);
    ASSERT_EQ(g_DxfVertexCount, made);
    ASSERT_TRUE(EnsureVectorRoom());
    ASSERT_EQ(AppendVectorRecord(DXF_KIND_FIRST, 10.0, 20.0, 0.0), made + 1);
    Window().Click(IDC_UNDO);
    EXPECT_EQ(g_RndCount, before);
    EXPECT_EQ(g_DxfVertexCount, made + 1);
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    EXPECT_EQ(v[made + 1].X, 10.0);
    GlobalUnlock(g_DxfVertices);
}
