// Total-station as-built XML read piece by piece (one markup element at a time).

#include "xml/TsAsBuiltImport.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/MainPoints.h"
#include "alignment/RouteSettings.h"
#include "app/DataStore.h"
#include "app/Feedback.h"
#include "app/EditPoint.h"
#include "app/EditPointStage.h"
#include "app/PlaneGeometry.h"
#include "app/UnsavedParts.h"
#include "platform/text/Cp932.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "xml/MapStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tsasbuilt {

// Turns total-station XML into the program's alignment, station and point tables by cutting the
// text into markup pieces and feeding them one by one to a CTsReader. CTsAsBuiltFile::Read walks
// the text twice: a first reader only checks the numbers, and a second one, kept in m_reader,
// stores them. Piece tracks the block the text is in and hands road pieces to Road, which fills
// two sets of global tables: the current one, restarted at each alignment, and the "other" one,
// where alignments follow each other with separators between. Load must come before Read. Finish
// comes last, because it copies the chosen alignment back and builds the plus stations from what
// the second reader gathered.
constexpr const char* TEXT_WHICH_ROUTE = "路線データが%d個あります。\n[その%d][%s]を読込ますか？";
constexpr int32_t ALIGNMENT_LIMIT = 31;
constexpr int32_t PI_NAME_LIMIT = 499;
constexpr int32_t STATION_FREE_MIN = 50;
constexpr int32_t STATION_GROW_MIN = 100;
constexpr double PLUS_TOLERANCE = 0.001;
constexpr double PI_RAD = 3.14159265358979323846;

// Attributes are matched only at a word start: "x=" is not the end of "Index=".
std::string Attr(const std::string& piece, const char* attr) { return MapAttrText(piece, attr, AttrAt::WordStart); }

// An attribute that is present but empty counts as absent here.
bool HasAttr(const std::string& piece, const char* attr) { return !Attr(piece, attr).empty(); }

bool Has(const std::string& piece, const char* text) { return piece.find(text) != std::string::npos; }

// Room for one more record in a station array (reported when it cannot grow).
bool StationRoom(int32_t count, int32_t* capacity, int (*resize)(int32_t))
{
    return RoomInStationArray(count, capacity, resize, STATION_FREE_MIN, STATION_GROW_MIN);
}

// Where one alignment begins in the "other" tables. Both indexes are 1-based and are taken before
// its first record is added, so with 4 PIs and a separator in the table the next alignment has
// firstIp 6. Its end is not stored: the separator marks it.
struct stAlignment {
    std::string name;
    int32_t firstIp = 0, firstStation = 0;
    int32_t startNumber = 1;
    double startChainage = 0;
};

// Holds what must survive from one piece to the next: the open block, the alignments so far, a
// geometric element waiting for its geometry, and the plus stations. The records themselves go
// straight to the global tables, so only one storing reader can be at work at a time.
class CTsReader {
public:
    // check: every number is read and nothing is stored (the pass that finds
    // a bad number before the tables are emptied).
    explicit CTsReader(bool check) : m_check(check) {}
    // False once a station array could not grow, or at a number that is no number.
    bool Piece(const std::string& piece);
    // The 1-based line the next piece starts on.
    void SetLine(int64_t line) { m_line = line; }
    const stMapNumberFault& Fault() const { return m_fault; }
    // The alignments read, in file order.
    const std::vector<stAlignment>& Alignments() const { return m_alignments; }
    // chosen: the alignment (1-based, 0 none) when there are several.
    void Finish(int32_t chosen);

private:
    // CRS and the SKIP blocks are tracked only so that their contents are passed over. Without
    // them, elements inside would be tested as openings of other blocks.
    enum Block { NONE, CRS, CONTROL, ROAD, SECTIONS, SKIP_MEASURE, SKIP_SURVEY, SKIP_PNT };
    // attr's number at a word start of the piece, read whole (0 without it);
    // a value that is no number is kept in m_fault.
    double Number(const std::string& piece, const char* attr)
    {
        double v = 0;
        m_fault.Note(m_line, MapAttrNumber(piece, attr, &v, AttrAt::WordStart));
        return v;
    }
    bool Road(const std::string& piece);
    void AddPoint(const std::string& name, double x, double y, double z);
    void Element(const std::string& piece, const std::string& geometry);
    bool Intermediate(const std::string& piece);
    void AddPlus(double chainage) { m_plus.push_back(chainage); }
    // The parts of a d-m-s direction into dms (a part not given keeps it);
    // false at a part that is no number (kept in m_fault).
    bool DirectionParts(const std::string& dir, double* dms);

