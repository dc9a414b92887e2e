/*
 * Runs the bars' owner-drawn buttons, their hover help and their drop-down menus. A button handles
 * its own mouse messages and reaches its parent through Bar() for help, leave and menu requests;
 * the bar maps the button back to a command id through m_Buttons and looks that id up in
 * m_DropDowns or the help texts. m_nHoverID and m_strTipText carry the hover state from
 * ShowHelpFor to the tool tip callback until OnMouseLeave clears them. A derived bar fills
 * m_Buttons before Create, which binds the template controls to the button objects and then calls
 * UpdateButtons.
 */
#include "ui/KEZDialogBar.h"

#include "frame/MainFrm.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr UINT kBarHoverTimeMs = 1;
constexpr double kArrowWidthThirds = 3.0;   // arrow width: a third of its part
constexpr double kArrowDepthDivisor = 2.5;  // top and bottom margins of the arrow

} // namespace

// Windows cancels tracking once it has posted the hover or leave message, so the mouse-move
// handlers call this on every move to arm it again.
void TrackBarMouse(HWND hwnd)
{
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = hwnd;
    track.dwHoverTime = kBarHoverTimeMs;
    TrackMouseEvent(&track);
}

// ---- Bar button ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColorMenuButton, CColorButton)
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveMsg)
    ON_MESSAGE(BM_SETCHECK, OnSetCheck)
END_MESSAGE_MAP()

CColorMenuButton::CColorMenuButton() : m_dScale(GetSystemMetrics(SM_CXICON) * 0.03125) {}

// The button owns both icons, so an icon handle must not be shared between two buttons.
CColorMenuButton::~CColorMenuButton()
{
    if (m_hIcon) DestroyIcon(m_hIcon);
    if (m_hDisabledIcon) DestroyIcon(m_hDisabledIcon);
}

// Null when the parent is not a CKEZDialogBar; callers test for that.
CKEZDialogBar* CColorMenuButton::Bar() const { return dynamic_cast<CKEZDialogBar*>(GetParent()); }

// Sizes are truncated after scaling: with 48-pixel system icons m_dScale is 1.5, so 4 units give 6
// pixels and 1 unit gives 1. The handle is only returned, so the caller has to store it in m_hIcon
// or m_hDisabledIcon for the destructor to free it. The size and margin fields are shared by both
// icons, and the last call sets them.
HICON CColorMenuButton::LoadScaledIcon(UINT iconId, double cx, double cy, double left, double top, double right,
                                       double bottom)
{
    m_nIconWidth = U(cx);
    m_nIconHeight = U(cy);
    m_nIconMarginLeft = U(left);
    m_nIconMarginTop = U(top);
    m_nIconMarginRight = U(right);
    m_nIconMarginBottom = U(bottom);
    return static_cast<HICON>(LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId), IMAGE_ICON, m_nIconWidth,
                                        m_nIconHeight, LR_DEFAULTCOLOR));
}

void CColorMenuButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (m_bHasIcon) DrawIconForm(dc, dis);
    else DrawCaptionForm(dc, dis);
}

