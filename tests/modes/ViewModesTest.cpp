// The view modes through the main view's holder: zoom by rectangle as a tool
// and as a one-shot mode over another, the pick of the 3D rotation centre, the
// modes' cursors and prompt, and the opening of a text flag's linked file,
// which only documents reach. A view painting a fixed pattern stands in for
// the scene; the launcher is the test's.

#include "modes/ViewModes.h"

#include "PatternView.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "modes/ModeHolder.h"
#include "modes/TextFlagLink.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tests/support/TestModes.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "app/ViewRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// Mouse messages go through the view's mode holder, and the tests read the outcome from the global
// view state, the view's paint count, the cursor and the recorded message boxes. The fixture puts
// a two-point document and a view at scale 1, centred on the origin, into those globals before
// each test and clears the document afterwards. The link tests need no fixture: they call the link
// functions directly, one of them with a launcher that only records what it is asked to start.
constexpr int TOOL = 11;

class ViewModesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeDocumentArrays();
        g_RndCapacity = 16;
        g_TriLineCapacity = 16;
        InitDocumentData();
        // Point 1 at the view centre, point 2 far outside the view.
        const double at[][3] = {{0, 0, 5}, {0, 500, 7}};
        // Points are numbered from 1, so point k takes row k - 1 of the table.
        for (int32_t k = 1; k <= 2; ++k) {
            ClearRndPoint(&g_RndPoints[k]);
            g_RndPoints[k].X = at[k - 1][0];
            g_RndPoints[k].Y = at[k - 1][1];
            g_RndPoints[k].Z = at[k - 1][2];
        }
        g_RndCount = 2;
        WriteRndEndRecord(g_RndPoints, 2);
        view = MakePatternView();
        g_View3D = g_SideView = 0;
        g_ViewWidth = PATTERN_W;
        g_ViewHeight = PATTERN_H;
        ResetView();
        g_RotCenterMode = 0;
    }
    void TearDown() override
    {
        view->DestroyWindow();
        FreeDocumentArrays();
        g_RndCount = 0;
        g_RotCenterMode = 0;
    }
    // Puts the globals back to scale 1 around the origin and loads them into the projection, so
    // that a zoom made by one case does not carry over into the next.
    static void ResetView()
    {
        g_ViewCenterX = g_ViewCenterY = 0.0;
        g_ViewScale = 1.0;
        LoadViewIntoProjection();
    }
    CEventModeParent& Modes() { return view->m_Modes; }
    // Equal points send no move at all, which makes this a plain click; otherwise one move lies
    // between the press and the release.
    void Drag(CPoint from, CPoint to)
    {
        Modes().OnLButtonDown(MK_LBUTTON, from);
        if (from != to) Modes().OnMouseMove(MK_LBUTTON, to);
        Modes().OnLButtonUp(0, to);
    }
    // Sends the cursor message for the client area, then reads back which cursor the front mode
    // has set.
    UINT CursorShown()
    {
        Modes().OnSetCursor(view, HTCLIENT, WM_MOUSEMOVE);
        return CursorIdOf(GetCursor());
    }

    // Members are built in this order and destroyed in reverse, so ui exists before app and
    // outlives it.
    HeadlessUi ui;
    CWinApp app{"Terrava"};
    CPatternView* view = nullptr;
    ScopedTestMode<TOOL> tool;
};

