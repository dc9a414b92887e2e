#pragma once
// The modes of the region editors: the valid/invalid editor (49) and the
// duplicate-point editor (50) hand the view's mouse, keys and overlay to their
// windows while these are open; the move-and-rotate mode (53) hands its mouse,
// preview and overlay to that tool's window.

#include "modes/ModeBase.h"

class CEModeBlockSelect : public CEventModeBase {
public:
    CEModeBlockSelect();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void DrawOverlay(CDC* dc) override;
    void OnEnd() override;

    CPoint m_Press{0, 0};
};

class CEModeBlockDelete : public CEventModeBase {
public:
    CEModeBlockDelete();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void DrawOverlay(CDC* dc) override;
    void OnEnd() override;
};

class CEModeMoveRotate : public CEventModeBase {
public:
    CEModeMoveRotate();
    ~CEModeMoveRotate() override;
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void DrawBackBuffer() override;
    void DrawOverlay(CDC* dc) override;

    CPoint m_Press{0, 0};
    CPoint m_Cursor{0, 0};
};
