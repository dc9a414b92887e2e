#pragma once
// The station chooser (2099 "切出し座標編集"), which picks the step of the
// station tool or clears stations and stakes, and the station list's two modal helpers: new station names by a numbering rule
// (2569 "点名変更") and width stakes moved to fixed widths or to the outline
// (132 "幅杭変更"). Both live inside the list window, so their settings last as
// long as it; both take a copy at each opening that their restore button puts back.

#include "alignment/AlignmentRecords.h"
#include "alignment/StationRename.h"
#include "alignment/WidthStakes.h"
#include "platform/afx/Afx.h"
#include "ui/DlgNumbers.h"
#include "ui/OwnerDrawButtons.h"

#include <string>
#include <vector>

class CRsnlist;

// What the two helpers share: 適用 (2563) with its icon, the restore button
// 1048 (icon only, with its tip; enabled after a change), and the status line
// at the bottom (2570), light yellow while it reports a change.
class CStationChangeDlg : public CDialogEx {
public:
    explicit CStationChangeDlg(UINT idd) : CDialogEx(idd, nullptr) {}
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override { EndDialog(0); }   // Escape and the close box: as 閉じる

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // The status text; changed: highlighted, restore enabled, else restore disabled.
    void ShowStatus(const char* text, bool changed);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnToolTipNeedText(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    CSXButton m_ApplyButton, m_RestoreButton;

private:
    CToolTipCtrl m_Tips;
    CBrush m_ChangedBrush;
    bool m_Changed = false;
};

class CRsnNameChg : public CStationChangeDlg {
public:
    explicit CRsnNameChg(CRsnlist* list) : CStationChangeDlg(2569), m_ListWindow(list) {}
    BOOL OnInitDialog() override;

    stRenameSettings m_Settings;
    CShownNumbers m_Shown;   // the interval and the offset as last shown

protected:
    void OnApply();
    void OnRestore();
    void OnCloseButton() { EndDialog(0); }
    void OnClose() { EndDialog(0); }
    void OnFieldDone(UINT id);
    void OnNumberChange();
    void OnPlusChange(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void ShowFields();
    void UpdateApply();
    void Refresh(const char* status, bool changed);
    CRsnlist* m_ListWindow;
    std::vector<std::string> m_SavedNames;
};

class CRsnHabaChg : public CStationChangeDlg {
public:
    explicit CRsnHabaChg(CRsnlist* list) : CStationChangeDlg(132), m_ListWindow(list) {}
    BOOL OnInitDialog() override;

    stWidthStakeOptions m_Options;
    CShownNumbers m_Shown;   // the widths as last shown

protected:
    void OnApply();
    void OnRestore();
    void OnCloseButton() { EndDialog(0); }
    void OnClose() { EndDialog(0); }
    void OnOption(UINT id);
    void OnWidth(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void ShowOptions();
    void Refresh(const char* status, bool changed);
    CRsnlist* m_ListWindow;
    CStakeOutline m_Outline;
    std::vector<stRsnStation> m_Copy;
};

// Dialog results of the chooser: the step of the station tool (1 centre
// points, 2 left stakes, 3 right stakes; g_EditOp set), 0 for 中止, and -1,
// -2, -3 after all stations, all left or all right stakes were cleared.
class CRsnEdit : public CDialogEx {
public:
    explicit CRsnEdit(CWnd* parent = nullptr) : CDialogEx(2099, parent) {}
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { EndDialog(0); }

protected:
    void OnCentre();
    void OnLeft();
    void OnRight();
    void OnClearAll();
    void OnClearLeft();
    void OnClearRight();
    DECLARE_MESSAGE_MAP()
};
