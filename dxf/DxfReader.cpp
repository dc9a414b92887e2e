// Reading an ASCII DXF drawing into the background store.
//
// The file is a sequence of group-code / value pairs. Names count only where
// they are values of code 0 (entity types, SECTION, EOF), 2 (section names) or
// 9 (header variables), so a layer or text named like a keyword stays data.

#include "dxf/DxfReader.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "dxf/DxfBlocks.h"
#include "dxf/DxfGeometry.h"
#include "dxf/DxfGeoref.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfSpline.h"
#include "dxf/DxfStore.h"
#include "exchange/TextLineSource.h"
#include "platform/base/CString.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <iconv.h>

stDxfReadOptions DefaultDxfReadOptions()
{
    stDxfReadOptions o;
    o.splineDensity = g_DxfSplineDensity;
    return o;
}

namespace {

constexpr int TEXT_BYTES_KEPT = 29;
constexpr int64_t VERTEX_SPLINE_FRAME = 16;   // VERTEX flag (70): a control point of a spline fit

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A whole decimal integer of [text, end) (blanks around it), 0 when there is
// none: the number inside a version or code-page name.
int64_t WholeInteger(std::string_view s)
{
    int64_t v = 0;
    return ReadIntegerField(s.data(), s.data() + s.size(), INT64_MIN, INT64_MAX, &v) == NUMBER_OK ? v : 0;
}

// A handle (code 5): hexadecimal text, which the layer numbering takes as a
// proposal; 0 when it is no such text.
int64_t HandleNumber(std::string_view s)
{
    s = Trim(s);
    uint64_t v = 0;
    if (ReadHexField(s.data(), s.data() + s.size(), 16, &v) != NUMBER_OK || v > INT64_MAX) return 0;
    return static_cast<int64_t>(v);
}

bool InCodes(int32_t code, int32_t first, int32_t last) { return code >= first && code <= last; }

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The name of an inch-based $INSUNITS code (stDxfReadReport::headerUnit);
// nullptr for any other code.
const char* DxfInchUnitName(int64_t insUnits)
{
    switch (insUnits) {
    case 1: return "インチ";
    case 2: return "フィート";
    case 3: return "マイル";
    case 8: return "マイクロインチ";
    case 9: return "ミル";
    case 10: return "ヤード";
    case 21: return "米国測量フィート";
    case 22: return "米国測量インチ";
    case 23: return "米国測量ヤード";
    case 24: return "米国測量マイル";
    default: return nullptr;
    }
}

}  // namespace

std::string DecodeDxfUnicodeEscapes(const std::string& s);

namespace {

// Text bytes of the file as CP932.
class CTextDecoder {
public:
    ~CTextDecoder()
    {
        if (m_cd != (iconv_t)-1) iconv_close(m_cd);
    }
    void SetUtf8(bool on) { m_utf8 = on; }
    // A $DWGCODEPAGE value such as "ANSI_1252"; 932 and unknown pages keep the bytes.
    void SetCodePage(std::string_view page)
    {
        const std::string_view digits = page.substr(std::min(page.find_first_of("0123456789"), page.size()));
        const int64_t number = WholeInteger(digits);
        // A later $DWGCODEPAGE replaces an earlier one.
        if (m_cd != (iconv_t)-1) iconv_close(m_cd);
        m_cd = (iconv_t)-1;
        if (number == 0 || number == 932) return;
        const std::string name = "CP" + std::to_string(number);
        m_cd = iconv_open("UTF-8", name.c_str());
    }
    // The line of the entity whose texts are decoded next, for the texts told.
    void At(int64_t line) const { m_at = line; }
    // Texts read as UTF-8 that held characters CP932 lacks, and the line of the first.
    int64_t UnheldTexts() const { return m_unheld; }
    int64_t FirstUnheldLine() const { return m_firstUnheld; }
    std::string operator()(std::string_view raw) const
    {
        if (m_utf8) {
            bool held = true;
            std::string text = Utf8ToCp932(raw, &held);
            if (!held && m_unheld++ == 0) m_firstUnheld = m_at;
            return DecodeDxfUnicodeEscapes(text);
        }
        if (m_cd == (iconv_t)-1) return DecodeDxfUnicodeEscapes(std::string(raw));
        std::string utf8(raw.size() * 4 + 4, '\0');
        char* in = const_cast<char*>(raw.data());
        size_t inLeft = raw.size();
        char* out = utf8.data();
        size_t outLeft = utf8.size();
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0 && iconv(m_cd, &in, &inLeft, &out, &outLeft) == (size_t)-1) {
            if (outLeft == 0) break;
            ++in, --inLeft;   // an unmapped byte is dropped
        }
        utf8.resize(utf8.size() - outLeft);
        return DecodeDxfUnicodeEscapes(Utf8ToCp932(utf8));
    }

private:
    bool m_utf8 = false;
    iconv_t m_cd = (iconv_t)-1;
    mutable int64_t m_at = 0, m_unheld = 0, m_firstUnheld = 0;
};

struct stPair {
    int code;
    std::string value;
    int64_t line;   // of the value
};

// One entity (or header variable, or table entry): its name and its pairs.
// Its numbers are read as they are asked for; the first value that is no
// number of its kind is kept (badLine) and the read refuses the file.
struct stEntity {
    std::string type;
    std::vector<stPair> pairs;
    size_t count = 0;
    int64_t line = 0;        // line of its name
    bool complete = false;   // the code 0 of the next entity followed its pairs
    mutable int64_t badLine = 0;
    mutable eNumberFault badFault = NUMBER_OK;

    void Clear()
    {
        count = 0;
        complete = false;
        badLine = 0;
        badFault = NUMBER_OK;
    }
    void Add(int code, std::string_view value, int64_t at)
    {
        if (count == pairs.size()) pairs.push_back({});
        pairs[count].code = code;
        pairs[count].value.assign(value.data(), value.size());
        pairs[count].line = at;
        ++count;
    }
    const stPair* begin() const { return pairs.data(); }
    const stPair* end() const { return pairs.data() + count; }
    double Real(const stPair& p) const
    {
        double v = 0;
        Check(p, ReadDxfReal(p.value.data(), p.value.data() + p.value.size(), &v));
        return v;
    }
    int64_t Int(const stPair& p) const
    {
        int64_t v = 0;
        Check(p, ReadDxfInteger(p.code, p.value.data(), p.value.data() + p.value.size(), &v));
        return v;
    }
    double Real(int code, double fallback = 0) const
    {
        for (const stPair& p : *this)
            if (p.code == code) return Real(p);
        return fallback;
    }
    int64_t Int(int code, int64_t fallback = 0) const
    {
        for (const stPair& p : *this)
            if (p.code == code) return Int(p);
        return fallback;
    }
    const std::string* Text(int code) const
    {
        for (const stPair& p : *this)
            if (p.code == code) return &p.value;
        return nullptr;
    }

private:
    void Check(const stPair& p, eNumberFault f) const
    {
        if (f == NUMBER_OK || badLine) return;
        badLine = p.line;
        badFault = f;
    }
};

struct stHead {
    std::string layer;
    int32_t colour = 256;
    double extrusion[3] = {0, 0, 0};
    int64_t line = 0;   // of the entity's name
};

