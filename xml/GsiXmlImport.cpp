// GSI basic-item and DEM XML into the background vector store, line by line.

#include "xml/GsiXmlImport.h"

#include "xml/DemGrid.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Feedback.h"
#include "app/Geodesy.h"
#include "contour/ContourState.h"
#include "exchange/TextLineSource.h"
#include "platform/base/CString.h"
#include "platform/base/WinConst.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct stFeatureEnd {
    const char* tag;
    int klass;          // -1: the contour rule
    bool point;         // a labelled point (kind 3 with the text height and label)
    bool elevation;     // Z = the last elevation read, else 0
    bool label;         // the label also on a line
};

// Tags that start a feature and switch position reading on ("<Cntr" leaves it to its posList).
const char* const kStarts[] = {"<Cstline", "<AdmArea", "<CommBdry", "<GCP",   "<RdEdg",  "<RailCL",
                               ">+<",      "<gml:posList>", "<ElevPt", "<WL", "<BldA",   "<BldL",
                               "<AdmPt",   "<CommPt", "<AdmBdry", "<SBBdry"};

const stFeatureEnd kEnds[] = {
    {"</Cntr>", -1, false, true, false},
    {"</Cstline>", GSI_COAST, false, false, false},
    {"</AdmArea>", GSI_BOUNDARY, false, false, false},
    {"</CommBdry>", GSI_BOUNDARY, false, false, false},
    {"</AdmBdry>", GSI_BOUNDARY, false, false, false},
    {"</SBBdry>", GSI_BOUNDARY, false, false, true},
    {"</GCP>", GSI_CONTROL_POINT, true, true, true},
    {"</RdEdg>", GSI_ROAD_EDGE, false, false, false},
    {"</RdCompt>", GSI_ROAD_EDGE, false, false, false},
    {"</RailCL>", GSI_RAILWAY, false, false, false},
    {"</WL>", GSI_WATER_LINE, false, false, false},
    {"</BldA>", GSI_BUILDING, false, false, false},
    {"</BldL>", GSI_BUILDING, false, false, false},
    {"</ElevPt>", GSI_ELEVATION_POINT, true, true, true},
    {"</AdmPt>", GSI_BOUNDARY, true, false, true},
    {"</CommPt>", GSI_BOUNDARY, true, false, true},
    {"</SBAPt>", GSI_BOUNDARY, true, false, true},
};

// The last two words of a line separated by blanks (empty words skipped), each
// read whole; NUMBER_EMPTY for a line of fewer than two words.
eNumberFault LastTwoWords(const std::string& line, double* a, double* b)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    if (words.size() < 2) return NUMBER_EMPTY;
    return MapTwoNumbers(words[words.size() - 2] + " " + words.back(), a, b);
}

// The whole text as one number.
eNumberFault TextNumber(const std::string& text, double* v) { return ReadNumberField(text.data(), text.data() + text.size(), v); }

class CGsiReader {
public:
    CGsiReader(bool scan, const stMapClassStyle& style, CMapVectorSink* sink)
        : m_scan(scan), m_style(style), m_sink(sink)
    {
        InitEllipsoidByKey(&m_ell, DatumEllipsoidKey(g_DatumChoice));
        if (sink) m_featureFirst = sink->FirstRecord();
    }
    // The line src gave last; false once the reading ends (the scan found its
    // position, or the store is full).
    bool Line(char* text, size_t length, CTextLineSource& src);

