// Throughput of the GDI subset on a full-HD frame: the back-buffer copy
// (BitBlt SRCCOPY between 32-bit DIB sections), a copy that converts to 24 bits,
// a large polygon fill and a rubber-band outline in R2_NOT.

#include "platform/gdi/Gdi.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Frame pairs a memory DC with a top-down DIB section and owns both, and the benchmarks draw into
// such frames with nothing but the drawing call inside the timed loop. Pens, brushes, modes and
// vertex lists are set up beforehand.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Frame {
    explicit Frame(int bpp)
    {
        BITMAPINFO info{};
        // The negative height makes row 0 the top row; the zero image size is allowed for BI_RGB.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Frame()
    {
        // The bitmap must leave the DC before it is deleted, so the handle saved by the
        // constructor goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

void BM_BitBltCopy(benchmark::State& state)
{
    Frame from(32), to(static_cast<int>(state.range(0)));
    for (auto _ : state) BitBlt(to.dc, 0, 0, kWidth, kHeight, from.dc, 0, 0, SRCCOPY);
    // Counts source bytes, 1920 * 1080 * 4 = 8,294,400 per copy, for the 24-bit target too, so
    // both rates compare directly.
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_BitBltCopy)->Arg(32)->Arg(24);

void BM_PolygonFill(benchmark::State& state)
{
    Frame frame(32);
    std::vector<POINT> star;
    for (int i = 0; i < 10; ++i) {
        // Even i gives a tip, odd i a notch: i = 0 lands at (960, 0), i = 5 at (960, 720).
        const double a = i * 3.14159265358979 / 5, r = i % 2 ? 300 : 900;
        star.push_back({static_cast<LONG>(960 + r * std::sin(a)), static_cast<LONG>(540 - r * std::cos(a) * 0.6)});
    }
    SelectObject(frame.dc, GetStockObject(NULL_PEN));
    SelectObject(frame.dc, GetStockObject(GRAY_BRUSH));
    SetPolyFillMode(frame.dc, WINDING);
    for (auto _ : state) Polygon(frame.dc, star.data(), static_cast<int>(star.size()));
}
BENCHMARK(BM_PolygonFill);

void BM_InvertedRubberBand(benchmark::State& state)
{
    Frame frame(32);
    SetROP2(frame.dc, R2_NOT);
    // Polyline does not close a figure itself, so the first corner is repeated.
    const POINT band[] = {{100, 100}, {1800, 130}, {1750, 1000}, {90, 980}, {100, 100}};
    for (auto _ : state) Polyline(frame.dc, band, 5);
}
BENCHMARK(BM_InvertedRubberBand);

}  // namespace

BENCHMARK_MAIN();