class CPairSource {
public:
    explicit CPairSource(const char* path) : m_lines(path) {}
    bool Opened() const { return m_lines.Opened(); }
    uint64_t BytesDone() const { return m_lines.BytesDone(); }
    int64_t Line() const { return m_lines.LineNumber(); }
    bool Failed() const { return m_lines.Failed(); }
    // A code line that is no group code, or a line too long to be read whole
    // (its value would read cut short), stopped the pairs: its line and why.
    int64_t BadLine() const { return m_badLine; }
    const char* BadReason() const { return m_badReason ? m_badReason : DxfGroupCodeFaultText(m_badFault); }
    // The next pair; false at the end of the file (blank lines at its end
    // count as its end) or on a code line that is no group code (BadLine).
    bool Next(int& code, std::string_view& value)
    {
        if (m_pending) {
            m_pending = false;
            code = m_code;
            value = m_value;
            return true;
        }
        if (m_badLine) return false;
        char* line;
        size_t length;
        if (!m_lines.Next(&line, &length) || Overlong()) return false;
        int32_t v = 0;
        eNumberFault f = ReadDxfGroupCode(line, line + length, &v);
        if (f == NUMBER_EMPTY) {
            const int64_t blank = m_lines.LineNumber();
            while (m_lines.Next(&line, &length))
                if (!IsBlankLine(line, length)) {
                    m_badLine = blank;
                    m_badFault = f;
                    return false;
                }
            return false;
        }
        if (f != NUMBER_OK) {
            m_badLine = m_lines.LineNumber();
            m_badFault = f;
            return false;
        }
        if (!m_lines.Next(&line, &length) || Overlong()) return false;
        code = int(v);
        m_value.assign(line, length);
        while (!m_value.empty() && m_value.back() == '\r') m_value.pop_back();
        m_code = code;
        m_valueLine = m_lines.LineNumber();
        value = m_value;
        return true;
    }
    // The line of the value Next gave last.
    int64_t ValueLine() const { return m_valueLine; }
    // The pair read last is given again by the next Next.
    void PutBack() { m_pending = true; }

private:
    // The line Next read last is too long to be read whole: the pairs stop there.
    bool Overlong()
    {
        if (!m_lines.Overlong()) return false;
        m_badLine = m_lines.LineNumber();
        m_badReason = LINE_TOO_LONG_TEXT;
        return true;
    }
    CTextLineSource m_lines;
    std::string m_value;
    int m_code = 0;
    int64_t m_valueLine = 0;
    bool m_pending = false;
    int64_t m_badLine = 0;
    eNumberFault m_badFault = NUMBER_OK;
    const char* m_badReason = nullptr;
};

class CDxfReader {
public:
    CDxfReader(const char* path, const stDxfReadOptions& options, const DxfReadProgress& progress,
               int64_t insertBudget)
        : m_src(path), m_progress(progress), m_opt(options), m_bytesUtf8(m_src.Opened() && IsUtf8Text(path)),
          m_expander(options.axisMode, insertBudget)
    {
    }
    // The pairs read (RunPairs), and the texts that held characters CP932 lacks noted in the report.
    DxfReadResult Run()
    {
        const DxfReadResult result = RunPairs();
        report.unheldTexts = m_decode.UnheldTexts();
        report.firstUnheldLine = m_decode.FirstUnheldLine();
        return result;
    }
    stDxfReadReport report;   // what the read left out

private:
    DxfReadResult RunPairs();
    // Gathers the pairs of one entity up to the next code 0 (or code 9 as well
    // for a header variable), which is left for the next read; e.complete
    // tells whether that code came.
    void Gather(stEntity& e, bool stopAtNine);
    // Keeps the first value of e that is no number of its kind; true when e has one.
    bool Refused(const stEntity& e);
    void Header(const stEntity& var);
    void Layer(const stEntity& e);
    void Entity(const stEntity& e);
    void BlockHead(const stEntity& e);
    void BlockEnd();
    void Insert(const stEntity& e);
    // A DIMENSION: the block that draws it, placed as an INSERT.
    void Dimension(const stEntity& e);
    // The records of insert's block where e (an INSERT or a DIMENSION) puts them.
    void Place(const stEntity& e, const stDxfInsert& insert, bool dimension);
    // The INSERT e in survey orientation with its layer and colour; false for an
    // INSERT without a block name or on a hidden layer that is not read.
    bool InsertOf(const stEntity& e, stDxfInsert& insert);
    stHead HeadOf(const stEntity& e, bool ocs) const;
    void StoreElement(const stHead& head, std::vector<stDxfPoint>& pts, int fixedKind);
    // A text record at the file's own point of the text, whatever its alignment.
    void StoreText(const stHead& head, stDxfPoint at, double height, double angle, const std::string& raw, bool mtext);
    // A TEXT or ATTRIB at its first point (10/20/30).
    void TextAtFirstPoint(const stEntity& e);
    // Layer number and record colour of an entity; false when it is not stored.
    bool LayerAndColour(const stHead& head, int32_t& layer, int32_t& colour);
    bool Room(int32_t records);
    stDxfVertex* Store() const;
    int32_t& Count() const { return m_target == DXF_SECTION_BLOCKS ? g_DxfBlockCount : g_DxfVertexCount; }
    void Survey(double x, double y, double& X, double& Y) const
    {
        if (m_opt.axisMode == 0) X = y, Y = x;
        else X = x, Y = y;
    }
    // A coordinate that stays a finite number in the drawing unit chosen.
    bool Finite(double v) const
    {
        return std::isfinite(v * (m_opt.unit == -1 ? 0.001 : m_opt.unit == 1 ? 1000.0 : 1.0));
    }
    bool OutsideExtents(double X, double Y) const
    {
        return m_target == DXF_SECTION_ENTITIES && m_extentsOn &&
               (X < m_min[0] || X > m_max[0] || Y < m_min[1] || Y > m_max[1]);
    }
    void Polyline(const stEntity& e);
    void Spline(const stEntity& e);
    // Notes an entity of a kind the reader does not take (in a block, for
    // the INSERTs that place it).
    void UnreadKind(const stEntity& e);
    void NoteUnreadKind(const std::string& type, int64_t line);
    // Notes the entity at line as one the extents cut, once however many of
    // its elements they cut (a circle read as centre and polygon is one).
    void NoteOutside(int64_t line)
    {
        if (line == m_outsideLine) return;
        m_outsideLine = line;
        report.Note(DXF_LEFT_EXTENTS, line);
    }
    void FinishPolyline();

    CPairSource m_src;
    const DxfReadProgress& m_progress;
    const stDxfReadOptions& m_opt;
    CTextDecoder m_decode;
    const bool m_bytesUtf8;         // the file's bytes are UTF-8 (IsUtf8Text)
    int64_t m_version = 0;          // the number of $ACADVER ("AC1021" gives 1021)
    bool m_codePageNamed = false;   // $DWGCODEPAGE came
    int32_t m_target = 0;      // 0 nothing stored, 1 block store, 2 vertex store
    bool m_failed = false;     // the store could not grow
    bool m_inBlock = false;
    bool m_sawEof = false;
    int64_t m_badLine = 0;          // a value the reader took is no number of its kind
    eNumberFault m_badFault = NUMBER_OK;
    double m_min[3] = {0, 0, 0}, m_max[3] = {0, 0, 0};
    int m_extentsSeen = 0;     // bit 1 $EXTMIN, bit 2 $EXTMAX
    bool m_extentsOn = false;
    // POLYLINE being collected.
    bool m_polyOpen = false;
    stHead m_polyHead;
    int64_t m_polyFlags = 0, m_polyFaceCount = 0;
    double m_polyElevation = 0;   // of a 2D polyline's head (code 30)
    std::vector<stDxfBulgeVertex> m_polyVertices;
    std::vector<stDxfPoint> m_points;
    CDxfBlockExpander m_expander;
    std::vector<std::string> m_unreadKinds;   // named in the report so far
    int64_t m_outsideLine = -1;               // of the entity the extents cut last
};

