#include "tests/tin/TinDocFixture.h"

#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/PickLists.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tin/LineTriangleIndex.h"
#include "tin/Tin.h"
#include "tin/TinMerge.h"
#include "ui/Progress.h"
#include "viewer/SilentRun.h"

#include <algorithm>
#include <map>

void TinDocTest::SetUp()
{
    RegisterTerravaResources();
    FreeDocumentArrays();
    g_RndCapacity = 10000;
    g_TriLineCapacity = 40000;
    InitDocumentData();
    frame = new CMainFrame;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 600, nullptr,
                                nullptr));
    app.m_pMainWnd = frame;
    view = new CTerravaView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 500, nullptr, nullptr));
    ui.Pump();
    // What the frame said at start-up (a new work folder) is not the test's.
    ui.ClearMessageBoxes();
    g_TriEditMode = 0;
    g_SilentRun = 0;
    g_DupTolerance = 0.001;
    g_TinCalcRunning = 0;
    g_TriFlag = 0;
    g_TriValid = 0;
    ClearPointSelection();
}

void TinDocTest::TearDown()
{
    FailNextGlobalAllocations(0);
    if (g_ProgressHwnd) DestroyWindow(g_ProgressHwnd);
    if (IsWindow(view->m_hWnd)) view->DestroyWindow();
    app.m_pMainWnd = nullptr;
    if (IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    FreeDocumentArrays();
    g_TriLineCount = 0;
    g_RndCount = 0;
    g_TriEditMode = 0;
    g_TriValid = 0;
    std::fill(g_PickList, g_PickList + PICK_LIST_ENTRIES, 0);
}

void TinDocTest::MakeTin(const std::vector<Site>& ring, const std::vector<Site>& sites)
{
    ASSERT_TRUE(MakeDocumentTin(ring, sites));
}

std::vector<std::string> TinDocTest::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const MessageBoxRecord& r : ui.MessageBoxes()) texts.push_back(r.text);
    return texts;
}

std::string TinDocTest::StatusText() { return Cp932ToUtf8(frame->m_wndStatusBar.GetPaneText(0).GetString()); }

void TinDocTest::OpenProgressWindow()
{
    g_ProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(114), frame->m_hWnd, ProgressDlgProc, 0);
    ASSERT_NE(g_ProgressHwnd, nullptr);
    SetActiveWindow(g_ProgressHwnd);
}

namespace {

std::array<double, 2> Centroid(const std::array<int32_t, 3>& t)
{
    double x = 0, y = 0;
    for (const int32_t k : t) {
        x += g_RndPoints[k].X / 3;
        y += g_RndPoints[k].Y / 3;
    }
    return {x, y};
}

} // namespace

std::vector<int32_t> RegionRing(const std::function<bool(double, double)>& inside)
{
    std::map<std::pair<int32_t, int32_t>, int> edges;
    for (const auto& t : TriangleSet()) {
        const auto c = Centroid(t);
        if (!inside(c[0], c[1])) continue;
        for (int i = 0; i < 3; ++i) {
            const int32_t a = t[i], b = t[(i + 1) % 3];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    std::multimap<int32_t, int32_t> next;
    for (const auto& [e, n] : edges) {
        if (n != 1) continue;
        next.insert({e.first, e.second});
        next.insert({e.second, e.first});
    }
    if (next.empty()) return {};
    for (const auto& [k, v] : next)
        if (next.count(k) != 2) return {};
    std::vector<int32_t> ring = {0, next.begin()->first};
    int32_t previous = 0, current = ring[1];
    while (true) {
        auto range = next.equal_range(current);
        const int32_t to = range.first->second != previous ? range.first->second : std::next(range.first)->second;
        if (to == ring[1]) break;
        ring.push_back(to);
        previous = current;
        current = to;
    }
    if ((ring.size() - 1) * 2 != next.size()) return {};   // more than one ring
    ring[0] = static_cast<int32_t>(ring.size()) - 1;
    ring.push_back(ring[1]);
    return ring;
}

void SetPickList(const std::vector<int32_t>& ring)
{
    std::fill(g_PickList, g_PickList + PICK_LIST_ENTRIES, 0);
    std::copy(ring.begin(), ring.end(), g_PickList);
}

bool InsideRing(const std::vector<int32_t>& ring, double x, double y)
{
    std::vector<double> xs, ys;
    for (size_t i = 1; i < ring.size(); ++i) {
        xs.push_back(g_RndPoints[ring[i]].X);
        ys.push_back(g_RndPoints[ring[i]].Y);
    }
    return TestPointInPolygon(xs.data(), ys.data(), static_cast<int>(xs.size()), x, y, 1) == POLY_INSIDE;
}

TriangleSetT TrianglesBy(const std::vector<int32_t>& ring, bool inside)
{
    TriangleSetT set;
    for (const auto& t : TriangleSet()) {
        const auto c = Centroid(t);
        if (InsideRing(ring, c[0], c[1]) == inside) set.insert(t);
    }
    return set;
}

TriangleSetT OwnedTriangles(int32_t* owners)
{
    std::vector<uint8_t> flags(static_cast<size_t>(g_TriLineCount) + 1, 9);
    TriangleSetT set;
    *owners = 0;
    if (!BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, nullptr, nullptr, flags.data())) return set;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        if (!flags[static_cast<size_t>(i)]) continue;
        const stTriLine& l = g_TriLines[i];
        std::array<int32_t, 3> t = {TriPoint(l.start), TriPoint(l.end), TriPoint(l.right)};
        std::sort(t.begin(), t.end());
        set.insert(t);
        ++*owners;
    }
    return set;
}