// A filled triangle pointing down in the arrow part r.
void CColorMenuButton::DrawArrow(CDC* dc, const CRect& r, COLORREF color)
{
    // For a part 24 wide and 25 high at (0, 0), c is 8 and e is 10, which gives the corners (3,
    // 10), (11, 10) and (7, 15).
    const int c = static_cast<int>(r.Width() / kArrowWidthThirds);
    const int e = static_cast<int>(r.Height() / kArrowDepthDivisor);
    const POINT corners[3] = {{r.left + 3, r.top + e}, {r.left + 3 + c, r.top + e}, {r.left + c / 2 + 3, r.bottom - e}};
    CPen pen(PS_SOLID, 1, color);
    CBrush brush(color);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Polygon(corners, 3);
    // The old pen and brush go back before the local ones are destroyed, since GDI objects must
    // not be deleted while selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// Paints in layers, later ones covering earlier ones: face, hover, caption, arrow, then one state
// look. Disabled wins over checked, and checked wins over pressed.
void CColorMenuButton::DrawCaptionForm(CDC* dc, LPDRAWITEMSTRUCT dis)
{
    CRect rc = dis->rcItem;
    CRect arrow;
    if (m_bHasArrow) {
        arrow = rc;
        // The arrow part is cut from the right: with a 100-pixel button and an arrow width of 20,
        // the caption keeps 0 to 80 and the arrow gets 80 to 100.
        arrow.left = rc.right - m_nArrowWidth;
        rc.right = arrow.left;
    }
    CRect inner = rc;
    inner.DeflateRect(U(4), U(4));
    dc->FillSolidRect(&rc, m_FaceColor);
    if (m_bHover) {
        dc->FillSolidRect(&inner, m_HoverFaceColor);
        dc->DrawEdge(&rc, EDGE_RAISED, BF_RECT);
    }
    DrawCaption(dc, rc, m_bHover ? m_HoverTextColor : m_TextColor);
    if (m_bHasArrow) {
        dc->FillSolidRect(&arrow, m_FaceColor);
        DrawArrow(dc, arrow, m_TextColor);
    }
    if (dis->itemState & ODS_DISABLED) {
        DrawCaption(dc, rc, m_DisabledTextColor);
        if (m_bHasArrow) DrawArrow(dc, arrow, m_DisabledTextColor);
    } else if (m_bChecked) {
        // The checked face covers the caption already drawn, so the caption is drawn again on top
        // of it.
        CRect checked = rc;
        checked.DeflateRect(U(1), U(1));
        dc->FillSolidRect(&checked, CheckedFace());
        DrawCaption(dc, checked, m_HoverTextColor);
        dc->DrawEdge(&checked, EDGE_SUNKEN, BF_RECT);
    } else if (dis->itemState & ODS_SELECTED) {
        dc->DrawEdge(&rc, EDGE_SUNKEN, BF_RECT);
    }
}

void CColorMenuButton::DrawIconForm(CDC* dc, LPDRAWITEMSTRUCT dis)
{
    CRect rc = dis->rcItem;
    // The lowest pixel row is left out of everything painted from rc.
    rc.bottom -= 1;
    CRect inner = rc;
    inner.DeflateRect(U(4), U(6), U(4), U(6));
    dc->FillRect(&rc, CBrush::FromHandle(GetSysColorBrush(COLOR_BTNFACE)));
    if (m_bHover) {
        dc->FillSolidRect(&inner, m_HoverFaceColor);
        dc->DrawEdge(&rc, EDGE_RAISED, BF_RECT);
    }
    // Unlike the caption form, a disabled button still shows its checked face here; only the icon
    // changes.
    if (m_bChecked) {
        CRect checked = rc;
        checked.DeflateRect(U(1), U(1));
        dc->FillSolidRect(&checked, CheckedFace());
        dc->DrawEdge(&checked, EDGE_SUNKEN, BF_RECT);
    } else if (dis->itemState & ODS_SELECTED) {
        dc->DrawEdge(&rc, EDGE_SUNKEN, BF_RECT);
    }
    // A disabled button without a disabled icon shows no icon, as there is no fallback to m_hIcon.
    HICON icon = (dis->itemState & ODS_DISABLED) ? m_hDisabledIcon : m_hIcon;
    if (icon)
        dc->DrawState(CPoint(m_nIconMarginLeft, m_nIconMarginTop), CSize(m_nIconWidth, m_nIconHeight), icon, DST_ICON);
}

void CColorMenuButton::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_bHasArrow) {
        CRect main;
        GetClientRect(&main);
        main.right -= m_nArrowWidth;
        // PtInRect excludes the right edge: with 100 pixels and an arrow width of 20, x = 79 is a
        // click and x = 80 opens the menu.
        if (!main.PtInRect(point)) {
            // The arrow part opens the menu and makes no click. The pressed
            // look goes, as it does when a menu takes the mouse.
            SendMessage(BM_SETSTATE, FALSE);
            if (CKEZDialogBar* bar = Bar()) bar->OpenButtonDropDown(this);
            return;
        }
    }
    CColorButton::OnLButtonUp(flags, point);
}

