// RoadGM XML and GPX tracks into the alignment, read by scanning for their tags.

#include "xml/RoadGmImport.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "app/GroundResults.h"
#include "app/Report.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "dxf/DxfLayers.h"
#include "exchange/TextLineSource.h"
#include "platform/base/CString.h"
#include "platform/res/Resources.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "xml/DemGrid.h"
#include "xml/MapStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr UINT IDS_ROUTE_MEMORY = 5797;   // "路線データ用のメモリが確保できませんでした。"
constexpr const char* TEXT_ALSO_VECTORS =
    "ベクトルデータ（背景DXF）形式にも読み込みますか？\n（現在のベクトルデータは破棄されます）";
constexpr const char* TEXT_TOO_MANY_IPS = "IP点が多すぎます。500点までを読み込みました。";
constexpr const char* TEXT_HALF_POSITION = "緯度（lat）と経度（lon）の一方がありません。";
constexpr const char* TEXT_TAG_SPLIT = "要素のタグが次の行へ続いています。この形式は 1 行に 1 要素で読みます。";
constexpr int32_t STATION_GROW_MIN = 50;
constexpr int32_t GPX_STATION_RESERVE = 100000;
constexpr double GPX_MIN_STEP = 1.0;      // metres between two stations of a track
constexpr int32_t GPX_KIND_TIMED = 1;     // a track station that carries its time as its name

