#pragma once
// The visible-area window (可視領域計算, dialog 1984) and view mode 51: the
// viewpoints A, B and C, the eye and target heights, the viewing sector and
// the distance limit, the map size and colours, and the buttons that make,
// extend, clear and discard the map (background/AreaMap.h). Modeless, one at a
// time (g_AreaMapDlg); bound to mode 51, whose clicks set the viewpoint while
// "開始" is checked and whose overlay draws the viewpoints and the sector.

#include "background/AreaMapOps.h"
#include "modes/ModeBase.h"
#include "platform/afx/Afx.h"
#include "ui/ColorSwatches.h"
#include "ui/DlgNumbers.h"

#include <cstdint>

constexpr int AREA_PICK_RADIUS2 = 3600;   // 60 pixels

class CAreaMap : public CDialogEx, public CAreaMapHost {
public:
    enum { IDD = 1984 };
    CAreaMap();
    ~CAreaMap() override;

    // A click of mode 51 (flags with MK_CONTROL when Alt was down at the press):
    // 1 when the viewpoint was set.
    int PickAreaMapObserver(UINT flags, CPoint point);
    // The viewpoints and the sector over the view.
    void DrawAreaMapObservers(CDC* dc);
    // Stores the current viewpoint into its record and rewrites every field and
    // the enabling of the buttons.
    void UpdateAreaMapControls();

    void SetAreaStatus(const char* text) override;
    void RefreshAreaControls() override { UpdateAreaMapControls(); }

    CComboBox m_SizeList;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnEditLeft(UINT id);
    void OnEditEntered(UINT id);
    void OnRecord(UINT id);
    void OnSwitch(UINT id);
    void OnSizeChosen();
    void OnMakeMap();
    void OnAddVisible();
    void OnAddHidden();
    void OnClearAll();
    void OnClearOutside();
    void OnDiscard();
    DECLARE_MESSAGE_MAP()

private:
    void GroundFromTin();
    void ShowGround(double z);
    CSwatchSet m_Swatches;
    bool m_Enter = false;
    bool m_Escape = false;
    CShownNumbers m_Shown;   // the viewpoint and the settings as last shown
};

extern CWnd* g_AreaMapDlg;   // the open visible-area window, or null

// Mode 51: the clicks and the overlay of the visible-area window; lives as long
// as the window, never ends itself.
class CEModeVisibleAreaCalc : public CEventModeBase {
public:
    CEModeVisibleAreaCalc();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void DrawOverlay(CDC* dc) override;

private:
    UINT m_PressFlags = 0;
};
