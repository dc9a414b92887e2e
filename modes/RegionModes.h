#pragma once
// The mode of the valid/invalid region editor (49): it hands the view's mouse
// and keys to the editor's window while that window is open.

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
    void OnEnd() override;

    CPoint m_Press{0, 0};
};