void CDxfReader::Gather(stEntity& e, bool stopAtNine)
{
    e.Clear();
    int code;
    std::string_view value;
    while (m_src.Next(code, value)) {
        if (code == 0 || (stopAtNine && code == 9)) {
            m_src.PutBack();
            e.complete = true;
            return;
        }
        e.Add(code, value, m_src.ValueLine());
    }
}

bool CDxfReader::Refused(const stEntity& e)
{
    if (!e.badLine) return false;
    m_badLine = e.badLine;
    m_badFault = e.badFault;
    return true;
}

DxfReadResult CDxfReader::RunPairs()
{
    if (!m_src.Opened()) return DxfReadResult::CannotOpen;
    // A drawing that names no encoding (no $ACADVER of AC1021 on, no
    // $DWGCODEPAGE) is taken by its bytes, as the text import takes a text.
    m_decode.SetUtf8(m_opt.utf8 != 0 || DxfTextsAreUtf8(0, false, m_bytesUtf8));
    enum { NONE, HEADER, TABLES, BLOCKS, ENTITIES } section = NONE;
    stEntity e;
    int code;
    std::string_view value;
    while (!m_failed && m_src.Next(code, value)) {
        if (code == 9 && section == HEADER) {
            e.type.assign(Trim(value));
            Gather(e, true);
            if (!e.complete) break;   // a variable the file cuts off is not taken
            Header(e);
            if (Refused(e)) break;
            continue;
        }
        if (code != 0) continue;
        if (m_progress) m_progress(m_src.BytesDone());
        e.type.assign(Trim(value));
        e.line = m_src.Line();
        if (e.type == "EOF") {
            m_sawEof = true;
            break;
        }
        if (e.type == "SECTION") {
            // The section name is the pair right after; the header's variables follow it.
            std::string_view n;
            if (m_src.Next(code, value)) {
                if (code == 2) n = Trim(value);
                else m_src.PutBack();
            }
            section = n == "HEADER" ? HEADER : n == "TABLES" ? TABLES : n == "BLOCKS" ? BLOCKS
                    : n == "ENTITIES" ? ENTITIES : NONE;
            m_target = section == ENTITIES ? DXF_SECTION_ENTITIES : 0;
            continue;
        }
        if (e.type == "ENDSEC") {
            if (m_polyOpen) FinishPolyline();
            section = NONE;
            m_target = 0;
            continue;
        }
        Gather(e, false);
        if (!e.complete) break;   // an entity the file cuts off is not taken
        if (section == TABLES && e.type == "LAYER") {
            Layer(e);
        } else if (section == BLOCKS && e.type == "BLOCK") {
            BlockHead(e);
        } else if (section == BLOCKS && e.type == "ENDBLK") {
            if (m_polyOpen) FinishPolyline();
            BlockEnd();
        } else if ((section == BLOCKS && m_inBlock && m_opt.readBlock) || section == ENTITIES) {
            Entity(e);
        }
        if (Refused(e)) break;
    }
    if (m_src.Failed()) return DxfReadResult::CannotOpen;
    if (m_src.BadLine() || m_badLine) {
        report.badLine = m_src.BadLine() ? m_src.BadLine() : m_badLine;
        report.badReason = m_src.BadLine() ? m_src.BadReason() : NumberFaultText(m_badFault);
        return DxfReadResult::BadValue;
    }
    if (m_failed) return DxfReadResult::TooBig;
    if (!m_sawEof) {
        // Cut off: what was complete stays; a POLYLINE without its SEQEND is not.
        m_polyOpen = false;
        m_polyVertices.clear();
        report.endedEarly = true;
        report.endLine = m_src.Line();
        return DxfReadResult::Ok;
    }
    if (m_polyOpen) FinishPolyline();
    return m_failed ? DxfReadResult::TooBig : DxfReadResult::Ok;
}

void CDxfReader::Header(const stEntity& var)
{
    if (var.type == "$ACADVER") {
        const std::string* v = var.Text(1);
        m_version = v && Trim(*v).substr(0, 2) == "AC" ? WholeInteger(Trim(*v).substr(2)) : 0;
        m_decode.SetUtf8(m_opt.utf8 != 0 || DxfTextsAreUtf8(m_version, m_codePageNamed, m_bytesUtf8));
    } else if (var.type == "$DWGCODEPAGE") {
        const std::string* v = var.Text(3);
        if (v && !m_opt.utf8) {
            // An older drawing's texts are in the code page it names, whatever its bytes look like.
            m_decode.SetCodePage(Trim(*v));
            m_codePageNamed = true;
            m_decode.SetUtf8(DxfTextsAreUtf8(m_version, true, m_bytesUtf8));
        }
    } else if (var.type == "$INSUNITS") {
        // Read here only to tell the user: a value that is no number says nothing.
        for (const stPair& p : var) {
            int64_t v = 0;
            if (p.code == 70 &&
                ReadDxfInteger(p.code, p.value.data(), p.value.data() + p.value.size(), &v) == NUMBER_OK)
                report.headerUnit = DxfInchUnitName(v) ? int32_t(v) : 0;
        }
    } else if (var.type == "$EXTMIN" || var.type == "$EXTMAX") {
        const bool isMin = var.type == "$EXTMIN";
        double* to = isMin ? m_min : m_max;
        Survey(var.Real(10), var.Real(20), to[0], to[1]);
        to[2] = var.Real(30);
        m_extentsSeen |= isMin ? 1 : 2;
        if (m_extentsSeen == 3 && m_opt.useExtents) {
            // Empty extents (minimum above maximum) set no filter.
            m_extentsOn = m_min[0] <= m_max[0] && m_min[1] <= m_max[1];
            for (int i = 0; i < 3; ++i) m_min[i] -= 0.0001, m_max[i] += 0.0001;
        }
    }
}

void CDxfReader::Layer(const stEntity& e)
{
    const std::string* name = e.Text(2);
    if (!name) return;
    int32_t number = 0;
    for (const stPair& p : e)
        if (p.code == 5) number = int32_t(HandleNumber(p.value));
    int32_t colour = int32_t(e.Int(62, 256));
    if (e.badLine) return;
    m_decode.At(e.line);
    FindOrAddDxfLayer(m_decode(*name), number, colour);
}

stHead CDxfReader::HeadOf(const stEntity& e, bool ocs) const
{
    stHead h;
    h.line = e.line;
    m_decode.At(e.line);
    if (const std::string* layer = e.Text(8)) h.layer = m_decode(*layer);
    h.colour = int32_t(e.Int(62, 256));
    if (ocs) {
        h.extrusion[0] = e.Real(210);
        h.extrusion[1] = e.Real(220);
        h.extrusion[2] = e.Real(230, 1);
    }
    return h;
}

bool CDxfReader::LayerAndColour(const stHead& head, int32_t& layer, int32_t& colour)
{
    int32_t layerColour = head.colour;
    layer = 0;
    FindOrAddDxfLayer(head.layer, layer, layerColour);
    int32_t entityColour = head.colour;
    if (layerColour < 0 || entityColour < 0) {
        if (m_opt.ignoreHiddenLayers) return false;
        layerColour = -std::abs(layerColour);
        entityColour = -std::abs(entityColour);
    }
    colour = std::abs(entityColour) == 256 ? layerColour : entityColour;
    return true;
}

