#pragma once
// What the map importers share: the plane zone nearest to a latitude and
// longitude and the projection into it; the attributes, names and station-array
// growth of the road readers; and the writing of background vectors (lines,
// areas and labelled points read from map files) into the background-DXF store,
// with its growth, the question before the first file replaces a drawing, and
// the end of a file.

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfStore.h"

#include <cstdint>
#include <string>
#include <string_view>

class CTextLineSource;

// The zone (1..19) whose origin lies nearest to the position, measured in plain
// degrees as sqrt(dLat² + dLon²); a tie keeps the lower zone number.
void GuessPlaneZone(double latitude, double longitude, int32_t* zone);

struct stEllipsoid;
// g_PlaneZone, first guessed from the position when it is not set yet (outside 1..19).
int32_t PlaneZoneOrGuess(double latitude, double longitude);
// The position in g_PlaneZone on ell (the zone guessed from it when not set yet).
void MapGeoToPlane(const stEllipsoid& ell, double latitude, double longitude, double* X, double* Y);

// ---- Attributes and alignment records of the road readers

// Where attr is matched: anywhere, or only at a word start (a blank or the text's
// start before it, so that "x=" is not found inside "Index=").
enum class AttrAt { Anywhere, WordStart };
// The text between the double quotes after attr (its first match); empty without it.
std::string MapAttrText(const std::string& text, const char* attr, AttrAt at = AttrAt::Anywhere);
// attr's number read whole into *value (untouched without attr: NUMBER_OK);
// the fault of a value that is no number ("", "12abc", "1e999").
eNumberFault MapAttrNumber(const std::string& text, const char* attr, double* value, AttrAt at = AttrAt::Anywhere);

// Bytes of a PI's name the IP table keeps.
constexpr int IP_NAME_KEPT = 6;

// name cut to bytes on a character boundary into a field of fieldBytes.
void SetCutName(char* field, size_t fieldBytes, const std::string& name, int bytes);

// Room for one more record in a station array of count records with *capacity:
// when fewer than minFree are free it grows (resize: 0 on success) by a quarter
// of its size and at least minGrow. When it cannot grow the user is told (5797),
// the array is as it was, and the result is false.
bool RoomInStationArray(int32_t count, int32_t* capacity, int (*resize)(int32_t), int32_t minFree, int32_t minGrow);

// Layer and colour numbers of the ten feature classes of a map import, and the
// text height of its labelled points.
constexpr int MAP_CLASS_COUNT = 10;
struct stMapClassStyle {
    int32_t layer[MAP_CLASS_COUNT] = {};
    int32_t colour[MAP_CLASS_COUNT] = {};
    double textHeight = 10.0;
};

// g_DxfFilePath and g_VectorFileName become drive, folder and name of path with
// ".DXF" (the name a later georeference file of the store takes).
void SetVectorStoreNamesFrom(const char* path);

// Before the first file of a batch (fileIndex 0) when the store holds records:
// asks "現在の背景DXFデータを削除しますか"; Yes lets the drawing go into *held
// (the store and its layers emptied), to be put back when the file at path is
// refused (a refused first file ends the batch). False when it could not be
// kept aside (said): the file is not to be read.
bool AskDiscardVectorsForFirstFile(int32_t fileIndex, const char* path, CHeldDrawing* held);

// Appends the records of one file to the background store. Records are 1-based
// (index 0 unused). When the store cannot grow, every record of this file is
// taken away again, the records of earlier files stay, and Failed() is set; the
// caller reports it (ReportVectorStoreFull).
class CMapVectorSink {
public:
    CMapVectorSink();
    // Appends r; false (and nothing appended) once the store could not grow.
    bool Append(const stDxfVertex& r);
    bool Failed() const { return m_failed; }
    // Takes every record of this file away again (a file that could not be read whole).
    void Abandon();
    // Takes the records from index first on away again (a feature left out).
    void DropFrom(int32_t first);
    // Records of this file so far.
    int32_t Added() const { return m_failed ? 0 : g_DxfVertexCount - m_countBefore; }
    // Index of the first record of this file.
    int32_t FirstRecord() const { return m_countBefore + 1; }
    // The records from index first to the last, for the readers that finish a
    // feature after its vertices (null when the store cannot be locked).
    stDxfVertex* Lock();
    void Unlock();
    // The end of a file read whole: with records in the store, the georeference
    // becomes the identity (its control points stay), the drawing is marked as
    // loaded and shown.
    void Finish();

private:
    int32_t m_countBefore;
    bool m_failed = false;
};

// A message naming the file first (MB_OK with icon).
void ReportMapFile(const char* path, const char* what, unsigned icon);
// The first number of a map file that is no number of its kind, or the line
// after which a file ends before its end: its line and why.
struct stMapNumberFault {
    int64_t line = 0;
    eNumberFault fault = NUMBER_OK;
    bool cut = false;   // the file ends early (after line)
    const char* detail = nullptr;   // what else is wrong at line (a static text)
    bool Any() const { return fault != NUMBER_OK || cut || detail; }
    // Keeps f at line unless a fault is kept already; true when f is one.
    bool Note(int64_t at, eNumberFault f)
    {
        if (f != NUMBER_OK && !Any()) line = at, fault = f;
        return f != NUMBER_OK;
    }
    void Cut(int64_t after)
    {
        if (!Any()) line = after, cut = true;
    }
    void Refuse(int64_t at, const char* what)
    {
        if (!Any()) line = at, detail = what;
    }
};
// Whether an XML text reaches the end of its root element (the first element
// after the declaration and comments): a text cut short does not.
bool MapXmlClosed(const std::string& text);
// "<path>\nは壊れているため読み込みませんでした。\nN 行目: <reason>": the file's data were not kept.
void ReportMapNumberFault(const char* path, const stMapNumberFault& f);
// "メモリーが不足しています。" with the file: its records were not kept.
void ReportVectorStoreFull(const char* path);

// A label cut to the text field of a record (35 bytes and the terminator) on a
// character boundary.
void SetVectorText(stDxfVertex& r, const char* text, size_t length);

// An XML declaration in line naming "utf-8" or "utf8" (any case) as its encoding.
bool XmlDeclaresUtf8(std::string_view line);
// The line src gave last (text, length) taken as the file says: as UTF-8 when
// the UTF-8 mark stands before the first line, else, when declares (the
// reader's own test of the line for a declaration of its encoding), as UTF-8
// or as its bytes by that declaration (XmlDeclaresUtf8); otherwise left as it is.
void TakeLineAsXmlSays(CTextLineSource& src, bool declares, char** text, size_t* length);

// The whole file as text, every line (of any length) ended by one "\n" (CR LF
// and a lone CR become "\n"). False when it cannot be opened or read.
bool ReadMapFileText(const char* path, std::string* text);
