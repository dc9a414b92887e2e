// The viewer's own point readers (DXF entities, RIEGL ".3dd", SkyMaster
// latitude/longitude text) and the instrument position dialog of ".3dd".
// A line longer than 64 KiB stays one line, so it never splits into a code and
// value pair that does not belong together; one that holds a value refuses the
// file with its line (its first 64 KiB would give a shorter value). Every
// number is read whole; a file with one that is no number of its kind is
// refused with its line, and none of its points stay.

#include "viewer/ViewerImport.h"

#include "exchange/PointImport.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "app/PlaneGeometry.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "dxf/DxfGeometry.h"
#include "dxf/DxfInputDlg.h"
#include "dxf/DxfReader.h"
#include "exchange/ImportAppend.h"
#include "exchange/TextLineSource.h"
#include "points/RandomSet.h"
#include "ui/DlgNumbers.h"
#include "ui/Set19.h"
#include "viewer/SilentRun.h"
#include "xml/MapStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int32_t VIEWER_GROW_MARGIN = 10000;    // records a reservation adds
constexpr int64_t VIEWER_RESERVE_MAX = 1000000;  // most records an announced count reserves at once
constexpr size_t VIEWER_NAME_BYTES = RND_NAME_CHARS;   // what the point file's name columns hold
constexpr double FOURTH_CORNER_TOLERANCE = 0.001;

stViewerReadNote s_note;   // of the last read

// Appends points with the reading arguments: the zero-elevation rule, the
// jitter and the plot value; the end mark follows every point.
class CViewerPoints {
public:
    explicit CViewerPoints(const stViewerReadArgs& args) : m_args(args), m_error(args.precision)
    {
        s_note = stViewerReadNote{};
    }
    // The file is refused at line for reason: its points go again.
    int Refuse(int64_t line, const char* reason)
    {
        g_RndCount = m_append.First() - 1;
        s_note.refusedLine = line;
        s_note.reason = reason;
        Finish();
        return VIEWER_READ_REFUSED;
    }
    // Stores X, Y, Z (the jitter added to X and Y first) with name; false when
    // the array cannot grow.
    bool Store(double x, double y, double z, const char* name = nullptr, size_t nameLength = 0)
    {
        if (m_args.jitter) m_error.Apply(&x, &y);
        stRndPoint* rec = m_append.Add();
        if (!rec) return false;
        rec->X = x + m_offset.x;
        rec->Y = y + m_offset.y;
        rec->Z = z + m_offset.z;
        rec->flag3 = static_cast<int16_t>(m_args.plotValue);
        if (name) CutName(name, nameLength, rec->name);
        return true;
    }
    // Added to every point after the jitter (the ".3dd" instrument position).
    void SetOffset(double x, double y, double z) { m_offset = {x, y, z}; }
    // The zero-elevation rule of the readers.
    bool Wanted(double z) const { return z != 0.0 || m_args.keepZero; }
    bool Reserve(int64_t n) { return m_append.Room(std::min(n, VIEWER_RESERVE_MAX), VIEWER_GROW_MARGIN); }
    // The end mark after the last point (also when nothing was added).
    static void Finish()
    {
        if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    }

private:
    // The first VIEWER_NAME_BYTES bytes of a name, a double-byte character never split.
    static void CutName(const char* text, size_t length, char* out)
    {
        size_t n = 0;
        while (n < length && n < VIEWER_NAME_BYTES) {
            const auto c = static_cast<unsigned char>(text[n]);
            const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
            if (lead && (n + 1 >= length || n + 2 > VIEWER_NAME_BYTES)) break;
            n += lead ? 2 : 1;
        }
        std::memset(out, 0, RND_NAME_BYTES);
        std::memcpy(out, text, n);
    }

    struct {
        double x = 0, y = 0, z = 0;
    } m_offset;
    stViewerReadArgs m_args;
    stAddedError m_error;
    CPointAppender m_append;
};

// ---- DXF --------------------------------------------------------------------------------

enum eDxfEntity { E_NONE = -1, E_3DFACE, E_ARC, E_CIRCLE, E_LINE, E_POINT, E_SOLID, E_TEXT, E_POLYLINE, E_VERTEX,
                  E_LWPOLYLINE };
