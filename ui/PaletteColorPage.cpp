// The display colour swatches shared by the colour page and the colour window.

#include "ui/PaletteColorPage.h"

#include "app/StartValues.h"
#include "render/ColorTable.h"
#include "ui/AlphaMessage.h"
#include "ui/DisplayPreferences.h"

#include <utility>

namespace {
constexpr int IDC_SWAP = 1724, IDC_RESET = 1198;

COLORREF EntryColor(int entry)
{
    const stPaletteEntry& e = g_Palette[entry];
    return RGB(e.red, e.green, e.blue);
}
} // namespace

// The position in this list is the swatch index, and swatch i uses g_PaletteIndex[i + 1].
// Reordering the ids would tie controls to other colours.
const int CPaletteColorPage::kSwatchIds[SWATCH_COUNT] = {
    1795, 1806, 1817, 1828, 1830, 1831, 1832, 1833, 1834, 1796, 1797, 1798, 1799, 1800,
    1801, 1802, 1803, 1804, 1805, 1807, 1808, 1809, 1810, 1811, 1812, 1813, 1814, 1815,
    1816, 1818, 1819, 1820, 1821, 1822, 1823, 1824, 1825, 1826, 1827, 1829};

BEGIN_MESSAGE_MAP(CPaletteColorPage, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_BN_CLICKED(IDC_SWAP, OnSwapImageColors)
    ON_BN_CLICKED(IDC_RESET, OnResetColors)
END_MESSAGE_MAP()

BOOL CPaletteColorPage::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Swatches.Take(this, std::vector<int>(std::begin(kSwatchIds), std::end(kSwatchIds)));
    m_Rects.clear();
    for (int i = 0; i < SWATCH_COUNT; ++i) {
        CRect r = m_Swatches.Rect(i);
        if (!r.IsRectEmpty()) r.DeflateRect(1, 1);
        // A missing control still adds its empty rectangle, so that positions in m_Rects stay
        // equal to swatch indexes.
        m_Rects.push_back(r);
    }
    return TRUE;
}

int CPaletteColorPage::SwatchAt(CPoint point) const
{
    // The right and bottom edges of a rectangle do not count as inside.
    for (int i = 0; i < static_cast<int>(m_Rects.size()); ++i)
        if (!m_Rects[static_cast<size_t>(i)].IsRectEmpty() && m_Rects[static_cast<size_t>(i)].PtInRect(point)) return i;
    return -1;
}

void CPaletteColorPage::OnPaint()
{
    CPaintScope paint(this);
    if (!paint.Dc()) return;
    // Colours are read from the table at each paint, so a changed entry shows in every swatch that
    // uses it. Swatch 0 takes g_PaletteIndex[1].
    for (int i = 0; i < static_cast<int>(m_Rects.size()); ++i)
        if (!m_Rects[static_cast<size_t>(i)].IsRectEmpty())
            paint.Dc()->FillSolidRect(&m_Rects[static_cast<size_t>(i)], EntryColor(g_PaletteIndex[i + 1]));
}

void CPaletteColorPage::ShowChange()
{
    RedrawMainViewFull();
    Invalidate();
    // Repaints the page now instead of when the message queue is empty.
    UpdateWindow();
}

void CPaletteColorPage::OnLButtonUp(UINT flags, CPoint point)
{
    const int swatch = SwatchAt(point);
    if (swatch >= 0) {
        stPaletteEntry& e = g_Palette[g_PaletteIndex[swatch + 1]];
        // The chooser works on a copy, so the entry stays as it was unless a colour is accepted.
        COLORREF color = RGB(e.red, e.green, e.blue);
        if (ChooseSwatchColor(this, &color, g_CustomColors)) {
            e.red = GetRValue(color);
            e.green = GetGValue(color);
            e.blue = GetBValue(color);
            ShowChange();
        }
    }
    CDialogEx::OnLButtonUp(flags, point);
}

void CPaletteColorPage::OnSwapImageColors()
{
    // Whole entries change places, so a second click restores the first state.
    std::swap(g_Palette[PAL_MONO_CLEAR], g_Palette[PAL_MONO_SET]);
    ShowChange();
}

void CPaletteColorPage::OnResetColors()
{
    // The defaults must be in the table before the redraw reads it.
    SetDefaultDisplayColors(g_Palette);
    PackDisplayColors();
    ShowChange();
}
