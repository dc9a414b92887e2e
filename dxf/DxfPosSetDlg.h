#pragma once
// Placing the background drawing by control points (dialog 2028, modeless) and
// its view mode 41. Up to four drawing points are paired with survey
// coordinates, picked in the view (raw or snapped to a vertex, a segment's
// midpoint or a crossing) or typed; 登録 fits the transform, applies it and
// keeps it in the ".DXI" beside the drawing; キャンセル, and any other way the
// window closes without 登録, puts back the placement it found.

#include "dxf/DxfStore.h"
#include "modes/ModeBase.h"
#include "ui/DlgNumbers.h"

#include <cstdint>

constexpr int MODE_DXF_POS_SET_ID = 41;
constexpr UINT DXF_POS_CLICK = 333;      // timer id the mode sends with a click
constexpr int32_t DXF_POS_PICK_DRAWING = 512;   // g_EditOp while a drawing point is picked
constexpr int32_t DXF_POS_PICK_SURVEY = 1024;   // while the survey point is clicked

extern stDxfGeoref g_DxfGeorefSaved;      // the placement when the window opened

class CDxfPosSet : public CDialogEx {
public:
    static constexpr UINT IDD = 2028;
    // Creates the modeless window; it makes itself g_DxfPosSetDlg.
    CDxfPosSet();
    ~CDxfPosSet() override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;

    // The edits, the drawing point, the guidance and the two buttons from g_DxfGeoref.
    void UpdateStatus();

protected:
    void OnTimer(UINT_PTR id);
    void OnPaint();
    void OnClose();
    void OnVertex(UINT id);
    void OnSnap(UINT id);
    void OnMouse();
    void OnNumbers();
    void OnReset();
    void OnCoordinateLeft(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void PickDrawingPoint();
    void PickSurveyPoint();
    void ReleaseVertexButtons();
    void Finish();

    bool m_EnterPressed = false;
    bool m_EscapePressed = false;
    bool m_Finished = false;    // 登録 or キャンセル closed the window
    CShownNumbers m_Shown;      // the coordinate fields as last shown
};

class CEModeDxfPosSet : public CEventModeBase {
public:
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
};
