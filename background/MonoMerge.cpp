// The one-bit merge of the background slots. Each output row is sampled from a
// source through the source's own placement: parallelograms by stepping
// linearly between the row's two mapped ends, projective placements by mapping
// every pixel (exact perspective). Only the rows and columns under a source's
// corners are visited, the rows spread over the cores.

#include "MonoMerge.h"

#include "BackImage.h"
#include "platform/kernel/GlobalMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Spare bytes after the last pixel row; they stay zero, as the final inversion stops at the rows.
constexpr SIZE_T BLOCK_SPARE = 8192;

// Ground extent of the output, with x1 below x2 and yBottom below yTop.
struct OutRect {
    double x1, yTop, x2, yBottom;
};

// A clear source bit is dark and sets the output bit. Marks are only ever added, so overlapping
// sources combine and their order does not matter.
inline void MarkIfDark(const uint8_t* src, const stBackImage& s, double col, double row, uint8_t* outRow, int32_t x)
{
    // Tested before truncation, because -0.4 would truncate to column 0; written as a negation so
    // that NaN is rejected too.
    if (!(col >= 0.0 && row >= 0.0)) return;
    const auto c = static_cast<int64_t>(col), r = static_cast<int64_t>(row);
    if (c >= s.width || r >= s.height) return;
    // The leftmost pixel is the highest bit: column 13 lies in byte 1 under mask 0x04.
    const uint8_t byte = src[r * s.stride + (c >> 3)];
    if (!(byte & (0x80u >> (c & 7)))) outRow[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
}

// Adds one source's dark pixels to the output, whose row 0 is the southernmost. The output must be
// locked and must start zeroed.
void ResampleMono(const uint8_t* src, const stBackImage& s, const stMonoImageOut& out, const OutRect& rect)
{
    const bool projective = s.placeState == BACK_IMAGE_PROJECTIVE;
    const double dx = (rect.x2 - rect.x1) / out.width;
    const double dy = (rect.yTop - rect.yBottom) / out.height;
    // Only the output pixels under the source's corners are visited.
    double e0 = s.cornerNW[0], e1 = e0, n0 = s.cornerNW[1], n1 = n0;
    for (const double* c : {s.cornerNE, s.cornerSW, s.cornerSE}) {
        e0 = std::min(e0, c[0]);
        e1 = std::max(e1, c[0]);
        n0 = std::min(n0, c[1]);
        n1 = std::max(n1, c[1]);
    }
    const auto clampTo = [](double v, int32_t hi) { return static_cast<int32_t>(std::clamp(v, 0.0, double(hi))); };
    // One pixel to spare against rounding; MarkIfDark drops those outside the source. With e0 105,
    // x1 100 and dx 0.5 the first column is 9.
    const int32_t xa = clampTo(std::floor((e0 - rect.x1) / dx) - 1, out.width);
    const int32_t xb = clampTo(std::ceil((e1 - rect.x1) / dx) + 1, out.width);
    const int32_t ra = clampTo(std::floor((n0 - rect.yBottom) / dy) - 1, out.height);
    const int32_t rb = clampTo(std::ceil((n1 - rect.yBottom) / dy) + 1, out.height);
    // The corners in outline order, the first repeated to close the last edge.
    const double* ring[5] = {s.cornerNW, s.cornerNE, s.cornerSE, s.cornerSW, s.cornerNW};
    const double* h = s.mapCoeffs;   // the ground-to-unit homography leads the coefficients
    // Each output row is written by one thread.
#pragma omp parallel for schedule(dynamic, 16)
    for (int32_t r = ra; r < rb; ++r) {
        // Sampled at pixel centres, hence the half.
        const double y = rect.yBottom + (r + 0.5) * dy;
        uint8_t* row = out.pixels + static_cast<size_t>(r) * out.stride;
        // The columns where the row crosses the source's outline, a pixel to spare.
        double left = e1, right = e0;
        for (int i = 0; i < 4; ++i) {
            const double *p = ring[i], *q = ring[i + 1];
            // A positive product means both ends lie on the same side of the row. Level edges are
            // skipped, as they would divide by zero below.
            if ((p[1] - y) * (q[1] - y) > 0 || p[1] == q[1]) continue;
            const double x = p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        // No edge was crossed, as can happen in a spare row, so the whole width of the source is
        // visited.
        if (left > right) left = e0, right = e1;
        const int32_t x0 = std::max(xa, clampTo(std::floor((left - rect.x1) / dx) - 1, out.width));
        const int32_t x1 = std::min(xb, clampTo(std::ceil((right - rect.x1) / dx) + 1, out.width));
        if (projective) {
            // Numerators and weight are linear along the row.
            const double gx = rect.x1 + 0.5 * dx;
            // Evaluated at the centre of column 0; each further column adds su, sv and sw.
            // Dividing by the weight at every pixel keeps the perspective exact.
            const double nu0 = h[0] * gx + h[1] * y + h[2], nv0 = h[3] * gx + h[4] * y + h[5];
            const double w0 = h[6] * gx + h[7] * y + h[8];
            const double su = h[0] * dx, sv = h[3] * dx, sw = h[6] * dx;
            for (int32_t x = x0; x < x1; ++x) {
                const double w = w0 + x * sw;
                double a = 0.0, b = 0.0;
                // Dividing by a weight of zero or less gives no usable position here, so those
                // pixels go through WorldToImageUV.
                if (w > 0) {
                    a = (nu0 + x * su) / w;
                    b = (nv0 + x * sv) / w;
                } else {
                    WorldToImageUV(s, rect.x1 + (x + 0.5) * dx, y, &a, &b);
                }
                MarkIfDark(src, s, a * s.width, b * s.height, row, x);
            }
            continue;
        }
        double a0, b0, a1, b1;
        WorldToImageUV(s, rect.x1 + 0.5 * dx, y, &a0, &b0);
        // This is the centre of column out.width, one past the last, so the difference spans
        // exactly out.width steps and the division below gives the step per column.
        WorldToImageUV(s, rect.x2 + 0.5 * dx, y, &a1, &b1);
        const double c0 = a0 * s.width, r0 = b0 * s.height;
        const double dc = (a1 - a0) * s.width / out.width, dr = (b1 - b0) * s.height / out.width;
        // Each position is computed from x rather than summed up, so rounding errors do not build
        // up along the row.
        for (int32_t x = x0; x < x1; ++x) MarkIfDark(src, s, c0 + x * dc, r0 + x * dr, row, x);
    }
}

double Dist(const double* a, const double* b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

} // namespace

// A slot takes part only with bits in memory, a source, one-bit pixels, a placement and overlay
// mode.
bool IsMergeableSlot(int k)
{
    const stBackImage& r = g_BackImages[k];
    return g_BackImageBits[k] && r.source && r.is1Bit && r.placeState && r.overlayMode;
}

// Slot 0 sets the pixel size of the merge, so without it the count is 0 whatever the other slots
// hold.
int CountMergeableSlots()
{
    if (!IsMergeableSlot(0)) return 0;
    int n = 0;
    for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) n += IsMergeableSlot(k) ? 1 : 0;
    return n;
}

// Returns an unlocked block that the caller takes over, or null with *out cleared and g_MainImage
// unchanged. The slots' own bits are only read.
HGLOBAL MergeBackgroundImages(stMonoImageOut* out)
{
    *out = stMonoImageOut{};
    if (CountMergeableSlots() < 2) return nullptr;
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) {
        if (!IsMergeableSlot(k)) continue;
        const stBackImage& r = g_BackImages[k];
        for (const double* c : {r.cornerNW, r.cornerNE, r.cornerSW, r.cornerSE}) {
            xmin = std::min(xmin, c[0]);
            xmax = std::max(xmax, c[0]);
            ymin = std::min(ymin, c[1]);
            ymax = std::max(ymax, c[1]);
        }
    }
    const stBackImage& s0 = g_BackImages[0];
    // The finer of slot 0's two pixel sizes: 400 over 800 columns and 300 over 500 rows give 0.5,
    // not 0.6.
    double p = std::min(Dist(s0.cornerNE, s0.cornerNW) / s0.width, Dist(s0.cornerSW, s0.cornerNW) / s0.height);
    // The negated test also stops a NaN size, and the finite checks stop broken corners before the
    // casts to integers.
    if (!(p > 0.0) || !std::isfinite(xmax - xmin) || !std::isfinite(ymax - ymin)) return nullptr;
    double W = std::trunc((xmax - xmin) / p), H = std::trunc((ymax - ymin) / p);
    const bool reduced = std::max(W, H) > MONO_MERGE_MAX_SIDE;
    if (reduced) {
        // Coarsens the pixel so that the longer side fits: a side twice the limit doubles p.
        p = std::max(W, H) * p / MONO_MERGE_MAX_SIDE;
        W = std::trunc((xmax - xmin) / p);
        H = std::trunc((ymax - ymin) / p);
    }
    if (W < 1 || H < 1) return nullptr;
    // Rows are padded to four bytes and the padding becomes real columns: W 1001 gives a stride of
    // 128 and a width of 1024.
    const int32_t stride = (static_cast<int32_t>(W + 7) / 8 + 3) / 4 * 4;
    const int32_t width = stride * 8, height = static_cast<int32_t>(H);
    // Zeroing is required, since the resampling only sets bits.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(stride) * height + BLOCK_SPARE);
    if (!block) return nullptr;

    // Starts from the main image so that fields not set below carry over.
    stBackImage merged = g_MainImage;
    // Recomputed from the whole pixel counts, so the corners match the pixels exactly: the top may
    // lie just under ymax, the right edge beyond xmax.
    const double top = ymin + H * p, right = xmin + width * p;
    const double nw[2] = {xmin, top}, ne[2] = {right, top}, sw[2] = {xmin, ymin}, se[2] = {right, ymin};
    std::memcpy(merged.cornerNW, nw, sizeof(nw));
    std::memcpy(merged.cornerNE, ne, sizeof(ne));
    std::memcpy(merged.cornerSW, sw, sizeof(sw));
    std::memcpy(merged.cornerSE, se, sizeof(se));
    merged.sideTop = merged.sideBottom = width * p;
    merged.sideLeft = merged.sideRight = H * p;
    merged.width = width;
    merged.height = height;
    merged.stride = stride;
    merged.is1Bit = 1;
    merged.is8Bit = 0;
    merged.paletteOffset = 0;
    merged.overlayMode = 1;
    merged.placeState = BACK_IMAGE_PLACED;
    merged.source = 1;
    merged.mapKind = 0;
    // Must follow the new corners, sizes and state; the mapping copied from the main image belongs
    // to its former placement.
    PrepareImageMapping(&merged);

    out->width = width;
    out->height = height;
    out->stride = stride;
    out->flags = MONO_OUT_FILLED;
    out->reduced = reduced ? 1 : 0;
    out->pixels = static_cast<uint8_t*>(GlobalLock(block));
    const OutRect rect{xmin, top, right, ymin};
    for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) {
        if (!IsMergeableSlot(k)) continue;
        const stBackImage& s = g_BackImages[k];
        // A block shorter than its rows is skipped, as sampling it would read past the end.
        if (GlobalSize(g_BackImageBits[k]) < static_cast<SIZE_T>(s.stride) * s.height) continue;
        const auto* src = static_cast<const uint8_t*>(GlobalLock(g_BackImageBits[k]));
        if (!src) continue;
        ResampleMono(src, s, *out, rect);
        GlobalUnlock(g_BackImageBits[k]);
    }
    // Turns the marks into the sources' convention, where dark is clear: 0x04 becomes 0xFB. Pixels
    // under no source come out light.
    for (size_t i = 0, n = static_cast<size_t>(stride) * height; i < n; ++i) out->pixels[i] = static_cast<uint8_t>(~out->pixels[i]);
    GlobalUnlock(block);
    // The address is only valid while the movable block is locked, so it is not handed out.
    out->pixels = nullptr;
    // Replaced only after all slots are sampled, so no failure above leaves it half changed.
    g_MainImage = merged;
    return block;
}