// The bar does the hit test for right clicks, so the point is first converted from button to bar
// coordinates.
void CColorMenuButton::OnRButtonUp(UINT flags, CPoint point)
{
    if (CKEZDialogBar* bar = Bar()) {
        MapWindowPoints(bar, &point, 1);
        bar->SendMessage(WM_RBUTTONUP, flags, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    }
}

void CColorMenuButton::OnMouseMove(UINT flags, CPoint point)
{
    TrackBarMouse(m_hWnd);
    CColorButton::OnMouseMove(flags, point);
}

// Invalidate only queues the repaint; DrawItem later reads m_bHover to pick the look.
LRESULT CColorMenuButton::OnMouseHover(WPARAM, LPARAM)
{
    m_bHover = true;
    Invalidate(FALSE);
    if (CKEZDialogBar* bar = Bar()) bar->ShowButtonHelp(this);
    return 0;
}

LRESULT CColorMenuButton::OnMouseLeaveMsg(WPARAM, LPARAM)
{
    m_bHover = false;
    Invalidate(FALSE);
    // Leaving a button also counts as leaving the bar, which clears the help text and lets the
    // same button show it again.
    if (CKEZDialogBar* bar = Bar()) bar->SendMessage(WM_MOUSELEAVE);
    return 0;
}

// The check state lives in m_bChecked and the message is not passed to the base class. Any nonzero
// value counts as checked, and a repeated state causes no repaint, so frequent update-UI passes do
// not flicker.
LRESULT CColorMenuButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    const bool checked = wParam != 0;
    if (checked != m_bChecked) {
        m_bChecked = checked;
        Invalidate(FALSE);
    }
    return 0;
}

// ---- The bar ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKEZDialogBar, CDialogBar)

BEGIN_MESSAGE_MAP(CKEZDialogBar, CDialogBar)
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
    ON_WM_MOUSELEAVE()
    ON_NOTIFY_RANGE(TTN_NEEDTEXT, 0, 0xFFFFFFFF, OnToolTipNeedText)
END_MESSAGE_MAP()

CKEZDialogBar::CKEZDialogBar() = default;

// Removed buttons and separators hold null, which delete accepts.
CKEZDialogBar::~CKEZDialogBar()
{
    if (m_ToolTip.m_hWnd) m_ToolTip.DestroyWindow();
    for (stMenuInfo& e : m_Buttons) {
        delete e.pButton;
        e.pButton = nullptr;
    }
}

// The order matters: the base call creates the template's controls, UpdateData binds the button
// objects to them through DoDataExchange, and only then can UpdateButtons work on real windows.
BOOL CKEZDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    if (!CDialogBar::Create(parent, templateId, style, id)) return FALSE;
    m_strTipText.Empty();
    m_ToolTip.Create(this, 0);
    // The callback text makes the tool tip ask for its text through TTN_NEEDTEXT, which
    // OnToolTipNeedText answers from m_strTipText.
    m_ToolTip.AddTool(this, LPSTR_TEXTCALLBACK);
    UpdateData(FALSE);
    UpdateButtons();
    return TRUE;
}

void CKEZDialogBar::BuildButtons(std::span<const int> ids, UINT& lo, UINT& hi)
{
    // The range starts empty on each call: ids 101, BAR_SEPARATOR, 105 give lo = 101 and hi = 105.
    // Separators are kept out because -1 as a UINT would push hi to 0xFFFFFFFF.
    lo = 0xFFFFFFFF;
    hi = 0;
    for (int id : ids) {
        stMenuInfo e{id, nullptr};
        if (id != BAR_SEPARATOR) {
            e.pButton = new CColorMenuButton;
            lo = std::min(lo, static_cast<UINT>(id));
            hi = std::max(hi, static_cast<UINT>(id));
        }
        m_Buttons.Add(e);
    }
}

