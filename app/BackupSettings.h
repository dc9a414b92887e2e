#pragma once
// The backup reminder's settings and the two files the frame names at start-up:
// the parameter file that keeps the settings and the backup snapshot.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <string>

constexpr int BACKUP_FILE_PATH_BYTES = 272;
// The longest backup path the parameter file keeps: its third line is read back
// only up to this length, so a longer path cannot be the backup's.
constexpr int BACKUP_FILE_PATH_MAX = 258;
constexpr char BACKUP_FILE_NAME[] = "Terrava_backup.$BK";   // the snapshot unless it is named after the data
constexpr char BACKUP_EXTENSION[] = ".$BK";

extern int32_t g_BackupPrompt;                          // non-zero: remind to save
extern int32_t g_BackupInterval;                        // minutes between reminders
extern uint8_t g_BackupToWorkFolder;                    // 1: back up into the work folder
extern char g_BackupFilePath[BACKUP_FILE_PATH_BYTES];   // the backup snapshot
extern char g_ParamFilePath[MAX_PATH];                  // the parameter file "Terrava_para"
// The parameter file read has a line that could not be read (the user was told):
// the reminder's backups leave it as it is, only a whole write of the settings
// (WriteBackupSettings) replaces it.
extern bool g_ParamFileDamaged;

// While the preferences window is open the reminder flag reads 0; the setting
// its backup page shows waits here (-1: nothing waits) until the window closes.
extern int32_t g_BackupPromptHeld;
// The reminder setting the parameter file records: the waiting one, if any.
inline int32_t BackupPromptSetting() { return g_BackupPromptHeld >= 0 ? g_BackupPromptHeld : g_BackupPrompt; }

// The folder of a backup that does not go to the work folder, with its
// separator: the per-user data folder (the program folder may not be
// written), or the program folder when there is none.
std::string DefaultBackupFolder();
// folder, a separator unless it ends with one, name, and ".$BK" unless name
// ends with it already (exact case). False, out untouched, when the path is
// longer than BACKUP_FILE_PATH_MAX.
bool ComposeBackupFilePath(const char* folder, const char* name, char* out /* BACKUP_FILE_PATH_BYTES */);
// The name of a document's backup in the work folder (before ComposeBackupFilePath):
// its title (without a ".$BK" it ends with), a dot and eight hex digits of a
// digest of the user's own folder and the document's full path. A work folder
// shared by several users or documents of one title so holds one backup for
// each, and the same document of the same user backs up under the same name.
std::string WorkFolderBackupName(const char* title, const char* documentPath, const char* userFolder);
