#pragma once
// Point names that carry a colour, and the edit box the point dialogs type
// names into.
//
// A colour name is the marker g_ColorNameMarker ('#'; the frame's switch sets
// 27 to turn colour names off), six hexadecimal digits of red, green and blue
// and one more character: "#ff8000~" is eight bytes, the most a point name
// keeps. Only the first nine bytes of a name are looked at.
//
// CKEZColorNameEdit is a CEdit with a colour swatch at its right end: filled
// with the name's colour and framed black for a colour name, empty (white, or
// the button face while disabled) and framed grey otherwise. Clicking the
// swatch opens the colour chooser and writes the chosen colour as a colour
// name. Leaving the box trims blanks, tabs and line breaks at both ends and
// cuts the text to 8 bytes without splitting a double-byte character (before
// the owner hears EN_KILLFOCUS). Enter and Escape that reach the box go no
// further (the caret goes to the start); in a dialog they are the dialog's
// keys as usual. A tooltip lists the special name suffixes.
//
// Use: a member bound in DoDataExchange, DDX_Control(dx, id, m_NameEdit); the
// owner sets and reads the name with SetWindowText and GetWindowText. The
// swatch is a small child window of the edit (ColorNameSwatchHandle), so the
// text stays the platform's own edit with its input methods.

#include "platform/afx/Afx.h"

#include <memory>

constexpr int COLOR_NAME_BYTES = 8;                 // "#", six digits, one character
constexpr char COLOR_NAME_DEFAULT_TAIL = '~';
constexpr COLORREF COLOR_SWATCH_GREY = 0xABABAB;    // frame of an empty swatch

// True with colour = RGB(rr, gg, bb) for a name of at least 7 bytes that starts
// with g_ColorNameMarker followed by six hexadecimal digits (either case).
bool ParseColorName(const char* name, COLORREF* colour);
// Rewrites name (room for COLOR_NAME_BYTES + 1 bytes) as "#rrggbb" (lower case)
// and its own eighth byte, or '~' when that byte is missing, a control
// character, 127 or part of a double-byte character. Always true.
bool MakeColorName(COLORREF colour, char* name);
bool MakeColorName(COLORREF colour, CString& name);

class CColorNameSwatch;

class CKEZColorNameEdit : public CEdit {
    DECLARE_DYNAMIC(CKEZColorNameEdit)
public:
    CKEZColorNameEdit();
    ~CKEZColorNameEdit() override;

    // Paints the swatch for the current text at once.
    void DrawSwatch();
    // The swatch's window (null before the edit is bound) and its rectangle
    // in the edit's client coordinates.
    HWND ColorNameSwatchHandle() const;
    CRect SwatchRect() const { return m_SwatchRect; }
    // What the swatch shows: whether the text is a colour name, and its colour.
    bool SwatchHasColour() const { return m_HasColour; }
    COLORREF SwatchColour() const { return m_Colour; }
    // The swatch was clicked: the colour chooser starting from the name's
    // colour (the button face for another name); OK writes the colour name.
    void OnSwatchClick();

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CPen m_BlackPen;
    CPen m_GreyPen;
    COLORREF m_BackColour = 0xFFFFFF;
    CToolTipCtrl m_ToolTip;
    CString m_HintTitle;
    CString m_HintText;
    int32_t m_ToolTipCreated = 0;

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnEnable(BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    void BuildSwatch();
    void PlaceSwatch();

    CRect m_SwatchRect;
    bool m_HasColour = false;
    COLORREF m_Colour = 0;
    std::unique_ptr<CColorNameSwatch> m_Swatch;
};
