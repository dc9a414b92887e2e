#pragma once
// The heights dialog (127 "任意座標標高計算"): choose the reference terrain (a
// point file with its TIN file beside it) and the coordinate list, set the two
// options, and 出 力 asks for the output file and runs the calculation. The
// dialog stays open for further runs; its status line shows the phase and the
// result.

#include "mesh/HeightCalcRun.h"
#include "ui/OwnerDrawButtons.h"

class CHightCalcNew : public CDialogEx, public CHeightCalcRun {
public:
    static constexpr UINT IDD = 127;
    static constexpr int IDC_REFERENCE_PATH = 1314;
    static constexpr int IDC_BROWSE_REFERENCE = 1048;
    static constexpr int IDC_INPUT_PATH = 1320;
    static constexpr int IDC_BROWSE_INPUT = 1052;
    static constexpr int IDC_APPEND = 1102;
    static constexpr int IDC_UNCOMPUTED = 1132;
    static constexpr int IDC_USE_SHOWN = 1633;
    static constexpr int IDC_USE_FILE = 1636;
    static constexpr UINT IDC_STATUS_BAR = 59393;

    CHightCalcNew();
    ~CHightCalcNew() override;

    BOOL OnInitDialog() override;
    // Reads the two paths and enables 出 力 when both are set.
    void UpdateOutputButton();
    void OnReferenceSource();
    void OnBrowseReference();
    void OnBrowseInput();
    void OnAppendCheck();
    void OnUncomputedCheck();
    void OnOutput();
    void OnOK() override { OnOutput(); }

    CStatusBar m_StatusBar;
    CSXButton m_BrowseReference, m_BrowseInput, m_Output, m_Close;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnSize(UINT type, int cx, int cy);
    void SetStatus(const char* text) override;
    CWnd* RunWindow() override { return m_hWnd ? this : nullptr; }
    DECLARE_MESSAGE_MAP()
};

extern CHightCalcNew* g_HeightCalcDlg;

// The output path with the extension the filter index gives when it has none:
// 1 (座標ファイル) and 4 (ランダムデータファイル) ".RND", 3 (CSV) ".CSV", else ".TXT".
CString CompleteOutputExtension(const char* path, DWORD filterIndex);

// The frame's command 2276: the dialog, run modally.
void RunHeightCalcDialog();
