// The converters of the LandXML reader: import items, the selection rule, and
// the exchange files of the full pass (.rnd/.tri, .bn2, contour .dxf, .alg,
// .rsn, .odn). Text files end their lines in CR LF, as the loaders expect of
// files made on the program's home platform.
#include "xml/LandXml.h"

#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "app/TextHelpers.h"
#include "platform/fs/FileStream.h"
#include "platform/text/Mbcs.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <numeric>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr size_t LINE_MAX_CHARS = 255;
// The name column of a section's first line in the cross-section file.
constexpr int ODN_WRITTEN_NAME_BYTES = 12;
// The contour drawing's coordinates and levels: three decimals, or as many more
// (up to six, as the point file) as a value needs.
constexpr int CONTOUR_DECIMALS = 3, CONTOUR_MAX_DECIMALS = 6;
// The fixed columns of X and Y, and of Z, in a point line of the point file
// (with RND_XY_DECIMALS and RND_Z_DECIMALS).
constexpr int RND_XY_COLUMNS = 14, RND_Z_COLUMNS = 10;

// The first bytes of a CP932 name, never ending inside a double-byte character.
std::string CutMbcs(const std::string& name, size_t maxBytes)
{
    size_t i = 0;
    while (i < name.size()) {
        size_t len = MbcsCharLen(name.c_str() + i);
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return name.substr(0, i);
}

// The name ends at its first control character, as the point file's own
// writer ends it: a line break or a tab would split the line or move its numbers.
std::string UpToControl(const std::string& name)
{
    return name.substr(0, static_cast<size_t>(std::find_if(name.begin(), name.end(), [](char c) {
                                                  return static_cast<unsigned char>(c) < 0x20;
                                              }) - name.begin()));
}

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...)
{
    char buf[LINE_MAX_CHARS + 1];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// A text file written in one piece; false when it cannot be created or written.
class TextOut {
public:
    explicit TextOut(const std::string& path) : m_fp(kfopen(path.c_str(), "wb")) {}
    ~TextOut()
    {
        if (m_fp)
            std::fclose(m_fp);
    }
    bool IsOpen() const { return m_fp != nullptr; }
    void Line(const std::string& text)
    {
        m_buf += text;
        m_buf += "\r\n";
        if (m_buf.size() > (1u << 20))
            Flush();
    }
    bool Close()
    {
        Flush();
        bool ok = !m_failed && std::fclose(m_fp) == 0;
        m_fp = nullptr;
        return ok;
    }

private:
    void Flush()
    {
        if (!m_buf.empty() && std::fwrite(m_buf.data(), 1, m_buf.size(), m_fp) != m_buf.size())
            m_failed = true;
        m_buf.clear();
    }
    FILE* m_fp;
    std::string m_buf;
    bool m_failed = false;
};

// A file name taken from the document must stay inside the work folder.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && !MbcsFindChar(name.c_str(), '/') && !MbcsFindChar(name.c_str(), '\\')
        && !MbcsFindString(name.c_str(), "..");
}

// Indices of the section points by offset, smallest first (stable).
std::vector<size_t> SortedByOffset(const std::vector<stLandXmlSectionPoint>& pts)
{
    std::vector<size_t> order(pts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pts[a].offset < pts[b].offset; });
    return order;
}

// A section offset left of the centre line as "%.3f" shows it: below -0.0005.
bool IsLeftOffset(double offset) { return offset <= -0.0005; }

// The centre height of a station's section and its centre flag: the station's
// own height; else the section's line where it crosses the centre (a point on
// the centre line, or the line between the nearest points either side); else,
// for a section all on one side, its nearest point's height, copied, flag 1.
void SectionCentre(const stLandXmlStation& rec, double* height, int32_t* flag)
{
    *height = rec.z;
    *flag = 0;
    if (rec.hasZ || rec.section.empty())
        return;
    const stLandXmlSectionPoint* left = nullptr;
    const stLandXmlSectionPoint* right = nullptr;
    for (const stLandXmlSectionPoint& p : rec.section) {
        if (IsLeftOffset(p.offset)) {
            if (!left || p.offset > left->offset) left = &p;
        } else if (!right || p.offset < right->offset) {
            right = &p;
        }
    }
    if (right && right->offset < 0.0005) {
        *height = right->elevation;
    } else if (left && right) {
        *height = left->elevation + (right->elevation - left->elevation) * (0 - left->offset)
                                        / (right->offset - left->offset);
    } else {
        *height = (left ? left : right)->elevation;
        *flag = 1;
    }
}

