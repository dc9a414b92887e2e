// The document and point text readers swept over files one slip away from a
// good one (tests/support/ReaderMutations.h): each refuses naming a line or
// loads exactly what the file holds.

#include "tests/exchange/ImportArrays.h"

#include "alignment/RouteText.h"
#include "alignment/SectionText.h"
#include "alignment/SimaText.h"
#include "exchange/NmeaConvert.h"
#include "app/DocFileFormats.h"
#include "mesh/MeshGridText.h"
#include "mesh/MeshText.h"
#include "platform/fs/FileStream.h"
#include "sections/EarthworkFiles.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace reader_mutations;

// ---- The families -----------------------------------------------------------------------------

std::string Golden(const char* name) { return ReadFileBytes(TestDataPath("alignment", name)); }

Loaded Checked(bool ok, const stFileCheck& why, std::vector<double> values)
{
    if (!ok) return Refused(why.record);
    Loaded r;
    r.kind = Loaded::WHOLE;
    r.values = std::move(values);
    return r;
}

Loaded ReadAlg(const std::string& text)
{
    stAlgFile file;
    stFileCheck why;
    if (!ParseAlgText(text, 100, &file, &why, 100)) return Refused(why.record);
    std::vector<stIpPoint> ips(file.ips.size() + 1);
    std::copy(file.ips.begin(), file.ips.end(), ips.begin() + 1);
    std::vector<double> plus(file.plus.size() + 1);
    std::copy(file.plus.begin(), file.plus.end(), plus.begin() + 1);
    CRouteText out;
    FormatAlgText(file.settings, ips.data(), static_cast<int32_t>(file.ips.size()), plus.data(),
                  static_cast<int32_t>(file.plus.size()), &out);
    return Checked(out.Ok(), why, NumbersOf(out.text));
}

Loaded ReadRsn(const std::string& text)
{
    std::vector<stRsnStation> stations;
    stFileCheck why;
    if (!ParseRsnText(text, &stations, &why)) return Refused(why.record);
    stations.insert(stations.begin(), stRsnStation{});
    CRouteText out;
    FormatRsnText(stations.data(), static_cast<int32_t>(stations.size()) - 1, &out);
    return Checked(out.Ok(), why, NumbersOf(out.text));
}

Loaded ReadYso(const std::string& text)
{
    constexpr int32_t count = 3;
    std::vector<stIpPoint> ips(count + 1);
    stFileCheck why;
    if (!ParseYsoText(text, ips.data(), count, &why)) return Refused(why.record);
    std::vector<double> v;
    for (int32_t i = 1; i <= count; ++i) {
        const stIpPoint& p = ips[static_cast<size_t>(i)];
        v.insert(v.end(), {p.iaDms, p.ia, p.cl, p.l1, p.dr1, p.xm1, p.x1, p.y1, p.so1, p.tk1, p.tl1, p.d1});
    }
    CRouteText out;
    FormatYsoText(ips.data(), count, &out);
    const std::vector<double> written = NumbersOf(out.text);
    v.insert(v.end(), written.begin(), written.end());
    return Checked(true, why, v);
}

Loaded ReadOdn(const std::string& text)
{
    std::vector<stOdnSectionIn> sections;
    stFileCheck why;
    if (!ParseOdnText(text, &sections, &why)) return Refused(why.record);
    std::vector<double> v;
    for (const stOdnSectionIn& s : sections) {
        v.insert(v.end(), {s.chainage, s.groundHeight, s.planHeight, static_cast<double>(s.centreFlag),
                           static_cast<double>(s.left.size()), static_cast<double>(s.right.size())});
        for (const auto* side : {&s.left, &s.right})
            for (const stOdnPointIn& p : *side) v.insert(v.end(), {p.offset, p.height});
    }
    return Checked(true, why, v);
}

Loaded ReadJdn(const std::string& text)
{
    std::vector<stProfilePoint> points;
    stFileCheck why;
    if (!ParseJdnCross(text, &points, &why)) return Refused(why.record);
    std::vector<double> v;
    for (const stProfilePoint& p : points)
        v.insert(v.end(), {p.chainage, p.groundHeight, p.secondHeight, static_cast<double>(p.stationNumber)});
    return Checked(true, why, v);
}

