#pragma once
// The mesh modes of the plan view: the mesh frame drawn by a drag and edited by
// its six handles (23), the calculation area's vertices dragged (24), and the
// elevation of a clicked mesh node edited (25). Each ends on a right
// double-click; the 3D view refuses the frame and area edits.

#include "modes/ModeBase.h"
#include "modes/Trackers.h"

#include <cstdint>

constexpr int32_t EDIT_OP_MESH_DRAW = 2047;        // a new frame is drawn by a drag
constexpr int32_t EDIT_OP_MESH_HANDLES = 4096;     // the frame exists; its handles are dragged
constexpr int32_t EDIT_OP_MESH_AREA = 8192;        // the calculation area's vertices are dragged
constexpr int32_t EDIT_OP_MESH_NODE = 0x4000;      // a clicked node's elevation is edited
constexpr int32_t MESH_SUB_ACTIVATED = 256;        // just activated, no move since
constexpr int32_t MESH_SUB_PRESSED_AT_ONCE = 513;  // pressed right after the activation
constexpr int MESH_ORIGIN_GRAB = 7;                // pixels (|dx| + |dy|) that grab the origin handle
constexpr int MESH_HANDLE_GRAB = 8;                // the same for the other handles
constexpr int32_t MESH_AREA_PICK_RADIUS2 = 50;     // squared pixels that pick an area vertex
constexpr double MESH_DRAG_MIN_LENGTH = 1.0;       // metres: a shorter drag defines no frame
constexpr double MESH_DRAWN_PITCH = 20.0;          // pitches of a frame drawn by a drag

class CEModeMeshSet : public CEventModeBase {
public:
    CEModeMeshSet();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;

private:
    void GrabHandle();
    void DefineFrameFromDrag(UINT flags);
    void EditFrameValues();
    int32_t State() const { return m_HasFrame ? EDIT_OP_MESH_HANDLES : EDIT_OP_MESH_DRAW; }

    CMouseRotRect m_Tracker;
    CPoint m_Press{0, 0}, m_Release{0, 0};
    bool m_HasFrame = false;   // once the handles are active they stay so
};

class CEModeMeshArea : public CEventModeBase {
public:
    CEModeMeshArea();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;

private:
    uint8_t m_Editing = 0;
};

class CEModeMeshHeightEdit : public CEventModeBase {
public:
    CEModeMeshHeightEdit();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;

private:
    CPoint m_Press{-1, 0};
};
