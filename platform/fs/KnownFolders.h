#pragma once
// The user's folders under the names the application asks for them, mapped to
// the XDG base and user folders. HOME and the XDG_* variables are read at each
// call, so tests point them at a scratch folder.
//
//   CSIDL_APPDATA           $XDG_CONFIG_HOME, else ~/.config
//   CSIDL_LOCAL_APPDATA     $XDG_DATA_HOME, else ~/.local/share
//   CSIDL_PERSONAL          XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents
//                           when it exists, else home
//   CSIDL_DESKTOPDIRECTORY  XDG_DESKTOP_DIR, else ~/Desktop when it exists, else
//   (and CSIDL_DESKTOP)     home
//   CSIDL_PROFILE           home ($HOME, else the password entry)

#include "platform/base/Win32Types.h"

#include <string>

using HRESULT = LONG;
#ifndef S_OK
#define S_OK (static_cast<HRESULT>(0))
#define S_FALSE (static_cast<HRESULT>(1))
#define E_FAIL (static_cast<HRESULT>(0x80004005))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057))
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// Writes the folder (CP932, no final separator) to out (MAX_PATH bytes). With
// CSIDL_FLAG_CREATE a missing folder is created (mode 0700); without it a
// missing folder fails with E_FAIL, except the config and data folders, which
// always exist on the application's platform and so are created on demand.
// A folder whose name CP932 cannot spell as itself (Cp932PathOf) fails with
// E_FAIL too, never giving the name of another. E_INVALIDARG for other ids.
HRESULT SHGetFolderPath(HWND owner, int csidl, HANDLE token, DWORD flags, char* out);
// The same folder as a string of any length the system allows; "" where
// SHGetFolderPath fails.
std::string KnownFolderPath(int csidl);

// The application's own config folder "<XDG config>/terrava", created on
// demand; profile files named without a folder live there. Returns the length,
// or the size needed when size is too small, 0 on failure (a name CP932 cannot
// spell as itself: ERROR_NO_UNICODE_TRANSLATION).
UINT GetWindowsDirectory(char* out, UINT size);

// The current folder, CP932; the length, or the size needed when too small, 0
// on failure (ERROR_NO_UNICODE_TRANSLATION as above).
DWORD GetCurrentDirectory(DWORD size, char* out);

// The config and data folders (settings, recent files, the program's own
// lists) whose names CP932 cannot spell as themselves, one a line, as near as
// CP932 comes, followed by PATH_NOT_HELD_TEXT; "" when both can be held.
std::string UnheldUserFoldersText();
BOOL SetCurrentDirectory(const char* path);
