#pragma once
// Colour swatches of dialogs: empty frame controls that the dialog fills with a
// colour in its paint and that open the colour chooser when the left button is
// released over them. The set keeps each swatch's client rectangle (empty when
// the dialog lacks the control), taken once when the dialog starts, and passes
// a button release on a swatch on to the dialog, as a frame that takes no
// input would. With them the small helpers such dialogs share: numbers in
// edits and labels, and keys that must not end a modeless window.

#include "platform/afx/Afx.h"

#include <initializer_list>
#include <memory>
#include <vector>

// A swatch frame: its left-button release goes to the parent, in the parent's
// client coordinates.
class CSwatchFrame : public CStatic {
protected:
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CSwatchSet {
public:
    // Takes the client rectangles of the controls ids of dialog, in order.
    void Take(CWnd* dialog, std::initializer_list<int> ids) { Take(dialog, std::vector<int>(ids)); }
    void Take(CWnd* dialog, const std::vector<int>& ids);
    int Count() const { return static_cast<int>(m_Rects.size()); }
    const CRect& Rect(int i) const { return m_Rects[static_cast<size_t>(i)]; }
    // Index of the first swatch with a non-empty rectangle holding point; -1 none.
    int HitTest(CPoint point) const;
    // Fills swatch i with color (COLORREF) when its rectangle is not empty.
    void Fill(CDC* dc, int i, COLORREF color) const;

private:
    std::vector<CRect> m_Rects;
    std::vector<std::unique_ptr<CSwatchFrame>> m_Frames;
};

// The client rectangle (in dialog coordinates) of control id; empty without one.
CRect DialogItemRect(CWnd* dialog, int id);
// The system colour chooser, fully open, starting from *color (COLORREF); true
// with the chosen colour on OK, false (colour unchanged) on Cancel. The chooser
// shows and keeps its 16 custom colours in customColors when given (else in
// its own program-wide list).
bool ChooseSwatchColor(CWnd* owner, COLORREF* color, COLORREF* customColors = nullptr);

// The text of control id as a number (up to 60 characters, decimal
// conversion; text that is no number gives 0); false, v untouched, when empty.
bool GetDlgItemNumber(CWnd* dialog, int id, double* v);
// Control id shows v in a print format ("%5.3f" and its kind).
void SetDlgItemNumber(CWnd* dialog, int id, const char* format, double v);
// Keys of a window whose Enter moves on like Tab: rewrites an Enter key-down
// into Tab (Escape is left to close the window).
void TurnEnterIntoTab(MSG* msg);

// BeginPaint and EndPaint of a window for the time of a scope.
class CPaintScope {
public:
    explicit CPaintScope(CWnd* window);
    ~CPaintScope();
    CPaintScope(const CPaintScope&) = delete;
    CPaintScope& operator=(const CPaintScope&) = delete;
    CDC* Dc() const { return m_Dc; }

private:
    HWND m_Window;
    PAINTSTRUCT m_Paint{};
    CDC* m_Dc = nullptr;
};
