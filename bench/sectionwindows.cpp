// The section windows' drawing: the live profile of a 1,000-pixel line over the
// 1,000,000-point terrain on 1 and 4 threads; the cross-section window stepped
// through 1,000 stations of 200 points a side at 1280 x 800; the longitudinal
// window repainted with 10,000 stations. Each prints milliseconds per step.

#include "BenchTerrain.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "platform/user/WinUser.h"
#include "resources/ProgramResources.h"
#include "platform/gdi/Gdi.h"
#include "app/StartValues.h"
#include "sections/CrossSectionWindow.h"
#include "sections/LineProfile.h"
#include "sections/ProfileOverlay.h"
#include "sections/ProfileWindow.h"
#include "sections/SectionEdits.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Times the profile calculation without a prepared grid, as the counterpart of
// BM_OverlayProfileInDrag, which passes one for the same line.
void BM_OverlayProfile(benchmark::State& state)
{
    if (!MakeBenchTerrain()) {
        state.SkipWithError("terrain");
        return;
    }
    const int threads = static_cast<int>(state.range(0));
    const int n = 1000;
    double total = 0.0;
    int runs = 0;
    for (auto _ : state) {
        // Each iteration fills a new profile, made before the clock is read, so the printed time
        // leaves out its allocation while the library's own figure includes it.
        stLineProfile p(n);
        const double t0 = BenchNow();
        // The line spans 700 by 710 m, about 997 m in length, so 1,000 samples lie roughly 1 m
        // apart.
        const int crossed = CalcTinLineProfile(120.0, 80.0, 820.0, 790.0, g_RndPoints, g_RndCount, g_TriLines,
                                               g_TriLineCount, &p, threads);
        total += BenchNow() - t0;
        ++runs;
        benchmark::DoNotOptimize(crossed);
    }
    // The library may call this function several times while it settles on an iteration count, and
    // each call prints its own line.
    std::printf("overlay profile, 1,000 samples, %d threads: %.2f ms\n", threads, 1000.0 * total / runs);
}
BENCHMARK(BM_OverlayProfile)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The same line read through the search grid a drag builds at its first overlay
// (threads 0: as the overlay calls it).
void BM_OverlayProfileInDrag(benchmark::State& state)
{
    if (!MakeBenchTerrain()) {
        state.SkipWithError("terrain");
        return;
    }
    const int threads = static_cast<int>(state.range(0));
    CTinLineGrid grid;
    // The grid is built once before the loop and timed apart, so its cost can be weighed against
    // what each later profile saves.
    const double b0 = BenchNow();
    grid.Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
    const double build = BenchNow() - b0;
    // The large starting value lets the first measured time replace it.
    double total = 0.0, best = 1e9;
    int runs = 0;
    for (auto _ : state) {
        stLineProfile p(1000);
        const double t0 = BenchNow();
        const int crossed = CalcTinLineProfile(120.0, 80.0, 820.0, 790.0, g_RndPoints, g_RndCount, g_TriLines,
                                               g_TriLineCount, &p, threads, &grid);
        const double t = BenchNow() - t0;
        total += t;
        best = std::min(best, t);
        ++runs;
        benchmark::DoNotOptimize(crossed);
    }
    std::printf("overlay profile in a drag, %d threads: %.3f ms (best %.3f ms); grid built once in %.1f ms\n", threads,
                1000.0 * total / runs, 1000.0 * best, 1000.0 * build);
}
BENCHMARK(BM_OverlayProfileInDrag)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The whole overlay of a 1,000-pixel line (profile, curves, labels) drawn on a
// 1280 x 800 picture of the terrain, inside a drag.
void BM_OverlayDrawInDrag(benchmark::State& state)
{
    if (!MakeBenchTerrain()) {
        state.SkipWithError("terrain");
        return;
    }
    g_View3D = 0;
    g_ViewWidth = 1280;
    g_ViewHeight = 800;
    g_ViewScale = 0.75;
    g_ViewCenterX = g_ViewCenterY = 500.0;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 1280, 800);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The timed draws must stay between the begin and end calls, because the grid built by the
    // first draw is meant to serve the rest of the series.
    BeginProfileOverlaySeries();
    g_ProfileOverlay = {1, POINT{100, 700}, POINT{800, 400}, RGB(255, 255, 255), RGB(245, 245, 220), RGB(255, 255, 0), 0.0};
    DrawSectionProfileOverlay(dc);   // the drag's first overlay builds the grid
    double total = 0.0, best = 1e9;
    int runs = 0;
    for (auto _ : state) {
        // The overlay record is set again before the clock starts, so each timed draw begins from
        // the same state.
        g_ProfileOverlay = {1, POINT{100, 700}, POINT{800, 400}, RGB(255, 255, 255), RGB(245, 245, 220),
                            RGB(255, 255, 0), 0.0};
        const double t0 = BenchNow();
        DrawSectionProfileOverlay(dc);
        const double t = BenchNow() - t0;
        total += t;
        best = std::min(best, t);
        ++runs;
    }
    EndProfileOverlaySeries();
    std::printf("overlay drawn in a drag, 1,000-pixel line: %.3f ms (best %.3f ms)\n", 1000.0 * total / runs,
                1000.0 * best);
    // The old bitmap goes back into the device context first, since GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK(BM_OverlayDrawInDrag)->Unit(benchmark::kMillisecond);

