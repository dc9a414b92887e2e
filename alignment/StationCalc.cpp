// The station computation: the element pass over the IPs, then the station pass
// along the alignment, then the clipping of stakes next to angle points.

#include "alignment/StationCalc.h"

#include "alignment/ChainageText.h"
#include "alignment/Clothoid.h"
#include "alignment/RouteGeometry.h"
#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "app/Report.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <numbers>
#include <stdexcept>

namespace {

// Turns the IPs, the settings and the plus stations of an alignment into a list of stations with
// centre, left and right stake coordinates. CalcStations checks the input, then ElementPass writes
// curve elements and chainages into the IPs, RecordsNeeded estimates the room, StationPass walks
// from BP to EP adding stations, and ClipStakes shortens stakes near angle points. Each step reads
// what the one before stored, so their order is fixed. IPs, plus stations and stations are
// 1-based, with entry 0 a placeholder. CalcAlignmentStations runs all this on the global data,
// reports the messages and copies the result into the station block.
constexpr int32_t IDS_TOO_FEW_IPS = 5249;        // "ＩＰ点が１点以下では計算できませんよ。"
constexpr int32_t IDS_NO_PITCH = 5607;           // "縦断測点間隔が入力されていません。"
constexpr int32_t IDS_LEG_TOO_SHORT = 5173;      // "%s%d～%s%d間の路線区間長が短すぎます。"
constexpr int32_t IDS_TANGENT_TOO_LONG = 5172;   // "%s%d～%s%d間の接線長が路線区間より長くなります。"
constexpr int32_t IDS_CURVES_OVERLAP = 5171;     // "%s%d～%s%d間の曲線が重なります。"
constexpr int32_t IDS_CLOTHOID_NO_RADIUS = 5734; // clothoid parameters without a radius: cleared
constexpr int32_t IDS_CURVE_ON_STRAIGHT = 5682;  // curve data on a straight line: cleared

constexpr double PI = std::numbers::pi;
constexpr double LEG_MIN = 0.001;                // shortest leg
constexpr double STRAIGHT_BAND = 0.00001;        // turnSide: within this of the line is straight
constexpr double TURN_ANGLE_TOL = 0.000001;
constexpr double BEFORE_BP_STOP = 0.000001;      // the stationing before BP stops this short of BP
constexpr double KA2_NEAR_N = 0.001;
constexpr double AUX_MIN_FRACTION = 0.2;         // innermost auxiliary section, in pitches from the IP
constexpr double AUX_OUTER_SHIFT = 1e-8;         // the outermost lies this many pitches inside m
constexpr double CLIP_MIN_SQ = 1e-8;
constexpr double CLIP_ON_LINE = 0.000001;
constexpr double STAKE_LINE_MIN_SQ = 1e-12;
constexpr int INTERVAL_NAME_CHARS = 13;
constexpr int32_t SPARE_RECORDS = 30;
// Marks that no interval position has been counted yet; it must be a value no real position can
// take, since position 0 and negative ones are valid.
constexpr int64_t NO_POSITION = std::numeric_limits<int64_t>::min();

stPlanVec Pos(const stIpPoint& ip) { return {ip.x, ip.y}; }

// printf into a name field, cut on a character boundary to fit.
void FormatName(char* out, int bytes, const char* format, ...)
{
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // One byte of the field is kept for the terminator, so the copy below fits exactly.
    TruncateSjisString(text, bytes - 1);
    std::memcpy(out, text, std::strlen(text) + 1);
}

double DmsOf(double degrees)
{
    double dms = 0.0;
    ConvertDegDms(degrees, DMS_FROM_DEGREES, &dms);
    return dms;
}

// An interval position equal to a stretch's end up to rounding.
bool SamePosition(double d, double t) { return std::fabs(d - t) <= 1e-9 * std::max(1.0, std::fabs(t)); }

// Stakes square to the unit direction u at a centre.
stStationPoint SquareTo(stPlanVec centre, stPlanVec u, double w0, double w1)
{
    // w0 is the width on the left and w1 the width on the right of the running direction. A width
    // of 0 puts that stake on the centre.
    const stPlanVec n = LeftNormal(u);
    const stPlanVec l = centre + w0 * n, r = centre - w1 * n;
    return {centre.x, centre.y, l.x, l.y, r.x, r.y};
}

// Stakes through the circle centre: the left stake lies away from it on a right
// turn, towards it on a left one.
void StakesThroughCentre(stPlanVec centre, stPlanVec circle, double radius, int32_t turnSide, double w0,
                         double w1, stStationPoint* out)
{
    // Dividing by the radius gives a unit vector only because the centre lies on the arc. On a
    // right turn the circle is on the right, so the vector is flipped to point left for both
    // turns.
    stPlanVec toCircle = (1.0 / radius) * (circle - centre);
    if (turnSide == TURN_RIGHT) toCircle = -1.0 * toCircle;
    const stPlanVec l = centre + w0 * toCircle, r = centre - w1 * toCircle;
    *out = {centre.x, centre.y, l.x, l.y, r.x, r.y};
}

// Where a station of a stretch lies: centre and stakes at chainage c (plus: a
// plus station); 0, or the id of the message that stops the computation.
using CPlacement = std::function<int32_t(double c, bool plus, stStationPoint* out)>;

// A straight from p (chainage e) in direction u; stakes square to u.
CPlacement Straight(stPlanVec p, double e, stPlanVec u, double w0, double w1)
{
    // Everything is captured by value, so the placement may outlive the variables it was made
    // from.
    return [=](double c, bool, stStationPoint* out) {
        *out = SquareTo(p + (c - e) * u, u, w0, w1);
        return 0;
    };
}

// A circular arc from its start point (chainage c0) whose chord leaves in
// azimuth az0 + extra + phi on a right turn, az0 - (extra + phi) on a left one.
CPlacement Arc(const stIpPoint& e, stPlanVec start, double c0, double az0, double extra, double w0, double w1)
{
    // The IP is captured by reference and read at each call, so the placement must not outlive the
    // IP array.
    return [&e, start, c0, az0, extra, w0, w1](double c, bool, stStationPoint* out) {
        const double r = e.radius;
        // phi is half the central angle of the arc run so far, which is the angle between start
        // tangent and chord. With r = 100 and 20 of arc, phi is 0.1 and the chord 2 * 100 *
        // sin(0.1) = 19.967.
        const double phi = (c - c0) / (2.0 * r);
        const double az = e.turnSide == TURN_RIGHT ? az0 + (extra + phi) : az0 - (extra + phi);
        const stPlanVec centre = start + (2.0 * r * std::sin(phi)) * Direction(az);
        StakesThroughCentre(centre, {e.centreX, e.centreY}, r, e.turnSide, w0, w1, out);
        return 0;
    };
}

// The element pass and the station pass over one alignment.
class CStationPass {
public:
    // The settings are kept by reference and the arrays by pointer, so all of them must outlive
    // the pass.
    CStationPass(stIpPoint* ips, int32_t count, const double* plus, int32_t plusCount, const stStationSettings& s,
                 stStationRun* run)
        : m_ip(ips), m_n(count), m_plus(plus), m_plusCount(plusCount), m_s(s), m_run(run)
    {
    }

