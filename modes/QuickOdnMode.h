#pragma once
// Mode 21: the quick section between two picked places. The first click sets
// the start, the second the end: the profile under the line is cut from the TIN
// (from the random points in a band without one) and shown in the quick-section
// window; a third click starts a new line. Ends on a right double-click.

#include "modes/ModeBase.h"

#include <cstdint>

constexpr int32_t EDIT_OP_QUICK_ODN = 32;
constexpr int32_t QDN_PICK_RADIUS2 = 4800;   // squared pixels around a click a random point is taken from

// The click of the quick-section mode at view pixel (x, y); keyFlags are the
// mouse-message key flags (MK_SHIFT picks the nearest random point, MK_CONTROL
// and a held Alt key ignore the click).
void QuickOdnClick(UINT keyFlags, int x, int y);

class CEModeQuickOdn : public CEventModeBase {
public:
    CEModeQuickOdn();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;

private:
    CPoint m_Press;
};