// Compared on their leading characters, in this order.
constexpr const char* ENTITY_NAMES[] = {"3DFACE", "ARC", "CIRCLE", "LINE", "POINT",
                                        "SOLID", "TEXT", "POLYLINE", "VERTEX", "LWPOLYLINE"};

eDxfEntity EntityOfLine(const char* line)
{
    for (int i = 0; i < static_cast<int>(std::size(ENTITY_NAMES)); ++i)
        if (std::strncmp(line, ENTITY_NAMES[i], std::strlen(ENTITY_NAMES[i])) == 0) return static_cast<eDxfEntity>(i);
    return E_NONE;
}

struct stVec {
    double x = 0, y = 0, z = 0;
};

// The state of one entity while its code and value pairs come in.
struct stDxfEntity {
    eDxfEntity kind = E_NONE;
    stVec corner[4];
    std::string text;
    double elevation = 0;          // LWPOLYLINE code 38
    std::vector<stVec> vertices;   // LWPOLYLINE, each at the elevation when its code 20 came
    bool hasExtrusion = false;
    stVec extrusion{0, 0, 1};
};

// p of an entity with extrusion n in world coordinates (n without a length leaves it as it is).
stVec ObjectToWorld(const stVec& n, const stVec& p)
{
    if (!std::isfinite(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z))) return p;
    const double axis[3] = {n.x, n.y, n.z};
    std::vector<stDxfPoint> one{{p.x, p.y, p.z}};
    DxfObjectToWorld(axis, one);
    return {one[0].x, one[0].y, one[0].z};
}

class CDxfPointReader {
public:
    CDxfPointReader(const stDxfReadOptions& o, const stViewerReadArgs& args)
        : m_options(o), m_points(args),
          m_scale(o.unit < 0 ? 0.001 : o.unit > 0 ? 1000.0 : 1.0)
    {
    }

    // The entities are read as code and value pairs, so a value that reads as
    // an entity name (a layer "POINTS") never starts one; the section's ENDSEC
    // ends the reading, so the objects behind it are no entities either. A
    // file that ends before that keeps its complete entities and says where
    // it ends.
    int Read(const char* path)
    {
        CTextLineSource src(path);
        const int result = ReadFrom(src, src.Opened() && IsUtf8Text(path));
        if (result != VIEWER_READ_REFUSED) {
            s_note.unheldLines = src.UnheldLines();
            s_note.firstUnheld = src.FirstUnheldLine();
        }
        return result;
    }

private:
    // bytesUtf8: the file's bytes are UTF-8 (IsUtf8Text). The texts are read as
    // UTF-8 when DxfTextsAreUtf8 says so; else as they are.
    int ReadFrom(CTextLineSource& src, bool bytesUtf8)
    {
        if (!src.Opened()) return Finish(VIEWER_READ_DONE);
        char* line = nullptr;
        size_t length = 0;
        bool inEntities = false, eof = false;
        std::string variable;   // the header variable whose values come
        int64_t version = 0;
        bool codePage = false;
        while (!inEntities && src.Next(&line, &length)) {
            inEntities = std::strstr(line, "ENTITIES") != nullptr;
            eof = std::strstr(line, "EOF") != nullptr;
            const std::string_view word = TrimmedWord(line, length);
            if (!word.empty() && word[0] == '$') variable = word;
            else if (variable == "$ACADVER" && word.substr(0, 2) == "AC" &&
                     ReadIntegerField(word.data() + 2, word.data() + word.size(), int64_t{0}, int64_t{INT32_MAX},
                                      &version) != NUMBER_OK)
                version = 0;
            else if (variable == "$DWGCODEPAGE" && word.size() > 1 && !IsAllDigits(word)) codePage = true;
        }
        if (DxfTextsAreUtf8(version, codePage, bytesUtf8)) src.ConvertFromUtf8();
        // A drawing without entities reads nothing; without its EOF it ends early.
        if (!inEntities) return eof ? Finish(src.Failed() ? VIEWER_READ_FAILED : VIEWER_READ_DONE) : EndedEarly(src);
        // Up to the first code 0, whose value names the first entity.
        int code = -1;
        while (code != 0) {
            const ePair r = NextCode(src, &code);
            if (r == PAIR_BAD) return m_points.Refuse(src.LineNumber(), m_reason);
            if (r == PAIR_END) return EndedEarly(src);
            if (code != 0 && !src.Next(&line, &length)) return EndedEarly(src);
        }
        while (src.Next(&line, &length)) {
            if (EndsReading(line, length) || std::strncmp(line, "ENDSEC", 6) == 0)
                return Finish(src.Failed() ? VIEWER_READ_FAILED : VIEWER_READ_DONE);
            stDxfEntity e;
            e.kind = EntityOfLine(line);
            for (;;) {
                const ePair r = NextCode(src, &code);
                if (r == PAIR_BAD) return m_points.Refuse(src.LineNumber(), m_reason);
                // An entity the file cuts off is not taken.
                if (r == PAIR_END || (code != 0 && !src.Next(&line, &length))) return EndedEarly(src);
                if (code == 0) break;
                if (e.kind == E_NONE) continue;
                if (src.Overlong()) return m_points.Refuse(src.LineNumber(), LINE_TOO_LONG_TEXT);
                const eNumberFault f = TakeValue(&e, code, line, length);
                if (f == NUMBER_FAULT_COUNT) return Finish(VIEWER_READ_NO_MEMORY);
                if (f != NUMBER_OK) return m_points.Refuse(src.LineNumber(), NumberFaultText(f));
            }
            if (!EmitEntity(e)) return Finish(VIEWER_READ_NO_MEMORY);
        }
        return EndedEarly(src);
    }

