// The control rows of the longitudinal-profile and cross-section windows as the
// Qt peer shows them (offscreen): every caption fits the room its widget gives
// it, and the picture buttons (colours, whole view, zoom box) show their
// pictures instead of a caption.

#include "sections/CrossSectionWindow.h"
#include "sections/ProfileWindow.h"
#include "sections/ShiftWindow.h"
#include "modes/ToolWindows.h"

#include "alignment/AlignmentRecords.h"
#include "app/DataStore.h"
#include "platform/qt/QtPeer.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Opens each section window on a small made-up route and measures its captions through the Qt
// peer. SetUp fills two stations and their matching section records, a test creates one window,
// and ExpectWholeCaptions walks its controls. The windows are reached through globals, which
// TearDown uses to close whatever a test left open. The three ids here are the buttons that must
// show no text.
constexpr int COLOURS = 1195, WHOLE_VIEW = 1025, ZOOM_BOX = 1100;

class SectionWindowCaptionsTest : public ::testing::Test {
protected:
    SectionWindowCaptionsTest() : ui(true) {}
    void SetUp() override
    {
        RegisterTerravaResources();
        std::copy(std::begin(ODN_DEFAULT_COLORS), std::end(ODN_DEFAULT_COLORS), g_OdnColors);
        g_ProfileDlgRect = RECT{};
        FreeOdnBlocks();
        // The capacity has to be set before ResizeOdnBlocks, which takes no size argument.
        g_OdnCapacity = 16;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
        ASSERT_EQ(ResizeRsnArray(4), 0);
        g_RsnStationCount = g_OdnCount = g_OdnShownCount = 2;
        // Held to the end of SetUp, since the record pointers below point into the locked block.
        COdnBlockLock lock(g_OdnBlockMem);
        for (int32_t i = 1; i <= 2; ++i) {
            g_RsnStations[i] = stRsnStation{};
            // Stations count from 1, so the two lie at chainages 0 and 20, and each section record
            // repeats its station's chainage.
            g_RsnStations[i].chainage = 20.0 * (i - 1);
            stOdnStation* s = GetOdnRecord(lock.Block(), i);
            s->number = i;
            s->chainage = g_RsnStations[i].chainage;
            s->groundHeight = 5.0;
        }
    }
    void TearDown() override
    {
        // The windows go first, while the station array and section blocks they were opened on
        // still exist.
        if (OudanWindow()) OudanWindow()->DestroyWindow();
        if (g_OdnSftDlg) g_OdnSftDlg->DestroyWindow();
        if (g_ProfileDlg) g_ProfileDlg->DestroyWindow();
        ResizeRsnArray(0);
        g_RsnStationCount = g_OdnShownCount = 0;
        FreeOdnBlocks();
    }
    // Every shown caption of the window's controls fits its widget; the
    // picture buttons show no caption.
    void ExpectWholeCaptions(CWnd* window)
    {
        ui.Pump();
        int captions = 0;
        // Only direct children are visited; hidden controls and those without a peer state are
        // passed over.
        for (HWND h = ::GetWindow(window->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            PeerWidgetState s;
            if (!::IsWindowVisible(h) || !PeerWidgetStateOf(h, &s) || !s.visible) continue;
            const int id = ::GetDlgCtrlID(h);
            SCOPED_TRACE("control " + std::to_string(id) + " \"" + s.text + "\"");
            if (id == COLOURS || id == WHOLE_VIEW || id == ZOOM_BOX) {
                EXPECT_EQ(s.text, "") << "a picture button shows its caption";
                continue;
            }
            if (s.text.empty()) continue;
            ++captions;
            EXPECT_LE(s.textWidth, s.textRoom);
        }
        // Keeps the check from passing on an empty window: at least three captions must have been
        // measured.
        EXPECT_GT(captions, 2);
    }

    HeadlessUi ui;
};

} // namespace

TEST_F(SectionWindowCaptionsTest, ProfileWindow)
{
    // The pointer is not kept: the window is found again through g_ProfileDlg, and TearDown
    // destroys it.
    new CVorikDlg(nullptr);
    ASSERT_NE(g_ProfileDlg, nullptr);
    ExpectWholeCaptions(g_ProfileDlg);
}

TEST_F(SectionWindowCaptionsTest, CrossSectionWindow)
{
    new COudanDlg(nullptr);
    ResetOudanView();
    ASSERT_NE(OudanWindow(), nullptr);
    ExpectWholeCaptions(OudanWindow());
}

TEST_F(SectionWindowCaptionsTest, ShiftWindow)
{
    new CODN_SFT(nullptr);
    ASSERT_NE(g_OdnSftDlg, nullptr);
    ExpectWholeCaptions(g_OdnSftDlg);
}