    // Both passes must take the same path through the pieces and read the same attributes. A
    // number read only when storing would be found bad after the tables were emptied.
    const bool m_check;
    int64_t m_line = 1;
    stMapNumberFault m_fault;
    Block m_block = NONE;
    std::vector<stAlignment> m_alignments;
    // Names of the current alignment's PIs, in step with g_IpPoints: entry i belongs to the IP at
    // index i + 1.
    std::vector<std::string> m_piNames;
    int m_geometryPending = 0;   // 1 CURVE, 2 CLOTHOID: the next piece is its geometry
    std::string m_elementPiece;
    // Turning sense of the last geometry that gave a Direction: -1 for "ccw", otherwise 1. A
    // geometry without one takes over this value.
    double m_sign = 1;
    // Chainages from the intermediate points of all alignments and from the cross sections,
    // unsorted and with duplicates until Finish.
    std::vector<double> m_plus;
};

// Builds the point in the shared g_EditPoint, which StageEditPoint then takes without arguments,
// so whatever g_EditPoint held before is lost.
void CTsReader::AddPoint(const std::string& name, double x, double y, double z)
{
    if (m_check) return;
    g_EditPoint = stRndPoint{};
    SetCutName(g_EditPoint.name, sizeof g_EditPoint.name, name, 8);
    g_EditPoint.X = x, g_EditPoint.Y = y, g_EditPoint.Z = z;
    g_EditPoint.flag1 = 1;   // not used in calculations
    // A point that could not be staged is neither counted nor marks the point data as changed, and
    // reading goes on without it.
    if (StageEditPoint() <= 0) return;
    ++g_RndCount;
    // The points are saved with the point file, not with the alignment.
    MarkModified(DATA_PART_POINTS);
}

// Joins two pieces: the element's own tag, with its point and PI references, and the geometry g
// that followed it. The points and PIs it refers to must already be in the tables, as a name not
// found is left without values.
void CTsReader::Element(const std::string& piece, const std::string& g)
{
    const bool curve = m_geometryPending == 1;
    int32_t start = 0, end = 0, ip = 0;
    const std::string startName = Attr(piece, "StartElementPnt="), endName = Attr(piece, "EndElementPnt=");
    for (int32_t i = 1; i <= g_MainPointCount; ++i) {
        const std::string name = g_MainPoints[i].name;
        if (name.empty()) continue;
        // The stored name is searched for inside the attribute instead of compared with it, since
        // SetCutName may have shortened it on storing.
        if (Has(startName, name.c_str())) start = i;
        if (Has(endName, name.c_str())) end = i;
    }
    if (HasAttr(piece, "RefPI=")) {
        const std::string ref = Attr(piece, "RefPI=");
        for (size_t i = 0; i < m_piNames.size() && ip == 0; ++i)
            if (!m_piNames[i].empty() && Has(ref, m_piNames[i].c_str())) ip = int32_t(i + 1);
    }
    if (HasAttr(g, "Direction=")) m_sign = Has(Attr(g, "Direction="), "ccw") ? -1 : 1;
    const double r = curve ? Number(g, "Radius=") : Number(g, "StartRadius=");
    const double r2 = curve ? 0 : Number(g, "EndRadius="), a = curve ? 0 : Number(g, "A=");
    // The radii and A have been read by now, which is all the check pass needs from an element.
    if (m_check) return;
    // An element's start radius belongs to the side leaving its start point and to startRadius of
    // its end point. A "ccw" curve of radius 100 gives -100 in both places. The end point's
    // endRadius is provisional: the next element starting there overwrites it with its own start
    // radius.
    if (start > 0) g_MainPoints[start].endRadius = r * m_sign, g_MainPoints[start].parameter = a;
    if (end > 0) g_MainPoints[end].startRadius = r * m_sign, g_MainPoints[end].endRadius = r2 * m_sign;
    if (ip > 0 && ip <= g_IpCount) {
        // The current table counts from 1 in each alignment, the other table runs on through all
        // of them. With firstIp 6, IP 2 of this alignment is entry 7 there.
        const stAlignment& al = m_alignments.back();
        for (stIpPoint* p : {&g_IpPoints[ip], &g_OtherIpPoints[al.firstIp + ip - 1]}) {
            // An end radius other than zero means a clothoid running into the curve, so A goes to
            // a1; otherwise it goes to a2. For clothoid 0 to 100 with A 50, curve 100, clothoid
            // 100 to 0 with A 50, the first sets a1 to 50 and radius 0, the curve sets radius 100
            // and a2 0, and the last sets a2 to 50. The result relies on the elements coming in
            // that order.
            p->radius = r;
            (std::fabs(r2) >= 0.001 ? p->a1 : p->a2) = a;
        }
    }
}

