// The DXF drape: heights from the TIN as the search grid finds them, vertices
// off the TIN kept, and commands that wait until the drape is done.

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/WindowHelpers.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/DxfDrape.h"
#include "tests/render/SceneFixture.h"
#include "tin/TriMeshSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds the order in which RecordProc handled the messages, not the order of posting. The fixture
// does not clear it, so a test that reads it clears it first.
std::vector<std::string> g_log;

LRESULT CALLBACK RecordProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) g_log.push_back("command");
    if (msg == WM_USER + 1) g_log.push_back("user");
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registers the class on the first call only, because a second RegisterClass under the same name
// would fail. The caller owns the window and destroys it.
HWND RecorderWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordProc;
        wc.lpszClassName = "DrapeRecorder";
        RegisterClass(&wc);
        registered = true;
    }
    return CreateWindowEx(0, "DrapeRecorder", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

// Vertices at plan positions (X, Y), elevation 777.
void LoadVertices(const std::vector<std::pair<double, double>>& at)
{
    // Records count from 1: list entry i goes to slot i + 1 and slot 0 stays unused, so n vertices
    // need at least n + 1 slots. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(ResizeDxfVertexArray(static_cast<int32_t>(at.size()) + 2), 0);
    auto* p = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    for (size_t i = 0; i < at.size(); ++i) {
        p[i + 1] = stDxfVertex{};
        p[i + 1].X = at[i].first;
        p[i + 1].Y = at[i].second;
        p[i + 1].Z = 777;
    }
    GlobalUnlock(g_DxfVertices);
    g_DxfVertexCount = static_cast<int32_t>(at.size());
}

std::vector<double> Heights()
{
    std::vector<double> z;
    const auto* p = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    for (int32_t i = 1; i <= g_DxfVertexCount; ++i) z.push_back(p[i].Z);
    GlobalUnlock(g_DxfVertices);
    return z;
}

class DxfDrapeTest : public ::testing::Test {
protected:
    void SetUp() override { LoadTerrain(); }
    void TearDown() override
    {
        ResizeDxfVertexArray(0);
        g_DxfVertexCount = 0;
    }
    HeadlessUi ui;
};

} // namespace

TEST_F(DxfDrapeTest, HeightsAreTheTinsAndVerticesOffItKeepTheirOwn)
{
    // The first position is exactly a TIN point, where the drape must give that point's Z. The
    // last two lie off the TIN and must keep 777.
    const std::vector<std::pair<double, double>> at = {
        {g_RndPoints[7].X, g_RndPoints[7].Y}, {123.4, 56.7}, {300.25, 410.5}, {-50, 20}, {20, 99999}};
    LoadVertices(at);
    DrapeDxfOnTin(nullptr);
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount), 0);
    const std::vector<double> z = Heights();
    for (size_t i = 0; i < at.size(); ++i) {
        SCOPED_TRACE(i);
        // Starting from the loaded 777 covers both outcomes: FindZ replaces it on the TIN and
        // leaves it alone off the TIN. The comparison is exact because the drape must give the
        // same result as this search.
        double expected = 777;
        grid.FindZ(at[i].first, at[i].second, &expected);
        EXPECT_EQ(z[i], expected);
    }
    EXPECT_EQ(z[0], g_RndPoints[7].Z);
    EXPECT_EQ(z[3], 777);
    EXPECT_EQ(z[4], 777);
}

TEST_F(DxfDrapeTest, CommandsPostedDuringTheDrapeRunAfterIt)
{
    LoadVertices({{100, 100}, {200, 200}});
    HWND window = RecorderWindow();
    g_log.clear();
    // The command is posted first, yet the log must show the user message first: the drape
    // dispatches other messages while it runs but holds WM_COMMAND back, and the later pump
    // delivers it.
    PostMessage(window, WM_COMMAND, 2262, 0);
    PostMessage(window, WM_USER + 1, 0, 0);
    DrapeDxfOnTin(nullptr);
    EXPECT_EQ(g_log, std::vector<std::string>{"user"});   // pumped during the loop
    PumpPendingMessages();
    EXPECT_EQ(g_log, (std::vector<std::string>{"user", "command"}));
    EXPECT_NE(Heights()[0], 777);
    DestroyWindow(window);
}

// Without memory for the TIN's search grid nothing is draped: the shortage is
// told, and the status does not say the drape is done.
TEST_F(DxfDrapeTest, NoMemoryForTheSearchIsToldAndNotDone)
{
    LoadVertices({{100, 100}, {200, 200}});
    HWND status = RecorderWindow();
    SetWindowText(status, "");
    ui.ClearMessageBoxes();
    // Counts from here, so the vertices and the window are made before it and the failure falls on
    // the drape. The call with 0 afterwards drops a failure not used up.
    FailNextGlobalAllocations(1);
    DrapeDxfOnTin(status);
    FailNextGlobalAllocations(0);
    EXPECT_EQ(Heights(), (std::vector<double>{777, 777}));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    char text[64] = {};
    GetWindowText(status, text, sizeof(text));
    EXPECT_STREQ(text, "");
    DestroyWindow(status);
}

TEST_F(DxfDrapeTest, NothingWithoutATin)
{
    LoadVertices({{100, 100}});
    // A triangle needs three lines, so two cannot form a TIN and the vertex stays as loaded.
    g_TriLineCount = 2;
    DrapeDxfOnTin(nullptr);
    EXPECT_EQ(Heights()[0], 777);
}