bool CDxfReader::Room(int32_t records)
{
    int32_t section = m_target;
    if (EnsureDxfCapacity(section, records) == 1) return true;
    m_failed = true;
    return false;
}

stDxfVertex* CDxfReader::Store() const
{
    return static_cast<stDxfVertex*>(GlobalLock(m_target == DXF_SECTION_BLOCKS ? g_DxfBlockMem : g_DxfVertices));
}

void CDxfReader::StoreElement(const stHead& head, std::vector<stDxfPoint>& pts, int fixedKind)
{
    if (m_target == 0 || pts.empty() || (pts.size() == 1 && fixedKind < 0)) return;
    int32_t layer, colour;
    if (!LayerAndColour(head, layer, colour)) return;
    if (pts.size() > size_t(INT32_MAX - 200) || !Room(int32_t(pts.size()) + 100)) return;
    DxfObjectToWorld(head.extrusion, pts);
    // Numbers beyond a double (a huge radius or scale) are no position: the element is told, not stored.
    for (const stDxfPoint& p : pts)
        if (!Finite(p.x) || !Finite(p.y) || !Finite(p.z)) {
            report.Note(DXF_LEFT_RANGE, head.line);
            return;
        }
    HGLOBAL mem = m_target == DXF_SECTION_BLOCKS ? g_DxfBlockMem : g_DxfVertices;
    stDxfVertex* v = Store();
    if (!v) return;
    int32_t& count = Count();
    bool first = true, outside = false;
    // A line record of this element that the extents leave without a neighbour draws nothing.
    const auto dropLone = [&] {
        if (fixedKind < 0 && !first && v[count].kind == DXF_KIND_FIRST) --count;
    };
    for (const stDxfPoint& p : pts) {
        double X, Y;
        Survey(p.x, p.y, X, Y);
        if (OutsideExtents(X, Y)) {
            dropLone();
            first = outside = true;
            continue;
        }
        stDxfVertex& r = v[++count];
        r = stDxfVertex{};
        r.kind = fixedKind >= 0 ? uint8_t(fixedKind) : first ? DXF_KIND_FIRST : DXF_KIND_CONTINUE;
        r.X = r.origX = X;
        r.Y = r.origY = Y;
        r.Z = p.z;
        r.colour = colour;
        r.layer = layer;
        first = false;
    }
    dropLone();
    GlobalUnlock(mem);
    if (outside) NoteOutside(head.line);
}

void CDxfReader::StoreText(const stHead& head, stDxfPoint at, double height, double angle, const std::string& raw,
                           bool mtext)
{
    if (m_target == 0) return;
    m_decode.At(head.line);
    const std::string text = CleanDxfText(m_decode(raw), mtext);
    if (text.empty()) return;
    int32_t layer, colour;
    if (!LayerAndColour(head, layer, colour)) return;
    std::vector<stDxfPoint> one{at};
    DxfObjectToWorld(head.extrusion, one);
    double X, Y;
    Survey(one[0].x, one[0].y, X, Y);
    if (!Finite(X) || !Finite(Y) || !Finite(one[0].z) || !Finite(height)) {
        report.Note(DXF_LEFT_RANGE, head.line);
        return;
    }
    if (OutsideExtents(X, Y)) {
        NoteOutside(head.line);
        return;
    }
    if (!Room(100)) return;
    HGLOBAL mem = m_target == DXF_SECTION_BLOCKS ? g_DxfBlockMem : g_DxfVertices;
    stDxfVertex* v = Store();
    if (!v) return;
    stDxfVertex& r = v[++Count()];
    r = stDxfVertex{};
    r.kind = DXF_KIND_TEXT;
    r.X = r.origX = X;
    r.Y = r.origY = Y;
    r.Z = one[0].z;
    r.textHeight = height;
    r.textAngle = DxfObjectAngleToWorld(head.extrusion, angle);
    r.colour = colour;
    r.layer = layer;
    std::memcpy(r.text, text.data(), std::min<size_t>(text.size(), DXF_TEXT_BYTES - 1));
    GlobalUnlock(mem);
}

void CDxfReader::BlockHead(const stEntity& e)
{
    m_inBlock = true;
    if (!m_opt.readBlock) return;
    m_target = DXF_SECTION_BLOCKS;
    if (!Room(100)) return;
    stDxfVertex* v = Store();
    if (!v) return;
    stDxfVertex& r = v[++g_DxfBlockCount];
    r = stDxfVertex{};
    r.kind = DXF_KIND_BLOCK_HEAD;
    Survey(e.Real(10), e.Real(20), r.X, r.Y);
    r.origX = r.X;
    r.origY = r.Y;
    r.Z = e.Real(30);
    if (const std::string* name = e.Text(2)) {
        const std::string stored = m_expander.StoredName(*name);
        std::memcpy(r.text, stored.data(), std::min<size_t>(stored.size(), DXF_TEXT_BYTES - 1));
    }
    GlobalUnlock(g_DxfBlockMem);
}

void CDxfReader::BlockEnd()
{
    m_inBlock = false;
    if (!m_opt.readBlock || m_target != DXF_SECTION_BLOCKS) return;
    if (Room(100)) {
        stDxfVertex* v = Store();
        if (v) {
            v[++g_DxfBlockCount] = stDxfVertex{};
            v[g_DxfBlockCount].kind = DXF_KIND_BLOCK_END;
            GlobalUnlock(g_DxfBlockMem);
        }
    }
    m_target = 0;
}

bool CDxfReader::InsertOf(const stEntity& e, stDxfInsert& insert)
{
    const std::string* nameValue = e.Text(2);
    if (!nameValue) return false;
    insert.name = m_expander.StoredName(std::string(Trim(*nameValue)));
    const stHead head = HeadOf(e, true);
    if (!LayerAndColour(head, insert.layer, insert.colour)) return false;
    std::copy(head.extrusion, head.extrusion + 3, insert.extrusion);
    Survey(e.Real(10), e.Real(20), insert.x, insert.y);
    Survey(e.Real(41, 1), e.Real(42, 1), insert.scaleX, insert.scaleY);
    insert.z = e.Real(30);
    insert.scaleZ = e.Real(43, 1);
    insert.rotation = e.Real(50);
    // An array of copies (70 columns, 71 rows); a count below 1 places one.
    insert.columns = int32_t(std::max<int64_t>(1, e.Int(70, 1)));
    insert.rows = int32_t(std::max<int64_t>(1, e.Int(71, 1)));
    insert.columnSpacing = e.Real(44);
    insert.rowSpacing = e.Real(45);
    return true;
}

void CDxfReader::Insert(const stEntity& e)
{
    stDxfInsert insert;
    if (m_opt.readBlock && InsertOf(e, insert)) Place(e, insert, false);
}

void CDxfReader::Dimension(const stEntity& e)
{
    const std::string* name = e.Text(2);
    if (!m_opt.readBlock || !name || Trim(*name).empty()) {
        UnreadKind(e);
        return;
    }
    // Its drawing is the block it names, in world coordinates, moved by its
    // insertion point (12/22/32, of its own plane) where the file gives one.
    stDxfInsert insert;
    insert.name = m_expander.StoredName(std::string(Trim(*name)));
    const stHead head = HeadOf(e, true);
    if (!LayerAndColour(head, insert.layer, insert.colour)) return;
    std::vector<stDxfPoint> at{{e.Real(12), e.Real(22), e.Real(32)}};
    DxfObjectToWorld(head.extrusion, at);
    Survey(at[0].x, at[0].y, insert.x, insert.y);
    insert.z = at[0].z;
    Place(e, insert, true);
}