TEST_F(ViewModesTest, ZoomToADraggedRectangle)
{
    const int cx = g_ViewProj.screenCenterX, cy = g_ViewProj.screenCenterY;
    // Both edges count: x from 10 to 30 is 21 pixels and y from 10 to 40 is 31. The larger share
    // of the view decides the scale, so the whole rectangle fits.
    const double zoomed = 1.0 / std::max(21.0 / (PATTERN_W + 1), 31.0 / (PATTERN_H + 1));
    struct Case {
        const char* name;
        CPoint from, to;
        bool zooms, repaints;
    };
    // A release where the press was neither zooms nor repaints. A move of 3 by 2 pixels is too
    // small to zoom, but its release still repaints.
    const Case cases[] = {
        {"forward", {10, 10}, {30, 40}, true, true},
        {"reversed", {30, 40}, {10, 10}, true, true},
        {"no drag", {20, 20}, {20, 20}, false, false},
        {"3 pixels or less", {20, 20}, {23, 22}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetView();
        Modes().StartMode(MODE_RECT_ZOOM, nullptr, true);
        Modes().OnLButtonDown(MK_LBUTTON, c.from);
        if (c.from != c.to) Modes().OnMouseMove(MK_LBUTTON, c.to);
        // Counted after the move, so that only a repaint caused by the button-up is seen.
        const int paints = view->m_Paints;
        Modes().OnLButtonUp(0, c.to);
        EXPECT_EQ(view->m_Paints > paints, c.repaints);
        if (c.zooms) {
            EXPECT_NEAR(g_ViewScale, zoomed, 1e-12);
            EXPECT_DOUBLE_EQ(g_ViewCenterY, 20.0 - cx);   // the rectangle's centre (20, 25) to the middle
            // X grows up the screen and Y to the right, so screen y sets the centre's X, with the
            // sign turned.
            EXPECT_DOUBLE_EQ(g_ViewCenterX, cy - 25.0);
        } else {
            EXPECT_EQ(g_ViewScale, 1.0);
            EXPECT_EQ(g_ViewCenterX, 0.0);
        }
        EXPECT_EQ(Modes().FrontModeId(), MODE_RECT_ZOOM);   // a tool of its own stays
        EXPECT_EQ(CursorShown(), CURSOR_ZOOM);
    }
    Modes().OnRButtonDblClk(0, {5, 5});
    EXPECT_FALSE(Modes().HasMode(MODE_RECT_ZOOM));
}

// A one-shot mode lies over the running tool for a single drag. The tool logs one activation at
// its start and a second when the zoom hands back to it.
TEST_F(ViewModesTest, ZoomOnceOverAToolAndBack)
{
    Modes().StartMode(TOOL, nullptr, true);
    ASSERT_TRUE(Modes().PushOneShotMode(MODE_RECT_ZOOM));
    Drag({10, 10}, {30, 40});
    EXPECT_GT(g_ViewScale, 1.0);
    EXPECT_EQ(Modes().FrontModeId(), TOOL);
    EXPECT_EQ(CountLogged("11 activate"), 2);
    EXPECT_EQ(CountLogged("11 up"), 0);   // the tool never saw the zoom's button-up
}

TEST_F(ViewModesTest, RotationCentrePickedByAClick)
{
    const int cx = g_ViewProj.screenCenterX, cy = g_ViewProj.screenCenterY;   // point 1 is drawn here
    Modes().StartMode(MODE_FIX_ROTATION, nullptr, true);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"  回転の中心点を左クリックしてください。  "));
    EXPECT_EQ(ui.MessageBoxes().back().type & 0xF, static_cast<UINT>(MB_OK));
    EXPECT_EQ(CursorShown(), CURSOR_ROTATION_CENTRE);

    // An 11 pixel drag picks nothing although it starts exactly on point 1.
    Drag({cx, cy}, {cx + 11, cy});                 // a drag: nothing
    Drag({cx + 60, cy + 40}, {cx + 60, cy + 40});  // 5200 px² from point 1: a miss
    EXPECT_TRUE(Modes().HasMode(MODE_FIX_ROTATION));
    EXPECT_EQ(g_RotCenterMode, 0);

    // 40² + 50² = 4100 is near enough, while 60² + 40² = 5200 above was not.
    Drag({cx + 40, cy + 50}, {cx + 40, cy + 50});  // 4100 px²
    EXPECT_FALSE(Modes().HasMode(MODE_FIX_ROTATION));
    EXPECT_EQ(g_RotCenterMode, ROT_CENTER_FIXED);
    EXPECT_EQ(g_RotCenterSaved[0], 0.0);
    EXPECT_EQ(g_RotCenterSaved[1], 0.0);
    // The height 5 is point 1's; point 2 has 7.
    EXPECT_EQ(g_RotCenterSaved[2], 5.0);
    EXPECT_EQ(g_RedrawFlags, -1);
}

// ---- Linked files ----------------------------------------------------------------------

TEST(TextFlagLink, OnlyDocumentsAreLinks)
{
    struct Case {
        const char* name;
        bool document;
    };
    // Case does not matter and the last extension decides, so notes.pdf.sh is refused. A web
    // address is refused despite its .pdf ending, and so is a path ending in a slash.
    const Case cases[] = {
        {"report.pdf", true},       {"REPORT.PDF", true},      {"photos/site 1.jpg", true},
        {"x.sh", false},            {"a.desktop", false},      {"PELMO", false},
        {"PELMO.exe", false},       {"notes.pdf.sh", false},   {"http://example.org/a.pdf", false},
        {"", false},                {"folder.pdf/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDocumentLink(c.name), c.document);
    }
}

TEST(TextFlagLink, RefusedNamesFailAndDocumentsReachTheOpener)
{
    HeadlessUi ui;
    TestTempDir data;
    // Every name exists with the same script content, so a refusal comes from the name and not
    // from a missing file or its bytes.
    for (const char* name : {"report.pdf", "x.sh", "a.desktop", "PELMO"}) {
        WriteFileBytes(data.File(name), "#!/bin/sh\n");
    }
    // Linked names are looked up in the folder of the open data file, so this path must point into
    // the temporary folder.
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s/site.RND", data.Path().c_str());
    std::vector<LaunchRecord> launched;
    SetProcessLauncherForTesting([&](const LaunchRecord& r) {
        launched.push_back(r);
        return true;
    });
    struct Case {
        const char* name;
        int answer;
        bool opened;
        bool failed;
    };
    const Case cases[] = {
        {"report.pdf", IDYES, true, false}, {"report.pdf", IDNO, false, false}, {"x.sh", IDYES, false, true},
        {"a.desktop", IDYES, false, true},  {"PELMO", IDYES, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        launched.clear();
        ui.AnswerMessageBoxes({c.answer});
        OfferTextFlagLink(c.name);
        ASSERT_GE(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, "'" + std::string(c.name) + "'");
        EXPECT_EQ(ui.MessageBoxes()[0].type & 0xF0, static_cast<UINT>(MB_ICONQUESTION));
        // Checked with ASSERT because launched[0] is read next; answering No must leave the list
        // empty.
        ASSERT_EQ(launched.size(), c.opened ? 1u : 0u);
        if (c.opened) EXPECT_EQ(launched[0].argv.back(), data.File(c.name));
        // A refused name brings a second box after the question, while answering No ends quietly
        // with the question alone.
        ASSERT_EQ(ui.MessageBoxes().size(), c.failed ? 2u : 1u);
        if (c.failed) EXPECT_EQ(ui.MessageBoxes()[1].text, "Failed \n '" + std::string(c.name) + "'");
    }
    // The launcher refers to the local list launched, so it must not stay installed after this
    // test returns.
    SetProcessLauncherForTesting(nullptr);
    g_DataFilePath[0] = '\0';
}

} // namespace
