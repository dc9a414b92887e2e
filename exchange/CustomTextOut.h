/*
 * Declares the dialog through which the column list and settings of the text export are chosen.
 * Those settings are globals declared in exchange/CustomTextWrite.h, which WriteCustomPointText
 * reads, so they do not depend on the lifetime of a dialog object. Control events arrive through
 * the message map.
 */
#pragma once
// The custom point text export's dialog (166 "   カスタム出力設定"): the user
// chooses and orders the columns, the zone and the formats; the writing is in
// exchange/CustomTextWrite.h.

#include "exchange/CustomTextWrite.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>
#include <vector>

class CCustomTextOutDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 166;
    explicit CCustomTextOutDlg(CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnMoveUp();
    void OnMoveDown();
    void OnReset();
    void OnInsertBlank();
    void OnZInvert();
    void OnListItemChanged(NMHDR* nm, LRESULT* result);
    void OnTimer(UINT_PTR id);
    void OnValidOnly();
    void OnRoundCm();
    void OnLatLong();
    void OnSelectZone();
    // Takes the control's id, the form an ON_COMMAND_RANGE entry needs, so one handler can serve
    // several buttons.
    void OnAngleFormat(UINT id);
    void OnNoColourChoice(UINT id);
    void OnPickFillColour();
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void FillColumnList();
    void UpdateOrderText();
    void RelabelLatLongColumns();
    void UpdateZoneButton();
    void SizeListColumns();
    std::vector<stColumnItem> m_Default;
    int32_t m_InvertZ = 0;
    bool m_Filling = false;
    CListCtrl m_List;
    CSXButton m_Up, m_Down, m_Output, m_Cancel;
    CToolTipCtrl m_ToolTip;
};
