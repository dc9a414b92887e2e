// The keys, paint frame and view buttons the section windows share.

#include "sections/SectionWindowBase.h"

#include "platform/user/WinUser.h"
#include "sections/SectionState.h"

BEGIN_MESSAGE_MAP(CSectionWindowBase, CDialogEx)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CSectionWindowBase::CSectionWindowBase(UINT idd, CWnd* parent, double grid, int sectionFieldId)
    : CDialogEx(idd, parent), m_Grid(grid), m_SectionFieldId(sectionFieldId)
{
}

BOOL CSectionWindowBase::PreTranslateMessage(MSG* msg)
{
    if (m_Tips.m_hWnd) m_Tips.RelayEvent(msg);
    if (msg->message == WM_KEYDOWN) {
        m_Enter = false;
        const UINT vk = static_cast<UINT>(msg->wParam);
        if (vk == VK_RETURN) {
            m_Enter = true;
            SetFocus();
            return TRUE;
        }
        if (vk == VK_ESCAPE) {
            SetFocus();
            PostMessage(WM_SYSCOMMAND, SC_CLOSE);
            return TRUE;
        }
        const HWND focus = ::GetFocus();
        const bool inField = focus == ::GetDlgItem(m_hWnd, GRID_FIELD_ID) ||
                             (m_SectionFieldId != 0 && focus == ::GetDlgItem(m_hWnd, m_SectionFieldId));
        if (vk == VK_UP || vk == VK_DOWN || (!inField && (vk == VK_LEFT || vk == VK_RIGHT))) {
            m_Nav.PanByKey(m_View, vk);
            AfterKeyPan();
            return TRUE;
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CSectionWindowBase::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (dc) DrawPicture(dc);
    EndPaint(m_hWnd, &ps);
}

void CSectionWindowBase::RepaintNow()
{
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return;
    DrawPicture(dc);
    ::ReleaseDC(m_hWnd, dc);
}

void CSectionWindowBase::OnFit()
{
    m_Nav.Fit();
    Invalidate(FALSE);
}

void CSectionWindowBase::OnZoomOut()
{
    m_Nav.ZoomOut();
    Invalidate(FALSE);
}

void CSectionWindowBase::DrawAxisLabels(HDC dc) const
{
    stSectionLabelStyle style;
    style.interval = m_Grid;
    style.decimals = m_LabelDecimals;
    style.text = g_OdnColors[7];
    style.back = g_OdnColors[9];
    style.font = m_Fonts.Normal();
    style.rotatedFont = m_Fonts.Rotated();
    DrawSectionAxisLabels(dc, m_View, style);
}

COLORREF CSectionWindowBase::Color(int i)
{
    return g_OdnColors[i];
}
