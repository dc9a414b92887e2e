// The section calculations as the commands run them: the save question, the
// memory message, the interval run from the TIN-line crossings, a missing or
// damaged contour work file, and stations without random points, each with
// what the calculation left.

#include "sections/SectionCalcRun.h"

#include "alignment/JdnInfo.h"
#include "alignment/RouteSettings.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "modes/ToolWindows.h"
#include "sections/CrossOdnDlg.h"
#include "sections/SectionCalc.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/sections/SectionCalcFixture.h"
#include "tests/sections/SectionTestTin.h"
#include "tests/support/AtFirstPump.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace section_calc;

TEST_F(SectionCalcTest, SaveQuestionAndMemoryFailure)
{
    HeadlessUi ui;
    LoadTestTin(SquareTin(100.0, Plane));
    SetStations({MakeStation(0.0, 50, 50, 1, 0, 5, 5, "Q")});
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_EQ(CalcJodnSections(JODN_SOURCE_TIN), IDNO);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"縦横断計算終了。\n計算結果を保存しますか"));
    EXPECT_EQ(g_SectionsComputed, 1);
    EXPECT_EQ(g_ShowSections, -1);
    EXPECT_STREQ(g_JdnInfoLine2, "[     1] / [     1]");

    for (const bool follow : {false, true}) {
        ui.ClearMessageBoxes();
        FreeOdnBlocks();
        FailNextGlobalAllocations(1);
        EXPECT_EQ(follow ? CalcJodnFollowTin() : CalcJodnSections(JODN_SOURCE_TIN), JODN_RESULT_FAILED);
        FailNextGlobalAllocations(0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"縦横断計算作業用メモリ１が確保できませんでした。"));
        EXPECT_EQ(g_OdnShownCount, 0);
    }
}

// ---- From the TIN-line crossings -----------------------------------------------------

TEST_F(SectionCalcTest, TinLineCrossingCases)
{
    HeadlessUi ui;
    LoadTestTin(SquareTin(100.0, Plane));
    SetIpBox(0, 0, 100, 100);
    SetStations({MakeStation(0.0, 40, 50, 1, 0, 5, 25, "M")});

    // Interval 10 on a 25 m side: 10, 20 and the side's end in the TIN.
    g_OdnSource = 1;
    g_StationPitch[1] = 10.0;
    EXPECT_EQ(CalcCrossOdnSections(), 0);
    EXPECT_EQ(g_SectionsComputed, 1);
    std::vector<Row> right = Side(1, 1);
    ASSERT_EQ(right.size(), 3u);
    const double at[] = {10, 20, 25};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(right[k].d, at[k], 1e-9);
        EXPECT_NEAR(right[k].h, Plane(right[k].x, right[k].y), 1e-9);
    }
    EXPECT_NEAR(Header(1).groundHeight, Plane(40, 50), 1e-9);
    EXPECT_EQ(Header(1).centreFlag, 0);

    // Plan surface only: nothing unless both ends of a line are plan points.
    g_OdnSource = 0;
    g_OdnPlanOnly = 1;
    ASSERT_FALSE(ComputeCrossOdnSections().failed);
    EXPECT_TRUE(Side(1, 0).empty() && Side(1, 1).empty());
    EXPECT_EQ(Header(1).groundHeight, 0.0);
    for (int32_t k = 1; k <= g_RndCount; ++k) std::snprintf(g_RndPoints[k].name, sizeof g_RndPoints[k].name, "_%c%d", "cFhN"[k % 4], k);
    ASSERT_FALSE(ComputeCrossOdnSections().failed);
    EXPECT_EQ(Side(1, 1).size(), 2u);   // the diagonal and the end
    EXPECT_NEAR(Header(1).groundHeight, Plane(40, 50), 1e-9);

    // A block that cannot be had stops with the message.
    ui.ClearMessageBoxes();
    FreeOdnBlocks();
    FailNextGlobalAllocations(1);
    EXPECT_EQ(CalcCrossOdnSections(), JODN_RESULT_FAILED);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"縦横断計算作業用メモリ１が確保できませんでした。"));
    EXPECT_EQ(g_OdnShownCount, 0);
}

// ---- From the contour lines ----------------------------------------------------------

TEST_F(SectionContoursTest, MissingOrDamagedFileChangesNothing)
{
    HeadlessUi ui;
    SetStations({MakeStation(0.0, 0, 0, 0, 1, 10, 10, "S")});
    WriteContours({{51.0, {{-5, 4}, {5, 4}}}});
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_EQ(CalcJodnFromContours(JODN_CONTOURS), IDYES);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_SectionsComputed, 1);
    EXPECT_EQ(g_OdnShownCount, 1);

    // A polyline longer than the calculation takes (written by hand: the
    // contour writers split such lines).
    std::string bytes;
    auto put = [&](int16_t code, double a, double b) {
        stContourRec r{code, a, b};
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    };
    put(CONTOUR_CODE_STRAIGHT, 52.0, 2004);
    for (int k = 0; k < 2004; ++k) put(0, -5.0 + 0.005 * k, 2.0);
    const struct {
        const char* what;
        std::function<void()> make;
        const char8_t* text;
    } cases[] = {
        {"no work file", [] { std::remove(g_ContourTempPath1); }, u8"等高線データファイルが見つかりません。"},
        {"an overlong polyline", [&] { ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, bytes)); }, nullptr},
        {"a cut work file", [&] { ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, bytes.substr(0, 100))); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        ui.ClearMessageBoxes();
        EXPECT_EQ(CalcJodnFromContours(JODN_CONTOURS), JODN_RESULT_FAILED);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        if (c.text) EXPECT_EQ(ui.MessageBoxes()[0].text, U8(c.text));
        EXPECT_EQ(g_OdnShownCount, 1);
        EXPECT_EQ(Side(1, 1).size(), 2u);
    }
}