void CDxfReader::Place(const stEntity& e, const stDxfInsert& insert, bool dimension)
{
    if (m_target == DXF_SECTION_BLOCKS) {
        // Kept in the block until an INSERT of that block places it.
        if (!Room(100)) return;
        stDxfVertex* v = Store();
        if (!v) return;
        v[++g_DxfBlockCount] = DxfInsertRecord(insert);
        m_expander.NoteInsert(g_DxfBlockCount, insert);
        GlobalUnlock(g_DxfBlockMem);
        return;
    }
    if (m_target != DXF_SECTION_ENTITIES) return;

    // What a block draws on layer "0" belongs to the layer it is inserted on.
    int32_t layerZero = -1;
    for (const stDxfLayer& l : g_DxfLayers)
        if (Trim(l.name) == "0") layerZero = l.number;

    const stDxfVertex* blocks = static_cast<const stDxfVertex*>(GlobalLock(g_DxfBlockMem));
    if (!blocks) return;
    bool restart = false, beyond = false, outside = false;
    bool lastFirst = false;   // the record stored last is a line's first
    int64_t faults[DXF_INSERT_FAULTS] = {};
    m_expander.Expand(blocks, g_DxfBlockCount, insert, layerZero, [&](stDxfVertex& r) {
        if (r.kind == DXF_KIND_BLOCK_UNREAD) {
            NoteUnreadKind(std::string(r.text, strnlen(r.text, DXF_TEXT_BYTES)), e.line);
            return true;
        }
        if (!Room(100)) return false;
        const bool finite = Finite(r.X) && Finite(r.Y) && Finite(r.Z) && Finite(r.textHeight);
        beyond = beyond || !finite;
        outside = outside || (finite && OutsideExtents(r.X, r.Y));
        if (!finite || OutsideExtents(r.X, r.Y)) {
            // A line's first record whose next one is left out draws nothing.
            if (lastFirst) --g_DxfVertexCount;
            lastFirst = false;
            restart = true;
            return true;
        }
        stDxfVertex* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
        if (!v) return false;
        if (restart && r.kind == DXF_KIND_CONTINUE) r.kind = DXF_KIND_FIRST;
        restart = false;
        lastFirst = r.kind == DXF_KIND_FIRST;
        v[++g_DxfVertexCount] = r;
        GlobalUnlock(g_DxfVertices);
        return true;
    }, faults);
    GlobalUnlock(g_DxfBlockMem);
    constexpr eDxfLeftOut told[DXF_INSERT_FAULTS] = {DXF_LEFT_BLOCK_MISSING, DXF_LEFT_BLOCK_CYCLE,
                                                     DXF_LEFT_BLOCK_DEPTH, DXF_LEFT_BLOCK_RECORDS};
    // A dimension whose block the file lacks is a kind of entity not read.
    if (dimension && faults[DXF_INSERT_MISSING]) {
        UnreadKind(e);
        faults[DXF_INSERT_MISSING] = 0;
    }
    for (int k = 0; k < DXF_INSERT_FAULTS; ++k)
        if (faults[k]) report.Note(told[k], e.line, faults[k]);
    if (beyond) report.Note(DXF_LEFT_RANGE, e.line);
    if (outside) NoteOutside(e.line);
}

void CDxfReader::FinishPolyline()
{
    m_polyOpen = false;
    if (m_polyVertices.empty() || !m_opt.readPolyline) {
        m_polyVertices.clear();
        return;
    }
    // A polyface mesh lists its face records after its n vertices.
    if ((m_polyFlags & 64) && m_polyFaceCount > 0 && int64_t(m_polyVertices.size()) > m_polyFaceCount)
        m_polyVertices.resize(size_t(m_polyFaceCount));
    if (m_polyFlags & 1) m_polyVertices.push_back(m_polyVertices.front());
    m_points.clear();
    ExpandDxfBulges(m_polyVertices, m_points);
    StoreElement(m_polyHead, m_points, -1);
    m_polyVertices.clear();
}

void CDxfReader::Polyline(const stEntity& e)
{
    if (m_polyOpen) FinishPolyline();
    m_polyOpen = true;
    m_polyFlags = e.Int(70);
    m_polyFaceCount = e.Int(71);
    // 3D polylines and meshes hold world coordinates; 2D ones their object's.
    const bool flat = (m_polyFlags & (8 | 16 | 64)) == 0;
    m_polyHead = HeadOf(e, flat);
    m_polyElevation = flat ? e.Real(30) : 0;
    m_polyVertices.clear();
}

void CDxfReader::Spline(const stEntity& e)
{
    std::vector<stDxfPoint> control, fit;
    std::vector<double> knots, weights;
    double x = 0, fx = 0;
    stDxfPoint startTangent{}, endTangent{};
    for (const stPair& p : e) {
        switch (p.code) {
        case 12: startTangent.x = e.Real(p); break;
        case 22: startTangent.y = e.Real(p); break;
        case 32: startTangent.z = e.Real(p); break;
        case 13: endTangent.x = e.Real(p); break;
        case 23: endTangent.y = e.Real(p); break;
        case 33: endTangent.z = e.Real(p); break;
        case 10: x = e.Real(p); break;
        case 20: control.push_back({x, e.Real(p), 0}); break;
        case 30: if (!control.empty()) control.back().z = e.Real(p); break;
        case 11: fx = e.Real(p); break;
        case 21: fit.push_back({fx, e.Real(p), 0}); break;
        case 31: if (!fit.empty()) fit.back().z = e.Real(p); break;
        case 40: knots.push_back(e.Real(p)); break;
        case 41: weights.push_back(e.Real(p)); break;
        default: break;
        }
    }
    // A spline that reaches into the extents is kept whole.
    const bool extentsWere = m_extentsOn;
    for (const stDxfPoint& c : control.empty() ? fit : control) {
        double X, Y;
        Survey(c.x, c.y, X, Y);
        if (!OutsideExtents(X, Y)) m_extentsOn = false;
    }
    const stHead head = HeadOf(e, false);
    m_points.clear();
    if (!control.empty() && !knots.empty()) {
        const int made = EvaluateDxfBSpline(control, weights, knots, m_opt.splineDensity, m_points);
        if (made >= 2) StoreElement(head, m_points, -1);
        else if (made >= 0) StoreElement(head, control, -1);
        else report.Note(DXF_LEFT_SPLINE, e.line);   // knots or control points that do not fit
    } else if (control.size() >= 2 || fit.size() >= 2) {
        // Without knots, the curve through the points (the fit points when there are no others).
        std::vector<stDxfPoint>& through = control.size() >= 2 ? control : fit;
        if (EvaluateDxfFitSpline(through, startTangent, endTangent, m_opt.splineDensity, m_points) >= 2)
            StoreElement(head, m_points, -1);
        else StoreElement(head, through, -1);
    } else {
        report.Note(DXF_LEFT_SPLINE, e.line);   // fewer than two points to draw through
    }
    m_extentsOn = extentsWere;
}

