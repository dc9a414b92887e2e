#pragma once
// Single slice contours after a calculation: picking one in the view, its area
// information (dialog 1985, mode 34), switching the quantity use of the contours
// a dragged line crosses (dialog 2002, mode 33) and the area list of every
// contour (dialog 1986) with its clipboard table.

#include "modes/ModeBase.h"
#include "platform/afx/Afx.h"
#include "ui/EditListCtrl.h"

#include <cstdint>

constexpr int32_t SLICE_PICK_RADIUS2 = 2000;   // squared pixels: a vertex farther away picks nothing

// The slice contour with the vertex nearest to the view pixel (x, y) among the
// vertices shown in the view (nearer than SLICE_PICK_RADIUS2); the first such
// contour on ties. 0 when none; *found 1 when one was found.
int32_t PickSliceContour(int x, int y, int32_t* found);

// The click of mode 34: with neither Shift, Ctrl nor Alt, the contour picked at
// (x, y) is highlighted and its information dialog runs; whatever closes it,
// its area, attribute and quantity use are stored back.
void ShowContourAreaInfo(UINT flags, int x, int y);

// The drag of mode 33 from (x1, y1) to (x2, y2): the contours whose segments the
// dragged line crosses are marked and dialog 2002 sets their quantity use
// (message 5643 when none is crossed).
void ShowQuantityUseDialog(UINT flags, int x1, int y1, int x2, int y2);

// The attribute as the area list shows it (" 地表面", " 貯水面", " 判定不能").
CString SliceAttributeText(int32_t attribute);
// The area list's table copy: heading, then per contour level, point count, area
// (negated for storage) and attribute.
CString SliceAreaListText();

// ---- Dialog 1985 "等高線面積情報" ----------------------------------------------------------------

class CAreaInfo : public CDialogEx {
public:
    explicit CAreaInfo(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}

    int32_t m_Attribute = 0, m_QuantityUse = 0, m_PointCount = 0;
    double m_Level = 0.0, m_Area = 0.0;

protected:
    void OnArea();
    void OnAttribute(UINT id);
    void OnUse(UINT id);
    void OnClose() { EndDialog(IDCANCEL); }
    DECLARE_MESSAGE_MAP()
};

// ---- Dialog 2002 "数量計算設定" ----------------------------------------------------------------

class CContUse : public CDialogEx {
public:
    explicit CContUse(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    int32_t m_Use = 1;   // 1 有効, 0 無効

protected:
    void OnValid() { m_Use = 1; }
    void OnInvalid() { m_Use = 0; }
    void OnSet() { EndDialog(IDOK); }
    void OnStop() { EndDialog(0); }
    DECLARE_MESSAGE_MAP()
};

// ---- Dialog 1986 "標高面積一覧" ----------------------------------------------------------------

class CAreaList;
extern CAreaList* g_AreaListDlg;

class CAreaList : public CDialogEx {
public:
    // Creates the modeless window owned by parent; g_AreaListDlg is set first.
    explicit CAreaList(CWnd* parent);
    ~CAreaList() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnCancel() override { DestroyWindow(); }
    void OnOK() override {}

    EditListCtrl m_List;

protected:
    void OnCopy();
    void OnRowClick(int row);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void LayOut(int cx, int cy, int width);
};

// Command 2237: the selection forgotten, then the list closed when open, else opened.
void ToggleSliceAreaList(CWnd* frame);

// ---- Modes 33 and 34 -------------------------------------------------------------------------

// Mode 33: a drag across slice contours sets their quantity use.
class CEModeContUse : public CEventModeBase {
public:
    CEModeContUse();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;

private:
    bool m_Pressed = false;
    CPoint m_Press;
    CPen m_Pen;   // red
};

// Mode 34: a click on a slice contour shows its area information.
class CEModeContInfo : public CEventModeBase {
public:
    CEModeContInfo();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;

private:
    bool m_Pressed = false;
    CPoint m_Press;
};