Loaded ReadQdn(const std::string& text)
{
    static std::unique_ptr<stQdnSection> buffer = std::make_unique<stQdnSection>();
    stFileCheck why;
    std::string written;
    int32_t position = 0;
    const bool ok = ParseQdnText(text, buffer.get(),
                                 [&](const stQdnSection& r) {
                                     CRouteText out;
                                     FormatQdnRecord(r, ++position, &out);
                                     written += out.text;
                                     return out.Ok();
                                 },
                                 &why);
    return Checked(ok, why, NumbersOf(written));
}

Loaded ReadRouteSima(const std::string& text)
{
    stSimaRoute route;
    stFileCheck why;
    if (!ParseRouteSima(text, &route, &why)) return Refused(why.record);
    std::vector<double> v;
    if (route.ips.empty() && route.stations.empty() && route.points.empty()) {
        Loaded r;
        r.kind = Loaded::NOTHING;
        return r;
    }
    for (const stSimaPoint& p : route.points) v.insert(v.end(), {static_cast<double>(p.number), p.x, p.y, p.z});
    for (const stIpPoint& p : route.ips) v.insert(v.end(), {p.x, p.y, p.radius, p.a1, p.a2});
    for (const stRsnStation& s : route.stations)
        v.insert(v.end(), {s.chainage, s.x, s.y, s.leftX, s.leftY, s.rightX, s.rightY});
    v.push_back(route.startChainage);
    Loaded r = Checked(true, why, v);
    if (route.linesPassedOver > 0) {
        r.kind = Loaded::LINES_LEFT_OUT;
        r.line = route.firstPassedOver;
    }
    return r;
}

Loaded ReadDoryoOdn(const std::string& text)
{
    std::vector<stDoryoSectionIn> sections;
    stFileCheck why;
    if (!ParseDoryoOdnText(text, true, &sections, &why)) return Refused(why.record);
    std::vector<double> v;
    for (const stDoryoSectionIn& s : sections) {
        v.insert(v.end(), {s.chainage, s.groundHeight, s.planHeight, static_cast<double>(s.kind)});
        for (const auto* side : {&s.left, &s.right})
            for (const stDoryoPointIn& p : *side) v.insert(v.end(), {p.offset, p.height});
    }
    return Checked(true, why, v);
}

Loaded ReadMsh(const std::string& text)
{
    stMshRead msh;
    const stFileCheck why = ReadMshText(text, &msh);
    if (!why.Sound()) return Refused(why.record);
    const stMeshHeader& h = msh.header;
    std::vector<double> v = {h.originX, h.originY, h.rotation, h.length, h.width, h.pitchL, h.pitchW,
                             static_cast<double>(h.elevValid), static_cast<double>(h.cols),
                             static_cast<double>(h.rows)};
    for (const stMeshNodeRead& n : msh.nodes)
        v.insert(v.end(), {n.cell.X, n.cell.Y, n.cell.Z, static_cast<double>(n.cell.Col),
                           static_cast<double>(n.cell.Row), static_cast<double>(n.cell.ZFlag)});
    for (const stMeshOutlinePt& p : msh.outline.records)
        v.insert(v.end(), {p.X, p.Y, p.Z, p.Dist, static_cast<double>(p.Col), static_cast<double>(p.Row),
                           static_cast<double>(p.Kind)});
    Loaded r;
    r.kind = Loaded::WHOLE;
    r.values = v;
    return r;
}

// A file read through a FILE*: the text written to a scratch file first.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& text) : m_path(m_dir.File("in.txt")) { WriteFileBytes(m_path, text); }
    const std::string& Path() const { return m_path; }

private:
    TestTempDir m_dir;
    std::string m_path;
};

Loaded ReadRnd(const std::string& text)
{
    ScratchFile file(text);
    FILE* fp = kfopen(file.Path().c_str(), "rb");
    if (!fp) return Refused(0);
    const stFileCheck check = CheckRndStream(fp);
    if (!check.Sound()) {
        std::fclose(fp);
        return Refused(check.record);
    }
    constexpr int32_t capacity = 64;
    std::vector<stRndPoint> dest(capacity + 2);
    stRndReadCount count;
    int32_t zone = 0;
    const bool whole = ReadRndLines(fp, &count, &zone, capacity, dest.data());
    std::fclose(fp);
    if (!whole) return Refused(0);
    Loaded r;
    r.kind = count.skipped > 0 ? Loaded::LINES_LEFT_OUT : Loaded::WHOLE;
    r.line = count.skippedLines[0];
    r.values.push_back(zone);
    for (int32_t i = 0; i < count.count; ++i) {
        const stRndPoint& p = dest[static_cast<size_t>(i)];
        r.values.insert(r.values.end(), {p.X, p.Y, p.Z, static_cast<double>(p.flag1), static_cast<double>(p.flag2),
                                         static_cast<double>(p.flag3)});
    }
    return r;
}

