#pragma once
// Lists of small pictures of one size (icons, or pieces of a bitmap) that
// controls draw by index, and the list box that shows an icon beside the text
// of each row.
//
// CImageList: Create(cx, cy, ILC_COLOR32 | ILC_MASK, initial, grow), then Add
// an icon (it is kept at the list's size) or a bitmap (cut into pieces cx
// wide; with ILC_MASK the given colour is transparent); Draw(dc, index, point,
// ILD_NORMAL) paints one. The list owns what it keeps.
//
// CListBoxST: a list box (template style LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
// LBS_NOTIFY, bound with DDX_Control) whose rows are an icon of its image list
// and the text. SetImageList(&list) makes the rows as high as the pictures;
// AddString(text, image) adds a row; LBN_SELCHANGE reaches the parent as for
// any list box.

#include "platform/afx/AfxDialog.h"
#include "platform/gdi/AfxGdi.h"
#include "platform/gdi/Gdi.h"

#include <vector>

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_SELECTED = 0x0004;   // blended towards the highlight colour

struct IMAGEINFO {
    HBITMAP hbmImage;
    HBITMAP hbmMask;
    int Unused1;
    int Unused2;
    RECT rcImage;
};

class CImageList {
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // An empty list of cx x cy pictures; initial and grow are kept for the
    // system's signature (the list grows as needed). FALSE for a size below 1.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    bool IsCreated() const { return m_Cx > 0; }

    // The icon's picture at the list's size (the list keeps its own handle):
    // the index, or -1 without a list or without an icon.
    int Add(HICON icon);
    // Pieces of the bitmap, each cx wide from the left (a narrower rest is
    // dropped); mask is the transparent colour when the list has ILC_MASK.
    // The index of the first piece, or -1 when none was added.
    int Add(CBitmap* bitmap, COLORREF mask);
    BOOL Replace(int image, HICON icon);
    // image -1 empties the list.
    BOOL Remove(int image);
    int GetImageCount() const { return static_cast<int>(m_Images.size()); }
    UINT GetFlags() const { return m_Flags; }
    // The size every picture has (0 x 0 before Create).
    CSize GetIconSize() const { return CSize(m_Cx, m_Cy); }
    BOOL GetImageInfo(int image, IMAGEINFO* info) const;
    // A new icon handle of an icon picture (the caller destroys it); null for a
    // bitmap piece or a bad index.
    HICON ExtractIcon(int image) const;
    // Paints picture image with its top-left corner at pt.
    BOOL Draw(CDC* dc, int image, POINT pt, UINT style) const;

private:
    struct Image {
        HICON icon = nullptr;      // an icon at the list's size, or
        HBITMAP bitmap = nullptr;  // a 32-bit piece
        bool masked = false;
        COLORREF mask = 0;
    };
    static void Release(Image& image);

    int m_Cx = 0;
    int m_Cy = 0;
    UINT m_Flags = 0;
    std::vector<Image> m_Images;
};

class CListBoxST : public CListBox {
    DECLARE_DYNAMIC(CListBoxST)
public:
    // Gap in pixels between the edge, the icon and the text.
    static constexpr int kGap = 3;

    // The list the rows take their icons from (not owned; null: text only).
    // The row height becomes the icon height plus a gap above and below, or
    // stays when the text is higher.
    void SetImageList(CImageList* images);
    CImageList* GetImageList() const { return m_pImageList; }
    // image -1: no icon.
    int AddString(LPCSTR text, int image = -1);
    int InsertString(int index, LPCSTR text, int image = -1);
    int DeleteString(UINT index);
    void ResetContent();
    // The icon of row index; FALSE for a bad index.
    BOOL SetImage(int index, int image, BOOL repaint = TRUE);
    int GetImage(int index) const;
    // Client width in pixels that shows every row's icon and text whole, with
    // a blank's room after the widest.
    int WidestRowWidth();

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

private:
    void FitRowHeight();

    CImageList* m_pImageList = nullptr;
    std::vector<int> m_Images;   // icon of each row, parallel to the box's rows
};
