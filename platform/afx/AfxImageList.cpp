/*
 * Keeps pictures of one size in an array of owned GDI handles and draws them beside the text of
 * owner-drawn list box rows. Creating the list fixes the cell size, which adding, replacing and
 * drawing then use; a width of zero marks a list that isn't created. The list box borrows a
 * picture list and holds one picture index per row in a vector of its own, so each insertion or
 * deletion has to reach both the box and that vector. Drawing a row looks up its index there and
 * passes it to the picture list.
 */
#include "platform/afx/AfxImageList.h"

#include <algorithm>

// ---- Image list ------------------------------------------------------------------------

CImageList::~CImageList() { DeleteImageList(); }

// Resetting the entry clears both handles, so releasing it a second time destroys nothing.
void CImageList::Release(Image& image)
{
    if (image.icon) DestroyIcon(image.icon);
    if (image.bitmap) ::DeleteObject(image.bitmap);
    image = Image{};
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // The old pictures go before the size is checked, so a call that returns FALSE still leaves
    // the list empty and not created.
    DeleteImageList();
    if (cx < 1 || cy < 1) return FALSE;
    m_Cx = cx;
    m_Cy = cy;
    m_Flags = flags;
    m_Images.reserve(static_cast<size_t>(std::max(0, initial)));
    (void)grow;
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    for (Image& image : m_Images) Release(image);
    m_Images.clear();
    // Read before the width is zeroed, so the result tells whether there was a list to delete.
    const bool had = m_Cx > 0;
    m_Cx = m_Cy = 0;
    m_Flags = 0;
    return had;
}

int CImageList::Add(HICON icon)
{
    if (!IsCreated() || !icon) return -1;
    Image image;
    // Loads a separate icon by the id behind the caller's handle, at the list's size. The list
    // later destroys this one and leaves the caller's alone.
    image.icon = static_cast<HICON>(LoadImage(nullptr, MAKEINTRESOURCE(IconIdOf(icon)), IMAGE_ICON, m_Cx, m_Cy, 0));
    if (!image.icon) return -1;
    m_Images.push_back(image);
    return GetImageCount() - 1;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    BITMAP info{};
    if (!IsCreated() || !bitmap || !bitmap->m_hObject || !bitmap->GetObject(sizeof(info), &info)) return -1;
    // Whole pieces only: a bitmap 100 wide in a list 32 wide gives 3, and the last 4 columns are
    // dropped. One narrower than a cell gives 0 and is refused.
    const int pieces = info.bmWidth / m_Cx;
    if (pieces < 1) return -1;
    HDC src = CreateCompatibleDC(nullptr);
    HDC dst = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSrc = SelectObject(src, bitmap->m_hObject);
    const int first = GetImageCount();
    for (int i = 0; i < pieces; ++i) {
        Image image;
        image.bitmap = CreateCompatibleBitmap(nullptr, m_Cx, m_Cy);
        // Pieces added before a failure stay in the list, and the index of the first is still
        // returned.
        if (!image.bitmap) break;
        HGDIOBJ oldDst = SelectObject(dst, image.bitmap);
        // Piece i starts at column i * m_Cx, so with width 32 piece 2 is copied from column 64.
        // The top m_Cy rows are taken.
        BitBlt(dst, 0, 0, m_Cx, m_Cy, src, i * m_Cx, 0, SRCCOPY);
        // A bitmap can be selected into just one DC at a time, so the piece must be let go here
        // before Draw can select it into its own.
        SelectObject(dst, oldDst);
        image.masked = (m_Flags & ILC_MASK) != 0;
        image.mask = mask;
        m_Images.push_back(image);
    }
    SelectObject(src, oldSrc);
    DeleteDC(src);
    DeleteDC(dst);
    return GetImageCount() > first ? first : -1;
}

BOOL CImageList::Replace(int image, HICON icon)
{
    if (image < 0 || image >= GetImageCount() || !icon) return FALSE;
    // Loaded before the old picture is released, so a failed load leaves the entry as it was.
    HICON sized = static_cast<HICON>(LoadImage(nullptr, MAKEINTRESOURCE(IconIdOf(icon)), IMAGE_ICON, m_Cx, m_Cy, 0));
    if (!sized) return FALSE;
    Release(m_Images[static_cast<size_t>(image)]);
    m_Images[static_cast<size_t>(image)].icon = sized;
    return TRUE;
}

