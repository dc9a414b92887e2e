/*
 * Lays out the icon bar in one row, with separator lines and a height-scale field at the end. The
 * constructor builds the buttons and pairs each with its icons; UpdateButtons removes some, loads
 * icons, places the rest and creates the label and field. It also records the separator positions
 * and bar height that OnPaint draws from.
 */
#include "ui/TopDlgBar.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "frame/MainFrm.h"

namespace {

// Buttons in display order; the icons of button k are 180 + 2k (normal) and 181 + 2k (disabled).
constexpr int kButtons[] = {57601, 57603, 2425, 2239, 2423, BAR_SEPARATOR, 167, 2227, 2475, 2224, 2225, 2226, 2228,
                            BAR_SEPARATOR, 2231, 2230, 2266, 2297, 2233, 2385, 2416, BAR_SEPARATOR};
constexpr int kFirstIcon = 180;
// Buttons this program does not offer: open, save, the 3D program and its
// link, DXF coordinates, work folder.
constexpr int kRemoved[] = {57601, 57603, 2231, 2230, 2266, 2416};

constexpr COLORREF kSeparatorColor = RGB(163, 163, 163);
constexpr int kSeparatorInset = 5;   // pixels kept free above and below a separator line
constexpr char kHeightScaleText[] = "縦倍率";

// Middle button in the field: the view resets the exaggeration.
void ResetHeightScale(UINT, CPoint)
{
    // The message is sent with no keys and position 0, 0, so the click's place in the field does
    // not reach the view.
    if (g_MainFrame && g_MainView && g_MainView->m_hWnd) ::SendMessage(g_MainView->m_hWnd, WM_MBUTTONDOWN, 0, 0);
}

} // namespace

IMPLEMENT_BAR_COMMANDS(CTopDlgBar)

IMPLEMENT_DYNAMIC(CTopDlgBar, CKEZDialogBar)

BEGIN_MESSAGE_MAP(CTopDlgBar, CKEZDialogBar)
    ON_BAR_COMMANDS()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CTopDlgBar::CTopDlgBar()
{
    BuildButtons(kButtons, s_nFirstID, s_nLastID);
    int icon = kFirstIcon;
    // Icon numbers follow the position in kButtons, separators skipped, and buttons removed later
    // still use up their pair: 2425, the third button, gets 184 and 185. Taking an id out of
    // kButtons would shift the icons of all buttons after it; kRemoved avoids that.
    for (int id : kButtons) {
        if (id == BAR_SEPARATOR) continue;
        m_IconTable.Add(stMenuIconInfo{id, icon, icon + 1});
        icon += 2;
    }
}

