#pragma once
// The cross-section window (dialog 2062 横断面): one station of the section
// store as a side view with its points and names, optionally the previous and
// next sections (or, for a cross-shaped layout, the other three arms), a grid
// with labels and a readout. The user steps through the sections, zooms, pans,
// and adds, moves, edits and deletes points; a point is edited in dialog 2064.
// A click in the plan view while the window is open shows the nearest station.

#include "platform/afx/Afx.h"
#include "sections/SectionEdits.h"
#include "sections/SectionRecords.h"
#include "sections/SectionWindowBase.h"
#include "ui/NumSpinEdit.h"

#include <cstdint>

class COudanDlg;
extern int32_t g_OdnDragPoint;   // signed row of the point dragged in add mode; 0 none

constexpr int32_t ODN_EDIT_ADD = 0x401;
constexpr int32_t ODN_EDIT_MODIFY = 0x801;
constexpr int32_t ODN_EDIT_DELETE = 0x1001;
constexpr int32_t ODN_TOOL_ZOOM = 0x11;
constexpr int32_t ODN_TOOL_MOVE = 0x80;
constexpr int ODN_PICK_PIXELS = 15;
constexpr int ODN_DRAG_PIXELS = 5;
constexpr int ODN_CLICK_PIXELS = 5;      // |dx| + |dy| below this in delete mode: a click
constexpr int32_t ODN_PLAN_PICK_LIMIT = 5000;   // squared plan-view pixels

// The open window as its class; null when closed.
COudanDlg* OudanWindow();

// Shows section 1 of the open window with previous and next switched off.
void ResetOudanView();
// The open window paints at once (spin steps and field edits show immediately).
void RepaintOudanNow();
// The station whose centre lies nearest the plan-view pixel (x, y), within
// ODN_PLAN_PICK_LIMIT squared pixels, becomes the shown section; nothing in 3D.
void SelectOudanSectionAtClick(int x, int y);

// Distance and height range of the points of station n of the section store:
// false for no station, a block that cannot be locked or a range below 0.001;
// a station without points gives 0..50 by 0..50.
struct stOdnExtents {
    double minDistance = 0.0, maxDistance = 50.0;
    double minHeight = 0.0, maxHeight = 50.0;
};
bool GetOdnSectionExtents(int32_t n, stOdnExtents* out);

// Largest section number the window steps to: the shown count, or for a
// cross-shaped layout 4 (both axes) or 2.
int32_t OudanSectionLimit(bool crossSet);

class COudanDlg : public CSectionWindowBase {
public:
    static constexpr UINT IDD = 2062;
    explicit COudanDlg(CWnd* parent = nullptr);
    ~COudanDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }

    void DrawPicture(HDC dc) override;
    void Reset();
    // Steps the shown section by -delta (the up-down's sense); zoom and pan reset.
    void StepSection(int delta);
    // Signed row of the point nearest (x, y) within radius pixels; 0 none.
    int32_t FindNearestPoint(int radius, int x, int y);
    void ShowStation(int32_t n);

    bool DeleteBoxPending() const { return m_DeleteBoxPending; }

    bool m_CrossSet = false;   // set by the opener: a cross-shaped layout of up to four arms
    CNumSpinEdit m_ExaggerationEdit;   // 1314
    CNumSpinEdit m_SectionEdit;        // 1334

protected:
    void AfterKeyPan() override { RedrawArea(); }
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnPrevious();
    void OnNext();
    void OnJoin();
    void OnZoomTool();
    void OnMoveTool();
    void OnEditButton(UINT id);
    void OnAddButton() { OnEditButton(1093); }
    void OnModifyButton() { OnEditButton(1096); }
    void OnDeleteButton() { OnEditButton(1095); }
    void OnColors();
    void OnMenuZoom();
    void OnMenuMove();
    void OnMenuAdd();
    void OnMenuModify();
    void OnMenuRelease();
    void OnGridDone();
    void OnSectionDone();
    void OnSectionStep(NMHDR* hdr, LRESULT* result);
    void OnExaggerationDone();
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    bool ComputeScale(const stOdnStation* s);
    void DrawSectionLine(HDC dc, const stOdnStation* s);
    void DrawSectionPoints(HDC dc, const stOdnStation* s);
    void DrawDeleteBox(HDC dc, const stOdnStation* s);
    void RedrawArea(bool erase = false);
    void RefreshPlanView(bool sectionsShown);
    void SetTools(int32_t tool, int32_t edit, std::initializer_list<std::pair<int, bool>> checks);
    void EditPoint(bool added, const stOdnPoint* before);

    CPoint m_Last, m_Down;
    POINT m_SelPos{};
    double m_Origin = 0.0;
    double m_BoxMaxD = 0.0, m_BoxMaxH = 0.0, m_BoxMinD = 0.0, m_BoxMinH = 0.0;
    bool m_Placed = false;
    bool m_ShowNext = false, m_ShowPrevious = false;
    bool m_DeleteBoxPending = false;
    bool m_PointsOnly = false;
    int32_t m_PreviousPick = 0;
};

// The point edit (dialog 2064) of g_OdnSelPoint of the shown station. Its
// result: 0 登録, 1 中止 (the caller then undoes an add or a drag).
class COudanEDIT : public CDialogEx {
public:
    static constexpr UINT IDD = 2064;
    explicit COudanEDIT(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;
    void RefreshOdnPointFields();

protected:
    void OnDistanceDone();
    void OnHeightDone();
    void OnPointStep(NMHDR* hdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void Store();
    // The row shown, and the centre, as they stand: what 中止 puts back.
    void TakeBackup();

    int m_Keys = 0;          // 1 after Enter, -1 after Escape
    stOdnPoint m_Backup{};
    stOdnCentre m_BackupCentre{};
};
