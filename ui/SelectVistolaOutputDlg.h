#pragma once
// The choice of what goes into the viewer folder (dialog 2583 "出力データ選択",
// modal, run by the viewer-folder command). A data box can be ticked only when
// the bottom bar's button that shows those data is enabled; the background box
// only when the main image is saved in a file, and the "背景保存" button offers
// to save it first. "作 成" writes the folder (the dialog stays open when the
// folder cannot be made), "キャンセル" closes.

#include "platform/afx/Afx.h"
#include "ui/OwnerDrawButtons.h"

class CSelectVistolaOutputDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 2583;
    explicit CSelectVistolaOutputDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override { WriteDistribution(); }

    // Sets the background box from the main image: disabled without an image or
    // map tiles; ticked and named when the image's file exists, the save button
    // and its note shown otherwise.
    void UpdateBackgroundItem();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnSaveBackground();
    void WriteDistribution();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    CSXButton m_Create;
    CSXButton m_Cancel;
    CSXButton m_SaveBackground;
};
