#pragma once
// The snap window (126 "参照") of the IP and section tools: what a click snaps
// to (g_SnapMode), and in the IP placing tool of the plan view the "断面表示"
// check of its section preview (g_SampleOnIpInput). Modeless, one at most.

#include "platform/afx/Afx.h"

#include <cstdint>

// Snap choices: 0 free, 1 DXF end point, 2 on a DXF line, 3 random point, 4 DXF intersection.
constexpr int32_t SNAP_FREE = 0;
constexpr int32_t SNAP_DXF_VERTEX = 1;
constexpr int32_t SNAP_DXF_LINE = 2;
constexpr int32_t SNAP_RANDOM_POINT = 3;
constexpr int32_t SNAP_DXF_INTERSECTION = 4;
constexpr int SNAP_NO_MODE = 72;   // ShowSectionButton for no mode

extern int32_t g_SnapMode;

class CInputDlg;
extern CInputDlg* g_SnapRefDlg;

class CInputDlg : public CDialogEx {
public:
    enum { IDD = 126 };
    CInputDlg();
    ~CInputDlg() override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }

    // The section check is shown (and the window tall enough for it) only for
    // the IP placing mode (26) in the plan view.
    void ShowSectionButton(int modeId);
    bool SectionButtonShown() const { return m_SectionShown; }
    // The radio buttons from g_SnapMode, choices without their data falling back to free.
    void RefreshButtons();

protected:
    void OnSnap(UINT id);
    void OnSection();
    void OnShowWindow(BOOL show, UINT status);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // At the view's right edge: level with the section bar's button of its
    // tool when opened from there, else centred on the view.
    void PlaceBesideView();
    bool m_SectionShown = false;
};

// Opens the snap window when the data give something to snap to (random
// points, DXF vertices or a mesh) and it is not open; shows it.
void OpenSnapWindow();
// Closes it when it is open.
void CloseSnapWindow();
