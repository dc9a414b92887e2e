/*
 * Paints buttons and a colour combo box on owner-draw requests, and holds helpers for icon sizes,
 * the clipboard and messages. The system hands each DrawItem a device context, a rectangle and
 * state flags, and the method draws face, caption and focus mark from the control's members. Icon
 * sizes pass through Units, so they grow with the system icon width. CSXButton::SetIconAndText
 * builds on SetIcon and stores fixed places that DrawItem then uses instead of the automatic ones.
 * CSXButton::DrawItem also keeps the last state, which the next focus change is compared with.
 */
#include "ui/OwnerDrawButtons.h"

#include "render/ColorTable.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr COLORREF kComboSelectedFrame = RGB(120, 120, 120);
// Line i of the mark is 7 - i pixels long, as LineTo leaves out its end point: 7, 6, down to 1,
// and the eighth draws nothing.
constexpr int kCornerMarkLines = 8;
constexpr int kCornerMarkFirstLength = 7;

} // namespace

double SizeUnit() { return GetSystemMetrics(SM_CXICON) * 0.03125; }

// With 48-pixel system icons the unit is 1.5, so Units(24) gives 36 and Units(5) gives 7, not 7.5.
int Units(double n) { return static_cast<int>(n * SizeUnit()); }

// ---- Coloured push button ----------------------------------------------------------

IMPLEMENT_DYNAMIC(CColorButton, CButton)

void CColorButton::DrawCaption(CDC* dc, const CRect& rc, COLORREF color)
{
    CString text;
    GetWindowText(text);
    CRect r = rc;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(color);
    // DT_VCENTER works only together with DT_SINGLELINE.
    dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect rc = dis->rcItem;
    CRect focus = rc;
    focus.DeflateRect(4, 4);
    dc->FillSolidRect(&rc, m_FaceColor);
    DrawCaption(dc, rc, m_TextColor);
    dc->DrawEdge(&rc, EDGE_RAISED, BF_RECT);
    // The pressed look needs both focus and selection, and repaints the face to cover the raised
    // edge. The disabled caption is reached only without focus and goes over the normal one in the
    // same place.
    if (dis->itemState & ODS_FOCUS) {
        if (dis->itemState & ODS_SELECTED) {
            dc->FillSolidRect(&rc, m_FaceColor);
            DrawCaption(dc, rc, m_TextColor);
            dc->DrawEdge(&rc, EDGE_SUNKEN, BF_RECT);
        }
        dc->DrawFocusRect(&focus);
    } else if (dis->itemState & ODS_DISABLED) {
        DrawCaption(dc, rc, m_DisabledTextColor);
    }
}

// ---- Colour swatch ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CColorBrowseButton, CButton)

BEGIN_MESSAGE_MAP(CColorBrowseButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

void CColorBrowseButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect rc = dis->rcItem;
    dc->Rectangle(&rc);
    // Keeps the one-pixel border just drawn: every later fill stays inside it.
    rc.DeflateRect(1, 1);
    CString text;
    GetWindowText(text);
    auto face = [&](COLORREF textColor) {
        dc->FillSolidRect(&rc, m_FaceColor);
        CRect r = rc;
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(textColor);
        dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    };
    face(m_TextColor);
    if ((dis->itemState & ODS_FOCUS) && (dis->itemState & ODS_SELECTED)) {
        face(m_TextColor);
    } else if (!(dis->itemState & ODS_FOCUS) && (dis->itemState & ODS_DISABLED)) {
        // Relies on the transparent background mode that face has set; without it the text would
        // get a filled box behind it.
        CRect r = rc;
        dc->SetTextColor(m_DisabledTextColor);
        dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

// m_FaceColor changes only when the dialog ends with OK, and is set before the parent is told, so
// the parent's handler can read it from the button.
void CColorBrowseButton::OnClicked()
{
    CColorDialog dlg(m_FaceColor, CC_FULLOPEN, this);
    if (dlg.DoModal() != IDOK) return;
    m_FaceColor = dlg.GetColor();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CWnd* parent = GetParent();
    if (!parent || m_NotifyId == 0) return;
    // Posted, so the parent acts after this handler has returned. The low word is the notify id,
    // the high word the code: id 1200 gives 7 * 65536 + 1200 = 459952. The handle sent is that of
    // the parent's control with the notify id, which need not be this button.
    parent->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_NotifyId), kColorChanged),
                        reinterpret_cast<LPARAM>(::GetDlgItem(parent->m_hWnd, m_NotifyId)));
}

