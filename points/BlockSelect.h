#pragma once
// The valid/invalid region editor's window (modeless, one at a time): how the
// points are selected in the view (click, rectangle, lasso, sphere, cone),
// what is done to them (valid, invalid, new name, protect, lift protection),
// and the processing range (circle or band, side, vertical limits). The view
// side is mode 49, which hands its mouse and keys to OnBlockSelectMouse.

#include "platform/afx/Afx.h"
#include "points/RegionPick.h"
#include "points/RegionEdit.h"
#include "ui/NumSpinEdit.h"

#include <cstdint>
#include <vector>

constexpr int MODE_BLOCK_SELECT_ID = 49;

class CBlockSelect : public CDialogEx {
public:
    CBlockSelect();
    ~CBlockSelect() override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnCancel() override {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Brings every control in line with the state.
    void UpdateControls();
    void OnApply();
    void OnClearSelection();
    void OnInvert();
    void OnDeleteInvalid();
    void OnShowProtected();

    stRegionShape m_Shape;
    int32_t m_Validity = -1;          // +1 有効化, -1 無効化, 0 none
    int32_t m_Protect = 0;            // +1 変更禁止, -1 変更許可, 0 none
    int32_t m_Rename = 0;
    char m_Name[REGION_NAME_BUFFER] = {};
    int32_t m_PressState = 0;         // 0 idle, 1 pressed, | 2 once the rubber box is drawn
    int32_t m_DragLength = 0;
    POINT m_Press{0, 0}, m_Current{0, 0};
    int32_t m_Selected = 0;
    int32_t m_ShownPoint = 0;
    uint32_t m_ActivatedAt = 0;       // monotonic milliseconds of the last activation
    // The three-click band: the points picked so far, the width shown by the
    // last preview, and the preview drawn (inverting) for the last mouse position.
    std::vector<int32_t> m_BandPicks;
    double m_BandWidth = 0;
    bool m_PreviewErased = true;
    std::vector<POINT> m_Preview;
    // The handle grabbed by the press (cone 1-6, range 11, 21, 31; 0 none).
    int32_t m_Grabbed = 0;
    int32_t m_HandleDragLength = 0;
    int32_t m_RotationSign = 1;
    double m_ConeAngleAtPress = 0;
    std::vector<POINT> m_HandleLine;   // the inverting line of a centre or range handle drag
    CToolTipCtrl m_Tips;
    // The five numeric edits: radius, offset, cone angle, horizontal and
    // vertical distance, each with its digits, range and wheel step.
    CNumSpinEdit m_Numbers[5];
    // The frame's side bar when the window opened (hidden while it is open).
    int32_t m_SideBarAtOpen = 0;

protected:
    void OnProtect();
    void OnUnprotect();
    void OnMakeValid();
    void OnMakeInvalid();
    void OnRenameSwitch();
    void OnNameLeft();
    void OnFreeSelect();
    void OnRectSelect();
    void OnShapeSwitch();
    void OnScreenUp();
    void OnCircleRange();
    void OnBandRange();
    void OnVerticalLimit();
    void ResetVerticalLimits();
    void OnSide(UINT id);
    void OnNumberLeft(UINT id);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnSetFocus(CWnd* old);
    void OnClose();
    void OnRButtonDblClk(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    bool Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
    CNumSpinEdit* NumberEdit(int id);
    double Number(int id);
    void ShowNumber(int id, double v);
    void ClearRangeChoice();
};

extern CBlockSelect* g_BlockSelectDlg;
// The duplicate-point region window's last activation (0 while it is not
// open); of the two region windows the one activated later owns the mouse.
extern uint32_t g_BlockDeleteActivatedAt;

// The three-click band (start, end, a point giving the width) while 矩形 is
// ticked and no range is set: sees every mouse message first; true when it
// used the message.
bool TrackBandPicks(CBlockSelect* dlg, UINT message, UINT flags, POINT point);
// The preview tick through the candidate, across first-to-candidate and as
// long as it, shifted on the screen so that its middle is on the cursor.
void CalcBandPickTick(POINT cursor, int32_t first, int32_t candidate, POINT* a, POINT* b);

// The handle under a press at (x, y): the cone's (1 axis tip, 2 and 3 rim
// along the frame's first row, 4 and 5 along its third, 6 centre) while the
// cone is shown, then the range's (11 A, 21 B, 31 C or the middle of the
// band); within 6 pixels, the nearest, later ones winning ties. 0 for none.
int32_t HitTestRegionHandle(const CBlockSelect* dlg, int x, int y, POINT* at);
// A drag of a cone handle to point: the tip turns the cone's frame, the rim
// handles widen or narrow the cone.
void DragConeHandle(CBlockSelect* dlg, POINT point);

// The mouse and keys of mode 49: message WM_KEYDOWN (key code in the low 32
// bits of point), WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP; point packs x
// (low 32 bits) and y (high 32 bits). 1 after a handled key or a press.
int32_t OnBlockSelectMouse(UINT message, UINT flags, int64_t point);
