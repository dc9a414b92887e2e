#pragma once
// The 40 swatches of the display colour table, as the colour page of the
// preferences window (dialog 2545) and the colour window (dialog 113) show
// them: a release of the left button on a swatch opens the colour chooser on
// its entry of g_Palette, "反転" (1724) swaps the two colours of one-bit
// background images, the reset button (1198) puts the built-in colours back.
// Every change takes effect at once: the main view is redrawn in full.
//
// A dialog that shows the swatches derives from CPaletteColorPage with its own
// template (it needs the controls of kSwatchIds, each a frame, and the two
// buttons) and chains OnInitDialog; the rest is shared.

#include "platform/afx/Afx.h"
#include "ui/ColorSwatches.h"

class CPaletteColorPage : public CDialogEx {
public:
    static constexpr int SWATCH_COUNT = 40;
    // Swatch controls in the order of the display-file keys p001 to p040
    // (g_PaletteIndex gives each one's palette entry).
    static const int kSwatchIds[SWATCH_COUNT];

    BOOL OnInitDialog() override;
    // Index 0..39 of the first swatch whose rectangle holds point; -1 none.
    int SwatchAt(CPoint point) const;
    const CRect& SwatchRect(int swatch) const { return m_Rects[static_cast<size_t>(swatch)]; }

protected:
    CPaletteColorPage(UINT templateId, CWnd* parent) : CDialogEx(templateId, parent) {}
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnSwapImageColors();
    void OnResetColors();
    // A full redraw of the main view and a repaint of the page.
    void ShowChange();
    DECLARE_MESSAGE_MAP()

private:
    CSwatchSet m_Swatches;               // the frames pass their clicks on
    std::vector<CRect> m_Rects;          // client rectangles shrunk by a pixel; empty without the control
};

// The colour page of the preferences window.
class CPrefColorForm : public CPaletteColorPage {
public:
    static constexpr UINT IDD = 2545;
    explicit CPrefColorForm(CWnd* parent = nullptr) : CPaletteColorPage(IDD, parent) {}
};