// Whether each value fits its fixed column (FixedColumn).
bool FitsColumns(std::initializer_list<double> values, int width, int decimals)
{
    std::string text;
    return std::all_of(values.begin(), values.end(),
                       [&](double v) { return FixedColumn(v, width, decimals, &text); });
}

// The names of one route file cut to its columns (on a character, as its
// reader needs them), for telling the user: how many, the first, and those that
// now meet another name of the file.
class NameColumns {
public:
    NameColumns(const char* file, int bytes) : m_file(file), m_bytes(static_cast<size_t>(bytes)) {}
    // name as the file holds it; index is the 1-based place of its record.
    std::string Fit(const std::string& name, size_t index)
    {
        std::string kept = CutMbcs(name, m_bytes);
        const bool cut = kept.size() < name.size();
        const std::string example = StringPrintf("%d 番目: %s -> %s", static_cast<int>(index), name.c_str(),
                                                 kept.c_str());
        if (cut && m_count++ == 0)
            m_first = example;
        // Two names meet when one of them was cut into the other.
        const auto [it, fresh] = m_given.emplace(kept, cut);
        if (!fresh && (cut || it->second) && m_met++ == 0)
            m_firstMet = example;
        it->second = it->second || cut;
        return kept;
    }
    // The line of the notice; empty when no name was cut.
    std::string Text() const
    {
        if (m_count == 0)
            return {};
        std::string text = StringPrintf("%sの名前 %lld 個は、%d バイトに入るよう短くしました（最初: %s）。", m_file,
                                        static_cast<long long>(m_count), static_cast<int>(m_bytes), m_first.c_str());
        if (m_met > 0)
            text += StringPrintf("そのうち %lld 個は、ほかの名前と同じになりました（最初: %s）。",
                                 static_cast<long long>(m_met), m_firstMet.c_str());
        return text + "\n";
    }

private:
    const char* m_file;
    size_t m_bytes;
    int64_t m_count = 0, m_met = 0;
    std::string m_first, m_firstMet;
    std::unordered_map<std::string, bool> m_given;   // every name kept so far: whether it was cut
};

}  // namespace

// ---- Line formatters ----------------------------------------------------------

std::string Rndout::FormatPoint(const char* name, double x, double y, double z)
{
    std::string line = ShortNameKeepingNumber(UpToControl(name ? name : ""), RND_NAME_CHARS);
    line.resize(10, ' ');
    AppendFixedColumn(line, x, RND_XY_COLUMNS, RND_XY_DECIMALS);
    line += "  ";
    AppendFixedColumn(line, y, RND_XY_COLUMNS, RND_XY_DECIMALS);
    line += "  ";
    AppendFixedColumn(line, z, RND_Z_COLUMNS, RND_Z_DECIMALS);
    if (line.size() > LINE_MAX_CHARS)
        line.resize(LINE_MAX_CHARS);
    return line;
}

bool Rndout::Fits(double x, double y, double z)
{
    return FitsColumns({x, y}, RND_XY_COLUMNS, RND_XY_DECIMALS) && FitsColumns({z}, RND_Z_COLUMNS, RND_Z_DECIMALS);
}

std::string Algout::FormatHeader()
{
    return Format("%10.3lf%10.3lf%10.3lf%10.3lf%10.3lf%4d%2d%2d", NoNegativeZero(header[0], 3),
                  NoNegativeZero(header[1], 3), NoNegativeZero(header[2], 3), NoNegativeZero(header[3], 3),
                  NoNegativeZero(header[4], 3), headerInts[0], headerInts[1], headerInts[2]);
}

