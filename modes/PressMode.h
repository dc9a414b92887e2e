#pragma once
// A mode that remembers where the left button went down, so that its button-up
// can tell a click from the end of a drag, and the guards every click body of
// the editing tools shares.

#include "modes/ModeBase.h"
#include "modes/Trackers.h"

#include <climits>

// The press point of a mode before any press (and after Activate): no release
// is a click then.
inline const CPoint NO_PRESS_POINT{INT_MIN, INT_MIN};

class CEPressModeBase : public CEventModeBase {
public:
    void OnLButtonDown(UINT flags, CPoint point) override;

protected:
    // A release within MODE_CLICK_SLOP of the press in both axes.
    bool IsClick(CPoint release) const;

    CPoint m_Press = NO_PRESS_POINT;
};

// A press mode with a rectangle tracker: the press and the moves go to the
// tracker too; the mode reads it at its button-up.
class CERectPressModeBase : public CEPressModeBase {
public:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

    CMouseRect m_Rect;
};

// Whether a click body must do nothing: the progress window is up, Alt is held,
// or the flags carry one of the keys in refusedKeys (MK_SHIFT, MK_CONTROL).
bool ClickRefused(UINT flags, UINT refusedKeys);
// The Alt key is held.
bool AltHeld();
// The key is held now.
bool KeyHeld(int virtualKey);

// Wait cursor while it lives; the cursor before it comes back after.
class CModeWaitCursor {
public:
    CModeWaitCursor();
    ~CModeWaitCursor();
    CModeWaitCursor(const CModeWaitCursor&) = delete;
    CModeWaitCursor& operator=(const CModeWaitCursor&) = delete;

private:
    HCURSOR m_Old;
};

// Moves the mouse pointer sideways by a quarter of the screen width while it
// lives (to the left when it lies right of the screen's middle), so that a
// dialog opened over the view leaves the clicked place in sight; puts it back
// after.
class CCursorAside {
public:
    CCursorAside();
    ~CCursorAside();
    CCursorAside(const CCursorAside&) = delete;
    CCursorAside& operator=(const CCursorAside&) = delete;

private:
    POINT m_Old{};
    bool m_Moved = false;
};
