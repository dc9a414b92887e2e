#pragma once
// Mouse trackers: the rubber figure of a left-button drag in the main view and
// its result. A tracker is a member of a mode; the mode passes its button-down,
// move and button-up to the tracker of the same name and reads the result after
// the button-up.
//
// The figures are drawn straight onto the main view's window DC by inverting
// pixels (R2_NOT), so drawing a figure twice removes it; only the free-hand
// stroke has a pen of its own. A figure that must go is removed by a plain
// repaint of the view (the last frame without it). Construction and Reset
// hide the figure and ask for that repaint. Without a main view nothing is
// drawn and nothing repainted.

#include "modes/ModeBase.h"

#include <vector>

// The main view's window DC for as long as the object lives, with the mixing
// mode R2_NOT when inverting; null without a main view. The modes draw their
// rubber lines through it too.
class CViewDrawDC {
public:
    explicit CViewDrawDC(bool invert);
    ~CViewDrawDC();
    CViewDrawDC(const CViewDrawDC&) = delete;
    CViewDrawDC& operator=(const CViewDrawDC&) = delete;
    CDC* operator->() const { return m_Dc; }
    explicit operator bool() const { return m_Dc != nullptr; }

private:
    CDC* m_Dc = nullptr;
    int m_OldMix = 0;
};

class CMouseModeBase : public CEventCommonBase {
public:
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual int OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    // Hides the figure and forgets it; the owner calls it to start afresh.
    virtual void Reset() = 0;
};

// A line from the press point to the cursor.
class CMouseRobber : public CMouseModeBase {
public:
    CMouseRobber();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void Reset() override;

    CPoint m_Press;
    double m_PressKeyX, m_PressKeyY;   // plan view: the press through the inverse plan terms; 3D: +infinity
    CPoint m_End;                      // end of the line last drawn
    uint8_t m_Hidden = 1;
};

// An axis-parallel rectangle from the press point to the cursor. It stays on
// the screen after the button-up until the owner repaints or the mouse moves
// without the button.
class CMouseRect : public CMouseModeBase {
public:
    CMouseRect();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void Reset() override;

    CPoint m_Press;
    RECT m_Rect;                       // normalised; all -1 while none is shown
    uint8_t m_Hidden = 1;
    RECT m_Result{};                   // what the owner reads after the button-up
};

// A square built on the dragged side: corners press, cursor and the two
// corners a quarter turn from them.
class CMouseRotRect : public CMouseModeBase {
public:
    CMouseRotRect();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void Reset() override;

    CPoint m_Press;
    CPoint m_Corners[4];               // each (-1, -1) while none is shown
    uint8_t m_Hidden = 1;
};

constexpr size_t FREEHAND_MAX_POINTS = 2000;

// A free-hand stroke drawn with its own pen; the points of the first move
// after the press are not part of it.
class CMouseFreeHand : public CMouseModeBase {
public:
    CMouseFreeHand();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void Reset() override;

    std::vector<CPoint> m_Stroke;      // at most FREEHAND_MAX_POINTS
    CPoint m_Last;
    uint8_t m_Hidden = 1;
    CPen m_Pen;                        // solid, 1 pixel, 0x698CFF
    std::vector<CPoint> m_Finished;    // the last completed stroke: the owner's result
};
