// Zone guess and background-vector writing shared by the map importers.

#include "xml/MapStore.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/Geodesy.h"
#include "app/Report.h"
#include "app/TextHelpers.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfStore.h"
#include "exchange/TextLineSource.h"
#include "platform/fs/FileStream.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {
// Gives the map importers their common steps: choosing a plane zone, reading attributes and whole
// files, reporting faults, and adding records to the global background vector store. A
// CMapVectorSink notes the record count when it is constructed, appends after it, and can fall
// back to it, so a failed file leaves earlier files' records in place. Finish then publishes the
// new count and resets the placement of the drawing. Zone, store handle and counts are globals, so
// these functions affect one another across files.
constexpr UINT IDS_DISCARD_DXF = 5831;    // "現在の背景DXFデータを削除しますか"
constexpr UINT IDS_NO_MEMORY = 5378;      // "メモリーが不足しています。"
constexpr UINT IDS_ROUTE_MEMORY = 5797;   // "路線データ用のメモリが確保できませんでした。"
constexpr int32_t MIN_FREE_RECORDS = 100;
} // namespace

// ---- Zone --------------------------------------------------------------------------------------

void GuessPlaneZone(double latitude, double longitude, int32_t* zone)
{
    int32_t best = 1;
    double bestDistance = INFINITY;
    for (int32_t z = 1; z <= PLANE_ZONE_COUNT; ++z) {
        // Compares plain degree differences, which is enough to rank origins but is no ground
        // distance. The origin tables are read from index 1. On a tie the lower zone stays, and a
        // NaN position fails every comparison and leaves zone 1.
        const double d = std::hypot(longitude - g_ZoneOrigins.longitude[z], latitude - g_ZoneOrigins.latitude[z]);
        if (d < bestDistance) bestDistance = d, best = z;
    }
    *zone = best;
}

int32_t PlaneZoneOrGuess(double latitude, double longitude)
{
    // The guess is stored in the global, so the first point converted fixes the zone for all later
    // ones. Points of one map therefore share an origin even when some lie nearer to another.
    if (g_PlaneZone < 1 || g_PlaneZone > PLANE_ZONE_COUNT) GuessPlaneZone(latitude, longitude, &g_PlaneZone);
    return g_PlaneZone;
}

void MapGeoToPlane(const stEllipsoid& ell, double latitude, double longitude, double* X, double* Y)
{
    const int32_t zone = PlaneZoneOrGuess(latitude, longitude);
    GeoToPlane(ell, X, Y, g_ZoneOrigins.latitude[zone], g_ZoneOrigins.longitude[zone], latitude, longitude);
}

// ---- Attributes and alignment records ----------------------------------------------------------

namespace {

// The first match of attr, or npos.
size_t FindAttr(const std::string& text, const char* attr, AttrAt where)
{
    // Unless any place is allowed, the match must start the text or follow white space. Searching
    // for id= in gid="5" id="7" then skips the one inside gid. The cast is needed because isspace
    // is undefined for negative char values, which Japanese text bytes can be.
    for (size_t at = text.find(attr); at != std::string::npos; at = text.find(attr, at + 1))
        if (where == AttrAt::Anywhere || at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1]))) return at;
    return std::string::npos;
}

} // namespace

std::string MapAttrText(const std::string& text, const char* attr, AttrAt where)
{
    const size_t at = FindAttr(text, attr, where);
    if (at == std::string::npos) return {};
    const size_t q1 = text.find('"', at + std::strlen(attr));
    if (q1 == std::string::npos) return {};
    const size_t q2 = text.find('"', q1 + 1);
    // Without a closing quote the rest of the text is returned.
    return text.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1);
}

eNumberFault MapAttrNumber(const std::string& text, const char* attr, double* value, AttrAt where)
{
    // A missing attribute counts as no fault and leaves *value untouched, so the caller must set
    // its default beforehand.
    if (FindAttr(text, attr, where) == std::string::npos) return NUMBER_OK;
    const std::string v = MapAttrText(text, attr, where);
    return ReadNumberField(v.data(), v.data() + v.size(), value);
}

void SetCutName(char* field, size_t fieldBytes, const std::string& name, int bytes)
{
    // The precision counts bytes and may stop in the middle of a two-byte character, which is why
    // the Shift-JIS cut follows.
    std::snprintf(field, fieldBytes, "%.*s", bytes, name.c_str());
    TruncateSjisString(field, bytes);
}