    // False when the run stopped (run->stop says why).
    bool ElementPass();
    int64_t RecordsNeeded() const;
    bool StationPass(int64_t need);
    void ClipStakes();

private:
    // ---- Helpers of the station pass
    int32_t StationCount() const { return static_cast<int32_t>(m_run->stations.size()) - 1; }
    stRsnStation& Last() { return m_run->stations.back(); }
    stPlanVec LastCentre() const { return {m_run->stations.back().x, m_run->stations.back().y}; }
    bool HasStation() const { return m_run->stations.size() > 1; }
    stRsnStation& Add(int32_t kind, int32_t number, double chainage, const stStationPoint& p);
    void IntervalName(char* out, double d, int32_t number) const;
    bool Stop(int32_t id, int32_t ipA = 0, int32_t ipB = 0);
    // Runs the stretch (s, t) with interval stations of kind; false when a
    // placement stopped the run. spChainage/spIp: a simple curve's SP.
    bool Stretch(double s, double t, int32_t kind, const CPlacement& place, double spChainage = NAN,
                 int32_t spIp = 0);
    // Plus stations pending before the position d of the stretch (s, t).
    bool MergePlus(double d, double s, double t, const CPlacement& place);
    bool AddPlus(double b, const CPlacement& place);
    int64_t FirstPosition(double s) const;
    // Counting a position moves the station number on, even where no interval station is written
    // because a main point stands there. The numbers thus stay tied to the multiples of the pitch.
    void CountPosition(int64_t k)
    {
        ++m_i;
        m_lastCountedK = k;
    }
    // One more interval position; false (the run stopped) when a stretch of
    // curve values gone wrong would run on far beyond the records reserved.
    bool Spend()
    {
        if (--m_budget >= 0) return true;
        return Stop(STATION_MSG_NO_MEMORY);
    }

    bool BeforeBp();
    void Bp();
    bool SimpleCurve(int32_t r);
    bool ClothoidCurve(int32_t r);
    bool AnglePoint(int32_t r);
    void AuxiliarySections(int32_t r);
    bool Ep();
    void MainPointName(char* out, int which, int32_t number) const;
    // The last station takes a main point's role when the point lies within tol.
    bool Coincides(stPlanVec point) const { return HasStation() && Distance(point, LastCentre()) < m_s.tol; }
    // When it does, its kind becomes roles[0], [1] or [2] for a BP, KA2 or EC
    // station, else roles[3]; true then.
    bool TakeRole(stPlanVec point, const int32_t (&roles)[4]);

    stIpPoint* m_ip;
    int32_t m_n;
    // Entries 1 to m_plusCount are read, in ascending order; MergePlus relies on that order.
    const double* m_plus;
    int32_t m_plusCount;
    const stStationSettings& m_s;
    stStationRun* m_run;

