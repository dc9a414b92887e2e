// The point-colour image: plotting and the two neighbour fills; see
// VertexColorImage.h.
//
// Rows run by northing (row 0 at the smallest X), columns by easting. A pass
// works row by row on copies of the rows before, at and after the current one
// as they were before the pass (at the first and last row the row itself
// stands for the missing one; at both ends of a row the edge pixel stands for
// its missing neighbour). Rows are split into one block per thread; the rows
// just outside a block are copied before the pass, so every thread count gives
// the same image.

#include "render/VertexColorImage.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "platform/afx/Afx.h"
#include "render/PointColors.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr double EXTENT_MIN = 0.001;
constexpr double SCALE_INSIDE = 0.99999999;   // keeps the largest coordinate in the last row and column
constexpr float HQ_NEIGHBOUR = 0.35f;
constexpr float HQ_FULL = 0.99f;
constexpr float HQ_EMPTY = 0.01f;
constexpr char TEXT_PLOTTING[] = "Vertex Ploting...";
constexpr char TEXT_FILTERING[] = "Filtering... %d / %d";
constexpr uint32_t RGB_MASK = 0x00FFFFFFu;

void ShowProgress(HWND window, const char* text)
{
    if (window && IsWindow(window)) SetWindowText(window, text);
}

// The colour of a point: its cached colour, else that of a "#" name.
bool PointColor(const stRndPoint& p, uint32_t* color)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p.name);
    if (b[NAME_CACHE_BYTE] == 0 && (b[9] & 1) && (b[10] & 1) && (b[11] & 1)) {
        *color = (uint32_t{b[11]} << 16) | (uint32_t{b[10]} << 8) | b[9];
        return true;
    }
    int32_t c;
    if (!DecodeNameColor(p.name, &c)) return false;
    *color = static_cast<uint32_t>(c) & RGB_MASK;
    return true;
}

// A row with its edge pixel repeated at both ends: element 0 and width + 1.
template <typename T>
void CopyPadded(const T* row, int32_t width, T* out)
{
    std::memcpy(out + 1, row, sizeof(T) * static_cast<size_t>(width));
    out[0] = row[0];
    out[width + 1] = row[width - 1];
}

void SimpleRow(uint32_t* row, const uint32_t* prev, const uint32_t* cur, const uint32_t* next, int32_t width)
{
    for (int32_t x = 0; x < width; ++x) {
        if (cur[x + 1] & VERTEX_IMAGE_PLOTTED) continue;
        const uint32_t candidates[4] = {prev[x + 1], next[x + 1], cur[x], cur[x + 2]};
        for (uint32_t c : candidates)
            if (c & VERTEX_IMAGE_PLOTTED) {
                row[x] = c;
                break;
            }
    }
}

inline float Channel(uint32_t c, int shift) { return static_cast<float>((c >> shift) & 0xFF); }

void QualityRow(uint32_t* row, float* wrow, const uint32_t* prev, const uint32_t* cur, const uint32_t* next,
                const float* wprev, const float* wcur, const float* wnext, int32_t width)
{
    for (int32_t x = 0; x < width; ++x) {
        float h = wcur[x + 1];
        if (h >= HQ_FULL) continue;
        float a = wprev[x + 1] * HQ_NEIGHBOUR, b = wnext[x + 1] * HQ_NEIGHBOUR;
        float c = wcur[x] * HQ_NEIGHBOUR, d = wcur[x + 2] * HQ_NEIGHBOUR;
        const float m = h + a + b + c + d;
        if (m < HQ_EMPTY) continue;
        if (m > 1.0f) {
            const float k = (1.0f - h) / (a + b + c + d);
            a *= k;
            b *= k;
            c *= k;
            d *= k;
            wrow[x] = 1.0f;
        } else {
            h /= m;
            a /= m;
            b /= m;
            c /= m;
            d /= m;
            wrow[x] = m;
        }
        uint32_t out = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            const float v = h * Channel(cur[x + 1], shift) + a * Channel(prev[x + 1], shift) +
                            b * Channel(next[x + 1], shift) + c * Channel(cur[x], shift) + d * Channel(cur[x + 2], shift);
            out |= (static_cast<uint32_t>(v) & 0xFF) << shift;
        }
        row[x] = out;
    }
}

} // namespace

