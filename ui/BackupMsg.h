#pragma once
// The save reminder: a small modeless strip over the lower left of the view
// offering to save the points, save them under a new name, or write a backup
// snapshot; it closes itself after 20 seconds.

#include "platform/afx/Afx.h"

class CBackupMsg : public CDialogEx {
public:
    explicit CBackupMsg(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;

protected:
    void OnSave();
    void OnSaveAs();
    void OnBackup();
    void OnDismiss() { DestroyWindow(); }
    void OnTimer(UINT_PTR id);
    void OnClose();
    DECLARE_MESSAGE_MAP()
};

// The open reminder; null when none is open.
extern CBackupMsg* g_BackupMsg;

// g_BackupFilePath for the document open now: in the work folder named after the
// document's title, its path and the user (toWorkFolder: WorkFolderBackupName),
// else the fixed name in the user's folder;
// empty when the parameter file could not keep it.
void NameBackupFile(bool toWorkFolder);
// Writes the backup snapshot of the data held as the reminder's Backup button
// does: names it, writes it whole and records its path in the parameter file.
// False when it was not written (the user was told why).
bool WriteReminderBackup();