    bool done = false;
    int64_t positions = 0;
    // Features that take their height but closed without an <alti>: left out.
    int64_t noElevation = 0, firstNoElevationLine = 0;
    stMapNumberFault bad;   // a number that is no number of its kind: the read ends
    // Records of a feature whose closing tag never came (a file cut short).
    bool Unfinished() const { return !m_grid && g_DxfVertexCount >= m_featureFirst; }
    // The file's root element came to its end: a file cut short between two
    // features, or inside one before its first position, does not.
    bool RootClosed() const { return m_rootClosed; }
    // Grid values were read but no grid gave them places: the file is refused.
    void RefuseUnplacedValues()
    {
        if (!m_valueLines.empty() && !m_dem.ready) bad.Refuse(m_valueLines.front(), DEM_NO_GRID);
    }

private:
    bool Position(double lat, double lon);
    void NoteRoot(const std::string& line);
    bool GridValue(double z, const std::string& label, int64_t line);
    void FinishFeature(const stFeatureEnd& e, int64_t line);
    void ComputeGrid();
    void PlaceGridRecords();
    void Scan(double lat, double lon)
    {
        GuessPlaneZone(lat, lon, &g_PlaneZone);
        done = true;
    }
    // Keeps f at the line read last; false (the read ends) when it is a fault.
    bool Good(const CTextLineSource& src, eNumberFault f) { return m_scan || !bad.Note(src.LineNumber(), f); }
    void ContourRule(double e)
    {
        const int k = IsIndexContour(e) ? GSI_INDEX_CONTOUR : GSI_MAIN_CONTOUR;
        m_layer = m_style.layer[k], m_colour = m_style.colour[k];
    }

    const bool m_scan;
    const stMapClassStyle& m_style;
    CMapVectorSink* m_sink;
    stEllipsoid m_ell{};
    bool m_encodingKnown = false;
    int32_t m_featureFirst = 1;
    bool m_newFeature = true, m_reading = false, m_tuple = false, m_grid = false;
    double m_elevation = 0;
    bool m_hasElevation = false;   // an <alti> since the last feature began
    std::string m_label;
    int32_t m_layer = 0, m_colour = 0;
    // The grid and the row and column (from 1) of the next value.
    stDemGrid m_dem;
    int64_t m_row = 1, m_col = 1;
    int32_t m_gridFirst = 0;   // first record of the grid's values
    std::vector<int64_t> m_valueLines;   // the line of each grid value
    std::string m_root;                  // the root element's closing tag, once it opened
    bool m_rootClosed = false;
};

void CGsiReader::NoteRoot(const std::string& line)
{
    size_t at = 0;
    while (m_root.empty() && (at = line.find('<', at)) != std::string::npos) {
        ++at;
        if (at < line.size() && (line[at] == '?' || line[at] == '!' || line[at] == '/')) continue;
        size_t end = at;
        while (end < line.size() && !std::strchr(" \t\r/>", line[end])) ++end;
        if (end > at) m_root = "</" + line.substr(at, end - at) + ">";
    }
    if (!m_root.empty() && line.find(m_root) != std::string::npos) m_rootClosed = true;
}

bool CGsiReader::Position(double lat, double lon)
{
    if (lat == 0 || lon == 0) return true;
    ++positions;
    if (m_scan) {
        Scan(lat, lon);
        return false;
    }
    stDxfVertex r{};
    MapGeoToPlane(m_ell, lat, lon, &r.X, &r.Y);
    r.origX = r.X, r.origY = r.Y;
    r.kind = m_newFeature ? DXF_KIND_FIRST : DXF_KIND_CONTINUE;
    m_newFeature = false;
    // The closing tag writes the height again; a feature cut before it keeps
    // only an elevation of its own.
    r.Z = m_hasElevation ? m_elevation : 0;
    r.layer = m_layer, r.colour = m_colour;
    return m_sink->Append(r);
}

void CGsiReader::ComputeGrid()
{
    m_dem.Compute(m_ell, PlaneZoneOrGuess(m_dem.south, m_dem.west));
}

bool CGsiReader::GridValue(double z, const std::string& label, int64_t line)
{
    if (m_scan) return true;
    if (m_gridFirst == 0) m_gridFirst = g_DxfVertexCount + 1;
    m_valueLines.push_back(line);
    if (m_dem.ready && !m_dem.Holds(m_row, m_col)) {
        bad.Refuse(line, DEM_VALUE_OUTSIDE_GRID);
        return false;
    }
    stDxfVertex r{};
    m_dem.Point(m_row, m_col, &r.X, &r.Y);
    r.origX = r.X, r.origY = r.Y;
    r.kind = DXF_KIND_TEXT;
    r.Z = z;
    r.textHeight = 1;
    r.layer = m_style.layer[GSI_ELEVATION_POINT], r.colour = m_style.colour[GSI_ELEVATION_POINT];
    SetVectorText(r, label.data(), label.size());
    if (++m_col > m_dem.nx) m_col = 1, ++m_row;
    return m_sink->Append(r);
}

