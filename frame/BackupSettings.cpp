/*
 * Start values of the backup settings; both file paths begin empty.
 */
#include "frame/BackupSettings.h"

int32_t g_BackupPrompt = 0;
int32_t g_BackupInterval = 60;
uint8_t g_BackupToWorkFolder = 1;
char g_BackupFilePath[BACKUP_FILE_PATH_BYTES] = {};
char g_ParamFilePath[MAX_PATH] = {};