std::string Algout::FormatIp(const char* name, double x, double y, double radius, double entry, double exit,
                             double curve2)
{
    std::string field = CutMbcs(name ? name : "", ALG_NAME_BYTES);
    field.resize(ALG_NAME_BYTES, ' ');
    return Format("%s   %15.5lf%15.5lf%10.3lf%10.3lf%10.3lf%10.3lf", field.c_str(), NoNegativeZero(x, 5),
                  NoNegativeZero(y, 5), NoNegativeZero(radius, 3), NoNegativeZero(entry, 3), NoNegativeZero(exit, 3),
                  NoNegativeZero(curve2, 3));
}

bool Algout::Fits(double x, double y, double radius, double entry, double exit, double curve2)
{
    return FitsColumns({x, y}, 15, 5) && FitsColumns({radius, entry, exit, curve2}, 10, 3);
}

std::string Algout::FormatEndMarks(double a, double b)
{
    return Format("++++++++%15.5lf", NoNegativeZero(a, 5)) + "\n" + Format("--------%15.5lf", NoNegativeZero(b, 5));
}

// ---- Registration and selection -------------------------------------------------

std::string landxml::BaseName() const
{
    size_t slash = fileName.find_last_of('/');
    std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base;
}

bool landxml::RegisterOrSelected(int32_t kind, const std::string& displayName, bool alsoSurface)
{
    if (scanOnly) {
        items.push_back({kind, false, displayName, elementCount});
        return false;
    }
    for (const LandXmlImportItem& it : items)
        if (it.selected && it.elementId == elementCount
            && (it.kind == kind || (alsoSurface && it.kind == LANDXML_SURFACE)))
            return true;
    return false;
}

void landxml::NoticeDrops(const std::string& what)
{
    static const char* const reasons[LANDXML_DROP_KINDS] = {
        "id が 1 以上の整数でない点",
        "座標がそろっていないか数値でない点",
        "文書にない点を参照する点",
        "面にない点を指すか数値でない三角形",
        "数値が点ファイルの桁に収まらない点",
        "標高がなく TIN に使わない点",
        "標高のない点を参照する点",
    };
    bool left = false;
    for (int why = 0; why < LANDXML_DROP_KINDS; ++why)
        left = left || (why != LANDXML_DROP_FLAT && drops.count[why] > 0);
    std::string text = fileName + "\n" + what + (left ? " の一部を読み込みませんでした。" : " について") + "\n";
    for (int why = 0; why < LANDXML_DROP_KINDS; ++why) {
        const int64_t n = drops.count[why];
        if (n == 0)
            continue;
        // Faces are told when they are read and when they are matched: lines in order.
        const int32_t* first = drops.lines[why];
        std::vector<int32_t> noted(first, first + std::min<int64_t>(n, LANDXML_DROP_LINES));
        std::sort(noted.begin(), noted.end());
        std::string lines;
        for (size_t i = 0; i < noted.size(); ++i)
            lines += (i ? ", " : "") + std::to_string(noted[i]);
        if (n > LANDXML_DROP_LINES)
            lines += " …";
        text += std::string("　") + reasons[why] + ": " + std::to_string(n) + "（" + lines + " 行目）\n";
    }
    notices.push_back(text);
}

// ---- Random points ---------------------------------------------------------------

