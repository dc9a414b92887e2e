#pragma once
// The overview window (112 "   全体図", modeless, bound to mode 35): the whole
// data set with the main view's frame; a left drag centres and scales the main
// view on the dragged rectangle, a plain left click or the right button centres
// it on the point; keys and wheel turns go on to the main view.

#include "platform/afx/Afx.h"

class CAllViewDlg : public CDialogEx {
public:
    CAllViewDlg();
    ~CAllViewDlg() override;
    void OnOK() override {}                   // Enter never closes the window
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override;

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* old);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Centres (and for a drag scales) the main view on rect and repaints it.
    void SteerMainView(const RECT& rect);
    void InvertLastRect();

    CPoint m_Anchor;
    CRect m_LastRect{-1, -1, -1, -1};
    bool m_NoRect = true;
};

extern RECT g_OverviewRect;   // the rectangle or point last handed to the main view
