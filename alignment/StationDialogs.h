#pragma once
// The station list's two modal helpers: new station names by a numbering rule
// (2569 "点名変更") and width stakes moved to fixed widths or to the outline
// (132 "幅杭変更"). Both live inside the list window, so their settings last as
// long as it; both take a copy at each opening that their restore button puts back.

#include "alignment/AlignmentRecords.h"
#include "alignment/StationRename.h"
#include "alignment/WidthStakes.h"
#include "platform/afx/Afx.h"

#include <string>
#include <vector>

class CRsnlist;

class CRsnNameChg : public CDialogEx {
public:
    explicit CRsnNameChg(CRsnlist* list) : CDialogEx(2569, nullptr), m_ListWindow(list) {}
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    stRenameSettings m_Settings;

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
    void Refresh(const char* status);
    CRsnlist* m_ListWindow;
    std::vector<std::string> m_SavedNames;
};

class CRsnHabaChg : public CDialogEx {
public:
    explicit CRsnHabaChg(CRsnlist* list) : CDialogEx(132, nullptr), m_ListWindow(list) {}
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    stWidthStakeOptions m_Options;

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
    void Refresh(const char* status);
    CRsnlist* m_ListWindow;
    CStakeOutline m_Outline;
    std::vector<stRsnStation> m_Copy;
};
