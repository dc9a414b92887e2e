#pragma once
// Mode 46: the two tower points of the sag-curve tool. Each click asks for the
// next point in the tower point dialog (in 3D the random point nearest the
// click gives its position and height); after both, a click near E picks E
// again. Ends on a right double-click.

#include "modes/ModeBase.h"

#include <cstdint>

constexpr int32_t EDIT_OP_TOWER = 0x100000;
constexpr int TOWER_REPICK_REACH = 6;   // pixels from E's screen position

class CEModeTower : public CEventModeBase {
public:
    CEModeTower();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;
    void DrawOverlay(CDC* dc) override;
};