    double m_multiplier = 1.0;
    // Summed in ElementPass for angle points, and used only to estimate the number of records.
    double m_auxLength = 0.0;
    // Number of the last interval position counted; main points and plus stations after it carry
    // the same number.
    int32_t m_i = 0;
    // The next plus station waiting to be placed. It only moves forward, so a plus station is
    // handled once across all stretches.
    int32_t m_j = 1;
    // Lets the next stretch start behind a position that lay exactly on the end of the last one,
    // so that it is not numbered twice.
    int64_t m_lastCountedK = NO_POSITION;
    int64_t m_budget = 0;
    int32_t m_current = 1;               // IP entry the pass is at
    int64_t m_endK = 0;                  // the position that ended the last stretch
    double m_runChainage = 0.0;          // running start of the next straight
    stPlanVec m_runPoint;
};

bool CStationPass::Stop(int32_t id, int32_t ipA, int32_t ipB)
{
    m_run->stop = {id, ipA, ipB};
    return false;
}

// ---- Element pass ------------------------------------------------------------------

bool CStationPass::ElementPass()
{
    const double pitch = std::fabs(m_s.pitch);
    // Scales the chainage for names by hundreds: a pitch of 0.5 gives 10 and one of 0.05 gives
    // 100, so that neighbouring stations still get different names.
    m_multiplier = pitch < 0.01 ? 1000.0 : pitch < 0.1 ? 100.0 : pitch < 1.0 ? 10.0 : 1.0;

    stIpPoint& bp = m_ip[1];
    // BP has no curve, so all its curve points and their chainages fall on the point itself.
    bp.curveType = CURVE_BP;
    bp.chainage = bp.ka1Chainage = bp.ke1Chainage = bp.ke2Chainage = bp.ka2Chainage = m_s.startChainage;
    bp.ka1X = bp.ke1X = bp.ke2X = bp.ka2X = bp.x;
    bp.ka1Y = bp.ke1Y = bp.ke2Y = bp.ka2Y = bp.y;
    stIpPoint& ep = m_ip[m_n];
    ep.curveType = CURVE_EP;
    ep.ka1X = ep.ke1X = ep.ke2X = ep.ka2X = ep.x;
    ep.ka1Y = ep.ke1Y = ep.ke2Y = ep.ka2Y = ep.y;
    // Without an inner IP there are no curve elements to work out, and the loop below, which
    // leaves lastB set, would not run.
    if (m_n == 2) {
        const double len = Distance(Pos(bp), Pos(ep));
        if (len < LEG_MIN) return Stop(IDS_LEG_TOO_SHORT, 1, 2);
        ep.legLength = ep.ka1Chainage = ep.ke1Chainage = ep.ke2Chainage = ep.ka2Chainage = len;
        ep.chainage = m_s.startChainage + len;
        return true;
    }

    // c0 and p0 are the chainage and position of the last point fixed on the route: BP, an angle
    // point or the end of a curve. The next IP's chainage is measured from there along the
    // tangent.
    double c0 = m_s.startChainage;
    stPlanVec p0 = Pos(bp);
    double lastB = 0.0;
    for (int32_t i = 2; i <= m_n - 1; ++i) {
        const stIpPoint& p = m_ip[i - 1];
        stIpPoint& e = m_ip[i];
        const stIpPoint& n = m_ip[i + 1];
        const double a = Distance(Pos(e), Pos(p));
        const double b = Distance(Pos(n), Pos(e));
        if (a < LEG_MIN) return Stop(IDS_LEG_TOO_SHORT, i - 1, i);
        if (b < LEG_MIN) return Stop(IDS_LEG_TOO_SHORT, i, i + 1);
        lastB = b;

        const bool hasClothoid = e.a1 > 0.0 || e.a2 > 0.0;
        if (e.radius > 0.0) {
            // A radius with a clothoid parameter makes a clothoid curve, and a second radius on
            // top of that an egg. A second radius without a clothoid parameter is ignored.
            e.curveType = hasClothoid ? (e.radius2 > 0.0 ? CURVE_EGG : CURVE_CLOTHOID) : CURVE_SIMPLE;
        } else {
            e.curveType = CURVE_ANGLE;
            if (hasClothoid) {
                m_run->notes.push_back({IDS_CLOTHOID_NO_RADIUS, i, 0});
                // This clears the caller's own input, not a copy; the note tells the user.
                e.a1 = e.a2 = 0.0;
            }
        }
        int side = SIDE_ON;
        ClassifyPointSide(p.x, p.y, e.x, e.y, n.x, n.y, STRAIGHT_BAND, &side);
        e.turnSide = side == SIDE_LEFT ? TURN_RIGHT : side == SIDE_RIGHT ? TURN_LEFT : TURN_STRAIGHT;
        // A straight line has no deflection to fit a curve into, so the curve data are cleared and
        // the IP is handled as an angle point. Eggs are left as they are.
        if (e.turnSide == TURN_STRAIGHT && (e.curveType == CURVE_CLOTHOID || e.curveType == CURVE_SIMPLE)) {
            m_run->notes.push_back({IDS_CURVE_ON_STRAIGHT, i, 0});
            e.radius = e.a1 = e.a2 = 0.0;
            e.curveType = CURVE_ANGLE;
        }
        e.legLength = a;
        // With BP at 0, a first leg of 100, a tangent of 20 and an arc of 38, BC is at 80 and EC
        // at 118. A next IP 100 further on lies 80 past EC and gets 198, not 200.
        e.chainage = c0 + Distance(Pos(e), p0);

        double angle = 0.0, full = 0.0;
        CalcTurnAngle(p.x, p.y, e.x, e.y, n.x, n.y, TURN_ANGLE_TOL, &angle, &full);
        // The deflection from the legs' cross and dot products: the angle between
        // the legs above reads 180 degrees flat for any deflection under 0.08
        // degrees, which left a curve of a large radius out without a word.
        const stPlanVec uIn = Unit(Pos(e) - Pos(p)), uOut = Unit(Pos(n) - Pos(e));
        // The absolute value gives a deflection from 0 to pi; the direction of the turn is kept in
        // turnSide alone.
        const double iaRad = std::fabs(std::atan2(Cross(uIn, uOut), uIn.x * uOut.x + uIn.y * uOut.y));
        const double iaDeg = iaRad * 180.0 / PI;
        e.iaDms = DmsOf(iaDeg);
        e.ia = iaRad;

        double tIn = 0.0, tOut = 0.0;
        switch (e.curveType) {
        case CURVE_ANGLE: {
            double azIn = 0.0, azFull = 0.0;
            CalcTurnAngle(p.x + 1.0, p.y, p.x, p.y, e.x, e.y, TURN_ANGLE_TOL, &azIn, &azFull);
            // theta may pass a full turn (the stakes only take its direction);
            // the azimuth shown and stored is that direction in [0, 360).
            e.theta = (azFull + full / 2.0) * PI / 180.0;
            e.thetaDms = DirectionDms(e.theta * 180.0 / PI);
            c0 = e.chainage;
            p0 = Pos(e);
            // An angle point has no tangent lengths, so the leg checks below are skipped.
            continue;
        }
        case CURVE_EGG: {
            const int32_t failed = CalcEggElements(p, e, n);
            if (failed == CLOTHOID_EGG_NO_DIRECTION) return Stop(STATION_MSG_EGG_NO_DIRECTION, i);
            if (failed) return Stop(failed, i);
            // The route goes on from the end of the curve, so the next IP's chainage counts the
            // curve's length and not the two tangents.
            c0 = e.ka2Chainage;
            p0 = {e.ka2X, e.ka2Y};
            continue;
        }
        case CURVE_CLOTHOID: {
            const int32_t failed = CalcClothoidCurveElements(p, e, n);
            if (failed == CLOTHOID_NEGATIVE_ARC) return Stop(STATION_MSG_NEGATIVE_ARC, i);
            if (failed) return Stop(failed, i);
            tIn = e.d1;
            tOut = e.d2;
            c0 = e.ka2Chainage;
            p0 = {e.ka2X, e.ka2Y};
            break;
        }
        default: {   // CURVE_SIMPLE
            const double r = e.radius;
            // For a radius of 100 and a deflection of 60 degrees, the arc is 104.72, the tangent
            // 57.74 and the distance from the IP to the arc 15.47.
            e.circleCl = r * e.ia;
            e.circleTl = r * std::tan(e.ia / 2.0);
            e.circleSl = r * (1.0 / std::cos(e.ia / 2.0) - 1.0);
            e.cl = e.circleCl;
            tIn = tOut = e.circleTl;
            const stPlanVec bc = Pos(p) + ((a - e.circleTl) / a) * (Pos(e) - Pos(p));
            const stPlanVec ec = Pos(e) + (e.circleTl / b) * (Pos(n) - Pos(e));
            e.ke1X = bc.x;
            e.ke1Y = bc.y;
            // Back from the IP: a tangent longer than its leg puts BC before the
            // leg's start, at a smaller chainage (as KA1 of a clothoid curve).
            e.ke1Chainage = e.chainage - e.circleTl;
            e.spChainage = e.ke1Chainage + e.circleCl / 2.0;
            e.ke2X = ec.x;
            e.ke2Y = ec.y;
            e.ke2Chainage = e.ke1Chainage + e.circleCl;
            // The centre lies one radius from BC, square to the incoming tangent, on the side the
            // route turns to.
            stPlanVec toCentre = LeftNormal(Unit(Pos(e) - bc));
            if (e.turnSide == TURN_RIGHT) toCentre = -1.0 * toCentre;
            const stPlanVec centre = bc + r * toCentre;
            e.centreX = centre.x;
            e.centreY = centre.y;
            c0 = e.ke2Chainage;
            p0 = ec;
            break;
        }
        }
        // Leg checks: information only.
        if (a + m_s.tol < tIn) m_run->notes.push_back({IDS_TANGENT_TOO_LONG, i - 1, i});
        // The tolerance is added to the leg, so a tangent that just fills it raises no note.
        if (b + m_s.tol < tOut) m_run->notes.push_back({IDS_TANGENT_TOO_LONG, i, i + 1});
        double tPrev = 0.0;
        if (p.curveType == CURVE_SIMPLE) tPrev = p.circleTl;
        else if (p.curveType == CURVE_CLOTHOID) tPrev = p.d2;
        // Two curves share this leg, so their tangents are added: on a leg of 100, tangents of 60
        // and 50 overlap although either one fits alone. The computation goes on with the note.
        if ((p.curveType == CURVE_SIMPLE || p.curveType == CURVE_CLOTHOID) && a + m_s.tol < tPrev + tIn)
            m_run->notes.push_back({IDS_CURVES_OVERLAP, i - 1, i});
    }
    ep.legLength = lastB;
    ep.chainage = c0 + Distance(Pos(ep), p0);

    // Auxiliary-section lengths at angle points: 2 w tan(deflection / 2) on the outer side.
    if (m_s.aux != 0) {
        for (int32_t i = 2; i <= m_n - 1; ++i) {
            stIpPoint& e = m_ip[i];
            if (e.curveType != CURVE_ANGLE) continue;
            const stPlanVec u1 = Unit(Pos(e) - Pos(m_ip[i - 1]));
            const stPlanVec u2 = Unit(Pos(m_ip[i + 1]) - Pos(e));
            // Half the length of the difference of two unit vectors is the sine of half the
            // deflection. With 60 degrees s is 0.5 and c 0.866, so a width of 5 gives 2 * 5 * 0.5
            // / 0.866 = 5.77.
            const double s = Length(u2 - u1) / 2.0;
            const double c = std::sqrt(std::max(0.0, 1.0 - s * s));
            // The gap opens on the outside of the bend, so a right turn takes the left width and a
            // left turn the right one.
            const double w = e.turnSide == TURN_RIGHT ? m_s.w0 : e.turnSide == TURN_LEFT ? m_s.w1 : 0.0;
            // At an angle point cl holds this length, not an arc length; AuxiliarySections takes
            // half of it. A full reversal, where c is 0, gets none.
            e.cl = c > 0.0 ? 2.0 * w * s / c : 0.0;
            m_auxLength += e.cl + pitch;
        }
    }
    return true;
}

int64_t CStationPass::RecordsNeeded() const
{
    // An estimate: one record per pitch over the route and its extensions, up to four main points
    // per IP, the plus stations and some spare. The list can still grow past it.
    const double span = std::fabs(m_ip[m_n].chainage - m_s.startChainage + m_s.ext0 + m_s.ext1);
    const double positions = std::trunc((span + m_auxLength + m_s.ext0) / m_s.pitch);
    // Written as a negated test so that NaN is caught as well as a huge count. The largest value
    // returned here is then refused by CalcStations.
    if (!(positions < 1e15)) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(positions) + 1 + 4 * static_cast<int64_t>(m_n) + m_plusCount + SPARE_RECORDS;
}

// ---- Station pass helpers ------------------------------------------------------------

stRsnStation& CStationPass::Add(int32_t kind, int32_t number, double chainage, const stStationPoint& p)
{
    // The reference returned holds only until the next station is added, because the list may move
    // when it grows.
    stRsnStation& s = m_run->stations.emplace_back();
    s.kind = kind;
    s.number = number;
    s.chainage = chainage;
    s.x = p.x;
    s.y = p.y;
    s.leftX = p.leftX;
    s.leftY = p.leftY;
    s.rightX = p.rightX;
    s.rightY = p.rightY;
    return s;
}

void CStationPass::IntervalName(char* out, double d, int32_t number) const
{
    char text[64];
    if (m_s.calcMode == RSN_NAMES_CHAINAGE) {
        stChainageHundreds c;
        // Chainage names show the hundreds, a plus sign and at least two digits of rest, so a rest
        // of 5 reads "05". A chainage that cannot be split is named "*".
        if (SplitChainage(d, m_multiplier, 0, &c))
            std::snprintf(text, sizeof(text), "%s%lld+%.2lld", c.negative ? "-" : "", c.hundreds, c.rest);
        else
            std::snprintf(text, sizeof(text), "*");
    } else {
        std::snprintf(text, sizeof(text), "%s%d", m_s.calcMode == RSN_NAMES_STA ? "STA" : "NO", number);
    }
    FormatName(out, INTERVAL_NAME_CHARS + 1, "%s", text);
}

void CStationPass::MainPointName(char* out, int which, int32_t number) const
{
    // The index runs along the route: start of the first clothoid, start of the arc, end of the
    // arc, end of the second clothoid. Index 2 of curve 3 reads "KE3-2" or "EC3", depending on the
    // setting.
    static constexpr const char* KA_PARTS[4][2] = {{"KA", "-1"}, {"KE", "-1"}, {"KE", "-2"}, {"KA", "-2"}};
    static constexpr const char* BC_PARTS[4] = {"BTC", "BC", "EC", "ETC"};
    if (m_s.mainNaming == MAIN_NAMES_KA)
        FormatName(out, RSN_NAME_BYTES, "%s%d%s", KA_PARTS[which][0], number, KA_PARTS[which][1]);
    else
        FormatName(out, RSN_NAME_BYTES, "%s%d", BC_PARTS[which], number);
}

int64_t CStationPass::FirstPosition(double s) const
{
    // Gives the first multiple of the pitch strictly past s: with a pitch of 20, s = 45 gives k =
    // 3 (60), and s = 40 also gives 3.
    int64_t k = static_cast<int64_t>(std::trunc(s / m_s.pitch));
    if (static_cast<double>(k) * m_s.pitch <= s) ++k;
    // A position counted at the end of the stretch before is not counted again.
    if (m_lastCountedK != NO_POSITION) k = std::max(k, m_lastCountedK + 1);
    return k;
}

bool CStationPass::AddPlus(double b, const CPlacement& place)
{
    stStationPoint p{};
    // The placement's failure stops the run before a record is added, so no station without
    // coordinates gets into the list.
    if (const int32_t failed = place(b, true, &p)) return Stop(failed);
    stRsnStation& s = Add(RSN_KIND_PLUS, m_i, b, p);
    // The distance past the interval position before b; before the zero point too,
    // so it is never negative. Rounded before the split: a hair before the next
    // position reads "+0.000", never the whole interval.
    FormatName(s.name, RSN_NAME_BYTES, "+%.3f", RestPastInterval(b, m_s.pitch, 3));
    return true;
}

bool CStationPass::MergePlus(double d, double s, double t, const CPlacement& place)
{
    if (m_j > m_plusCount) return true;
    double b = m_plus[m_j];
    // The interval position takes the place of a plus station this close to it. With d = 40 and
    // plus stations at 25, 33 and 40, the first two are written and the third is dropped.
    if (std::fabs(b - d) < m_s.tol) {
        ++m_j;
        return true;
    }
    while (b <= d) {
        if (std::fabs(b - t) < m_s.tol) {   // on the element end, whose main point stands there
            ++m_j;
            return true;
        }
        if (b > t) return true;             // pending for a later stretch
        // A plus station at or before the start of the stretch is passed over without a record, as
        // the stretch does not cover it.
        if (b > s && !AddPlus(b, place)) return false;
        ++m_j;
        if (m_j > m_plusCount) return true;
        b = m_plus[m_j];
        if (std::fabs(b - d) < m_s.tol) {
            ++m_j;
            return true;
        }
    }
    return true;
}

bool CStationPass::Stretch(double s, double t, int32_t kind, const CPlacement& place, double spChainage,
                           int32_t spIp)
{
    // The loop ends by comparing d with t, and NaN would make that comparison false for good.
    if (!std::isfinite(s) || !std::isfinite(t)) return Stop(STATION_MSG_NOT_FINITE, m_current);
    bool spPending = !std::isnan(spChainage);
    // While the SP is pending, plus stations are merged only up to it, so that the SP's record
    // lands between those before and those behind it.
    double bound = spPending ? spChainage : t;
    for (int64_t k = FirstPosition(s);; ++k) {
        if (!Spend()) return false;
        const double d = static_cast<double>(k) * m_s.pitch;
        // Merging comes before the test for the end, so plus stations between the last interval
        // and t are still written. With t = 50 and a pitch of 20, one at 45 is written when d is
        // 60.
        if (!MergePlus(d, s, bound, place)) return false;
        if (spPending && d >= spChainage) {
            spPending = false;
            bound = t;
            if (m_s.spOutput == 1) {
                stStationPoint p{};
                // The result can be ignored: an SP is passed only for simple curves, and their arc
                // placement returns 0 throughout.
                place(spChainage, false, &p);
                FormatName(Add(RSN_KIND_PLUS, m_i, spChainage, p).name, RSN_NAME_BYTES, "SP%d", m_ip[spIp].number);
            }
            if (!MergePlus(d, s, bound, place)) return false;
        }
        if (d >= t) {
            // Ep carries on from this position when the route is extended past EP.
            m_endK = k;
            // A position on the element end is counted here, once.
            if (SamePosition(d, t)) CountPosition(k);
            return true;
        }
        CountPosition(k);
        // A position within the tolerance of the start coincides with the main point already
        // written there. It is counted but gets no record.
        if (d - s > m_s.tol) {
            stStationPoint p{};
            if (const int32_t failed = place(d, false, &p)) return Stop(failed);
            IntervalName(Add(kind, m_i, d, p).name, d, m_i);
        }
    }
}

// ---- Station pass ---------------------------------------------------------------------

bool CStationPass::BeforeBp()
{
    const stIpPoint& bp = m_ip[1];
    const stPlanVec u = Unit(Pos(m_ip[2]) - Pos(bp));
    // The extension runs backwards along the first leg, so its stations stand on the same line and
    // their chainages are smaller than BP's.
    const stPlanVec s0Point = Pos(bp) - m_s.ext0 * u;
    const double s0 = m_s.startChainage - m_s.ext0;
    stRsnStation& first = Add(RSN_KIND_EXT_START, 0, s0, SquareTo(s0Point, u, m_s.w0, m_s.w1));
    FormatName(first.name, RSN_NAME_BYTES, "IP-1");

    const CPlacement place = Straight(s0Point, s0, u, m_s.w0, m_s.w1);
    const int32_t number = m_i;   // plus stations here carry the number before the first interval
    for (int64_t k = static_cast<int64_t>(std::trunc(s0 / m_s.pitch));; ++k) {
        if (!Spend()) return false;
        const double d = static_cast<double>(k) * m_s.pitch;
        if (!MergePlus(d, s0, m_s.startChainage, place)) return false;
        // Stops a hair before BP, so that rounding cannot put an interval station on BP itself,
        // which Bp adds next.
        if (d >= m_s.startChainage - BEFORE_BP_STOP) break;
        // The start of the walk may lie before s0, and a position may fall on the station just
        // written; both are left out.
        if (d > s0 && std::fabs(d - Last().chainage) > m_s.tol) {
            stStationPoint p{};
            place(d, false, &p);
            Add(RSN_KIND_BEFORE_BP, number, d, p);
        }
    }
    // Numbered backwards from BP; start number 1 skips 0.
    int32_t n = 0;
    for (int32_t k = StationCount(); k >= 2; --k) {
        stRsnStation& st = m_run->stations[static_cast<size_t>(k)];
        if (st.kind != RSN_KIND_BEFORE_BP) continue;
        // With start number 1 the stations back from BP are -1, -2 and so on; with 5 they are 4, 3
        // and so on. This can only be done now, when all of them are known.
        st.number = m_s.startNumber == 1 ? -1 - n : m_s.startNumber - 1 - n;
        IntervalName(st.name, st.chainage, st.number);
        ++n;
    }
    return true;
}

void CStationPass::Bp()
{
    const stIpPoint& bp = m_ip[1];
    const stPlanVec u = Unit(Pos(m_ip[2]) - Pos(bp));
    stRsnStation& s = Add(RSN_KIND_BP, 0, m_s.startChainage, SquareTo(Pos(bp), u, m_s.w0, m_s.w1));
    FormatName(s.name, RSN_NAME_BYTES, "%s", bp.name);
    // The next straight starts from these two values. Every element sets them to its own end
    // before the walk goes on.
    m_runChainage = m_s.startChainage;
    m_runPoint = Pos(bp);
}

// The kinds a station takes when a main point falls on it: after a BP, a KA2, an
// EC, and any other.
constexpr int32_t KA1_ROLES[4] = {RSN_KIND_BP_KA1, RSN_KIND_KA2_KA1, RSN_KIND_EC_KA1, RSN_KIND_KA1};
constexpr int32_t KE1_ROLES[4] = {RSN_KIND_BP_KE1, RSN_KIND_KA2_KE1, RSN_KIND_EC_KE1, RSN_KIND_KE1};
constexpr int32_t EP_ROLES[4] = {RSN_KIND_EP, RSN_KIND_KA2_EP, RSN_KIND_EC_EP, RSN_KIND_EP};

bool CStationPass::TakeRole(stPlanVec point, const int32_t (&roles)[4])
{
    if (!Coincides(point)) return false;
    stRsnStation& last = Last();
    // Only the kind changes: the station keeps the name, number, chainage and coordinates it was
    // written with. This handles an interval station that fell just short of a main point, and a
    // curve starting where the last one ended.
    last.kind = last.kind == RSN_KIND_BP ? roles[0]
                : last.kind == RSN_KIND_KA2 ? roles[1]
                : last.kind == RSN_KIND_EC ? roles[2]
                                           : roles[3];
    return true;
}

bool CStationPass::SimpleCurve(int32_t r)
{
    const stIpPoint& e = m_ip[r];
    const stPlanVec bc{e.ke1X, e.ke1Y}, ec{e.ke2X, e.ke2Y}, circle{e.centreX, e.centreY};
    if (!TakeRole(bc, KE1_ROLES)) {
        stStationPoint p{};
        StakesThroughCentre(bc, circle, e.radius, e.turnSide, m_s.w0, m_s.w1, &p);
        FormatName(Add(RSN_KIND_KE1, m_i, e.ke1Chainage, p).name, RSN_NAME_BYTES, "BC%d", e.number);
    }
    // The arc's tangent at BC points to the IP, so its azimuth needs no extra angle.
    const CPlacement arc = Arc(e, bc, e.ke1Chainage, Azimuth(Pos(e) - bc), 0.0, m_s.w0, m_s.w1);
    if (!Stretch(e.ke1Chainage, e.ke2Chainage, RSN_KIND_ARC, arc, e.spChainage, r)) return false;
    stStationPoint p{};
    StakesThroughCentre(ec, circle, e.radius, e.turnSide, m_s.w0, m_s.w1, &p);
    FormatName(Add(RSN_KIND_EC, m_i, e.ke2Chainage, p).name, RSN_NAME_BYTES, "EC%d", e.number);
    m_runChainage = e.ke2Chainage;
    m_runPoint = ec;
    return true;
}

bool CStationPass::ClothoidCurve(int32_t r)
{
    const stIpPoint& p = m_ip[r - 1];
    const stIpPoint& e = m_ip[r];
    const stIpPoint& n = m_ip[r + 1];
    const stPlanVec ka1{e.ka1X, e.ka1Y}, ke1{e.ke1X, e.ke1Y}, ke2{e.ke2X, e.ke2Y}, ka2{e.ka2X, e.ka2Y};
    const stPlanVec circle{e.centreX, e.centreY};
    // Taken from the whole leg and not from KA1 to the IP, which may be almost the same point.
    const stPlanVec legIn = Unit(Pos(e) - Pos(p));

    if (!TakeRole(ka1, KA1_ROLES))
        MainPointName(Add(RSN_KIND_KA1, m_i, e.ka1Chainage, SquareTo(ka1, legIn, m_s.w0, m_s.w1)).name, 0, e.number);
    const double w0 = m_s.w0, w1 = m_s.w1;
    const CPlacement first = [&p, &e, w0, w1](double c, bool, stStationPoint* out) {
        PointOnFirstClothoid(p, e, c, w0, w1, out);
        return 0;
    };
    if (!Stretch(e.ka1Chainage, e.ke1Chainage, RSN_KIND_CLOTHOID1, first)) return false;

    if (!TakeRole(ke1, KE1_ROLES)) {
        stStationPoint sp{};
        StakesThroughCentre(ke1, circle, e.radius, e.turnSide, m_s.w0, m_s.w1, &sp);
        MainPointName(Add(RSN_KIND_KE1, m_i, e.ke1Chainage, sp).name, 1, e.number);
    }
    // At KE1 the first clothoid has already turned the route by tau1, so the arc's chords start
    // from the leg's azimuth plus that angle.
    const CPlacement arc = Arc(e, ke1, e.ke1Chainage, Azimuth(legIn), e.tau1, w0, w1);
    if (!Stretch(e.ke1Chainage, e.ke2Chainage, RSN_KIND_ARC, arc)) return false;

    // Without a second clothoid the curve ends here, so the station gets the EC kind and a
    // following curve or EP finds the matching combined role.
    const int32_t ke2Kind = e.a2 > 0.0 ? RSN_KIND_KE2 : RSN_KIND_EC;
    if (Coincides(ke2)) {
        Last().kind = ke2Kind;
    } else {
        stStationPoint sp{};
        StakesThroughCentre(ke2, circle, e.radius, e.turnSide, m_s.w0, m_s.w1, &sp);
        MainPointName(Add(ke2Kind, m_i, e.ke2Chainage, sp).name, 2, e.number);
    }
    const CPlacement second = [&e, &n, w0, w1](double c, bool, stStationPoint* out) {
        PointOnSecondClothoid(e, n, c, w0, w1, out);
        return 0;
    };
    if (!Stretch(e.ke2Chainage, e.ka2Chainage, RSN_KIND_CLOTHOID2, second)) return false;

    if (!Coincides(ka2)) {
        // When the curve ends on the next IP there is no direction left from KA2 to it, so the
        // direction of the leg is used.
        const bool atN = std::fabs(ka2.x - n.x) <= KA2_NEAR_N && std::fabs(ka2.y - n.y) <= KA2_NEAR_N;
        const stPlanVec dir = atN ? Unit(Pos(n) - Pos(e)) : Unit(Pos(n) - ka2);
        MainPointName(Add(RSN_KIND_KA2, m_i, e.ka2Chainage, SquareTo(ka2, dir, m_s.w0, m_s.w1)).name, 3, e.number);
    }
    m_runChainage = e.ka2Chainage;
    m_runPoint = ka2;
    return true;
}

bool CStationPass::AnglePoint(int32_t r)
{
    const stIpPoint& e = m_ip[r];
    const stPlanVec dir = Direction(e.theta);
    const stPlanVec l = Pos(e) - m_s.w0 * dir, rt = Pos(e) + m_s.w1 * dir;
    const stStationPoint p{e.x, e.y, l.x, l.y, rt.x, rt.y};
    // Unlike the other main points, an angle point replaces a coinciding station completely,
    // because its stakes lie on the line through theta and not square to a leg.
    if (!HasStation() || !Coincides(Pos(e))) {
        Add(RSN_KIND_ANGLE, m_i, e.chainage, p);
    } else {
        stRsnStation& last = Last();
        last = stRsnStation{};
        last.kind = RSN_KIND_ANGLE;
        last.number = m_i;
        last.chainage = e.chainage;
        last.x = p.x;
        last.y = p.y;
        last.leftX = p.leftX;
        last.leftY = p.leftY;
        last.rightX = p.rightX;
        last.rightY = p.rightY;
    }
    FormatName(Last().name, RSN_NAME_BYTES, "%s%d", e.name, e.number);
    if (m_s.aux != 0 && e.cl / 2.0 > 0.0) AuxiliarySections(r);
    m_runChainage = e.chainage;
    m_runPoint = Pos(e);
    return true;
}

void CStationPass::AuxiliarySections(int32_t r)
{
    const stIpPoint& e = m_ip[r];
    const double pitch = m_s.pitch;
    const double m = e.cl / 2.0;
    // The sections lie at m, m - pitch and so on inwards, and stop at a fifth of a pitch from the
    // IP. With m = 12 and a pitch of 5, kMax is 2 and the distances are 2, 7 and 12. When m is
    // under a fifth of a pitch, kMax is -1 and none are made.
    const int64_t kMax = static_cast<int64_t>(std::floor((m - AUX_MIN_FRACTION * pitch) / pitch));
    const double b0 = e.chainage + m - static_cast<double>(kMax) * pitch - AUX_OUTER_SHIFT * pitch;
    // Only the outer side gets a width; on the inner side the stake falls on the centre.
    const double wL = e.turnSide == TURN_RIGHT ? m_s.w0 : 0.0;
    const double wR = e.turnSide == TURN_LEFT ? m_s.w1 : 0.0;
    const stPlanVec u1 = Unit(Pos(e) - Pos(m_ip[r - 1]));
    const stPlanVec u2 = Unit(Pos(m_ip[r + 1]) - Pos(e));
    const stPlanVec nIn = LeftNormal(u1), nOut = LeftNormal(u2);

    stRsnStation tmpl = Last();
    // The angle point is taken off and put back further down, so that the list holds the "+"
    // sections, the point itself and then the "-" sections.
    m_run->stations.pop_back();
    auto section = [&](int64_t k, int32_t kind, const char* sign) {
        const double delta = b0 + static_cast<double>(k) * pitch - e.chainage;
        const bool after = kind == RSN_KIND_AUX_AFTER;
        // The "+" sections lie on the incoming leg drawn on past the IP, the "-" sections on the
        // outgoing leg drawn back before it. Together they fill the wedge on the outside of the
        // bend.
        const stPlanVec centre = after ? Pos(e) + delta * u1 : Pos(e) - delta * u2;
        const stPlanVec n = after ? nIn : nOut;
        stRsnStation s = tmpl;
        s.kind = kind;
        s.number = m_i;
        FormatName(s.name, RSN_NAME_BYTES, "%s%s%d", tmpl.name, sign, static_cast<int>(k + 1));
        s.chainage = after ? e.chainage + delta : e.chainage - delta;
        s.x = centre.x;
        s.y = centre.y;
        s.leftX = centre.x + wL * n.x;
        s.leftY = centre.y + wL * n.y;
        s.rightX = centre.x - wR * n.x;
        s.rightY = centre.y - wR * n.y;
        m_run->stations.push_back(s);
    };
    for (int64_t k = 0; k <= kMax; ++k) section(k, RSN_KIND_AUX_AFTER, "+");
    // The outer stake reaches the corner where the offset lines of the two legs meet.
    const stPlanVec dir = Direction(e.theta);
    if (e.turnSide == TURN_RIGHT) {
        // m is the distance along the leg to the corner and w0 the offset from it. With w0 = 5 and
        // a deflection of 60 degrees, m is 2.89 and the corner lies 5.77 from the IP.
        const double len = std::hypot(m, m_s.w0);
        tmpl.leftX = e.x - len * dir.x;
        tmpl.leftY = e.y - len * dir.y;
    } else if (e.turnSide == TURN_LEFT) {
        const double len = std::hypot(m, m_s.w1);
        tmpl.rightX = e.x + len * dir.x;
        tmpl.rightY = e.y + len * dir.y;
    }
    m_run->stations.push_back(tmpl);
    // k still rises from the innermost section outwards, so chainages fall along this part of the
    // list.
    for (int64_t k = 0; k <= kMax; ++k) section(k, RSN_KIND_AUX_BEFORE, "-");
}

bool CStationPass::Ep()
{
    const stIpPoint& ep = m_ip[m_n];
    const stPlanVec u = Unit(Pos(ep) - Pos(m_ip[m_n - 1]));
    if (!TakeRole(Pos(ep), EP_ROLES)) {
        FormatName(Add(RSN_KIND_EP, m_i, ep.chainage, SquareTo(Pos(ep), u, m_s.w0, m_s.w1)).name, RSN_NAME_BYTES,
                   "%s", ep.name);
    }
    if (m_s.ext1 <= 0.0) return true;
    const double e = ep.chainage;
    const double t = e + m_s.ext1;
    const CPlacement place = Straight(Pos(ep), e, u, m_s.w0, m_s.w1);
    // Picks up at the position that ended the last stretch, or at the one after it if that was
    // counted as lying on EP.
    int64_t k = m_endK;
    if (m_lastCountedK != NO_POSITION) k = std::max(k, m_lastCountedK + 1);
    for (;; ++k) {
        if (!Spend()) return false;
        const double d = static_cast<double>(k) * m_s.pitch;
        if (!MergePlus(d, e, t, place)) return false;
        if (d >= t) {
            if (SamePosition(d, t)) CountPosition(k);
            break;
        }
        CountPosition(k);
        if (d - e > m_s.tol) {
            stStationPoint p{};
            place(d, false, &p);
            IntervalName(Add(RSN_KIND_STRAIGHT, m_i, d, p).name, d, m_i);
        }
    }
    // An interval or plus station already standing at the end of the extension takes the place of
    // this one.
    if (std::fabs(t - Last().chainage) > m_s.tol) {
        stRsnStation& pls = Add(RSN_KIND_EXT_END, m_i, t, SquareTo(Pos(ep) + m_s.ext1 * u, u, m_s.w0, m_s.w1));
        FormatName(pls.name, RSN_NAME_BYTES, "PLS");
    }
    return true;
}

bool CStationPass::StationPass(int64_t need)
{
    // Leaves wide room over the estimate, so only a stretch of senseless length uses it up;
    // Stretch, BeforeBp and Ep all draw on it.
    m_budget = 4 * need + 1000000;
    // The first interval position past BP is counted up to the start number itself.
    m_i = m_s.startNumber - 1;
    m_j = 1;
    m_run->stations.assign(1, stRsnStation{});
    if (m_s.ext0 > 0.0 && !BeforeBp()) return false;
    Bp();
    for (int32_t r = 2; r <= m_n; ++r) {
        m_current = r;
        const stIpPoint& e = m_ip[r];
        // The straight ends where the IP's element begins. When curves overlap, this lies before
        // the start of the straight, and Stretch ends at its first position without an interval
        // station.
        const double t = (e.curveType == CURVE_CLOTHOID || e.curveType == CURVE_EGG) ? e.ka1Chainage
                          : e.curveType == CURVE_SIMPLE                              ? e.ke1Chainage
                                                                                     : e.chainage;
        stPlanVec u = Unit(Pos(e) - m_runPoint);
        // If the last curve ends on this IP there is no direction to it, so the direction of the
        // leg is used.
        if (Length(Pos(e) - m_runPoint) <= 1e-12) u = Unit(Pos(e) - Pos(m_ip[r - 1]));
        const CPlacement straight = Straight(m_runPoint, m_runChainage, u, m_s.w0, m_s.w1);
        if (!Stretch(m_runChainage, t, RSN_KIND_STRAIGHT, straight)) return false;

        switch (r == m_n ? CURVE_EP : e.curveType) {
        case CURVE_EP:
            if (!Ep()) return false;
            break;
        case CURVE_EGG: {
            const double w0 = m_s.w0, w1 = m_s.w1;
            const CPlacement egg = [&e, w0, w1](double c, bool plus, stStationPoint* out) {
                return PointOnEgg(e, c, w0, w1, plus, out);
            };
            // Interval stations in an egg carry the plus kind, and no main points are added for
            // it. Its placement is the only one that can return a message and stop the run.
            if (!Stretch(e.ka1Chainage, e.ka2Chainage, RSN_KIND_PLUS, egg)) return false;
            m_runChainage = e.ka2Chainage;
            m_runPoint = {e.ka2X, e.ka2Y};
            break;
        }
        case CURVE_SIMPLE:
            if (!SimpleCurve(r)) return false;
            break;
        case CURVE_CLOTHOID:
            if (!ClothoidCurve(r)) return false;
            break;
        default:
            AnglePoint(r);
            break;
        }
    }
    return true;
}

// A stake segment A -> B crossing the line through q along the unit u is cut at it.
void ClipStakeAtLine(stPlanVec q, stPlanVec u, double ax, double ay, double* bx, double* by)
{
    const stPlanVec a{ax, ay}, b{*bx, *by};
    const stPlanVec ab = b - a;
    if (ab.x * ab.x + ab.y * ab.y < CLIP_MIN_SQ) return;
    // The two cross products are signed distances from the line. Stakes on one side of it, or
    // ending on it, stay as they are. With 3 and -2, the cut lies 3 / 5 of the way from A to B.
    const double sA = Cross(u, a - q), sB = Cross(u, b - q);
    if (sA * sB > 0.0 || std::fabs(sB) < CLIP_ON_LINE) return;
    const stPlanVec cut = a + (std::fabs(sA) / (std::fabs(sA) + std::fabs(sB))) * ab;
    *bx = cut.x;
    *by = cut.y;
}

void CStationPass::ClipStakes()
{
    const int32_t count = StationCount();
    if (m_s.aux == 0 || count < 3) return;
    std::vector<stRsnStation>& st = m_run->stations;
    auto isAux = [](int32_t kind) { return kind == RSN_KIND_AUX_AFTER || kind == RSN_KIND_AUX_BEFORE; };
    for (int32_t k = 2; k <= count - 1; ++k) {
        const stRsnStation& a = st[static_cast<size_t>(k)];
        if (a.kind != RSN_KIND_ANGLE) continue;
        const stPlanVec line = stPlanVec{a.rightX, a.rightY} - stPlanVec{a.leftX, a.leftY};
        if (line.x * line.x + line.y * line.y < STAKE_LINE_MIN_SQ) continue;
        const stPlanVec u = Unit(line), q{a.x, a.y};
        // Walks outwards from the angle point in pairs, one station on either side. Auxiliary
        // sections are stepped over, and the first pair that is not on straights ends the walk.
        for (int32_t n = 1; k - n >= 1 && k + n <= count; ++n) {
            stRsnStation& before = st[static_cast<size_t>(k - n)];
            stRsnStation& after = st[static_cast<size_t>(k + n)];
            if (isAux(before.kind) || isAux(after.kind)) continue;
            if (before.kind != RSN_KIND_STRAIGHT || after.kind != RSN_KIND_STRAIGHT) break;
            for (stRsnStation* s : {&before, &after}) {
                // Each side is cut on its own, from the centre outwards, so the centre does not
                // move.
                ClipStakeAtLine(q, u, s->x, s->y, &s->leftX, &s->leftY);
                ClipStakeAtLine(q, u, s->x, s->y, &s->rightX, &s->rightY);
            }
        }
    }
}

bool RoomInStationBlock(void*, int64_t records)
{
    if (records <= g_RsnStationCapacity && g_RsnStations) return true;
    if (records > INT32_MAX || ResizeRsnArray(static_cast<int32_t>(records)) != 0) return false;
    // The capacity is raised only after the block has been resized, so a failed resize leaves the
    // recorded size unchanged.
    g_RsnStationCapacity = static_cast<int32_t>(records);
    return true;
}

} // namespace