// Yes: the drawing held is discarded and the points are written into the store too.
bool AskAlsoVectors()
{
    if (ReportMessage(TEXT_ALSO_VECTORS, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    DiscardDxfStore();
    return true;
}

// Room for one more station; grows by a quarter of the array at least. False
// (after the message) when it cannot grow: the stations held stay.
bool RoomForStation()
{
    return RoomInStationArray(g_RsnStationCount, &g_RsnStationCapacity, ResizeRsnArray, 2, STATION_GROW_MIN);
}

void AppendStation(int32_t kind, const char* name, double chainage, double X, double Y, double Z)
{
    stRsnStation& s = g_RsnStations[++g_RsnStationCount];
    s = stRsnStation{};
    s.kind = kind;
    s.number = g_RsnStationCount;
    SetCutName(s.name, sizeof s.name, name, RSN_NAME_BYTES - 1);
    s.chainage = chainage;
    s.x = s.leftX = s.rightX = X;
    s.y = s.leftY = s.rightY = Y;
    s.profileHeight = Z;
}

// The background records of one file, when the user wanted them.
class CVectorWriter {
public:
    explicit CVectorWriter(bool wanted, const char* path) : m_path(path)
    {
        if (wanted) m_sink.emplace();
    }
    // False once the store could not grow (reported once; this file's records taken away).
    bool Write(uint8_t kind, double X, double Y, double Z, int32_t layer, int32_t colour, const std::string& text,
               double textHeight)
    {
        if (!m_sink) return true;
        stDxfVertex r{};
        r.kind = kind;
        r.X = r.origX = X;
        r.Y = r.origY = Y;
        r.Z = Z;
        r.layer = layer;
        r.colour = colour;
        r.textHeight = textHeight;
        SetVectorText(r, text.c_str(), text.size());
        if (m_sink->Append(r)) return true;
        if (m_sink->Failed()) {
            ReportVectorStoreFull(m_path);
            m_sink.reset();
            return false;
        }
        return true;
    }
    void Finish()
    {
        if (m_sink) m_sink->Finish();
    }

private:
    std::optional<CMapVectorSink> m_sink;
    const char* m_path;
};

// ---- RoadGM ------------------------------------------------------------------------------------

struct stRoadGmPoint {
    std::string name;
    double x = 0, y = 0;
};

class CRoadGmReader {
public:
    // check: every number is read and nothing is stored (the pass that finds a
    // bad number before the alignment is emptied).
    CRoadGmReader(bool vectors, const char* path, bool check = false) : m_vectors(vectors, path), m_check(check) {}
    // False once memory ran out, or at a number that is no number (Fault()).
    bool Line(const std::string& line, int64_t number);
    // The first line whose element tag goes on over the next line, or 0.
    int64_t SplitLine() const { return m_splitLine; }
    void End()
    {
        CloseBlock();
        m_vectors.Finish();
    }
    const stMapNumberFault& Fault() const { return m_fault; }

private:
    enum Block { NONE, PIS, ELEMENT_POINTS, INTERMEDIATE, ELEMENT };
    bool ReadLine(const std::string& line, int64_t number);
    void ReadPoint(const std::string& line);
    bool AppendIp(const char* name, double x, double y);
    void CloseBlock();
    void ApplyElement();

    // attr's number read whole into *value (kept without attr); the fault kept.
    void Number(const std::string& line, const char* attr, double* value)
    {
        m_fault.Note(m_number, MapAttrNumber(line, attr, value));
    }

    CVectorWriter m_vectors;
    const bool m_check;
    int64_t m_number = 0;          // the line at hand
    int64_t m_elementNumber = 0;   // the line of m_elementLine
    int64_t m_splitLine = 0;
    stMapNumberFault m_fault;
    Block m_block = NONE;
    stRoadGmPoint m_point;              // attribute values kept from line to line
    double m_distance = 0;
    bool m_elementPoints = false;
    stRoadGmPoint m_firstElement, m_lastElement;
    int32_t m_elementIp = 0;            // IP of the current geometric element
    std::string m_elementLine;          // its last line
    bool m_tooMany = false;
};

void CRoadGmReader::ReadPoint(const std::string& line)
{
    Number(line, "x=", &m_point.x);
    Number(line, "y=", &m_point.y);
}

bool CRoadGmReader::AppendIp(const char* name, double x, double y)
{
    if (g_IpCount >= IP_TABLE_SIZE) {
        if (!m_tooMany) ReportMessage(TEXT_TOO_MANY_IPS, MB_OK | MB_ICONEXCLAMATION);
        m_tooMany = true;
        return false;
    }
    stIpPoint& ip = g_IpPoints[++g_IpCount];
    ip = stIpPoint{};
    SetCutName(ip.name, sizeof ip.name, name, IP_NAME_KEPT);
    ip.x = x, ip.y = y;
    return true;
}

void CRoadGmReader::CloseBlock()
{
    if (m_check) {
        if (m_block == ELEMENT) ApplyElement();
        m_block = NONE;
        return;
    }
    if (m_block == PIS && g_IpCount >= 1 && m_elementPoints) {
        // The end of the route at the last element point; the last record stays EP.
        if (g_IpCount >= IP_TABLE_SIZE) --g_IpCount;
        AppendIp("EP", m_lastElement.x, m_lastElement.y);
    } else if (m_block == ELEMENT_POINTS && m_elementPoints) {
        g_IpCount = 0;
        AppendIp("BP", m_firstElement.x, m_firstElement.y);
    } else if (m_block == ELEMENT) {
        ApplyElement();
    }
    // BP and EP carry number 0, the PIs their place after BP.
    for (int32_t i = 1; i <= g_IpCount; ++i) {
        const bool end = std::strcmp(g_IpPoints[i].name, "BP") == 0 || std::strcmp(g_IpPoints[i].name, "EP") == 0;
        g_IpPoints[i].number = end ? 0 : i - 1;
    }
    m_block = NONE;
}

void CRoadGmReader::ApplyElement()
{
    const std::string& l = m_elementLine;
    // " Radius=" with its blank, so that StartRadius= and EndRadius= are not taken for it.
    double radius = 0, s = 0, e = 0, a = 0;
    const int64_t number = m_number;
    m_number = m_elementNumber;
    Number(l, " Radius=", &radius);
    Number(l, "StartRadius=", &s);
    Number(l, "EndRadius=", &e);
    Number(l, "A=", &a);
    m_number = number;
    if (m_check || m_elementIp <= 0) return;
    radius = std::fabs(radius), s = std::fabs(s), e = std::fabs(e), a = std::fabs(a);
    stIpPoint& ip = g_IpPoints[m_elementIp];
    if (radius > 0) ip.radius = radius;
    if (s < 0.001 && e > 0.001) ip.a1 = a;
    if (s > 0.001 && e < 0.001) ip.a2 = a;
}

// A tag opened on the line and not closed there: its attributes go on over the next line.
bool TagLeftOpen(const std::string& line)
{
    const size_t open = line.rfind('<');
    return open != std::string::npos && line.find('>', open) == std::string::npos;
}

bool CRoadGmReader::Line(const std::string& line, int64_t number)
{
    // The reader takes an element's attributes from its line: those on a line
    // after it would be missed, and the element before would give them.
    if (m_splitLine == 0 && (m_block != NONE || line.find("<GmElement") != std::string::npos) && TagLeftOpen(line))
        m_splitLine = number;
    return ReadLine(line, number);
}

bool CRoadGmReader::ReadLine(const std::string& line, int64_t number)
{
    m_number = number;
    if (m_block != NONE) {
        const char* closing = m_block == PIS              ? "</PIs>"
                              : m_block == ELEMENT_POINTS ? "</ElementPnts>"
                              : m_block == INTERMEDIATE   ? "</IntermediatePnts>"
                                                          : "</GmElement>";
        if (line.find(closing) != std::string::npos) {
            CloseBlock();
            return !m_fault.Any();
        }
        if (m_block == ELEMENT) {
            m_elementLine = line;
            m_elementNumber = number;
            return true;
        }
        // Each element opening in the block is one point; other lines (closing tags, blank lines) are not.
        const char* opening = m_block == PIS ? "<PI " : m_block == ELEMENT_POINTS ? "<ElementPnt " : "<IntermediatePnt ";
        if (line.find(opening) == std::string::npos) return true;
        m_point.name = MapAttrText(line, " Name=");
        ReadPoint(line);
        if (m_block == INTERMEDIATE) Number(line, "CumulativeDist=", &m_distance);
        if (m_check || m_fault.Any()) return !m_fault.Any();
        if (m_block == PIS) {
            if (!m_vectors.Write(DXF_KIND_TEXT, m_point.x, m_point.y, 0, 1, 1, m_point.name, 1.0)) return false;
            AppendIp(m_point.name.c_str(), m_point.x, m_point.y);
        } else if (m_block == ELEMENT_POINTS) {
            if (!m_vectors.Write(DXF_KIND_TEXT, m_point.x, m_point.y, 0, 2, 2, m_point.name, 1.0)) return false;
            if (!m_elementPoints) m_firstElement = m_point;
            m_lastElement = m_point;
            m_elementPoints = true;
        } else {
            if (!m_vectors.Write(DXF_KIND_TEXT, m_point.x, m_point.y, 0, 3, 3, m_point.name, 1.0)) return false;
            if (!RoomForStation()) return false;
            AppendStation(RSN_KIND_STRAIGHT, m_point.name.c_str(), m_distance, m_point.x, m_point.y, 0);
        }
        return true;
    }
    if (line.find("<PIs>") != std::string::npos) {
        m_block = PIS;
    } else if (line.find("<ElementPnts>") != std::string::npos) {
        m_block = ELEMENT_POINTS;
    } else if (line.find("<IntermediatePnts>") != std::string::npos) {
        m_block = INTERMEDIATE;
    } else if (line.find("<GmElement Name") != std::string::npos) {
        m_block = ELEMENT;
        m_elementLine = line;
        m_elementNumber = number;
        // Cut as the IP names are, so that a name cut inside a character still matches.
        char name[IP_NAME_KEPT + 1] = {};
        SetCutName(name, sizeof name, MapAttrText(line, "RefPI="), IP_NAME_KEPT);
        m_elementIp = 0;
        for (int32_t i = 1; i <= g_IpCount; ++i)
            if (std::strncmp(g_IpPoints[i].name, name, IP_NAME_BYTES) == 0) m_elementIp = i;
        if (line.find("/>") != std::string::npos) CloseBlock();
    }
    return !m_fault.Any();
}

// ---- GPX ---------------------------------------------------------------------------------------

// The two digits of a time at at (blanks around them), within high; the fault otherwise.
eNumberFault TwoDigits(const std::string& text, size_t at, int32_t high, int32_t* value)
{
    if (at + 2 > text.size()) return NUMBER_EMPTY;
    return ReadIntegerField(text.data() + at, text.data() + at + 2, 0, high, value);
}

// Hours since the first time of a track: hh + mm / 60 + ss / 3600 of a
// "hh:mm:ss" name (the reader writes them; a part that is none counts 0).
double HoursOfName(const char* name)
{
    const std::string text = name;
    int32_t h = 0, m = 0, s = 0;
    TwoDigits(text, 0, 99, &h);
    TwoDigits(text, 3, 99, &m);
    TwoDigits(text, 6, 99, &s);
    return h + m / 60.0 + s / 3600.0;
}

// What may follow the seconds of a time: a fraction, then "Z" or an offset
// (+hh:mm, -hhmm), then blanks and line ends.
bool TimeTailOk(const std::string& tail)
{
    size_t i = 0;
    const auto digits = [&](size_t n) {
        for (size_t k = 0; k < n; ++k, ++i)
            if (i >= tail.size() || tail[i] < '0' || tail[i] > '9') return false;
        return true;
    };
    if (i < tail.size() && tail[i] == '.') {
        ++i;
        if (!digits(1)) return false;
        while (i < tail.size() && tail[i] >= '0' && tail[i] <= '9') ++i;
    }
    if (i < tail.size() && tail[i] == 'Z') {
        ++i;
    } else if (i < tail.size() && (tail[i] == '+' || tail[i] == '-')) {
        ++i;
        if (!digits(2)) return false;
        if (i < tail.size() && tail[i] == ':') ++i;
        if (!digits(2)) return false;
    }
    while (i < tail.size() && std::strchr(" \t\r\n", tail[i])) ++i;
    return i == tail.size();
}

// Whether the tag name at from in piece is that of a point (trkpt, rtept, wpt).
bool GpxPointTag(const std::string& piece, size_t from)
{
    for (const char* name : {"trkpt", "rtept", "wpt"}) {
        const size_t n = std::strlen(name);
        if (piece.compare(from, n, name) == 0 && from + n < piece.size() &&
            std::string_view(" \t\r\n/>").find(piece[from + n]) != std::string_view::npos)
            return true;
    }
    return false;
}

// The text of an element as one number (blanks and line ends around it).
eNumberFault ElementNumber(const std::string& text, double* value)
{
    size_t b = 0, e = text.size();
    while (b < e && std::strchr(" \t\r\n", text[b])) ++b;
    while (e > b && std::strchr(" \t\r\n", text[e - 1])) --e;
    return ReadNumberField(text.data() + b, text.data() + e, value);
}

// The text after the piece up to the next character stop (not included).
std::string TextAfter(const std::string& text, size_t from, char stop)
{
    const size_t end = text.find(stop, from);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

bool WriteSectionHeaders()
{
    const int32_t count = g_RsnStationCount;
    if (g_OdnCapacity < count + 10) {
        g_OdnCapacity = count + 50;
        ResizeOdnBlocks();
    }
    ClearOdnBlocks();
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return false;
    int32_t written = 0;
    for (int32_t i = 1; i <= count; ++i) {
        stOdnStation* h = GetOdnRecord(lock.Block(), i);
        if (!h) break;
        const stRsnStation& s = g_RsnStations[i];
        *h = stOdnStation{};
        h->number = i;
        h->chainage = s.chainage;
        h->groundHeight = s.profileHeight;
        h->centreX = s.x, h->centreY = s.y;
        std::snprintf(h->name, sizeof h->name, "%s", s.name);
        written = i;
    }
    g_OdnCount = written;
    g_OdnExtraRecords = 0;
    MarkModified(DATA_PART_SECTIONS);
    g_OdnShownCount = count;
    g_ProfilePointCount = 0;
    g_SectionsComputed = 1;
    NoteResultReadFromFile(GROUND_RESULT_SECTIONS);
    g_ShowSections = -1;
    return true;
}

} // namespace

void NameStationsBySpeed(stRsnStation* stations, int32_t count)
{
    bool first = true;
    double tPrev = 0, cPrev = 0, day = 0;
    for (int32_t i = 1; i <= count; ++i) {
        stRsnStation& s = stations[i];
        if (s.kind != GPX_KIND_TIMED) continue;
        double t = HoursOfName(s.name) + day;
        // A clock that went back passed midnight.
        if (!first && t < tPrev - 0.0001) day += 24, t += 24;
        if (!first && std::fabs(t - tPrev) > 0.0001)
            std::snprintf(s.name, sizeof s.name, "%.0lfkm/h", std::fabs(s.chainage - cPrev) / std::fabs(t - tPrev) * 0.001);
        first = false;
        tPrev = t, cPrev = s.chainage;
    }
}

int ImportRoadGmXml(const char* path)
{
    // Each line in turn, decoded; false when the reader refuses one, or at a
    // line it cannot see whole (overlong: its values would read cut short).
    int64_t overlong = 0;
    // A document that does not declare its encoding is taken by its bytes.
    const bool bytesUtf8 = IsUtf8Text(path);
    int64_t unheldLines = 0, firstUnheld = 0;   // of the last walk: lines with characters CP932 lacks
    const auto walk = [&](CRoadGmReader& reader) {
        CTextLineSource src(path);
        if (bytesUtf8) src.ConvertFromUtf8();
        char* text = nullptr;
        size_t length = 0;
        bool whole = true;
        while (whole && src.Next(&text, &length)) {
            if (src.Overlong()) {
                overlong = src.LineNumber();
                whole = false;
                break;
            }
            // The UTF-8 mark before the first line, or the encoding the first
            // line declares, says how the file is taken.
            const bool declares =
                src.LineNumber() == 1 && std::string_view(text, length).find("encoding") != std::string_view::npos;
            TakeLineAsXmlSays(src, declares, &text, &length);
            whole = reader.Line(std::string(text, length), src.LineNumber());
        }
        unheldLines = src.UnheldLines();
        firstUnheld = src.FirstUnheldLine();
        return whole;
    };
    std::string whole;
    if (!ReadMapFileText(path, &whole)) return -1;
    // Every number first, and the document to its end: a file that has a bad
    // number, or is cut short, changes nothing.
    CRoadGmReader check(false, path, true);
    stMapNumberFault fault;
    if (!walk(check)) {
        fault = check.Fault();
        if (overlong) fault.Refuse(overlong, LINE_TOO_LONG_TEXT);
    }
    else if (!MapXmlClosed(whole)) fault.Cut(std::count(whole.begin(), whole.end(), '\n'));
    else if (check.SplitLine() > 0) fault.Refuse(check.SplitLine(), TEXT_TAG_SPLIT);
    if (fault.Any()) {
        ReportMapNumberFault(path, fault);
        return -1;
    }
    ShowWaitCursor(true);
    const bool vectors = AskAlsoVectors();
    g_IpCount = 0;
    g_RsnStationCount = 0;
    MarkModified(DATA_PART_ALIGNMENT);
    CRoadGmReader reader(vectors, path);
    const int result = walk(reader) ? 0 : -1;
    if (result == 0) reader.End();
    ShowWaitCursor(false);
    if (result == 0 && unheldLines > 0)
        ReportMapFile(path, Utf8UnheldText(nullptr, unheldLines, firstUnheld).c_str(), MB_ICONEXCLAMATION);
    return result;
}

namespace {

// The numbers of a track read whole, before anything is stored: latitudes and
// longitudes, elevations and the times of "<time>" (hh:mm:ss after its "T").
stMapNumberFault GpxFault(const std::string& text)
{
    stMapNumberFault fault;
    int64_t line = 1;
    size_t counted = 0;
    for (size_t open = text.find('<'); open != std::string::npos && !fault.Any(); open = text.find('<', open + 1)) {
        const size_t close = text.find('>', open);
        if (close == std::string::npos) break;
        line += std::count(text.begin() + int64_t(counted), text.begin() + int64_t(open), '\n');
        counted = open;
        const std::string piece = text.substr(open, close - open + 1);
        double v = 0;
        // A point has both or neither: the reader would take the missing one
        // from the point before.
        if ((piece.find("lat=") == std::string::npos) != (piece.find("lon=") == std::string::npos)) {
            fault.Refuse(line, TEXT_HALF_POSITION);
            break;
        }
        for (const bool latitude : {true, false}) {
            const char* attr = latitude ? "lat=" : "lon=";
            if (piece.find(attr) == std::string::npos) continue;
            if (!fault.Note(line, MapAttrNumber(piece, attr, &v)))
                fault.Note(line, latitude ? MapLatLongFault(v, 0) : MapLatLongFault(0, v));
        }
        if (piece.compare(0, 5, "<ele>") == 0) fault.Note(line, ElementNumber(TextAfter(text, close + 1, '<'), &v));
        if (piece.compare(0, 6, "<time>") == 0) {
            const std::string time = TextAfter(text, close + 1, '<');
            const size_t t = time.find('T');
            if (t == std::string::npos) continue;
            const std::string hms = time.substr(t + 1);
            int32_t part = 0;
            for (auto [at, high] : {std::pair{size_t{0}, 23}, std::pair{size_t{3}, 59}, std::pair{size_t{6}, 60}})
                fault.Note(line, TwoDigits(hms, at, high, &part));
            if (!fault.Any() && !TimeTailOk(hms.substr(std::min<size_t>(8, hms.size()))))
                fault.Note(line, NUMBER_NOT_NUMBER);
        }
    }
    return fault;
}

} // namespace

int ImportGpxFile(int32_t scan, const char* path)
{
    if (!scan && g_RsnStationCapacity < GPX_STATION_RESERVE * 9 / 10) {
        if (ResizeRsnArray(GPX_STATION_RESERVE) != 0) {
            ReportMessage(LoadStringOrEmpty(IDS_ROUTE_MEMORY), MB_OK | MB_ICONERROR);
            return -1;
        }
        g_RsnStationCapacity = GPX_STATION_RESERVE;
    }
    std::string text;
    if (!ReadMapFileText(path, &text)) return -1;
    if (!scan) {
        stMapNumberFault fault = GpxFault(text);
        if (!MapXmlClosed(text)) fault.Cut(std::count(text.begin(), text.end(), '\n'));
        if (fault.Any()) {
            ReportMapNumberFault(path, fault);
            return -1;
        }
    }
    ShowWaitCursor(true);
    stEllipsoid ell;
    InitEllipsoidByKey(&ell, DatumEllipsoidKey(g_DatumChoice));
    const bool vectors = !scan && AskAlsoVectors();
    if (!scan) {
        g_IpCount = 0, g_RsnStationCount = 0;
        MarkModified(DATA_PART_ALIGNMENT);
    }
    CVectorWriter writer(vectors, path);

    // Only the track after a name holding "ACTIVE LOG", when the file has one.
    bool active = text.find("ACTIVE LOG") == std::string::npos;
    bool pending = false, firstVertex = true;
    double latitude = 0, longitude = 0, distance = 0;
    // Track points, route points and waypoints that end without elevation are
    // not taken: told after the read.
    bool pointHasHeight = false;
    int64_t noHeight = 0, firstNoHeightLine = 0;
    int result = 0;
    for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open + 1)) {
        const size_t close = text.find('>', open);
        if (close == std::string::npos) break;
        const std::string piece = text.substr(open, close - open + 1);
        // The numbers were read whole before (GpxFault); the scan passes bad ones by.
        if (piece.find("lat=") != std::string::npos) MapAttrNumber(piece, "lat=", &latitude);
        if (piece.find("lon=") != std::string::npos) {
            MapAttrNumber(piece, "lon=", &longitude);
            pending = true;
        }
        // A point ends at its end tag, or in its own tag when it holds nothing.
        const bool pointOpens = GpxPointTag(piece, 1);
        const bool pointEnds = (piece[1] == '/' && GpxPointTag(piece, 2)) ||
                               (pointOpens && piece.compare(piece.size() - 2, 2, "/>") == 0);
        if (pointOpens) pointHasHeight = false;
        if (piece.compare(0, 5, "<ele>") == 0) {
            pointHasHeight = true;
            double z = 0;
            ElementNumber(TextAfter(text, close + 1, '<'), &z);
            if (!(pending && active && latitude != 0 && longitude != 0)) continue;
            pending = false;
            if (scan) {
                GuessPlaneZone(latitude, longitude, &g_PlaneZone);
                break;
            }
            double X = 0, Y = 0;
            MapGeoToPlane(ell, latitude, longitude, &X, &Y);
            if (!writer.Write(firstVertex ? DXF_KIND_FIRST : DXF_KIND_CONTINUE, X, Y, z, 99, 1, "", 0)) {
                result = -1;
                break;
            }
            firstVertex = false;
            if (g_RsnStationCount > 0) {
                const stRsnStation& last = g_RsnStations[g_RsnStationCount];
                const double step = std::hypot(X - last.x, Y - last.y);
                if (step < GPX_MIN_STEP) continue;
                distance += step;
            }
            if (!RoomForStation()) {
                result = -1;
                break;
            }
            AppendStation(RSN_KIND_STRAIGHT, "", distance, X, Y, z);
        } else if (piece.compare(0, 6, "<time>") == 0 && active && !scan) {
            const std::string time = TextAfter(text, close + 1, '<');
            const size_t t = time.find('T');
            if (t == std::string::npos || g_RsnStationCount == 0) continue;
            const std::string hms = time.substr(t + 1);
            int32_t h = 0, m = 0, sec = 0;
            TwoDigits(hms, 0, 23, &h);
            TwoDigits(hms, 3, 59, &m);
            TwoDigits(hms, 6, 60, &sec);
            stRsnStation& last = g_RsnStations[g_RsnStationCount];
            last.kind = GPX_KIND_TIMED;
            std::snprintf(last.name, sizeof last.name, "%02d:%02d:%02d", h, m, sec);
        } else if (pointEnds && active && !scan && !pointHasHeight) {
            if (noHeight++ == 0) firstNoHeightLine = 1 + std::count(text.begin(), text.begin() + int64_t(open), '\n');
        } else if (piece.compare(0, 6, "<name>") == 0) {
            if (TextAfter(text, close + 1, '>').find("ACTIVE LOG") != std::string::npos) active = true;
        }
    }
    if (!scan && result == 0) {
        writer.Finish();
        NameStationsBySpeed(g_RsnStations, g_RsnStationCount);
        WriteSectionHeaders();
    }
    ShowWaitCursor(false);
    if (!scan && result == 0 && noHeight > 0) {
        const std::string note = StringPrintf(
            "%s\nの航跡点・経路点・ウェイポイントのうち標高 (<ele>) のない %lld 点は読み込みませんでした（最初は %lld 行目）。",
            path, static_cast<long long>(noHeight), static_cast<long long>(firstNoHeightLine));
        ReportMessage(note.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    return result;
}