// The backup settings: a line not read keeps its setting and is named; the
// settings read are the values (the path holds no number).
Loaded ReadBackup(const std::string& text)
{
    ScratchFile file(text);
    FILE* fp = kfopen(file.Path().c_str(), "rb");
    if (!fp) return Refused(0);
    constexpr int32_t KEPT = -12345;
    stBackupSettings s;
    s.prompt = s.interval = KEPT;
    s.toWorkFolder = 7;
    const stFileCheck check = ReadBackupSettingsText(fp, &s);
    std::fclose(fp);
    Loaded r;
    r.kind = check.Sound() ? Loaded::WHOLE : Loaded::LINES_LEFT_OUT;
    r.line = check.record;
    for (double v : {double(s.prompt), double(s.interval), double(s.toWorkFolder)})
        if (v != KEPT && v != 7) r.values.push_back(v);
    return r;
}

// A grid place without a value.
constexpr double MISSING = -99999.0;

Loaded ReadMeshGrid(const std::string& text)
{
    stMeshTextGrid grid;
    stFileCheck why;
    const int r = ParseMeshText(text, &grid, &why);
    if (r != MESH_TEXT_OK) return Refused(r == MESH_TEXT_BAD_FRAME ? 1 : why.record);
    std::vector<double> v;
    for (const stMeshTextPoint& p : grid.points) v.insert(v.end(), {p.x, p.y, p.missing ? MISSING : p.z});
    return Checked(true, why, v);
}

Loaded ReadMbo(const std::string& text)
{
    std::vector<stMeshAreaPt> points;
    const stFileCheck why = ReadMboText(text, &points);
    std::vector<double> v;
    for (const stMeshAreaPt& p : points) v.insert(v.end(), {p.x, p.y, p.z});
    return Checked(why.Sound(), why, v);
}

// A mesh of 2 x 2 nodes with its outline.
const std::string MSH_TEXT = "********************\r\n********************\r\n********************\r\n"
                             "********************\r\n********************\r\n"
                             "100.000,200.000,0.0000000,10.000,10.000,10.000,10.000,1,2,2\r\n"
                             "110.000,210.000,51.500,1,1,1\r\n"
                             "120.000,210.000,52.000,2,1,1\r\n"
                             "110.000,220.000,52.500,1,2,1\r\n"
                             "120.000,220.000,53.000,2,2,0\r\n"
                             "OUTLINE\r\n"
                             "2\r\n"
                             "100.000,200.000,50.000,0.000,1,1,0\r\n"
                             "110.000,200.000,51.500,10.000,2,1,1\r\n";

} // namespace

