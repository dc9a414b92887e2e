#pragma once
// The point tools of the view: editing and moving a point (11), input by mouse
// (12), the two-point information (13), input by offset from a base point (14),
// the four-point intersection (15), points parallel to a base line (16) and the
// valid/invalid switch (17). Each publishes g_EditOp 2 and its g_RndEditMode,
// turns clicks into picks of random points and calls the store edits
// (app/StoreEdits.h, modes/AppendPoint.h) or the point dialogs (points/).

#include "app/DataStore.h"
#include "modes/PressMode.h"
#include "modes/Trackers.h"

#include <cstdint>

// Cursors of the point tools (pictures in platform/res/Cursors.cpp).
constexpr UINT CURSOR_RND_ON_OFF = 147;
constexpr UINT CURSOR_RND_OFFSET = 148;
constexpr UINT CURSOR_RND_MOUSE = 149;
constexpr UINT CURSOR_RND_EDIT = 150;
constexpr UINT CURSOR_RND_FOUR_POINTS = 151;
constexpr UINT CURSOR_RND_TWO_POINTS = 152;

// A DXF snap at the pixel by mode (DXF_SNAP_*): the position and its pixel,
// and the record the vertex or segment end snapped to.
struct stSnap {
    bool found = false;
    double X = 0, Y = 0;
    POINT pixel{0, 0};
    int32_t record = 0;
};
stSnap SnapAt(int32_t mode, int x, int y);

// The last point continuous mouse input added; the point edit dialog reads it.
extern stRndPoint g_LastAddedPoint;

// The base of the point tools: the shared state words at construction, at
// Activate and at the end, and the point-input settings window.
class CEModePointTool : public CEPressModeBase {
public:
    void Activate() override;
    void OnEnd() override;

protected:
    // What a tool clears and opens besides the common state.
    struct stToolTraits {
        int modeId;
        int32_t rndEditMode;
        UINT cursor;             // 0: the view's default cursor
        bool activateClearsPicks;
        bool clearsHolePicks;    // the picks of the outline and hole tools too
        bool keepsSettings;      // no settings window of its own to close at the end
        bool endEmptiesChains;
    };
    explicit CEModePointTool(const stToolTraits& traits);
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;

    stToolTraits m_Traits;
};

// The point-input settings window: shown when open, else made (with create).
void ShowRandomParaWindow(bool create);

class CEModeRndEdit : public CEModePointTool {
public:
    CEModeRndEdit();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

    CPen m_RedPen;
};

class CEModeRndMouse : public CEModePointTool {
public:
    CEModeRndMouse();
    void OnLButtonUp(UINT flags, CPoint point) override;
};

class CEModeRnd2p : public CEModePointTool {
public:
    CEModeRnd2p();
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void OnEnd() override;

    CPoint m_Cursor{0, 0};
};

class CEModeRndOffset : public CEModePointTool {
public:
    CEModeRndOffset();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void Activate() override;

    CPen m_RedPen;
    uint8_t m_HasBase = 0;
    CPoint m_BasePixel{0, 0};
};

class CEModeRnd4p : public CEModePointTool {
public:
    CEModeRnd4p();
    void OnLButtonUp(UINT flags, CPoint point) override;
};

class CEModeRndParallel : public CEModePointTool {
public:
    CEModeRndParallel();
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void DrawOverlay(CDC* dc) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;

    CPoint m_Cursor{0, 0};
};

class CEModeRndOnOff : public CEModePointTool {
public:
    CEModeRndOnOff();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

    CMouseRect m_Rect;
};

// The click bodies (client pixels), each refused while the progress window
// exists or Alt is held.
// Input by mouse: a click beside every point adds one (settings of
// ui/PointInputSettings.h); on a point it offers to delete it (not a TIN or
// outline point), or with Shift takes its attributes for the new points.
void OnRndMouseClick(UINT flags, int x, int y);
// Editing: the point dragged (pick A) moves to the release, else the point
// there is edited, in the point edit dialog.
void OnRndEditRelease(UINT flags, int x, int y, bool snapped);
// Two-point information: the first click picks A, the second B and shows the
// dialog (not with Shift), then ends the tool through the frame's command.
void OnRnd2pClick(UINT flags, int x, int y);
// Four-point intersection and the point where line A-B meets a triangle's plane.
void OnRnd4pClick(UINT flags, int x, int y);
// Offset: the base point (pick A) and the release give the offset dialog its
// distance and direction.
void OnRndOffsetRelease(UINT flags, int x, int y, bool moved);
// Valid/invalid, or a name by the key held, of the point clicked.
void OnRndOnOffClick(UINT flags, int x, int y);

// Removes point p from the document: TIN line fields above p move one closer
// to zero (signs and TRI_NO_SIDE kept), p leaves the outline and the chains and
// the entries above it are decremented, then the record goes. The caller makes
// sure no TIN line ends at p.
void DeletePointRenumbered(int32_t p);
