#pragma once
// The solar panel window ("SolarPanel"): base-point input on and off, and the
// conversions of every table into random points with TIN lines or into the
// background drawing. Modeless, one at a time (g_SolarPanelDlg); mode 62
// brings it the view's clicks and draws the tables while it is enabled.

#include "platform/afx/Afx.h"

#include <cstdint>

class CSolarPanel : public CDialogEx {
public:
    enum { IDD = 125 };
    CSolarPanel();
    ~CSolarPanel() override;

    // A click of mode 62: 1 when handled, 0 when ignored (Alt held, or no place).
    int ModeClick(CPoint point);
    int32_t Highlighted() const { return m_Highlighted; }

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override;
    void OnCancel() override;
    void OnBaseInput();
    void OnToPoints();
    void OnToVectors();
    void OnCloseButton();
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    bool m_BaseInput = false;
    int32_t m_Highlighted = 0;
};

// Mode 62's pieces; nothing while the window is gone.
int SolarPanelModeMouse(CPoint point);
void DrawSolarPanels(CDC* dc);
