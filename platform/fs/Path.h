#pragma once
// Paths as the application keeps them (CP932 bytes, '\' or '/', perhaps a drive
// letter) and the native paths of the system (UTF-8, '/'). Every file service of
// the layer goes through ResolvePath, so a name that differs from the file on
// disk only in the case of ASCII letters still finds it.

#include "platform/base/Win32Types.h"

#include <string>
#include <string_view>

// Native spelling of a CP932 path, without touching the file system: converted
// to UTF-8 first, then '\' becomes '/' (so a trail byte 0x5C, as in 表, stays
// part of its character) and a drive letter goes ("C:\dir\f" -> "/dir/f").
// Empty, so that it names no file, when the bytes are no CP932 text (a byte
// no character starts with, a lead byte without its trail byte).
std::string NativePath(const char* cp932);
// The reverse: the CP932 path whose native spelling is native, byte for byte.
// False when there is none, so that any CP932 spelling would name another file:
// a character CP932 lacks (é, an emoji), one that comes back as another (〜
// U+301C returns as ～ U+FF5E, ‖ as ∥, − as －), or a '\' in a name.
bool Cp932PathOf(std::string_view native, std::string* cp932);
// The reason such a path is refused, to follow its name in a message ("\n..."; CP932).
extern const char PATH_NOT_HELD_TEXT[];

// Native path of the file a CP932 name means. Each component that exists as
// spelled is kept; one that does not is looked up in its folder without regard
// to ASCII case; from the first component found in neither way on, the rest is
// kept as spelled. So opening finds "site.TRI" for "site.tri", and creating
// "site.tri" beside an existing "site.TRI" writes that file, while a new file
// keeps the spelling given. Where several names match, the smallest by byte
// order is taken.
std::string ResolvePath(const char* cp932);
// As ResolvePath for a native path.
std::string ResolveNativePath(const std::string& native);
// Native path of an existing file or folder, or "" when there is none.
std::string ResolveExistingPath(const char* cp932);

// Pieces of a path, as the C runtime of the application's platform splits them:
// drive "X:" when the second byte is ':'; folder up to and including the last
// '\' or '/'; file name up to the last '.' of the last component; extension from
// that '.' on. A double-byte character is never split, so a trail byte 0x5C is
// no separator. Outputs may be null; each is cut to _MAX_DRIVE, _MAX_DIR,
// _MAX_FNAME and _MAX_EXT bytes with its terminator.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Path components of any length, split the same way (a drive is not told apart):
// the offset of the last component's first byte (0 when there is no separator),
// and the path without the last component's extension.
size_t PathNameOffset(const char* path);
std::string PathWithoutExtension(const char* path);
// The reverse: drive letter and ':', the folder with a separator added when it
// lacks one ('\' when the folder uses only '\', else '/'), the file name, and the
// extension with a '.' added when it lacks one. out holds _MAX_PATH bytes; a
// path that would not fit leaves it empty.
void _makepath(char* out, const char* drive, const char* dir, const char* fname, const char* ext);
// TRUE when path ends in '\' or '/'; a trail byte 0x5C at the end (表, ソ) is
// part of its character, no separator.
BOOL PathEndsWithSeparator(const char* path);

// TRUE when a file or folder of that name exists (in any case).
BOOL PathFileExists(const char* path);
// Creates every folder of path up to its last separator ("a\b\c.txt" creates
// a and a/b); TRUE when they all exist afterwards.
BOOL MakeSureDirectoryPathExists(const char* path);
