// The registered icon pictures, scaled to the size asked for, and the colour
// bitmap (alpha in the top byte) the drawing layer blends an icon with.

#include "Icons.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <map>
#include <mutex>

// Undoes the packing of an icon handle. Id 101 at size 32 is 0x03000000 + 0x200000 + 0x65 =
// 0x03200065, from which this returns 0x65 = 101 and IconSizeOf returns 0x20 = 32. A value below
// ICON_HANDLE_BASE gives 0 from both.
UINT IconIdOf(HICON icon)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(icon);
    return v >= ICON_HANDLE_BASE ? static_cast<UINT>((v - ICON_HANDLE_BASE) & 0xFFFF) : 0;
}

int IconSizeOf(HICON icon)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(icon);
    return v >= ICON_HANDLE_BASE ? static_cast<int>(((v - ICON_HANDLE_BASE) >> 16) & 0xFFFF) : 0;
}

namespace {

constexpr UINT PLACEHOLDER_ID = 0;

struct Registry {
    std::mutex lock;
    // The inner map's ascending sizes are what RenderProgramIcon's search for the next larger
    // picture relies on.
    std::map<UINT, std::map<int, const uint32_t*>> images;   // id -> size -> pixels
    std::map<HICON, HBITMAP> bitmaps;                          // made once per handle
};

Registry& Icons()
{
    static auto* r = new Registry;   // kept past static destruction: windows may paint late
    return *r;
}

// Area-weighted scaling of a premultiplied picture: each target pixel is the
// mean of the source area it covers.
void Scale(const uint32_t* src, int from, int to, std::vector<uint32_t>* out)
{
    out->assign(static_cast<size_t>(to) * to, 0);
    // Source pixels per target pixel. From 48 to 32 it is 1.5, so target column 0 takes source
    // column 0 whole and half of column 1. When enlarging it is below 1, and a target pixel may
    // lie inside a single source pixel.
    const double f = static_cast<double>(from) / to;
    for (int y = 0; y < to; ++y) {
        for (int x = 0; x < to; ++x) {
            double sum[4] = {0, 0, 0, 0}, weight = 0;
            const double x0 = x * f, x1 = (x + 1) * f, y0 = y * f, y1 = (y + 1) * f;
            for (int sy = static_cast<int>(y0); sy < from && sy < y1; ++sy) {
                const double wy = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
                for (int sx = static_cast<int>(x0); sx < from && sx < x1; ++sx) {
                    const double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx)));
                    const uint32_t p = src[static_cast<size_t>(sy) * from + sx];
                    // The four bytes can be averaged separately because the colours are already
                    // multiplied by alpha; transparent pixels add no colour of their own.
                    for (int c = 0; c < 4; ++c) sum[c] += w * ((p >> (8 * c)) & 0xFF);
                    weight += w;
                }
            }
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c)
                v |= static_cast<uint32_t>(std::min(255.0, sum[c] / weight + 0.5)) << (8 * c);
            (*out)[static_cast<size_t>(y) * to + x] = v;
        }
    }
}

HBITMAP MakeBitmap(int size, const std::vector<uint32_t>& pixels)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size;
    // The negative height makes the rows run top-down, the order in which the pixels are stored.
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp && bits) std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    return bmp;
}

bool Lookup(HICON icon, HBITMAP* color, HBITMAP* mask)
{
    const int size = IconSizeOf(icon);
    if (size <= 0) return false;
    Registry& r = Icons();
    HBITMAP made = nullptr;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.bitmaps.find(icon);
        if (it != r.bitmaps.end()) made = it->second;
    }
    // Rendering happens between the two locked sections because RenderProgramIcon takes the same
    // non-recursive mutex; calling it with the lock held would deadlock.
    if (!made) {
        std::vector<uint32_t> pixels;
        RenderProgramIcon(IconIdOf(icon), size, &pixels);
        made = MakeBitmap(size, pixels);
        std::lock_guard<std::mutex> guard(r.lock);
        r.bitmaps.emplace(icon, made);
    }
    *color = made;
    *mask = nullptr;   // the colour bitmap's alpha says what is drawn
    return made != nullptr;
}

} // namespace

void RegisterIconImages(const IconImage* images, size_t count)
{
    Registry& r = Icons();
    std::lock_guard<std::mutex> guard(r.lock);
    for (size_t i = 0; i < count; ++i)
        if (images[i].size > 0 && images[i].pixels) r.images[images[i].id][images[i].size] = images[i].pixels;
    // A cached bitmap may show a placeholder or a picture that has just been replaced, so the
    // cache is emptied and Lookup renders again on the next request.
    for (auto& [icon, bitmap] : r.bitmaps) DeleteObject(bitmap);
    r.bitmaps.clear();
}

bool HasIconImage(UINT id)
{
    Registry& r = Icons();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.images.count(id) != 0;
}

void RenderProgramIcon(UINT id, int size, std::vector<uint32_t>* pixels)
{
    size = std::max(size, 1);
    // The buffer starts fully transparent, which is the result when neither the id nor the
    // placeholder has a picture.
    pixels->assign(static_cast<size_t>(size) * size, 0);
    Registry& r = Icons();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.images.find(id);
    if (it == r.images.end()) it = r.images.find(PLACEHOLDER_ID);
    if (it == r.images.end() || it->second.empty()) return;
    const std::map<int, const uint32_t*>& sizes = it->second;
    auto exact = sizes.find(size);
    if (exact != sizes.end()) {
        std::copy(exact->second, exact->second + pixels->size(), pixels->begin());
        return;
    }
    // The nearest larger picture, else the largest.
    auto larger = sizes.upper_bound(size);
    // With sizes 16, 32 and 48 registered, a request for 24 scales down 32, and a request for 64
    // enlarges 48. Stepping back from the end is valid because an empty size map has returned
    // above.
    if (larger == sizes.end()) larger = std::prev(sizes.end());
    Scale(larger->second, larger->first, size, pixels);
}

void InstallIconLookup() { SetIconBitmapsLookup(Lookup); }