// ---- The computation --------------------------------------------------------------------

stStationSettings StationSettingsFromGlobals()
{
    stStationSettings s;
    s.pitch = g_StationPitch[0];
    s.w0 = g_OdnWidth[0];
    s.w1 = g_OdnWidth[1];
    s.startChainage = g_RsnStartChainage;
    s.ext0 = g_AlgExtension[0];
    s.ext1 = g_AlgExtension[1];
    s.startNumber = g_RsnStartNumber;
    s.calcMode = g_RsnCalcMode;
    s.mainNaming = g_MainPointNaming;
    s.tol = g_RsnTolerance;
    s.spOutput = g_RsnSpOutput;
    s.aux = g_RsnAuxStations;
    return s;
}

void CalcStations(stIpPoint* ips, int32_t ipCount, const double* plus, int32_t plusCount,
                  const stStationSettings& settings, stStationRun* run, StationRoomFn room, void* roomContext)
{
    run->stations.assign(1, stRsnStation{});
    run->notes.clear();
    run->stop = {};
    // Stays true when the input is refused below, which tells the caller to keep the stations it
    // has.
    run->changedNothing = true;
    if (ipCount < 2) {
        run->stop = {IDS_TOO_FEW_IPS, 0, 0};
        return;
    }
    // Written as a negated test so that a NaN pitch is refused too; the pitch is a divisor
    // throughout.
    if (!(settings.pitch > 0.0)) {
        run->stop = {IDS_NO_PITCH, 0, 0};
        return;
    }
    run->changedNothing = false;
    // The pass walks the plus stations in ascending order; a list out of order
    // (as an alignment file may hold it) is walked as a sorted copy, or those
    // behind a larger one would be passed over.
    std::vector<double> sortedPlus;
    // Entry 0 is unused, so it is left out of the test and of the sorting. The caller's list keeps
    // its order.
    if (plusCount > 1 && !std::is_sorted(plus + 1, plus + plusCount + 1)) {
        sortedPlus.assign(plus, plus + plusCount + 1);
        std::sort(sortedPlus.begin() + 1, sortedPlus.end());
        plus = sortedPlus.data();
    }
    CStationPass pass(ips, ipCount, plus, plusCount, settings, run);
    if (!pass.ElementPass()) return;
    const int64_t need = pass.RecordsNeeded();
    try {
        // The caller's block is asked for before any station is computed, so a lack of room shows
        // up before the long walk.
        if ((room && !room(roomContext, need)) || need > INT32_MAX) {
            run->stop = {STATION_MSG_NO_MEMORY, 0, 0};
            return;
        }
        run->stations.reserve(static_cast<size_t>(need));
        // A run that stops keeps the stations made so far, but their stakes are not clipped.
        if (!pass.StationPass(need)) return;
        pass.ClipStakes();
    } catch (const std::bad_alloc&) {
        run->stop = {STATION_MSG_NO_MEMORY, 0, 0};
    } catch (const std::length_error&) {
        run->stop = {STATION_MSG_NO_MEMORY, 0, 0};
    }
}

