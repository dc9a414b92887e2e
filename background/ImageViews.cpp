// Views of an image's pixels for the renderer: the full-resolution view over the
// locked block and, for a large one-bit image drawn small, a grey view at a
// quarter or an eighth of its size counted in parallel.

#include "BackImage.h"

#include "platform/kernel/GlobalMemory.h"
#include "render/ColorTable.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int32_t MAX_IMAGE_SIDE = 1 << 20;   // pixels; larger sizes are damage

uint32_t PaletteValue(int index)
{
    uint32_t v;
    std::memcpy(&v, &g_Palette[index], 4);
    return v & 0xFFFFFF;
}

// Locks the block when it is large enough for the record's rows; null otherwise.
const uint8_t* LockRows(HGLOBAL bits, const stBackImage& rec)
{
    if (!UsableImageHandle(bits) || rec.width <= 0 || rec.height <= 0 || rec.stride <= 0) return nullptr;
    const SIZE_T need = static_cast<SIZE_T>(rec.stride) * static_cast<SIZE_T>(rec.height);
    if (GlobalSize(bits) < need) return nullptr;
    return static_cast<const uint8_t*>(GlobalLock(bits));
}

// Bits set in each nibble value.
constexpr uint8_t NIBBLE_BITS[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

constexpr uint64_t LANES_55 = 0x5555555555555555ull;
constexpr uint64_t LANES_33 = 0x3333333333333333ull;
constexpr uint64_t LANES_0F = 0x0F0F0F0F0F0F0F0Full;

// Bits set in each nibble of w, one count per nibble.
inline uint64_t NibbleCounts(uint64_t w)
{
    w -= (w >> 1) & LANES_55;
    return (w & LANES_33) + ((w >> 2) & LANES_33);
}

// One output row of a reduced view: the set bits of each step x step block of
// the step source rows at rows, scaled to 0..255 (count x 255 >> 4 or >> 6).
// Eight source bytes are counted at once, one count per byte lane; a lane
// holds at most 64, so the rows are summed without carries.
void CountBlockRow(const uint8_t* rows, int32_t stride, int step, int32_t outW, uint8_t* out)
{
    const int shift = step == 4 ? 4 : 6;
    const int32_t srcBytes = step == 4 ? (outW + 1) / 2 : outW;   // bytes that hold whole blocks
    int32_t b = 0;
    for (; b + 8 <= srcBytes; b += 8) {
        uint64_t high = 0, low = 0;   // step 4: left and right nibble counts; step 8: byte counts in low
        for (int k = 0; k < step; ++k) {
            uint64_t w;
            std::memcpy(&w, rows + static_cast<size_t>(k) * stride + b, 8);
            const uint64_t n = NibbleCounts(w);
            high += (n >> 4) & LANES_0F;
            low += n & LANES_0F;
        }
        for (int j = 0; j < 8; ++j) {
            const uint32_t hi = static_cast<uint32_t>(high >> (8 * j)) & 0xFF, lo = static_cast<uint32_t>(low >> (8 * j)) & 0xFF;
            if (step == 4) {
                const int32_t c = 2 * (b + j);
                out[c] = static_cast<uint8_t>((hi * 255) >> shift);
                if (c + 1 < outW) out[c + 1] = static_cast<uint8_t>((lo * 255) >> shift);
            } else {
                out[b + j] = static_cast<uint8_t>(((hi + lo) * 255) >> shift);
            }
        }
    }
    for (; b < srcBytes; ++b) {
        uint32_t hi = 0, lo = 0;
        for (int k = 0; k < step; ++k) {
            const uint8_t v = rows[static_cast<size_t>(k) * stride + b];
            hi += NIBBLE_BITS[v >> 4];
            lo += NIBBLE_BITS[v & 0x0F];
        }
        if (step == 4) {
            out[2 * b] = static_cast<uint8_t>((hi * 255) >> shift);
            if (2 * b + 1 < outW) out[2 * b + 1] = static_cast<uint8_t>((lo * 255) >> shift);
        } else {
            out[b] = static_cast<uint8_t>(((hi + lo) * 255) >> shift);
        }
    }
}

} // namespace

int32_t ImageStride(int32_t width, int32_t bitsPerPixel)
{
    if (width <= 0 || width > MAX_IMAGE_SIDE) return 0;
    const int64_t bytes = bitsPerPixel == 1 ? (int64_t{width} + 7) / 8 : int64_t{width} * (bitsPerPixel / 8);
    return static_cast<int32_t>((bytes + 3) / 4 * 4);
}

