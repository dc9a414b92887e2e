// SIMA section and route texts: writing, and reading a route back.

#include "alignment/SimaText.h"

#include "app/PlaneGeometry.h"
#include "app/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <unordered_map>

namespace {

// Writes sections and routes as comma-separated SIMA records and parses a route text into an
// stSimaRoute. The route writer first numbers the coordinates as "A01" records and stores the
// numbers in the IPs and stations; its later "B01" and "C04" records refer to them. The parser
// checks that blocks are closed, collects the points, and then walks the records with the current
// route type as its state. Curve values wait in Pending until a record tells which IP they belong
// to, and number faults gather in CSimaNumbers until a pass ends. A file with neither a main-point
// line nor "C04" gets its main points from the centre line.
constexpr double MAIN_POINT_MATCH = 1.0;     // a station lies on a curve's main point within this
// A clothoid parameter up to this counts as no clothoid when writing.
constexpr double CLOTHOID_MIN = 0.001;
// A radius of a "C02" smaller than this marks the straight end of the clothoid.
constexpr double RADIUS_ZERO = 0.001;
// A "B04" moves a stake to a station whose chainage agrees within this.
constexpr double STAKE_MOVE_MATCH = 0.001;
// A main point this near to the line between two IPs lies on that leg.
constexpr double LEG_TOLERANCE = 0.001;

constexpr size_t A01_LAST_FIELD = 5;           // number, name, X, Y, height
constexpr char SIMA_STATION_NO_POINT_TEXT[] = "中心線か幅杭線の「B01」の行の点がファイルにありません。";
constexpr char SIMA_NO_A99_TEXT[] = "座標の終わりの「A99」の行の前でファイルが終わっています（途中で切れています）。";
constexpr char SIMA_NO_F99_TEXT[] = "線形の終わりの「F99」の行の前でファイルが終わっています（途中で切れています）。";

// Route types of the F00 lines.
constexpr int32_t ROUTE_NONE = 0;
constexpr int32_t ROUTE_IP = 1;
constexpr int32_t ROUTE_MAIN = 2;
constexpr int32_t ROUTE_CENTRE = 3;
constexpr int32_t ROUTE_LEFT = 4;
constexpr int32_t ROUTE_RIGHT = 5;

// The attribute lets the compiler check the arguments from the third on against the format.
void Printf(CRouteText* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Printf(CRouteText* out, const char* format, ...)
{
    char buf[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof(buf), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, so it is limited to the 511
    // bytes the buffer can hold; a negative result writes nothing.
    if (n > 0) out->Raw(std::string_view(buf, std::min(static_cast<size_t>(n), sizeof(buf) - 1)));
}

// A line of the string table's texts with numbers filled in; its "\n" becomes CR LF.
void TextLine(CRouteText* out, const std::string& format, int a = 0, int b = 0, int c = 0)
{
    // The numbers a text has no placeholder for are ignored, so one function serves plain titles
    // and the headers with three numbers.
    char buf[512];
    std::snprintf(buf, sizeof(buf), format.c_str(), a, b, c);
    std::string s = buf;
    // One newline at the end is taken off before Eol adds the line end, so a text with or without
    // it gives one line. An empty text gives a blank line.
    if (!s.empty() && s.back() == '\n') s.pop_back();
    out->Raw(s);
    out->Eol();
}

void Line(CRouteText* out, std::string_view s)
{
    out->Raw(s);
    out->Eol();
}

// "...,%.<d>f" with a check that the value is a number.
void Number(CRouteText* out, double v, int decimals, const char* field)
{
    out->Raw(",");
    out->Free(v, decimals, field);
}

template <size_t N>
std::string FieldText(const char (&field)[N])
{
    // A field filled to its last byte has no terminator; strnlen then stops at the array's size.
    return std::string(field, strnlen(field, N));
}

// Right turns are written negative: a radius of 100 turning right becomes -100. The parser takes
// absolute values for the IPs and turns the sign for the main points.
double SignedRadius(const stIpPoint& ip) { return ip.turnSide == TURN_RIGHT ? -ip.radius : ip.radius; }

bool In(int32_t kind, std::initializer_list<int32_t> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

void A01(CRouteText* out, long no, const std::string& name, double x, double y)
{
    // The height is written as a fixed 0.000, since the route's points are passed with X and Y
    // alone. A point 3 named "IP1" starts "A01,3,IP1,".
    Printf(out, "A01,%ld,", no);
    out->Raw(CommaFreeName(name));
    Number(out, x, 5, "X");
    Number(out, y, 5, "Y");
    out->Raw(",0.000,\r\n");
}

void B01(CRouteText* out, int32_t no, const std::string& name)
{
    // The number must be one already given to an "A01" record, as the reader finds the coordinates
    // through it.
    Printf(out, "B01, %d,", no);
    out->Raw(CommaFreeName(name));
    out->Raw(",\r\n");
}

std::string IpName(const stIpPoint& ip, bool bpOrEp)
{
    // The first and last IP go out under their bare name; one between them gets its number, so
    // "IP" with number 1 becomes "IP1". WithoutNumber undoes this when reading.
    return bpOrEp ? FieldText(ip.name) : FieldText(ip.name) + std::to_string(ip.number);
}

// The curve records of a station on a main point, followed by the C04 that names
// its IP; false when the station lies on no main point of a curve.
bool CurveRecords(CRouteText* out, const stRsnStation& s, const stIpPoint* ips, int32_t ipCount)
{
    // The first and last IP carry no curve and are skipped, so fewer than three IPs give false.
    // Kind and chainage must both fit, since one kind occurs at several curves.
    for (int32_t k = 2; k < ipCount; ++k) {
        const stIpPoint& e = ips[k];
        const bool clothoid = e.curveType == CURVE_CLOTHOID;
        const bool curve = clothoid || e.curveType == CURVE_SIMPLE;
        if (In(s.kind, {RSN_KIND_KA1, RSN_KIND_BP_KA1, RSN_KIND_KA2_KA1, RSN_KIND_EC_KA1}) && clothoid &&
            std::fabs(e.ka1Chainage - s.chainage) <= MAIN_POINT_MATCH) {
            // The entry clothoid runs from radius 0.000 to the curve's radius. The order of the
            // two radii is what tells the reader that the parameter is an A1.
            out->Raw("C02, ");
            out->Free(e.a1, 3, "A1");
            out->Raw(", 0.000, ");
            out->Free(SignedRadius(e), 3, "R");
            out->Raw(",\r\n");
        } else if (In(s.kind, {RSN_KIND_KE1, RSN_KIND_KA2_KE1, RSN_KIND_EC_KE1}) && curve &&
                   std::fabs(e.ke1Chainage - s.chainage) <= MAIN_POINT_MATCH) {
            // The flag is 1 when the arc is at least half a circle: at radius 100 the limit is
            // 314.159, so a circleCl of 320 gives 1 and one of 150 gives 0.
            Printf(out, "C01, %d, ", e.radius * std::numbers::pi <= e.circleCl ? 1 : 0);
            out->Free(SignedRadius(e), 3, "R");
            out->Raw(",\r\n");
        } else if (In(s.kind, {RSN_KIND_EC, RSN_KIND_EC_EP, RSN_KIND_KE2}) && clothoid && e.a2 > CLOTHOID_MIN &&
                   std::fabs(e.ke2Chainage - s.chainage) <= MAIN_POINT_MATCH) {
            // The exit clothoid has its radii the other way round, the curve's first and 0.000
            // last, which the reader takes as an A2.
            out->Raw("C02, ");
            out->Free(e.a2, 3, "A2");
            out->Raw(", ");
            out->Free(SignedRadius(e), 3, "R");
            out->Raw(", 0.000,\r\n");
        } else {
            continue;
        }
        // "C04" must follow the curve record, because the reader holds the values until it names
        // the IP. It uses simaNo, so the IPs must have been numbered before. The first IP that
        // fits ends the search.
        Printf(out, "C04, %d,", e.simaNo);
        out->Raw(CommaFreeName(IpName(e, false)));
        out->Raw(",\r\n");
        return true;
    }
    return false;
}

// ---- Reading ---------------------------------------------------------------------------------

std::vector<std::string_view> Fields(std::string_view line)
{
    // The loop runs one past the last character to close the last field: "B01,3," gives "B01", "3"
    // and an empty field. An empty line gives one empty field, so field 0 can be read from each
    // record. The views point into the caller's text.
    std::vector<std::string_view> f;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',') {
            f.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return f;
}

std::string_view Trim(std::string_view s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// A name field without its blanks and double quotes, cut to bytes.
std::string CleanName(const std::vector<std::string_view>& f, size_t i, int bytes)
{
    // Inner blanks go too, so "No. 1" becomes "No.1", and a missing field gives an empty name.
    // Testing single bytes cannot hit half a Shift-JIS character, as second bytes start at 0x40.
    std::string name;
    if (i < f.size())
        for (char c : f[i])
            if (c != ' ' && c != '"' && c != '\r' && c != '\n') name += c;
    return SjisCut(name, bytes);
}

constexpr int SIMA_IP_NAME_KEPT = 5;   // bytes of an IP's name taken from its B01

// The writer puts the number after the name of an IP between the first and the
// last ("IP" and 1 as "IP1"); the name without those digits, so that the IP
// reads back as it was written. A name that is only the digits, or does not end
// in them, is kept.
std::string WithoutNumber(const std::string& name, int32_t number)
{
    // "IP12" with number 12 gives "IP", with number 2 it gives "IP1", and "12" with number 12
    // stays whole.
    const std::string digits = std::to_string(number);
    if (name.size() > digits.size() && name.compare(name.size() - digits.size(), digits.size(), digits) == 0)
        return name.substr(0, name.size() - digits.size());
    return name;
}

// Field i of a record as one number; a missing field is empty.
eNumberFault FieldNumber(const std::vector<std::string_view>& f, size_t i, double* value)
{
    // NUMBER_EMPTY is also the result for a missing field, which lets the callers treat it apart
    // from a field with wrong text.
    return i < f.size() ? ReadNumberField(f[i].data(), f[i].data() + f[i].size(), value) : NUMBER_EMPTY;
}

eNumberFault FieldInteger(const std::vector<std::string_view>& f, size_t i, int32_t* value)
{
    return i < f.size() ? ReadIntegerField(f[i].data(), f[i].data() + f[i].size(), INT32_MIN, INT32_MAX, value)
                        : NUMBER_EMPTY;
}

// The number fields of the records, the first that gives no number kept with
// its line.
class CSimaNumbers {
public:
    // The record holds nothing past field last (a decimal comma or a comma in a
    // name would leave one more field).
    void Layout(const std::vector<std::string_view>& f, size_t last, int64_t line)
    {
        // Keeps the first such line; 0 can mean none because lines are counted from 1.
        if (!NoFieldsPast(f, last) && m_manyFields == 0) m_manyFields = line;
    }
    // A field that must hold a number (0 when it does not).
    double Number(const std::vector<std::string_view>& f, size_t i, int64_t line)
    {
        double v = 0.0;
        m_fault.Note(FieldNumber(f, i, &v), line);
        return v;
    }
    // A field that may be empty or missing (0 then).
    double Optional(const std::vector<std::string_view>& f, size_t i, int64_t line)
    {
        double v = 0.0;
        const eNumberFault fault = FieldNumber(f, i, &v);
        // An empty field passes, but one with text that is no number is still a fault.
        if (fault != NUMBER_EMPTY) m_fault.Note(fault, line);
        return v;
    }
    // A point number: false when the field is empty or missing.
    bool Integer(const std::vector<std::string_view>& f, size_t i, int64_t line, int32_t* value)
    {
        // False covers two cases: an empty field, which is accepted, and a wrong one, which is
        // noted as well. The caller may go on with a substitute in both, since Sound refuses the
        // file for the second.
        const eNumberFault fault = FieldInteger(f, i, value);
        if (fault == NUMBER_EMPTY) return false;
        m_fault.Note(fault, line);
        return fault == NUMBER_OK;
    }
    // The route type of an F00 line (its last field holding anything): ROUTE_NONE
    // for a number that is no type; a field that is no number is a fault.
    int32_t RouteType(std::string_view field, int64_t line)
    {
        int32_t type = ROUTE_NONE;
        const eNumberFault fault =
            ReadIntegerField(field.data(), field.data() + field.size(), INT32_MIN, INT32_MAX, &type);
        m_fault.Note(fault, line);
        // A type of 7 gives ROUTE_NONE without a fault, so the parser passes over the block
        // instead of refusing the file.
        return fault == NUMBER_OK && type >= ROUTE_IP && type <= ROUTE_RIGHT ? type : ROUTE_NONE;
    }
    // The first fault of the lines read: a field that gave no number, or more
    // fields than the record's layout (the earlier line first).
    bool Sound(stFileCheck* why) const
    {
        if (m_manyFields > 0 && (m_fault.fault == NUMBER_OK || m_manyFields <= m_fault.line))
            return RefuseText(why, FILE_BAD_VALUE, m_manyFields, MANY_FIELDS_TEXT);
        return m_fault.Sound(why);
    }

private:
    stNumberFaultAt m_fault;
    int64_t m_manyFields = 0;
};

// The curve values read since the last IP took some. The flags tell a value that was read as 0
// from one that was not read.
struct Pending {
    bool hasRadius = false, hasA1 = false, hasA2 = false;
    double radius = 0.0, a1 = 0.0, a2 = 0.0;
    // The IP takes the values that are set (as absolute values); they are used up.
    void GiveTo(stIpPoint& ip, bool zeroUnset)
    {
        // With zeroUnset the values not read overwrite the IP's with 0; without it they stay, so
        // several records can fill one IP in turn. Clearing afterwards keeps a value from reaching
        // the next IP too.
        if (hasRadius || zeroUnset) ip.radius = std::fabs(radius);
        if (hasA1 || zeroUnset) ip.a1 = std::fabs(a1);
        if (hasA2 || zeroUnset) ip.a2 = std::fabs(a2);
        *this = Pending{};
    }
};

stMainPoint MainPointAt(const stSimaPoint& p, std::string_view name)
{
    // Radii and parameter start at 0 and stay so unless a curve record follows the point.
    stMainPoint m{};
    CopyName(m.name, MAIN_POINT_NAME_BYTES, name);
    m.x = p.x;
    m.y = p.y;
    return m;
}

// Radii and parameter of the element starting at a main point, from C01 / C02
// (record of line `line`).
void TakeCurveValues(stMainPoint& m, const std::vector<std::string_view>& f, bool c01, CSimaNumbers& n,
                     int64_t line)
{
    // The signs are turned, so the negative radius the writer gives a right turn is stored
    // positive. An arc has one radius for both ends.
    if (c01) {
        m.startRadius = m.endRadius = -n.Number(f, 2, line);
    } else {
        // The fields of "C02" are parameter, start radius and end radius: "C02,50,0,-100" gives
        // parameter 50, start radius 0 and end radius 100.
        m.startRadius = -n.Number(f, 2, line);
        m.endRadius = -n.Number(f, 3, line);
        m.parameter = n.Number(f, 1, line);
    }
}

// Main points from the centre line of a file that has neither a main-point line
// nor C04 records, and the curve values they give the IPs.
void RebuildMainPoints(const std::vector<std::vector<std::string_view>>& records, const std::vector<int32_t>& types,
                       const std::vector<const stSimaPoint*>& b01Points, stSimaRoute* out)
{
    std::vector<stMainPoint>& main = out->mainPoints;
    main.clear();
    // The station read last is remembered and becomes a main point only when a later record calls
    // for it.
    const stSimaPoint* last = nullptr;
    std::string lastName;
    bool afterC99 = false;
    // Comparing exactly is enough, as the main points are unchanged copies of the coordinates of
    // these points.
    auto samePoint = [](const stMainPoint& m, const stSimaPoint* p) { return m.x == p->x && m.y == p->y; };
    for (size_t i = 0; i < records.size(); ++i) {
        if (types[i] != ROUTE_CENTRE) continue;
        const std::vector<std::string_view>& f = records[i];
        const std::string_view code = Trim(f[0]);
        if (code == "B01" && b01Points[i]) {
            last = b01Points[i];
            lastName = CleanName(f, 2, MAIN_POINT_NAME_BYTES - 1);
        } else if (code == "B03" && last) {
            // A station becomes a main point here if it is the first of the line or follows a
            // "C99", which closes the element before it. Other stations with a chainage are
            // passed.
            if (main.empty() || afterC99) main.push_back(MainPointAt(*last, lastName));
            afterC99 = false;
        } else if (code == "C99") {
            afterC99 = true;
        } else if ((code == "C01" || code == "C02") && last) {
            // A curve starting at a station that was just added must not add it twice; it fills in
            // the values of the entry already there.
            if (main.empty() || !samePoint(main.back(), last)) main.push_back(MainPointAt(*last, lastName));
            CSimaNumbers checked;   // the main pass read these fields already
            TakeCurveValues(main.back(), f, code == "C01", checked, static_cast<int64_t>(i) + 1);
        }
    }
    // The last station closes the list, unless it is there already.
    if (last && (main.empty() || !samePoint(main.back(), last))) main.push_back(MainPointAt(*last, lastName));
    if (main.size() > MAIN_POINT_FILL_LIMIT) main.resize(MAIN_POINT_FILL_LIMIT);

    std::vector<stIpPoint>& ips = out->ips;
    // Two IPs or fewer have no corner between them that could take a curve.
    if (ips.size() <= 2) return;
    // Index of the IP last given a radius; -1 until a main point is found on a leg.
    int32_t current = -1;
    // The first and last main points are the ends of the line and are left out.
    for (size_t m = 1; m + 1 < main.size(); ++m) {
        const stMainPoint& e = main[m];
        for (size_t leg = 0; leg + 1 < ips.size(); ++leg) {
            double dist = 0, fx = 0, fy = 0;
            int pos = SEG_POS_OUTSIDE;
            const int r = DistPointToSegment(ips[leg].x, ips[leg].y, ips[leg + 1].x, ips[leg + 1].y, e.x, e.y,
                                             LEG_TOLERANCE, &dist, &fx, &fy, &pos);
            const bool onLeg = r == GEO_COINCIDENT || (r == GEO_DONE && dist <= LEG_TOLERANCE && pos != SEG_POS_OUTSIDE);
            if (onLeg) {
                // A main point on a leg is taken as the start of the curve at the IP the leg leads
                // to. A later one on the same leg replaces these values.
                ips[leg + 1].radius = std::fabs(e.endRadius);
                ips[leg + 1].a1 = std::fabs(e.parameter);
                current = static_cast<int32_t>(leg + 1);
            } else if (current >= 0 && std::fabs(e.parameter) > 0.0) {
                ips[static_cast<size_t>(current)].a2 = std::fabs(e.parameter);
            }
        }
    }
}

} // namespace

// ---- Sections ---------------------------------------------------------------------------------

void FormatJdnSima(const std::vector<const stOdnStation*>& sections, CRouteText* out)
{
    // The opening and closing records are written even for an empty list, which then gives a file
    // without stations.
    Line(out, "G00,02,-,");
    Line(out, "H00,,,");
    int64_t i = 0;
    for (const stOdnStation* s : sections) {
        out->Record(++i, FieldText(s->name));
        out->Raw("H01,");
        out->Raw(CommaFreeName(FieldText(s->name)));
        Number(out, s->chainage, 3, "追加距離");
        Number(out, s->groundHeight, 3, "地盤高");
        Number(out, s->planHeight, 3, "計画高");
        out->Raw(",1,\r\n");
    }
    Line(out, "H99,");
}

void FormatOdnSima(const std::vector<const stOdnStation*>& sections, CRouteText* out)
{
    Line(out, "G00,02,-,");
    Line(out, "I00,,,");
    int64_t i = 0;
    // An unnamed point leaves its name field empty but keeps the comma, so offset and height stay
    // in their places.
    auto point = [&](const char* name, int32_t named, bool left, double offset, double height) {
        out->Raw("I02,");
        if (named) out->Raw(CommaFreeName(name));
        out->Raw(",");
        // The side of a point shows in the sign of its offset, so the left points have their own
        // call.
        if (left) out->LeftOffset(offset, 0, 3, "距離");
        else out->Free(offset, 3, "距離");
        Number(out, height, 3, "標高");
        out->Raw(",\r\n");
    };
    for (const stOdnStation* s : sections) {
        out->Record(++i, FieldText(s->name));
        out->Raw("I01,");
        out->Raw(CommaFreeName(FieldText(s->name)));
        Number(out, s->chainage, 3, "追加距離");
        Number(out, s->groundHeight, 3, "地盤高");
        Number(out, s->planHeight, 3, "計画高");
        out->Raw(",1,\r\n");
        // Left rows run backwards and right rows forwards, so the two rows 1 meet in the middle: 3
        // left and 2 right rows come out as left 3, 2, 1, right 1, 2.
        for (int32_t r = OdnRowsHeld(s, s->leftCount); r >= 1; --r) {
            const stOdnPoint* p = OdnRow(s, r);
            point(FieldText(p->leftName).c_str(), p->leftNamed, true, p->leftOffset, p->leftHeight);
        }
        const int32_t right = OdnRowsHeld(s, s->rightCount);
        for (int32_t r = 1; r <= right; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            point(FieldText(p->rightName).c_str(), p->rightNamed, false, p->rightOffset, p->rightHeight);
        }
    }
    Line(out, "I99,");
}

// ---- Route -------------------------------------------------------------------------------------

void FormatRouteSima(stIpPoint* ips, int32_t ipCount, stRsnStation* st, int32_t count, const stSimaTexts& t,
                     CRouteText* out)
{
    Line(out, "G00,02,-,");
    TextLine(out, t.coordinates);
    Line(out, "A00,");
    // One counter runs through the IPs, centres, left stakes and right stakes in that order. With
    // 4 IPs and 10 stations they get 1-4, 5-14, 15-24 and 25-34. All coordinates come before the
    // first line that refers to them.
    long no = 0;
    for (int32_t k = 1; k <= ipCount; ++k) {
        stIpPoint& e = ips[k];
        out->Record(k, IpName(e, false));
        // Stored in the IP because its "B01" and the "C04" records of its curve need the same
        // number later.
        e.simaNo = static_cast<int32_t>(++no);
        A01(out, no, IpName(e, k == 1 || k == ipCount), e.x, e.y);
    }
    for (int32_t i = 1; i <= count; ++i) {
        out->Record(i, FieldText(st[i].name));
        st[i].simaCentreNo = static_cast<int32_t>(++no);
        A01(out, no, FieldText(st[i].name), st[i].x, st[i].y);
    }
    for (int32_t i = 1; i <= count; ++i) {
        st[i].simaLeftNo = static_cast<int32_t>(++no);
        A01(out, no, t.leftStake + std::to_string(i), st[i].leftX, st[i].leftY);
    }
    for (int32_t i = 1; i <= count; ++i) {
        st[i].simaRightNo = static_cast<int32_t>(++no);
        A01(out, no, t.rightStake + std::to_string(i), st[i].rightX, st[i].rightY);
    }
    Line(out, "A99,");
    // Without IPs the whole block is left out, and the file starts its lines with the main points.
    if (ipCount > 0) {
        TextLine(out, t.ipLine);
        // The reader takes the route type from the last field that is not blank, here the 1 before
        // the closing comma.
        Line(out, "F00, 1, 1, IP-POINT,1,");
        for (int32_t k = 1; k <= ipCount; ++k) B01(out, ips[k].simaNo, IpName(ips[k], k == 1 || k == ipCount));
        Line(out, "F99,");
    }
    // The remaining lines are made from stations alone, so a route with just IPs ends here.
    if (count <= 0) return;
    TextLine(out, t.mainLine);
    Line(out, "F00, 2, 1, MAIN,2,");
    for (int32_t i = 1; i <= count; ++i) {
        const stRsnStation& s = st[i];
        // The main-point line leaves out the stations of these kinds, which mark no main point;
        // the centre line below holds them all.
        if (In(s.kind, {RSN_KIND_STRAIGHT, RSN_KIND_CLOTHOID1, RSN_KIND_ARC, RSN_KIND_CLOTHOID2, RSN_KIND_BEFORE_BP,
                        RSN_KIND_PLUS}))
            continue;
        B01(out, s.simaCentreNo, FieldText(s.name));
        CurveRecords(out, s, ips, ipCount);
    }
    Line(out, "F99,");
    TextLine(out, t.centreLine);
    Line(out, "F00, 3, 1, CENTER,3,");
    for (int32_t i = 1; i <= count; ++i) {
        const stRsnStation& s = st[i];
        // These kinds end a curve or clothoid, and the "C99" that closes it must stand before the
        // station's own records.
        bool c99 = In(s.kind, {RSN_KIND_EC, RSN_KIND_KA2, RSN_KIND_KA2_KA1, RSN_KIND_EC_KA1, RSN_KIND_KA2_KE1,
                               RSN_KIND_EC_KE1, RSN_KIND_KA2_EP, RSN_KIND_EC_EP, RSN_KIND_KE2});
        // At this kind an element ends only if a clothoid led up to it, so the station's IP is
        // looked up by chainage and its a1 must exceed CLOTHOID_MIN. A simple curve starting here
        // gets no "C99".
        if (s.kind == RSN_KIND_KE1)
            for (int32_t k = 1; k <= ipCount && !c99; ++k)
                c99 = ips[k].a1 > CLOTHOID_MIN && std::fabs(ips[k].ke1Chainage - s.chainage) <= MAIN_POINT_MATCH;
        if (c99) Line(out, "C99,");
        B01(out, s.simaCentreNo, FieldText(s.name));
        out->Raw("B03, ");
        out->Free(s.chainage, 3, "追加距離");
        out->Raw(",\r\n");
        // "C00" is written only after a curve record; on the main-point line above the result is
        // not used and no "C00" follows.
        if (CurveRecords(out, s, ips, ipCount)) Line(out, "C00,");
    }
    Line(out, "F99,");
    TextLine(out, t.leftLine);
    // The numbers are this line's route type, 1, and the type again; the right line below passes 5
    // in the same way.
    TextLine(out, t.leftHeader, 4, 1, 4);
    // The i-th stake carries the i-th station's index and number. The reader pairs stakes and
    // stations by this order, so no stake may be left out.
    for (int32_t i = 1; i <= count; ++i) B01(out, st[i].simaLeftNo, t.leftStake + std::to_string(i));
    Line(out, "F99,");
    TextLine(out, t.rightLine);
    TextLine(out, t.rightHeader, 5, 1, 5);
    for (int32_t i = 1; i <= count; ++i) B01(out, st[i].simaRightNo, t.rightStake + std::to_string(i));
    Line(out, "F99,");
}

bool ParseRouteSima(std::string_view text, stSimaRoute* out, stFileCheck* why)
{
    *out = stSimaRoute{};
    if (HasNulByte(text)) return RefuseText(why, FILE_NOT_TEXT, 0);
    std::vector<std::string_view> lines;
    if (!SplitFormatLines(text, SIMA_LINE_MAX_BYTES, &lines, why)) return false;
    std::vector<std::vector<std::string_view>> records;
    records.reserve(lines.size());
    // Record i belongs to line i + 1 throughout the parser. The fields are views into text, which
    // must stay alive until the parsing ends.
    for (std::string_view line : lines) records.push_back(Fields(line));

    // A block of coordinates (A00) or of a line (F00) the file ends inside is cut short.
    int64_t openBlock = 0;
    // Holds the line of the block still open, 0 for none. A new opening record takes the place of
    // an open one, and either closing record ends it, so only a block open at the end of the text
    // is refused.
    const char* closing = "";
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string_view code = Trim(records[i][0]);
        if (code == "A00" || code == "F00") {
            openBlock = static_cast<int64_t>(i) + 1;
            closing = code == "A00" ? SIMA_NO_A99_TEXT : SIMA_NO_F99_TEXT;
        } else if (code == "A99" || code == "F99") {
            openBlock = 0;
        }
    }
    if (openBlock > 0) return RefuseText(why, FILE_TRUNCATED, static_cast<int64_t>(lines.size()), closing);

    // The points of the A01 lines; a point without a number keeps the one
    // before, one without a height has 0.
    CSimaNumbers n;
    // Holds indexes, not addresses, because the vector of points still grows while it is filled.
    std::unordered_map<int32_t, size_t> byNumber;
    int32_t previousNumber = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::vector<std::string_view>& f = records[i];
        if (Trim(f[0]) != "A01") continue;
        const auto line = static_cast<int64_t>(i) + 1;
        stSimaPoint p;
        n.Layout(f, A01_LAST_FIELD, line);
        // The first point without a number gets 0. A wrong number also takes the one before, but
        // then the file is refused after the loop.
        if (!n.Integer(f, 1, line, &p.number)) p.number = previousNumber;
        const std::string name = CleanName(f, 2, SIMA_POINT_NAME_BYTES);
        std::memcpy(p.name, name.c_str(), name.size() + 1);
        p.x = n.Number(f, 3, line);
        p.y = n.Number(f, 4, line);
        p.z = n.Optional(f, 5, line);
        previousNumber = p.number;
        // emplace keeps the first entry, so of two points with the same number the earlier one is
        // found.
        byNumber.emplace(p.number, out->points.size());
        out->points.push_back(p);
    }
    // The points are checked before the lines use them, so a fault in a coordinate is reported
    // ahead of one in the lines.
    if (!n.Sound(why)) return false;
    // A number no point carries is tried as a position: 3 gives the third point of the file. The
    // addresses returned stay valid, because no point is added after this.
    auto pointOf = [&](int32_t number) -> const stSimaPoint* {
        if (auto it = byNumber.find(number); it != byNumber.end()) return &out->points[it->second];
        if (number >= 1 && static_cast<size_t>(number) <= out->points.size())
            return &out->points[static_cast<size_t>(number) - 1];
        return nullptr;
    };

    // The lines and their records.
    int32_t type = ROUTE_NONE;
    // Either flag keeps RebuildMainPoints from running at the end.
    bool hasMainLine = false, usesC04 = false;
    std::vector<std::string> ipNames;   // the B01 names of the IPs, whole
    Pending pending;
    // Left and right stakes are counted apart. The curve index starts at 1, since the first IP has
    // no curve.
    size_t nextLeft = 0, nextRight = 0, nextCurveIp = 1;
    int64_t lastStakeStation = -1;
    bool lastStakeLeft = true;
    std::vector<int32_t> types(records.size(), ROUTE_NONE);
    // Kept per record for RebuildMainPoints, which goes through the same records a second time.
    std::vector<const stSimaPoint*> b01Points(records.size(), nullptr);
    bool unknownBlock = false;   // inside an F00 block of a route type not known
    int64_t stationWithoutPoint = 0;
    auto passOver = [&](int64_t line) {
        if (out->linesPassedOver++ == 0) out->firstPassedOver = line;
    };
    for (size_t i = 0; i < records.size(); ++i) {
        const std::vector<std::string_view>& f = records[i];
        const std::string_view code = Trim(f[0]);
        const auto line = static_cast<int64_t>(i) + 1;
        if (code == "F00") {
            // The route type is the last field that holds anything; a route
            // of a type not known is passed over.
            std::string_view last;
            // "F00, 3, 1, CENTER,3," gives "3". If nothing follows the code, the code itself is
            // left as the last field and is refused as no number.
            for (std::string_view field : f)
                if (!Trim(field).empty()) last = field;
            type = n.RouteType(last, line);
            if (type == ROUTE_MAIN) hasMainLine = true;
            unknownBlock = type == ROUTE_NONE;
            if (unknownBlock) passOver(line);
            continue;
        }
        if (code == "F99") {
            type = ROUTE_NONE;
            unknownBlock = false;
            continue;
        }
        // Handled before the route type is looked at, so the start chainage is accepted outside a
        // block as well.
        if (code == "F03") {
            n.Layout(f, 1, line);
            out->hasStartChainage = true;
            out->startChainage = n.Number(f, 1, line);
            continue;
        }
        types[i] = type;
        // Records outside any block are skipped silently; those inside a block of unknown type are
        // counted for the user, blank lines excepted.
        if (type == ROUTE_NONE) {
            if (unknownBlock && !code.empty()) passOver(line);
            continue;
        }
        const bool curveRoute = type == ROUTE_MAIN || type == ROUTE_CENTRE;
        if (code == "B01") {
            n.Layout(f, 2, line);
            int32_t number = 0;
            const stSimaPoint* p = n.Integer(f, 1, line, &number) ? pointOf(number) : nullptr;
            b01Points[i] = p;
            if (!p) {
                // The n-th stake belongs to the n-th station: a station or stake
                // left out would move every later stake (and a chainage) to
                // another station.
                // A stake with no station left to take it moves nothing.
                if ((type == ROUTE_LEFT || type == ROUTE_RIGHT) &&
                    (type == ROUTE_LEFT ? nextLeft : nextRight) >= out->stations.size()) {
                    ++out->stakesPastStations;
                    continue;
                }
                // The comparison relies on the numbering of the route types: centre, left and
                // right are the three from 3 up. A missing point refuses the file there, while on
                // the IP and main-point lines it is just passed over.
                if (type >= ROUTE_CENTRE && stationWithoutPoint == 0) stationWithoutPoint = line;
                passOver(line);
                continue;
            }
            if (type == ROUTE_IP) {
                if (out->ips.size() >= SIMA_IP_LIMIT) continue;
                stIpPoint ip{};
                // Numbers count from 0 at the first IP, so the second is number 1.
                ip.number = static_cast<int32_t>(out->ips.size());
                // The whole name is kept because the cut could remove the digits WithoutNumber
                // looks for: "CURVE12" cut to 5 bytes is "CURVE".
                ipNames.push_back(CleanName(f, 2, SIMA_LINE_MAX_BYTES));
                CopyName(ip.name, IP_NAME_BYTES, SjisCut(ipNames.back(), SIMA_IP_NAME_KEPT));
                ip.x = p->x;
                ip.y = p->y;
                // "C04" finds the IP by this number, so the IP line has to stand before the curve
                // records in the file.
                ip.simaFileNo = p->number;
                out->ips.push_back(ip);
            } else if (type == ROUTE_MAIN) {
                if (out->mainPoints.size() < MAIN_POINT_FILL_LIMIT)
                    out->mainPoints.push_back(MainPointAt(*p, CleanName(f, 2, MAIN_POINT_NAME_BYTES - 1)));
            } else if (type == ROUTE_CENTRE) {
                stRsnStation s{};
                // A provisional kind; the first and last station get theirs once all are read.
                s.kind = RSN_KIND_STRAIGHT;
                // Until a "B03" gives its own chainage, a station has that of the one before.
                s.chainage = out->stations.empty() ? 0.0 : out->stations.back().chainage;
                // Both stakes start on the centre, so a station without stakes has them there.
                s.x = s.leftX = s.rightX = p->x;
                s.y = s.leftY = s.rightY = p->y;
                CopyName(s.name, RSN_NAME_BYTES, CleanName(f, 2, RSN_NAME_BYTES - 1));
                out->stations.push_back(s);
            } else {
                size_t& next = type == ROUTE_LEFT ? nextLeft : nextRight;
                // Stakes are matched to stations already read, so the centre line must come before
                // the stake lines; one without a station is only counted.
                if (next >= out->stations.size()) {
                    ++out->stakesPastStations;
                    continue;
                }
                stRsnStation& s = out->stations[next];
                (type == ROUTE_LEFT ? s.leftX : s.rightX) = p->x;
                (type == ROUTE_LEFT ? s.leftY : s.rightY) = p->y;
                lastStakeStation = static_cast<int64_t>(next++);
                lastStakeLeft = type == ROUTE_LEFT;
            }
        } else if (code == "B03" && type == ROUTE_CENTRE && !out->stations.empty()) {
            n.Layout(f, 1, line);
            // The chainage belongs to the station of the last "B01" that was read.
            out->stations.back().chainage = n.Number(f, 1, line);
        } else if (code == "B04" && (type == ROUTE_LEFT || type == ROUTE_RIGHT) && lastStakeStation >= 0) {
            n.Layout(f, 3, line);
            // Moves the last stake to the station with this chainage. With stations at 0, 20 and
            // 40, a stake on 20 followed by a chainage of 40 goes to the third station, and the
            // second gets its centre back. If no other station fits, the stake stays.
            const double chainage = n.Number(f, 3, line);
            stRsnStation& from = out->stations[static_cast<size_t>(lastStakeStation)];
            for (size_t k = 0; k < out->stations.size(); ++k) {
                stRsnStation& to = out->stations[k];
                if (std::fabs(to.chainage - chainage) > STAKE_MOVE_MATCH || &to == &from) continue;
                // References into the old station, so that its stake can be copied first and then
                // set back to the centre.
                double& fx = lastStakeLeft ? from.leftX : from.rightX;
                double& fy = lastStakeLeft ? from.leftY : from.rightY;
                (lastStakeLeft ? to.leftX : to.rightX) = fx;
                (lastStakeLeft ? to.leftY : to.rightY) = fy;
                fx = from.x;
                fy = from.y;
                // A further "B04" then moves the stake on from its new station.
                lastStakeStation = static_cast<int64_t>(k);
                break;
            }
        } else if (code == "C01" && curveRoute) {
            n.Layout(f, 2, line);
            // The radius goes two ways: to the IP that a later "C04" or "C99" picks, and on the
            // main-point line also to the last main point.
            pending.hasRadius = true;
            pending.radius = n.Number(f, 2, line);
            if (type == ROUTE_MAIN && !out->mainPoints.empty())
                TakeCurveValues(out->mainPoints.back(), f, true, n, line);
        } else if (code == "C02" && curveRoute) {
            n.Layout(f, 3, line);
            const double a = n.Number(f, 1, line);
            // A start radius near 0 makes the parameter an A1, an end radius near 0 an A2:
            // "C02,60,0,100" sets a1 to 60, "C02,60,100,0" sets a2. With neither near 0 no IP
            // value is set.
            if (std::fabs(n.Number(f, 2, line)) < RADIUS_ZERO) {
                pending.hasA1 = true;
                pending.a1 = a;
            }
            if (std::fabs(n.Number(f, 3, line)) < RADIUS_ZERO) {
                pending.hasA2 = true;
                pending.a2 = a;
            }
            if (type == ROUTE_MAIN && !out->mainPoints.empty())
                TakeCurveValues(out->mainPoints.back(), f, false, n, line);
        } else if (code == "C04" && curveRoute) {
            // From the first "C04" on, curves are assigned by IP number and "C99" no longer hands
            // any out.
            usesC04 = true;
            n.Layout(f, 2, line);
            int32_t number = 0;
            if (!n.Integer(f, 1, line, &number)) continue;
            for (stIpPoint& ip : out->ips)
                if (ip.simaFileNo == number) {
                    // Values not read are left alone, because the writer spreads one curve over
                    // several stations: first A1, then the radius, then A2, each with its own
                    // "C04".
                    pending.GiveTo(ip, false);
                    break;
                }
        } else if (code == "C99" && curveRoute && !usesC04) {
            // Without "C04" the curves are dealt to the IPs in order, starting with the second.
            // Zeroing the unset values gives a curve without clothoids an a1 and a2 of 0; a curve
            // with no IP left is dropped.
            if (nextCurveIp < out->ips.size()) pending.GiveTo(out->ips[nextCurveIp++], true);
            else pending = Pending{};
        }
    }
    // Values used during the pass may be substitutes for bad fields, so the result counts only
    // after this check.
    if (!n.Sound(why)) return false;
    if (stationWithoutPoint > 0) return RefuseText(why, FILE_BAD_VALUE, stationWithoutPoint, SIMA_STATION_NO_POINT_TEXT);
    // The first and last IP are left out, as their names are written without a number. The digits
    // go before the cut to 5 bytes, so they take no room from the name.
    for (size_t k = 1; k + 1 < out->ips.size(); ++k)
        CopyName(out->ips[k].name, IP_NAME_BYTES,
                 SjisCut(WithoutNumber(ipNames[k], out->ips[k].number), SIMA_IP_NAME_KEPT));
    // A single station is both first and last and ends up as RSN_KIND_EP.
    if (!out->stations.empty()) {
        out->stations.front().kind = RSN_KIND_BP;
        out->stations.back().kind = RSN_KIND_EP;
    }
    if (!hasMainLine && !usesC04) RebuildMainPoints(records, types, b01Points, out);
    return true;
}
