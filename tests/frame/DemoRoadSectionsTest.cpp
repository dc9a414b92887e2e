// A road over the demo site as a new user makes it (the TIN, three IPs with a
// curve, stations every 20 m, the section calculation) and the two windows
// that show its sections: every section line has the TIN's height at every
// offset of its width and is drawn without a gap; the longitudinal-profile and
// cross-section windows open beside each other whatever the order and wherever
// the cursor is, also on a small screen, and Escape closes each.
// Headless, the program with private folders.

#include "tests/frame/ProgramFixture.h"
#include "tests/frame/TurnAlignment.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/RouteSettings.h"
#include "modes/ModeHolder.h"
#include "sections/CrossSectionWindow.h"
#include "sections/ProfileWindow.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tin/TinHeight.h"

#include <cmath>
#include <vector>

namespace {

constexpr int SECTION_CALC_DIALOG = 2040, SECTION_CALC_START = 2177;

// A point of a section line: signed offset (left negative) and height.
struct LinePoint {
    double s, h;
};

class DemoRoadSectionsTest : public ProgramTest {
protected:
    void TearDown() override
    {
        CloseSectionWindows();
        g_IpCount = g_RsnStationCount = 0;
        ProgramTest::TearDown();
    }
    // The demo site's TIN, a road across it with a curve, stations every 20 m
    // and their sections from the TIN (the dialogs' start values otherwise).
    void MakeDemoRoad()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        Command(ID_TIN_CALC);
        ASSERT_GT(g_TriLineCount, 1000);
        ::MakeDemoRoad(ui, [this] { Command(ID_STATION_CALC); });
        ASSERT_GT(g_RsnStationCount, 20);
        ui.OnModal(SECTION_CALC_DIALOG, [](DialogDriver& d) { d.Click(SECTION_CALC_START); });
        ui.AnswerMessageBoxes({IDNO});
        Command(ID_JODN_CALC);
        ASSERT_EQ(g_SectionsComputed, 1);
        ASSERT_EQ(g_OdnCount, g_RsnStationCount);
    }
    // Station n's section line from its left end through the centre to its
    // right end, and its header.
    std::vector<LinePoint> SectionLine(int32_t n, stOdnStation* header)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        const stOdnStation* s = GetOdnRecord(lock.Block(), n);
        if (!s) return {};
        *header = *s;
        std::vector<LinePoint> line;
        for (int32_t r = s->leftCount; r >= 1; --r) line.push_back({OdnRow(s, r)->leftOffset, OdnRow(s, r)->leftHeight});
        line.push_back({0.0, s->groundHeight});
        for (int32_t r = 1; r <= s->rightCount; ++r) line.push_back({OdnRow(s, r)->rightOffset, OdnRow(s, r)->rightHeight});
        return line;
    }
    static double HeightAt(const std::vector<LinePoint>& line, double s)
    {
        for (size_t k = 1; k < line.size(); ++k)
            if (s <= line[k].s) {
                const LinePoint& a = line[k - 1];
                const LinePoint& b = line[k];
                return b.s > a.s ? a.h + (b.h - a.h) * (s - a.s) / (b.s - a.s) : b.h;
            }
        return line.back().h;
    }
    static CRect WindowRect(const CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
};

} // namespace

// Sampled every 10 cm, each line is the TIN's height under the plan point of
// that offset wherever the TIN lies there: no crossing of a TIN line is lost
// between the centre and either end.
TEST_F(DemoRoadSectionsTest, SectionLinesHaveTheTinHeightAcrossTheirWidth)
{
    MakeDemoRoad();
    for (int32_t n = 1; n <= g_OdnCount; ++n) {
        SCOPED_TRACE(n);
        stOdnStation h{};
        const std::vector<LinePoint> line = SectionLine(n, &h);
        ASSERT_GE(line.size(), 3u);
        int compared = 0;
        for (double s = line.front().s; s <= line.back().s; s += 0.1) {
            const double ux = s < 0 ? h.leftUnitX : h.rightUnitX, uy = s < 0 ? h.leftUnitY : h.rightUnitY;
            const double x = h.centreX + std::fabs(s) * ux, y = h.centreY + std::fabs(s) * uy;
            double z = 0.0;
            if (!TinFindTriangleZ(x, y, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr)) continue;
            ++compared;
            ASSERT_NEAR(HeightAt(line, s), z, 1e-6) << "offset " << s;
        }
        EXPECT_GT(compared, 100);
    }
}