bool CTsReader::Intermediate(const std::string& piece)
{
    // The check pass reads the same four numbers and the direction as the storing code below, and
    // stops at a fault.
    if (m_check) {
        for (const char* attr : {"CumulativeDist=", "x=", "y=", "E="}) Number(piece, attr);
        double dms[3] = {};
        DirectionParts(Attr(piece, "TangentDirectionAngle="), dms);
        return !m_fault.Any();
    }
    // Both arrays get their room before either is written, so a failure leaves no station in one
    // table that is absent from the other.
    if (!StationRoom(g_RsnStationCount, &g_RsnStationCapacity, ResizeRsnArray) ||
        !StationRoom(g_OtherRsnStationCount, &g_OtherRsnStationCapacity, ResizeOtherRsnArray))
        return false;
    stRsnStation s{};
    s.kind = RSN_KIND_PLUS;
    const std::string name = Attr(piece, "Name=");
    SetCutName(s.name, sizeof s.name, name, RSN_NAME_BYTES - 1);
    s.chainage = Number(piece, "CumulativeDist=");
    // Until a direction is known, the left and right stakes lie on the station itself.
    s.x = s.leftX = s.rightX = Number(piece, "x=");
    s.y = s.leftY = s.rightY = Number(piece, "y=");
    s.profileHeight = Number(piece, "E=");
    const std::string dir = Attr(piece, "TangentDirectionAngle=");
    if (!dir.empty()) {
        double dms[3] = {};
        DirectionParts(dir, dms);
        // Degrees, minutes and seconds become radians: 90-30-36 is 90 + 0.5 + 0.01 = 90.51
        // degrees.
        const double a = (dms[0] + dms[1] / 60 + dms[2] / 3600) * PI_RAD / 180;
        // Left is the direction less 90 degrees, right is the direction plus 90, with x along
        // cosine and y along sine. For direction 0 and both widths 5, the left stake is at y - 5
        // and the right one at y + 5.
        s.leftX = s.x + g_OdnWidth[0] * std::cos(a - PI_RAD / 2), s.leftY = s.y + g_OdnWidth[0] * std::sin(a - PI_RAD / 2);
        s.rightX = s.x + g_OdnWidth[1] * std::cos(a + PI_RAD / 2), s.rightY = s.y + g_OdnWidth[1] * std::sin(a + PI_RAD / 2);
        s.spare[0] = 1;   // the stakes follow the given direction
    }
    // Each table numbers the station by its own count, so in the other table the numbers run on
    // across alignments. Finish renumbers what it copies back.
    s.number = ++g_RsnStationCount;
    g_RsnStations[g_RsnStationCount] = s;
    s.number = ++g_OtherRsnStationCount;
    g_OtherRsnStations[g_OtherRsnStationCount] = s;
    AddPlus(s.chainage);
    AddPoint(name, s.x, s.y, s.profileHeight);
    return true;
}

