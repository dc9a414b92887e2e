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
#include "platform/afx/Afx.h"

#include <cstdio>
#include <string>

// ---- Shared by the route and section files ---------------------------------------------

// The whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::string* out);
// The rest of an open stream as bytes (in the stream's mode); false on a read error.
bool ReadStreamBytes(FILE* fp, std::string* out);
// Writes the text made (or, when it could not be made, says why): true when the
// file holds it all.
bool WriteRouteText(const char* path, const CRouteText& text);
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

stAlgSettings AlgSettingsFromGlobals();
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