// The window draws every segment of the shown line, the centre's two
// included, on the first stations (BP first).
TEST_F(DemoRoadSectionsTest, CrossSectionWindowDrawsTheWholeLine)
{
    MakeDemoRoad();
    Command(ID_CROSS_SECTION_WINDOW);
    COudanDlg* w = OudanWindow();
    ASSERT_NE(w, nullptr);
    const COLORREF c = g_OdnColors[1];
    const uint32_t lineColor = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    for (int32_t n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(g_OdnCurrent, n);
        w->RepaintNow();
        stOdnStation h{};
        const std::vector<LinePoint> line = SectionLine(n, &h);
        int checked = 0;
        for (size_t k = 1; k < line.size(); ++k) {
            const POINT a = w->View().ToScreen(line[k - 1].s, line[k - 1].h);
            const POINT b = w->View().ToScreen(line[k].s, line[k].h);
            if (std::abs(a.x - b.x) + std::abs(a.y - b.y) < 10) continue;   // the point dots cover it
            const POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            if (!w->View().Contains(mid)) continue;
            bool drawn = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) drawn |= ui.SurfacePixel(w->m_hWnd, mid.x + dx, mid.y + dy) == lineColor;
            EXPECT_TRUE(drawn) << "segment " << line[k - 1].s << " .. " << line[k].s;
            ++checked;
        }
        EXPECT_GT(checked, 5);
        w->StepSection(-1);
    }
}

// Both windows at once, opened in either order with the cursor on either side
// of the view: they never cover each other; on a 1280 x 800 screen too, and
// both stay over the view.
TEST_F(DemoRoadSectionsTest, ProfileAndCrossSectionWindowsOpenBesideEachOther)
{
    MakeDemoRoad();
    CRect view;
    g_MainView->GetWindowRect(&view);
    for (bool small : {false, true}) {
        if (small) {
            app.m_pMainWnd->MoveWindow(0, 0, 1280, 800);
            ui.Pump();
            g_MainView->GetWindowRect(&view);
        }
        for (bool profileFirst : {true, false}) {
            for (bool cursorRight : {true, false}) {
                SCOPED_TRACE(std::string(small ? "1280 x 800, " : "") + (profileFirst ? "profile first, " : "cross section first, ") +
                             (cursorRight ? "cursor right" : "cursor left"));
                SetCursorPos(cursorRight ? view.right - 20 : view.left + 20, view.CenterPoint().y);
                for (UINT command : profileFirst ? std::vector<UINT>{ID_PROFILE_WINDOW, ID_CROSS_SECTION_WINDOW}
                                                 : std::vector<UINT>{ID_CROSS_SECTION_WINDOW, ID_PROFILE_WINDOW})
                    Command(command);
                ASSERT_NE(g_ProfileDlg, nullptr);
                ASSERT_NE(OudanWindow(), nullptr);
                const CRect profile = WindowRect(g_ProfileDlg), cross = WindowRect(OudanWindow());
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&profile, &cross))
                    << "profile " << profile.left << "," << profile.top << " " << profile.right << "," << profile.bottom
                    << " cross section " << cross.left << "," << cross.top << " " << cross.right << "," << cross.bottom;
                for (const CRect& r : {profile, cross}) {
                    EXPECT_GE(r.left, view.left);
                    EXPECT_LE(r.right, view.right);
                    EXPECT_GE(r.top, view.top);
                    EXPECT_LE(r.bottom, view.bottom);
                }
                CloseSectionWindows();
                ui.Pump();
            }
        }
    }
}

// Escape closes each window, from the window or from one of its fields.
TEST_F(DemoRoadSectionsTest, EscapeClosesEitherWindow)
{
    MakeDemoRoad();
    constexpr int GRID_FIELD = 1332;
    for (bool inField : {false, true}) {
        SCOPED_TRACE(inField ? "from the grid field" : "from the window");
        Command(ID_PROFILE_WINDOW);
        Command(ID_CROSS_SECTION_WINDOW);
        for (CWnd* w : {static_cast<CWnd*>(g_ProfileDlg), static_cast<CWnd*>(OudanWindow())}) {
            ASSERT_NE(w, nullptr);
            DialogDriver d(ui, w->m_hWnd);
            w->SetFocus();
            if (inField) ::SetFocus(d.Item(GRID_FIELD));
            d.PressEscape();
        }
        EXPECT_EQ(g_ProfileDlg, nullptr);
        EXPECT_EQ(OudanWindow(), nullptr);
        EXPECT_EQ(g_OdnCurrent, 0);
    }
}