// The values read before the start point move to their places from it on.
void CGsiReader::PlaceGridRecords()
{
    if (m_scan || m_gridFirst == 0) return;
    stDxfVertex* v = m_sink->Lock();
    if (!v) return;
    for (int32_t i = m_gridFirst; i <= g_DxfVertexCount; ++i) {
        if (!m_dem.Holds(m_row, m_col)) {
            bad.Refuse(m_valueLines[size_t(i - m_gridFirst)], DEM_VALUE_OUTSIDE_GRID);
            break;
        }
        m_dem.Point(m_row, m_col, &v[i].X, &v[i].Y);
        v[i].origX = v[i].X, v[i].origY = v[i].Y;
        if (++m_col > m_dem.nx) m_col = 1, ++m_row;
    }
    m_sink->Unlock();
}

void CGsiReader::FinishFeature(const stFeatureEnd& e, int64_t line)
{
    // A feature that takes its height without an <alti> of its own would keep
    // the one of the feature before it: it is left out.
    if (!m_scan && e.elevation && !m_hasElevation && g_DxfVertexCount >= m_featureFirst) {
        if (noElevation++ == 0) firstNoElevationLine = line;
        m_sink->DropFrom(m_featureFirst);
    }
    if (!m_scan && g_DxfVertexCount >= m_featureFirst) {
        int32_t layer = m_layer, colour = m_colour;
        if (e.klass >= 0) layer = m_style.layer[e.klass], colour = m_style.colour[e.klass];
        if (stDxfVertex* v = m_sink->Lock()) {
            for (int32_t i = m_featureFirst; i <= g_DxfVertexCount; ++i) {
                stDxfVertex& r = v[i];
                r.Z = e.elevation ? m_elevation : 0;
                r.layer = layer, r.colour = colour;
                if (e.point) r.kind = DXF_KIND_TEXT, r.textHeight = m_style.textHeight;
                if (e.label) SetVectorText(r, m_label.data(), m_label.size());
            }
            m_sink->Unlock();
        }
    }
    m_reading = false;
    m_hasElevation = false;
    m_featureFirst = g_DxfVertexCount + 1;
}