bool CTsReader::DirectionParts(const std::string& dir, double* dms)
{
    // d-m-s; a part left out or empty is 0, never the part of the direction
    // before; a fourth part is no direction. Minutes and seconds of 60 or more
    // would pass for the next minute or degree.
    dms[0] = dms[1] = dms[2] = 0;
    if (dir.empty()) return true;
    // Takes one part per turn, up to the next dash or the end. "12--5" gives 12, 0 and 5, because
    // the empty middle part is accepted as 0.
    for (size_t k = 0, from = 0;; ++k) {
        const size_t dash = dir.find('-', from);
        const size_t to = dash == std::string::npos ? dir.size() : dash;
        double part = 0;
        // This start value stands for a fourth part, which skips the reading below and is refused.
        eNumberFault fault = NUMBER_NOT_NUMBER;
        if (k < 3) {
            stNumberRule rule;
            if (k > 0) rule.low = 0, rule.high = DMS_PART_LIMIT;
            fault = to > from ? ReadNumberField(dir.data() + from, dir.data() + to, &part, rule) : NUMBER_OK;
            if (fault == NUMBER_OK && k > 0 && !IsDmsPart(part)) fault = NUMBER_OUT_OF_RANGE;
        }
        if (m_fault.Note(m_line, fault)) return false;
        dms[k] = part;
        if (dash == std::string::npos) return true;
        from = dash + 1;
    }
}

