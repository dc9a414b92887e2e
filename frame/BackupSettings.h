#pragma once
// The backup reminder's settings and the two files the frame names at start-up:
// the parameter file that keeps the settings and the backup snapshot.

#include "platform/base/Win32Types.h"

#include <cstdint>

constexpr int BACKUP_FILE_PATH_BYTES = 272;

extern int32_t g_BackupPrompt;                          // non-zero: remind to save
extern int32_t g_BackupInterval;                        // minutes between reminders
extern uint8_t g_BackupToWorkFolder;                    // 1: back up into the work folder
extern char g_BackupFilePath[BACKUP_FILE_PATH_BYTES];   // the backup snapshot
extern char g_ParamFilePath[MAX_PATH];                  // the parameter file "Terrava_para"