// ---- Icon button ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CIconButton, CButton)

CIconButton::~CIconButton()
{
    if (m_hIcon) DestroyIcon(m_hIcon);
}

BOOL CIconButton::SetIcon(UINT iconId, double xScale, double yScale)
{
    m_IconWidth = Units(xScale);
    m_IconHeight = Units(yScale);
    HICON icon = static_cast<HICON>(
        LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId), IMAGE_ICON, m_IconWidth, m_IconHeight, LR_SHARED));
    if (!icon) return FALSE;
    m_hIcon = icon;
    // The class name is required: the SetIcon with three parameters hides the inherited one.
    CButton::SetIcon(icon);
    return TRUE;
}

void SetDlgItemIcons(CWnd* dlg, std::initializer_list<std::pair<int, UINT>> items, double units)
{
    // The controls must exist already, so this has no effect before the dialog window is created.
    if (!dlg || !dlg->m_hWnd) return;
    const int size = Units(units);
    for (const auto& [id, iconId] : items) {
        HANDLE icon = LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId), IMAGE_ICON, size, size, LR_SHARED);
        if (icon) dlg->SendDlgItemMessage(id, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    }
}

// ---- Icon and caption button ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSXButton, CButton)

CSXButton::~CSXButton()
{
    // The button owns these three handles. A handle put into the public members must not be
    // destroyed elsewhere too.
    if (m_hIcon) DestroyIcon(m_hIcon);
    if (m_hBitmap) DeleteObject(m_hBitmap);
    if (m_hDisabledBitmap) DeleteObject(m_hDisabledBitmap);
}