    static std::string_view TrimmedWord(const char* line, size_t length)
    {
        std::string_view w(line, length);
        while (!w.empty() && (w.front() == ' ' || w.front() == '\t')) w.remove_prefix(1);
        while (!w.empty() && (w.back() == ' ' || w.back() == '\t')) w.remove_suffix(1);
        return w;
    }
    static bool IsAllDigits(std::string_view w)
    {
        return std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    enum ePair { PAIR_OK, PAIR_END, PAIR_BAD };

    // The next group code; blank lines at the end of the file end it.
    ePair NextCode(CTextLineSource& src, int* code)
    {
        char* line = nullptr;
        size_t length = 0;
        if (!src.Next(&line, &length)) return PAIR_END;
        int32_t v = 0;
        const eNumberFault f = ReadDxfGroupCode(line, line + length, &v);
        if (f == NUMBER_EMPTY) {
            while (src.Next(&line, &length))
                if (!IsBlankLine(line, length)) {
                    m_reason = DxfGroupCodeFaultText(f);
                    return PAIR_BAD;
                }
            return PAIR_END;
        }
        if (f != NUMBER_OK) {
            m_reason = DxfGroupCodeFaultText(f);
            return PAIR_BAD;
        }
        *code = v;
        return PAIR_OK;
    }

    int EndedEarly(const CTextLineSource& src)
    {
        if (src.Failed()) return Finish(VIEWER_READ_FAILED);
        s_note.endedEarly = true;
        s_note.endLine = src.LineNumber();
        return Finish(VIEWER_READ_DONE);
    }

    static int Finish(int result)
    {
        CViewerPoints::Finish();
        return result;
    }

    static bool EndsReading(const char* line, size_t length) { return length == 0 || std::strstr(line, "EOF"); }

    bool Ticked(eDxfEntity kind) const
    {
        switch (kind) {
        case E_3DFACE: return m_options.read3DFace != 0;
        case E_ARC: return m_options.readArc != 0;
        case E_CIRCLE: return m_options.readCircle != 0;
        case E_LINE: return m_options.readLine != 0;
        case E_POINT: return m_options.readPoint != 0;
        case E_SOLID: return m_options.readSolid != 0;
        case E_TEXT: return m_options.readText != 0;
        case E_VERTEX:
        case E_LWPOLYLINE: return m_options.readPolyline != 0;
        default: return false;
        }
    }

    // One value of the entity: NUMBER_OK, the fault of a number that is no
    // number of its kind, or NUMBER_FAULT_COUNT when an LWPOLYLINE vertex
    // found no room.
    eNumberFault TakeValue(stDxfEntity* e, int code, const char* value, size_t length)
    {
        const char* end = value + length;
        if (code == 1) {
            e->text.assign(value, length);
            return NUMBER_OK;
        }
        double* to = nullptr;
        if (code >= 10 && code <= 13) to = &e->corner[code - 10].x;
        else if (code >= 20 && code <= 23) to = &e->corner[code - 20].y;
        else if (code >= 30 && code <= 33) to = &e->corner[code - 30].z;
        else if (code == 38) to = &e->elevation;
        else if (code == 210) to = &e->extrusion.x;
        else if (code == 220) to = &e->extrusion.y;
        else if (code == 230) to = &e->extrusion.z;
        const bool vertices = e->kind == E_LWPOLYLINE && Ticked(E_LWPOLYLINE);
        if (code == 90 && vertices) {
            int64_t n = 0;
            const eNumberFault f = ReadDxfInteger(code, value, end, &n);
            if (f != NUMBER_OK) return f;
            return m_points.Reserve(std::max<int64_t>(n, 0)) ? NUMBER_OK : NUMBER_FAULT_COUNT;
        }
        if (!to) return NUMBER_OK;
        const eNumberFault f = ReadDxfReal(value, end, to);
        if (f != NUMBER_OK) return f;
        if (code >= 210) e->hasExtrusion = true;
        // Every vertex is taken as its code 20 arrives, at the elevation so far;
        // they are stored with the entity, whose extrusion comes after them.
        if (vertices && code == 20) e->vertices.push_back({e->corner[0].x, e->corner[0].y, e->elevation});
        return NUMBER_OK;
    }

    bool Store(const stVec& p, const char* name = nullptr, size_t nameLength = 0)
    {
        double x = p.x * m_scale, y = p.y * m_scale;
        if (m_options.axisMode == 0) std::swap(x, y);
        return m_points.Store(x, y, p.z * m_scale, name, nameLength);
    }

    bool StoreIfWanted(const stVec& p, const char* name = nullptr, size_t nameLength = 0)
    {
        return !m_points.Wanted(p.z) || Store(p, name, nameLength);
    }

    bool EmitEntity(const stDxfEntity& e)
    {
        if (e.kind == E_POLYLINE) {
            // Its extrusion holds for the vertices that follow, until the next POLYLINE
            // (a direction without a length leaves them as they are).
            m_hasExtrusion = e.hasExtrusion;
            m_extrusion = e.extrusion;
            return true;
        }
        if (!Ticked(e.kind)) return true;
        // Circles, arcs, texts, 2D solids and lightweight polylines lie in the
        // object coordinates of their own extrusion; points, lines and 3D faces
        // are world coordinates.
        const auto world = [&e](const stVec& p) { return e.hasExtrusion ? ObjectToWorld(e.extrusion, p) : p; };
        switch (e.kind) {
        case E_LWPOLYLINE:
            for (const stVec& v : e.vertices)
                if (!Store(world(v))) return false;
            return true;
        case E_3DFACE:
        case E_SOLID: {
            const stVec& a = e.corner[0];
            const stVec& d = e.corner[3];
            const bool three = std::fabs(d.x - a.x) <= FOURTH_CORNER_TOLERANCE &&
                               std::fabs(d.y - a.y) <= FOURTH_CORNER_TOLERANCE &&
                               std::fabs(d.z - a.z) <= FOURTH_CORNER_TOLERANCE;
            for (int i = 0; i < (three ? 3 : 4); ++i)
                if (!StoreIfWanted(e.kind == E_SOLID ? world(e.corner[i]) : e.corner[i])) return false;
            return true;
        }
        case E_LINE: return StoreIfWanted(e.corner[0]) && StoreIfWanted(e.corner[1]);
        case E_ARC:
        case E_CIRCLE: return StoreIfWanted(world(e.corner[0]));
        case E_POINT: return StoreIfWanted(e.corner[0]);
        case E_TEXT: {
            std::string name;
            for (char c : e.text)
                if (c != ' ' && c != '"' && c != '\n' && c != '\r') name += c;
            return StoreIfWanted(world(e.corner[0]), name.c_str(), name.size());
        }
        case E_VERTEX: return StoreIfWanted(m_hasExtrusion ? ObjectToWorld(m_extrusion, e.corner[0]) : e.corner[0]);
        default: return true;
        }
    }

    stDxfReadOptions m_options;
    CViewerPoints m_points;
    double m_scale;
    const char* m_reason = nullptr;   // of a refused code line
    bool m_hasExtrusion = false;   // of the last POLYLINE, for its vertices
    stVec m_extrusion{0, 0, 1};
};

// ---- ".3dd" -----------------------------------------------------------------------------

constexpr double DEG = 3.14159265358979323846 / 180.0;

// ---- SkyMaster --------------------------------------------------------------------------

constexpr int SKY_NAME_FIELD = 3, SKY_LAT_FIELD = 4, SKY_LON_FIELD = 5, SKY_HEIGHT_FIELD = 6;
constexpr double LATITUDE_MAX = 90, LONGITUDE_MAX = 360;   // degrees of a position
// The receiver writes every record with the same fields; a line with more or
// fewer than the first point line has a value with a comma in it ("12,5"), and
// its fields stand where they do not belong.
constexpr char SKY_FIELD_COUNT_TEXT[] = "欄の数が最初の点の行と違います（「,」の入った数値は読めません）。";
constexpr int32_t ZONE_COUNT = 19;

// The comma-separated fields of a line, 1-based (empty fields count). A NUL
// byte belongs to its field.
std::vector<std::string> CommaFields(std::string_view line)
{
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == ',') fields.emplace_back();
        else fields.back() += c;
    }
    fields.insert(fields.begin(), std::string());
    return fields;
}

