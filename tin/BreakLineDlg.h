#pragma once
// The breakline window (408 "ブレークライン作成", modeless, bound to mode 67): the
// height rule of the new points, the undo option, and the buttons that make the
// breakline picked in mode 67, take it back, or run the whole-TIN calculation.

#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

// The settings g_BreakLineRule, g_BreakLineSaveState, g_BreakLineAddValue and
// g_BreakLineFixedValue are in app/StartValues.h.

class CUndoEntry;

class CBreakLineDlg : public CDialogEx {
public:
    explicit CBreakLineDlg(CWnd* parent = nullptr);
    ~CBreakLineDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void PostNcDestroy() override;

    void UpdateButtons();
    void EndBusy();
    void OnCreateBreakLine();
    void OnBack();
    // The whole-TIN button; the calculation itself is OnWholeTin.
    void OnWholeTinButton();
    void OnWholeTin();

    uint8_t m_Busy = 0;
    uint8_t m_WholeTinDone = 0;
    CNumSpinEdit m_AddEdit;
    CNumSpinEdit m_FixedEdit;
    CSXButton m_Create;
    CSXButton m_Back;

protected:
    void OnRuleNoValue();
    void OnRuleAddValue();
    void OnRuleFixedValue();
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type);
    DECLARE_MESSAGE_MAP()

private:
    // An undo step of points, TIN lines and outline named name; null when the
    // option is off, or (after the free-disk message) when it could not be saved.
    CUndoEntry* SaveUndoStep(const char* name, bool* refused);
    CBrush m_White;
};