BOOL CSXButton::SetIcon(UINT iconId, double xScale, double yScale)
{
    const int cx = Units(xScale), cy = Units(yScale);
    // Loaded without LR_SHARED, so this icon is the button's own and may be destroyed later.
    HICON icon = static_cast<HICON>(
        LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
    if (!icon) return FALSE;
    // The old icon goes only once the new one is loaded, which leaves the button as it was on
    // failure.
    if (m_hIcon) DestroyIcon(m_hIcon);
    m_hIcon = icon;
    m_IconWidth = cx;
    m_IconHeight = cy;
    if (m_hBitmap) DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    if (m_hWnd) Invalidate(TRUE);
    return TRUE;
}

// Needs the created window, since size, text and font are read from it. The places are fixed at
// the time of the call; a later change of text or size needs another call.
BOOL CSXButton::SetIconAndText(UINT iconId, double xScale, double yScale)
{
    if (!SetIcon(iconId, xScale, yScale)) return FALSE;
    CRect window;
    GetWindowRect(&window);
    CString text;
    GetWindowText(text);
    CSize caption(0, 0);
    if (HDC hdc = ::GetDC(m_hWnd)) {
        LOGFONT lf{};
        CFont copy;
        // A fresh device context does not carry the button's font, so a copy of that font is
        // selected for measuring. It is deselected before the copy is destroyed.
        if (CFont* font = GetFont(); font && font->GetLogFont(&lf) && copy.CreateFontIndirect(&lf)) {
            HGDIOBJ old = SelectObject(hdc, copy);
            caption = CDC::FromHandle(hdc)->GetTextExtent(text);
            SelectObject(hdc, old);
        } else {
            caption = CDC::FromHandle(hdc)->GetTextExtent(text);
        }
        ::ReleaseDC(m_hWnd, hdc);
    }
    // g is the width left beside the icon after 10 pixels of margins. Window 100, icon 24, caption
    // 40: g = 66 and the caption starts at 24 + 13 + 5 = 42. A caption wider than 66 starts at 34,
    // five pixels after the icon.
    const int g = window.Width() - m_IconWidth - 10;
    m_IconPos = {5, (window.Height() - m_IconHeight) / 2};
    m_CaptionPos.x = g < caption.cx ? m_IconWidth + 10 : m_IconWidth + (g - caption.cx) / 2 + 5;
    m_CaptionPos.y = (window.Height() - caption.cy) / 2;
    m_AutoLayout = false;
    Invalidate(TRUE);
    return TRUE;
}

void CSXButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect rc = dis->rcItem;
    CRect client;
    GetClientRect(&client);
    const int pressed = (dis->itemState & ODS_SELECTED) ? 1 : 0;
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    const bool hasFocus = (dis->itemState & ODS_FOCUS) != 0;
    const UINT look = disabled ? DSS_DISABLED : DSS_NORMAL;

    // The null brush leaves the inside alone; all else is drawn in rc, one pixel further in.
    if (m_OuterFrame) {
        rc.DeflateRect(1, 1);
        CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(&dis->rcItem);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }

    // Every other drawing repaints the face, so the focus rectangle is drawn
    // afresh when the button has the focus; a focus-only drawing toggles it.
    const bool focusOnly = dis->itemAction == ODA_FOCUS;
    bool drawFocus = !disabled && hasFocus;
    if (focusOnly) {
        // DrawFocusRect inverts pixels, so a second drawing in the same place erases the first. It
        // is therefore called only when the focus differs from the last drawing, whether it came
        // or went.
        drawFocus = !disabled && (hasFocus != ((m_LastState & ODS_FOCUS) != 0));
    } else {
        dc->DrawFrameControl(&rc, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));

        if (m_CornerMark) {
            CPen black(PS_SOLID, 1, RGB(0, 0, 0));
            CPen* old = dc->SelectObject(&black);
            const int x = rc.left + 1 + pressed, y = rc.top + 1 + pressed;
            for (int i = 0; i < kCornerMarkLines; ++i) {
                dc->MoveTo(x, y + i);
                dc->LineTo(x + kCornerMarkFirstLength - i, y + i);
            }
            dc->SelectObject(old);
        }

        CString text;
        GetWindowText(text);
        HBITMAP bitmap = disabled ? m_hDisabledBitmap : m_hBitmap;
        const bool hasImage = m_hIcon || bitmap;
        // An icon takes precedence over a bitmap. Image and caption both move one pixel right and
        // down while pressed.
        if (hasImage) {
            CPoint at = m_AutoLayout ? AutoIconPos(client, !text.IsEmpty()) : CPoint(m_IconPos);
            at.Offset(pressed, pressed);
            const CSize size(m_IconWidth, m_IconHeight);
            if (m_hIcon) dc->DrawState(at, size, m_hIcon, look);
            else dc->DrawState(at, size, bitmap, look);
        }
        if (!text.IsEmpty()) {
            const CSize extent = dc->GetTextExtent(text);
            CPoint at = m_AutoLayout ? AutoCaptionPos(client, extent, hasImage) : CPoint(m_CaptionPos);
            at.Offset(pressed, pressed);
            dc->DrawState(at, extent, text, DST_PREFIXTEXT | look, TRUE, 0, nullptr);
        }
    }

    if (drawFocus) {
        const int m = std::min(rc.Width(), rc.Height());
        // The test holds for m up to 15, so the inset is a quarter of the shorter side but at most
        // 3: m = 8 gives 2, m = 15 and m = 40 give 3.
        const int inset = (m & ~3) < 13 ? m / 4 : 3;
        CRect focus = rc;
        focus.DeflateRect(inset, inset);
        dc->DrawFocusRect(&focus);
    }
    // Must follow the focus test above, which needs the state of the drawing before.
    m_LastAction = dis->itemAction;
    m_LastState = dis->itemState;
}

CPoint CSXButton::AutoIconPos(const CRect& client, bool hasText) const
{
    // Without text the icon is centred: a 24-pixel icon in a client width of 100 starts at 38.
    const int x = hasText ? client.left + m_IconGap : (client.Width() - m_IconWidth) / 2;
    return CPoint(x, (client.Height() - m_IconHeight) / 2);
}

CPoint CSXButton::AutoCaptionPos(const CRect& client, CSize caption, bool hasImage) const
{
    const int y = (client.Height() - caption.cy) / 2 - 1;
    if (!hasImage) return CPoint((client.Width() - caption.cx) / 2, y);
    // The spare width is split evenly around the caption. Client 100, caption 40, icon 24 and gaps
    // 8 and 4 leave 24, so x = 8 + 12 + 24 + 4 = 48. With no room, free is 0 and the caption
    // starts at 36.
    const int free = std::max(0, static_cast<int>(client.right - caption.cx - m_CaptionGap - m_IconWidth - m_IconGap -
                                                  client.left));
    return CPoint(m_CaptionGap + free / 2 + m_IconWidth + m_IconGap, y);
}

