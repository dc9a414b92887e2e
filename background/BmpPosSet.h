#pragma once
// The placement of the main image by control points (modeless window 1988
// "背景画像位置設定", bound to view mode 39): up to four points of the picture
// paired with their ground coordinates, typed or clicked in the view; 登録 fits
// the placement and writes the placement files, キャンセル restores the
// placement the window found.

#include "BackImage.h"
#include "platform/afx/Afx.h"
#include "platform/afx/AfxTab.h"
#include "ui/DlgNumbers.h"

#include <cstdint>

constexpr UINT BMP_POS_CLICK_TIMER = 333;   // sent by mode 39 after a click in the view
constexpr int32_t EDIT_OP_IMAGE_POINT = 128;
constexpr int32_t EDIT_OP_GROUND_POINT = 256;

class CBmpPosSet : public CDialog {
public:
    static constexpr UINT IDD = 1988;
    // Creates and shows the window; g_BmpPosDlg points to it when that worked.
    explicit CBmpPosSet(CWnd* parent = nullptr);
    ~CBmpPosSet() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    // The overlay of mode 39: lines from where the placement puts each
    // registered point to where it belongs.
    void DrawImageControlPoints(CDC* dc) const;

    const stBackImage& Opened() const { return m_Opened; }
    int32_t PickedIndex() const { return m_PickedIndex; }

protected:
    void OnPointBox(UINT id);
    void OnMousePickStart();
    void OnRegisterTyped();
    void OnReset();
    void DoDataExchange(CDataExchange* dx) override;
    void OnTabChange(NMHDR* header, LRESULT* result);
    void OnEastingLeft() { CoordinateEdited(0); }
    void OnNorthingLeft() { CoordinateEdited(1); }
    void OnTimer(UINT_PTR id);
    void OnPaint();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnSetFocus(CWnd* old);
    DECLARE_MESSAGE_MAP()

private:
    void RefreshControls();
    void CoordinateEdited(int axis);
    void UncheckPointBoxes();
    void EndWindow();
    int Tab() const;

    CTabCtrl m_Tab;   // 数値入力 / マウス指定
    stBackImage m_Opened{};
    int32_t m_PickedIndex = 0;
    bool m_EnterPressed = false;
    bool m_EscapePressed = false;
    CShownNumbers m_Shown;   // the coordinate edits as last shown
};

extern CWnd* g_BmpPosDlg;   // the open placement window, or null

// The frame's command 2243: ends mode 39 (and with it the window) when it
// runs, else opens the window bound to a new mode 39.
void ToggleBmpPosSet(CWnd* parent);