bool CTsReader::Road(const std::string& piece)
{
    // The piece right after a curve or clothoid tag is taken whole as its geometry and matched
    // against nothing else. A fault found in it stays in m_fault for the return tests of later
    // road pieces.
    if (m_geometryPending) {
        Element(m_elementPiece, piece);
        m_geometryPending = 0;
        return true;
    }
    if (Has(piece, "<rgm:Alignment Name=")) {
        if (int32_t(m_alignments.size()) >= ALIGNMENT_LIMIT) return true;
        stAlignment al;
        al.name = Attr(piece, "Name=");
        al.firstIp = g_OtherIpCount + 1;
        al.firstStation = g_OtherRsnStationCount + 1;
        m_alignments.push_back(al);
        // The current tables restart here, so after reading they hold the last alignment. With a
        // single alignment that is already the one wanted.
        if (!m_check) g_MainPointCount = g_IpCount = g_RsnStationCount = 0;
        m_piNames.clear();
    }
    // Road pieces ahead of the first alignment are passed over; back() below needs at least one
    // entry.
    if (m_alignments.empty()) return true;
    stAlignment& al = m_alignments.back();
    if (Has(piece, "<rgm:Horizontal Name=")) {
        const std::string number = Attr(piece, "StartStationNO=");
        int32_t start = 0;
        if (!number.empty())
            m_fault.Note(m_line, ReadIntegerField(number.data(), number.data() + number.size(), INT32_MIN + 1,
                                                  INT32_MAX - 1, &start));
        // The limits given to ReadIntegerField leave room for this + 1 at both ends of the range.
        // StartStationNO 10 gives 11, and a missing one gives 1.
        al.startNumber = start + 1;
        al.startChainage = Number(piece, "CumulativeDist=");
    }
    if (m_check) {
        // The numbers of the points; nothing is stored.
        if (Has(piece, "<rgm:ElementPnt Name=") || (Has(piece, "<rgm:PI Name=") && HasAttr(piece, "y=")))
            Number(piece, "x="), Number(piece, "y=");
        if (Has(piece, "<rgm:GmElement Name=")) {
            const std::string name = Attr(piece, "Name=");
            // Must be set in the check pass too, or the next piece would not be read as geometry
            // and its radii would go unchecked. Other elements, such as straight lines, give 0 and
            // are ignored.
            m_geometryPending = Has(name, "CURVE") ? 1 : Has(name, "CLOTHOID") ? 2 : 0;
            m_elementPiece = piece;
        }
        if (Has(piece, "<rgm:IntermediatePnt Name=")) return Intermediate(piece);
        return !m_fault.Any();
    }
    if (Has(piece, "</rgm:PIs")) {
        // The separator ends the copying loop in Finish, which would otherwise run on into the
        // next alignment's PIs.
        if (g_OtherIpCount > 0 && g_OtherIpCount < IP_TABLE_SIZE) {
            stIpPoint& sep = g_OtherIpPoints[++g_OtherIpCount];
            sep = stIpPoint{};
            sep.number = IP_SEPARATOR;
        }
    }
    // The block's end, not each point's closing tag, ends the alignment's stations.
    if (Has(piece, "</rgm:IntermediatePnts")) {
        if (g_OtherRsnStationCount > 0) {
            if (!StationRoom(g_OtherRsnStationCount, &g_OtherRsnStationCapacity, ResizeOtherRsnArray)) return false;
            stRsnStation& sep = g_OtherRsnStations[++g_OtherRsnStationCount];
            sep = stRsnStation{};
            sep.kind = RSN_KIND_SEPARATOR;
        }
    }
    if (Has(piece, "<rgm:GmElement Name=")) {
        const std::string name = Attr(piece, "Name=");
        m_geometryPending = Has(name, "CURVE") ? 1 : Has(name, "CLOTHOID") ? 2 : 0;
        m_elementPiece = piece;
    }
    if (Has(piece, "<rgm:ElementPnt Name=")) {
        const std::string name = Attr(piece, "Name=");
        // Past the limit an element point no longer enters the main point table but still becomes
        // a random point below.
        if (g_MainPointCount < MAIN_POINT_FILL_LIMIT) {
            stMainPoint& p = g_MainPoints[++g_MainPointCount];
            p = stMainPoint{};
            SetCutName(p.name, sizeof p.name, name, MAIN_POINT_NAME_BYTES - 1);
            p.x = Number(piece, "x="), p.y = Number(piece, "y=");
        }
        AddPoint(name, Number(piece, "x="), Number(piece, "y="), 0);
    }
    // A PI tag without a y coordinate is not taken as a point.
    if (Has(piece, "<rgm:PI Name=") && HasAttr(piece, "y=")) {
        const std::string name = Attr(piece, "Name=");
        const double x = Number(piece, "x="), y = Number(piece, "y=");
        // The other table keeps a place for the separator after the alignment.
        if (g_IpCount < IP_TABLE_SIZE && g_OtherIpCount < IP_TABLE_SIZE - 1 && int32_t(m_piNames.size()) < PI_NAME_LIMIT) {
            stIpPoint ip{};
            SetCutName(ip.name, sizeof ip.name, name, IP_NAME_KEPT);
            ip.number = g_IpCount + 1;
            ip.x = x, ip.y = y;
            g_IpPoints[++g_IpCount] = ip;
            g_OtherIpPoints[++g_OtherIpCount] = ip;
            // Added under the same condition as the IP itself and with the name as stored, which
            // keeps the index in step and lets Element find it.
            m_piNames.push_back(ip.name);
        }
        AddPoint(name, x, y, 0);
    }
    if (Has(piece, "<rgm:IntermediatePnt Name=")) return Intermediate(piece);
    return !m_fault.Any();
}

