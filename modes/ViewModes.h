#pragma once
// The modes that act on the view rather than on the data: the default mode
// the holder uses while no tool runs, the overview (35), zoom by rectangle
// (36), the colour-window (58) and preferences (59) stand-ins and the pick of the 3D rotation centre
// (64).

#include "modes/ModeBase.h"
#include "modes/Trackers.h"

// No tool: a left drag shows a rubber line; a release selects a section of the
// open cross-section window, or else offers to open the file linked to the text
// flag under the cursor.
class CENoMode : public CEventModeBase {
public:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void Activate() override;

    CMouseRobber m_Robber;
};

// Keeps the overview window in step with the main view.
class CEModeAllView : public CEventModeBase {
public:
    CEModeAllView();
    void Activate() override;
    void DrawOverlay(CDC* dc) override;
};

// Zooms the main view to a dragged rectangle; a tool of its own or a one-shot
// mode over another tool.
class CEModeRectZoom : public CEventModeBase {
public:
    CEModeRectZoom();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void Activate() override;

    CMouseRect m_Rect;
};

// Picks the random point about which the 3D view turns; ends itself once a
// point is taken.
class CEModeFixRotation : public CEventModeBase {
public:
    CEModeFixRotation();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void Activate() override;

    CPoint m_Press;
};

// Stands in the mode list while the colour window is open: clicks in the view
// do nothing; no edit state survives it.
class CEModeMainColorSet : public CEventModeBase {
public:
    CEModeMainColorSet();
    void Activate() override;
    void OnEnd() override;
};

// Stands in the mode list while the SIMA (56) or SUNMAP (57) export window is
// open: clicks in the view do nothing; the other tool windows close and no
// edit state survives its start.
class CEModeExportWindow : public CEventModeBase {
public:
    CEModeExportWindow();
    void Activate() override;
};
class CEModeSimaOut : public CEModeExportWindow {};
class CEModeSunmapOut : public CEModeExportWindow {};

// Stands in the mode list while the preferences window is open: clicks in the
// view do nothing.
class CEModeSetting : public CEventModeBase {
public:
    CEModeSetting();
    void Activate() override;
};
