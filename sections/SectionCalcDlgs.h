#pragma once
// The two option dialogs in front of the section calculations along the
// alignment.
//
// CJodn_calc (2040 "縦横断計算"): the method (normal, or sampled at the section
// interval), the interpolation, the longitudinal crossings and the surface
// options. Every change goes into the option globals at once, so キャンセル keeps
// what was changed. DoModal gives IDOK after 開始, IDCANCEL after the quick-section
// button and 0 after キャンセル or Escape. With m_HideFlag set (the contour
// sections) the surface options and the quick-section button are hidden.
//
// CJDN_RND_OUT (2042 "縦横断ランダム出力"): how the sections are written as random
// points: the longitudinal line only, with the crossings of the longitudinal
// line, and without the points outside a closed outline (offered only for one).
// DoModal gives IDOK after 開始 or Enter and 0 after 中止 or Escape.
//
// CQodnParan (2080 "ランダム点断面設定"): the band width and the ordering of the
// sections taken from random points. IDCANCEL (Escape) stops the caller.

#include "platform/afx/Afx.h"
#include "ui/DlgNumbers.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

class CJodn_calc : public CDialogEx {
public:
    static constexpr UINT IDD = 2040;
    explicit CJodn_calc(CWnd* parent = nullptr) : CDialogEx(IDD, parent) {}

    int32_t m_HideFlag = 0;   // set by the caller before DoModal

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnCancel() override { EndDialog(0); }
    void OnOK() override {}

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnNormal();
    void OnSampled();
    void OnLinear();
    void OnCurve();
    void OnCrossCalc();
    void OnFollowSurface();
    void OnPlanOnly();
    void OnPitchDone();
    void OnStart();
    void OnQuickSections();
    DECLARE_MESSAGE_MAP()

private:
    CSXButton m_StartButton;    // 2177
    CSXButton m_CancelButton;   // 2
    CShownNumbers m_Shown;      // the interval as last shown
};

class CJDN_RND_OUT : public CDialogEx {
public:
    static constexpr UINT IDD = 2042;
    explicit CJDN_RND_OUT(CWnd* parent = nullptr) : CDialogEx(IDD, parent) {}

    int32_t m_LongitudinalOnly = 0;   // 1125
    int32_t m_WithCrossings = 1;      // 1124
    int32_t m_SkipOutside = 0;        // 1131

    BOOL OnInitDialog() override;
    void OnCancel() override { EndDialog(0); }

protected:
    void OnLongitudinalOnly();
    void OnWithCrossings();
    void OnSkipOutside();
    void OnStop() { EndDialog(0); }
    DECLARE_MESSAGE_MAP()
};

// True for an outline of at least three points closed on its first point.
bool IsOutlineClosed();

class CQodnParan : public CDialogEx {
public:
    static constexpr UINT IDD = 2080;
    explicit CQodnParan(CWnd* parent = nullptr) : CDialogEx(IDD, parent) {}

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOrderByDistance();
    void OnConnectAll();
    void OnWidthDone();
    DECLARE_MESSAGE_MAP()

private:
    // Right edge at the mouse cursor, middle at its height; with the main view,
    // the bottom edge on the view's bottom; never starting left of the screen.
    void PlaceAtCursor();
    // The controls from the globals, the width clamped to the edit's limits and
    // stored back.
    void Refresh();
    // The width alone (the check boxes may be changing while the edit loses the focus).
    void RefreshWidth();
    CNumSpinEdit m_Width;   // 1314
};
