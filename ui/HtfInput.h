#pragma once
// The settings of a map import (modal): for ten
// feature kinds a layer number and a colour number (0 to 15, the DXF colours
// of the display colour table), the text height and the plane zone. Every
// opening starts from the defaults; the zone shown is g_PlaneZone, which the
// zone button changes together with g_DatumChoice. "開始" ends with IDOK,
// "中止" with 0; the caller reads the fields after IDOK.

#include "platform/afx/Afx.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

// The two map imports share this dialog: the rows differ in their control
// ids and defaults (the layer and colour of a row are equal at opening).
class CMapImportOptions : public CDialogEx {
public:
    static constexpr int KIND_COUNT = 10;
    struct stRows {
        const int* layerIds;
        const int* colorIds;
        const int32_t* defaults;
    };
    CMapImportOptions(UINT idd, const stRows& rows, CWnd* parent);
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
    const stRows m_Rows;
    CColorComboBox m_Colors[KIND_COUNT];
};

// The HTF import's settings (dialog 2035).
class CHTF_inp : public CMapImportOptions {
public:
    static constexpr UINT IDD = 2035;
    // Layer edits and colour combos, kind by kind: 主曲線, 計曲線, 補助曲線,
    // 海, 主要河川, 詳細河川, 湖沼, 湖沼（小）, 湿地, その他.
    static const int kLayerIds[KIND_COUNT];
    static const int kColorIds[KIND_COUNT];
    explicit CHTF_inp(CWnd* parent = nullptr);
};

// The GSI basic-item XML import's settings (dialog 2121 "XML input").
class CXML_inp : public CMapImportOptions {
public:
    static constexpr UINT IDD = 2121;
    // Kind by kind: 主曲線, 計曲線, 海岸線, 行政区画線, 基準点, 道路縁,
    // 軌道中心線, 標高点, 水涯線, 建物外周線.
    static const int kLayerIds[KIND_COUNT];
    static const int kColorIds[KIND_COUNT];
    explicit CXML_inp(CWnd* parent = nullptr);
};
