#pragma once
// Owner-drawn buttons and the colour pickers that dialogs embed as members:
// buttons in chosen colours, a colour swatch that opens the colour dialog, icon
// buttons, icon-and-caption buttons and a combo box of the sixteen basic display
// colours; also the clipboard text helper and the no-erase background handler.
// Sizes are in size units: the system icon width / 32, each size truncated.

#include "platform/afx/Afx.h"

#include <initializer_list>
#include <string>
#include <utility>

// The size unit: GetSystemMetrics(SM_CXICON) / 32.
double SizeUnit();
// n size units in whole pixels (truncated).
int Units(double n);

// A push button painted in its own colours; the owner sets the members.
class CColorButton : public CButton {
    DECLARE_DYNAMIC(CColorButton)
public:
    COLORREF m_TextColor = RGB(0, 0, 0);
    COLORREF m_FaceColor = RGB(192, 192, 192);
    COLORREF m_DisabledTextColor = RGB(128, 128, 128);

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    // The window text centred on one line in rc, transparent, in color.
    void DrawCaption(CDC* dc, const CRect& rc, COLORREF color);
};

// A colour swatch: a click opens the colour dialog on the face colour; a new
// colour is painted at once and, with a notify id, posted to the parent as
// WM_COMMAND (notify id, code 7).
class CColorBrowseButton : public CButton {
    DECLARE_DYNAMIC(CColorBrowseButton)
public:
    static constexpr int kColorChanged = 7;   // notification code of a new colour

    COLORREF m_TextColor = RGB(0, 0, 0);
    COLORREF m_FaceColor = RGB(192, 192, 192);
    COLORREF m_DisabledTextColor = RGB(128, 128, 128);
    int m_NotifyId = 0;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    void OnClicked();
    DECLARE_MESSAGE_MAP()
};

// A push button that shows an icon (the system draws it).
class CIconButton : public CButton {
    DECLARE_DYNAMIC(CIconButton)
public:
    ~CIconButton() override;
    // Icon resource id at int(unit x scale) by int(unit x scale) pixels; FALSE when missing.
    BOOL SetIcon(UINT iconId, double xScale, double yScale);
    HICON m_hIcon = nullptr;
    int m_IconWidth = 0;
    int m_IconHeight = 0;
};

// Gives the dialog's icon-style buttons (and push-like check boxes and radios)
// their icons, each {control id, icon resource id}, size units square; a
// missing icon leaves its button showing the caption.
void SetDlgItemIcons(CWnd* dlg, std::initializer_list<std::pair<int, UINT>> items, double units);

// The icons of the selection-shape buttons of the region tools, and their size in units.
constexpr UINT IDI_FREE_SELECT = 320, IDI_RECT_SELECT = 321, IDI_POLYGON_SELECT = 322, IDI_INVERT_SELECTION = 323;
constexpr UINT IDI_CENTRE_FROM_POINT = 376;
constexpr double SELECT_ICON_UNITS = 24;

// A push button with an icon (or bitmap) and a caption side by side.
class CSXButton : public CButton {
    DECLARE_DYNAMIC(CSXButton)
public:
    ~CSXButton() override;

    bool m_AutoLayout = true;
    POINT m_IconPos{0, 0};       // used without auto layout
    POINT m_CaptionPos{0, 0};
    int m_IconGap = 4;           // pixels from the left edge to the icon
    int m_CaptionGap = 8;        // pixels before the caption
    HICON m_hIcon = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HBITMAP m_hDisabledBitmap = nullptr;
    int m_IconWidth = 0;
    int m_IconHeight = 0;
    bool m_CornerMark = false;
    bool m_OuterFrame = false;
    UINT m_LastAction = 0;
    UINT m_LastState = 0;

    // Icon resource id sized by scale in units; FALSE (button unchanged) when missing.
    BOOL SetIcon(UINT iconId, double xScale, double yScale);
    // SetIcon, then a fixed layout of icon and caption from the current text and size.
    BOOL SetIconAndText(UINT iconId, double xScale, double yScale);
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Automatic places (unpressed) of the image and of a caption of the given extent.
    CPoint AutoIconPos(const CRect& client, bool hasText) const;
    CPoint AutoCaptionPos(const CRect& client, CSize caption, bool hasImage) const;
};

// A drop-down list of the sixteen basic display colours, each item a swatch
// and its number.
class CColorComboBox : public CComboBox {
    DECLARE_DYNAMIC(CColorComboBox)
public:
    CColorComboBox();
    int m_ItemHeight;
    double m_Unit;
    int m_NumberOffset = 0;

    void FillColors() { FillColorsSelect(0); }
    void FillColorsSelect(int index);
    // Makes the closed box 20 units high.
    void AdjustHeight();
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Puts text on the clipboard as CF_TEXT; FALSE when no memory block could be had
// (the clipboard is then left open and empty).
BOOL CopyTextToClipboard(const char* text);
// A message that ends, after a blank line, with the note that its figures were
// copied to the clipboard, as shown when the copy failed: without that note
// (the whole message when it has no blank line).
std::string WithoutCopiedNote(const std::string& message);
// WM_ERASEBKGND handler of windows that paint all their client area: erases nothing.
BOOL NoEraseBkgnd(CDC* dc);