CString StationMessageText(const stStationMessage& m, const stIpPoint* ips)
{
    auto ipName = [&](int32_t i, CString& name, int32_t& number) {
        // Index 0 stands for no IP and gives an empty name and the number 0, so the texts can be
        // formatted with one or two IPs.
        name = ips && i > 0 ? ips[i].name : "";
        number = ips && i > 0 ? ips[i].number : 0;
    };
    CString nameA, nameB, text;
    int32_t numberA = 0, numberB = 0;
    ipName(m.ipA, nameA, numberA);
    ipName(m.ipB, nameB, numberB);
    switch (m.id) {
    case STATION_MSG_NEGATIVE_ARC:
        text.Format("%s%dのクロソイドが交角に対して長すぎるため、円曲線の長さが負になります。\n計算を中止しました。",
                    nameA.GetString(), numberA);
        break;
    case STATION_MSG_NOT_FINITE:
        text.Format("%s%dの曲線要素が数値にならないため測点を計算できません。\n入力値を確認してください。",
                    nameA.GetString(), numberA);
        break;
    case STATION_MSG_EGG_NO_DIRECTION:
        text.Format("%s%dの卵形区間にKE1・KE2の位置がないため計算できません。\n曲線要素を読み込んでから計算してください。",
                    nameA.GetString(), numberA);
        break;
    case IDS_LEG_TOO_SHORT:
    case IDS_TANGENT_TOO_LONG:
    case IDS_CURVES_OVERLAP:
        text.Format(LoadStringOrEmpty(static_cast<UINT>(m.id)), nameA.GetString(), numberA, nameB.GetString(),
                    numberB);
        break;
    default: text = LoadStringOrEmpty(static_cast<UINT>(m.id)); break;
    }
    return text;
}

