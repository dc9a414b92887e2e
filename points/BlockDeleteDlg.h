#pragma once
// The duplicate-point region editor's window (modeless, one at a time): points
// are selected in the view by rectangle, lasso or click and made valid or
// invalid, and the selection is checked for duplicates along the vertical or
// along an axis given by a tilt and a direction. The axis is drawn and dragged
// as a gizmo at a centre; the whole point set can be turned so that the axis
// stands vertical (回転) and put back (復元). The view side is mode 50.

#include "platform/afx/Afx.h"
#include "ui/InfoListCtrl.h"

#include <cstdint>

constexpr int MODE_BLOCK_DELETE_ID = 50;
constexpr int AXIS_HANDLE_PIXELS = 4;        // a press this close to the axis end grabs it
constexpr int BLOCK_CLICK_MAX_PATH = 8;      // a gesture this short picks one point
constexpr int BLOCK_CLICK_RADIUS = 30;       // Manhattan pixels of that pick
constexpr double GIZMO_SHARE = 0.13;         // gizmo size as a share of the view width
constexpr int32_t CENTRE_PICK_RADIUS2 = 4800;

class CBlockDelete : public CDialogEx {
public:
    CBlockDelete();
    ~CBlockDelete() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* msg) override;

    void UpdateControls();
    void OnClearSelection();
    void OnMakeValid() { SetValidity(0); }
    void OnMakeInvalid() { SetValidity(1); }
    void OnDeleteInvalid();
    void OnVerticalCheck() { RunCheck(false); }
    void OnAxisCheck() { RunCheck(true); }
    void OnRotate();
    // The view state the gizmo and the drags are worked out in.
    void CopyViewState();
    // Centre, axis end and the handle's screen position for the current view.
    void ComputeGizmo();
    void ShowCentre();

    int32_t m_PickCentreMode = 0;
    int32_t m_CentreByCoords = 0;
    double m_CentreXYZ[3] = {0, 0, 0};
    int32_t m_DragState = 0;           // 0 idle, 1 pressed, | 2 drawn, -1 dragging the handle
    int32_t m_HandleDrag = 0;
    int32_t m_PathLength = 0;
    int32_t m_DragSign = 1;
    bool m_DragStarted = false;
    double m_JudgeDistance = 0.001;
    double m_ViewWidthWorld = 1.0;
    int32_t m_SelectedCount = 0;
    int32_t m_KeepLowest = 1;
    int32_t m_RotationSetting = 1;
    POINT m_Press{0, 0}, m_Last{0, 0};
    double m_Centre[3] = {0, 0, 0};       // X, Y, Z of the centre in use
    double m_AxisEnd[3] = {0, 0, 0};
    POINT m_AxisEndScreen{0, 0};
    bool m_AxisEndVisible = false;
    double m_AxisFrame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double m_ViewMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double m_Eye[3] = {0, 0, 0};          // X, Y, Z
    double m_Tilt = 0, m_Direction = 0;
    int32_t m_LastPicked = 0;
    int32_t m_CentrePoint = 0;
    uint32_t m_ActivatedAt = 0;
    CInfoListCtrl m_CentreList;

protected:
    void SetValidity(int16_t flag);
    void RunCheck(bool alongAxis);
    void OnShowInvalid();
    void OnKeep(UINT id);
    void OnSelectMethod(UINT id);
    void OnRotationSetting();
    void OnCentreByCoords();
    void OnPickCentre();
    void OnTypeCentre();
    void OnNumberLeft(UINT id);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnSetFocus(CWnd* old);
    void OnClose();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    bool Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
    double Number(int id) const;
    void ShowNumber(int id, double v, int digits);
    void FitBottomTo(int id);
    void EnableCentreControls(bool on);
};

extern CBlockDelete* g_BlockDeleteDlg;

// The mouse and keys of mode 50: message WM_KEYDOWN (key code in the low 32
// bits of point), WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP; point packs x
// (low 32 bits) and y (high 32 bits). 1 for a consumed press or key.
int32_t OnBlockDeleteMouse(UINT message, UINT flags, int64_t point);
// The release while the centre is being picked: the point nearest (x, y)
// becomes the centre; with none near, the pick goes on.
void PickBlockDeleteCenter(int x, int y);
// A region window's wheel that no edit of it takes goes on to the main view.
void PassWheelToMainView(UINT flags, short delta, CPoint point);
// The axis gizmo over the view; 1 when drawn.
int32_t DrawBlockDeleteRegion(CDC* dc);
