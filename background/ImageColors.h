#pragma once
// Colours of the background images: records keep red in the low byte, the
// display colour table blue; entries are read and written as 0x00RRGGBB values.

#include "contour/ElevColorRules.h"   // SwapRedBlue
#include "render/ColorTable.h"

#include <cstdint>
#include <cstring>

// Entry index of the display table as 0x00RRGGBB.
inline uint32_t PaletteBgr(int index)
{
    uint32_t v;
    std::memcpy(&v, &g_Palette[index], 4);
    return v & 0xFFFFFFu;
}

// Sets entry index of the display table and, with packed, its packed copy too.
inline void SetPaletteBgr(int index, uint32_t bgr, bool packed = true)
{
    bgr &= 0xFFFFFFu;
    std::memcpy(&g_Palette[index], &bgr, 4);
    g_Palette[index].reserved = 0;
    if (packed) g_DisplayPixelColors[index] = bgr;
}
