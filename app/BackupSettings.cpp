/*
 * Holds the backup reminder's settings and builds the snapshot's path. A name made by
 * WorkFolderBackupName still needs ComposeBackupFilePath, which adds folder and extension and
 * enforces the length limit.
 */
#include "app/BackupSettings.h"

#include "app/DocFileFormats.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "platform/base/CString.h"
#include "platform/fs/Path.h"

#include <cstring>
#include <string>

static_assert(BACKUP_FILE_PATH_MAX == BACKUP_LINE_MAX - 1 && BACKUP_FILE_PATH_MAX < BACKUP_FILE_PATH_BYTES);

int32_t g_BackupPrompt = 0;
int32_t g_BackupInterval = 60;
uint8_t g_BackupToWorkFolder = 1;
char g_BackupFilePath[BACKUP_FILE_PATH_BYTES] = {};
char g_ParamFilePath[MAX_PATH] = {};
bool g_ParamFileDamaged = false;
int32_t g_BackupPromptHeld = -1;

std::string DefaultBackupFolder()
{
    const std::string folder = UserDataFolder();
    return !folder.empty() ? folder : std::string(g_ProgramFolder);
}

bool ComposeBackupFilePath(const char* folder, const char* name, char* out)
{
    std::string path = folder ? folder : "";
    // An empty folder gets no separator, since one would turn a bare name into a path from the
    // root.
    if (!path.empty() && !PathEndsWithSeparator(path.c_str())) path += '/';
    path += name ? name : "";
    const size_t ext = std::strlen(BACKUP_EXTENSION);
    if (path.size() < ext || path.compare(path.size() - ext, ext, BACKUP_EXTENSION) != 0) path += BACKUP_EXTENSION;
    // Checked before the copy, so a failure leaves out untouched; 258 bytes and the terminator fit
    // its 272.
    if (path.size() > static_cast<size_t>(BACKUP_FILE_PATH_MAX)) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

std::string WorkFolderBackupName(const char* title, const char* documentPath, const char* userFolder)
{
    std::string name = title ? title : "";
    const size_t ext = std::strlen(BACKUP_EXTENSION);
    // "a.$BK" becomes "a", but a title that is nothing but the extension stays whole.
    if (name.size() > ext && name.compare(name.size() - ext, ext, BACKUP_EXTENSION) == 0) name.resize(name.size() - ext);
    // FNV-1a: the same bytes give the same name in every build and run.
    uint32_t digest = 2166136261u;
    const auto add = [&digest](const char* text) {
        // The terminating zero is mixed in before the loop ends, so "ab" then "c" feeds other
        // bytes than "a" then "bc"; a null text counts as empty.
        for (const char* p = text ? text : ""; ; ++p) {
            digest = (digest ^ static_cast<unsigned char>(*p)) * 16777619u;
            if (!*p) break;
        }
    };
    add(userFolder);
    add(documentPath);
    return name + StringPrintf(".%08X", static_cast<unsigned>(digest));
}
