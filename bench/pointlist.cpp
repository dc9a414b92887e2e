// Time of the point list and the point tools over 10,000,000 points:
//  - the list window opened at point 9,999,000 (made, shown, closed);
//  - Page Down steps through the window from point 1 (the key down and up as
//    a user gives them, rows added behind the last, the table repainted), with
//    the resident memory before and after 10,000 steps ("rss_growth_kb"; the
//    idle handler runs after each step, as the message loop runs it);
//  - the point table copied to the clipboard ("MB_per_s" of text) and the
//    line formatting alone;
//  - MarkPointsInLasso at 1920 x 1080 beside PickNearestPoint on the same
//    points in the same view ("vs_pick").
// No window peer: the windows and their painting are the layer's own.

#include "BenchTerrain.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "modes/ToolWindows.h"
#include "points/Lasso.h"
#include "points/PointTable.h"
#include "points/PointTableClipboard.h"
#include "points/RndList.h"
#include "render/DataExtents.h"
#include "render/Picking.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "resources/ProgramResources.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t POINTS = 10000000;
constexpr int32_t OPEN_AT = 9999000;
constexpr int PAGE_STEPS = 10000;
constexpr int WIDTH = 1920, HEIGHT = 1080;

bool g_Loaded = false;

void LoadPoints()
{
    if (g_Loaded) return;
    RegisterTerravaResources();
    FreeDocumentArrays();
    g_RndCapacity = POINTS + 2;
    g_TriLineCapacity = 16;
    InitDocumentData();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(0.0, 1000.0), height(0.0, 50.0);
    for (int32_t k = 1; k <= POINTS; ++k) {
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        p.X = at(rng);
        p.Y = at(rng);
        p.Z = height(rng);
        std::snprintf(p.name, sizeof(p.name), "P%d", k % 100000);
    }
    WriteRndEndRecord(g_RndPoints, POINTS);
    g_RndCount = POINTS;
    g_RndValid = -1;
    g_Loaded = true;
}

void PlanView()
{
    CreateRenderTarget(WIDTH, HEIGHT, &g_RenderTarget, &g_ViewProj);
    g_ViewWidth = WIDTH;
    g_ViewHeight = HEIGHT;
    CalcDataExtents(0);
    g_View3D = 0;
    g_SideView = 0;
    LoadViewIntoProjection();
}

long ResidentKb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof(line), f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

void OpenList()
{
    new CRndList;
    UserPaintPending();
}

void CloseList()
{
    if (g_RndListDlg) g_RndListDlg->DestroyWindow();
}

void BM_ListOpenAtTheEnd(benchmark::State& state)
{
    LoadPoints();
    for (auto _ : state) {
        g_RndListSel = OPEN_AT;
        OpenList();
        benchmark::DoNotOptimize(g_RndListDlg);
        CloseList();
    }
}

void BM_ListPageDown(benchmark::State& state)
{
    LoadPoints();
    g_RndListSel = 0;
    OpenList();
    auto* list = static_cast<CRndList*>(g_RndListDlg);
    const HWND table = list->m_List.m_hWnd;
    UserInputFocus(table);
    list->m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UserPaintPending();
    const long before = ResidentKb();
    long half = before;
    int steps = 0;
    double worst = 0.0;
    for (auto _ : state) {
        const double t0 = BenchNow();
        UserInputKey(table, WM_KEYDOWN, VK_NEXT);
        UserInputKey(table, WM_KEYUP, VK_NEXT);
        UserPaintPending();
        UserRunIdle();
        worst = std::max(worst, BenchNow() - t0);
        if (++steps == PAGE_STEPS / 2) half = ResidentKb();
    }
    state.counters["rows"] = list->m_List.GetItemCount();
    state.counters["last_point_shown"] = list->FirstNumber() + list->m_List.GetItemCount() - 1;
    state.counters["rss_growth_kb"] = static_cast<double>(ResidentKb() - before);
    state.counters["rss_growth_second_half_kb"] = static_cast<double>(ResidentKb() - half);
    state.counters["worst_step_ms"] = worst * 1e3;
    state.counters["steps"] = steps;
    CloseList();
}

void BM_TableFormatting(benchmark::State& state)
{
    LoadPoints();
    std::vector<char> chunk(1 << 20);
    size_t text = 0;
    for (auto _ : state) {
        size_t used = 0;
        text = 0;
        for (int32_t i = 1; i <= POINTS; ++i) {
            if (used + POINT_TABLE_LINE_MAX > chunk.size()) used = 0;
            const int n = FormatPointTableLine(i, g_RndPoints[i], chunk.data() + used);
            used += static_cast<size_t>(n);
            text += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text) * state.iterations());
    state.counters["MB_per_pass"] = static_cast<double>(text) / 1e6;
}

void BM_TableCopyToClipboard(benchmark::State& state)
{
    LoadPoints();
    const int reserve = PointTableLineReserve(POINTS);
    const int64_t size = static_cast<int64_t>(PointTableHeading().size()) + static_cast<int64_t>(reserve) * POINTS;
    double seconds = 0.0;
    bool ok = true;
    for (auto _ : state) {
        const double t0 = BenchNow();
        ok = CopyTableToClipboard(size, reserve, nullptr) && ok;
        seconds += BenchNow() - t0;
    }
    // The text on the clipboard: the heading and every line.
    size_t text = PointTableHeading().size();
    char line[POINT_TABLE_LINE_MAX];
    for (int32_t i = 1; i <= POINTS; ++i) text += static_cast<size_t>(FormatPointTableLine(i, g_RndPoints[i], line));
    state.counters["copied"] = ok ? 1 : 0;
    state.counters["MB_per_s"] = static_cast<double>(text) * static_cast<double>(state.iterations()) / seconds / 1e6;
}

// A lasso of 400 vertices: a wavy ring around the middle of the screen.
void SetWavyLasso()
{
    g_LassoPointCount = 0;
    for (int k = 0; k < 400; ++k) {
        const double a = k * 2 * 3.141592653589793 / 400, r = 350 + 80 * std::sin(7 * a);
        AppendLassoPoint(static_cast<int>(WIDTH / 2 + r * std::cos(a)), static_cast<int>(HEIGHT / 2 + r * std::sin(a)));
    }
}

// Args: 0 MarkPointsInLasso, 1 PickNearestPoint.
void BM_LassoBesidePick(benchmark::State& state)
{
    LoadPoints();
    PlanView();
    SetWavyLasso();
    const bool pick = state.range(0) == 1;
    int32_t result = 0;
    for (auto _ : state) {
        result = pick ? PickNearestPoint(WIDTH / 2, HEIGHT / 2, 4800) : MarkPointsInLasso(true);
        benchmark::DoNotOptimize(result);
    }
    if (!pick) state.counters["marked"] = result;
    for (int32_t i = 1; i <= POINTS; ++i) g_RndPoints[i].state = 0;
}

}  // namespace

BENCHMARK(BM_ListOpenAtTheEnd)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ListPageDown)->Unit(benchmark::kMillisecond)->Iterations(PAGE_STEPS);
BENCHMARK(BM_TableFormatting)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TableCopyToClipboard)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LassoBesidePick)->ArgNames({"pick"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
