#pragma once
// The duplicate-point check: its dialog (2067 "重複点チェック"), the automatic
// removal on the grid (FindDuplicatePoints, over RemoveDuplicatePoints of
// points/DupGrid.h), the scan that lets the user choose the point to keep of
// each group (ReportDuplicatePoints) with its chooser (2047 "ランダム点選択").

#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

extern bool g_DupGroundExtract;       // 地表面抽出 remembered between runs of the check
extern int32_t* g_DupGroupList;       // the group CListDialog lists (element 0 the first member)
extern int32_t g_DupGroupCount;

// Registration methods of the dialog.
constexpr int32_t DUP_MODE_HIGHEST = 1;   // 標高最高値を登録
constexpr int32_t DUP_MODE_LOWEST = 2;    // 標高最低値を登録
constexpr int32_t DUP_MODE_CHOOSE = 3;    // ユーザー指定

// Modal dialog 2067: the registration method, the judgement distance and the
// ground-extraction switch; 実行 ends it with IDOK, 閉じる with 0.
class CDupPoint : public CDialogEx {
public:
    explicit CDupPoint(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnCancel() override;

    CSXButton m_Run;
    CSXButton m_Close;
    CNumSpinEdit m_DistanceEdit;
    int32_t m_Mode = 0;
    double m_Distance = 0;
    bool m_GroundExtract = false;

protected:
    void OnRun();
    void OnHighest() { m_Mode = DUP_MODE_HIGHEST; }
    void OnLowest() { m_Mode = DUP_MODE_LOWEST; }
    void OnChoose() { m_Mode = DUP_MODE_CHOOSE; }
    void OnDistanceEdited();
    void OnGroundSwitch();
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The caption, the user-choice radio and the picture follow the switch.
    void ApplyGroundSwitch();
};

// Modal dialog 2047 over g_DupGroupList: one row per member. DoModal returns
// the focused row at 決定 or a double click (-1 when none has the focus) and
// CHOOSER_STOPPED for 中止 or Esc.
constexpr INT_PTR CHOOSER_STOPPED = -2;
class CListDialog : public CDialogEx {
public:
    explicit CListDialog(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CListCtrl m_List;

protected:
    void OnChoose();
    void OnStop() { OnCancel(); }
    void OnDoubleClick(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

// Removes the duplicates of points 1..g_RndCount at g_DupTolerance keeping the
// highest (kind 1) or lowest (kind 2) of each group, with a progress window
// and the question; after a deletion the outline and the TIN go, and a large
// deletion shrinks the array. Other kinds do nothing. Returns 0.
int FindDuplicatePoints(int kind);
// Points whose plan positions lie within g_DupTolerance of each other in X and
// Y form a group; for each group the user chooses in CListDialog the point to
// keep (its record moves to the group's first index), the others go. 中止 (or
// 'Q') asks whether to stop: then nothing is deleted. The result is shown.
void ReportDuplicatePoints();
// Order of two point indices by X, larger first: 1 when the first point's X
// is smaller, -1 when larger, 0 when equal.
int CompareRndXDescending(int32_t a, int32_t b);
