#pragma once
// The settings of a map import (dialog 2035 "HTF input", modal): for ten
// feature kinds a layer number and a colour number (0 to 15, the DXF colours
// of the display colour table), the text height and the plane zone. Every
// opening starts from the defaults; the zone shown is g_PlaneZone, which the
// zone button changes together with g_DatumChoice. "開始" ends with IDOK,
// "中止" with 0; the caller reads the fields after IDOK.

#include "platform/afx/Afx.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

class CHTF_inp : public CDialogEx {
public:
    static constexpr UINT IDD = 2035;
    static constexpr int KIND_COUNT = 10;
    // Layer edits and colour combos, kind by kind: 主曲線, 計曲線, 補助曲線,
    // 海, 主要河川, 詳細河川, 湖沼, 湖沼（小）, 湿地, その他.
    static const int kLayerIds[KIND_COUNT];
    static const int kColorIds[KIND_COUNT];

    explicit CHTF_inp(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override {}                    // Enter does not start the import

    int32_t m_Layer[KIND_COUNT];
    int32_t m_Color[KIND_COUNT];
    double m_TextHeight = 10.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnZone();
    void OnStart();
    void OnStop() { EndDialog(0); }
    DECLARE_MESSAGE_MAP()

private:
    void TakeLayer(int kind);
    void TakeTextHeight();
    void ShowZone();
    CColorComboBox m_Colors[KIND_COUNT];
};