bool StationMessageIsError(const stStationMessage& m)
{
    // Decides only which icon is shown. Stops caused by missing or short input, such as too few
    // IPs, count as information although they end the run as well.
    switch (m.id) {
    case IDS_BC_CLOTHOID_FAILED:
    case IDS_EC_CLOTHOID_FAILED:
    case IDS_EGG_POINT_FAILED:
    case IDS_EGG_PLUS_FAILED:
    case STATION_MSG_NO_MEMORY:
    case STATION_MSG_NEGATIVE_ARC:
    case STATION_MSG_NOT_FINITE:
    case STATION_MSG_EGG_NO_DIRECTION: return true;
    default: return false;
    }
}

int CalcAlignmentStations()
{
    stStationRun run;
    CalcStations(g_IpPoints, g_IpCount, g_PlusStations, g_PlusStationCount, StationSettingsFromGlobals(), &run,
                 RoomInStationBlock, nullptr);
    for (const stStationMessage& note : run.notes)
        ReportMessage(StationMessageText(note, g_IpPoints), MB_OK | MB_ICONINFORMATION);
    // From here the IPs may hold new elements even if the run stopped, so the alignment counts as
    // modified.
    if (!run.changedNothing) {
        MarkModified(DATA_PART_ALIGNMENT);
        // The old stations are dropped first, so a failure further down leaves an empty list and
        // not one that no longer fits the IPs.
        g_RsnStationCount = 0;
        const int32_t count = static_cast<int32_t>(run.stations.size()) - 1;
        // The stations made (all of them, or those before a stop) go to the block,
        // which grows when a curve needed more than was reserved.
        const bool room = RoomInStationBlock(nullptr, static_cast<int64_t>(count) + 1) && g_RsnStations;
        if (room && count > 0) {
            // Entry 0 is left out on both sides, as both lists are 1-based; the room asked for
            // above includes it.
            std::memcpy(static_cast<void*>(g_RsnStations + 1), run.stations.data() + 1,
                        sizeof(stRsnStation) * static_cast<size_t>(count));
            g_RsnStationCount = count;
        } else if (!room && run.stop.id == 0) {
            // Set only when no other reason is recorded, so the first cause of a stop is the one
            // reported.
            run.stop = {STATION_MSG_NO_MEMORY, 0, 0};
        }
    }
    if (run.stop.id != 0)
        ReportMessage(StationMessageText(run.stop, g_IpPoints),
                      MB_OK | (StationMessageIsError(run.stop) ? MB_ICONERROR : MB_ICONINFORMATION));
    return 0;
}