void CKEZDialogBar::DoDataExchange(CDataExchange* dx)
{
    CDialogBar::DoDataExchange(dx);
    for (stMenuInfo& e : m_Buttons)
        if (e.pButton) DDX_Control(dx, e.nID, *e.pButton);
}

// Removed buttons do not count as seen. In the list separator, A, separator, removed B, separator,
// C, the third separator goes because no live button came after the second. A separator at the end
// stays if a live button precedes it.
void CKEZDialogBar::CompactSeparators()
{
    bool buttonSeen = true;   // a leading separator is kept
    for (INT_PTR i = 0; i < m_Buttons.GetSize();) {
        const stMenuInfo& e = m_Buttons[i];
        if (e.nID == BAR_SEPARATOR) {
            if (!buttonSeen) {
                // The next entry moves into place i, so the index stays, and e must not be read
                // after the removal.
                m_Buttons.RemoveAt(i);
                continue;
            }
            buttonSeen = false;
        } else if (e.pButton) {
            buttonSeen = true;
        }
        ++i;
    }
}

void CKEZDialogBar::ColorButtons(std::span<const int> specialIds, COLORREF special)
{
    for (stMenuInfo& e : m_Buttons) {
        CColorMenuButton* b = e.pButton;
        if (!b) continue;
        const bool isSpecial = std::find(specialIds.begin(), specialIds.end(), e.nID) != specialIds.end();
        const COLORREF text = isSpecial ? special : BAR_TEXT_COLOR;
        bool changed = false;
        // Pairs each colour field with its wanted value, so one loop both compares and assigns.
        for (auto [member, value] : {std::pair{&b->m_FaceColor, BAR_FACE_COLOR}, {&b->m_TextColor, text},
                                     {&b->m_HoverTextColor, BAR_HOVER_TEXT_COLOR}}) {
            if (*member == value) continue;
            *member = value;
            changed = true;
        }
        if (changed && b->m_hWnd) b->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

// The target is the value g_MainFrame has at this call, so the frame pointer must be set before
// the bar adds its menus.
void CKEZDialogBar::AddDropDown(int id, int menuId) { m_DropDowns.Add(stDropDownInfo{id, menuId, g_MainFrame}); }

// The pointer leads into m_DropDowns, so a later AddDropDown can make it stale.
stDropDownInfo* CKEZDialogBar::FindDropDown(int id)
{
    for (stDropDownInfo& d : m_DropDowns)
        if (d.nID == id) return &d;
    return nullptr;
}

CColorMenuButton* CKEZDialogBar::FindButton(int id)
{
    for (stMenuInfo& e : m_Buttons)
        if (e.pButton && e.nID == id) return e.pButton;
    return nullptr;
}

// The list entry stays with a null button, so the other entries keep their positions. Pointers
// obtained earlier from FindButton for this id are dead afterwards.
BOOL CKEZDialogBar::RemoveButton(int id)
{
    for (stMenuInfo& e : m_Buttons) {
        if (!e.pButton || e.nID != id) continue;
        delete e.pButton;
        e.pButton = nullptr;
        return TRUE;
    }
    return FALSE;
}

// The rectangle is in screen coordinates; it is left untouched when the result is FALSE.
BOOL CKEZDialogBar::GetButtonRect(int id, RECT* rect)
{
    CColorMenuButton* b = FindButton(id);
    if (!b || !b->m_hWnd || !rect) return FALSE;
    b->GetWindowRect(rect);
    return TRUE;
}

BOOL CKEZDialogBar::IsButtonEnabled(int id)
{
    CColorMenuButton* b = FindButton(id);
    return b && b->m_hWnd && b->IsWindowEnabled();
}

int CKEZDialogBar::GetButtonCheck(int id)
{
    CColorMenuButton* b = FindButton(id);
    return b && b->m_bChecked ? 1 : 0;
}

// The base class's size is discarded; the bar is as large as m_nBarWidth and m_nBarHeight say,
// which is 0 x 0 until they are set.
CSize CKEZDialogBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    CDialogBar::CalcFixedLayout(stretch, horizontal);
    return CSize(m_nBarWidth, m_nBarHeight);
}

BOOL CKEZDialogBar::RelayAndFilter(MSG* msg, bool swallowKeys)
{
    // The tool tip sees the message before the key filter decides, so swallowed keys are relayed
    // too.
    if (m_ToolTip.m_hWnd) m_ToolTip.RelayEvent(msg);
    return swallowKeys && msg->message == WM_KEYDOWN;
}

BOOL CKEZDialogBar::PreTranslateMessage(MSG* msg)
{
    if (RelayAndFilter(msg, true)) return TRUE;
    return CDialogBar::PreTranslateMessage(msg);
}

// ---- Commands and update-UI ---------------------------------------------------------------------

void CKEZDialogBar::PostCommandToFrame(UINT id)
{
    // Posted: the frame runs the command after the bar's own message returned.
    if (g_MainFrame && g_MainFrame->m_hWnd) ::PostMessage(g_MainFrame->m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void CKEZDialogBar::RouteUpdateToFrame(CCmdUI* cmdUI)
{
    // Called directly because cmdUI must still be valid while the frame's handler sets its state.
    if (g_MainFrame) g_MainFrame->OnCmdMsg(cmdUI->m_nID, CN_UPDATE_COMMAND_UI, cmdUI, nullptr);
}

// ---- Hover help ------------------------------------------------------------------------------------

void CKEZDialogBar::ShowButtonHelp(CWnd* button)
{
    if (!g_StatusBar || !button) return;
    for (const stMenuInfo& e : m_Buttons) {
        if (e.pButton && e.pButton->m_hWnd && e.pButton->m_hWnd == button->m_hWnd) {
            ShowHelpFor(e.nID);
            return;
        }
    }
}

// Needs g_StatusBar, which both calling handlers here check first. The same id does nothing until
// OnMouseLeave sets m_nHoverID back to -1, so repeated hover messages do not rewrite the texts.
void CKEZDialogBar::ShowHelpFor(int id)
{
    if (id == m_nHoverID) return;
    m_nHoverID = id;
    // A text the frame set for this button wins over the string table.
    for (const stBarHelpText& h : m_HelpTable) {
        // A frame text changes the tool tip only and leaves the status pane as it was; an empty
        // one falls through to the string table.
        if (h.nID != id || h.text.IsEmpty()) continue;
        m_strTipText = h.text;
        if (m_ToolTip.m_hWnd) m_ToolTip.Update();
        return;
    }
    const char* entry = FindString(static_cast<UINT>(id));
    if (!entry || !*entry) {
        g_StatusBar->SetPaneText(0, "");
        m_strTipText.Empty();
        return;
    }
    // "prompt\ntip": empty pieces are passed over.
    std::vector<std::string> pieces;
    // "Open a file\nOpen" gives the prompt "Open a file" and the tip "Open". With "\nOpen" the
    // empty piece is dropped, so "Open" becomes the prompt and there is no tip.
    for (const char* p = entry; *p;) {
        const char* end = std::strchr(p, '\n');
        const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n) pieces.emplace_back(p, n);
        // The newline is skipped only if one was found, so p stops on the terminator and never
        // passes it.
        p += n + (end ? 1 : 0);
    }
    g_StatusBar->SetPaneText(0, pieces.empty() ? "" : pieces[0].c_str());
    m_strTipText = pieces.size() > 1 ? pieces[1].c_str() : "";
    if (!m_strTipText.IsEmpty() && m_ToolTip.m_hWnd) m_ToolTip.Update();
}

LRESULT CKEZDialogBar::OnMouseHover(WPARAM, LPARAM lParam)
{
    if (!g_StatusBar) return 0;
    const CPoint point(lParam);
    for (const stMenuInfo& e : m_Buttons) {
        if (!e.pButton || !e.pButton->m_hWnd) continue;
        CRect r;
        e.pButton->GetWindowRect(&r);
        // The hover point is in the bar's client coordinates, so the button's screen rectangle is
        // converted to match.
        ScreenToClient(&r);
        if (r.PtInRect(point)) {
            ShowHelpFor(e.nID);
            return 0;
        }
    }
    return 0;
}

void CKEZDialogBar::OnMouseLeave()
{
    if (g_StatusBar) {
        // Without this reset, coming back to the same button would show no help.
        m_nHoverID = -1;
        g_StatusBar->SetPaneText(0, LoadStringOrEmpty(AFX_IDS_IDLEMESSAGE));
    }
    m_strTipText.Empty();
    if (m_ToolTip.m_hWnd) m_ToolTip.Pop();
}

void CKEZDialogBar::OnMouseMove(UINT flags, CPoint point)
{
    TrackBarMouse(m_hWnd);
    CDialogBar::OnMouseMove(flags, point);
}

void CKEZDialogBar::OnToolTipNeedText(UINT, NMHDR* nm, LRESULT* result)
{
    // The tool tip gets a pointer into m_strTipText, not a copy made here, so the string has to
    // outlive the request. An empty text leaves the structure untouched.
    if (!m_strTipText.IsEmpty()) reinterpret_cast<NMTTDISPINFO*>(nm)->lpszText = const_cast<char*>(m_strTipText.GetString());
    if (result) *result = 0;
}

// ---- Drop-down menus ---------------------------------------------------------------------------------

void CKEZDialogBar::OnRButtonUp(UINT flags, CPoint point)
{
    for (const stMenuInfo& e : m_Buttons) {
        if (!e.pButton || !e.pButton->m_hWnd) continue;
        CRect r;
        e.pButton->GetWindowRect(&r);
        ScreenToClient(&r);
        if (!r.PtInRect(point)) continue;
        // A right click anywhere on the button opens the menu that a left click opens only from
        // the arrow part.
        if (stDropDownInfo* d = FindDropDown(e.nID)) ShowDropDownMenu(d, &r);
        break;
    }
    CDialogBar::OnRButtonUp(flags, point);
}

void CKEZDialogBar::OpenButtonDropDown(CColorMenuButton* button)
{
    CRect r;
    button->GetWindowRect(&r);
    ScreenToClient(&r);
    for (const stMenuInfo& e : m_Buttons) {
        if (e.pButton != button) continue;
        if (stDropDownInfo* d = FindDropDown(e.nID)) ShowDropDownMenu(d, &r);
        return;
    }
}

// Expects rect in the bar's client coordinates. The menu is loaded anew for each opening and freed
// by CMenu's destructor.
void CKEZDialogBar::ShowDropDownMenu(stDropDownInfo* dropDown, RECT* rect)
{
    CMenu menu;
    if (!dropDown || !rect || !menu.LoadMenu(static_cast<UINT>(dropDown->nMenuID))) return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) return;
    // Stored before the menu opens, because TrackPopupMenu returns only after it closes and code
    // running meanwhile may read the id.
    m_nDropDownID = dropDown->nID;
    CRect r = *rect;
    ClientToScreen(&r);
    popup->TrackPopupMenu(TPM_VERTICAL, r.left, r.bottom, dropDown->pTarget, &r);
}

CSize CKEZDialogBar::BarTextExtent(const char* text)
{
    // A bar made without a font measures with the standard interface font.
    CFont* font = GetFont();
    if (!font) font = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    LOGFONT lf{};
    CFont copy;
    // Measures with a private copy of the font; a failure here or a missing device context gives 0
    // x 0.
    if (!font || !font->GetLogFont(&lf) || !copy.CreateFontIndirect(&lf)) return CSize(0, 0);
    CSize extent(0, 0);
    if (HDC hdc = ::GetDC(m_hWnd)) {
        HGDIOBJ old = SelectObject(hdc, copy);
        extent = CDC::FromHandle(hdc)->GetTextExtent(text, static_cast<int>(std::strlen(text)));
        // The old font must be selected back before copy is destroyed.
        SelectObject(hdc, old);
        ::ReleaseDC(m_hWnd, hdc);
    }
    return extent;
}