bool RoomInStationArray(int32_t count, int32_t* capacity, int (*resize)(int32_t), int32_t minFree, int32_t minGrow)
{
    if (*capacity - count >= minFree) return true;
    // Grows by a quarter or by minGrow, whichever is more. With capacity 1000, count 950, minFree
    // 100 and minGrow 200, only 50 are free, so the new capacity is 1250. The free room is not
    // tested again, so minGrow should not be below minFree.
    const int32_t grown = *capacity + std::max(minGrow, *capacity / 4);
    // *capacity changes only after resize reports 0, so on failure it still describes the array as
    // it was.
    if (resize(grown) == 0) {
        *capacity = grown;
        return true;
    }
    ReportMessage(LoadStringOrEmpty(IDS_ROUTE_MEMORY), MB_OK | MB_ICONERROR);
    return false;
}

// ---- Store set-up ------------------------------------------------------------------------------

void SetVectorStoreNamesFrom(const char* path)
{
    char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, name[_MAX_FNAME] = {};
    _splitpath(path, drive, dir, name, nullptr);
    // The extension is replaced, not kept: C:\maps\a.xml gives C:\maps\a.DXF. Only the names are
    // set here; no file is opened.
    std::snprintf(g_DxfFilePath, sizeof g_DxfFilePath, "%s%s%s.DXF", drive, dir, name);
    std::snprintf(g_VectorFileName, sizeof g_VectorFileName, "%s", g_DxfFilePath);
}

bool AskDiscardVectorsForFirstFile(int32_t fileIndex, const char* path, CHeldDrawing* held)
{
    // Asked once per import, at the first file, and only when there are vectors to lose.
    if (fileIndex != 0 || g_DxfVertexCount <= 0) return true;
    // Declining also returns true: the import goes on and adds to the present drawing.
    if (ReportMessage(LoadStringOrEmpty(IDS_DISCARD_DXF), MB_YESNO | MB_ICONQUESTION) != IDYES) return true;
    return held->LetGo(path);
}

void ReportMapFile(const char* path, const char* what, unsigned icon)
{
    const std::string text = std::string(path) + "\n" + what;
    ReportMessage(text.c_str(), MB_OK | icon);
}

void ReportMapNumberFault(const char* path, const stMapNumberFault& f)
{
    stFileCheck why = NumberDamage(f.line, f.fault);
    // Later assignments win: a cut file replaces the number fault's text, and a detail given by
    // the caller replaces both.
    if (f.cut) why.detail = f.line > 0 ? "ファイルがここで途中で終わっています" : "ファイルが空です";
    if (f.detail) why.detail = f.detail;
    ShowFileRefused(path, why);
}

bool MapXmlClosed(const std::string& text)
{
    // The root: the first "<" that opens no declaration, comment or instruction.
    size_t at = 0;
    for (;;) {
        at = text.find('<', at);
        if (at == std::string::npos) return false;
        // Comments are tested before other declarations because they may contain ">" and end only
        // at "-->". In <!-- a > b --> a search for ">" alone would stop too early.
        if (text.compare(at, 4, "<!--") == 0) {
            const size_t end = text.find("-->", at);
            if (end == std::string::npos) return false;
            at = end + 3;
        } else if (at + 1 < text.size() && (text[at + 1] == '?' || text[at + 1] == '!')) {
            at = text.find('>', at);
            if (at == std::string::npos) return false;
        } else {
            break;
        }
    }
    // The name ends at a blank, "/" or ">", so <map a="1"> gives map and the closing tag searched
    // for begins with </map.
    size_t nameEnd = at + 1;
    while (nameEnd < text.size() && !std::strchr(" \t\r\n/>", text[nameEnd])) ++nameEnd;
    const std::string name = text.substr(at + 1, nameEnd - at - 1);
    const size_t close = text.find('>', at);
    if (close == std::string::npos) return false;
    if (text[close - 1] == '/') return true;   // an empty root
    return text.find("</" + name, close) != std::string::npos;
}

void ReportVectorStoreFull(const char* path)
{
    const std::string what = std::string(LoadStringOrEmpty(IDS_NO_MEMORY)) + "\nこのファイルの背景データは読み込みませんでした。";
    ReportMapFile(path, what.c_str(), MB_ICONERROR);
}

bool ReadMapFileText(const char* path, std::string* text)
{
    FILE* fp = kfopen(path, "rb");
    if (!fp) return false;
    // Lines of any length: map files are often written as one line.
    std::string bytes;
    char block[1 << 16];
    for (size_t got; (got = std::fread(block, 1, sizeof block, fp)) > 0;) bytes.append(block, got);
    // Asked before fclose, while the stream still exists. A short read looks the same for end of
    // file and for an error, and *text is replaced only after success.
    const bool failed = std::ferror(fp) != 0;
    std::fclose(fp);
    if (failed) return false;
    text->clear();
    text->reserve(bytes.size() + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // CR LF and a lone CR both become one LF: "a\r\nb\rc" ends as "a\nb\nc\n". An empty file
        // stays empty and still returns true.
        if (bytes[i] != '\r') text->push_back(bytes[i]);
        else if (i + 1 == bytes.size() || bytes[i + 1] != '\n') text->push_back('\n');
    }
    if (!text->empty() && text->back() != '\n') text->push_back('\n');
    return true;
}