// Degrees, minutes and seconds separated by "-" (minutes and seconds may be
// left out), each part a number of 0 or more: the degrees up to maxDegrees,
// minutes and seconds below 60 (60 or more would pass for the next minute or
// degree).
eNumberFault DmsDegrees(const std::string& text, double maxDegrees, double* degrees)
{
    double part[3] = {0, 0, 0};
    stNumberRule rule;
    rule.exponent = false;
    rule.low = 0;
    size_t start = 0;
    for (int i = 0;; ++i) {
        if (i == 3) return NUMBER_NOT_NUMBER;   // a fourth part
        const size_t dash = text.find('-', start);
        const size_t stop = dash == std::string::npos ? text.size() : dash;
        rule.high = i == 0 ? maxDegrees : DMS_PART_LIMIT;
        const eNumberFault f = ReadNumberField(text.data() + start, text.data() + stop, &part[i], rule);
        if (f != NUMBER_OK) return f;
        if (i > 0 && !IsDmsPart(part[i])) return NUMBER_OUT_OF_RANGE;
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    *degrees = part[0] + part[1] / 60.0 + part[2] / 3600.0;
    return NUMBER_OK;
}

const std::string& FieldOr(const std::vector<std::string>& f, int i)
{
    static const std::string empty;
    return i < static_cast<int>(f.size()) ? f[static_cast<size_t>(i)] : empty;
}

} // namespace

