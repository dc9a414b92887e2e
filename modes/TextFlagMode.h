#pragma once
// Mode 43: the view's clicks and drags of the text-flag window (tools/TextFlagDlg.h)
// and its position marker; the window binds and ends it.

#include "modes/ModeBase.h"

class CEModeTextFlg : public CEventModeBase {
public:
    CEModeTextFlg();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void DrawOverlay(CDC* dc) override;
    void OnEnd() override;
};