bool FillVertexColorPasses(uint32_t* pixels, float* weights, int32_t width, int32_t height, int32_t passes,
                           bool simple, HWND progressText, int threads)
{
    if (width <= 0 || height <= 0) return true;
    const int blocks = std::clamp(threads > 0 ? threads : omp_get_max_threads(), 1, static_cast<int>(height));
    const size_t padded = static_cast<size_t>(width) + 2;
    // Per block: the rows before and after it as they were before the pass, and
    // three work rows of each kind.
    std::vector<uint32_t> edges, work;
    std::vector<float> wedges, wwork;
    try {
        edges.resize(2 * padded * static_cast<size_t>(blocks));
        work.resize(3 * padded * static_cast<size_t>(blocks));
        if (!simple) {
            wedges.resize(edges.size());
            wwork.resize(work.size());
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto blockStart = [&](int b) { return static_cast<int32_t>(static_cast<int64_t>(height) * b / blocks); };
    const auto rowOf = [&](int32_t y) { return pixels + static_cast<size_t>(y) * static_cast<size_t>(width); };
    const auto wrowOf = [&](int32_t y) { return weights + static_cast<size_t>(y) * static_cast<size_t>(width); };

    char text[64];
    for (int32_t p = 1; p <= passes; ++p) {
        if (GetAsyncKeyState(VK_ESCAPE) < 0) break;
        std::snprintf(text, sizeof(text), TEXT_FILTERING, static_cast<int>(p), static_cast<int>(passes));
        ShowProgress(progressText, text);
        for (int b = 0; b < blocks; ++b) {
            const int32_t y0 = blockStart(b), y1 = blockStart(b + 1);
            const int32_t before = std::max(y0 - 1, 0), after = std::min(y1, height - 1);
            uint32_t* e = edges.data() + 2 * padded * static_cast<size_t>(b);
            CopyPadded(rowOf(before), width, e);
            CopyPadded(rowOf(after), width, e + padded);
            if (!simple) {
                float* we = wedges.data() + 2 * padded * static_cast<size_t>(b);
                CopyPadded(wrowOf(before), width, we);
                CopyPadded(wrowOf(after), width, we + padded);
            }
        }
#pragma omp parallel for num_threads(blocks) schedule(static, 1)
        for (int b = 0; b < blocks; ++b) {
            const int32_t y0 = blockStart(b), y1 = blockStart(b + 1);
            uint32_t* e = edges.data() + 2 * padded * static_cast<size_t>(b);
            uint32_t* rows[3] = {work.data() + 3 * padded * static_cast<size_t>(b), nullptr, nullptr};
            rows[1] = rows[0] + padded;
            rows[2] = rows[1] + padded;
            float* we = simple ? nullptr : wedges.data() + 2 * padded * static_cast<size_t>(b);
            float* wrows[3] = {simple ? nullptr : wwork.data() + 3 * padded * static_cast<size_t>(b), nullptr, nullptr};
            if (!simple) {
                wrows[1] = wrows[0] + padded;
                wrows[2] = wrows[1] + padded;
            }
            // prev: the row before y0 (or y0 itself at the first row); cur: y0.
            if (y0 == 0) CopyPadded(rowOf(0), width, rows[0]);
            else std::memcpy(rows[0], e, padded * sizeof(uint32_t));
            CopyPadded(rowOf(y0), width, rows[1]);
            if (!simple) {
                if (y0 == 0) CopyPadded(wrowOf(0), width, wrows[0]);
                else std::memcpy(wrows[0], we, padded * sizeof(float));
                CopyPadded(wrowOf(y0), width, wrows[1]);
            }
            for (int32_t y = y0; y < y1; ++y) {
                // next: the row after y as it was, from the image inside the block
                // (not yet written), else the copy made before the pass.
                if (y + 1 >= height) std::memcpy(rows[2], rows[1], padded * sizeof(uint32_t));
                else if (y + 1 < y1) CopyPadded(rowOf(y + 1), width, rows[2]);
                else std::memcpy(rows[2], e + padded, padded * sizeof(uint32_t));
                if (simple) {
                    SimpleRow(rowOf(y), rows[0], rows[1], rows[2], width);
                } else {
                    if (y + 1 >= height) std::memcpy(wrows[2], wrows[1], padded * sizeof(float));
                    else if (y + 1 < y1) CopyPadded(wrowOf(y + 1), width, wrows[2]);
                    else std::memcpy(wrows[2], we + padded, padded * sizeof(float));
                    QualityRow(rowOf(y), wrowOf(y), rows[0], rows[1], rows[2], wrows[0], wrows[1], wrows[2], width);
                    std::rotate(wrows, wrows + 1, wrows + 3);
                }
                std::rotate(rows, rows + 1, rows + 3);
            }
        }
    }
    return true;
}

int PlotVertexColorImage(int32_t width, int32_t height, int32_t passes, int32_t simple, int32_t validOnly,
                         uint32_t background, HWND progressText, int threads)
{
    if (width <= 0 || height <= 0 || !g_RndPoints) return VERTEX_IMAGE_NO_POINTS;
    const auto skipped = [validOnly](const stRndPoint& p) { return validOnly && p.flag1 != 0; };

    // 1. The extent of the "#" names.
    bool found = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        if (skipped(p) || p.name[0] != '#') continue;
        if (!found) {
            minX = maxX = p.X;
            minY = maxY = p.Y;
            found = true;
        } else {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
    }
    if (!found || maxX - minX < EXTENT_MIN || maxY - minY < EXTENT_MIN) return VERTEX_IMAGE_NO_POINTS;
    const double kx = height * SCALE_INSIDE / (maxX - minX);
    const double ky = width * SCALE_INSIDE / (maxY - minY);

    // 2. The new image (one spare row) and the weights, before the old image goes.
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const SIZE_T blockBytes = (static_cast<SIZE_T>(height) + 1) * static_cast<SIZE_T>(width) * 4;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockBytes);
    auto* image = block ? static_cast<uint32_t*>(GlobalLock(block)) : nullptr;
    float* weights = nullptr;
    if (image && !simple) weights = new (std::nothrow) float[pixels]();
    if (!image || (!simple && !weights)) {
        if (image) GlobalUnlock(block);
        if (block) GlobalFree(block);
        return VERTEX_IMAGE_NO_MEMORY;
    }
    std::fill(image, image + pixels, background & RGB_MASK);

    // 3. Plot. A coloured point outside the extent (a cached colour behind
    // another name) lies beyond the image and is left out.
    ShowProgress(progressText, TEXT_PLOTTING);
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        uint32_t color;
        if (skipped(p) || !PointColor(p, &color)) continue;
        const double r = std::trunc((p.X - minX) * kx), c = std::trunc((p.Y - minY) * ky);
        if (!(r >= 0 && r < height && c >= 0 && c < width)) continue;
        const size_t at = static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c);
        image[at] = color | VERTEX_IMAGE_PLOTTED;
        if (weights) weights[at] = 1.0f;
    }

    // 4. Fill.
    const bool filled = FillVertexColorPasses(image, weights, width, height, passes, simple != 0, progressText, threads);
    delete[] weights;
    if (!filled) {
        GlobalUnlock(block);
        GlobalFree(block);
        return VERTEX_IMAGE_NO_MEMORY;
    }
    GlobalUnlock(block);

    // 5. The new image replaces the main image (a block a slot holds stays).
    bool heldBySlot = false;
    for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) heldBySlot = heldBySlot || g_BackImageBits[k] == g_MainImageBits;
    if (g_MainImageBits && !heldBySlot) GlobalFree(g_MainImageBits);
    g_MainImageBits = block;
    g_MainImage = stBackImage{};
    g_MainImagePath[0] = '\0';
    stBackImage& rec = g_MainImage;
    rec.cornerNW[0] = minY;
    rec.cornerNW[1] = maxX;
    rec.cornerNE[0] = maxY;
    rec.cornerNE[1] = maxX;
    rec.cornerSW[0] = minY;
    rec.cornerSW[1] = minX;
    rec.cornerSE[0] = maxY;
    rec.cornerSE[1] = minX;
    rec.sideTop = rec.sideBottom = maxY - minY;
    rec.sideLeft = rec.sideRight = maxX - minX;
    rec.width = width;
    rec.height = height;
    rec.stride = width * 4;
    rec.source = 1;
    rec.placeState = BACK_IMAGE_PLACED;
    PrepareImageMapping(&rec);
    g_ShowBackImage = 1;
    return VERTEX_IMAGE_DONE;
}