// The readers of the alignment and section texts, of the earthwork, mesh and
// random-point files.
TEST(ReaderMutations, DocumentTexts)
{
    // The route files' values are compared through their writers, whose columns
    // hold no eleven-digit number with its decimals (the integer columns are
    // too narrow for one).
    const auto wideForWriter = [](const std::string& change, const std::string&) {
        return change == "eleven digits";
    };
    // An offset's sign puts its point on the left or the right: a changed offset
    // may move it (the point lines are the short ones).
    const auto offsetSide = [](const std::string& change, const std::string& line) {
        return (change == "fraction" || change == "too small") && line.size() < 52;
    };
    const std::vector<Family> families = {
        // Blank number columns of BP and EP read 0; a blank plus-station line holds none.
        {"ALG", Golden("golden/set.ALG"), true, ' ', ReadAlg, {}, nullptr,
         [&](const std::string& change, const std::string& line) {
             return change == "empty" || wideForWriter(change, line);
         }},
        {"RSN", Golden("golden/set.RSN"), true, ' ', ReadRsn, {}, nullptr, wideForWriter},
        {"YSO", Golden("golden/set.YSO"), true, ' ', ReadYso, {}, nullptr, wideForWriter},
        {"ODN", Golden("golden/set.ODN"), true, ' ', ReadOdn, {}, nullptr, offsetSide},
        {"JDN", Golden("golden/set.JDN"), true, ' ', ReadJdn},
        {"QDN", Golden("golden/set.QDN"), false, ',', ReadQdn},
        // An A01 point without a number keeps the number before (lines other
        // programs write); a curve record gives its radius by size (its sign is
        // the turn).
        {"route SIMA", Golden("golden/route.SIM"), false, ',', ReadRouteSima, {}, nullptr,
         [](const std::string& change, const std::string& line) {
             return (change == "empty" && line.rfind("A01", 0) == 0) ||
                    (line.rfind("C0", 0) == 0 &&
                     (change == "fraction" || change == "too small" || change == "eleven digits"));
         }},
        {"earthwork ODN", Golden("golden/set.ODN"), true, ' ', ReadDoryoOdn, {}, nullptr, offsetSide},
        {"MSH", MSH_TEXT, false, ',', ReadMsh},
        {"RND", Golden("golden/points.RND"), true, ' ', ReadRnd, {0.0}},
        {"RND with its zone", "BL 9\r\n" + Golden("golden/points.RND").substr(22), true, ' ', ReadRnd, {0.0}},
        // Older files end after the path line, with its line end: a file cut inside a line is told apart.
        // The work-folder switch is on for 1 alone: any other number, one beyond
        // an integer too, turns it off.
        {"backup settings", "1\r\n15\r\n/w/backup\r\n1\r\n", false, ' ', ReadBackup, {}, nullptr,
         [](const std::string& change, const std::string& line) { return change == "eleven digits" && line == "1"; }},
        {"MBO", "********************\r\n********************\r\n********************\r\n"
                "********************\r\n********************\r\n3\r\n100.125,200.250\r\n"
                "101.000,201.000\r\n102.500,-202.750\r\n",
         false, ',', ReadMbo},
        {"mesh grid text",
         "Ox=100.000\tOy=200.000\tRotate=0.0000000\tl_len=20.000\tw_len=10.000\tl_pich=10.000\tw_pich=10.000\t\r\n"
         "11.125\t12.125\t13.125\t\r\n21.125\t22.500\t23.125\t\r\n",
         false, ',', ReadMeshGrid, {MISSING}},
    };
    std::string faults;
    for (const Family& f : families) faults += Sweep(f, ALL_SLIPS);
    EXPECT_EQ(faults, "");
}

namespace {

// The point import of one kind over a text: the points it added, and the lines
// it counted and named.
class PointImportSweep : public ImportReadTest {
protected:
    Reader Import(int32_t kind)
    {
        return [this, kind](const std::string& text) {
            ResetDocumentArrays();
            const std::string path = File("in.txt", text);
            stImportOptions o = Options(kind, 0);   // a point without Z is left out and counted
            stImportFileReport report;
            if (ImportTextPoints(path.c_str(), o, nullptr, &report) != IMPORT_DONE) return Refused(report.firstBadLine);
            return Points(report);
        };
    }
    // The text import as the program runs it (and a custom layout that is one of the fixed ones).
    Reader ImportDelimited()
    {
        return [this](const std::string& text) {
            ResetDocumentArrays();
            const std::string path = File("in.txt", text);
            stImportFileReport report;
            if (ImportDelimitedPoints(path.c_str(), Options(IMPORT_KIND_TEXT, 0), nullptr, &report) != IMPORT_DONE)
                return Refused(report.firstBadLine);
            return Points(report);
        };
    }
    // The custom layout: a name, X, Y and Z in that order.
    Reader ImportCustom()
    {
        return [this](const std::string& text) {
            ResetDocumentArrays();
            std::vector<stColumnItem> columns;
            for (int32_t id : {COLUMN_NAME, COLUMN_X, COLUMN_Y, COLUMN_Z})
                for (const stColumnItem& c : DefaultColumnItems())
                    if (c.id == id) {
                        columns.push_back(c);
                        columns.back().enabled = 1;
                    }
            const std::string path = File("in.txt", text);
            stImportFileReport report;
            if (ImportSeparatedPoints(path.c_str(), Options(IMPORT_KIND_CUSTOM, 0), columns, "", &report) !=
                IMPORT_DONE)
                return Refused(report.firstBadLine);
            return Points(report);
        };
    }
    static Loaded Points(const stImportFileReport& report)
    {
        Loaded r;
        r.kind = report.badLines > 0                         ? Loaded::LINES_LEFT_OUT
                 : g_RndCount == 0 && report.pointText ? Loaded::NOTHING
                                                       : Loaded::WHOLE;
        r.line = report.firstBadLine;
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            const stRndPoint& p = g_RndPoints[i];
            r.values.insert(r.values.end(), {p.X, p.Y, p.Z});
        }
        return r;
    }
};

} // namespace

