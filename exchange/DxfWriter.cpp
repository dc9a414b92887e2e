/*
 * Builds DXF text entity by entity in one output, held in g_out, and puts it in place on closing.
 * DxfOpen or DxfOpenR12 starts the output, the entity functions append to it, and DxfClose
 * completes it or DxfAbandon drops it. The line "  0" that ends one entity is the group code for
 * whatever comes next, so the next entity or the section end begins with its bare name. A failure
 * sticks to the output: later entity calls return -1 and the close does not put the drawing in
 * place. g_DxfR14 and g_DxfHandleSeed are reset at each open and steer handles and subclass
 * markers.
 */
#include "exchange/DxfWriter.h"

#include "app/TextHelpers.h"
#include "dxf/DxfLayers.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/SaveSet.h"
#include "platform/base/CString.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

// Holds the last handle given out. It is raised before use, so the first entity handle after an
// open is 1025.
int32_t g_DxfHandleSeed = 1024;
// Set by the open call. While it is nonzero, entities carry handles and subclass markers, and the
// close appends the OBJECTS section.
int32_t g_DxfR14 = 0;

namespace {

constexpr int32_t FIRST_HANDLE_SEED = 1024;
constexpr size_t BUFFER_BYTES = 1 << 20;
constexpr size_t ENTITY_ROOM = 4096;   // the fixed lines of any entity and a layer name
constexpr size_t NUMBER_ROOM = 400;    // one fixed-point double and its line end
// It outlives the output it belongs to, so the reason can still be read after closing or
// abandoning; the next open clears it.
std::string g_DxfRefusal;   // why the open file was refused, empty when it was not

// The fixed texts below use LF; Raw turns each into CR LF.

// The release-14 head: header, tables and blocks. Its handles are fixed text.
// $HANDSEED, the handle a program adding to the drawing gives next, lies above
// every handle of the file: the entity handles are the decimal digits of a
// 32-bit count from 1025, which read as hexadecimal stay below 2147483648. The
// code page is declared because TEXT values are CP932.
constexpr std::string_view kR14Head =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1014\n"
    "  9\n$DWGCODEPAGE\n  3\nANSI_932\n"
    "  9\n$HANDSEED\n  5\n2147483648\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nVPORT\n  5\n8\n100\nAcDbSymbolTable\n 70\n     0\n"
    "  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLTYPE\n  5\n5\n100\nAcDbSymbolTable\n 70\n     0\n"
    "  0\nLTYPE\n  5\n14\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n  2\nBYBLOCK\n 70\n"
    "     0\n  3\n\n 72\n    65\n 73\n     0\n 40\n0.0\n"
    "  0\nLTYPE\n  5\n15\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n  2\nBYLAYER\n 70\n"
    "     0\n  3\n\n 72\n    65\n 73\n     0\n 40\n0.0\n"
    "  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLAYER\n  5\n2\n100\nAcDbSymbolTable\n 70\n     0\n"
    "  0\nLAYER\n  5\n10\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n0\n 70\n     0\n"
    " 62\n     7\n  6\nCONTINUOUS\n"
    "  0\nENDTAB\n"
    "  0\nTABLE\n  2\nSTYLE\n  5\n3\n100\nAcDbSymbolTable\n 70\n     0\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nVIEW\n  5\n6\n100\nAcDbSymbolTable\n 70\n     0\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nUCS\n  5\n7\n100\nAcDbSymbolTable\n 70\n     0\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nAPPID\n  5\n9\n100\nAcDbSymbolTable\n 70\n     0\n"
    "  0\nAPPID\n  5\n12\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n  2\nACAD\n 70\n     0\n"
    "  0\nENDTAB\n"
    "  0\nTABLE\n  2\nDIMSTYLE\n  5\nA\n100\nAcDbSymbolTable\n 70\n     0\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n100\nAcDbSymbolTable\n 70\n     0\n"
    "  0\nBLOCK_RECORD\n  5\n1F\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n*MODEL_SPACE\n"
    "  0\nBLOCK_RECORD\n  5\n1B\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n*PAPER_SPACE\n"
    "  0\nENDTAB\n"
    "  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n"
    "  0\nBLOCK\n  5\n20\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\n*MODEL_SPACE\n 70\n"
    "     0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*MODEL_SPACE\n  1\n\n"
    "  0\nENDBLK\n"
    "  5\n21\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n"
    "  0\nBLOCK\n  5\n1C\n330\n1B\n100\nAcDbEntity\n 67\n     1\n  8\n0\n100\nAcDbBlockBegin\n  2\n"
    "*PAPER_SPACE\n 70\n     0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*PAPER_SPACE\n  1\n\n"
    "  0\nENDBLK\n"
    "  5\n1D\n330\n1B\n100\nAcDbEntity\n 67\n     1\n  8\n0\n100\nAcDbBlockEnd\n  0\nENDSEC\n";

// The release-12 style head up to the layer table, which lists layers 0-15.
constexpr std::string_view kR12Head =
    "  0\nSECTION\n  2\nHEADER\n"
    "  9\n$LTSCALE\n"
    " 40\n2.0\n"
    "  9\n$TEXTSIZE\n"
    " 40\n2.0\n"
    "  9\n$DWGCODEPAGE\n  3\nANSI_932\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nLTYPE\n 70\n  5\n"
    "  0\nLTYPE\n  2\nCONTINUOUS\n 70\n   64\n  3\n\n 72\n   65\n 73\n    0\n 40\n0.0\n"
    "  0\nLTYPE\n  2\nHIDDEN\n 70\n   64\n  3\n_ _ \n 72\n   65\n 73\n    2\n 40\n0.375\n 49\n0.25\n 49\n"
    "-0.125\n"
    "  0\nLTYPE\n  2\nCENTER\n 70\n   64\n  3\n____ _ ____\n 72\n   65\n 73\n    4\n 40\n2.0\n 49\n1.25\n"
    " 49\n-0.25\n 49\n0.25\n 49\n-0.25\n"
    "  0\nLTYPE\n  2\nPHANTOM\n 70\n   64\n  3\n____ _ _ ____\n 72\n   65\n 73\n    6\n 40\n2.5\n 49\n"
    "1.25\n 49\n-0.25\n 49\n0.25\n 49\n-0.25\n 49\n0.25\n 49\n-0.25\n"
    "  0\nLTYPE\n  2\nDOT\n 70\n   64\n  3\n.....\n 72\n   65\n 73\n    2\n 40\n0.25\n 49\n0.0\n 49\n-0.25\n"
    "  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLAYER\n 70\n    16\n";
// The text stops right after group code 2, because Start writes the layer number as its value
// before going on with the remaining groups.
constexpr std::string_view kR12LayerName = "  0\nLAYER\n  2\n";
constexpr std::string_view kR12LayerRest = " 70\n   0\n 62\n   7\n  6\nCONTINUOUS\n";
// End of the layer table, the text styles (the table announces 2 and holds three
// records, KANJI twice) and the end of TABLES.
constexpr std::string_view kR12Tail =
    "  0\nENDTAB\n"
    "  0\nTABLE\n  2\nSTYLE\n 70\n    2\n"
    "  0\nSTYLE\n  2\nSTANDARD\n 70\n    0\n 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n    0\n 42\n0.2\n  3\n"
    "TXT\n  4\nBIGFONT\n"
    "  0\nSTYLE\n  2\nKANJI\n 70\n0\n 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n0\n 42\n0.2\n  3\nTXT\n  4\nBIGFONT\n"
    "  0\nSTYLE\n  2\nKANJI\n 70\n    4\n 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n0\n 42\n0.2\n  3\nTXT\n  4\n"
    "BIGFONT\n"
    "  0\nENDTAB\n"
    "  0\nENDSEC\n";

// It ends with a group code 0 that has no value yet; the name of the first entity, or ENDSEC in an
// empty drawing, supplies it.
constexpr std::string_view kEntitiesHead = "  0\nSECTION\n  2\nENTITIES\n  0\n";

// After ENDSEC of ENTITIES in release-14 mode: the OBJECTS section.
constexpr std::string_view kObjects =
    "ENDSEC\n  0\nSECTION\n  2\nOBJECTS\n"
    "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  3\nACAD_GROUP\n350\nD\n  3\nACAD_LAYOUT\n"
    "350\n1A\n  3\nACAD_MLINESTYLE\n350\n17\n  3\nACAD_PLOTSETTINGS\n350\n19\n1001\nACAD\n1000\n"
    "TREAT_AS_HARD\n1070\n     0\n"
    "  0\nDICTIONARY\n  5\n2F\n330\n1F\n100\nAcDbDictionary\n  3\nACAD_LAYOUTSELFREF\n350\n30\n"
    "  0\nDICTIONARY\n  5\n2D\n330\n1B\n100\nAcDbDictionary\n  3\nACAD_LAYOUTSELFREF\n350\n2E\n"
    "  0\nDICTIONARY\n  5\nD\n102\n{ACAD_REACTORS\n330\nC\n102\n}\n330\nC\n100\nAcDbDictionary\n1001\n"
    "ACAD\n1000\nTREAT_AS_HARD\n1070\n     0\n"
    "  0\nDICTIONARY\n  5\n1A\n102\n{ACAD_REACTORS\n330\nC\n102\n}\n330\nC\n100\nAcDbDictionary\n1001\n"
    "ACAD\n1000\nTREAT_AS_HARD\n1070\n     0\n"
    "  0\nDICTIONARY\n  5\n17\n102\n{ACAD_REACTORS\n330\nC\n102\n}\n330\nC\n100\nAcDbDictionary\n  3\n"
    "STANDARD\n350\n18\n1001\nACAD\n1000\nTREAT_AS_HARD\n1070\n     0\n"
    "  0\nDICTIONARY\n  5\n19\n102\n{ACAD_REACTORS\n330\nC\n102\n}\n330\nC\n100\nAcDbDictionary\n1001\n"
    "ACAD\n1000\nTREAT_AS_HARD\n1070\n     0\n"
    "  0\nXRECORD\n  5\n30\n102\n{ACAD_REACTORS\n330\n2F\n102\n}\n330\n2F\n100\nAcDbXrecord\n340\n1F\n"
    "  0\nXRECORD\n  5\n2E\n102\n{ACAD_REACTORS\n330\n2D\n102\n}\n330\n2D\n100\nAcDbXrecord\n340\n1B\n"
    "  0\nMLINESTYLE\n  5\n18\n102\n{ACAD_REACTORS\n330\n17\n102\n}\n330\n17\n100\nAcDbMlineStyle\n  2\n"
    "STANDARD\n 70\n     0\n  3\n\n 62\n   256\n 51\n90.0\n 52\n90.0\n 71\n     2\n 49\n0.5\n 62\n"
    "   256\n  6\nBYLAYER\n 49\n-0.5\n 62\n   256\n  6\nBYLAYER\n";
// This one brings its own group code 0, because the OBJECTS text before it ends on a finished
// value. The ENDSEC that closes ENTITIES has none, since the last entity left it waiting.
constexpr std::string_view kEnd = "  0\nENDSEC\n  0\nEOF\n";

// The open output: a buffer of CR LF text flushed in large blocks to a file
// beside the target, which the close puts in place.
class CDxfOutput {
public:
    bool Open(const char* path)
    {
        // The save set names the file that is really written. The target itself is not touched
        // until Finish commits the set.
        const char* temp = m_set.Add(path);
        if (!temp) return false;
        m_fp = kfopen(temp, "wb");
        if (!m_fp) {
            m_set.Fail();
            return false;
        }
        m_buf.reset(new char[BUFFER_BYTES]);
        return true;
    }
    ~CDxfOutput()
    {
        if (m_fp) fclose(m_fp);   // an unclosed output is discarded by the set
    }
    bool Failed() const { return m_failed; }

