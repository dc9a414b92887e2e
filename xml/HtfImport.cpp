// HTF map files into the background vector store.

#include "xml/HtfImport.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "app/ViewRequests.h"
#include "background/RasterTracer.h"
#include "dxf/DxfGeoref.h"
#include "exchange/TextLineSource.h"
#include "platform/base/WinConst.h"
#include "xml/DemGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <string_view>
#include <vector>

namespace {

enum HtfCoordSystem { HTF_REALM = 0, HTF_BLSECOND = 1, HTF_BLDEGREE = 2, HTF_NORMALIZED = 3 };

constexpr size_t WORDS_FROM = 5;         // the words of "%LINE", "%AREA" and "%POINT" start at this byte
constexpr size_t MESH_CODE_FROM = 9;     // the code of "%MESHCODE"
constexpr size_t DOMAIN_FROM = 12;       // the numbers of "%COORDDOMAIN"
constexpr double SECONDS_PER_DEGREE = 3600.0;
constexpr char HTF_NO_SHEET[] = "図郭のメッシュコードになっていません";

// Words of text separated by single blanks: two blanks in a row give an empty word.
std::vector<std::string_view> SplitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == ' ') {
            words.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return words;
}

// A word of a record line read whole; an empty word is 0.
template <class T>
eNumberFault Word(std::string_view w, T* value)
{
    if (w.empty()) {
        *value = 0;
        return NUMBER_OK;
    }
    if constexpr (std::is_same_v<T, double>) return ReadNumberField(w.data(), w.data() + w.size(), value);
    else return ReadIntegerField(w.data(), w.data() + w.size(), std::numeric_limits<T>::min(),
                                 std::numeric_limits<T>::max(), value);
}

// The lines of the file, with one line that may be handed back.
class CHtfLines {
public:
    // A UTF-8 file is read as the same characters in CP932.
    explicit CHtfLines(const char* path) : m_src(path) { m_src.ConvertIfUtf8(); }
    bool Opened() const { return m_src.Opened(); }
    // The message of the lines that held characters CP932 lacks; empty for none.
    std::string UnheldText() const
    {
        return Utf8UnheldText(nullptr, m_src.UnheldLines(), m_src.FirstUnheldLine());
    }
    bool Failed() const { return m_src.Failed(); }
    bool Next(std::string& line)
    {
        if (m_back) {
            m_back = false;
            line.swap(m_pending);
            return true;
        }
        char* text;
        size_t length;
        if (m_overlong || !m_src.Next(&text, &length)) return false;
        // A line past what the reader sees ends the lines: its values would read cut short.
        if (m_src.Overlong()) {
            m_overlong = m_src.LineNumber();
            return false;
        }
        line.assign(text, length);
        return true;
    }
    // The line too long to be read whole that ended the lines; 0 for none.
    int64_t OverlongLine() const { return m_overlong; }
    // The 1-based number of the line Next gave last (a line handed back is the
    // one read last from the file).
    int64_t Number() const { return m_src.LineNumber(); }
    void HandBack(std::string& line)
    {
        m_pending.swap(line);
        m_back = true;
    }

private:
    CTextLineSource m_src;
    std::string m_pending;
    bool m_back = false;
    int64_t m_overlong = 0;
};

bool StartsRecord(const std::string& line)
{
    const size_t first = line.find_first_not_of(' ');
    return first != std::string::npos && line[first] == '%';
}

class CHtfReader {
public:
    CHtfReader(bool scan, const stMapClassStyle& style, CMapVectorSink* sink)
        : m_scan(scan), m_style(style), m_sink(sink)
    {
        InitEllipsoidByKey(&m_ell, DatumEllipsoidKey(g_DatumChoice));
    }
    // False once the reading ends early (the scan found its position, or the store is full).
    bool Line(std::string& line, CHtfLines& lines);

