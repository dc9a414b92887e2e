#pragma once
// The base of every interaction mode of the main view, and the conventions the
// modes share: the prompt, the cursor, the click test, the key-handled byte and
// ending a mode from inside its own handlers.
//
// A mode receives the view's events while it is the current mode of the
// holder (modes/ModeHolder.h). Its life:
//   construction   made by the factory (modes/ModeFactory.h); may repaint,
//                  build a tracker, show its prompt;
//   Activate       each time it becomes the current mode (also when a one-shot
//                  mode over it ends); publishes the shared state words;
//   events         OnLButtonDown ... OnTimer, DrawBackBuffer, DrawOverlay;
//   OnEnd          once, when the holder removes it (its own RemoveMode, a
//                  reset, the one-shot rule, the holder's end): clears what
//                  Activate published, closes what it opened, repaints;
//   destruction    only frees memory. The holder deletes a mode after the
//                  outermost event it is dispatching has returned, so a handler
//                  that ended its own mode may still read its members; it must
//                  not rely on the holder's list any more.

#include "platform/afx/Afx.h"

#include <cstdint>

// Cursor resources of the modes (pictures in platform/res/Cursors.cpp).
constexpr UINT CURSOR_TRACE_CONTINUE = 131;
constexpr UINT CURSOR_TRACE_CUT = 132;
constexpr UINT CURSOR_TRACE_ADD = 133;
constexpr UINT CURSOR_TRACE_START = 134;
constexpr UINT CURSOR_OUTLINE_NEW_CHAIN = 135;
constexpr UINT CURSOR_OUTLINE_CHAIN = 136;
constexpr UINT CURSOR_OUTLINE_DELETE = 137;
constexpr UINT CURSOR_OUTLINE_INPUT = 138;
constexpr UINT CURSOR_TIN_PARTIAL = 139;
constexpr UINT CURSOR_HOLE_SET = 140;
constexpr UINT CURSOR_HOLE_DELETE = 141;
constexpr UINT CURSOR_ZOOM = 142;
constexpr UINT CURSOR_TIN_EDIT = 143;
constexpr UINT CURSOR_ROTATION_CENTRE = 168;
constexpr UINT CURSOR_BREAKLINE = 173;

// Click test of the modes: a release within this many pixels of the press in
// both axes is a click, otherwise it ends a drag.
constexpr int MODE_CLICK_SLOP = 10;
// The default squared pick distance in pixels of the point picks.
constexpr int MODE_PICK_RADIUS2 = 4800;

// Root of the modes and the trackers.
class CEventCommonBase {
public:
    CEventCommonBase() = default;
    virtual ~CEventCommonBase() = default;
    CEventCommonBase(const CEventCommonBase&) = delete;
    CEventCommonBase& operator=(const CEventCommonBase&) = delete;
};

class CEventModeBase : public CEventCommonBase {
public:
    CEventModeBase();
    ~CEventModeBase() override;

    // The view's events, client coordinates, flags as the messages carry them
    // (MK_*). The base does nothing; a mode overrides what it uses.
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    // By convention a mode ends itself here (EndOwnMode).
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    // 1 when the mode set the cursor (SetModeCursor), 0 for the view's default.
    virtual int OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    virtual void Activate() = 0;
    // Asked by the frame's update handler of command 2290 on the current mode.
    virtual void UpdateCommandUI();
    // Into the view's back buffer while the view paints a rendered scene.
    virtual void DrawBackBuffer();
    // With GDI on the paint DC, after the back buffer was copied.
    virtual void DrawOverlay(CDC* dc);
    // A mode that used the key calls MarkKeyHandled: the view then keeps its
    // own navigation for that key.
    virtual void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags);
    virtual void OnTimer(UINT_PTR timerId);
    // The mode's end actions, run once when the holder removes it (see above).
    virtual void OnEnd();

    uint8_t m_OneShot = 0;      // 1: removed after its next left button-up
    CBrush m_RubberBrush;       // orange 0x00A5FF
    CPen m_RubberPen;           // dashed 4, 2, 4, 2 from the brush: rubber lines to the cursor
};

// The orange (0x00A5FF) brush and the dashed 4-2-4-2 pen made from it that
// the modes and their previews draw rubber lines with.
void InitRubberBandPenBrush(CPen* pen, CBrush* brush);

// Prompt of a mode. persistent: the overlay stays until hidden, in the view
// kinds of viewMask (1 plan, 2 3D, 4 side view). Shown in the fading overlay
// once the view has painted it, else in a message box of boxStyle.
void ShowModePrompt(const char* text, bool persistent, UINT boxStyle = MB_ICONINFORMATION, int viewMask = 7);
// Sets the program's cursor resource id; returns 1 for OnSetCursor.
int SetModeCursor(UINT cursorId);
// Whether a release at `release` is a click after a press at `press`.
bool IsModeClick(CPoint press, CPoint release);
// The current key was used by the mode.
void MarkKeyHandled();
// Ends every mode with id through the main view's holder (RemoveMode). Called
// from a mode's own handler it ends that mode; its object stays readable until
// the handler returns.
void EndOwnMode(int id);
