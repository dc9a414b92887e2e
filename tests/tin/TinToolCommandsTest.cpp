// The frame's TIN tool commands in the running frame with a scripted user: the
// automatic-outline dialog (a new outline, a kept outline as the guide with the
// flags restored, the stop by the secondary button), the questions of the
// unused-point deletion, and the commands' enabled states.

#include "app/StartValues.h"
#include "modes/PickLists.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/AutoOutline.h"
#include "tin/BndAutoDlg.h"

#include <algorithm>

#include <string>

namespace {

constexpr int IDD_BND_AUTO = 1987;
constexpr int IDC_DISTANCE = 1563;
constexpr int IDC_RUN = 2126;

class TinToolCommandsTest : public TinDocTest {
protected:
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    // Runs the dialog with this distance and the run button.
    void RunOutlineDialog(const std::string& distance)
    {
        ui.OnModal(IDD_BND_AUTO, [distance](DialogDriver& d) {
            d.SetText(IDC_DISTANCE, distance);
            d.Click(IDC_RUN);
        });
        Command(2331);
    }
    std::vector<int32_t> Outline() const { return {g_BndList + 1, g_BndList + 1 + g_BndList[0]}; }
    bool Closed() const { return g_BndList[0] >= 3 && g_BndList[g_BndList[0] + 1] == g_BndList[1]; }
};

TEST_F(TinToolCommandsTest, AutoOutlineTracesANewOutlineAroundThePoints)
{
    LoadDocument({}, UniformSites(400, 0.0, 100.0, 21));
    g_RndValid = -1;
    g_DataSize = 100.0;
    RunOutlineDialog("12");
    ASSERT_TRUE(Closed());
    for (const int32_t p : Outline()) EXPECT_EQ(g_RndPoints[p].state & 0x01, 0x01);
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_EQ(g_BndAutoDlg, nullptr);
}

TEST_F(TinToolCommandsTest, AKeptOutlineGuidesTheRunAndTheFlagsComeBack)
{
    LoadDocument({}, UniformSites(400, 0.0, 100.0, 22));
    g_RndValid = -1;
    g_DataSize = 100.0;
    RunOutlineDialog("12");
    ASSERT_TRUE(Closed());
    const std::vector<int32_t> first = Outline();
    std::vector<int16_t> flags;
    for (int32_t k = 1; k <= g_RndCount; ++k) flags.push_back(g_RndPoints[k].flag1);
    // "No" keeps the outline as the guide: only the points inside it take part.
    ui.AnswerMessageBoxes({IDNO});
    RunOutlineDialog("12");
    ASSERT_TRUE(Closed());
    for (int32_t k = 1; k <= g_RndCount; ++k) EXPECT_EQ(g_RndPoints[k].flag1, flags[k - 1]) << k;
    for (const int32_t p : Outline())
        EXPECT_TRUE(std::find(first.begin(), first.end(), p) != first.end() ||
                    InsideRing([&] {
                        std::vector<int32_t> ring{static_cast<int32_t>(first.size())};
                        ring.insert(ring.end(), first.begin(), first.end());
                        ring.push_back(first.front());
                        return ring;
                    }(), g_RndPoints[p].X, g_RndPoints[p].Y))
            << p;
}

TEST_F(TinToolCommandsTest, TheSecondaryButtonStopsTheRunAndKeepsThePartialOutline)
{
    LoadDocument({}, UniformSites(3000, 0.0, 100.0, 23));
    g_RndValid = -1;
    g_DataSize = 100.0;
    g_MainViewHwnd = nullptr;
    ui.KeyDownAtPoll(VK_RBUTTON, 2);
    ui.AnswerMessageBoxes({IDOK, IDYES});
    RunOutlineDialog("3");
    EXPECT_FALSE(Closed());
    EXPECT_GE(g_BndList[0], 1);
    bool asked = false;
    for (const std::string& text : BoxTexts()) asked = asked || text.find(U8(u8"中止")) != std::string::npos;
    EXPECT_TRUE(asked);
}

TEST_F(TinToolCommandsTest, DeletingUnusedPointLinesAsksBeforeMergedLinesGo)
{
    std::vector<Site> sites;
    for (int i = 1; i < 5; ++i)
        for (int j = 1; j < 5; ++j) sites.push_back({20.0 * i, 20.0 * j});
    MakeTin(SquareOutline(100.0), sites);
    g_TriValid = -1;
    const int32_t unused = g_RndCount;
    g_RndPoints[unused].flag1 = 1;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        if (TriPoint(l.start) == unused || TriPoint(l.end) == unused) l.start = -TriPoint(l.start), l.end = -TriPoint(l.end);
    }
    const auto before = LineRecords();
    ui.AnswerMessageBoxes({IDNO});
    Command(2406);
    EXPECT_TRUE(SameLineRecords(before, LineRecords()));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    ui.AnswerMessageBoxes({IDYES});
    Command(2406);
    EXPECT_LT(g_TriLineCount, static_cast<int32_t>(before.size()));
    EXPECT_EQ(CheckTinLines(), "");
}

TEST_F(TinToolCommandsTest, EnabledStates)
{
    struct Case {
        UINT id;
        int32_t rndValid, triValid;
        bool enabled;
    };
    const Case cases[] = {
        {2331, 0, 0, false}, {2331, -1, 0, true},  {2401, -1, 0, false}, {2401, 0, -1, true},
        {2406, -1, 0, false}, {2406, 0, -1, true}, {2390, -1, -1, false}, {2393, -1, -1, false},
    };
    for (const Case& c : cases) {
        g_RndValid = c.rndValid;
        g_TriValid = c.triValid;
        EXPECT_EQ(ui.QueryCmdUI(frame, c.id).enabled, c.enabled) << c.id << " " << c.rndValid << c.triValid;
    }
}

} // namespace