bool CTsReader::Piece(const std::string& piece)
{
    struct Opening { const char* open; const char* close; Block block; };
    // The strings are searched for anywhere in a piece, since a piece also carries the text before
    // its tag. Closing strings leave out the ">".
    static const Opening openings[] = {
        {"<rgm:CRSs>", "</rgm:CRSs", CRS},           {"<tsf:ControlPoints", "</tsf:ControlPoints", CONTROL},
        {"<rgm:RoadGm", "</rgm:RoadGm", ROAD},       {"<tsf:XSections", "</tsf:XSections", SECTIONS},
        {"<tsf:MeasurePnts", "</tsf:MeasurePnts", SKIP_MEASURE},
        {"<tsf:SurveySets", "</tsf:SurveySets", SKIP_SURVEY}, {"<tsf:Pnt", "</tsf:Pnt", SKIP_PNT},
    };
    if (m_block == NONE) {
        for (const Opening& o : openings)
            if (Has(piece, o.open)) {
                // A block written as one empty element opens nothing.
                if (piece.find("/>") == std::string::npos) m_block = o.block;
                return true;
            }
        return true;
    }
    // Inside a block only its own closing tag counts; tags that would open another block change
    // nothing.
    for (const Opening& o : openings)
        if (o.block == m_block && Has(piece, o.close)) {
            m_block = NONE;
            return true;
        }
    switch (m_block) {
    case CONTROL:
        if (Has(piece, "<tsf:ControlPoint") || Has(piece, "<tsf:BenchMark")) {
            const double x = Number(piece, "x="), y = Number(piece, "y="), z = Number(piece, "E=");
            AddPoint(Attr(piece, "name="), x, y, z);
        }
        return !m_fault.Any();
    case ROAD: return Road(piece);
    case SECTIONS:
        if (!m_check && (Has(piece, "<tsf:BuildForm") || Has(piece, "<tsf:ExistingBuildForm")))
            g_QdnSection.left.count = g_QdnSection.right.count = 0;
        // The blank after the name keeps "<tsf:XSections" from matching.
        if (Has(piece, "<tsf:XSection ")) AddPlus(Number(piece, "cumulativeDist="));
        return !m_fault.Any();
    default: return true;
    }
}

// Runs after the storing pass. With one alignment only its start values need setting; with
// several, the current tables are refilled from the other ones.
void CTsReader::Finish(int32_t chosen)
{
    MarkModified(DATA_PART_ALIGNMENT);
    std::snprintf(g_DefaultSaveName, sizeof g_DefaultSaveName, "%s",
                  m_alignments.empty() ? "" : m_alignments.front().name.c_str());
    const int32_t n = int32_t(m_alignments.size());
    if (n > 1) {
        // A number beyond the list counts as no choice: the IP table and the stations then stay
        // empty, and the start chainage and number keep their earlier values.
        if (chosen > n) chosen = 0;
        g_IpCount = g_RsnStationCount = 0;
        if (chosen > 0) {
            const stAlignment& al = m_alignments[size_t(chosen - 1)];
            std::snprintf(g_DefaultSaveName, sizeof g_DefaultSaveName, "%s", al.name.c_str());
            g_RsnStartChainage = al.startChainage;
            g_RsnStartNumber = al.startNumber;
            for (int32_t k = al.firstIp; k <= g_OtherIpCount && g_OtherIpPoints[k].number != IP_SEPARATOR; ++k)
                g_IpPoints[++g_IpCount] = g_OtherIpPoints[k];
            // The copy does not grow the array; it stops at the separator, at the end of the table
            // or below the capacity.
            for (int32_t k = al.firstStation;
                 k <= g_OtherRsnStationCount && g_OtherRsnStations[k].kind != RSN_KIND_SEPARATOR &&
                 g_RsnStationCount + 1 < g_RsnStationCapacity;
                 ++k) {
                g_RsnStations[++g_RsnStationCount] = g_OtherRsnStations[k];
                g_RsnStations[g_RsnStationCount].number = g_RsnStationCount;
            }
        }
    } else if (n == 1) {
        g_RsnStartChainage = m_alignments[0].startChainage;
        g_RsnStartNumber = m_alignments[0].startNumber;
    }
    // The plus stations ascending, each once (values within the tolerance count once).
    std::sort(m_plus.begin(), m_plus.end());
    g_PlusStationCount = 0;
    for (double c : m_plus) {
        if (g_PlusStationCount >= PLUS_STATION_LIMIT) break;
        // Compares with the last value kept, which works only because the list is sorted. Of 20.0,
        // 20.0004 and 20.0012 the second is dropped, and the third stays because it is 0.0012 from
        // 20.0.
        if (g_PlusStationCount > 0 && c - g_PlusStations[g_PlusStationCount] < PLUS_TOLERANCE) continue;
        g_PlusStations[++g_PlusStationCount] = c;
    }
}