    int64_t records = 0;          // keyword lines recognised
    stMapNumberFault bad;         // a number that is no number of its kind: the read ends
    int64_t cutShortLine = 0;     // the first record whose lines ended before its count (0 none)
    bool unplacedSheet = false;   // a sheet whose domain or corners give no transform
    bool scanDone = false;

private:
    void CoordSystem(const std::string& line);
    bool Domain(const std::string& line, int64_t number);
    bool MeshCode(const std::string& line, int64_t number);
    // Keeps f at line number; false (the read ends) when it is a fault. The
    // scan looks only for a position: it passes faults by.
    bool Good(int64_t number, eNumberFault f) { return m_scan || !bad.Note(number, f); }
    bool Polyline(const std::string& line, CHtfLines& lines);
    bool Point(const std::string& line, CHtfLines& lines);
    // The next coordinate line of a record: End at the end of the file or at
    // the next record (handed back); Bad for a line that is no two numbers,
    // or no latitude and longitude in a geographic system (kept in bad).
    enum class Coordinates { Read, Bad, End };
    Coordinates NextCoordinates(CHtfLines& lines, double* c1, double* c2);
    // The latitude and longitude in degrees of a line's two numbers (longitude
    // first); false when the system is not geographic.
    bool LatLong(double c1, double c2, double* latitude, double* longitude) const;
    // False when the scan ends here.
    bool ToPlane(double c1, double c2, double* X, double* Y);
    void RegisterSheet();
    void SetClass(int32_t code);

    const bool m_scan;
    const stMapClassStyle& m_style;
    CMapVectorSink* m_sink;
    stEllipsoid m_ell{};
    int m_system = HTF_REALM;
    double m_domain[4] = {};
    bool m_domainKnown = false, m_meshKnown = false, m_registered = false;
    bool m_sheetFailed = false;   // a range or sheet was given but gives no transform
    double m_sheet[4][2] = {};    // (Y, X) of SW, NW, NE, SE
    double m_tx = 0, m_ty = 0, m_invA = 1, m_invB = 1;
    int32_t m_subcode = 0;
    std::string m_label;
    int m_class = MAP_CLASS_COUNT - 1;
};

bool CHtfReader::Line(std::string& line, CHtfLines& lines)
{
    const char* s = line.c_str();
    if (std::strstr(s, "%COORDSYSTEM")) CoordSystem(line);
    else if (std::strstr(s, "%COORDDOMAIN")) {
        if (!Domain(line, lines.Number())) return false;
    } else if (std::strstr(s, "%MESHCODE")) {
        if (!MeshCode(line, lines.Number())) return false;
    } else if (std::strstr(s, "%LINE") || std::strstr(s, "%AREA")) return Polyline(line, lines);
    else if (std::strstr(s, "%POINT")) return Point(line, lines);
    else return true;
    ++records;
    return !scanDone;
}

void CHtfReader::CoordSystem(const std::string& line)
{
    m_system = HTF_REALM;
    if (line.find("REALM") != std::string::npos) m_system = HTF_REALM;
    else if (line.find("BLSECOND") != std::string::npos) m_system = HTF_BLSECOND;
    else if (line.find("BLDEGREE") != std::string::npos) m_system = HTF_BLDEGREE;
    else if (line.find("NORMALIZED") != std::string::npos) m_system = HTF_NORMALIZED;
}

bool CHtfReader::Domain(const std::string& line, int64_t number)
{
    // The words after the keyword; fewer than four numbers leave the range unknown.
    std::vector<std::string_view> w;
    const std::string_view rest = line.size() > DOMAIN_FROM ? std::string_view(line).substr(DOMAIN_FROM) : "";
    for (std::string_view word : SplitWords(rest))
        if (!word.empty()) w.push_back(word);
    if (w.size() < 4) {
        m_sheetFailed = true;
        return true;
    }
    double d[4];
    for (int k = 0; k < 4; ++k)
        if (!Good(number, ReadNumberField(w[k].data(), w[k].data() + w[k].size(), &d[k]))) return false;
    std::memcpy(m_domain, d, sizeof d);
    m_domainKnown = true;
    if (m_meshKnown && !m_scan) RegisterSheet();
    return true;
}