BOOL CImageList::Remove(int image)
{
    if (image == -1) {
        for (Image& i : m_Images) Release(i);
        // Unlike DeleteImageList, this keeps size and flags, so pictures can be added again
        // without Create.
        m_Images.clear();
        return IsCreated();
    }
    if (image < 0 || image >= GetImageCount()) return FALSE;
    Release(m_Images[static_cast<size_t>(image)]);
    // Later pictures move down by one, so indices held elsewhere, such as the rows of a
    // CListBoxST, then point at a different picture.
    m_Images.erase(m_Images.begin() + image);
    return TRUE;
}

BOOL CImageList::GetImageInfo(int image, IMAGEINFO* info) const
{
    if (image < 0 || image >= GetImageCount() || !info) return FALSE;
    *info = IMAGEINFO{};
    // This is the list's own handle, not a copy: the caller must not delete it. It is null for an
    // icon entry.
    info->hbmImage = m_Images[static_cast<size_t>(image)].bitmap;
    info->rcImage = {0, 0, m_Cx, m_Cy};
    return TRUE;
}

HICON CImageList::ExtractIcon(int image) const
{
    if (image < 0 || image >= GetImageCount() || !m_Images[static_cast<size_t>(image)].icon) return nullptr;
    return static_cast<HICON>(LoadImage(nullptr, MAKEINTRESOURCE(IconIdOf(m_Images[static_cast<size_t>(image)].icon)),
                                        IMAGE_ICON, m_Cx, m_Cy, 0));
}

