#pragma once
// The files of an alignment data set on the document's alignment: the alignment
// file ".ALG", the station file ".RSN", the curve-element file ".YSO", the route
// file ".RUT", the other routes' ".ALG" and ".RSN", and the two text reports.
// Companion files are named from the given path's drive, folder and base name.
//
// Writers return -1 when the file was written and 0 when it was not; each names
// the file (and the record and field of a value that does not fit its columns,
// or is no number) in a message. Readers return 0 when they read the file and -1
// when it is missing (silently) or damaged (with a message); a damaged file
// changes nothing.

#include "alignment/RouteText.h"
#include "platform/afx/AfxFile.h"

#include <cstdint>
#include <cstdio>
#include <string>

// ---- Shared by the route, section and mesh files -----------------------------------------

// The whole file as bytes, however long; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::string* out);
// Why a file longer than its reader takes is refused (FILE_BAD_SIZE).
inline constexpr char TOO_LONG_TEXT[] = "ファイルが長すぎます（この種類のファイルとしてありえない長さです）。";

// Who asked for a file a reader refuses. A companion of the open data set is
// also noted as unread (a save then leaves it alone unless the user agrees), and
// its message says it is left as it is.
enum class eFileRole { Chosen, Companion };

enum eTextFileRead : int32_t {
    TEXT_FILE_READ = 0,
    TEXT_FILE_MISSING,       // no such file: nothing said
    TEXT_FILE_REFUSED,       // there but not read: named in a message
};

constexpr int64_t TEXT_MIB = int64_t{1} << 20;
// The longest files of each kind a reader takes; a longer one is refused before
// it is read. Each is many times what the format's tables can hold.
constexpr int64_t ALG_FILE_MAX_BYTES = 16 * TEXT_MIB;    // 500 IPs and 5,002 plus stations: about 125 KB
constexpr int64_t RSN_FILE_MAX_BYTES = 64 * TEXT_MIB;    // about 450,000 stations
constexpr int64_t YSO_FILE_MAX_BYTES = 16 * TEXT_MIB;    // 500 curve blocks: about 400 KB

// The whole text file at path into out. Refused, with a message naming the file
// and why: one that is there but cannot be opened (a folder, a FIFO or device, a
// link loop, no permission), one longer than maxBytes (before any of it is read),
// one holding a NUL byte (its line named; reading stops there, so the hole of a
// sparse file is not read on), and a read error.
eTextFileRead ReadTextFile(const char* path, int64_t maxBytes, eFileRole role, std::string* out);
// The same for the rest of an open stream (path names it in messages); the
// caller closes the stream.
eTextFileRead ReadTextStream(FILE* fp, const char* path, int64_t maxBytes, eFileRole role, std::string* out);
// The message of a text a reader refused (what is wrong, and where, in why).
void ShowTextRefused(const char* path, eFileRole role, const stFileCheck& why);
// Writes the text made (or, when it could not be made, says why): true when the
// file holds it all. A text longer than readLimit, the most the file's reader
// takes, is not written (it could not be opened again): false after a message
// naming the file and both sizes.
bool WriteRouteText(const char* path, const CRouteText& text, int64_t readLimit = INT64_MAX);
// The message of a file not written because it would be longer (bytes) than its
// reader takes (maxBytes).
std::string TooLongToReadText(const char* path, int64_t bytes, int64_t maxBytes);
// While a document save runs, the route files written join its save set: each
// is written to the set's temporary file and put in place with the rest of the
// data set, or not at all. Null: files are written in place.
class CSaveSet;
class CRouteSaveScope {
public:
    explicit CRouteSaveScope(CSaveSet* set);
    ~CRouteSaveScope();
    CRouteSaveScope(const CRouteSaveScope&) = delete;
    CRouteSaveScope& operator=(const CRouteSaveScope&) = delete;

private:
    CSaveSet* m_previous;
};
// Drive, folder and base name of path with ext (".RSN").
std::string RouteCompanion(const char* path, const char* ext);

// ---- Alignment file --------------------------------------------------------------------

// The settings an ".ALG" file keeps, as the globals hold them; and put back
// into the globals (a read refused after it applied a file's).
stAlgSettings AlgSettingsFromGlobals();
void ApplyAlgSettings(const stAlgSettings& s);
// Reads and checks the ".ALG" file at path (messages for a damaged file); false
// when it is missing or damaged.
bool LoadAlgFile(const char* path, stAlgFile* out);
// Puts a checked file into the document's alignment: g_DefaultSaveName, the
// settings, the IPs (their input fields; their curve values cleared), the
// stationing lengths and the plus stations (both cleared when the file has no
// "++++++++" line); the messages of an IP table or plus-station list cut at its
// limit.
void ApplyAlgFile(const char* path, const stAlgFile& file);

// Writes the alignment into the archive's file.
int WriteAlgFile(CArchive& ar);
// Writes the alignment to path's base name with ".ALG".
int SaveAlgFile(const char* path);
// Reads the file at path itself.
int ReadAlgFile(const char* path);
// Appends the IPs of another route (its ".ALG") and a separator to the other
// routes' table; a route that does not fit is cut so that its separator does.
int ReadOtherAlgFile(const char* path);

// ---- Station, curve-element and route files ------------------------------------------------

// With no stations the file holds only its end line, so no stale stations stay
// beside the alignment.
int WriteRsnFile(const char* path);
int ReadRsnFile(const char* path);
// Appends another route's stations and a separator station.
int ReadOtherRsnFile(const char* path);
int WriteYsoFile(const char* path);
int ReadYsoFile(const char* path);
// The sections of the cross-section block (names, chainages, centres, heights).
int WriteRutFile(const char* path);

// ---- Reports ----------------------------------------------------------------------------------

// The curve-element list (one page per IP between BP and EP) to path itself;
// nothing with two IPs or fewer (-1 then as well).
int WriteCurveElementText(const char* path);
// The page of IP i (2 .. g_IpCount - 1) as the curve-element window shows it,
// lines ended by "\n", no form feed; empty for another i or two IPs or fewer.
std::string CurveElementPageText(int32_t i);
// The station coordinate list to path itself; nothing without stations.
int WriteStationText(const char* path);
// A packed d.mmss angle as "45-30-20".
std::string AngleText(double dms);