int MakeImageView(stImageView* view, HGLOBAL bits, const stBackImage& rec)
{
    *view = stImageView{};
    const uint8_t* p = LockRows(bits, rec);
    if (!p) return 0;
    if (rec.paletteOffset > 0 &&
        GlobalSize(bits) >= static_cast<SIZE_T>(rec.paletteOffset) + sizeof(g_MainImagePalette))
        std::memcpy(g_MainImagePalette, p + rec.paletteOffset, sizeof(g_MainImagePalette));
    view->pixels = p;
    view->width = rec.width;
    view->height = rec.height;
    view->stride = rec.stride;
    view->bitsPerPixel = rec.is1Bit ? 1 : rec.is8Bit ? 8 : 32;
    std::memcpy(view->palette, g_MainImagePalette, sizeof(view->palette));
    if (rec.is1Bit) {
        view->palette[0] = PaletteValue(PAL_MONO_CLEAR);
        view->palette[1] = PaletteValue(PAL_MONO_SET);
    }
    return 1;
}

int MakeReducedImageView(stImageView* view, HGLOBAL bits, const stBackImage& rec, int32_t level)
{
    *view = stImageView{};
    const int step = level > 7 ? 8 : 4;
    const int32_t outW = rec.width / step, outH = rec.height / step;
    if (UsableImageHandle(bits) && rec.is1Bit && level > 3 && outW > 0 && outH > 0) {
        const uint8_t* src = LockRows(bits, rec);
        const int32_t outStride = ImageStride(outW, 8);
        uint8_t* out = src ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(outStride) * outH)) : nullptr;
        if (out) {
            const int32_t srcStride = rec.stride;
#pragma omp parallel for schedule(static)
            for (int32_t r = 0; r < outH; ++r) {
                uint8_t* o = out + static_cast<size_t>(r) * outStride;
                const uint8_t* rows = src + static_cast<size_t>(step) * r * srcStride;
                CountBlockRow(rows, srcStride, step, outW, o);
                std::memset(o + outW, 0, static_cast<size_t>(outStride - outW));
            }
            GlobalUnlock(bits);
            const uint32_t c0 = PaletteValue(PAL_MONO_CLEAR), c1 = PaletteValue(PAL_MONO_SET);
            for (int i = 0; i < 256; ++i) {
                const uint32_t b = i == 0 ? 0 : (i / 4) * 3 + 66;
                uint32_t v = 0;
                for (int shiftBits = 0; shiftBits < 24; shiftBits += 8) {
                    const uint32_t a = (c0 >> shiftBits) & 0xFF, z = (c1 >> shiftBits) & 0xFF;
                    v |= ((a * (255 - b) + z * b) / 255) << shiftBits;
                }
                view->palette[i] = v;
            }
            view->pixels = out;
            view->width = outW;
            view->height = outH;
            view->stride = outStride;
            view->bitsPerPixel = 8;
            view->ownsPixels = 1;
            return 1;
        }
        if (src) GlobalUnlock(bits);
    }
    if (!MakeImageView(view, bits, rec)) return 0;
    if (rec.is1Bit) {
        view->palette[0] = g_DisplayPixelColors[PAL_MONO_CLEAR] & 0xFFFFFF;
        view->palette[1] = g_DisplayPixelColors[PAL_MONO_SET] & 0xFFFFFF;
    }
    return 1;
}

void FreeImageView(stImageView* view)
{
    if (view->ownsPixels) std::free(const_cast<uint8_t*>(view->pixels));
    *view = stImageView{};
}

int32_t IsMonoImageMostlySet(const stBackImage& rec)
{
    if (!rec.is1Bit || !g_MainImageBits) return 0;
    const uint8_t* p = LockRows(g_MainImageBits, rec);
    if (!p) return 0;
    int64_t count = 0;
    const int32_t bytes = rec.width / 8;
    for (int32_t r = 0; r < rec.height; ++r) {
        const uint8_t* row = p + static_cast<size_t>(r) * rec.stride;
        for (int32_t b = 0; b < bytes; ++b) count += NIBBLE_BITS[row[b] >> 4] + NIBBLE_BITS[row[b] & 0x0F];
    }
    GlobalUnlock(g_MainImageBits);
    return count > int64_t{rec.width} * (rec.height / 2) ? 1 : 0;
}