bool landxml::WritePointFile(const std::string& fileName, const std::vector<stLandXmlLinePoint>& points,
                             const std::string& what)
{
    if (points.empty() || !IsPlainFileName(fileName))
        return false;
    if (!RegisterOrSelected(LANDXML_POINTS, fileName, true))
        return false;
    TextOut out(workFolder + fileName);
    if (!out.IsOpen())
        return false;
    for (int i = 0; i < 5; ++i)
        out.Line("**************");
    // Each name as the point file keeps it, and those that now meet another
    // name of the list or of the points held (a name changed or one met that was).
    stShortenedNames noted = heldNames;
    int64_t changed = 0, met = 0;
    std::string firstChanged, firstMet;
    for (const stLandXmlLinePoint& p : points) {
        const std::string ended = UpToControl(p.name);
        const bool cutAtControl = ended.size() < p.name.size();
        const int32_t metBefore = noted.met;
        const auto held = noted.given.find(ShortNameKeepingNumber(ended, RND_NAME_CHARS));
        const bool metHeld = cutAtControl && held != noted.given.end();
        const std::string kept = FitRndName(ended, &noted);
        if (cutAtControl)
            noted.given[kept] = true;
        std::string pointLine = rndout.FormatPoint(kept.c_str(), p.x, p.y, p.z);
        // A point without a height carries the first flag: kept, but out of any TIN.
        if (!p.hasZ) AppendRndFlags(pointLine, 1, 0, 0);
        out.Line(pointLine);
        if (kept == p.name)
            continue;
        const std::string example =
            StringPrintf("%d 行目: %s -> %s", static_cast<int>(p.line), p.name.c_str(), kept.c_str());
        if (changed++ == 0)
            firstChanged = example;
        if ((noted.met > metBefore || metHeld) && met++ == 0)
            firstMet = example;
    }
    if (!out.Close())
        return false;
    createdFiles.push_back(fileName);
    if (changed > 0) {
        std::string text = StringPrintf("%s\n%s の点名 %lld 個は、点ファイルの %d バイトに入るよう末尾の番号を残して"
                                        "短くするか、制御文字の前までとしました（最初: %s）。",
                                        this->fileName.c_str(), what.c_str(), static_cast<long long>(changed),
                                        RND_NAME_CHARS, firstChanged.c_str());
        if (met > 0)
            text += StringPrintf("\nそのうち %lld 点は、ほかの点と同じ名前になりました（最初: %s）。"
                                 "点はすべて残してあります。名前を確かめてください。",
                                 static_cast<long long>(met), firstMet.c_str());
        notices.push_back(text);
    }
    return true;
}

// ---- Outline -------------------------------------------------------------------

bool landxml::WriteBoundaryFile(const std::vector<std::string>& words, int dimension)
{
    std::vector<std::string> w = words;
    size_t dim = static_cast<size_t>(dimension);
    if (w.size() >= 2 * dim && std::equal(w.begin(), w.begin() + dim, w.end() - dim))
        w.resize(w.size() - dim);
    if (w.size() < 2)
        return false;
    std::string name = XmlGetAttribute("name", surfaceAttributes);
    if (name.empty())
        name = DefaultName();
    if (!RegisterOrSelected(LANDXML_OUTLINE, name + ".bn2"))
        return false;
    if (boundaryFault.Any()) {
        NoticeRefused("外周 \"" + name + ".bn2\"", boundaryFault);
        return false;
    }
    std::string file = BaseName() + ".bn2";
    TextOut out(workFolder + file);
    if (!out.IsOpen())
        return false;
    if (dimension == 2) {
        // A plan outline holds no height: X and Y only, which the outline
        // reader matches to the points held instead of making points at 0 m.
        for (size_t i = 0; i + 1 < w.size(); i += 2)
            out.Line(w[i] + ", " + w[i + 1]);
    } else {
        for (size_t i = 0; i + 2 < w.size(); i += 3)
            out.Line(w[i] + ", " + w[i + 1] + ", " + w[i + 2]);
    }
    if (!out.Close())
        return false;
    createdFiles.push_back(file);
    return true;
}

// ---- Surface -------------------------------------------------------------------

