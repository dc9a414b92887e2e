#include "Icons.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

uint32_t Hsv(double h, double s, double v)
{
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 60) { r = c; g = x; }
    else if (h < 120) { r = x; g = c; }
    else if (h < 180) { g = c; b = x; }
    else if (h < 240) { g = x; b = c; }
    else if (h < 300) { r = x; b = c; }
    else { r = c; b = x; }
    auto to8 = [&](double t) { return static_cast<uint32_t>(std::lround((t + m) * 255)); };
    return (to8(r) << 16) | (to8(g) << 8) | to8(b);
}

uint32_t Grey(uint32_t c)
{
    const uint32_t y = (((c >> 16) & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + (c & 0xFF) * 11) / 100;
    const uint32_t g = 128 + y / 3;
    return (g << 16) | (g << 8) | g;
}

// Colour and mask bitmaps of each icon handle, made once.
std::map<HICON, std::pair<HBITMAP, HBITMAP>>& Made()
{
    static auto* m = new std::map<HICON, std::pair<HBITMAP, HBITMAP>>;
    return *m;
}

HBITMAP MakeBitmap(int size, const std::vector<uint32_t>& pixels)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size;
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
    const UINT id = IconIdOf(icon);
    if (!id) return false;
    auto& made = Made();
    auto it = made.find(icon);
    if (it == made.end()) {
        const int size = IconSizeOf(icon);
        std::vector<uint32_t> pixels;
        std::vector<bool> transparent;
        RenderProgramIcon(id, size, false, &pixels, &transparent);
        std::vector<uint32_t> maskPixels(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) maskPixels[i] = transparent[i] ? 0xFFFFFF : 0;
        it = made.emplace(icon, std::make_pair(MakeBitmap(size, pixels), MakeBitmap(size, maskPixels))).first;
    }
    *color = it->second.first;
    *mask = it->second.second;
    return *color && *mask;
}

} // namespace

void RenderProgramIcon(UINT id, int size, bool disabled, std::vector<uint32_t>* pixels, std::vector<bool>* mask)
{
    size = std::max(size, 1);
    pixels->assign(static_cast<size_t>(size) * size, 0);
    mask->assign(static_cast<size_t>(size) * size, true);
    // Hue from the id; the golden angle keeps neighbouring ids apart.
    const double hue = std::fmod(id * 137.508, 360.0);
    const uint32_t tile = Hsv(hue, 0.55, 0.85), edge = Hsv(hue, 0.7, 0.45), mark = 0xFFFFFF;
    const double r = size * 0.2, half = size / 2.0;
    const int shape = static_cast<int>(id % 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Rounded tile with a one-pixel darker edge.
            const double cx = std::clamp(x + 0.5, r, size - r), cy = std::clamp(y + 0.5, r, size - r);
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > r) continue;
            uint32_t c = (d > r - 1.0 || x == 0 || y == 0 || x == size - 1 || y == size - 1) ? edge : tile;
            // An inner mark chosen by the id: disc, diamond, bar or cross.
            const double u = (x + 0.5 - half) / half, v = (y + 0.5 - half) / half;
            bool inMark = false;
            switch (shape) {
            case 0: inMark = u * u + v * v < 0.16; break;
            case 1: inMark = std::fabs(u) + std::fabs(v) < 0.45; break;
            case 2: inMark = std::fabs(v) < 0.12 && std::fabs(u) < 0.55; break;
            default: inMark = (std::fabs(u) < 0.1 || std::fabs(v) < 0.1) && std::fabs(u) < 0.5 && std::fabs(v) < 0.5; break;
            }
            if (inMark) c = mark;
            const size_t i = static_cast<size_t>(y) * size + x;
            (*pixels)[i] = disabled ? Grey(c) : c;
            (*mask)[i] = false;
        }
    }
}

void InstallIconLookup() { SetIconBitmapsLookup(Lookup); }