// The next markup piece from at: up to and with a ">" outside double quotes, or the end.
size_t PieceEnd(const std::string& text, size_t at)
{
    bool quoted = false;
    for (size_t i = at; i < text.size(); ++i) {
        // An attribute such as Name="A>B" therefore stays within one piece.
        if (text[i] == '"') quoted = !quoted;
        else if (text[i] == '>' && !quoted) return i + 1;
    }
    // Text after the last tag forms a final piece, so the caller's position still advances to the
    // end.
    return text.size();
}

} // namespace tsasbuilt

CTsAsBuiltFile::CTsAsBuiltFile() = default;

CTsAsBuiltFile::~CTsAsBuiltFile() = default;

bool CTsAsBuiltFile::Load(const char* path) { return ReadMapFileText(path, &m_text); }

uint64_t CTsAsBuiltFile::Bytes() const { return std::max<uint64_t>(m_text.size(), 1); }

bool CTsAsBuiltFile::Read(ProgressFeedback& feedback)
{
    using namespace tsasbuilt;
    // Each piece in turn, with the line it starts on; false when one refuses.
    const auto walk = [&](CTsReader& reader, ProgressFeedback* pace) {
        bool utf8 = false;
        int64_t line = 1;
        for (size_t at = 0; at < m_text.size();) {
            const size_t end = PieceEnd(m_text, at);
            std::string piece = m_text.substr(at, end - at);
            at = end;
            // The piece's line: where its text starts, past the line ends before it.
            const size_t lead = std::min(piece.find_first_not_of(" \t\r\n"), piece.size());
            reader.SetLine(line + std::count(piece.begin(), piece.begin() + int64_t(lead), '\n'));
            line += std::count(piece.begin(), piece.end(), '\n');
            // The declaration itself stays as it is; the pieces after it are converted to CP932,
            // the form in which names reach the tables.
            if (Has(piece, "<?xml ")) utf8 = XmlDeclaresUtf8(piece);
            else if (utf8) piece = Utf8ToCp932(piece);
            if (!reader.Piece(piece)) return false;
            // The position counts bytes of the unconverted text, the same measure as Bytes().
            if (pace) pace->Tick(at);
        }
        return true;
    };
    // Every number first, and the document to its end: a file that has a bad
    // number, or is cut short, changes nothing.
    if (!MapXmlClosed(m_text)) {
        m_fault.Cut(std::count(m_text.begin(), m_text.end(), '\n'));
        return false;
    }
    CTsReader check(true);
    if (!walk(check, nullptr)) {
        m_fault = check.Fault();
        return false;
    }
    // The tables may be emptied only from here on, after the check pass has gone through the whole
    // text.
    g_RsnStationCount = g_OdnShownCount = 0;
    ClearOdnBlocks();
    g_IpCount = g_OtherRsnStationCount = g_OtherIpCount = g_PlusStationCount = 0;
    g_MainPointCount = 0;
    // Kept as a member because AlignmentNames and Finish use what it collected. When the check
    // fails it is not created, and both then find nothing to do.
    m_reader = std::make_unique<CTsReader>(false);
    return walk(*m_reader, &feedback);
}

// The position in this list plus 1 is the number Finish expects as chosen.
std::vector<std::string> CTsAsBuiltFile::AlignmentNames() const
{
    std::vector<std::string> names;
    if (m_reader)
        for (const tsasbuilt::stAlignment& al : m_reader->Alignments()) names.push_back(al.name);
    return names;
}

void CTsAsBuiltFile::Finish(int32_t chosen)
{
    if (m_reader) m_reader->Finish(chosen);
}

std::string TsAsBuiltRouteQuestion(int32_t count, int32_t index, const std::string& name)
{
    char text[512];
    // A long route name is cut to fit the buffer, not written past it.
    std::snprintf(text, sizeof text, tsasbuilt::TEXT_WHICH_ROUTE, count, index, name.c_str());
    return text;
}
