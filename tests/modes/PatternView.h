#pragma once
// The main view for the mode tests: a small visible view whose paint puts a
// fixed pattern of colour bands on its surface in place of the scene (its "last
// frame"), counting the paints; with painting switched off only what was drawn
// onto the window stays. The holder of this view is the main view's holder.

#include "app/TerravaView.h"
#include "platform/gdi/Surface.h"
#include "platform/user/UiHost.h"

#include <vector>

constexpr int PATTERN_W = 64, PATTERN_H = 48;

class CPatternView : public CTerravaView {
public:
    void OnDraw(CDC* dc) override
    {
        ++m_Paints;
        if (!m_Paint) return;
        for (int band = 0; band < 8; ++band) {
            const COLORREF colour = RGB(30 * band, 200 - 20 * band, (band * 97) & 0xFF);
            dc->FillSolidRect(band * PATTERN_W / 8, 0, PATTERN_W / 8, PATTERN_H / 2, colour);
            dc->FillSolidRect(band * PATTERN_W / 8, PATTERN_H / 2, PATTERN_W / 8, PATTERN_H / 2, colour ^ 0x00404040);
        }
    }
    // Every pixel of the surface, row by row.
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> out;
        const Surface* s = UserWindowSurface(m_hWnd);
        if (!s) return out;
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x) out.push_back(s->Pixel(x, y) & 0x00FFFFFF);
        return out;
    }
    uint32_t At(int x, int y) const { return UserWindowSurface(m_hWnd)->Pixel(x, y) & 0x00FFFFFF; }

    int m_Paints = 0;
    bool m_Paint = true;
};

// Makes the view visible at PATTERN_W x PATTERN_H and paints it once.
inline CPatternView* MakePatternView()
{
    auto* view = new CPatternView;
    view->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, PATTERN_W, PATTERN_H, nullptr, nullptr);
    view->InvalidateRect(nullptr, FALSE);
    view->UpdateWindow();
    return view;
}