bool landxml::ConvertSurface()
{
    std::string name = XmlGetAttribute("name", surfaceAttributes);
    if (name.empty())
        name = DefaultName();
    if (!RegisterOrSelected(LANDXML_SURFACE, name))
        return false;
    const std::string what = "面 \"" + name + "\"";
    if (surfacePoints.empty() || surfaceFaces.empty()) {
        if (drops.Any())
            NoticeDrops(what);
        return false;
    }

    // Numbers the point file cannot hold refuse the surface: a TIN without
    // some of its points would be another surface.
    for (const stLandXmlPoint& p : surfacePoints)
        if (!rndout.Fits(p.x, p.y, p.z))
            drops.Note(LANDXML_DROP_RANGE, p.line);
    if (drops.count[LANDXML_DROP_RANGE] > 0) {
        NoticeDrops(what);
        return false;
    }

    // Point ids to positions, sorted by id: ids may be sparse and as large as
    // an int32. A later point with the same id wins.
    std::vector<std::pair<int32_t, int32_t>> byId(surfacePoints.size());
    for (size_t i = 0; i < surfacePoints.size(); ++i)
        byId[i] = {surfacePoints[i].id, static_cast<int32_t>(i)};
    std::sort(byId.begin(), byId.end());
    auto at = [&](int32_t id) {
        auto it = std::upper_bound(byId.begin(), byId.end(), std::make_pair(id, std::numeric_limits<int32_t>::max()));
        return it != byId.begin() && (it - 1)->first == id ? (it - 1)->second : -1;
    };
    std::vector<stLandXmlFace> kept;
    kept.reserve(surfaceFaces.size());
    for (size_t k = 0; k < surfaceFaces.size(); ++k) {
        if (IsAborted())
            return false;
        const stLandXmlFace& f = surfaceFaces[k];
        int32_t a = at(f.a), b = at(f.b), c = at(f.c);
        if (a >= 0 && b >= 0 && c >= 0)
            kept.push_back({a, b, c});
        else
            drops.Note(LANDXML_DROP_FACE, k < surfaceFaceLines.size() ? surfaceFaceLines[k] : 0);
    }
    surfaceFaces = std::move(kept);
    if (drops.Any())
        NoticeDrops(what);

    const std::string base = BaseName();
    bool prepared = converter.Prepare(surfacePoints, surfaceFaces);
    bool triWritten = prepared && converter.WriteTri((workFolder + base + ".tri").c_str(), surfaceFaces);
    surfaceFaces.clear();
    if (!prepared || !triWritten || converter.outputPoints.empty() || !converter.hasValidFace)
        return false;
    return WritePointFile(base + ".rnd", converter.outputPoints, what);
}

// ---- Contours --------------------------------------------------------------------

bool landxml::WriteContourDxf(const std::string& displayName, const std::vector<stLandXmlLinePoint>& points)
{
    if (points.empty())
        return false;
    if (!RegisterOrSelected(LANDXML_CONTOURS, displayName))
        return false;
    if (contourFault.Any()) {
        NoticeRefused("等高線 \"" + displayName + "\"", contourFault);
        return false;
    }
    const std::string path = workFolder + BaseName() + ".dxf";
    TextOut out(path);
    if (!out.IsOpen())
        return false;
    auto lines = [&](std::initializer_list<const char*> l) {
        for (const char* s : l)
            out.Line(s);
    };
    auto polylineHead = [&] {
        lines({"POLYLINE", "  8", "0", " 62", "0", " 66", "   1", " 10", "0.000", " 20", "0.000", " 30", "0.000",
               " 70", " 8", "  0"});
    };
    lines({"  0", "SECTION", "  2", "ENTITIES", "  0"});
    polylineHead();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const stLandXmlLinePoint& p = points[i];
        if (std::isinf(p.x)) {
            lines({"SEQEND", "  0"});
            polylineHead();
            continue;
        }
        lines({"VERTEX", "  8", "0", " 10"});
        out.Line(DecimalsThatHold(p.y, CONTOUR_DECIMALS, CONTOUR_MAX_DECIMALS));
        out.Line(" 20");
        out.Line(DecimalsThatHold(p.x, CONTOUR_DECIMALS, CONTOUR_MAX_DECIMALS));
        out.Line(" 30");
        out.Line(DecimalsThatHold(p.z, CONTOUR_DECIMALS, CONTOUR_MAX_DECIMALS));
        lines({" 70", " 32", "  0"});
    }
    lines({"SEQEND", "  0", "ENDSEC", "  0", "EOF"});
    if (!out.Close())
        return false;
    createdFiles.push_back(path);
    return true;
}

// ---- Alignment -------------------------------------------------------------------

