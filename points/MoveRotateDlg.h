#pragma once
// The move-and-rotate tool window (modeless, one at a time): a base point is
// registered by a click, a move, a turn and a tilt are typed, wheeled or
// dragged in the view and shown as a preview, then confirmed in steps that can
// be taken back (戻す) or all undone (全取消); 保存 writes the points to a
// random-point file. The view side is mode 53.

#include "platform/afx/Afx.h"
#include "points/MoveRotate.h"
#include "ui/DlgNumbers.h"

#include <cstdint>

constexpr int DLG_MOVE_ROTATE = 2059;
constexpr int MOVE_MOUSE_NONE = 0;
constexpr int MOVE_MOUSE_REGISTER = 1;      // 登録: the next click sets the base point
constexpr int MOVE_MOUSE_MOVE = 2;
constexpr int MOVE_MOUSE_TURN = 3;
constexpr int MOVE_HANDLE_PIXELS = 5;       // a press closer than this grabs a handle
constexpr double MOVE_HANDLE_SPAN = 150.0;  // pixels from the base to the direction handle

class CMoveRotate : public CDialogEx {
public:
    CMoveRotate();
    ~CMoveRotate() override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override;
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void UpdateControls();
    void OnConfirm();
    void OnUndo();
    void OnCancelAll();
    void OnSave();
    // Whether a move or a turn waits to be confirmed.
    bool Pending() const;
    // The base with the pending move, in X, Y and the base's Z.
    void MovedBase(double* out) const;
    // Screen positions of the base and the direction handle (false when the
    // base is not in view).
    bool HandlePositions(POINT* base, POINT* direction) const;
    // Screen positions of the tilt handle, its foot on the direction line and
    // the point a slope of 0.1 would raise it to (false when one is not in view).
    bool TiltPositions(POINT* handle, POINT* foot, POINT* slopeRef) const;

    stMoveRotate m_State;
    double m_DragMove[3] = {0, 0, 0};
    double m_DragRot = 0;
    double m_PressPos[2] = {0, 0};
    POINT m_Press{0, 0};
    int32_t m_MouseMode = MOVE_MOUSE_NONE;
    int32_t m_AbsoluteInput = 0;
    int32_t m_EscPressed = 0, m_EnterPressed = 0;
    int32_t m_HandleDrag = 0;          // 1 direction handle, 2 tilt handle
    double m_HandleAngleOffset = 0;    // degrees: the 3D direction drag starts without a jump

protected:
    void OnEditLeft(int id);
    void OnInputKind(UINT id);
    void OnMouseModeSwitch(UINT id);
    void OnClose();
    void RefuseSteps();
    bool DropChangedBase();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    double Number(int id) const;
    void ShowNumber(int id, double v, const char* format);

    CShownNumbers m_Shown;   // the fields as last shown
};

// The window behind g_MoveRotateDlg, or null.
CMoveRotate* MoveRotateWindow();

// The mouse of mode 53: message WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP,
// flags its MK_ flags, point packs x (low 32 bits) and y (high 32 bits). 1 for
// a consumed press and for a registered base point.
int32_t OnMoveRotateMouse(UINT message, UINT flags, int64_t point);
// Without a device context: marks the points the pending step moves (the
// preview's moving set). With one: the moved points as dots, the base point,
// its handles and the moved base.
void DrawMoveRotatePreview(CDC* dc);
// Plan position under a client pixel of the main view.
void ScreenToPlan(int x, int y, double* X, double* Y);