// ---- Readers ------------------------------------------------------------------------------

int ReadDxfEntitiesWith(const char* path, const stDxfReadOptions& options, const stViewerReadArgs& args)
{
    MarkModified(DATA_PART_POINTS);
    CDxfPointReader reader(options, args);
    return reader.Read(path);
}

int ReadDxfEntitiesAsRnd(const char* path, const stViewerReadArgs& args)
{
    s_note = stViewerReadNote{};
    stDxfReadOptions options;
    if (g_SilentRun) {
        options.read3DFace = options.readArc = options.readCircle = options.readLine = 0;
        options.readSolid = options.readText = options.readBlock = options.readMText = options.readSpline = 0;
        options.readPoint = options.readPolyline = 1;
        options.axisMode = 1;
        options.unit = 0;
    } else {
        CDXFINP dialog(AfxGetMainWnd());
        dialog.fullMode = 0;
        if (dialog.DoModal() != IDOK) return VIEWER_READ_DONE;
        options = dialog.m_Options;
    }
    return ReadDxfEntitiesWith(path, options, args);
}

namespace {

// A line that holds no whole record, passed over: counted, the first kept.
void PassOver(int64_t line)
{
    if (s_note.linesPassedOver++ == 0) s_note.firstPassedOver = line;
}

} // namespace