void CDxfReader::Entity(const stEntity& e)
{
    const std::string& t = e.type;
    m_points.clear();
    if (t == "SEQEND") {
        if (m_polyOpen) FinishPolyline();
    } else if (t == "VERTEX") {
        // The frame of a spline-fit polyline is no part of its line; a 2D
        // polyline lies at the elevation of its head when that gives one.
        if (m_polyOpen && !(e.Int(70) & VERTEX_SPLINE_FRAME)) {
            const double z = e.Real(30);
            m_polyVertices.push_back({e.Real(10), e.Real(20), m_polyElevation != 0 ? m_polyElevation : z, e.Real(42)});
        }
    } else if (t == "POLYLINE") {
        Polyline(e);
    } else if (t == "LINE") {
        if (!m_opt.readLine) return;
        m_points = {{e.Real(10), e.Real(20), e.Real(30)}, {e.Real(11), e.Real(21), e.Real(31)}};
        StoreElement(HeadOf(e, false), m_points, -1);
    } else if (t == "POINT") {
        if (!m_opt.readPoint) return;
        m_points = {{e.Real(10), e.Real(20), e.Real(30)}};
        StoreElement(HeadOf(e, false), m_points, DXF_KIND_POINT);
    } else if (t == "3DFACE" || t == "SOLID") {
        const bool solid = t == "SOLID";
        if (!(solid ? m_opt.readSolid : m_opt.read3DFace)) return;
        for (int k = 0; k < 4; ++k) {
            // A face of three corners may leave the fourth out: it is then the third.
            if (k == 3 && !e.Text(13) && !e.Text(23) && !e.Text(33)) {
                m_points.push_back(m_points.back());
                break;
            }
            const double none = std::numeric_limits<double>::max();
            const double x = e.Real(10 + k, solid ? none : 0), y = e.Real(20 + k, solid ? none : 0);
            if (x == none || y == none) return;
            m_points.push_back({x, y, e.Real(30 + k)});
        }
        StoreElement(HeadOf(e, solid), m_points, -1);
    } else if (t == "ARC") {
        if (!m_opt.readArc) return;
        DxfArcPoints(e.Real(10), e.Real(20), e.Real(30), e.Real(40), e.Real(50), e.Real(51),
                     {m_opt.arcDivision, m_opt.arcLength}, m_points);
        StoreElement(HeadOf(e, true), m_points, -1);
    } else if (t == "CIRCLE") {
        if (!m_opt.readCircle) return;
        const stHead head = HeadOf(e, true);
        if (m_opt.circleMode == 1 || m_opt.circleMode == 2) {
            m_points = {{e.Real(10), e.Real(20), e.Real(30)}};
            StoreElement(head, m_points, DXF_KIND_POINT);
            m_points.clear();
        }
        if (m_opt.circleMode == 0 || m_opt.circleMode == 2) {
            DxfCirclePoints(e.Real(10), e.Real(20), e.Real(30), e.Real(40), {m_opt.arcDivision, m_opt.arcLength},
                            m_points);
            StoreElement(head, m_points, -1);
        }
    } else if (t == "ELLIPSE") {
        // Centre and axis in world coordinates; a whole ellipse is read as circles are, a part as arcs.
        const double p0 = e.Real(41), p1 = e.Real(42, 2 * M_PI);
        if (!(DxfWholeTurn(p0, p1) ? m_opt.readCircle : m_opt.readArc)) return;
        stHead head = HeadOf(e, true);
        DxfEllipsePoints({e.Real(10), e.Real(20), e.Real(30)}, {e.Real(11), e.Real(21), e.Real(31)}, e.Real(40, 1),
                         head.extrusion, p0, p1, {m_opt.arcDivision, m_opt.arcLength}, m_points);
        std::fill(head.extrusion, head.extrusion + 3, 0.0);   // the points are the world's already
        StoreElement(head, m_points, -1);
    } else if (t == "LWPOLYLINE") {
        if (!m_opt.readPolyline) return;
        m_polyVertices.clear();
        double x = 0;
        for (const stPair& p : e) {
            if (p.code == 10) x = e.Real(p);
            else if (p.code == 20) m_polyVertices.push_back({x, e.Real(p), 0, 0});
            else if (p.code == 42 && !m_polyVertices.empty()) m_polyVertices.back().bulge = e.Real(p);
        }
        if (m_polyVertices.empty()) return;
        const double elevation = e.Real(38);
        for (stDxfBulgeVertex& v : m_polyVertices) v.z = elevation;
        if (e.Int(70) & 1) m_polyVertices.push_back(m_polyVertices.front());
        ExpandDxfBulges(m_polyVertices, m_points);
        m_polyVertices.clear();
        StoreElement(HeadOf(e, true), m_points, -1);
    } else if (t == "TEXT") {
        if (!m_opt.readText) return;
        TextAtFirstPoint(e);
    } else if (t == "ATTRIB") {
        // The value of an attribute of the INSERT before it, where the drawing
        // puts it; an invisible one (70 bit 1) shows nothing.
        if (m_opt.readText && m_opt.readBlock && !(e.Int(70) & 1)) TextAtFirstPoint(e);
    } else if (t == "MTEXT") {
        if (!m_opt.readMText) return;
        // Long texts come in pieces: code 3 chunks, then the last one in code 1.
        std::string text;
        for (const stPair& p : e)
            if (p.code == 3) text += p.value;
        if (const std::string* last = e.Text(1)) text += *last;
        // Its direction is a vector of the drawing (11/21) where the file gives one.
        const double angle = e.Text(11) && e.Text(21) ? std::atan2(e.Real(21), e.Real(11)) * 180.0 / M_PI : e.Real(50);
        // Its record stands at its insertion point, whatever its attachment (71).
        StoreText(HeadOf(e, false), {e.Real(10), e.Real(20), e.Real(30)}, e.Real(40), angle, text, true);
    } else if (t == "SPLINE") {
        if (m_opt.readSpline) Spline(e);
    } else if (t == "INSERT") {
        Insert(e);
    } else if (t == "DIMENSION") {
        Dimension(e);
    } else if (t != "VIEWPORT") {   // a viewport is a window of the layout, no part of the drawing
        UnreadKind(e);
    }
}

void CDxfReader::TextAtFirstPoint(const stEntity& e)
{
    const std::string* text = e.Text(1);
    if (!text) return;
    // The record holds the file's first point: where a survey point made from
    // the text stands and where a save writes it. A CAD program writes the
    // first point of a centred, right or middle text already worked out in its
    // own font, which no width of ours would reproduce. An aligned or fitted
    // text (72: 3 or 5) runs from its first point towards its second (11/21).
    double angle = e.Real(50);
    const int64_t h = e.Int(72);
    const stDxfPoint first{e.Real(10), e.Real(20), e.Real(30)}, other{e.Real(11), e.Real(21), e.Real(31)};
    if ((h == 3 || h == 5) && e.Text(11) && e.Text(21) && (other.x != first.x || other.y != first.y))
        angle = std::atan2(other.y - first.y, other.x - first.x) * 180.0 / M_PI;
    StoreText(HeadOf(e, true), first, e.Real(40), angle, *text, false);
}

