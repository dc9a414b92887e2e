#pragma once
// The background-drawing information panel (dialog 2077, modeless, one at a
// time) and its view mode 42. Clicks pick a record and select its element or a
// part of it, a Shift-click collects the crossings of two picked ranges, a drag
// selects every polyline it crosses; the panel shows the pick, deletes, saves a
// polyline as an outline or hole file, makes random points from the selection
// and marks or renames the random points lying on it.

#include "app/DataStore.h"
#include "dxf/DxfPointGen.h"
#include "dxf/DxfStore.h"
#include "modes/ModeBase.h"
#include "ui/InfoListCtrl.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>
#include <utility>
#include <vector>

constexpr int MODE_DXF_INFO_ID = 42;
constexpr UINT DXF_INFO_SHIFT_CLICK = 332;   // timer ids the mode sends to the panel
constexpr UINT DXF_INFO_CLICK = 333;
constexpr UINT DXF_INFO_DRAG = 334;

extern CWnd* g_DxfInfoDlg;
extern stDxfPickState g_DxfPickPrev;    // the pick after the last plain click
// Settings kept while the program runs.
extern int32_t g_DxfPointsMethod;       // DXF_POINTS_ values
extern double g_DxfPointsInterval;
extern double g_DxfMatchTolerance;
extern double g_DxfContourInterval;
extern int32_t g_DxfSearchOnLine;       // 1 "線上点", 0 "端点"

class CDxfInfo : public CDialogEx {
public:
    static constexpr UINT IDD = 2077;
    // Creates the modeless window and makes it g_DxfInfoDlg.
    CDxfInfo();
    ~CDxfInfo() override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnCancel() override {}
    void OnOK() override {}
    BOOL PreTranslateMessage(MSG* msg) override;

    // 全選択 on or off: the whole store selected, the pick and lists emptied.
    void SelectAll(bool on);

    // Panel state (public for the view's highlight and for tests).
    bool m_SameLayer = false, m_SameColour = false, m_Simple = false;
    stDxfPointOptions m_Points;
    stDxfAddUndo m_Undo;
    std::vector<int32_t> m_CrossingPoints;   // points the last 追加 made from crossings
    // X and Y of each of them as 追加 made it: a number whose point is no longer
    // there (taken back, renumbered by a deletion) is not acted on.
    std::vector<std::pair<double, double>> m_CrossingPlaces;
    char m_NewName[RND_NAME_BYTES] = {};
    double m_ListInterval = 1.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnSetFocus(CWnd* old);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnToolTipText(NMHDR* nm, LRESULT* result);
    void OnSelectAllButton();
    void OnDeleteSelection();
    void OnDeleteOutside();
    void OnSaveOutline();
    void OnSaveHole();
    void OnAdd();
    void OnUndoAdd();
    void OnMarkUnused();
    void OnMarkUsed();
    void OnRename();
    void OnMethod();
    void OnSearchMethod();
    void OnSwitches();
    void OnLayerNames();
    void OnElevationInput();
    void OnNumberLeft();
    void OnNameLeft();
    void OnNewNameLeft();
    void OnHideTwoByte();
    DECLARE_MESSAGE_MAP()

private:
    void Click();
    void ShiftClick();
    void Drag();
    void ShowPick();
    void ClearSelectionBytes();
    bool CheckPolylinePick(UINT multiMessage);
    void SavePolyline(bool hole);
    void ChangePoints(bool rename, int16_t flag);
    void AddWholeStore(const stDxfVertex* v, DxfPointAdder& adder);

    CInfoListCtrl m_List;
    CNumSpinEdit m_Interval, m_Elevation, m_Tolerance;
    CSXButton m_AddButton, m_UndoButton;
    CToolTipCtrl m_Tips;
};

class CEModeDxfInfo : public CEventModeBase {
public:
    CEModeDxfInfo();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void OnEnd() override;

private:
    CPoint m_Press{0, 0};
    UINT m_LastSent = 0;
};

// The frame's command: the panel and mode 42 on, or both off.
void ToggleDxfInfo();