// The point texts: comma and blank-separated lines, SIMA and random-point files.
TEST_F(PointImportSweep, PointTexts)
{
    const std::vector<Family> families = {
        {"CSV", "100.125,200.250,10.500,P1\r\n101.000,201.000,11.250,P2\r\n102.500,-202.750,12.000,P3\r\n", false,
         ',', Import(IMPORT_KIND_TEXT)},
        {"blank text", "100.125 200.250 10.500\r\n101.000 201.000 11.250\r\n102.500 -202.750 12.000\r\n", false, ' ',
         Import(IMPORT_KIND_TEXT)},
        {"SIMA points",
         "G00,01,site,\r\nA01,1,P1,100.125,200.250,10.500,\r\nA01,2,P2,101.000,201.000,11.250,\r\n"
         "A01,3,P3,102.500,-202.750,12.000,\r\nA99\r\n",
         false, ',', Import(IMPORT_KIND_SIMA)},
        {"RND import", Golden("golden/points.RND"), true, ' ', Import(IMPORT_KIND_RANDOM)},
        {"text import, commas", "100.125,200.250,10.500,P1\r\n101.000,201.000,11.250,P2\r\n102.500,-202.750,12.000,P3\r\n",
         false, ',', ImportDelimited()},
        {"text import, blanks", "100.125 200.250 10.500\r\n101.000 201.000 11.250\r\n102.500 -202.750 12.000\r\n",
         false, ' ', ImportDelimited()},
        {"custom layout", "P1 100.125 200.250 10.500\r\nP2 101.000 201.000 11.250\r\nP3 102.500 -202.750 12.000\r\n",
         false, ' ', ImportCustom()},
        {"custom layout, commas", "P1,100.125,200.250,10.500\r\nP2,101.000,201.000,11.250\r\nP3,102.500,-202.750,12.000\r\n",
         false, ',', ImportCustom()},
        {"columns 8",
         "           P1                            100.125              200.250               10.500\r\n"
         "           P2                            101.000              201.000               11.250\r\n"
         "           P3                            102.500             -202.750               12.000\r\n",
         true, ' ', Import(8)},
        {"columns 9",
         "      P1                       100.125         200.250          10.500\r\n"
         "      P2                       101.000         201.000          11.250\r\n"
         "      P3                       102.500        -202.750          12.000\r\n",
         true, ' ', Import(9)},
        {"columns 10",
         "       P1              100.125        200.250          10.500\r\n"
         "       P2              101.000        201.000          11.250\r\n"
         "       P3              102.500       -202.750          12.000\r\n",
         true, ' ', Import(10)},
        {"columns 11",
         "     P1                     100.125        200.250      10.500\r\n"
         "     P2                     101.000        201.000      11.250\r\n"
         "     P3                     102.500       -202.750      12.000\r\n",
         true, ' ', Import(11)},
    };
    std::string faults;
    for (const Family& f : families) faults += Sweep(f, ALL_SLIPS);
    EXPECT_EQ(faults, "");
}

namespace {

// Each sentence's checksum made right again after a change.
std::string MendChecksums(const std::string& text)
{
    std::string out, line;
    auto flush = [&] {
        const size_t dollar = line.find('$'), star = line.rfind('*');
        if (dollar != std::string::npos && star != std::string::npos && dollar < star) {
            unsigned sum = 0;
            for (size_t i = dollar + 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", sum);
            line = line.substr(0, star + 1) + hex;
        }
        out += line;
        line.clear();
    };
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            flush();
            out += c;
        } else {
            line += c;
        }
    }
    flush();
    return out;
}

Loaded ReadNmea(const std::string& text)
{
    ScratchFile file(text);
    std::vector<stNmeaFix> fixes;
    stFileCheck why;
    if (!ReadNmeaFixes(file.Path().c_str(), 9, &fixes, &why)) return Refused(why.record);
    std::vector<double> v;
    if (fixes.empty()) {
        Loaded r;
        r.kind = Loaded::NOTHING;
        return r;
    }
    for (const stNmeaFix& f : fixes) v.insert(v.end(), {f.X, f.Y, f.Z});
    return Checked(true, why, v);
}

} // namespace