bool CHtfReader::MeshCode(const std::string& line, int64_t number)
{
    int64_t code = 0;
    const char* from = line.c_str() + std::min(line.size(), MESH_CODE_FROM);
    if (!Good(number, ReadIntegerField(from, line.c_str() + line.size(), INT64_MIN, INT64_MAX, &code))) return false;
    stMapSheet sheet;
    if (!MapMeshSheet(code, &sheet)) {
        // A code that names no sheet would leave the map on a wrong one or
        // unplaced; 0 or less is taken as no code.
        if (code > 0 && !m_scan) bad.Refuse(number, HTF_NO_SHEET);
        return code <= 0 || m_scan;
    }
    if (m_scan) {
        GuessPlaneZone(sheet.south, sheet.west, &g_PlaneZone);
        scanDone = true;
        return true;
    }
    const double corner[4][2] = {
        {sheet.south, sheet.west}, {sheet.north, sheet.west}, {sheet.north, sheet.east}, {sheet.south, sheet.east}};
    for (int i = 0; i < 4; ++i) {
        double X, Y;
        MapGeoToPlane(m_ell, corner[i][0], corner[i][1], &X, &Y);
        m_sheet[i][0] = Y, m_sheet[i][1] = X;
    }
    m_meshKnown = true;
    m_registered = false;
    if (m_domainKnown) RegisterSheet();
    return true;
}

// The sheet's corners take the domain's corners: (d3, d1) the south-west,
// (d3, d2) the north-west, (d4, d2) the north-east and (d4, d1) the south-east.
void CHtfReader::RegisterSheet()
{
    stDxfGeoref& g = g_DxfGeoref;
    const double* d = m_domain;
    const double drawing[4][2] = {{d[2], d[0]}, {d[2], d[1]}, {d[3], d[1]}, {d[3], d[0]}};
    for (int i = 0; i < 4; ++i) {
        g.drawing[i][0] = drawing[i][0], g.drawing[i][1] = drawing[i][1];
        g.survey[i][0] = m_sheet[i][0], g.survey[i][1] = m_sheet[i][1];
        g.pointFlag[i] = 1;
    }
    g.pointFlag[0] = 2;
    g.projective = 0;
    m_registered = FitDxfCornerTransform() == 0 && g.a != 0 && g.b != 0;
    if (!m_registered) {
        m_sheetFailed = true;
        return;
    }
    g.inForce = 1;
    m_tx = g.tx, m_ty = g.ty;
    m_invA = 1 / g.a, m_invB = 1 / g.b;
}

bool CHtfReader::ToPlane(double c1, double c2, double* X, double* Y)
{
    double latitude = 0, longitude = 0;
    const bool geographic = LatLong(c1, c2, &latitude, &longitude);
    if (m_scan) {
        if (geographic) GuessPlaneZone(latitude, longitude, &g_PlaneZone);
        scanDone = true;
        return false;
    }
    if (geographic) {
        MapGeoToPlane(m_ell, latitude, longitude, X, Y);
        return true;
    }
    switch (m_system) {
    case HTF_NORMALIZED:
        if (m_registered) {
            g_RasterTracer.MapToGround((c2 - m_ty) * m_invB, (c1 - m_tx) * m_invA, Y, X);
            break;
        }
        if (m_sheetFailed) unplacedSheet = true;
        [[fallthrough]];
    default: *X = c2, *Y = c1; break;
    }
    return true;
}

