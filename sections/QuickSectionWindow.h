#pragma once
// The quick-section window (dialog 2081 簡易断面): the ground profile under one
// plan line with a grid, labelled axes, the ends' coordinates and a readout of
// distance, height, slope length, grade and height difference between two
// places. It shows either the one section picked in the plan view (from the
// TIN, or from the random points with their band width and joining options)
// or browses the stored quick sections of the alignment by number.
// WM_TIMER 1 asks it to refresh from the current data (g_QdnBrowse says which use).

#include "platform/afx/Afx.h"
#include "sections/SectionWindowBase.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

class CQuickOdnDlg : public CSectionWindowBase {
public:
    static constexpr UINT IDD = 2081;
    CQuickOdnDlg();
    ~CQuickOdnDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override {}

    void DrawPicture(HDC dc) override;
    // 全体: the section fitted to the drawing area.
    void Fit();
    // Browsing: section current - delta, kept within 1..g_QdnCount.
    void StepSection(int delta);
    // g_ExtractWidth through the width edit: clamped to its limits and stored back.
    void ApplyExtractionWidth();
    // The 再計算 button marked as pending (red) or not.
    void SetPickButtonActive(bool pending);

    int32_t Section() const { return m_Section; }
    double Zoom() const { return m_Nav.zoom; }
    bool Browsing() const { return m_Browse != 0; }
    bool RecalcPending() const { return m_RecalcPending; }

    CNumSpinEdit m_WidthEdit;          // 1314
    CNumSpinEdit m_ExaggerationEdit;   // 1320
    CNumSpinEdit m_SectionEdit;        // 1334
    CColorButton m_RecalcButton;       // 1733 再計算: red while a new width waits

protected:
    void AfterKeyPan() override { Invalidate(FALSE); }
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnFit() { Fit(); }
    void OnZoomTool();
    void OnMoveTool();
    void OnJoin();
    void OnRecalc();
    void OnSimpleJoin();
    void OnNearJoin1();
    void OnNearJoin2();
    void OnGridDone();
    void OnExaggerationDone();
    void OnWidthDone();
    void OnSectionDone();
    void OnSectionStep(NMHDR* hdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void Refresh();
    void ShowControls(bool random, bool browse);
    void LoadSection(int32_t n);
    void UpdateView();
    void SetRadios();
    void Radio(int id, int32_t useHeight, int32_t connectAll);
    void WriteReadout(POINT p);

    int m_ReadoutWidth = 0;
    CPoint m_Last, m_Down;
    bool m_Rubber = false;
    bool m_Ready = false;
    bool m_NoConnect = false;
    bool m_RecalcPending = false;
    int32_t m_Browse = 0;
    int32_t m_Section = 1;
    double m_BaseScale = 1.0;
    double m_MinZoom = 0.001;
    double m_CentreD = 0.0, m_CentreH = 0.0;
    double m_DataWidth = 50.0, m_DataHeight = 50.0;
};

// The extraction-width window (dialog 2540 抽出幅設定): the band width of the
// random-point sections while the quick-section mode picks its line.
class CQodnParan2 : public CDialogEx {
public:
    static constexpr UINT IDD = 2540;
    CQodnParan2();
    ~CQodnParan2() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override { DestroyWindow(); }   // the close box and Escape close it
    // Reads the edit, clamps it, writes it back and stores it in g_ExtractWidth.
    void OnKillFocusWidth();

    CNumSpinEdit m_WidthEdit;   // 1314

protected:
    DECLARE_MESSAGE_MAP()
};