bool CGsiReader::Line(char* text, size_t length, CTextLineSource& src)
{
    // The file is taken by its bytes until the first declaration of an encoding
    // says otherwise; the UTF-8 mark before the first line says UTF-8 whatever
    // that line declares.
    const std::string_view given(text, length);
    const bool declares = !m_encodingKnown && given.find("<?xml ") != std::string_view::npos &&
                          given.find("encoding") != std::string_view::npos;
    m_encodingKnown = m_encodingKnown || declares;
    TakeLineAsXmlSays(src, declares, &text, &length);
    const std::string line(text, length);
    NoteRoot(line);

    // "<alti>+</alti>" is an elevation that is no number, not a feature's start:
    // taken for one, it left the contour the elevation of the one before.
    const bool elevation = line.find("<alti>") != std::string::npos;
    for (const char* tag : kStarts)
        if (line.find(tag) != std::string::npos && !(elevation && std::strcmp(tag, ">+<") == 0)) {
            m_newFeature = true;
            m_reading = true;
            m_featureFirst = g_DxfVertexCount + 1;
            // A contour's positions start inside it, after its <alti> maybe.
            if (std::strcmp(tag, "<gml:posList>") != 0) m_hasElevation = false;
            return true;
        }
    if (line.find("<Cntr") != std::string::npos) {
        m_newFeature = true;
        m_hasElevation = false;
        m_featureFirst = g_DxfVertexCount + 1;
        return true;
    }
    if (line.find("<mesh") != std::string::npos) {
        m_grid = m_newFeature = m_reading = true;
        m_row = m_col = 1;
        m_featureFirst = g_DxfVertexCount + 1;
        return true;
    }
    if (line.find("<SBAPt") != std::string::npos) {
        m_newFeature = m_reading = true;
        m_featureFirst = g_DxfVertexCount + 1;
        constexpr size_t LABEL_AT = 16;
        const size_t quote = line.size() > LABEL_AT ? line.find('"', LABEL_AT) : std::string::npos;
        if (quote != std::string::npos) m_label = line.substr(LABEL_AT, quote - LABEL_AT);
        return true;
    }
    for (const stFeatureEnd& e : kEnds)
        if (line.find(e.tag) != std::string::npos) {
            FinishFeature(e, src.LineNumber());
            return true;
        }
    if (line.find("<gml:tupleList>") != std::string::npos) {
        m_tuple = m_reading = true;
        return true;
    }
    if (line.find("</gml:tupleList>") != std::string::npos) {
        m_tuple = m_reading = false;
        return true;
    }
    int64_t startCol = 0, startRow = 0;
    eNumberFault fault = NUMBER_OK;
    switch (ReadDemGridTag(line, src, &m_dem, &startCol, &startRow, &fault)) {
    case DEM_TAG_NONE: break;
    case DEM_TAG_BAD: return Good(src, fault);
    case DEM_TAG_READ: return true;
    case DEM_TAG_SOUTH_WEST:
        if (m_scan) Scan(m_dem.south, m_dem.west);
        return !done;
    case DEM_TAG_RANGE:
    {
        if (m_scan) return true;
        // Values read before the file's first grid was known take their cells now.
        const bool first = !m_dem.ready;
        ComputeGrid();
        if (first) {
            m_row = m_col = 1;
            PlaceGridRecords();
        }
        return !bad.Any();
    }
    case DEM_TAG_START:
        m_col = startCol + 1, m_row = startRow + 1;
        PlaceGridRecords();
        return !bad.Any();
    }
    double a, b;
    if (m_tuple && line.find(',') != std::string::npos) {
        std::string label = line.substr(line.find(',') + 1);
        double z = 0;
        if (!Good(src, TextNumber(label, &z))) return false;
        if (DemNoData(z)) z = 0, label = "0";
        return GridValue(z, label, src.LineNumber());
    }
    if (line.find("<alti>") != std::string::npos) {
        std::string label = MapTagText(line, "<alti>");
        double z = 0;
        if (!Good(src, TextNumber(label, &z))) return false;
        if (m_grid) {
            if (DemNoData(z)) z = 0, label = "0";
            return GridValue(z, label, src.LineNumber());
        }
        m_elevation = z;
        m_hasElevation = true;
        ContourRule(z);
        m_label = label;
        return true;
    }
    if (line.find("<name>") != std::string::npos) {
        m_label = MapTagText(line, "<name>");
        return true;
    }
    for (const char* tag : {"<jps:coordinate>", "<gml:pos>"})
        if (line.find(tag) != std::string::npos) {
            eNumberFault f = MapTwoNumbers(MapTagText(line, tag), &a, &b);
            if (f == NUMBER_OK) f = MapLatLongFault(a, b);
            if (f == NUMBER_OK) return Position(a, b);
            return Good(src, f);
        }
    // A line of coordinates: no markup, inside a feature or indented. Outside
    // a feature one word alone is no coordinate line; inside one it is a
    // coordinate line without its second number.
    if (line.find('<') == std::string::npos && ((!line.empty() && line[0] == ' ') || m_reading)) {
        eNumberFault f = LastTwoWords(line, &a, &b);
        if (f == NUMBER_OK) f = MapLatLongFault(a, b);
        if (f == NUMBER_OK) return Position(a, b);
        if (f != NUMBER_EMPTY || (m_reading && !IsBlankLine(line.data(), line.size()))) return Good(src, f);
    }
    return true;
}

} // namespace

