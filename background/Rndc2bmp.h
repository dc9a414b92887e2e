#pragma once
// The background image from the colours of the random points (modal dialog
// 2092 "頂点色から背景画像を作成"): size, fill kind and passes, valid points
// only, the colour of empty pixels; 作成 makes the main image, BMP保存 saves it.

#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"

#include <cstdint>

class CRndc2bmp : public CDialog {
public:
    static constexpr UINT IDD = 2092;
    explicit CRndc2bmp(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;   // 作成: the dialog stays open

    uint32_t m_BackColor = 0;    // 0x00RRGGBB of pixels no point reaches
    int32_t m_Passes = 12;       // 0..512
    int32_t m_Simple = 0;        // 1 簡易, 0 高品位
    int32_t m_SizeIndex = 1;     // 2048, 4096, 8192
    int32_t m_ValidOnly = 0;
    CNumSpinEdit m_PassEdit;

protected:
    void OnSave();
    void OnPassesLeft();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CRect SwatchRect();
};

// Fill passes from the edit's text: clamped to 0..512.
int32_t ClampFillPasses(double typed);

// Command 2217: the dialog with the command's defaults over the view's background colour.
void RunVertexColorImageDialog(CWnd* parent);
