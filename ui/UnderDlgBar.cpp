#include "ui/UnderDlgBar.h"

namespace {

constexpr int kButtons[] = {
    2425, 2423, 2239, BAR_SEPARATOR,                 // zoom, whole, previous
    2363, 2348, 2339, 2338, 2359, 2299, BAR_SEPARATOR,   // points, names, elevations, contours, TIN
    2347, 2346, 2366, BAR_SEPARATOR,                 // mesh lines, elevations, volumes
    2364, 2341, 2342, BAR_SEPARATOR,                 // alignment, IP names, sections
    2365, 2340, 2241, 2265, 2240, 2391, 2388, BAR_SEPARATOR,   // slices, grid, image, DXF, colouring, flags, slopes
    2367, 2270, 2349, 2415,                          // tools: quick section, flow, two points, water level
};

// Menus of point size (2202), label size (2461), label size and digits (2427).
constexpr stDropDownInfo kDropDowns[] = {
    {2363, 2202, nullptr}, {2348, 2461, nullptr}, {2339, 2427, nullptr}, {2341, 2461, nullptr}, {2388, 2461, nullptr},
};
// Buttons this program does not offer: the mesh layers and slice contours.
constexpr int kRemoved[] = {2347, 2346, 2366, 2365};
constexpr int kTools[] = {2367, 2270, 2349, 2415};

constexpr COLORREF kToolTextColor = RGB(182, 219, 219);

} // namespace

IMPLEMENT_BAR_COMMANDS(CUnderDlgBar)

IMPLEMENT_DYNAMIC(CUnderDlgBar, CKEZDialogBar)

BEGIN_MESSAGE_MAP(CUnderDlgBar, CKEZDialogBar)
    ON_BAR_COMMANDS()
END_MESSAGE_MAP()

CUnderDlgBar::CUnderDlgBar() { BuildButtons(kButtons, s_nFirstID, s_nLastID); }

BOOL CUnderDlgBar::UpdateButtons()
{
    for (const stDropDownInfo& d : kDropDowns) AddDropDown(d.nID, d.nMenuID);
    for (int id : kRemoved) RemoveButton(id);
    CompactSeparators();

    ColorButtons(kTools, kToolTextColor);

    // One row; buttons of a group touch, a separator leaves a 2-unit gap.
    const int y = Units(2);
    const int height = Units(20);
    int x = Units(10);
    for (stMenuInfo& e : m_Buttons) {
        if (e.nID == BAR_SEPARATOR) {
            x += Units(2);
            continue;
        }
        CColorMenuButton* b = e.pButton;
        if (!b) continue;
        int width = Units(38);
        if (FindDropDown(e.nID)) {
            b->m_bHasArrow = true;
            b->m_nArrowWidth = Units(16);
            width += b->m_nArrowWidth;
        }
        if (b->m_hWnd) b->SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
        x += width;
    }
    m_nBarWidth = x;
    m_nBarHeight = Units(20) + Units(4);
    return TRUE;
}