BOOL CSXButton::PreTranslateMessage(MSG* msg)
{
    // A fast second click is a click too.
    if (msg->message == WM_LBUTTONDBLCLK && msg->hwnd == m_hWnd)
        SendMessage(WM_LBUTTONDOWN, msg->wParam, msg->lParam);
    return CButton::PreTranslateMessage(msg);
}

// ---- Colour combo box ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CColorComboBox, CComboBox)

CColorComboBox::CColorComboBox() : m_ItemHeight(Units(16)), m_Unit(SizeUnit()) {}

// Needs the created window. Items are added to those already in the list, so a second call appends
// the colours again.
void CColorComboBox::FillColorsSelect(int index)
{
    for (int i = 0; i < PAL_DXF_COUNT; ++i) {
        const stPaletteEntry& e = g_Palette[PAL_DXF + i];
        // Items carry no text: the colour is the item's data.
        const int item = AddString("");
        SetItemData(item, RGB(e.red, e.green, e.blue));
    }
    SetCurSel(index);
    AdjustHeight();
}

void CColorComboBox::AdjustHeight()
{
    CRect window;
    GetWindowRect(&window);
    const int field = static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
    // Borders take the window height less the field height. At unit 1, a window of 24 with a field
    // of 18 has 6 of border, so the field becomes 14 and the box 20.
    const int height = static_cast<int>(20 * m_Unit) - (window.Height() - field);
    SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), static_cast<SHORT>(height));
}

void CColorComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (dis->itemID == static_cast<UINT>(-1)) return;   // an empty box has no item to draw
    CDC* dc = CDC::FromHandle(dis->hDC);
    const CRect rc = dis->rcItem;
    if (dis->itemAction & ODA_DRAWENTIRE) {
        CBrush swatch(static_cast<COLORREF>(GetItemData(static_cast<int>(dis->itemID))));
        CBrush* old = dc->SelectObject(&swatch);
        // The swatch fills about the left half: an item 60 wide from 0 gets a box from 2 to 32 and
        // its number at 35.
        const CRect box(rc.left + 2, rc.top + 1, rc.left + rc.Width() / 2 + 2, rc.bottom - 1);
        dc->Rectangle(&box);
        dc->SelectObject(old);
        CString number;
        number.Format("%d", m_NumberOffset + static_cast<int>(dis->itemID));
        dc->TextOut(box.right + 3, rc.top + 1, number);
    }
    if (dis->itemAction & ODA_SELECT) {
        // White paints over the grey frame when the item loses the selection.
        CBrush frame((dis->itemState & ODS_SELECTED) ? kComboSelectedFrame : RGB(255, 255, 255));
        dc->FrameRect(&rc, &frame);
    }
}

void CColorComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = static_cast<UINT>(m_ItemHeight); }

BOOL CColorComboBox::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The parent's owner-draw messages come back to the control here and go to its own virtual
    // methods; the rest goes to the base class.
    if (msg == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    } else if (msg == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    } else {
        return CComboBox::OnChildNotify(msg, wParam, lParam, result);
    }
    if (result) *result = TRUE;
    return TRUE;
}

// ---- Shared routines -----------------------------------------------------------------------------

BOOL CopyTextToClipboard(const char* text)
{
    if (!text || !OpenClipboard(nullptr)) return FALSE;
    EmptyClipboard();
    const size_t size = std::strlen(text) + 1;
    // The clipboard takes only movable memory, and CF_TEXT needs the closing zero counted in size.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) {
        // An open clipboard would refuse every later copy.
        CloseClipboard();
        return FALSE;
    }
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    // Once accepted, the block belongs to the system and must not be freed here.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    return TRUE;
}

std::string WithoutCopiedNote(const std::string& message)
{
    // Only the last blank line counts: "A\n\nB\n\nCopied" becomes "A\n\nB".
    const size_t cut = message.rfind("\n\n");
    return cut == std::string::npos ? message : message.substr(0, cut);
}

// The window's paint code must cover the whole client area, or old pixels stay visible.
BOOL NoEraseBkgnd(CDC*) { return FALSE; }
