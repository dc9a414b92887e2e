#pragma once
// The work folder and the per-user data folder with its work-folder file,
// temporary work-file names, deleting a folder tree, and the world file of a
// raster image.

#include "platform/base/CString.h"

#include <string>

extern char g_WorkFolder[MAX_PATH];

// folder, a separator unless it ends with one (or is empty), and name.
CString JoinFolderPath(const char* folder, const char* name);   // the user's work folder, ending with a separator

constexpr const char* USER_DATA_SUBFOLDER = "kez/";        // under the local application data folder
constexpr const char* WORK_FOLDER_FILE = "kez_menu.fol";   // one line: the work folder

// Image kinds of FindWorldFileForImage.
constexpr int IMAGE_KIND_NONE = 0;
constexpr int IMAGE_KIND_TIFF = 1;
constexpr int IMAGE_KIND_JPEG = 2;
constexpr int IMAGE_KIND_BMP = 3;
constexpr int IMAGE_KIND_PNG = 4;

// The per-user data folder (the local application data folder + USER_DATA_SUBFOLDER),
// created when missing, into out (MAX_PATH bytes). Returns its length; 0 with an
// empty out when it cannot be had, cannot be created or does not fit.
int GetUserDataFolder(char* out);
// The same as a string; empty when it cannot be had.
std::string UserDataFolder();

// Writes g_WorkFolder as the one line of WORK_FOLDER_FILE in the per-user data
// folder (text mode, replacing the file) and reads it back. False when there is no
// data folder, the folder's name holds a line break (the file is then left as
// it was), the file cannot be written in full or does not read back the same.
bool WriteWorkFolderFile();

// A unique name for a temporary work file with the prefix tag: in g_WorkFolder
// when that folder exists, else in the private temporary folder; only when no
// unique name can be had, "<temporary folder>_#<tag>.$$$", or an empty out when
// that does not fit in MAX_PATH bytes either. out holds MAX_PATH bytes. The file
// is not created.
void MakeTempFileName(const char* tag, char* out);

// Deletes the folder path with everything in it; trailing separators are ignored.
// Symbolic links inside are removed as links, never followed, and a path that is
// itself a link is left alone. Single failures are not reported; the result is
// non-zero when the folder itself was removed.
int DeleteFolderRecursive(const char* path);

// The world file of an image (".tif"/".tiff" -> ".tfw", ".tifw"; ".jpg"/".jpeg" ->
// ".jpw", ".jgw", ".jpgw"; ".bmp" -> ".bpw", ".bmpw"; ".png" -> ".pgw", ".pngw", in
// that order of search, extensions without regard to case): the first that exists
// goes to out and its IMAGE_KIND_ is the result; IMAGE_KIND_NONE and an empty out
// when none exists or the image kind is unknown.
int FindWorldFileForImage(const char* imagePath, CString& out);