// ---- From the random points ----------------------------------------------------------

TEST_F(SectionRndTest, CentreHeightsAndStationsWithoutPoints)
{
    g_ExtractWidth = 0.2;
    // More than three points near the centre on each side: the highest left out.
    SetPoints({{-0.1, 0, 10}, {-0.2, 0, 10}, {-0.3, 0, 10}, {-0.35, 0, 14}, {0.1, 0, 10}, {0.2, 0, 10}, {0.3, 0, 10},
               {0.35, 0, 14}});
    SetStations({MakeStation(0.0, 0, 0, 1, 0, 5, 5, "C")});
    ASSERT_FALSE(ComputeJodnFromRnd().failed);
    EXPECT_NEAR(Header(1).groundHeight, 10.0, 1e-9);

    // Stations 2 and 3 without points between 10 m and 16 m; without station
    // 4's points they take station 1's height.
    const std::vector<std::array<double, 3>> first = {{0, -2, 10}, {0, -1, 10}, {0, 1, 10}, {0, 2, 10}};
    const std::vector<std::array<double, 3>> fourth = {{30, -2, 16}, {30, -1, 16}, {30, 1, 16}, {30, 2, 16}};
    std::vector<std::array<double, 3>> both = first;
    both.insert(both.end(), fourth.begin(), fourth.end());
    const struct {
        std::vector<std::array<double, 3>> points;
        double h2, h3;
    } cases[] = {{both, 12, 14}, {first, 10, 10}};
    for (const auto& c : cases) {
        SetPoints(c.points);
        SetStations({MakeStation(0.0, 0, 0, 0, 1, 5, 5, "1"), MakeStation(10.0, 10, 0, 0, 1, 5, 5, "2"),
                     MakeStation(20.0, 20, 0, 0, 1, 5, 5, "3"), MakeStation(30.0, 30, 0, 0, 1, 5, 5, "4")});
        HeadlessUi ui;
        ui.AnswerMessageBoxes({IDNO});
        EXPECT_EQ(CalcJodnFromRnd(), IDNO);
        EXPECT_EQ(g_SectionsComputed, 1);
        EXPECT_NEAR(g_RsnStations[2].profileHeight, c.h2, 1e-9);
        EXPECT_NEAR(g_RsnStations[3].profileHeight, c.h3, 1e-9);
        EXPECT_NEAR(Header(3).groundHeight, c.h3, 1e-9);
        EXPECT_EQ(Header(2).centreFlag, 1);
        EXPECT_EQ(g_RsnStations[2].heightValid, 0);
        EXPECT_EQ(Side(2, 1).size(), 0u);
    }

    // A block that cannot be had: the memory message alone, no finished note
    // and no save question, nothing shown as computed.
    HeadlessUi ui;
    FreeOdnBlocks();
    FailNextGlobalAllocations(1);
    EXPECT_EQ(CalcJodnFromRnd(), JODN_RESULT_FAILED);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"縦横断計算作業用メモリ１が確保できませんでした。"));
    EXPECT_EQ(g_SectionsComputed, 0);
    EXPECT_EQ(g_OdnShownCount, 0);
}

}   // namespace

namespace {

using namespace section_calc;

// The cross-shaped sections window takes no input while its Calc computes the
// sections (the calculation lets the screen run): its close box or Close
// button would free the window under the command still running in it, and a
// setting changed in the middle would not be the one the sections were made
// with. The window stays, computed, with its settings as they were.
TEST_F(SectionCalcTest, TheCrossWindowTakesNoInputWhileItsSectionsAreComputed)
{
    constexpr int IDC_CURVE = 1284, IDC_CALC = 2177, IDC_CLOSE = 1453;
    HeadlessUi ui;
    LoadTestTin(SquareTin(100.0, Plane));
    SetIpBox(0, 0, 100, 100);
    std::vector<stRsnStation> stations;
    for (int i = 0; i < 400; ++i) stations.push_back(MakeStation(i * 0.2, 10 + i * 0.2, 50, 0, 1, 20, 20, "M"));
    SetStations(stations);
    g_OdnSource = 1;
    g_StationPitch[1] = 10.0;
    const struct {
        const char* name;
        std::function<void(HWND)> act;
    } cases[] = {
        {"the close box", [](HWND w) { UserInputClose(w); }},
        {"the Close button", [](HWND w) { UserInputClick(::GetDlgItem(w, IDC_CLOSE)); }},
        {"a setting", [](HWND w) { UserInputClick(::GetDlgItem(w, IDC_CURVE)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new CCrossOdn;
        ui.Pump();
        auto* w = static_cast<CCrossOdn*>(g_CrossOdnDlg);
        ASSERT_NE(w, nullptr);
        const HWND hwnd = w->m_hWnd;
        ui.AnswerMessageBoxes({IDNO});
        ASSERT_TRUE(ClickWithActionAtFirstPump(::GetDlgItem(hwnd, IDC_CALC), [&] { c.act(hwnd); }, ui.clock))
            << "the calculation let the screen run";
        ASSERT_EQ(g_CrossOdnDlg, w) << "the window is still there";
        EXPECT_TRUE(::IsWindowEnabled(hwnd));
        EXPECT_EQ(w->m_Computed, 1);
        EXPECT_EQ(g_OdnInterpolation, 0);
        w->DestroyWindow();
        ui.Pump();
    }
    g_OdnSource = 0;
}

} // namespace