eRieglLine Parse3ddLine(const char* line, size_t length, double* x, double* y, double* z, eNumberFault* fault)
{
    std::vector<std::string> tokens(1);
    for (const char c : std::string_view(line, length)) {
        if (c == ';')
            tokens.emplace_back();
        else
            tokens.back() += c;
    }
    if (tokens.front().find("m...") != std::string::npos) return RIEGL_SKIPPED;
    // The text after each token's mark, to the token's end (a NUL byte included).
    std::string_view r, status, b, inc;
    bool hasR = false, hasStatus = false, hasB = false, hasInc = false;
    for (const std::string& t : tokens) {
        const std::string_view v(t);
        if (t.find('r') != std::string::npos) r = v.substr(std::min<size_t>(1, t.size())), hasR = true;
        else if (size_t at = t.find("eTW"); at != std::string::npos) status = v.substr(at + 3), hasStatus = true;
        else if (size_t atB = t.find("eTB"); atB != std::string::npos) b = v.substr(atB + 3), hasB = true;
        else if (size_t atI = t.find("eTI"); atI != std::string::npos) inc = v.substr(atI + 3), hasInc = true;
    }
    if (!hasR || !hasStatus || !hasB || !hasInc) return RIEGL_PART;
    double distance = 0, horizontal = 0, vertical = 0;
    int64_t code = 0;
    *fault = ReadIntegerField(status.data(), status.data() + status.size(), INT64_MIN, INT64_MAX, &code);
    for (auto [text, value] : {std::pair{r, &distance}, std::pair{b, &horizontal}, std::pair{inc, &vertical}})
        if (*fault == NUMBER_OK) *fault = ReadNumberField(text.data(), text.data() + text.size(), value);
    if (*fault != NUMBER_OK) return RIEGL_BAD;
    if (code != 0) return RIEGL_SKIPPED;
    // The range is the slope distance and the vertical angle is taken from the
    // zenith (Z = r cos): the plan distance is r sin of it, so that every shot
    // lies at its range from the instrument.
    const double plan = distance * std::sin(vertical * DEG);
    *x = plan * std::cos(horizontal * DEG);
    *y = -plan * std::sin(horizontal * DEG);
    *z = distance * std::cos(vertical * DEG);
    return RIEGL_POINT;
}

int ReadRiegl3ddFile(const char* path, const stViewerReadArgs& args)
{
    s_note = stViewerReadNote{};
    CRieglPosDlg position(AfxGetMainWnd());
    position.DoModal();   // the position is taken however the dialog closed
    MarkModified(DATA_PART_POINTS);
    CViewerPoints points(args);
    points.SetOffset(position.m_X, position.m_Y, position.m_Z);
    CTextLineSource src(path);
    char* line = nullptr;
    size_t length = 0;
    while (src.Opened() && src.Next(&line, &length)) {
        if (length > 0 && line[0] == '\0') break;
        if (src.Overlong()) return points.Refuse(src.LineNumber(), LINE_TOO_LONG_TEXT);
        double x = 0, y = 0, z = 0;
        eNumberFault fault = NUMBER_OK;
        const eRieglLine r = Parse3ddLine(line, length, &x, &y, &z, &fault);
        if (r == RIEGL_BAD) return points.Refuse(src.LineNumber(), NumberFaultText(fault));
        if (r == RIEGL_PART && !IsBlankLine(line, length)) PassOver(src.LineNumber());
        if (r != RIEGL_POINT || !points.Wanted(z)) continue;
        if (!points.Store(x, y, z)) {
            CViewerPoints::Finish();
            return VIEWER_READ_NO_MEMORY;
        }
    }
    CViewerPoints::Finish();
    return src.Failed() ? VIEWER_READ_FAILED : VIEWER_READ_DONE;
}

