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
    PALETTEENTRY system[PALETTE_SIZE] = {};
    // Only the entries the display gave: the others keep the table's own colours
    // rather than turning black.
    const int got = std::min(static_cast<int>(GetSystemPaletteEntries(dc, 0, size, system)), size);
    for (int i = 0; i < got; ++i) {
        if (i >= half && i < size - half) continue;
        g_Palette[i].red = system[i].peRed;
        g_Palette[i].green = system[i].peGreen;
        g_Palette[i].blue = system[i].peBlue;
    }
    ReleaseDC(frame, dc);
}