// 1,000 stations of 200 points a side, or 10,000 route stations with heights.
void MakeSections(int32_t stations, int32_t sidePoints)
{
    FreeOdnBlocks();
    // Stations are numbered from 1, so the two extra records cover the unused slot 0 and one
    // beyond the last station.
    g_OdnCapacity = stations + 2;
    ResizeOdnBlocks();
    ClearOdnBlocks();
    ResizeRsnArray(stations + 2);
    g_RsnStationCount = g_OdnCount = g_OdnShownCount = stations;
    // The lock object lives to the end of the function, so the record pointers are used, and
    // CalcOdnExtents is called, while it exists.
    COdnBlockLock lock(g_OdnBlockMem);
    for (int32_t i = 1; i <= stations; ++i) {
        stOdnStation* s = GetOdnRecord(lock.Block(), i);
        s->number = i;
        s->chainage = 20.0 * i;
        s->groundHeight = 50.0 + std::sin(i * 0.01);
        for (int32_t r = 1; r <= sidePoints; ++r) {
            stOdnPoint* p = OdnRow(s, r);
            // Offsets are signed, left negative and right positive. Point 200 lies at -30 m and 30
            // m, and heights stay within 1 m of the station's ground height.
            p->leftOffset = -0.15 * r;
            p->rightOffset = 0.15 * r;
            p->leftHeight = s->groundHeight + std::sin(r * 0.1);
            p->rightHeight = s->groundHeight + std::cos(r * 0.1);
        }
        s->leftCount = s->rightCount = sidePoints;
        g_RsnStations[i] = stRsnStation{};
        // The route station carries the same chainage as the section record of the same number,
        // for example 200 m for station 10, keeping the two arrays in step.
        g_RsnStations[i].chainage = s->chainage;
    }
    // Has to follow the loop, because the extents depend on the values just filled in.
    CalcOdnExtents();
}

// Times each step on its own and keeps all the times, so that rare slow steps show up in the
// percentiles instead of disappearing in the mean. Resources, colours and sections are put in
// place before the window is created.
void BM_CrossSectionSteps(benchmark::State& state)
{
    RegisterTerravaResources();
    std::copy(std::begin(ODN_DEFAULT_COLORS), std::end(ODN_DEFAULT_COLORS), g_OdnColors);
    MakeSections(1000, 200);
    COudanDlg* w = new COudanDlg(nullptr);
    w->SetWindowPos(nullptr, 0, 0, 1280, 800, SWP_NOMOVE | SWP_NOZORDER);
    std::vector<double> steps;
    for (auto _ : state) {
        // Showing the first station is outside the clock; only the 999 steps that follow are
        // recorded.
        w->ShowStation(1);
        for (int32_t i = 1; i < 1000; ++i) {
            const double t0 = BenchNow();
            w->StepSection(-1);
            steps.push_back(BenchNow() - t0);
        }
    }
    double total = 0.0;
    for (double t : steps) total += t;
    std::sort(steps.begin(), steps.end());
    // Reads a quantile from the sorted times by cutting the position down to a whole index, and
    // needs at least one entry. With 999 steps, 0.5 gives index 499, 0.99 gives 988 (from 988.02)
    // and 1.0 gives 998, the slowest.
    const auto at = [&](double q) { return 1000.0 * steps[static_cast<size_t>(q * static_cast<double>(steps.size() - 1))]; };
    std::printf("cross-section window 1280 x 800, 200 points a side: %.3f ms a step (median %.3f, 99 %% %.3f, worst %.3f ms)\n",
                1000.0 * total / static_cast<double>(steps.size()), at(0.5), at(0.99), at(1.0));
    w->DestroyWindow();
}
// A single iteration is enough, as it already supplies 999 measured steps.
BENCHMARK(BM_CrossSectionSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

// Times full repaints of one window whose data and size stay the same, so the iterations differ
// only in machine noise. The stations carry no side points.
void BM_ProfileRepaint(benchmark::State& state)
{
    RegisterTerravaResources();
    std::copy(std::begin(ODN_DEFAULT_COLORS), std::end(ODN_DEFAULT_COLORS), g_OdnColors);
    MakeSections(10000, 0);
    CVorikDlg* w = new CVorikDlg(nullptr);
    // The drawing size is fixed before the loop, so setting it is not part of any measured
    // repaint.
    w->SetDrawingSize(1280, 800);
    double total = 0.0;
    int runs = 0;
    for (auto _ : state) {
        const double t0 = BenchNow();
        w->RepaintNow();
        total += BenchNow() - t0;
        ++runs;
    }
    std::printf("longitudinal window, 10,000 stations: %.3f ms a repaint\n", 1000.0 * total / runs);
    w->DestroyWindow();
}
BENCHMARK(BM_ProfileRepaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
