// The keys the four section windows share, as a table over the windows: the
// arrows pan the picture (left and right not while a text field has the caret),
// Enter ends a field's input and takes the typed value, and Escape closes
// each window as its close box does.

#include "sections/CrossSectionWindow.h"
#include "sections/ProfileWindow.h"
#include "sections/QuickSectionWindow.h"
#include "sections/ShiftWindow.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "modes/ToolWindows.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/user/WinUser.h"
#include "resources/ProgramResources.h"
#include "sections/QdnSection.h"
#include "sections/QuickSections.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// Drives four section windows through one set of global stations and sections, so a key that
// behaves differently in one of them shows up as a failure naming that window. SetUp fills the
// global stores first, then each test walks the table, opens a window, works its controls by id
// through DialogDriver and reads the result back through CSectionWindowBase. Open windows are
// found again through their global pointers, which is also how a test sees that one has closed.
// Each window is closed before the next one opens, and TearDown closes what a failed test left
// behind.
constexpr int GRID = 1332, SECTION = 1334, FIT = 1025;

enum class eWindow { Cross, Profile, Quick, Shift };
struct stWindowKeys {
    eWindow window;
    const char* name;
    bool sectionFieldKeepsArrows;   // left and right stay in the section field
};

constexpr stWindowKeys WINDOWS[] = {
    {eWindow::Cross, "cross section", true},
    {eWindow::Profile, "profile", false},
    {eWindow::Quick, "quick section", false},
    {eWindow::Shift, "shift", true},
};

class SectionWindowKeysTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. The capacity is set
    // before ResizeOdnBlocks, and the blocks are cleared before any record is filled.
    void SetUp() override
    {
        RegisterTerravaResources();
        std::copy(std::begin(ODN_DEFAULT_COLORS), std::end(ODN_DEFAULT_COLORS), g_OdnColors);
        g_ProfileDlgRect = RECT{};
        g_StationListSel = 0;
        g_QdnBrowse = 0;
        FreeOdnBlocks();
        g_OdnCapacity = 8;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
        g_OdnCount = g_OdnShownCount = 3;
        g_OdnSftCount = g_OdnSftExtra = 0;
        g_OdnViewWidth = g_OdnViewHeight = 50.0;
        ASSERT_EQ(ResizeRsnArray(5), 0);
        g_RsnStationCount = 3;
        // Held to the end of SetUp, because the station pointers taken in the loop point into the
        // locked block.
        COdnBlockLock lock(g_OdnBlockMem);
        for (int32_t i = 1; i <= 3; ++i) {
            stRsnStation& st = g_RsnStations[i];
            st = stRsnStation{};
            std::snprintf(st.name, sizeof st.name, "NO%d", i);
            // Stations count from 1, so i = 1, 2, 3 gives chainages 0, 20 and 40, with profile
            // heights 101, 102 and 103.
            st.chainage = 20.0 * (i - 1);
            st.profileHeight = 100.0 + i;
            st.heightValid = 1;
            stOdnStation* s = GetOdnRecord(lock.Block(), i);
            s->number = i;
            s->chainage = st.chainage;
            s->groundHeight = 100.0;
            s->leftUnitX = 1.0;
            s->rightUnitX = -1.0;
            std::snprintf(s->name, sizeof s->name, "NO%d", i);
            s->leftCount = s->rightCount = 1;
            OdnRow(s, 1)->leftOffset = -10.0;
            OdnRow(s, 1)->leftHeight = 100.0;
            OdnRow(s, 1)->rightOffset = 10.0;
            OdnRow(s, 1)->rightHeight = 104.0;
        }
        // Entries 1 and 2 are the ones filled, and their distances 0 to 40 span the chainages of
        // the three stations. The left side is copied last, once the right one is complete.
        stQdnSection& q = g_QdnSection;
        q.right.count = q.left.count = 2;
        q.right.distance[1] = 0.0;
        q.right.distance[2] = 40.0;
        q.right.height[1] = 10.0;
        q.right.height[2] = 12.0;
        q.left = q.right;
    }
    // Windows go first and the queue is pumped before the counts and blocks are released, so no
    // window outlives the data set up for it.
    void TearDown() override
    {
        for (eWindow w : {eWindow::Cross, eWindow::Profile, eWindow::Quick, eWindow::Shift})
            if (CWnd* open = Handle(w)) open->DestroyWindow();
        ui.Pump();
        g_QdnSection.right.count = g_QdnSection.left.count = 0;
        ResizeRsnArray(0);
        g_RsnStationCount = 0;
        g_OdnShownCount = g_OdnCount = 0;
        FreeOdnBlocks();
    }
    static CWnd* Handle(eWindow w)
    {
        switch (w) {
        case eWindow::Cross: return OudanWindow();
        case eWindow::Profile: return g_ProfileDlg;
        case eWindow::Quick: return g_QuickOdnDlg;
        case eWindow::Shift: return g_OdnSftDlg;
        }
        return nullptr;
    }
    // The new window is not kept from its creation but looked up through Handle after a pump. Null
    // means either that no window is open or that it is not a CSectionWindowBase, so callers
    // assert on the result.
    CSectionWindowBase* Open(eWindow w)
    {
        switch (w) {
        case eWindow::Cross:
            new COudanDlg(nullptr);
            ResetOudanView();
            break;
        case eWindow::Profile: new CVorikDlg(nullptr); break;
        case eWindow::Quick: MakeToolWindow(DLG_QUICK_SECTION, nullptr); break;
        case eWindow::Shift: MakeToolWindow(DLG_SECTION_SHIFT, nullptr); break;
        }
        ui.Pump();
        auto* open = dynamic_cast<CSectionWindowBase*>(Handle(w));
        if (!open) return nullptr;
        open->ShowWindow(SW_SHOW);   // the quick-section window shows with its first section
        open->RepaintNow();
        return open;
    }

    HeadlessUi ui;
};