CHtfReader::Coordinates CHtfReader::NextCoordinates(CHtfLines& lines, double* c1, double* c2)
{
    std::string line;
    if (!lines.Next(line)) return Coordinates::End;
    if (StartsRecord(line)) {
        lines.HandBack(line);
        return Coordinates::End;
    }
    if (!Good(lines.Number(), MapTwoNumbers(line, c1, c2))) return Coordinates::Bad;
    double latitude = 0, longitude = 0;
    if (LatLong(*c1, *c2, &latitude, &longitude) && MapLatLongFault(latitude, longitude) != NUMBER_OK) {
        Good(lines.Number(), NUMBER_OUT_OF_RANGE);
        return Coordinates::Bad;
    }
    return Coordinates::Read;
}

bool CHtfReader::LatLong(double c1, double c2, double* latitude, double* longitude) const
{
    const double unit = m_system == HTF_BLSECOND ? SECONDS_PER_DEGREE : 1.0;
    *latitude = c2 / unit, *longitude = c1 / unit;
    return m_system == HTF_BLSECOND || m_system == HTF_BLDEGREE;
}

void CHtfReader::SetClass(int32_t code) { m_class = HtfFeatureClass(code, m_subcode); }

bool CHtfReader::Polyline(const std::string& line, CHtfLines& lines)
{
    ++records;
    const std::vector<std::string_view> w =
        SplitWords(line.size() > WORDS_FROM ? std::string_view(line).substr(WORDS_FROM) : std::string_view());
    const int64_t number = lines.Number();
    int64_t n = 0;
    int32_t code = 0;
    double elevation = 0;
    // The count is never left empty: an empty count would hide the record's points.
    if (w.size() > 1 && !Good(number, w[1].empty() ? NUMBER_EMPTY : Word(w[1], &n))) return false;
    if (w.size() > 2 && !Good(number, Word(w[2], &code))) return false;
    if (w.size() > 3 && !Good(number, Word(w[3], &m_subcode))) return false;
    if (w.size() > 4 && !Good(number, Word(w[4], &elevation))) return false;
    SetClass(code);
    bool first = true;
    for (int64_t i = 0; i < n; ++i) {
        double c1, c2;
        const Coordinates got = NextCoordinates(lines, &c1, &c2);
        if (got == Coordinates::End) {
            if (!cutShortLine) cutShortLine = number;
            break;
        }
        if (got == Coordinates::Bad) return m_scan;
        stDxfVertex r{};
        if (!ToPlane(c1, c2, &r.X, &r.Y)) return false;
        r.kind = first ? DXF_KIND_FIRST : DXF_KIND_CONTINUE;
        first = false;
        r.origX = r.X, r.origY = r.Y;
        r.Z = elevation;
        r.layer = m_style.layer[m_class];
        r.colour = m_style.colour[m_class];
        if (!m_sink->Append(r)) return false;
    }
    return true;
}

bool CHtfReader::Point(const std::string& line, CHtfLines& lines)
{
    ++records;
    const std::vector<std::string_view> w =
        SplitWords(line.size() > WORDS_FROM ? std::string_view(line).substr(WORDS_FROM) : std::string_view());
    const int64_t number = lines.Number();
    int32_t code = 0;
    if (w.size() > 1 && !Good(number, Word(w[1], &code))) return false;
    if (w.size() > 2 && !Good(number, Word(w[2], &m_subcode))) return false;
    if (w.size() > 3) m_label.assign(w[3]);
    SetClass(code);
    double c1, c2;
    const Coordinates got = NextCoordinates(lines, &c1, &c2);
    if (got == Coordinates::Bad) return m_scan;
    if (got == Coordinates::End && !cutShortLine) cutShortLine = number;
    if (got != Coordinates::Read) return true;
    stDxfVertex r{};
    if (!ToPlane(c1, c2, &r.X, &r.Y)) return false;
    r.kind = DXF_KIND_TEXT;
    r.origX = r.X, r.origY = r.Y;
    r.textHeight = m_style.textHeight;
    r.layer = m_style.layer[m_class];
    r.colour = m_style.colour[m_class];
    SetVectorText(r, m_label.data(), m_label.size());
    return m_sink->Append(r);
}

} // namespace