BOOL CTopDlgBar::UpdateButtons()
{
    for (int id : kRemoved) RemoveButton(id);
    CompactSeparators();

    for (stMenuInfo& e : m_Buttons) {
        if (!e.pButton) continue;
        for (const stMenuIconInfo& icon : m_IconTable) {
            if (icon.nID != e.nID) continue;
            CColorMenuButton* b = e.pButton;
            b->m_bHasIcon = true;
            b->m_hIcon = b->LoadScaledIcon(static_cast<UINT>(icon.nIconID), 32, 32, 2, 2, 3, 3);
            b->m_hDisabledIcon = b->LoadScaledIcon(static_cast<UINT>(icon.nDisabledIconID), 32, 32, 2, 2, 3, 3);
            break;
        }
    }

    // OnPaint draws one line per entry, so the list is rebuilt from empty.
    m_SeparatorPos.RemoveAll();
    const int top = Units(2);
    const int buttonHeight = Units(37);   // 3 + 32 + 2
    const int buttonWidth = Units(37);
    const int separatorWidth = Units(4);
    const int arrowWidth = Units(16);
    m_nBarHeight = buttonHeight + 2 * top;

    // Every entry takes one pixel, removed buttons too.
    int x = Units(10);
    for (stMenuInfo& e : m_Buttons) {
        // At one pixel a unit, a plain button at x 13 is 37 wide and moves x to 51, so the next
        // one stands at 52. A drop-down button is 16 wider.
        x += 1;
        if (e.nID == BAR_SEPARATOR) {
            m_SeparatorPos.Add(x);
            x += separatorWidth + 1;
            continue;
        }
        CColorMenuButton* b = e.pButton;
        if (!b) continue;
        int width = buttonWidth;
        if (FindDropDown(e.nID)) {
            b->m_bHasArrow = true;
            b->m_nArrowWidth = arrowWidth;
            width += arrowWidth;
        }
        if (b->m_hWnd) b->SetWindowPos(nullptr, x, top, width, buttonHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
        x += width + 1;
    }
    // Two button widths and 5 pixels stay free before the last line, which is added here and has
    // no entry in m_Buttons.
    const int end = x + 2 * buttonWidth + 5;
    m_SeparatorPos.Add(end);

    const CSize text = BarTextExtent(kHeightScaleText);
    CRect label;
    label.left = end + separatorWidth + 1;
    label.right = label.left + text.cx + 5;
    label.top = (m_nBarHeight - text.cy) / 2;
    label.bottom = label.top + text.cy;
    m_HeightScaleLabel.Create(kHeightScaleText, WS_CHILD | WS_VISIBLE | SS_RIGHT, label, this, static_cast<UINT>(IDC_STATIC));

    // The field is placed from the label's rectangle, 2 pixels to its right and 3 pixels taller at
    // top and bottom, so both share one centre line.
    CRect field(label.right + 2, label.top - 3, label.right + 2 + Units(40), label.bottom + 3);
    m_HeightScaleEdit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_RIGHT, field, this,
                             IDC_HEIGHT_SCALE_EDIT);
    // Newly created controls start with the system font, so they are given the bar's own.
    m_HeightScaleLabel.SetFont(GetFont());
    m_HeightScaleEdit.SetFont(GetFont());

    m_HeightScaleEdit.m_dMin = 0.1;
    m_HeightScaleEdit.m_dMax = 50.0;
    m_HeightScaleEdit.m_dStep = 0.1;
    m_HeightScaleEdit.m_nDigits = 1;
    m_HeightScaleEdit.m_nTrimZeros = 0;   // 1 shows as "1.0"
    m_HeightScaleEdit.SetValue(g_HeightScale);
    m_HeightScaleEdit.m_pMButtonCallback = ResetHeightScale;

    // The frame shows both in 3D.
    m_HeightScaleLabel.ShowWindow(SW_HIDE);
    m_HeightScaleEdit.ShowWindow(SW_HIDE);
    // The width counts the hidden field, so showing it later needs no wider bar.
    m_nBarWidth = field.right;
    return TRUE;
}

BOOL CTopDlgBar::PreTranslateMessage(MSG* msg)
{
    // Keys go to the exaggeration field only.
    const bool fieldHasFocus = m_HeightScaleEdit.m_hWnd && ::GetFocus() == m_HeightScaleEdit.m_hWnd;
    if (RelayAndFilter(msg, !fieldHasFocus)) return TRUE;
    return CDialogBar::PreTranslateMessage(msg);
}

void CTopDlgBar::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    if (hdc) {
        CDC* dc = CDC::FromHandle(hdc);
        CPen pen(PS_SOLID, 1, kSeparatorColor);
        CPen* old = dc->SelectObject(&pen);
        for (int p : m_SeparatorPos) {
            dc->MoveTo(p + 1, kSeparatorInset);
            // LineTo leaves out its end point: with a bar height of 41 the line covers pixels 5 to
            // 35, leaving 5 free on both sides.
            dc->LineTo(p + 1, m_nBarHeight - kSeparatorInset);
        }
        // The old pen goes back before pen is destroyed, since a GDI object must not be deleted
        // while selected.
        dc->SelectObject(old);
    }
    ::EndPaint(m_hWnd, &ps);
}