void CDxfReader::UnreadKind(const stEntity& e)
{
    if (m_target == DXF_SECTION_ENTITIES) {
        NoteUnreadKind(e.type, e.line);
        return;
    }
    // In a block it is told where the block is inserted. An attribute's
    // definition shows there only through the INSERT's attributes.
    if (m_target != DXF_SECTION_BLOCKS || e.type == "ATTDEF" || !Room(100)) return;
    stDxfVertex* v = Store();
    if (!v) return;
    stDxfVertex& r = v[++g_DxfBlockCount];
    r = stDxfVertex{};
    r.kind = DXF_KIND_BLOCK_UNREAD;
    std::memcpy(r.text, e.type.data(), std::min<size_t>(e.type.size(), DXF_TEXT_BYTES - 1));
    GlobalUnlock(g_DxfBlockMem);
}

void CDxfReader::NoteUnreadKind(const std::string& type, int64_t line)
{
    report.Note(DXF_LEFT_UNREAD_KIND, line);
    constexpr size_t KINDS_NAMED = 8, KIND_BYTES = 31;
    const std::string kind = type.substr(0, KIND_BYTES);
    const bool plain = !kind.empty() && std::all_of(kind.begin(), kind.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain || std::find(m_unreadKinds.begin(), m_unreadKinds.end(), kind) != m_unreadKinds.end()) return;
    if (m_unreadKinds.size() < KINDS_NAMED) {
        report.unreadKinds += (m_unreadKinds.empty() ? "" : ", ") + kind;
    } else if (m_unreadKinds.size() == KINDS_NAMED) {
        report.unreadKinds += ", ...";
    } else {
        return;
    }
    m_unreadKinds.push_back(kind);
}

void ScaleNewRecords(double factor)
{
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return;
    for (int32_t i = std::max(1, g_DxfFirstOfFile); i <= g_DxfVertexCount; ++i) {
        stDxfVertex& r = v[i];
        r.X *= factor, r.Y *= factor, r.Z *= factor;
        r.origX *= factor, r.origY *= factor, r.textHeight *= factor;
    }
    GlobalUnlock(g_DxfVertices);
}

// True when a record read from the last file lies off elevation 0.
bool NewRecordsHaveElevation()
{
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return false;
    bool found = false;
    for (int32_t i = std::max(1, g_DxfFirstOfFile); i <= g_DxfVertexCount && !found; ++i) found = v[i].Z != 0.0;
    GlobalUnlock(g_DxfVertices);
    return found;
}

bool IsBinaryDxf(const char* path)
{
    FILE* fp = kfopen(path, "rb");
    if (!fp) return false;
    char head[22] = {};
    const size_t got = std::fread(head, 1, sizeof(head), fp);
    std::fclose(fp);
    // The binary form starts with a fixed 22-byte sentinel ending in "\r\n\x1a\0".
    return got == sizeof(head) && std::string_view(head + 8, 14) == std::string_view("Binary DXF\r\n\x1a\0", 14);
}

// Copies the double-byte character at i (and steps over its second byte).
bool CopyDoubleByte(const std::string& s, size_t& i, std::string& out)
{
    if (!IsLeadByte(static_cast<unsigned char>(s[i])) || i + 1 >= s.size()) return false;
    out += s[i];
    out += s[++i];
    return true;
}

void CopyPath(char (&to)[MAX_PATH], const char* path)
{
    std::snprintf(to, sizeof(to), "%s", path);
}

}  // namespace

// ---- Group values ------------------------------------------------------------------

eNumberFault ReadDxfGroupCode(const char* text, const char* end, int32_t* code)
{
    constexpr int32_t CODE_MIN = -5, CODE_MAX = 1071;
    return ReadIntegerField(text, end, CODE_MIN, CODE_MAX, code);
}

eNumberFault ReadDxfReal(const char* text, const char* end, double* value)
{
    return ReadNumberField(text, end, value);
}

eNumberFault ReadDxfInteger(int32_t code, const char* text, const char* end, int64_t* value)
{
    // 16-bit codes, written signed or unsigned, unless the code says more.
    int64_t low = INT16_MIN, high = UINT16_MAX;
    if (InCodes(code, 90, 99) || InCodes(code, 420, 429) || InCodes(code, 440, 449) || code == 1071) {
        low = INT32_MIN;
        high = UINT32_MAX;
    } else if (InCodes(code, 160, 169) || InCodes(code, 450, 459)) {
        low = INT64_MIN;
        high = INT64_MAX;
    }
    return ReadIntegerField(text, end, low, high, value);
}

const char* DxfGroupCodeFaultText(eNumberFault fault)
{
    switch (fault) {
    case NUMBER_EMPTY: return "グループコードの行が空です";
    case NUMBER_OUT_OF_RANGE: return "グループコードが範囲外です";
    default: return "グループコードが整数になっていません";
    }
}

// ---- Texts --------------------------------------------------------------------------

std::string DecodeDxfUnicodeEscapes(const std::string& s)
{
    if (s.find("\\U+") == std::string::npos && s.find("\\u+") == std::string::npos) return s;
    std::string out;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        if (CopyDoubleByte(s, i, out)) continue;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\' && i + 6 < n && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+') {
            const std::string_view hex = std::string_view(s).substr(i + 3, 4);
            // Exactly four hexadecimal digits, no blank among them.
            uint64_t code = 0;
            if (hex.find_first_of(" \t") == std::string_view::npos &&
                ReadHexField(hex.data(), hex.data() + 4, 4, &code) == NUMBER_OK && code > 0) {
                out += Utf16ToCp932(std::u16string(1, char16_t(code)));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::string CleanDxfText(const std::string& s, bool mtext)
{
    std::string out;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        if (CopyDoubleByte(s, i, out)) continue;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\' && i + 1 < n) {
            const char k = s[i + 1];
            if (!mtext) {
                out += s[i];
                continue;
            }
            ++i;
            switch (k) {
            case 'P': case '~': out += ' '; break;
            case '\\': case '{': case '}': out += k; break;
            case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'N': case 'X': break;
            case 'S': {   // stacked text a^b; as a/b
                const size_t end = s.find(';', i);
                for (size_t j = i + 1; j < std::min(end, n); ++j) out += (s[j] == '^' || s[j] == '#') ? '/' : s[j];
                i = end == std::string::npos ? n : end;
                break;
            }
            default: {    // font, height, width, colour ... up to ';'
                const size_t end = s.find(';', i);
                i = end == std::string::npos ? n : end;
                break;
            }
            }
            continue;
        }
        if (mtext && (c == '{' || c == '}')) continue;
        if (!mtext && c == '%' && i + 2 < n && s[i + 1] == '%') {
            const char k = char(s[i + 2] | 0x20);
            if (k == 'd') out += "°";
            else if (k == 'p') out += "±";
            else if (k == 'c') out += "φ";
            else if (k == '%') out += '%';
            i += 2;
            continue;
        }
        out += s[i];
    }
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n' || out.back() == ' ')) out.pop_back();
    // Cut without splitting a double-byte character.
    size_t cut = 0;
    while (cut < out.size()) {
        const size_t step = IsLeadByte(static_cast<unsigned char>(out[cut])) ? 2 : 1;
        if (cut + step > TEXT_BYTES_KEPT) break;
        cut += step;
    }
    out.resize(std::min(cut, out.size()));
    return out;
}