bool landxml::createAlg()
{
    const size_t n = ipRecords.size();
    const size_t m = std::min<size_t>(n, LANDXML_MAX_IPS);
    if (m < 2)
        return false;
    alignmentDx = ipRecords[n - 1].x - ipRecords[0].x;
    alignmentDy = ipRecords[n - 1].y - ipRecords[0].y;
    std::string staText = XmlGetAttribute("staStart", alignmentAttributes);
    double start = staText.empty() ? 0.0 : ItemLength(staText, &alignmentFault);
    std::string name = XmlGetAttribute("name", alignmentAttributes);
    if (name.empty())
        name = DefaultName();
    if (!RegisterOrSelected(LANDXML_ALIGNMENT, name + ".alg"))
        return false;
    if (alignmentFault.Any()) {
        NoticeRefused("線形 \"" + name + "\"", alignmentFault);
        return false;
    }

    if (!FitsColumns({start}, 10, 3)) {
        notices.push_back(fileName + "\n線形 \"" + name + "\" を読み込みませんでした。\n"
                          + "開始測点の追加距離が線形ファイルの桁に収まりません。\n");
        return false;
    }
    for (size_t i = 0; i < m; ++i) {
        const stLandXmlIp& ip = ipRecords[i];
        if (!algout.Fits(ip.x, ip.y, ip.radius, ip.entryLength, ip.exitLength, ip.curve2)) {
            notices.push_back(fileName + "\n線形 \"" + name + "\" を読み込みませんでした。\n" + std::to_string(i + 1)
                              + " 番目の点 \"" + ip.name + "\": 数値が線形ファイルの桁に収まりません。\n");
            return false;
        }
    }
    const std::string file = BaseName() + ".alg";
    TextOut out(workFolder + file);
    if (!out.IsOpen())
        return false;
    algout.header[0] = 10.0;
    algout.header[1] = algout.header[2] = algout.header[3] = 0;
    algout.header[4] = std::fabs(start) < 0.001 ? 0.0 : start;
    algout.headerInts[0] = algout.headerInts[1] = algout.headerInts[2] = 0;
    out.Line(algout.FormatHeader());
    int unnamed = 0;
    NameColumns names("線形ファイル", ALG_NAME_BYTES);
    for (size_t i = 0; i < m; ++i) {
        const stLandXmlIp& ip = ipRecords[i];
        std::string ipName = names.Fit(ip.name.empty() ? std::to_string(unnamed++) : ip.name, i + 1);
        out.Line(algout.FormatIp(ipName.c_str(), ip.x, ip.y, ip.radius, ip.entryLength, ip.exitLength, ip.curve2));
    }
    std::string marks = algout.FormatEndMarks(0, 0);
    size_t lf = marks.find('\n');
    out.Line(marks.substr(0, lf));
    out.Line(marks.substr(lf + 1));
    if (!out.Close())
        return false;
    if (n > m)
        notices.push_back(name + ": IP点が" + std::to_string(n) + "点あります。先頭の"
                          + std::to_string(LANDXML_MAX_IPS) + "点のみ読み込みました。");
    createdFiles.push_back(file);
    routeNamesCut = names.Text();
    return true;
}

bool landxml::WriteRouteFiles()
{
    const std::string base = workFolder + BaseName();
    WriteStationFile(base + ".rsn");
    WriteCrossSectionFile(base + ".odn");
    if (!routeNamesCut.empty())
        notices.push_back(fileName + "\n線形 \"" + XmlGetAttribute("name", alignmentAttributes) + "\" の名前を、"
                          + "ファイルの桁に入るよう短くしました。\n" + routeNamesCut);
    routeNamesCut.clear();
    return true;
}