    // Room for n more bytes in the buffer (a flush when needed), so that the
    // lines of one entity rarely need a test of their own.
    void Room(size_t n)
    {
        // Flushing always empties the buffer, even after a failed write, so there is room
        // afterwards for any n up to the buffer size.
        if (m_used + n > BUFFER_BYTES) Flush();
    }
    // Fixed text with LF line ends.
    void Raw(std::string_view s)
    {
        // Each LF becomes CR LF, so "  0\nENDSEC\n" goes out as two complete lines. A text that
        // does not end in LF is left without a line end, ready to be continued.
        size_t start = 0;
        while (start < s.size()) {
            size_t lf = s.find('\n', start);
            const size_t end = lf == std::string_view::npos ? s.size() : lf;
            Room(end - start + 2);
            Put(s.substr(start, end - start));
            if (lf == std::string_view::npos) break;
            Put("\r\n");
            start = lf + 1;
        }
    }
    void Put(std::string_view s)
    {
        // A piece larger than the whole buffer goes straight to the file. What was buffered has to
        // be flushed ahead of it, or the output would be out of order.
        if (m_used + s.size() > BUFFER_BYTES) {
            Flush();
            if (!m_failed && s.size() > BUFFER_BYTES && fwrite(s.data(), 1, s.size(), m_fp) != s.size())
                m_failed = true;
            if (s.size() > BUFFER_BYTES) return;
        }
        // After a failure further text is dropped, so callers can finish an entity and test for
        // failure once at its end.
        if (m_failed) return;
        std::memcpy(m_buf.get() + m_used, s.data(), s.size());
        m_used += s.size();
    }
    // Writes one line, or several when the literal already holds CR LF; unlike Raw it converts
    // nothing. The strings are remembered as views, not copied. A layer name or a text remembered
    // as the group is replaced by the next group code before a number can refer to it.
    void Line(std::string_view s)
    {
        // An entity writer's first line names its kind, unless the record goes on
        // one begun before (a further vertex of an LWPOLYLINE starts with " 10").
        if (m_entityStarts && std::any_of(s.begin(), std::find(s.begin(), s.end(), '\r'),
                                          [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        {
            // Counts records for the refusal message. SEQEND is written within the call for the
            // last vertex and so is not counted as a record of its own.
            m_entity = s;
            ++m_records;
        }
        m_entityStarts = false;
        m_group = s;
        Put(s);
        Put("\r\n");
    }
    // An entity writer begins: its first line, when not a group code, is the kind of a new record.
    void NextRecord() { m_entityStarts = true; }
    // "%.5f" (a double of any size has room: at most 309 digits before the point).
    void Number(double v) { Fixed(v, 5); }
    // "%f": six decimals.
    void Number6(double v) { Fixed(v, 6); }
    void Fixed(double v, int decimals)
    {
        // The number is formatted directly into the buffer, so the room for its longest form must
        // be there beforehand.
        if (m_used + NUMBER_ROOM > BUFFER_BYTES) Flush();
        if (m_failed) return;
        if (!std::isfinite(v)) {
            // "nan" or "inf" is no number a drawing reader takes: the file is refused.
            const size_t code = m_group.find_first_not_of(' ');
            // The message names the position and kind of the entity and the group whose value
            // failed, with the leading spaces of the code removed: " 10" is shown as 10. The min
            // covers a group line made of spaces only.
            g_DxfRefusal = StringPrintf("%lld 番目の図形（%s）のグループ %s の値が数値ではありません"
                                        "（nan または inf）。DXF ファイルは作成しませんでした。",
                                        static_cast<long long>(m_records),
                                        std::string(m_entity).c_str(),
                                        std::string(m_group.substr(std::min(code, m_group.size()))).c_str());
            m_failed = true;
            return;
        }
        char* p = m_buf.get() + m_used;
        const double shown = NoNegativeZero(v, decimals);   // a value that rounds to zero: no "-0.00000"
        // std::to_chars takes no notice of the locale, so the decimal separator is always a point,
        // as DXF requires.
        m_used += std::to_chars(p, p + NUMBER_ROOM, shown, std::chars_format::fixed, decimals).ptr - p;
        Put("\r\n");
    }
    void Integer(int32_t v)
    {
        // The longest value, -2147483648, takes 11 characters, and with CR LF it fits the 16
        // bytes.
        if (m_used + 16 > BUFFER_BYTES) Flush();
        if (m_failed) return;
        char* p = m_buf.get() + m_used;
        m_used += std::to_chars(p, p + 16, v).ptr - p;
        Put("\r\n");
    }

    bool Flush()
    {
        if (!m_failed && m_used > 0 && fwrite(m_buf.get(), 1, m_used, m_fp) != m_used) m_failed = true;
        // The count is reset even when the write failed; otherwise a full buffer would stay full
        // and later text could not fit.
        m_used = 0;
        return !m_failed;
    }
    // Writes what is left, closes and puts the file in place.
    bool Finish()
    {
        // The result is picked up through m_failed below, together with any earlier failure.
        Flush();
        // Closing can itself report a write error, because the C runtime may still hold data. Its
        // result therefore decides, along with m_failed, whether the set is committed.
        const bool closed = fclose(m_fp) == 0;
        // Cleared so that the destructor does not close the same file a second time.
        m_fp = nullptr;
        if (m_failed || !closed) {
            m_set.Fail();
            return false;
        }
        return m_set.Commit();
    }

private:
    // Members are destroyed after the destructor's body has run, so the file is already closed
    // when the set discards it.
    CSaveSet m_set;
    FILE* m_fp = nullptr;
    std::unique_ptr<char[]> m_buf;
    // Bytes waiting in the buffer, never more than BUFFER_BYTES.
    size_t m_used = 0;
    // Once set it stays set for the life of the object; a new open works with a new object.
    bool m_failed = false;
    int64_t m_records = 0;           // entity records begun since the open
    bool m_entityStarts = false;
    std::string_view m_entity;       // the kind of the record being written (a literal)
    std::string_view m_group;        // the last group code line (a literal)
};

// The single open output, null when there is none. The entity functions reach it through Begin and
// do nothing without it.
std::unique_ptr<CDxfOutput> g_out;

int Start(const char* path, std::string_view head, bool r12Layers, int32_t r14)
{
    // An output left open by an earlier export is discarded here, not completed.
    g_out.reset();
    g_DxfRefusal.clear();
    g_DxfHandleSeed = FIRST_HANDLE_SEED;
    g_DxfR14 = r14;
    auto out = std::make_unique<CDxfOutput>();
    if (!path || !out->Open(path)) return -1;
    out->Raw(head);
    if (r12Layers) {
        // Sixteen records, matching the count that the layer table in the head announces.
        for (int32_t layer = 0; layer <= 15; ++layer) {
            out->Raw(kR12LayerName);
            out->Integer(layer);
            out->Raw(kR12LayerRest);
        }
        out->Raw(kR12Tail);
    }
    out->Raw(kEntitiesHead);
    // The output becomes the current one only once its head is accepted. On an early return the
    // local object is destroyed and g_out stays null, so no entity can be added.
    if (out->Failed()) return -1;
    g_out = std::move(out);
    return 0;
}

// The output for one entity of at most `room` bytes; null when closed or failed.
CDxfOutput* Begin(size_t room = ENTITY_ROOM)
{
    // After a failure each further entity call ends here with -1, before anything is formatted.
    if (!g_out || g_out->Failed()) return nullptr;
    g_out->NextRecord();
    g_out->Room(room);
    return g_out.get();
}

// Zero means that the entity was accepted into the buffer, not that it is on disk. A full disk may
// show only at a later entity or at the close, so the result of DxfClose must be tested too.
int Done(CDxfOutput* out) { return out->Failed() ? -1 : 0; }

void Handle(CDxfOutput* out)
{
    out->Line("  5");
    // The count is written in decimal digits though DXF reads handles as hexadecimal. Different
    // counts still give different handles, and 1025 read that way lies above the fixed handles of
    // the head.
    out->Integer(++g_DxfHandleSeed);
}

// Group 8 by number, or by the name the layer list gives that number.
void Layer(CDxfOutput* out, int32_t layer, bool named)
{
    out->Line("  8");
    if (named) {
        for (const stDxfLayer& l : g_DxfLayers) {
            // The first list entry with this number decides. If its name is empty the search stops
            // and the number is written instead.
            if (l.number != layer) continue;
            const size_t len = strnlen(l.name, sizeof l.name);
            if (len > 0) {
                out->Line(std::string_view(l.name, len));
                return;
            }
            break;
        }
    }
    out->Integer(layer);
}

void Colour(CDxfOutput* out, int32_t colour)
{
    out->Line(" 62");
    out->Integer(colour);
}

// Groups 1n, 2n, 3n of one survey point (n = 0..3): Y, X, Z.
void Point(CDxfOutput* out, int n, double x, double y, double z)
{
    // The axes change places: survey X points north and goes to the drawing's Y groups, survey Y
    // to its X groups. For n = 1, a point with X 100, Y 20 and Z 5 gives group 11 = 20, group 21 =
    // 100 and group 31 = 5.
    static constexpr std::string_view kCodes[4][3] = {
        {" 10", " 20", " 30"}, {" 11", " 21", " 31"}, {" 12", " 22", " 32"}, {" 13", " 23", " 33"}};
    out->Line(kCodes[n][0]);
    out->Number(y);
    out->Line(kCodes[n][1]);
    out->Number(x);
    out->Line(kCodes[n][2]);
    out->Number(z);
}

void Markers(CDxfOutput* out, std::string_view subclass)
{
    // Without release-14 mode the entity stays in the older form, with neither handle nor markers.
    if (!g_DxfR14) return;
    Handle(out);
    out->Line("100\r\nAcDbEntity");
    // POLYLINE, VERTEX and SEQEND differ here: the first writes its own subclass after the layer,
    // and SEQEND has none, so both pass an empty one.
    if (!subclass.empty()) {
        out->Line("100");
        out->Line(subclass);
    }
}

int Line(double x1, double y1, double z1, double x2, double y2, double z2, int32_t colour, int32_t layer,
         bool named)
{
    CDxfOutput* out = Begin();
    if (!out) return -1;
    out->Line("LINE");
    Markers(out, "AcDbLine");
    Layer(out, layer, named);
    Colour(out, colour);
    Point(out, 0, x1, y1, z1);
    Point(out, 1, x2, y2, z2);
    out->Line("  0");
    return Done(out);
}

int Polyline(int32_t colour, int32_t layer, int32_t is3D, double x, double y, double z, bool named)
{
    CDxfOutput* out = Begin();
    if (!out) return -1;
    out->Line("POLYLINE");
    Markers(out, {});
    Layer(out, layer, named);
    // The subclass depends on the kind of polyline, so it is chosen here and not in Markers. Its
    // vertices must be written with the same is3D value, or their subclass would not match.
    if (g_DxfR14) out->Line(is3D == 1 ? "100\r\nAcDb3dPolyline" : "100\r\nAcDb2dPolyline");
    Colour(out, colour);
    // Group 66 with value 1 announces that VERTEX records follow. The caller has to supply them
    // and mark the last one.
    out->Line(" 66\r\n   1");
    Point(out, 0, x, y, z);
    // Flag 8 marks a 3D polyline; without the group the polyline is a 2D one.
    if (is3D == 1) out->Line(" 70\r\n 8");
    out->Line("  0");
    return Done(out);
}

int Vertex(double x, double y, double z, int32_t layer, int32_t last, int32_t is3D, bool named)
{
    CDxfOutput* out = Begin();
    if (!out) return -1;
    out->Line("VERTEX");
    Markers(out, "AcDbVertex");
    Layer(out, layer, named);
    if (g_DxfR14) out->Line(is3D == 1 ? "100\r\nAcDb3dPolylineVertex" : "100\r\nAcDb2dVertex");
    Point(out, 0, x, y, z);
    // Flag 32 marks a vertex of a 3D polyline, the counterpart of flag 8 on the POLYLINE.
    if (is3D == 1) out->Line(" 70\r\n 32");
    out->Line("  0");
    // The vertex sequence lasts until SEQEND, so exactly the last vertex of a polyline must set
    // this flag. In release-14 mode SEQEND takes a handle of its own, so a polyline of 3 vertices
    // uses 5 handles.
    if (last == 1) {
        out->Line("SEQEND");
        Markers(out, {});
        out->Line("  0");
    }
    return Done(out);
}

int Text(double x, double y, double z, double rotationDeg, double height, std::string_view text, int32_t colour,
         int32_t layer, bool named)
{
    // The room is raised by the length of the text, since ENTITY_ROOM covers only the fixed lines
    // and a layer name.
    CDxfOutput* out = Begin(ENTITY_ROOM + text.size());
    if (!out) return -1;
    out->Line("TEXT");
    Markers(out, "AcDbText");
    Layer(out, layer, named);
    Colour(out, colour);
    Point(out, 0, x, y, z);
    out->Line("  1");
    // The text goes out byte for byte as one value line, so it may hold no line break.
    out->Line(text);
    out->Line(" 50");
    out->Number6(rotationDeg);
    out->Line(" 40");
    out->Number(height);
    // A fixed width factor of 1.0, followed by the group code 0 for the next entity.
    out->Line(" 41\r\n1.0\r\n  0");
    return Done(out);
}

}   // namespace

// ---- Opening and closing ----------------------------------------------------

int DxfOpen(const char* path, int32_t fullHeader)
{
    // Any value other than 1 gives a drawing with nothing but an ENTITIES section, and without
    // handles or markers.
    return Start(path, fullHeader == 1 ? kR14Head : std::string_view(), false, fullHeader == 1 ? 1 : 0);
}

int DxfOpenR12(const char* path) { return Start(path, kR12Head, true, 0); }

// True from a successful open until the close or the abandoning, even if a write has failed in
// between.
bool DxfIsOpen() { return g_out != nullptr; }

const std::string& DxfRefusalText() { return g_DxfRefusal; }

int DxfClose()
{
    if (!g_out) return -1;
    // The output leaves g_out before it is finished, so the writer counts as closed whatever the
    // result, and a second close returns -1.
    std::unique_ptr<CDxfOutput> out = std::move(g_out);
    if (g_DxfR14) {
        out->Raw(kObjects);
        out->Raw(kEnd);
    } else {
        out->Raw("ENDSEC\n  0\nEOF\n");
    }
    // A failure in any earlier entity also ends up here as -1, and the target is then not
    // replaced.
    return out->Finish() ? 0 : -1;
}

// Destroying the object closes its file and lets the save set discard it. With no output open the
// call has no effect.
void DxfAbandon() { g_out.reset(); }

// ---- Entities -----------------------------------------------------------------

int DxfWrite3DFace(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                   double z3, double x4, double y4, double z4, int32_t colour, int32_t layer)
{
    CDxfOutput* out = Begin();
    if (!out) return -1;
    out->Line("3DFACE");
    Markers(out, "AcDbFace");
    // The layer is written by number here; the layer list is not consulted.
    Layer(out, layer, false);
    Colour(out, colour);
    Point(out, 0, x1, y1, z1);
    Point(out, 1, x2, y2, z2);
    Point(out, 2, x3, y3, z3);
    Point(out, 3, x4, y4, z4);
    out->Line("  0");
    return Done(out);
}

int DxfWriteLine(double x1, double y1, double z1, double x2, double y2, double z2, int32_t colour, int32_t layer)
{
    return Line(x1, y1, z1, x2, y2, z2, colour, layer, false);
}

int DxfWriteLineNamed(double x1, double y1, double z1, double x2, double y2, double z2, int32_t colour,
                      int32_t layer)
{
    return Line(x1, y1, z1, x2, y2, z2, colour, layer, true);
}

int DxfWritePoint(double x, double y, double z, int32_t colour, int32_t layer)
{
    CDxfOutput* out = Begin();
    if (!out) return -1;
    out->Line("POINT");
    Markers(out, "AcDbPoint");
    // There is no variant by number for points: the layer list is always consulted, and the number
    // serves when it gives no name.
    Layer(out, layer, true);
    Colour(out, colour);
    Point(out, 0, x, y, z);
    out->Line("  0");
    return Done(out);
}

int DxfWritePolyline(double x, double y, double z, int32_t colour, int32_t layer, int32_t is3D)
{
    // Begins the sequence only. The vertex calls must follow directly, since any other entity
    // written before SEQEND would fall inside the polyline.
    return Polyline(colour, layer, is3D, x, y, z, false);
}

int DxfWritePolylineNamed(double x, double y, double z, int32_t colour, int32_t layer, int32_t is3D)
{
    return Polyline(colour, layer, is3D, x, y, z, true);
}

int DxfWriteVertex(double x, double y, double z, int32_t layer, int32_t last, int32_t is3D)
{
    return Vertex(x, y, z, layer, last, is3D, false);
}

int DxfWriteVertexNamed(double x, double y, double z, int32_t layer, int32_t last, int32_t is3D)
{
    return Vertex(x, y, z, layer, last, is3D, true);
}

int DxfWriteText(double x, double y, double z, double rotationDeg, double height, std::string_view text,
                 int32_t colour, int32_t layer)
{
    return Text(x, y, z, rotationDeg, height, text, colour, layer, false);
}

int DxfWriteTextNamed(double x, double y, double z, double rotationDeg, double height, std::string_view text,
                      int32_t colour, int32_t layer)
{
    return Text(x, y, z, rotationDeg, height, text, colour, layer, true);
}

int DxfWriteLwPolyline(double x, double y, double elevation, int32_t colour, int32_t layer, int32_t vertexCount,
                       int32_t mode, int32_t is3D)
{
    CDxfOutput* out = Begin();
    if (!out) return -1;
    // One entity is spread over several calls: the head call writes the common groups and falls
    // through to the first vertex, and the later calls add one vertex each. No other entity may
    // come between them.
    if (mode == DXF_LW_HEAD) {
        out->Line("LWPOLYLINE");
        // Handle and markers are written here whatever g_DxfR14 says, so the entity belongs in an
        // output opened with the full head.
        Handle(out);
        out->Line("100\r\nAcDbEntity");
        Layer(out, layer, false);
        out->Line("100\r\nAcDbPolyline\r\n 90");
        // The count is given before the vertices and is not checked against them, so it must equal
        // the number of calls made for this entity.
        out->Integer(vertexCount);
        Colour(out, colour);
        out->Line(" 38");
        // The elevation is stated once for the whole entity; its vertices carry only the two plan
        // coordinates, and elevations passed with later calls are not used.
        out->Number(is3D == 1 ? elevation : 0.0);
    }
    out->Line(" 10");
    out->Number(y);
    out->Line(" 20");
    out->Number(x);
    // The closing group code comes only with the last vertex, because an earlier one would end the
    // entity at that point.
    if (mode == DXF_LW_LAST) out->Line("  0");
    return Done(out);
}

int DxfEndLwPolyline()
{
    CDxfOutput* out = Begin();
    if (!out) return -1;
    // Serves a polyline of a single vertex, whose head call is also its last. The line has no
    // letters in it, so it is not counted as a new record.
    out->Line("  0");
    return Done(out);
}

int DxfWriteHiddenLine(double x1, double y1, double z1, double x2, double y2, double z2, int32_t colour,
                       int32_t layer)
{
    CDxfOutput* out = Begin();
    if (!out) return -1;
    out->Line("LINE");
    Layer(out, layer, false);
    Colour(out, colour);
    // The HIDDEN line type is defined in the table of the release-12 head, and the entity is
    // written without handle or markers to go with it.
    out->Line(" 6\r\nHIDDEN");
    Point(out, 0, x1, y1, z1);
    Point(out, 1, x2, y2, z2);
    out->Line("  0");
    return Done(out);
}