// GPS logs: the sentences' checksums made right after each change, so that
// each change reaches the fields.
TEST(ReaderMutations, NmeaLog)
{
    const std::string log = "$GPGGA,012348.00,3600.0000,N,13950.0000,E,1,08,0.9,10.2,M,,,,*00\r\n"
                            "$GPGGA,012349.00,3600.0540,N,13950.0000,E,1,08,0.9,10.3,M,,,,*00\r\n"
                            "$GPGGA,012350.00,3600.1080,N,13950.0120,E,1,08,0.9,10.4,M,,,,*00\r\n";
    // An empty position is a sentence without a fix; a sentence without its
    // right checksum is passed over (a line split or cut).
    const Family nmea{"NMEA", log, false, ',', ReadNmea, {0.0}, MendChecksums,
                      [](const std::string& change, const std::string&) {
                          return change == "empty" || change == "line split" || change == "file cut mid-line";
                      },
                      true};
    EXPECT_EQ(Sweep(nmea, ALL_SLIPS), "");
}

// The two columns between Z and the first flag belong to no field: a Z or a
// flag that runs into them would be read without its digits there.
TEST(ReaderMutations, RndColumnsBetweenZAndFlags)
{
    const std::string good = "P1               50.0000          0.0000      11.250  0  0  3";
    stRndPoint p;
    ASSERT_TRUE(ParseRndLine(good.c_str(), good.size(), &p));
    EXPECT_EQ(p.Z, 11.25);
    // Z 11.2505 with its last digit in column 52; flag1 12 right-aligned over 53-54; a line ending there.
    for (const char* line : {"P1               50.0000          0.0000      11.2505 0  0  3",
                             "P1               50.0000          0.0000      11.250 12  0  3",
                             "P1               50.0000          0.0000      11.2505"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseRndLine(line, std::strlen(line), &p));
    }
}

// A number of a fixed-column line that begins before its field's first column,
// or runs past its last into a column no field has, is not read in part.
TEST(ReaderMutations, FixedColumnNumberPastItsField)
{
    struct Case {
        int32_t kind;
        const char* line;
        bool point;
    };
    const Case cases[] = {
        {10, "       P2              101.000        201.000          11.250", true},
        {10, "       P2              101.000        201.000    1234567.2500", false},   // Z from column 50
        {10, "       P2              101.000        201.0001         11.250", false},   // Y on into column 46
        {8, "           P1                            100.125              200.250               10.500", true},
        {8, "           P1                    123456789.12345              200.250               10.500", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        stParsedPoint p;
        EXPECT_EQ(ParseTextLine(c.kind, line.data(), line.size(), &p) == LINE_POINT, c.point);
    }
}

// The CL3 point cloud (a header, then blocks of a count and records of Y, X,
// Z and an intensity) swept over files one slip away from a good one: a count
// larger than the file or negative, a coordinate that is not finite, the file
// cut inside any field. What is read before damage is kept and told.
TEST_F(PointImportSweep, Cl3PointCloud)
{
    std::string good(115, '\0');
    std::vector<BinaryField> fields = {{good.size(), BinaryField::COUNT}};
    const int32_t count = 3;
    good.append(reinterpret_cast<const char*>(&count), sizeof count);
    good += '\0';
    const double yxz[count][3] = {{200.25, 100.125, 10.5}, {201.0, 101.0, 11.25}, {-202.75, 102.5, 12.0}};
    for (const auto& r : yxz) {
        for (double v : r) {
            fields.push_back({good.size(), BinaryField::REAL});
            good.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
        const float intensity = 50.0f;
        good.append(reinterpret_cast<const char*>(&intensity), sizeof intensity);
    }
    const Reader read = [this](const std::string& bytes) {
        ResetDocumentArrays();
        stImportFileReport report;
        if (ImportCl3Points(File("in.CL3", bytes).c_str(), Options(IMPORT_KIND_CL3, 0), "", &report) != IMPORT_DONE)
            return Refused(0);
        Loaded r = Points(report);
        if (report.damaged) r.kind = Loaded::LINES_LEFT_OUT;
        return r;
    };
    EXPECT_EQ(BinarySweep({"CL3", good, fields, read}), "");
}