int HtfFeatureClass(int32_t code, int32_t subcode)
{
    if (code == 111) return subcode == 2 ? 1 : subcode == 3 ? 2 : 0;
    if (code == 121 || code == 122) return subcode >= 2 && subcode <= 6 ? 2 + subcode : 3;
    return 9;
}

bool MapMeshSheet(int64_t code, stMapSheet* sheet)
{
    if (code <= 0) return false;
    if (code <= 10000) {
        const int64_t pq = code / 100, rs = code % 100;
        sheet->south = pq / 1.5;
        sheet->west = 100.0 + rs;
        sheet->north = sheet->south + 2.0 / 3.0;
        sheet->east = sheet->west + 1.0;
        return true;
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(code));
    if (std::strlen(digits) < 6) return false;
    const auto digit = [&](int i) { return digits[i] - '0'; };
    const int pq = digit(0) * 10 + digit(1), rs = digit(2) * 10 + digit(3), t = digit(4), u = digit(5);
    if (t > 7 || u > 7) return false;   // eight rows and columns to a first-level sheet
    sheet->south = (pq + t * 0.125) / 1.5;
    sheet->west = 100.0 + rs + u * 0.125;
    sheet->north = sheet->south + 1.0 / 12.0;
    sheet->east = sheet->west + 0.125;
    return true;
}

int ImportHtfFile(int32_t scan, const char* path, int32_t fileIndex, const stMapClassStyle& style)
{
    CHtfLines lines(path);
    if (!lines.Opened()) return -1;
    SetVectorStoreNamesFrom(path);
    if (scan) {
        CMapVectorSink* none = nullptr;
        CHtfReader reader(true, style, none);
        std::string line;
        while (lines.Next(line) && reader.Line(line, lines)) {}
        return 0;
    }
    CHeldDrawing held;
    if (!AskDiscardVectorsForFirstFile(fileIndex, path, &held)) return -1;
    ShowWaitCursor(true);
    const stDxfGeoref georefBefore = g_DxfGeoref;   // a sheet registers itself there
    CMapVectorSink sink;
    CHtfReader reader(false, style, &sink);
    std::string line;
    while (lines.Next(line) && reader.Line(line, lines)) {}
    if (lines.OverlongLine()) reader.bad.Refuse(lines.OverlongLine(), LINE_TOO_LONG_TEXT);
    // A file refused puts back the drawing let go for it.
    const auto done = [&](int result) {
        sink.Finish();
        if (result != 0) held.PutBack();
        ShowWaitCursor(false);
        return result;
    };
    if (sink.Failed()) {
        ReportVectorStoreFull(path);
        return done(-1);
    }
    if (reader.bad.Any()) {
        // The store and its georeference as they were before the file.
        sink.Abandon();
        g_DxfGeoref = georefBefore;
        held.PutBack();
        ShowWaitCursor(false);
        ReportMapNumberFault(path, reader.bad);
        return -1;
    }
    if (lines.Failed()) {
        sink.Abandon();
        ReportMapFile(path, "を読み込めません。このファイルの背景データは読み込みませんでした。", MB_ICONERROR);
        return done(-1);
    }
    if (reader.records == 0) {
        ReportMapFile(path, "には HTF のレコードがありません。", MB_ICONEXCLAMATION);
        return done(0);
    }
    std::string problems;
    if (reader.cutShortLine)
        problems += "座標の行が足りないレコードがありました (ファイルの終わりか次のレコードまでを読みました。最初は " +
                    std::to_string(reader.cutShortLine) + " 行目)。\n";
    if (reader.unplacedSheet) problems += "図郭を決められない正規化座標は変換せずに読みました。\n";
    problems += lines.UnheldText();
    if (!problems.empty()) ReportMapFile(path, problems.c_str(), MB_ICONEXCLAMATION);
    return done(0);
}
