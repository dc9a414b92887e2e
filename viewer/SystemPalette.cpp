// The display colour table on a palette display; see SystemPalette.h.
#include "viewer/SystemPalette.h"

#include "frame/MainFrm.h"
#include "platform/gdi/Gdi.h"
#include "render/ColorTable.h"

#include <algorithm>

int32_t g_PaletteDisplay = 0;

void SetupSystemPalette()
{
    HWND frame = g_MainFrame ? g_MainFrame->m_hWnd : nullptr;
    HDC dc = GetDC(frame);
    if (!dc) return;
    if (!(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
        ReleaseDC(frame, dc);
        return;
    }
    g_PaletteDisplay = -1;
    const int size = std::clamp(GetDeviceCaps(dc, SIZEPALETTE), 0, PALETTE_SIZE);
    const int half = std::clamp(GetDeviceCaps(dc, NUMCOLORS), 0, size) / 2;
    PALETTEENTRY entries[PALETTE_SIZE] = {};
    GetSystemPaletteEntries(dc, 0, PALETTE_SIZE, entries);
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        PALETTEENTRY& e = entries[i];
        if (i < half || (i >= size - half && i < size)) {
            e.peFlags = PC_NOCOLLAPSE;
        } else {
            e.peRed = g_Palette[i].red;
            e.peGreen = g_Palette[i].green;
            e.peBlue = g_Palette[i].blue;
            e.peFlags = 0;
        }
    }
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        g_Palette[i].red = entries[i].peRed;
        g_Palette[i].green = entries[i].peGreen;
        g_Palette[i].blue = entries[i].peBlue;
    }
    ReleaseDC(frame, dc);
}