TEST_F(SectionWindowKeysTest, ArrowsPanUnlessATextFieldTakesLeftAndRight)
{
    struct stCase {
        int focus;   // the control with the focus
        int vk;
        bool sideField;   // the section field has the focus: only the windows where it keeps left and right
        bool pans;
    };
    const stCase cases[] = {
        {FIT, VK_LEFT, false, true},  {FIT, VK_RIGHT, false, true}, {GRID, VK_LEFT, false, false},
        {GRID, VK_RIGHT, false, false}, {GRID, VK_UP, false, true}, {GRID, VK_DOWN, false, true},
        {SECTION, VK_LEFT, true, false},
    };
    for (const stWindowKeys& win : WINDOWS) {
        SCOPED_TRACE(win.name);
        CSectionWindowBase* w = Open(win.window);
        ASSERT_NE(w, nullptr);
        DialogDriver d(ui, w->m_hWnd);
        for (const stCase& c : cases) {
            // The profile and quick section windows skip this case, so they run six of the seven;
            // nothing is claimed about their section field.
            if (c.sideField && !win.sectionFieldKeepsArrows) continue;
            SCOPED_TRACE(c.vk);
            SCOPED_TRACE(c.focus);
            ::SetFocus(d.Item(c.focus));
            // Pans add up from case to case within one window, so each key is judged by the change
            // it makes, not by an absolute position.
            const stSectionNavigation before = w->Navigation();
            d.PressKey(c.vk);
            const stSectionNavigation after = w->Navigation();
            const bool panned = after.panX != before.panX || after.panY != before.panY;
            EXPECT_EQ(panned, c.pans);
            // Left must lower panX and up must raise panY; right and down are checked only for
            // whether the picture moved.
            if (c.vk == VK_LEFT && c.pans) EXPECT_LT(after.panX, before.panX);
            if (c.vk == VK_UP) EXPECT_GT(after.panY, before.panY);
        }
        w->DestroyWindow();
        ui.Pump();
    }
}

TEST_F(SectionWindowKeysTest, EnterTakesTheTypedValueAndEscapeCloses)
{
    for (const stWindowKeys& win : WINDOWS) {
        SCOPED_TRACE(win.name);
        CSectionWindowBase* w = Open(win.window);
        ASSERT_NE(w, nullptr);
        DialogDriver d(ui, w->m_hWnd);
        ::SetFocus(d.Item(GRID));
        d.SetText(GRID, "5");
        d.PressEnter();
        EXPECT_DOUBLE_EQ(w->GridInterval(), 5.0);

        ::SetFocus(d.Item(GRID));
        d.SetText(GRID, "7");
        // The window may be gone from here on, so the checks below go through Handle and no longer
        // touch w.
        d.PressEscape();
        ui.Pump();
        EXPECT_EQ(Handle(win.window), nullptr);
        // Reached with a window only when the expectation above failed; closing it keeps that
        // failure from spilling into the next window's turn.
        if (CWnd* open = Handle(win.window)) open->DestroyWindow();
        ui.Pump();
    }
}

} // namespace
