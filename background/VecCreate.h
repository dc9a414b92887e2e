#pragma once
// The vector creation window (ベクトル作成, dialog 2116) and view mode 22: the
// user draws polylines, texts, circles, arcs and digital-mapping lines into the
// background-drawing store, snapped to the drawing, the TIN or the random
// points, searches, edits and deletes records, takes back and restores them and
// saves the store as DXF. Modeless, one at a time (g_VecCreateDlg in
// modes/ToolWindows.h), bound to mode 22, which hands every click and key to
// the window as a command number (VEC_CMD_*).

#include "background/VectorRecords.h"
#include "modes/ModeBase.h"
#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

// g_VecTool.
constexpr int32_t VEC_TOOL_POLYLINE = 0, VEC_TOOL_TEXT = 1, VEC_TOOL_SEARCH = 2, VEC_TOOL_END_EDIT = 3;
constexpr int32_t VEC_TOOL_CIRCLE = 4, VEC_TOOL_ARC = 5, VEC_TOOL_MAP_LINE = 6;
// g_VecHitMode.
constexpr int32_t VEC_HIT_NONE = 0, VEC_HIT_VERTEX = 1, VEC_HIT_LINE = 2, VEC_HIT_CROSSING = 3, VEC_HIT_POINT = 4;
// g_VecZSource.
constexpr int32_t VEC_Z_FOLLOW = 0, VEC_Z_TIN = 1, VEC_Z_GIVEN = 2;

// Commands of the mode (the clicks and keys of the view).
constexpr UINT VEC_CMD_CLICK = 1354;
constexpr UINT VEC_CMD_DELETE = 1355;
constexpr UINT VEC_CMD_END_LINE = 1356;
constexpr UINT VEC_CMD_TAKE_BACK = 1357;
constexpr UINT VEC_CMD_RESTORE = 1358;
constexpr UINT VEC_CMD_POLYLINE = 1359, VEC_CMD_MAP_LINE = 1360, VEC_CMD_TEXT = 1361, VEC_CMD_END_EDIT = 1362;
constexpr UINT VEC_CMD_SEARCH = 1363;
constexpr UINT VEC_CMD_HIT_NONE = 1364, VEC_CMD_HIT_LINE = 1365, VEC_CMD_HIT_CROSSING = 1366;
constexpr UINT VEC_CMD_HIT_POINT = 1367, VEC_CMD_Z_FOLLOW = 1368, VEC_CMD_Z_TIN = 1369, VEC_CMD_Z_GIVEN = 1370;
constexpr UINT VEC_CMD_HIT_VERTEX = 1371, VEC_CMD_CIRCLE = 1372, VEC_CMD_ARC = 1373;

extern int32_t g_VecTool;
extern int32_t g_VecHitMode;
extern int32_t g_VecZSource;
extern int32_t g_VecTinCrossing;
extern int32_t g_VecDivisions;
extern double g_VecTextHeight;
extern int32_t g_VecTextDecimals;
extern char g_VecText[32];

// A position given by a click: X northing, Y easting, Z.
struct stVecPosition {
    double X = 0, Y = 0, Z = 0;
};

// A circle or arc point with its screen position.
struct stVecClickPoint {
    double x = 0, y = 0, z = 0;
    int32_t sx = 0, sy = 0;
    uint8_t visible = 0;
};

class CVecCreate : public CDialogEx {
public:
    enum { IDD = 2116 };
    CVecCreate();
    ~CVecCreate() override;

    // Every click and key of mode 22; the fields and the view are refreshed after.
    void OnToolCommand(UINT command);
    // Mode 22's press (WM_LBUTTONDOWN) and moves (WM_MOUSEMOVE): the end-point drag.
    void DragVectorVertex(UINT message, UINT flags, CPoint point);
    void DrawVecCreateCursor(CDC* dc);
    void DrawVecCreatePoints(CDC* dc);
    // The rubber line from the last point given to the cursor, with the plan distance.
    void DrawRubberBand(CDC* dc, CPoint cursor, CPen* pen);

    void RefreshFields();
    // The click position with snapping and elevation rules; false when refused.
    bool PickPosition(double defaultZ, stVecPosition* out);
    void SelectMappingCode();
    void SaveVectors();

    int32_t GrabbedVertex() const { return m_Grabbed; }
    const uint8_t* Code() const { return m_Code; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnClose();
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnToolRadio(UINT id);
    void OnSearchOption(UINT id);
    void OnElevationText();
    void OnHitRadio(UINT id);
    void OnZRadio(UINT id);
    void OnTinCrossing();
    void OnDotRadio(UINT id);
    void OnDoubleByte();
    void OnSaveKind(UINT id);
    void OnDeleteButton();
    void OnCloseButton();
    void OnColourChosen();
    void OnDecimalsChosen();
    void OnEditLeft(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void SetTool(int32_t tool, bool keepSelection);
    void ClearPick();
    void UpdateToolButtons();
    void CheckToolButton();
    void SearchElement();
    void DeleteFound();
    void TakeBack();
    void Restore();
    void NoteRunLeft();
    bool RunAsLeft();
    void DropLastRecord();
    void AddPolylinePoint();
    void AddText();
    void AddCircleOrArc(bool arc);
    void WriteCircle(double cx, double cy, double r, double z);
    void WriteArc(double cx, double cy, double r, double z);
    void EditEndPoint();
    void ApplyToPickedRange(void (*apply)(stDxfVertex&, int32_t), int32_t value);
    void ShowPickedRecord();
    void SetCodeText(bool withNames);
    double FigureZ(double X, double Y, double clickZ) const;

    CNumSpinEdit m_LayerEdit, m_ElevationEdit, m_DivisionEdit;
    CColorComboBox m_Colours;
    CComboBox m_Decimals;
    CBrush m_WhiteBrush;
    CString m_CodeText;
    uint8_t m_Code[3] = {};
    bool m_Enter = false;
    bool m_Escape = false;
    int32_t m_SameLayer = 0, m_SameColour = 0, m_Continuous = 0;
    int32_t m_InProgress = 0;
    int32_t m_LastAction = -1;
    int32_t m_ElevationText = 0;
    int32_t m_Grabbed = 0;
    int32_t m_Moved = 0;
    int32_t m_Clicks = 0;
    int32_t m_CountBefore = -1;
    // The record count and DocumentDataPrint as the last run (a line along the
    // TIN, a circle, an arc) or its take back or restore left them.
    int32_t m_RunLeftCount = -1;
    uint64_t m_RunLeftPrint = 0;
    CPoint m_Press{0, 0};
    stVecClickPoint m_Points[3];
    stDxfVertex m_EditBackup{};
    stDxfVertex m_EditLeft{};    // the edited record as the edit or its last Esc / Insert left it
    int32_t m_EditedRecord = 0;
};

// Mode 22: hands the view's clicks and keys to the vector creation window.
class CEModeVecCreate : public CEventModeBase {
public:
    CEModeVecCreate();
    ~CEModeVecCreate() override;
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void DrawOverlay(CDC* dc) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;

private:
    bool m_IgnoreRelease = true;
    bool m_HasCursor = false;
    CPoint m_Cursor{0, 0};
};

// The open vector creation window, or null.
CVecCreate* VectorCreateWindow();