int ReadSkyMasterLatLonFile(const char* path, const stViewerReadArgs& args)
{
    s_note = stViewerReadNote{};
    std::vector<std::string> first;
    {
        CTextLineSource src(path);
        char* line = nullptr;
        size_t length = 0;
        if (!src.Opened()) return VIEWER_READ_STOPPED;
        if (!src.Next(&line, &length)) return src.Failed() ? VIEWER_READ_FAILED : VIEWER_READ_STOPPED;
        first = CommaFields(std::string_view(line, length));
    }
    int32_t zone = g_PlaneZone;
    double firstLatitude = 0, firstLongitude = 0;
    if (DmsDegrees(FieldOr(first, SKY_LAT_FIELD), LATITUDE_MAX, &firstLatitude) == NUMBER_OK &&
        DmsDegrees(FieldOr(first, SKY_LON_FIELD), LONGITUDE_MAX, &firstLongitude) == NUMBER_OK)
        GuessPlaneZone(firstLatitude, firstLongitude, &zone);
    g_PlaneZone = zone;
    CSet_19 zoneDialog(AfxGetMainWnd());
    zoneDialog.m_Zone = g_PlaneZone;
    zoneDialog.m_ChosenDatum = g_DatumChoice == 1 ? 1 : 0;
    if (zoneDialog.DoModal() != IDOK) return VIEWER_READ_STOPPED;
    if (zoneDialog.m_Zone >= 1 && zoneDialog.m_Zone <= ZONE_COUNT) g_PlaneZone = zoneDialog.m_Zone;
    g_DatumChoice = zoneDialog.m_ChosenDatum == 1 ? 1 : 0;
    if (g_PlaneZone < 1 || g_PlaneZone > ZONE_COUNT) return VIEWER_READ_STOPPED;

    MarkModified(DATA_PART_POINTS);
    CViewerPoints points(args);
    CTextLineSource src(path);
    // A UTF-8 file gives its names in the same characters in CP932.
    src.ConvertIfUtf8();
    const auto noteUnheld = [&src] {
        s_note.unheldLines = src.UnheldLines();
        s_note.firstUnheld = src.FirstUnheldLine();
    };
    char* line = nullptr;
    size_t length = 0;
    size_t fieldCount = 0;   // of the first line with a position
    while (src.Opened() && src.Next(&line, &length)) {
        if (src.Overlong()) return points.Refuse(src.LineNumber(), LINE_TOO_LONG_TEXT);
        const std::vector<std::string> f = CommaFields(std::string_view(line, length));
        // A record without a position (no fix) is no point. A line that ends
        // before its height field without a position was cut short (or split
        // in two): it is counted among the lines passed over.
        if (FieldOr(f, SKY_LAT_FIELD).empty() || FieldOr(f, SKY_LON_FIELD).empty()) {
            if (static_cast<int>(f.size()) <= SKY_HEIGHT_FIELD && !IsBlankLine(line, length))
                PassOver(src.LineNumber());
            continue;
        }
        // An empty height is a height of 0.
        double latitude = 0, longitude = 0, height = 0;
        const std::string& h = FieldOr(f, SKY_HEIGHT_FIELD);
        eNumberFault fault = DmsDegrees(FieldOr(f, SKY_LAT_FIELD), LATITUDE_MAX, &latitude);
        if (fault == NUMBER_OK) fault = DmsDegrees(FieldOr(f, SKY_LON_FIELD), LONGITUDE_MAX, &longitude);
        if (fault == NUMBER_OK && !IsBlankLine(h.data(), h.size()))
            fault = ReadNumberField(h.data(), h.data() + h.size(), &height);
        if (fault != NUMBER_OK) return points.Refuse(src.LineNumber(), NumberFaultText(fault));
        if (fieldCount == 0) fieldCount = f.size();
        if (f.size() != fieldCount) return points.Refuse(src.LineNumber(), SKY_FIELD_COUNT_TEXT);
        if (!points.Wanted(height)) continue;
        double x = 0, y = 0;
        ZoneGeoToPlane(g_PlaneZone, g_DatumChoice, latitude, longitude, &x, &y);
        const std::string& name = FieldOr(f, SKY_NAME_FIELD);
        if (!points.Store(x, y, height, name.c_str(), name.size())) {
            CViewerPoints::Finish();
            noteUnheld();
            return VIEWER_READ_NO_MEMORY;
        }
    }
    CViewerPoints::Finish();
    noteUnheld();
    return src.Failed() ? VIEWER_READ_FAILED : VIEWER_READ_DONE;
}

const stViewerReadNote& LastViewerReadNote() { return s_note; }