namespace {

struct RsnStation {
    int32_t kind = 0, number = 0;
    std::string name;
    double chainage = 0, cx = 0, cy = 0, lx = 0, ly = 0, rx = 0, ry = 0;
};

RsnStation BuildRsnStation(const stLandXmlStation& rec, double dx, double dy, double skew, int32_t number,
                           NameColumns& names, size_t index)
{
    RsnStation st;
    std::vector<size_t> order = SortedByOffset(rec.section);
    double len = std::hypot(dx, dy);
    double a = skew * PI / 180.0;
    // An offset runs across the road: negative to the left of the direction of
    // travel (north of a road heading east), turned further by the skew.
    auto side = [&](double o, double& px, double& py) {
        double u = -dy * o / len, w = dx * o / len;
        px = rec.x + std::cos(a) * u - std::sin(a) * w;
        py = rec.y + std::sin(a) * u + std::cos(a) * w;
    };
    side(rec.section[order.front()].offset, st.lx, st.ly);
    side(rec.section[order.back()].offset, st.rx, st.ry);
    st.kind = rec.kind;
    st.name = names.Fit(rec.name, index);
    st.number = number;
    st.chainage = rec.chainage;
    st.cx = rec.x;
    st.cy = rec.y;
    return st;
}

std::string FormatRsnStation(const RsnStation& s)
{
    const auto pair = [](double a, double b) {
        return Format("%15.5lf%15.5lf", NoNegativeZero(a, 5), NoNegativeZero(b, 5));
    };
    return Format("%15.5lf%5d%5d       %s", NoNegativeZero(s.chainage, 5), s.kind, s.number, s.name.c_str()) + "\r\n"
        + pair(s.cy, s.cx) + "\r\n" + pair(s.ly, s.lx) + "\r\n" + pair(s.ry, s.rx) + "\r\n" + "E";
}

// The notice of a station or cross-section file left out: the station whose
// numbers do not fit their columns (1-based) would move the fields after them.
std::string WideStationNotice(const std::string& fileName, const std::string& alignment, const char* what,
                              size_t index, const std::string& station)
{
    return fileName + "\n線形 \"" + alignment + "\" の" + what + "ファイルを作りませんでした。\n" + std::to_string(index)
        + " 番目の測点 \"" + station + "\": 数値がファイルの桁に収まりません。\n";
}

bool RsnStationFits(const RsnStation& s)
{
    return FitsColumns({s.chainage, s.cx, s.cy, s.lx, s.ly, s.rx, s.ry}, 15, 5);
}

// The notice of a station or cross-section file left out because it would be
// longer than its reader takes (the reader would refuse it when the alignment
// is opened), naming both sizes.
std::string TooLongNotice(const std::string& fileName, const std::string& alignment, const char* what, size_t bytes,
                          int64_t maxBytes)
{
    return fileName + "\n線形 \"" + alignment + "\" の" + what + "ファイルを作りませんでした。\nファイルが "
        + std::to_string(bytes) + " バイトになり、読み込めるファイルの大きさ（" + std::to_string(maxBytes)
        + " バイト）を超えます。\n";
}

// The whole text into path in one write; a file that could not be written whole
// is removed, so that no part of it is opened later.
bool WriteWholeText(const std::string& path, const std::string& text)
{
    FILE* fp = kfopen(path.c_str(), "wb");
    if (!fp)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
    if (std::fclose(fp) == 0 && written)
        return true;
    kremove(path.c_str());
    return false;
}

}  // namespace

// Stations with cross sections, the direction of each from its predecessor (the
// first from its successor). A station whose neighbours coincide with it, or an
// alignment of one station, takes the alignment's own direction.
bool landxml::WriteStationFile(const std::string& path)
{
    if (stationRecords.empty())
        return false;
    const size_t count = stationRecords.size();
    double lastDx = alignmentDx, lastDy = alignmentDy;
    auto direction = [&](size_t from, size_t to, double& dx, double& dy) {
        dx = stationRecords[to].x - stationRecords[from].x;
        dy = stationRecords[to].y - stationRecords[from].y;
        if (std::hypot(dx, dy) < 1e-9) {
            dx = lastDx;
            dy = lastDy;
        }
        if (std::hypot(dx, dy) < 1e-9) {
            dx = 1;
            dy = 0;
        }
        lastDx = dx;
        lastDy = dy;
    };
    std::vector<RsnStation> stations;
    NameColumns names("測点ファイル", RSN_FILE_NAME_BYTES);   // what its reader keeps
    for (size_t i = 0; i < count; ++i) {
        double dx, dy;
        if (count == 1)
            direction(0, 0, dx, dy);
        else if (i == 0)
            direction(0, 1, dx, dy);
        else
            direction(i - 1, i, dx, dy);
        const stLandXmlStation& rec = stationRecords[i];
        // The number has five columns: past 99,999 it is 0, as in the cross-section
        // file, so the name stays at its column and the reader takes no cut number.
        if (rec.section.empty())
            continue;
        stations.push_back(BuildRsnStation(rec, dx, dy, rec.skew, static_cast<int32_t>(i > 99999 ? 0 : i), names,
                                           i + 1));
        if (!RsnStationFits(stations.back())) {
            notices.push_back(WideStationNotice(fileName, XmlGetAttribute("name", alignmentAttributes), "測点", i + 1,
                                                rec.name));
            return false;
        }
    }
    // Made whole first: a file longer than the station reader takes is not written.
    std::string text;
    for (const RsnStation& st : stations)
        text += FormatRsnStation(st) + "\r\n";
    text += "**\r\n";
    if (static_cast<int64_t>(text.size()) > RSN_FILE_MAX_BYTES) {
        notices.push_back(TooLongNotice(fileName, XmlGetAttribute("name", alignmentAttributes), "測点", text.size(),
                                        RSN_FILE_MAX_BYTES));
        return false;
    }
    if (!WriteWholeText(path, text))
        return false;
    routeNamesCut += names.Text();
    return true;
}