bool XmlDeclaresUtf8(std::string_view line)
{
    const size_t enc = line.find("encoding");
    if (enc == std::string_view::npos) return false;
    const size_t q = line.find_first_of("\"'", enc);
    if (q == std::string_view::npos) return false;
    // Six characters hold utf-8 and its closing quote. Comparing the quote too keeps a longer name
    // that merely begins with utf-8 from matching.
    std::string v(line.substr(q + 1, 6));
    for (char& c : v) c = char(std::tolower(static_cast<unsigned char>(c)));
    return v.compare(0, 6, "utf-8\"") == 0 || v.compare(0, 6, "utf-8'") == 0 || v.compare(0, 5, "utf8\"") == 0 ||
           v.compare(0, 5, "utf8'") == 0;
}

void TakeLineAsXmlSays(CTextLineSource& src, bool declares, char** text, size_t* length)
{
    // A byte order mark counts only on the first line and outweighs the encoding the declaration
    // names. With neither mark nor declaration the line is left as it is.
    const bool marked = src.LineNumber() == 1 && src.Utf8Marked();
    if (declares || marked)
        src.TakeLineAs(marked || XmlDeclaresUtf8(std::string_view(*text, *length)), text, length);
}

void SetVectorText(stDxfVertex& r, const char* text, size_t length)
{
    // One byte is kept for the terminator, and text itself need not be terminated. The Shift-JIS
    // cut is needed only when bytes were dropped.
    const size_t n = std::min(length, size_t(DXF_TEXT_BYTES - 1));
    std::memcpy(r.text, text, n);
    r.text[n] = '\0';
    if (length > n) TruncateSjisString(r.text, DXF_TEXT_BYTES - 1);
}

// ---- Appending ---------------------------------------------------------------------------------

CMapVectorSink::CMapVectorSink() : m_countBefore(g_DxfVertexCount)
{
    // Records count from 1: with 120 present, this file's first record is 121.
    g_DxfFirstOfFile = g_DxfVertexCount + 1;
}

bool CMapVectorSink::Append(const stDxfVertex& r)
{
    if (m_failed) return false;
    int32_t section = DXF_SECTION_ENTITIES;
    // Room is made before the lock is taken, since growing the block may move it. No pointer is
    // kept between calls for the same reason.
    if (EnsureDxfCapacity(section, MIN_FREE_RECORDS) != 1) {
        // Nothing of this file stays; earlier files do.
        m_failed = true;
        Abandon();
        return false;
    }
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return false;
    v[++g_DxfVertexCount] = r;
    GlobalUnlock(g_DxfVertices);
    return true;
}

void CMapVectorSink::Abandon()
{
    // The smaller value is taken so that a count already reduced elsewhere is never raised again.
    g_DxfVertexCount = std::min(g_DxfVertexCount, m_countBefore);
    g_DxfElementCount = g_DxfVertexCount;
}

void CMapVectorSink::DropFrom(int32_t first)
{
    // Removes record first and all after it, but never those of earlier files. With 120 before and
    // 130 now, DropFrom(125) leaves 124 and DropFrom(50) leaves 120.
    g_DxfVertexCount = std::min(g_DxfVertexCount, std::max(first - 1, m_countBefore));
}

stDxfVertex* CMapVectorSink::Lock()
{
    // Null when there is no store or the lock fails; each successful call needs its Unlock.
    // Records start at index 1 of the block.
    return g_DxfVertices ? static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices)) : nullptr;
}

void CMapVectorSink::Unlock() { GlobalUnlock(g_DxfVertices); }

void CMapVectorSink::Finish()
{
    // Append and DropFrom change only the vertex count, so the element count is brought level
    // here.
    g_DxfElementCount = g_DxfVertexCount;
    if (g_DxfVertexCount <= 0) return;
    stDxfGeoref& g = g_DxfGeoref;
    // Sets a placement that changes nothing: no shift, no rotation, scale 1. An empty store
    // returns above and keeps its former placement.
    g.a = 1, g.b = 0, g.tx = g.ty = 0, g.rotationDeg = 0, g.scale = 1;
    for (int32_t& flag : g.pointFlag) flag = 0;
    g.inForce = 0;
    // Positions are final: no corner form may map them again.
    g.projective = 0;
    g.dxfLoaded = 1;
    g_ShowBackDxf = 1;
}