bool IsIndexContour(double elevation)
{
    return IsIndexContourLevel(elevation, 50.0);
}

CGsiXmlFile::CGsiXmlFile(const char* path) : m_src(std::make_unique<CTextLineSource>(path))
{
    if (m_src->Opened()) SetVectorStoreNamesFrom(path);
    if (m_src->Opened()) m_src->ConvertIfUtf8();
}

CGsiXmlFile::~CGsiXmlFile() = default;

bool CGsiXmlFile::Opened() const { return m_src->Opened(); }

uint64_t CGsiXmlFile::Bytes() const { return uint64_t(std::max<int64_t>(m_src->FileBytes(), 1)); }

void CGsiXmlFile::Scan(const stMapClassStyle& style)
{
    char* text;
    size_t length;
    CGsiReader reader(true, style, nullptr);
    while (!reader.done && m_src->Next(&text, &length) && reader.Line(text, length, *m_src)) {}
}

GsiXmlResult CGsiXmlFile::Read(const stMapClassStyle& style, CMapVectorSink& sink, ProgressFeedback& feedback)
{
    char* text;
    size_t length;
    CGsiReader reader(false, style, &sink);
    while (m_src->Next(&text, &length)) {
        // A line the reader cannot see whole would give its values cut short.
        if (m_src->Overlong()) {
            reader.bad.Refuse(m_src->LineNumber(), LINE_TOO_LONG_TEXT);
            break;
        }
        if (!reader.Line(text, length, *m_src)) break;
        feedback.Tick(m_src->BytesDone());
    }
    reader.RefuseUnplacedValues();
    m_unheldText = Utf8UnheldText(nullptr, m_src->UnheldLines(), m_src->FirstUnheldLine());
    if (reader.noElevation > 0)
        m_unheldText = StringPrintf("標高 (<alti>) のない等高線・標高点・基準点 %lld 個は読み込みませんでした（最初は %lld 行目）。\n",
                                    static_cast<long long>(reader.noElevation),
                                    static_cast<long long>(reader.firstNoElevationLine)) + m_unheldText;
    if (sink.Failed()) return GsiXmlResult::StoreFull;
    if (reader.bad.Any()) {
        m_fault = reader.bad;
        sink.Abandon();
        return GsiXmlResult::BadValue;
    }
    if (m_src->Failed()) {
        sink.Abandon();
        return GsiXmlResult::Unreadable;
    }
    if (sink.Added() == 0) return GsiXmlResult::NoFeatures;
    m_fault.line = m_src->LineNumber();
    if (reader.Unfinished()) return GsiXmlResult::Unfinished;
    return reader.RootClosed() ? GsiXmlResult::Read : GsiXmlResult::CutShort;
}

void ReportGsiXmlResult(const char* path, GsiXmlResult result, const stMapNumberFault& fault)
{
    switch (result) {
    case GsiXmlResult::Read: return;
    case GsiXmlResult::BadValue: ReportMapNumberFault(path, fault); return;
    case GsiXmlResult::StoreFull: ReportVectorStoreFull(path); return;
    case GsiXmlResult::Unreadable:
        ReportMapFile(path, "を読み込めません。このファイルの背景データは読み込みませんでした。", MB_ICONERROR);
        return;
    case GsiXmlResult::NoFeatures: ReportMapFile(path, "には読み込める地物がありません。", MB_ICONEXCLAMATION); return;
    case GsiXmlResult::Unfinished:
    case GsiXmlResult::CutShort:
    {
        const std::string what =
            StringPrintf("は %lld 行目で%s", static_cast<long long>(fault.line),
                         result == GsiXmlResult::Unfinished
                             ? "地物の途中で終わっています。最後の地物は属性なしで読み込みました。"
                             : "途中で終わっています。そこまでの地物を読み込みました。");
        ReportMapFile(path, what.c_str(), MB_ICONEXCLAMATION);
        return;
    }
    }
}