namespace {

// Fewest text bytes a vertex of a drawing takes ("10\nx\n20\ny\n" with short numbers).
constexpr uint64_t MIN_VERTEX_TEXT_BYTES = 16;
constexpr int64_t MIN_RESERVED_RECORDS = 10000;
// Block records the INSERTs of any file may walk (the fuzz build keeps its
// inputs small), and the bytes of a file that add one more.
#ifdef TERRAVA_FUZZ_SMALL_BLOCKS
constexpr int64_t DXF_INSERT_RECORDS_MIN = 2000;
#else
constexpr int64_t DXF_INSERT_RECORDS_MIN = 500000;
#endif
constexpr uint64_t INSERT_BYTES_PER_RECORD = 2;

// One growth sized from the file spares a large drawing the copies of the
// stepwise growth (the room beyond what is written stays untouched). When it is
// refused, the stepwise growth does the work as before.
void ReserveForFile(const char* path)
{
    const uint64_t bytes = DxfFileBytes(path);
    const int64_t records = int64_t(bytes / MIN_VERTEX_TEXT_BYTES);
    if (records < MIN_RESERVED_RECORDS) return;
    const int64_t wanted = int64_t(g_DxfVertexCount) + records + 1;
    if (wanted > INT32_MAX / DXF_VERTEX_BYTES || wanted <= g_DxfVertexCapacity) return;
    if (ResizeDxfVertexArray(int32_t(wanted)) == 0) g_DxfVertexCapacity = int32_t(wanted);
}

}  // namespace

uint64_t DxfFileBytes(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesEx(path, GetFileExInfoStandard, &info)) return 0;
    return (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool DxfTextsAreUtf8(int64_t version, bool codePageNamed, bool bytesUtf8)
{
    return version >= 1021 || (!codePageNamed && bytesUtf8);
}

DxfReadResult ReadDxfIntoStore(const char* path, const stDxfReadOptions& options)
{
    return ReadDxfIntoStore(path, options, DxfReadProgress{});
}

DxfReadResult ReadDxfIntoStore(const char* path, const stDxfReadOptions& options, const DxfReadProgress& progress)
{
    return ReadDxfIntoStore(path, options, progress, nullptr);
}

DxfReadResult ReadDxfIntoStore(const char* path, const stDxfReadOptions& options, const DxfReadProgress& progress,
                               stDxfReadReport* report)
{
    if (IsBinaryDxf(path)) return DxfReadResult::Binary;
    // What a refused file gives back: the drawing held keeps its name, its fit
    // and its ".DXI" beside it.
    const std::string filePathBefore = g_DxfFilePath, vectorNameBefore = g_VectorFileName;
    const int32_t inForceBefore = g_DxfGeoref.inForce, loadedBefore = g_DxfGeoref.dxfLoaded;
    const int32_t firstOfFileBefore = g_DxfFirstOfFile;
    CopyPath(g_DxfFilePath, path);
    CopyPath(g_VectorFileName, path);
    g_DxfGeoref.inForce = 0;
    g_DxfGeoref.dxfLoaded = 0;
    const int32_t vertexCountBefore = g_DxfVertexCount;
    const size_t layersBefore = g_DxfLayers.size();
    g_DxfFirstOfFile = g_DxfVertexCount + 1;
    // Block definitions belong to the file that holds them.
    g_DxfBlockCount = 0;
    ReserveForFile(path);

    // The block records INSERTs may walk: half a million, and one for every two
    // bytes of the file (a map of ten thousand symbols of a hundred records takes
    // a megabyte); a small file of blocks inside blocks cannot ask for more.
    const int64_t insertBudget = DXF_INSERT_RECORDS_MIN + int64_t(DxfFileBytes(path) / INSERT_BYTES_PER_RECORD);
    CDxfReader reader(path, options, progress, insertBudget);
    const DxfReadResult result = reader.Run();
    reader.report.records = result == DxfReadResult::Ok ? g_DxfVertexCount - vertexCountBefore : 0;
    reader.report.unitChosen = options.unit;
    if (report) *report = reader.report;
    if (result != DxfReadResult::Ok) {
        // Nothing of a file that failed stays; earlier drawings do.
        g_DxfVertexCount = vertexCountBefore;
        g_DxfLayers.resize(layersBefore);
        CopyPath(g_DxfFilePath, filePathBefore.c_str());
        CopyPath(g_VectorFileName, vectorNameBefore.c_str());
        g_DxfGeoref.inForce = inForceBefore;
        g_DxfGeoref.dxfLoaded = loadedBefore;
        g_DxfFirstOfFile = firstOfFileBefore;
    }
    g_DxfBlockCount = 0;
    g_DxfElementCount = g_DxfVertexCount;
    if (result == DxfReadResult::Ok && g_DxfVertexCount > 0) {
        if (options.unit == -1) ScaleNewRecords(0.001);
        else if (options.unit == 1) ScaleNewRecords(1000);
        g_DxfGeoref.inForce = 0;
        for (int32_t& flag : g_DxfGeoref.pointFlag) flag = 0;
        ResetDxfTransform(1);
        g_ShowBackDxf = 1;
        g_DxfGeoref.dxfLoaded = 1;
        NoteDxiNotRead();
        if (NewRecordsHaveElevation()) g_DxfHas3D = 1;
    }
    return result;
}

std::string DxfLeftOutText(const char* path, const stDxfReadReport& report)
{
    static const char* const reasons[DXF_LEFT_KINDS] = {
        "曲線にならないスプライン",
        "定義のないブロックの挿入",
        "自分自身を挿入するブロック",
        "入れ子が深すぎるブロック",
        "図形の数が多すぎる挿入",
        "座標が数値の範囲を超える図形",
        "図面範囲 ($EXTMIN/$EXTMAX) の外の点を含む図形",
        "読み込まない種類の図形",
    };
    std::string text = path;
    bool leftOut = false;
    for (int64_t n : report.count) leftOut = leftOut || n > 0;
    if (report.records == 0)
        text += leftOut ? "\nから図形を読み込めませんでした。\n" : "\nには読み込める図形がありませんでした。\n";
    else if (leftOut)
        text += "\nの一部を読み込みませんでした。\n";
    else
        text += "\n";
    if (report.endedEarly && report.endLine == 0) {
        text += "ファイルが空です。\n";
    } else if (report.endedEarly) {
        char line[240];
        std::snprintf(line, sizeof(line),
                      "ファイルは %lld 行目で途中で終わっています（最後の 0 / EOF がありません）。"
                      "そこまでにそろっていた図形だけを読み込みました。\n",
                      static_cast<long long>(report.endLine));
        text += line;
    }
    for (int why = 0; why < DXF_LEFT_KINDS; ++why) {
        if (report.count[why] == 0) continue;
        char line[200];
        std::snprintf(line, sizeof(line), "　%s: %lld（最初は %lld 行目）\n", reasons[why],
                      static_cast<long long>(report.count[why]), static_cast<long long>(report.firstLine[why]));
        text += line;
    }
    if (!report.unreadKinds.empty()) text += "　（" + report.unreadKinds + "）\n";
    text += Utf8UnheldText(nullptr, report.unheldTexts, report.firstUnheldLine);
    const char* headerUnit = report.headerUnit != 0 ? DxfInchUnitName(report.headerUnit) : nullptr;
    if (report.records > 0 && headerUnit)
        text += StringPrintf("図面のヘッダー ($INSUNITS) の単位は%sですが、選んだ単位 (%s) で読み込みました。\n",
                             headerUnit,
                             report.unitChosen == -1 ? "mm" : report.unitChosen == 1 ? "km" : "m");
    if (report.count[DXF_LEFT_BLOCK_DEPTH] > 0) {
        char line[120];
        std::snprintf(line, sizeof(line), "（ブロックの入れ子は %d 段まで読み込みます）\n", DXF_INSERT_DEPTH_MAX);
        text += line;
    }
    return text;
}