bool landxml::WriteCrossSectionFile(const std::string& path)
{
    if (stationRecords.empty())
        return false;
    // Each section's centre height and flag, for the check and the file.
    std::vector<double> centres(stationRecords.size(), 0.0);
    std::vector<int32_t> flags(stationRecords.size(), 0);
    for (size_t i = 0; i < stationRecords.size(); ++i) {
        const stLandXmlStation& rec = stationRecords[i];
        SectionCentre(rec, &centres[i], &flags[i]);
        bool fits = FitsColumns({rec.chainage, centres[i]}, 12, 3);
        for (const stLandXmlSectionPoint& p : rec.section)
            fits = fits && FitsColumns({p.offset, p.elevation}, 10, 3);
        if (!fits) {
            notices.push_back(WideStationNotice(fileName, XmlGetAttribute("name", alignmentAttributes), "横断", i + 1,
                                                rec.name));
            return false;
        }
    }
    // Made whole first: a file longer than the section reader takes is not written.
    std::string text;
    const auto line = [&text](const std::string& s) {
        text += s;
        text += "\r\n";
    };
    for (int i = 0; i < 5; ++i)
        line("********************");
    NameColumns names("横断ファイル", ODN_WRITTEN_NAME_BYTES);
    int64_t copied = 0;
    std::string firstCopied;
    for (size_t i = 0; i < stationRecords.size(); ++i) {
        const stLandXmlStation& rec = stationRecords[i];
        if (rec.section.empty())
            continue;
        std::vector<size_t> order = SortedByOffset(rec.section);
        std::string name = names.Fit(rec.name, i + 1);
        if (flags[i] == 1 && copied++ == 0)
            firstCopied = StringPrintf("%zu 番目の測点 \"%s\"", i + 1, rec.name.c_str());
        // The number has three columns (no reader takes it): past 999 it is 0, as
        // the section writer of the program has it, so the fields after it stay put.
        line(Format("%3d%-12.12s%12.3f%12.3f%12.3f%3d", static_cast<int>(i > 999 ? 0 : i), name.c_str(),
                    NoNegativeZero(rec.chainage, 3), NoNegativeZero(centres[i], 3), 0.0, static_cast<int>(flags[i])));
        // Left points from the centre outwards, then right points. A point on
        // the centre line is written "0.000" (never a negative zero) and heads the
        // right group, the side the loaders give an unsigned offset.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (IsLeftOffset(rec.section[*it].offset))
                line(Format("%10.3f%10.3f", -std::fabs(rec.section[*it].offset),
                            NoNegativeZero(rec.section[*it].elevation, 3)));
        for (size_t k : order)
            if (!IsLeftOffset(rec.section[k].offset))
                line(Format("%10.3f%10.3f", std::fabs(rec.section[k].offset),
                            NoNegativeZero(rec.section[k].elevation, 3)));
        line("E");
    }
    if (static_cast<int64_t>(text.size()) > ODN_FILE_MAX_BYTES) {
        notices.push_back(TooLongNotice(fileName, XmlGetAttribute("name", alignmentAttributes), "横断", text.size(),
                                        ODN_FILE_MAX_BYTES));
        return false;
    }
    if (!WriteWholeText(path, text))
        return false;
    routeNamesCut += names.Text();
    if (copied > 0)
        notices.push_back(fileName + "\n線形 \"" + XmlGetAttribute("name", alignmentAttributes) + "\" の横断のうち "
                          + std::to_string(copied) + " 測点は、中心の標高がなく断面が片側だけにあるため、"
                          + "中心にいちばん近い点の標高を写しました（中心の区分 1）。\n最初: " + firstCopied + "\n");
    return true;
}
