#pragma once
// The display-information window (dialog 2100 "  表示情報"): the view centre
// and scale of the main view, and in 3D the azimuth, the tilt and the height
// of the target point, listed and editable. "適 用" sets the view from the
// fields (a scale that is no number above 0 is refused, the angles are kept
// within the ranges the preferences give them); the first button copies the
// values to the clipboard as a line that the paste button reads back into the
// fields, the copy-down button puts the listed values into the fields. The
// main view refreshes the list after every paint.
//
// One window at a time, in g_ScreenInfoDlg; the frame's command 2410 opens and
// closes it. It deletes itself when its window goes.

#include "platform/afx/Afx.h"
#include "ui/InfoListCtrl.h"
#include "ui/OwnerDrawButtons.h"

#include <vector>

constexpr int SCREEN_INFO_FIELDS = 6;       // centre X, centre Y, scale, azimuth, tilt, target height
constexpr int SCREEN_INFO_PLAN_ROWS = 3;
constexpr int SCREEN_INFO_PASTE_BYTES = 1023;   // clipboard text read at most

class CScreenInfoDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 2100;
    explicit CScreenInfoDlg(CWnd* parent);
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override { OnApply(); }
    void OnCancel() override { DestroyWindow(); }

    // Rebuilds the list when its rows do not fit the view (3 in the plan, 6 in
    // 3D), then writes the values.
    void UpdateInfo();
    void OnApply();
    void CopyInfoToClipboard();
    void PasteFromClipboard();
    void CopyInfoToEdits();

    CString m_WorkText;
    CInfoListCtrl m_InfoList;                       // 1545
    CStatic m_Labels[SCREEN_INFO_FIELDS];           // 1795, 1806, 1817, 1828, 1830, 1831
    CEdit m_Edits[SCREEN_INFO_FIELDS];              // 1314, 1320, 1321, 1322, 1323, 1324
    CSXButton m_CopyButton;                         // 1048
    CSXButton m_PasteButton;                        // 1052
    CSXButton m_WholeButton;                        // 1054 (no action)
    CSXButton m_DownButton;                         // 1055

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnToolTipNeedText(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CToolTipCtrl m_Tips;
};

extern CScreenInfoDlg* g_ScreenInfoDlg;

// The pieces of the first non-empty line of a pasted text (blanks, tabs and
// line breaks trimmed at both ends, at most SCREEN_INFO_PASTE_BYTES read),
// split at "," with empty pieces skipped.
std::vector<CString> SplitViewInfoLine(const char* text);
// The view values of the plan (3) or 3D (6) rows, as the list shows them.
CString FormatViewInfoValue(int row);
