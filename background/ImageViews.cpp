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

bool UsableHandle(HGLOBAL h)
{
    return h != nullptr && h != reinterpret_cast<HGLOBAL>(static_cast<intptr_t>(-1));
}

uint32_t PaletteValue(int index)
{
    uint32_t v;
    std::memcpy(&v, &g_Palette[index], 4);
    return v & 0xFFFFFF;
}

// Locks the block when it is large enough for the record's rows; null otherwise.
const uint8_t* LockRows(HGLOBAL bits, const stBackImage& rec)
{
    if (!UsableHandle(bits) || rec.width <= 0 || rec.height <= 0 || rec.stride <= 0) return nullptr;
    const SIZE_T need = static_cast<SIZE_T>(rec.stride) * static_cast<SIZE_T>(rec.height);
    if (GlobalSize(bits) < need) return nullptr;
    return static_cast<const uint8_t*>(GlobalLock(bits));
}

// Bits set in each nibble value.
constexpr uint8_t NIBBLE_BITS[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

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
    if (UsableHandle(bits) && rec.is1Bit && level > 3 && outW > 0 && outH > 0) {
        const uint8_t* src = LockRows(bits, rec);
        const int32_t outStride = ImageStride(outW, 8);
        uint8_t* out = src ? static_cast<uint8_t*>(std::calloc(static_cast<size_t>(outStride) * outH, 1)) : nullptr;
        if (out) {
            const int shift = step == 4 ? 4 : 6;
            const int32_t srcStride = rec.stride;
#pragma omp parallel for schedule(static)
            for (int32_t r = 0; r < outH; ++r) {
                uint8_t* o = out + static_cast<size_t>(r) * outStride;
                uint16_t counts[1024];
                for (int32_t c0 = 0; c0 < outW; c0 += 1024) {
                    const int32_t n = outW - c0 < 1024 ? outW - c0 : 1024;
                    std::memset(counts, 0, sizeof(counts));
                    for (int k = 0; k < step; ++k) {
                        const uint8_t* row = src + static_cast<size_t>(step) * r * srcStride + static_cast<size_t>(k) * srcStride;
                        if (step == 8) {
                            const uint8_t* b = row + c0;
                            for (int32_t c = 0; c < n; ++c) counts[c] += static_cast<uint16_t>(std::popcount(b[c]));
                        } else {
                            const uint8_t* b = row + c0 / 2;
                            for (int32_t c = 0; c < n; ++c) {
                                const uint8_t byte = b[c >> 1];
                                counts[c] += NIBBLE_BITS[(c & 1) ? (byte & 0x0F) : (byte >> 4)];
                            }
                        }
                    }
                    for (int32_t c = 0; c < n; ++c) o[c0 + c] = static_cast<uint8_t>((counts[c] * 255) >> shift);
                }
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
