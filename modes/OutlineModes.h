#pragma once
// The outline tools: input by clicking points (2), deleting points with the
// last one put back when clicked again (3), and replacing a stretch of the
// outline by a chain of new points (4); with their click functions.

#include "modes/PressMode.h"

#include <cstdint>

// The outline takes no more points from this count on: its closing entry and
// the 0 after it must still fit the list.
constexpr int32_t OUTLINE_INPUT_LIMIT = 199998;

// What mode 3 removed last and where it stood (0: nothing).
extern int32_t g_OutlineRemovedPoint;
extern int32_t g_OutlineRemovedPos;
// Direction of the stretch of mode 4 along the outline: +1 forward, -1
// backward, 0 not yet known.
extern int32_t g_OutlineChainDir;

// The outline modes' button-up: a click runs the mode's click (wait cursor),
// then the mode is activated again and the view repainted; any other release
// only activates it again.
class CEOutlineModeBase : public CEPressModeBase {
public:
    void OnLButtonUp(UINT flags, CPoint point) override;

protected:
    virtual void RunClick(UINT flags, CPoint point) = 0;
};

// Mode 2: a click appends the nearest point to the outline, or closes it when
// it is the first point of an outline of three points or more; a click after
// closing opens it again. Delete takes back the last point.
class CEModeOutlineMouse : public CEOutlineModeBase {
public:
    CEModeOutlineMouse();
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void Activate() override;
    void OnEnd() override;

protected:
    void RunClick(UINT flags, CPoint point) override;
};

// Mode 3: a click removes an outline point; clicking the removed point again
// puts it back where it was.
class CEModeOutlineDelete : public CEOutlineModeBase {
public:
    CEModeOutlineDelete();
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void Activate() override;
    void OnEnd() override;

protected:
    void RunClick(UINT flags, CPoint point) override;
};

// Mode 4: step 0 picks consecutive outline points (g_PickList) and Enter
// confirms; step 1 picks the new points (g_PickList2) up to the stretch's end
// point, then asks and replaces the stretch.
class CEModeOutlineModify : public CEOutlineModeBase {
public:
    CEModeOutlineModify();
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void Activate() override;
    void OnEnd() override;

    uint8_t m_Step = 0;   // 0 picking the stretch, 1 picking the new points

protected:
    void RunClick(UINT flags, CPoint point) override;
};

// The click functions (client pixels). Each does nothing while the progress
// window exists, with Shift or Ctrl in flags or with Alt held.
void OutlineInputClick(UINT flags, int x, int y);
void OutlineDeleteClick(UINT flags, int x, int y);
void OutlineChainPick(UINT flags, int x, int y);
void OutlineNewChainPick(UINT flags, int x, int y);
// Replaces the stretch in g_PickList by the chain in g_PickList2 (both from the
// stretch's first point to its last), in either direction and, on a closed
// outline, through its closing point. Refused at the outline's limit and for a
// stretch across the ends of an open outline.
void ReplaceOutlineSegment();

// "外周点数が制限に達しています。" in the shadow message box.
void ShowListLimitMessage();
