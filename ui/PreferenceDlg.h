#pragma once
// The preferences window (dialog 2547 設定): a list of pages on the left, one
// page on the right. The parameter page and the colour page are offered; the
// backup page lives with the window unseen, holding the backup reminder's
// settings while the window is open (the reminder flag reads 0 meanwhile and
// comes back when the window closes) and composing the backup file's name.
//
// One window at a time, in g_PreferenceDlg. The constructor ends the view's
// modes, closes the other tool windows and opens the window; the frame's
// command 2385 binds it to view mode 59. Its close button, OK and Cancel
// destroy it; then mode 59 ends and the object deletes itself.

#include "app/DocFileFormats.h"
#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"
#include "ui/PaletteColorPage.h"
#include "ui/PrefParamForm.h"

class CPrefBackupForm : public CDialogEx {
public:
    static constexpr UINT IDD = 2546;
    static constexpr int INTERVAL_MIN = 1;
    static constexpr int INTERVAL_MAX = BACKUP_INTERVAL_MAX;
    explicit CPrefBackupForm(CWnd* parent = nullptr) : CDialogEx(IDD, parent) {}
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // Composes the backup file's path from the work-folder check and the
    // active document, shows it and puts it into g_BackupFilePath. A path too
    // long for it is refused: the path in use stays and is shown.
    void UpdateBackupFileName();

    int32_t m_Prompt = 0;           // the reminder, as the check shows it
    int32_t m_Interval = 60;        // minutes
    bool m_ToWorkFolder = true;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPromptCheck();
    void OnIntervalDone();
    void OnShowReminder();
    void OnLoadBackup();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void EnableByPrompt();
    CNumSpinEdit m_IntervalEdit;    // 1345
    CSXButton m_LoadButton;         // 1033
    int m_PromptControls[3] = {};   // enabled by the reminder check
};

class CPreferenceDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 2547;
    CPreferenceDlg();
    ~CPreferenceDlg() override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }

    // Shows page 0 (parameters) or 1 (colours); other numbers change nothing.
    void ShowPage(int page);

    CImageList m_Images;
    CListBoxST m_PageList;          // 1545
    CPrefParamForm m_ParamPage;
    CPrefColorForm m_ColorPage;
    CPrefBackupForm m_BackupPage;
    CSXButton m_CloseButton;        // 8

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPageChosen();
    void OnCloseButton() { DestroyWindow(); }
    DECLARE_MESSAGE_MAP()

private:
    void LayOut();
};

// The open preferences window (a CPreferenceDlg); null while none is open.
extern CWnd* g_PreferenceDlg;
// g_PreferenceDlg as its class.
CPreferenceDlg* PreferenceWindow();