BOOL CImageList::Draw(CDC* dc, int image, POINT pt, UINT style) const
{
    if (!dc || !dc->m_hDC || image < 0 || image >= GetImageCount()) return FALSE;
    const Image& i = m_Images[static_cast<size_t>(image)];
    (void)style;
    if (i.icon) return dc->DrawState(CPoint(pt), CSize(m_Cx, m_Cy), i.icon, DST_ICON | DSS_NORMAL);
    HDC src = CreateCompatibleDC(dc->m_hDC);
    HGDIOBJ old = SelectObject(src, i.bitmap);
    // Source and target sizes are equal, so nothing is scaled; TransparentBlt serves here to skip
    // pixels of the mask colour.
    const BOOL done = i.masked ? TransparentBlt(dc->m_hDC, pt.x, pt.y, m_Cx, m_Cy, src, 0, 0, m_Cx, m_Cy, i.mask)
                               : BitBlt(dc->m_hDC, pt.x, pt.y, m_Cx, m_Cy, src, 0, 0, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
    return done;
}

// ---- List box with icons -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListBoxST, CListBox)

void CListBoxST::SetImageList(CImageList* images)
{
    m_pImageList = images;
    FitRowHeight();
    if (m_hWnd) Invalidate();
}

// Takes the larger of icon height and text height: a 32-pixel icon needs 32 + 2 * 3 = 38, a
// 16-pixel font 16 + 2 = 18, so rows become 38 high. Without a window it does nothing, so a list
// set earlier doesn't change the height.
void CListBoxST::FitRowHeight()
{
    if (!m_hWnd) return;
    int height = 0;
    if (m_pImageList && m_pImageList->IsCreated()) height = m_pImageList->GetIconSize().cy + 2 * kGap;
    if (CDC* dc = GetDC()) {
        CFont* font = GetFont();
        CFont* old = font ? dc->SelectObject(font) : nullptr;
        height = std::max(height, static_cast<int>(dc->GetTextExtent("Ag", 2).cy) + 2);
        if (old) dc->SelectObject(old);
        ReleaseDC(dc);
    }
    // A list box row can be at most 255 pixels high, hence the cap. With fixed-height rows, index
    // 0 sets the height for all of them.
    if (height > 0) SetItemHeight(0, static_cast<UINT>(std::min(height, 255)));
}

// Adds up the same columns DrawItem lays out. With 16-wide icons, a widest text of 100 and a blank
// of 4, the result is 3 + (16 + 3) + 100 + 4 + 3 = 129.
int CListBoxST::WidestRowWidth()
{
    if (!m_hWnd) return 0;
    int icon = 0;
    if (m_pImageList && m_pImageList->IsCreated()) icon = m_pImageList->GetIconSize().cx + kGap;
    int widest = 0, blank = 0;
    if (CDC* dc = GetDC()) {
        CFont* font = GetFont();
        CFont* old = font ? dc->SelectObject(font) : nullptr;
        for (int row = 0; row < GetCount(); ++row) {
            CString text;
            GetText(row, text);
            widest = std::max(widest, static_cast<int>(dc->GetTextExtent(text, text.GetLength()).cx));
        }
        blank = static_cast<int>(dc->GetTextExtent(" ", 1).cx);
        if (old) dc->SelectObject(old);
        ReleaseDC(dc);
    }
    // A blank's room after the widest text, so that its last glyph does not
    // touch the list's edge (or the focus frame drawn there).
    return kGap + icon + widest + blank + kGap;
}

int CListBoxST::AddString(LPCSTR text, int image)
{
    const int at = CListBox::AddString(text);
    // The box reports where the row landed, which in a sorted box need not be the end, and the
    // icon index goes to the same place. The clamp keeps the iterator within the vector if it is
    // shorter than the box.
    if (at >= 0) m_Images.insert(m_Images.begin() + std::min(at, static_cast<int>(m_Images.size())), image);
    return at;
}

int CListBoxST::InsertString(int index, LPCSTR text, int image)
{
    const int at = CListBox::InsertString(index, text);
    if (at >= 0) m_Images.insert(m_Images.begin() + std::min(at, static_cast<int>(m_Images.size())), image);
    return at;
}

int CListBoxST::DeleteString(UINT index)
{
    const int left = CListBox::DeleteString(index);
    // Erased only once the box has deleted its row; a negative result means the row is still there
    // and keeps its icon.
    if (left >= 0 && index < m_Images.size()) m_Images.erase(m_Images.begin() + index);
    return left;
}

void CListBoxST::ResetContent()
{
    CListBox::ResetContent();
    m_Images.clear();
}

BOOL CListBoxST::SetImage(int index, int image, BOOL repaint)
{
    if (index < 0 || index >= static_cast<int>(m_Images.size())) return FALSE;
    m_Images[static_cast<size_t>(index)] = image;
    if (repaint && m_hWnd) Invalidate();
    return TRUE;
}

int CListBoxST::GetImage(int index) const
{
    return (index >= 0 && index < static_cast<int>(m_Images.size())) ? m_Images[static_cast<size_t>(index)] : -1;
}

void CListBoxST::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // An item id of -1 comes from an empty box that has the focus; there is no row to draw.
    if (!dis || dis->itemID == static_cast<UINT>(-1)) return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int row = static_cast<int>(dis->itemID);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    CRect rc(dis->rcItem);
    // Disabled wins over selected, here and in the text colour below, so the two always match.
    dc->FillSolidRect(&rc, GetSysColor(selected && !disabled ? COLOR_HIGHLIGHT : disabled ? COLOR_BTNFACE : COLOR_WINDOW));

    int x = rc.left + kGap;
    const int image = GetImage(row);
    if (m_pImageList && m_pImageList->IsCreated()) {
        const CSize size = m_pImageList->GetIconSize();
        if (image >= 0) m_pImageList->Draw(dc, image, CPoint(x, rc.top + (rc.Height() - size.cy) / 2), ILD_TRANSPARENT);
        // Moves on even when the row has no icon, so that all texts start in the same column.
        x += size.cx + kGap;
    }
    CString text;
    GetText(row, text);
    CFont* font = GetFont();
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CRect textRect(x, rc.top, rc.right - kGap, rc.bottom);
    dc->DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The DC belongs to the box, so its font is put back before returning.
    if (old) dc->SelectObject(old);
    if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&rc);
}
