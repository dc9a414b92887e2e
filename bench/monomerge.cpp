// Merging four 16000 x 16000 one-bit slots at 0.1 m (two placed as turned
// parallelograms, two as general quadrilaterals) into one one-bit image.
//   bench_monomerge
// The reference is OpenCV's nearest-neighbour warpAffine / warpPerspective of
// the same four images as 8-bit, each into its own footprint; it is timed by
// bench/reference/monomerge_opencv.py (python3-opencv), not linked here.

#include "background/BackImage.h"
#include "background/MonoMerge.h"
#include "platform/kernel/GlobalMemory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int SIDE = 16000;

struct Quad {
    double nw[2], ne[2], sw[2], se[2];
};

// The four placements; the reference script uses the same numbers.
constexpr Quad QUADS[4] = {
    {{0, 1600}, {1600, 1600}, {0, 0}, {1600, 0}},
    {{1700, 1650}, {3290, 1790}, {1840, 60}, {3430, 200}},
    {{0, 3300}, {1650, 3350}, {80, 1700}, {1560, 1780}},
    {{1750, 3400}, {3350, 3300}, {1700, 1800}, {3380, 1650}},
};

void SetSlot(int k, const Quad& q)
{
    stBackImage& s = g_BackImages[k];
    s = stBackImage{};
    s.width = s.height = SIDE;
    s.stride = ImageStride(SIDE, 1);
    s.is1Bit = s.source = s.overlayMode = 1;
    std::memcpy(s.cornerNW, q.nw, sizeof(q.nw));
    std::memcpy(s.cornerNE, q.ne, sizeof(q.ne));
    std::memcpy(s.cornerSW, q.sw, sizeof(q.sw));
    std::memcpy(s.cornerSE, q.se, sizeof(q.se));
    s.sideTop = std::hypot(q.ne[0] - q.nw[0], q.ne[1] - q.nw[1]);
    s.sideBottom = std::hypot(q.se[0] - q.sw[0], q.se[1] - q.sw[1]);
    s.sideLeft = std::hypot(q.nw[0] - q.sw[0], q.nw[1] - q.sw[1]);
    s.sideRight = std::hypot(q.ne[0] - q.se[0], q.ne[1] - q.se[1]);
    s.placeState = BACK_IMAGE_PLACED;
    PrepareImageMapping(&s);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(s.stride) * SIDE);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    for (int y = 0; y < SIDE; ++y)
        for (int b = 0; b < s.stride; ++b)
            p[static_cast<size_t>(y) * s.stride + b] = ((y / 40 + b / 5 + k) % 7 == 0) ? 0x00 : 0xFF;
    GlobalUnlock(block);
    g_BackImageBits[k] = block;
    if (k == 0) {
        g_MainImage = s;
        g_MainImageBits = block;
    }
}

void BM_MergeFourSlots(benchmark::State& state)
{
    for (int k = 0; k < 4; ++k) SetSlot(k, QUADS[k]);
    int projective = 0;
    for (int k = 0; k < 4; ++k) projective += g_BackImages[k].placeState == BACK_IMAGE_PROJECTIVE ? 1 : 0;
    if (projective != 2) state.SkipWithError("two placements should be projective");
    const stBackImage main = g_MainImage;
    for (auto _ : state) {
        stMonoImageOut out;
        HGLOBAL merged = MergeBackgroundImages(&out);
        if (!merged) state.SkipWithError("no merge");
        state.counters["width"] = out.width;
        state.counters["height"] = out.height;
        GlobalFree(merged);
        g_MainImage = main;
    }
    for (int k = 0; k < 4; ++k) {
        GlobalFree(g_BackImageBits[k]);
        g_BackImageBits[k] = nullptr;
        g_BackImages[k] = stBackImage{};
    }
    g_MainImageBits = nullptr;
}

BENCHMARK(BM_MergeFourSlots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