namespace {

std::string ViewerFaultText(const char* path, const stViewerReadNote& note)
{
    char text[400];
    if (note.refusedLine > 0) {
        std::snprintf(text, sizeof(text), "%s\nは壊れているため読み込みませんでした。\n%lld 行目: %s", path,
                      static_cast<long long>(note.refusedLine), note.reason ? note.reason : "");
        return text;
    }
    if (note.linesPassedOver > 0)
        return std::string(path) + "\nの " + std::to_string(note.linesPassedOver) +
               " 行は途中で切れているか分かれていて点として読めないため、読み込みませんでした（最初は " +
               std::to_string(note.firstPassedOver) + " 行目）。ほかの行の点は読み込みました。";
    if (note.endedEarly && note.endLine == 0) {
        std::snprintf(text, sizeof(text), "%s\nは空です。", path);
        return text;
    }
    if (note.endedEarly) {
        std::snprintf(text, sizeof(text),
                      "%s\nは %lld 行目で途中で終わっています（最後の 0 / EOF がありません）。"
                      "そこまでにそろっていた図形だけを読み込みました。",
                      path, static_cast<long long>(note.endLine));
        return text;
    }
    return {};
}

} // namespace

std::string ViewerReadNoteText(const char* path, const stViewerReadNote& note)
{
    const std::string fault = ViewerFaultText(path, note);
    if (note.unheldLines == 0) return fault;
    return fault.empty() ? Utf8UnheldText(path, note.unheldLines, note.firstUnheld)
                         : fault + "\n" + Utf8UnheldText(nullptr, note.unheldLines, note.firstUnheld);
}

ViewerReader ViewerReaderOfKind(int32_t kind)
{
    switch (kind) {
    case IMPORT_KIND_VIEWER_DXF: return ReadDxfEntitiesAsRnd;
    case IMPORT_KIND_VIEWER_3DD: return ReadRiegl3ddFile;
    case IMPORT_KIND_VIEWER_LATLON: return ReadSkyMasterLatLonFile;
    default: return nullptr;
    }
}

// ---- Instrument position ------------------------------------------------------------------

namespace {
constexpr UINT IDC_POS_X = 1288, IDC_POS_Y = 1289, IDC_POS_Z = 1292;
constexpr int POSITION_DECIMALS = 3;
} // namespace

BEGIN_MESSAGE_MAP(CRieglPosDlg, CDialogEx)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_POS_X, IDC_POS_Z, OnEditDone)
END_MESSAGE_MAP()

CRieglPosDlg::CRieglPosDlg(CWnd* parent) : CDialogEx(IDD, parent) {}

double* CRieglPosDlg::Field(UINT id)
{
    switch (id) {
    case IDC_POS_X: return &m_X;
    case IDC_POS_Y: return &m_Y;
    case IDC_POS_Z: return &m_Z;
    default: return nullptr;
    }
}

BOOL CRieglPosDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    for (UINT id : {IDC_POS_X, IDC_POS_Y, IDC_POS_Z}) {
        *Field(id) = 0;
        SetDlgItemText(id, "0.000");
    }
    return TRUE;
}

void CRieglPosDlg::OnEditDone(UINT id)
{
    double* value = Field(id);
    if (!value) return;
    // The offset moves every point read: a text that is no number keeps the value before it.
    CString text;
    GetDlgItemText(id, text);
    ReadTypedNumber(text.GetString(), value);
    // Three decimals, more where the value has them: the text shown is read
    // again at "OK", and it must give back the position typed.
    SetDlgItemText(id, ExactDecimalText(*value, POSITION_DECIMALS).c_str());
}

void CRieglPosDlg::TakeAll()
{
    for (UINT id : {IDC_POS_X, IDC_POS_Y, IDC_POS_Z}) OnEditDone(id);
}

void CRieglPosDlg::OnOK()
{
    for (UINT id : {IDC_POS_X, IDC_POS_Y, IDC_POS_Z}) {
        double v = 0.0;
        if (!TakeTypedNumber(this, static_cast<int>(id), &v)) return;
    }
    TakeAll();
    CDialogEx::OnOK();
}

void CRieglPosDlg::OnCancel()
{
    TakeAll();
    CDialogEx::OnCancel();
}
